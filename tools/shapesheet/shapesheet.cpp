// Draws the shapes of a shape folder from three sides (from the left, from above and from
// ahead and above) with the software renderer into one PNG sheet, each labelled with its
// file number:
//   shapesheet <shape folder> <output.png> aircraft [<type>...]   object shapes (every type)
//   shapesheet <shape folder> <output.png> blocks <n>...  block shapes (file n + 10000)
// Propellers are drawn standing still. Exit code 1 when a shape cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/matrix.h"
#include "platform/gfx/art/png_file.h"
#include "render/block_cache.h"
#include "render/flight_palette.h"
#include "render/camera.h"
#include "render/object_draw.h"
#include "render/object_shapes.h"
#include "render/part_animations.h"
#include "render/pipeline.h"
#include "render/shape_textures.h"
#include "render/view_setup.h"
#include "world/world_files.h"

namespace {

constexpr int32_t kViewW = 192, kViewH = 128, kViews = 3, kPerRow = 3;

// The flight palette (render/flight_palette.h) as 0x00RRGGBB.
std::vector<uint32_t> SheetPalette() {
    const PaletteBuffer& f = BuiltInFlightPalette();
    std::vector<uint32_t> e(256);
    for (size_t i = 0; i < 256; ++i) e[i] = uint32_t(f.rgb[i][0]) << 16 | uint32_t(f.rgb[i][1]) << 8 | f.rgb[i][2];
    return e;
}

// Digits 3 x 5, for the labels.
void Label(std::vector<uint8_t>& sheet, int32_t stride, int32_t x, int32_t y, const std::string& text) {
    static const uint16_t kGlyph[10] = {0x7B6F, 0x2C97, 0x73E7, 0x72CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') continue;
        const uint16_t g = kGlyph[text[i] - '0'];
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c) {
                const bool on = (g >> (14 - (r * 3 + c))) & 1;
                const size_t at = size_t(y + r) * size_t(stride) + size_t(x + int32_t(i) * 4 + c);
                if (at < sheet.size()) sheet[at] = on ? 0x0F : 0x01;
            }
    }
}

struct Pose {
    int32_t heading, pitch, roll, lift;  // lift: the eye looks down on the object (tenths of a degree)
};
// The eye looks along world +x with +y to its left. An object shape is turned as the game
// turns it (ObjectRotationMatrix: the nose along the heading, heading 0 along +x): from its
// left (the nose to the sheet's left), from above (the nose down the sheet), from ahead and
// to its left, above.
const Pose kPoses[kViews] = {{900, 0, 0, 0}, {1800, -900, 0, 0}, {2250, 0, 0, 300}};
// A block keeps its source axes (x right, y forward): the same three sides.
const Pose kBlockPoses[kViews] = {{1800, 0, 0, 0}, {900, -900, 0, 0}, {3150, 0, 0, 300}};

void BeginView(std::vector<uint8_t>& view, int32_t lift) {
    view.assign(size_t(kViewW) * kViewH, 0);
    for (int32_t y = 0; y < kViewH; ++y)
        std::memset(&view[size_t(y) * kViewW], y < kViewH * 2 / 3 ? 0x7C - y * 4 / kViewH : 0x48, size_t(kViewW));
    SetRenderViewport(0, 0, kViewW, kViewH, kViewW, kViewH, view.data(), 1);
    FixedMatrixIdentity(g_ViewContext.viewMatrix);
    if (lift) FixedMatrixRotateB(g_ViewContext.viewMatrix, -lift * 182 / 10);
    for (int32_t& e : g_ViewContext.terrainEye) e = 0;
    SetLightAngles(135, 35);
    UpdateCameraLight(g_ViewContext);
}

void Blit(std::vector<uint8_t>& sheet, int32_t stride, const std::vector<uint8_t>& view, int32_t x0, int32_t y0) {
    for (int32_t y = 0; y < kViewH; ++y)
        std::memcpy(&sheet[size_t(y0 + y) * size_t(stride) + size_t(x0)], &view[size_t(y) * kViewW], size_t(kViewW));
}

