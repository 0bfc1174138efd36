// Renders a test scene with the software renderer and writes it as a PNG file, so that a
// person can look at what the rasterizer, the pipeline and the pixel routines draw:
//   renderscene [output.png] [width height]
//   renderscene --shape <folder> <shape type> [output.png] [heading pitch]
// The scene: sky and ground, a field of lit terrain quads seen from a cockpit camera, a lit
// pyramid with its shadow, an affine and a perspective textured wall, a dithered Gouraud
// panel, a gunsight drawn with lines, a text label and a run-length instrument picture.
// With --shape: the object shape of a shape type read from the shape files and texture
// sheets of a folder (the generated shape set, for example), on sky and ground.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "world/world_files.h"
#include "render/object_draw.h"
#include "render/object_shapes.h"
#include "render/shape_textures.h"
#include "platform/gfx/palette.h"
#include "platform/gfx/png_file.h"
#include "render/camera.h"
#include "render/pipeline.h"
#include "render/pixels8.h"
#include "render/raster.h"
#include "render/view_setup.h"

namespace {

// 16 ramps of 16 colours, darkest first; ramp 0 grey.
gfx::Palette ScenePalette() {
    static const uint8_t kHues[16][3] = {
        {255, 255, 255}, {255, 64, 64},  {255, 160, 64}, {255, 240, 80}, {140, 230, 60},
        {60, 200, 90},   {80, 220, 220}, {100, 160, 255}, {70, 90, 240}, {160, 90, 240},
        {240, 90, 200},  {170, 120, 70}, {120, 150, 90}, {200, 200, 170}, {90, 120, 150},
        {230, 200, 150}};
    std::vector<gfx::PaletteEntry> e(256);
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 16; ++i) {
            auto c = [&](int k) { return static_cast<uint8_t>(kHues[r][k] * (i + 1) / 16); };
            e[size_t(r * 16 + i)] = {c(0), c(1), c(2), 0};
        }
    gfx::Palette p;
    p.SetEntries(0, 256, e.data());
    return p;
}

constexpr int32_t Colour(int ramp, int step) { return (ramp * 16 + step) << 16; }

// The model-to-camera matrix of a model placed at world position (x, y, z).
void ModelMatrix(int32_t x, int32_t y, int32_t z, int32_t* m) {
    std::memcpy(m, g_ViewContext.viewMatrix, sizeof(int32_t) * 16);
    const int32_t rel[3] = {x - g_Eye[0], y - g_Eye[1], z - g_Eye[2]};
    int32_t cam[3];
    TransformPoint(rel, cam, m);
    m[12] = cam[0];
    m[13] = cam[1];
    m[14] = cam[2];
}

void TransformModel(const std::vector<ShapePoint>& pts, const int32_t* m) {
    for (size_t i = 0; i < pts.size(); ++i) {
        int32_t rec[6] = {pts[i].x, pts[i].y, pts[i].z, pts[i].u, pts[i].v, 0};
        TransformVertices(rec, rec, 1, m);
        g_TransformedPoints[i] = {rec[0], rec[1], rec[2], rec[3], rec[4], 0};
    }
    g_TransformedPointCount = int32_t(pts.size());
}

bool FacesEye(BlockFace& f, const int32_t* m) {
    TransformPoint(f.normal, f.transformedNormal, m);
    const ClipVertex& p = g_TransformedPoints[f.indices[0]];
    const int64_t dot = int64_t(FixMul(p.depth, f.transformedNormal[0])) +
                        FixMul(p.left, f.transformedNormal[1]) + FixMul(p.up, f.transformedNormal[2]);
    return dot < 1;
}

