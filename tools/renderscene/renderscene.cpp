// Renders a test scene with the software renderer and writes it as a PNG file, so that a
// person can look at what the rasterizer, the pipeline and the pixel routines draw:
//   renderscene [output.png] [width height]
//   renderscene --shape <folder> <shape type> [output.png] [heading pitch]
//   renderscene --scene <theater folder> [options] [output.png]
//   renderscene --generate <folder>   (writes the generated airfield theater)
// The scene: sky and ground, a field of lit terrain quads seen from a cockpit camera, a lit
// pyramid with its shadow, an affine and a perspective textured wall, a dithered Gouraud
// panel, a gunsight drawn with lines, a text label and a run-length instrument picture.
// With --shape: the object shape of a shape type read from the shape files and texture
// sheets of a folder (the generated shape set, for example), on sky and ground.
// With --scene: the out-the-window view of a theater (its ".btf" terrain and block shapes,
// the shape set and the effect pictures looked up in the folders given with --shapes and
// --effects): an eye position and direction, a number of aircraft ahead and of effects
// among them. Options: --terrain <file.btf> (default: the folder's first), --eye x y height
// (world units; default the middle of the terrain), --look heading pitch (tenths of a
// degree), --aircraft n, --effects n, --size width height, --map (the map view from the
// eye's height, with its sector numbers and airfield names in the flight screen's font, by
// default the program's "cournew0.fnt"; --font <file.fnt> another), --tick n, --lost n (a
// remote player's plane lost 1200 units ahead: the pieces of its shape n ticks after).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "platform/gfx/art/png_file.h"
#include "world/world_files.h"
#include "render/object_draw.h"
#include "render/object_shapes.h"
#include "render/shape_textures.h"
#include "platform/gfx/palette.h"
#include "render/camera.h"
#include "render/debris.h"
#include "render/flight_palette.h"
#include "render/pipeline.h"
#include "render/map_overlays.h"
#include "render/pixels8.h"
#include "render/raster.h"
#include "render/view_setup.h"
#include "render/visual_effects.h"
#include "sim/model/player_slots.h"
#include "testsupport/scene_rig.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_objects.h"
#include <filesystem>