int32_t ToAngle(int32_t tenths) { return tenths * 182 / 10; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: shapesheet <shape folder> <output.png> aircraft | blocks <n>...\n");
        return 2;
    }
    const std::string folder = argv[1], out = argv[2], what = argv[3];
    SetWorldFileOpener([folder](const std::string& name, const char* mode) {
        return std::fopen((folder + "/" + name).c_str(), mode);
    });
    g_Hardware3D = 0;
    InitTextureCache();
    InitBlockShapeCache();
    g_ObjectDraw = DefaultObjectDrawSettings();
    std::vector<int32_t> items;  // shape types, or block numbers
    if (what == "aircraft") {
        std::vector<int32_t> files;
        std::vector<int32_t> asked;
        for (int i = 4; i < argc; ++i) asked.push_back(std::atoi(argv[i]));
        for (int32_t t = 0; t < 62; ++t) {
            if (!asked.empty() && std::find(asked.begin(), asked.end(), t) == asked.end()) continue;
            const int32_t n = SoftwareShapeNumber(t);
            if (n == 0 || std::find(files.begin(), files.end(), n) != files.end()) continue;
            files.push_back(n);
            items.push_back(t);
        }
    } else if (what == "blocks") {
        for (int i = 4; i < argc; ++i) items.push_back(std::atoi(argv[i]));
    } else {
        std::fprintf(stderr, "shapesheet: aircraft or blocks\n");
        return 2;
    }
    const int32_t cellW = kViewW * kViews + 4, cellH = kViewH + 2;
    const int32_t rows = (int32_t(items.size()) + kPerRow - 1) / kPerRow;
    const int32_t width = cellW * kPerRow, height = std::max(1, rows) * cellH;
    std::vector<uint8_t> sheet(size_t(width) * size_t(height), 0x01);
    std::vector<uint8_t> view;
    int failures = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const int32_t x0 = int32_t(i % kPerRow) * cellW, y0 = int32_t(i / kPerRow) * cellH;
        std::string label;
        for (int v = 0; v < kViews; ++v) {
            const Pose& pose = kPoses[v];
            BeginView(view, pose.lift);
            // The object straight ahead of the (possibly lowered) line of sight, at d.
            const double down = pose.lift * 3.14159265 / 1800;
            auto place = [&](int32_t d, int32_t* x, int32_t* z) {
                *x = int32_t(d * std::cos(down));
                *z = -int32_t(d * std::sin(down));
            };
            if (what == "aircraft") {
                const int32_t t = items[i];
                label = std::to_string(SoftwareShapeNumber(t));
                ObjectShape* shape = LoadObjectShape(t);
                if (!shape || shape->levels.empty()) {
                    std::fprintf(stderr, "shapesheet: shape type %d cannot be read\n", t);
                    ++failures;
                    break;
                }
                int32_t radius = 1;
                for (const ShapePoint& p : shape->levels[0]->points)
                    radius = std::max({radius, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
                // Propellers standing still: every blade part runs at rate 0 in state 0.
                std::vector<MovingPartState> parts(kPartStateCapacity);
                for (size_t k = 0; k < shape->levels[0]->moving.size() && k < parts.size(); ++k) {
                    const int16_t kind = shape->levels[0]->moving[k].kind;
                    parts[k].flags = kind >= 4 && kind <= 7 ? kPartRunning : kPartStopped;
                }
                ShapeDrawObject object;
                object.shapeType = int16_t(t);
                object.heading = int16_t(pose.heading);
                object.pitch = int16_t(pose.pitch);
                object.roll = int16_t(pose.roll);
                object.parts = parts.data();
                object.flags = 0x400;
                place(radius * 2, &object.x, &object.z);
                DrawShapeSoftware(object, g_ViewContext, 0x10000);
            } else {
                label = std::to_string(items[i] + 10000);
                BlockShape* block = nullptr;
                if (LoadBlockShape(items[i], &block) != 0 || !block || block->levelCount < 1) {
                    std::fprintf(stderr, "shapesheet: block %d cannot be read\n", items[i]);
                    ++failures;
                    break;
                }
                const BlockPart& part = *block->parts[0];
                int32_t radius = 1;
                for (int32_t k = 0; k < part.pointCount; ++k)
                    radius = std::max({radius, std::abs(part.points[k].x), std::abs(part.points[k].y),
                                       std::abs(part.points[k].z)});
                // The falling bomb (block -8000) is drawn along its heading like an object
                // shape; the placed objects by the block's own axes.
                const Pose& bp = items[i] == -8000 ? pose : kBlockPoses[v];
                int32_t m[16];
                if (items[i] == -8000) {
                    ObjectRotationMatrix(bp.heading, bp.pitch, 0, 0x10000, m);
                } else {
                    FixedMatrixIdentity(m);
                    if (int32_t p = ToAngle(-bp.pitch)) FixedMatrixRotateB(m, p);
                    if (int32_t a = ToAngle((bp.heading + 900) % 3600)) FixedMatrixRotateC(m, a);
                }
                int32_t at[3] = {0, 0, 0};
                place(radius * 2, &at[0], &at[2]);
                at[2] -= pose.pitch ? 0 : radius / 3;
                int32_t world[16];
                FixedMatrixMultiply(m, g_ViewContext.viewMatrix, world);
                TransformPoint(at, &world[12], g_ViewContext.viewMatrix);
                DrawTerrainObject(part, world, g_ViewContext);
            }
            Blit(sheet, width, view, x0 + v * kViewW, y0);
        }
        Label(sheet, width, x0 + 2, y0 + 2, label);
    }
    // A compressed colour picture: the sheet is checked in beside its sources.
    const std::vector<uint32_t> palette = SheetPalette();
    std::vector<uint32_t> rgb(sheet.size());
    for (size_t i = 0; i < sheet.size(); ++i) rgb[i] = palette[sheet[i]];
    if (!gfx::WriteRgbPng(out, rgb.data(), width, height, width * 4)) {
        std::fprintf(stderr, "shapesheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %zu shapes\n", out.c_str(), items.size());
    FreeAllShapes();
    FreeAllTextures();
    FreeBlockShapeCache();
    return failures ? 1 : 0;
}