// A ground field of size x size quads of side `cell`, two colours in a checker of fields.
void DrawFields(int32_t cell, int size) {
    std::vector<ShapePoint> pts;
    for (int j = 0; j <= size; ++j)
        for (int i = 0; i <= size; ++i) pts.push_back({i * cell, j * cell - size * cell / 2, 0, 0, 0});
    std::vector<int16_t> idx;
    std::vector<BlockFace> faces(size_t(size * size));
    idx.reserve(faces.size() * 4);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const int16_t a = int16_t(j * (size + 1) + i);
            const size_t at = idx.size();
            idx.insert(idx.end(), {a, int16_t(a + 1), int16_t(a + size + 2), int16_t(a + size + 1)});
            BlockFace& f = faces[size_t(j * size + i)];
            f.indices = &idx[at];
            f.count = 4;
            f.normal[2] = 0x10000;
            f.flags = kFaceLit;
            f.fillColour = (i + j) % 2 ? Colour(12, 8) : Colour(4, 6);
        }
    std::vector<BlockFace*> list;
    for (BlockFace& f : faces) list.push_back(&f);
    BlockPart part;
    part.pointCount = int16_t(pts.size());
    part.points = pts.data();
    part.faceCount = int16_t(faces.size());
    part.faces = faces.data();
    for (OctantFaceList& o : part.octants) o = {int16_t(list.size()), list.data()};
    int32_t m[16];
    ModelMatrix(20, 0, 0, m);
    DrawTerrainObject(part, m, g_ViewContext);
}