namespace {

// The flight palette (render/flight_palette.h).
gfx::Palette ScenePalette() {
    const PaletteBuffer& f = BuiltInFlightPalette();
    std::vector<gfx::PaletteEntry> e(256);
    for (size_t i = 0; i < 256; ++i) e[i] = {f.rgb[i][0], f.rgb[i][1], f.rgb[i][2], 0};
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
        if (FacesEye(f, m)) DrawFaceShaded(f, g_ViewContext, Colour(kRampRed, 9));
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

// Draws a theater's scene; returns the exit code.
int DrawSceneOfTheater(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "renderscene --scene <theater folder> [options] [output.png]\n");
        return 2;
    }
    const std::string folder = argv[2];
    std::string terrain, out = "scene.png", shapes = SKYREN_SHAPES_DIR, effects = SKYREN_EFFECTS_DIR;
    std::string font = std::string(SKYREN_FONTS_DIR) + "/cournew0.fnt";
    int32_t width = 640, height = 480, aircraft = 0, effectCount = 0, tick = 1000, lost = 0;
    int32_t eye[3] = {INT32_MIN, INT32_MIN, 2000};
    int32_t look[2] = {0, -30};
    bool map = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        auto need = [&](int n) {
            if (i + n >= argc) {
                std::fprintf(stderr, "renderscene: %s needs %d value(s)\n", a.c_str(), n);
                std::exit(2);
            }
        };
        if (a == "--terrain") need(1), terrain = argv[++i];
        else if (a == "--shapes") need(1), shapes = argv[++i];
        else if (a == "--effects") need(1), effects = argv[++i];
        else if (a == "--eye") need(3), eye[0] = std::atoi(argv[++i]), eye[1] = std::atoi(argv[++i]), eye[2] = std::atoi(argv[++i]);
        else if (a == "--look") need(2), look[0] = std::atoi(argv[++i]), look[1] = std::atoi(argv[++i]);
        else if (a == "--aircraft") need(1), aircraft = std::clamp(std::atoi(argv[++i]), 0, 200);
        else if (a == "--effects-count" || a == "--fx") need(1), effectCount = std::clamp(std::atoi(argv[++i]), 0, 100);
        else if (a == "--size") need(2), width = std::atoi(argv[++i]), height = std::atoi(argv[++i]);
        else if (a == "--tick") need(1), tick = std::max(std::atoi(argv[++i]), 100);
        else if (a == "--lost") need(1), lost = std::clamp(std::atoi(argv[++i]), 0, 90);
        else if (a == "--map") map = true;
        else if (a == "--font") need(1), font = argv[++i];
        else out = a;
    }
    if (width < 64 || height < 48 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "renderscene: the size must lie between 64 x 48 and 4096 x 4096\n");
        return 2;
    }
    std::error_code ec;
    if (terrain.empty())
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == ".btf" || entry.path().extension() == ".BTF") {
                if (terrain.empty() || entry.path().filename().string() < terrain) terrain = entry.path().filename().string();
            }
    if (terrain.empty()) {
        std::fprintf(stderr, "renderscene: %s holds no terrain file (.btf)\n", folder.c_str());
        return 1;
    }
    testsupport::SceneRig rig(folder, terrain, width, height, {shapes, effects});
    if (!rig.loaded()) {
        std::fprintf(stderr, "renderscene: the terrain %s of %s cannot be read\n", terrain.c_str(), folder.c_str());
        return 1;
    }
    if (eye[0] == INT32_MIN) {
        const TerrainSlot* t = TRNL_GetTerrain(g_World->terrain);
        const int32_t middle = t ? (1 << t->worldExp) + (1 << t->worldExp) / 2 : 0;
        eye[0] = eye[1] = middle;
    }
    OutsideViewFrame f;
    f.now = uint32_t(tick);
    f.renderFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000 | 0x4000 | 0x1 | kDetailMapObjects;
    if (map) {
        g_ViewState = ViewState{};
        g_CameraSources = CameraSources{};
        g_CameraSources.viewCentreX = width / 2;
        SetMapCamera(eye[0], eye[1], eye[2] << 4);
        g_ViewState.mapView = 1;
        SetupViewCamera();
        f.mapShown = true;
        // The map's texts as a flight writes them: the program's font, the theater's airfields
        // named (from the terrain's ".odt" beside it, when the folder has one).
        if (!testsupport::InstallViewFontFile(font))
            std::fprintf(stderr, "renderscene: the font %s cannot be read; the map has no texts\n", font.c_str());
        const std::string odt = std::filesystem::path(terrain).replace_extension(".odt").string();
        if (std::filesystem::exists(std::filesystem::path(folder) / odt, ec)) ODT_Load(odt.c_str(), 0);
        BuildMapObjectList();
        g_MapTexts = MapTextSettings{};
        // The whole theater is a candidate of the render list, as on a flight's map.
        f.wholeTerrain = true;
    } else {
        rig.SetEye(eye[0], eye[1], eye[2], int16_t(look[0]), int16_t(look[1]));
    }
    // Aircraft ahead of the eye along the view's heading, in rows; effects among them.
    int32_t sn, cs;
    SinCos16(look[0] * 182 / 10, &sn, &cs);
    auto ahead = [&](int32_t along, int32_t side, int32_t* x, int32_t* y) {
        *x = eye[0] + FixMul(along, sn) + FixMul(side, cs);
        *y = eye[1] + FixMul(along, cs) - FixMul(side, sn);
    };
    for (int32_t k = 0; k < aircraft; ++k) {
        ShapeDrawObject o;
        o.shapeType = k % 3 == 0 ? 5 : 2;
        ahead(1500 + (k / 10) * 1400, ((k % 10) - 5) * (300 + (k / 10) * 120), &o.x, &o.y);
        o.z = eye[2] + ((k * 37) % 9 - 4) * 80;
        o.heading = int16_t((look[0] + (k * 450)) % 3600);
        o.size = 20;
        rig.AddAircraft(o);
    }
    for (int32_t k = 0; k < effectCount; ++k) {
        int32_t x, y;
        ahead(2000 + (k % 8) * 1200, ((k * 53) % 21 - 10) * 300, &x, &y);
        SpawnEffectAnimation(x >> 4, y >> 4, (eye[2] + ((k * 29) % 7 - 3) * 150) >> 4, 60, k % 2 ? 0 : 3, 6000,
                             f.now - 8);
    }
    // A remote player's plane lost ahead: the pieces of its shape, at the level the camera
    // sees it at, thrown from where it was.
    int32_t pieces = 0;
    if (lost > 0) {
        ResetPlayerSlots();
        PlayerSlot& slot = g_PlayerSlots[0];
        slot.type = 2;
        ahead(1200, 0, &slot.x, &slot.y);
        slot.z = eye[2];
        AddHitDebris(0, f.now - uint32_t(lost));
        for (const DebrisPiece& p : GetDebris()) pieces += p.flags & 1;
        FreePlayerSlot(0);
    }
    // The animations and pieces advance as they are drawn: frames lead up to the one written.
    const uint32_t last = f.now;
    for (f.now = last - uint32_t(std::max(6, lost)); f.now <= last; ++f.now) rig.Render(f);
    if (!rig.WritePng(out)) {
        std::fprintf(stderr, "renderscene: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %s, %d x %d, %d blocks, %d objects, %d culled", out.c_str(), terrain.c_str(), width, height,
                g_SceneStats.blocksDrawn, g_SceneStats.objectsDrawn, g_SceneStats.culled);
    if (map) std::printf(", %d sector numbers, %d names", g_MapTextStats.sectorNumbers, g_MapTextStats.objectLabels);
    if (lost > 0) std::printf(", %d pieces of a lost plane", pieces);
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--shape") return DrawShapeFromFile(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--scene") return DrawSceneOfTheater(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--generate") {
        testsupport::WriteAirfieldTheater(argv[2]);
        std::printf("%s: the airfield theater (%s)\n", argv[2], testsupport::kAirfieldTerrain);
        return 0;
    }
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
            texels[size_t(r * 32 + c)] = window ? 0 : mortar ? 0xDB : uint8_t(FlightColour(kRampRed, 9) + (c * 5 + r * 3) % 4);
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