// A lit pyramid at (x, y) and its shadow on the ground.
void DrawPyramid(int32_t x, int32_t y, int32_t half, int32_t height) {
    std::vector<ShapePoint> pts = {{-half, -half, 0, 0, 0}, {half, -half, 0, 0, 0},
                                   {half, half, 0, 0, 0},   {-half, half, 0, 0, 0},
                                   {0, 0, height, 0, 0}};
    static const int16_t sides[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    const int32_t n = 0xB505;  // the side normals lean out 45 degrees
    const int32_t normals[4][3] = {{0, -n, n}, {n, 0, n}, {0, n, n}, {-n, 0, n}};
    std::vector<BlockFace> faces(4);
    for (int k = 0; k < 4; ++k) {
        faces[size_t(k)].indices = sides[k];
        faces[size_t(k)].count = 3;
        faces[size_t(k)].flags = kFaceLit;
        std::memcpy(faces[size_t(k)].normal, normals[k], sizeof normals[k]);
    }
    int32_t world[16];
    FixedMatrixIdentity(world);
    world[12] = x;
    world[13] = y;
    BlockPart part;
    part.pointCount = 5;
    part.points = pts.data();
    part.faceCount = 4;
    part.faces = faces.data();
    // The view matrix with the eye-relative translation: world to camera.
    int32_t view[16];
    ModelMatrix(0, 0, 0, view);
    // The view matrix takes world positions: no further eye offset.
    g_ViewContext.terrainEye[0] = g_ViewContext.terrainEye[1] = g_ViewContext.terrainEye[2] = 0;
    DrawObjectShadow(part, g_ViewContext, world, view);

    int32_t m[16];
    ModelMatrix(x, y, 0, m);
    TransformModel(pts, m);
    for (BlockFace& f : faces)
        if (FacesEye(f, m)) DrawFaceShaded(f, g_ViewContext, Colour(1, 9));
}

// A wall of two textured faces: affine on the left, perspective on the right.
void DrawWalls(const RasterTexture& tex) {
    std::vector<ShapePoint> pts = {{0, -60, 0, 0, 0xFFFF},     {0, 0, 0, 0xFFFF, 0xFFFF},
                                   {0, 0, 50, 0xFFFF, 0},      {0, -60, 50, 0, 0},
                                   {0, 0, 0, 0, 0xFFFF},       {60, 60, 0, 0xFFFF, 0xFFFF},
                                   {60, 60, 50, 0xFFFF, 0},    {0, 0, 50, 0, 0}};
    static const int16_t left[4] = {0, 1, 2, 3}, right[4] = {4, 5, 6, 7};
    BlockFace a, b;
    a.indices = left;
    b.indices = right;
    a.count = b.count = 4;
    a.fillColour = b.fillColour = Colour(13, 10);
    int32_t m[16];
    ModelMatrix(260, -60, 0, m);
    TransformModel(pts, m);
    DrawFaceTextured(a, g_ViewContext, tex, 0);
    DrawFaceTextured(b, g_ViewContext, tex, 2);
}

// A 4 x 5 font of the label's letters.
void DrawLabel(uint8_t* bits, int32_t stride, int32_t x, int32_t y, const char* text) {
    static const struct {
        char c;
        const char* rows;
    } kGlyphs[] = {{'S', ".###.#.....##.....####."}, {'K', "#..##.#.##..#.#.#..#...."},
                   {'Y', "#..##..#.##...#...#....."}, {'R', "###.#..####.#.#.#..#...."},
                   {'E', "#####...###.#...####...."}, {'N', "#..###.##.###..##..#...."},
                   {'3', "###....#.##....####....."}, {'D', "###.#..##..##..####....."}};
    std::vector<int32_t> offsets(256, 0);
    std::vector<uint8_t> data(20, 0);  // glyph 0: blank
    for (const auto& g : kGlyphs) {
        offsets[uint8_t(g.c)] = int32_t(data.size());
        for (int i = 0; i < 20; ++i) data.push_back(g.rows[i] == '#' ? 0xFF : 0);
    }
    for (int i = 0; text[i]; ++i)
        DrawGlyph8(x + 5 * i, y, uint8_t(text[i]), ColourWord(0x0F), ColourWord(0x01),
                   offsets.data(), 4, 5, data.data(), bits, stride);
}

// Draws one object shape of the folder's shape set; returns the exit code.
int DrawShapeFromFile(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "renderscene --shape <folder> <shape type> [output.png] [heading pitch]\n");
        return 2;
    }
    const std::string folder = argv[2];
    const int32_t type = std::atoi(argv[3]);
    const std::string out = argc > 4 ? argv[4] : "shape.png";
    const int32_t heading = argc > 6 ? std::atoi(argv[5]) : 3150;
    const int32_t pitch = argc > 6 ? std::atoi(argv[6]) : 0;
    SetWorldFileOpener([folder](const std::string& name, const char* mode) {
        return std::fopen((folder + "/" + name).c_str(), mode);
    });
    const int32_t width = 320, height = 240;
    std::vector<uint8_t> pixels(size_t(width) * height, 0);
    SetRenderViewport(0, 0, width, height, width, height, pixels.data(), 1);
    for (int32_t y = 0; y < height; ++y)
        std::memset(&pixels[size_t(y) * width], y < height / 2 ? 0x7C - y * 4 / height : 0x49, size_t(width));
    // World x forward, y left, z up is camera space; the eye at the origin.
    FixedMatrixIdentity(g_ViewContext.viewMatrix);
    for (int32_t& e : g_ViewContext.terrainEye) e = 0;
    InitTextureCache();
    ObjectShape* shape = LoadObjectShape(type);
    if (!shape) {
        std::fprintf(stderr, "renderscene: shape type %d cannot be read (error %d)\n", type, g_ObjectShapeError);
        return 1;
    }
    if (shape->levels.empty()) {
        std::fprintf(stderr, "renderscene: shape type %d has no levels of detail\n", type);
        return 1;
    }
    int32_t radius = 1;
    for (const ShapePoint& p : shape->levels[0]->points)
        radius = std::max({radius, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    g_ObjectDraw = DefaultObjectDrawSettings();
    ShapeDrawObject object;
    object.shapeType = int16_t(type);
    object.heading = int16_t(heading);
    object.pitch = int16_t(pitch);
    object.x = radius * 5 / 2;
    object.z = -radius;
    DrawShapeSoftware(object, g_ViewContext, 0x10000);
    if (!gfx::WriteIndexedPng(out, pixels.data(), width, height, width, ScenePalette())) {
        std::fprintf(stderr, "renderscene: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: shape type %d, %d faces drawn, %d textured\n", out.c_str(), type, g_LastObjectDraw.faces,
                g_LastObjectDraw.textured);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--shape") return DrawShapeFromFile(argc, argv);
    const std::string out = argc > 1 ? argv[1] : "scene.png";
    const int32_t width = argc > 3 ? std::atoi(argv[2]) : 320;
    const int32_t height = argc > 3 ? std::atoi(argv[3]) : 240;
    if (width < 64 || height < 48 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "renderscene: the size must lie between 64 x 48 and 4096 x 4096\n");
        return 2;
    }
    std::vector<uint8_t> pixels(size_t(width) * height, 0);
    SetRenderViewport(0, 0, width, height, width, height, pixels.data(), 1);

    // A cockpit camera 40 units up, looking along +x and 12 degrees down.
    static CameraAircraft plane;
    plane.altitude = 40 * 312 / 64 + 1;
    g_ViewState = ViewState{};
    g_ViewState.viewPitch = -120;
    g_CameraSources.current = &plane;
    g_CameraSources.viewCentreX = width / 2;
    SetupViewCamera();
    SetLightAngles(135, 35);
    UpdateCameraLight(g_ViewContext);

    // Sky above the horizon row, ground below (the horizon of a level plane at depth
    // infinity lies at the centre raised by the pitch).
    const int32_t horizon = height / 2 - int32_t(width / 2 * 0.2126);
    for (int32_t y = 0; y < height; ++y)
        std::memset(&pixels[size_t(y) * width], y < horizon ? 0x7C - (horizon - y) * 6 / horizon : 0xC6,
                    size_t(width));

    DrawFields(80, 10);
    DrawPyramid(330, 70, 40, 70);
    std::vector<uint8_t> texels(32 * 32);
    std::vector<const uint8_t*> rows(32);
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            const bool mortar = r % 8 == 0 || (c + (r / 8 % 2) * 8) % 16 == 0;
            const bool window = r >= 12 && r < 20 && c % 16 >= 4 && c % 16 < 12;
            texels[size_t(r * 32 + c)] = window ? 0 : mortar ? 0xDB : uint8_t(0x19 + (c * 5 + r * 3) % 4);
        }
        rows[size_t(r)] = &texels[size_t(r * 32)];
    }
    const RasterTexture tex{rows.data(), 32, 32};
    DrawWalls(tex);

    // A dithered Gouraud panel at the lower left.
    PolyVertex panel[8] = {{8, height - 40, Colour(7, 2), 0, 0, 0},
                           {88, height - 40, Colour(7, 15), 0, 0, 0},
                           {88, height - 8, Colour(7, 15), 0, 0, 0},
                           {8, height - 8, Colour(7, 2), 0, 0, 0}};
    DrawPolygon(g_ViewContext.target, panel, 4, 0x300, 0, nullptr, nullptr, nullptr);

    // The gunsight: a ring of lines and a cross, in the view's target coordinates.
    const int32_t cx = width / 2, cy = height / 2;
    for (int k = 0; k < 16; ++k) {
        int32_t s0, c0, s1, c1;
        SinCos16(k * 4096, &s0, &c0);
        SinCos16((k + 1) * 4096, &s1, &c1);
        DrawLine(g_ViewContext.target, cx + FixMul(c0, 20 << 16) / 65536, cy + FixMul(s0, 20 << 16) / 65536,
                 cx + FixMul(c1, 20 << 16) / 65536, cy + FixMul(s1, 20 << 16) / 65536, kLineColour, 0x3E);
    }
    DrawLine(g_ViewContext.target, cx - 6, cy, cx + 6, cy, kLineColour, 0x3E);
    DrawLine(g_ViewContext.target, cx, cy - 6, cx, cy + 6, kLineColour, 0x3E);

    DrawLabel(pixels.data(), width, 6, 6, "SKYREN3D");

    // An instrument from a run-length picture: a dial face with a needle band.
    std::vector<uint8_t> rle = {0x00, 0x00, 0x00};
    for (int r = 0; r < 24; ++r) {
        const int edge = r < 4 || r >= 20 ? 12 : 2;
        rle.insert(rle.end(), {uint8_t(-edge), 0x01});
        rle.insert(rle.end(), {uint8_t(-(32 - 2 * edge)), uint8_t(r == 12 ? 0x3F : 0x03)});
        rle.insert(rle.end(), {uint8_t(-edge), 0x01});
    }
    rle.insert(rle.end(), {0x00, 0x02});
    DecodeRunLengthImage(rle.data(), int32_t(rle.size()), &pixels[size_t(height - 32) * width + width - 40],
                         32, width, 24);

    if (!gfx::WriteIndexedPng(out, pixels.data(), width, height, width, ScenePalette())) {
        std::fprintf(stderr, "renderscene: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d x %d\n", out.c_str(), width, height);
    return 0;
}
