// bookart: the reference book's drawings, rendered from each type's shape by the software
// renderer and inked in a draughtsman's style (pale paper, the shape in blue-grey washes by
// its shading, every outline and panel edge in dark ink):
//   bookart <shape folder> <picture folder> <type>...
// For each type it writes the side, top and front drawings of the manual page
// ("<prefix>svX.dib", "tvX", "fvX") and their zoomed versions ("szX", "tzX", "fzX") for
// the three art sets X = 0, 1, 2, and the silhouette of the plane selection ("p51d_sil.dib"),
// in the colours of the room picture "ref____2.dib" of the
// picture folder (written by artgen).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/matrix.h"
#include "frontend/reference_book.h"
#include "render/object_draw.h"
#include "render/object_shapes.h"
#include "render/part_animations.h"
#include "render/pipeline.h"
#include "render/view_setup.h"
#include "testsupport/dib_palette.h"
#include "world/world_files.h"

namespace {

using testsupport::DibColour;
using testsupport::NearestDibColour;

constexpr uint8_t kBookartEmpty = 0;

// Renders the shape into a w x h index buffer seen from heading/pitch at distance d.
std::vector<uint8_t> BookartRender(int type, int w, int h, int heading, int pitch, int32_t d) {
    std::vector<uint8_t> buf(size_t(w) * size_t(h), kBookartEmpty);
    SetRenderViewport(0, 0, w, h, w, h, buf.data(), 1);
    FixedMatrixIdentity(g_ViewContext.viewMatrix);
    for (int32_t& e : g_ViewContext.terrainEye) e = 0;
    SetLightAngles(135, 35);
    UpdateCameraLight(g_ViewContext);
    std::vector<MovingPartState> parts(kPartStateCapacity);
    ShapeDrawObject object;
    object.shapeType = int16_t(type);
    object.heading = int16_t(heading);
    object.pitch = int16_t(pitch);
    object.parts = parts.data();
    object.flags = 0x400;
    object.x = d;
    DrawShapeSoftware(object, g_ViewContext, 0x10000);
    return buf;
}

// The drawing: the shape fitted into 90% of the picture, inked.
std::vector<uint8_t> BookartDrawing(int type, int w, int h, int heading, int pitch, int32_t radius,
                                    const std::vector<DibColour>& pal) {
    int32_t d = radius * 4;
    std::vector<uint8_t> buf;
    for (int pass = 0; pass < 3; ++pass) {
        buf = BookartRender(type, w, h, heading, pitch, d);
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (buf[size_t(y) * size_t(w) + size_t(x)] != kBookartEmpty)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (x1 < 0) break;
        const double fill = std::max(double(x1 - x0 + 1) / (w * 0.9), double(y1 - y0 + 1) / (h * 0.9));
        if (std::fabs(fill - 1.0) < 0.04) break;
        // Never so near that the renderer's near plane cuts the shape.
        d = std::max<int32_t>(radius + int32_t(g_ViewContext.nearF) + 1, int32_t(d * fill));
    }
    const uint8_t paper = NearestDibColour(pal, 244, 240, 226), ink = NearestDibColour(pal, 24, 34, 72);
    uint8_t wash[16];
    for (int i = 0; i < 16; ++i) wash[i] = NearestDibColour(pal, 150 + i * 6, 165 + i * 5, 190 + i * 4);
    std::vector<uint8_t> out(buf.size(), paper);
    auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= w || y >= h) return kBookartEmpty;
        return buf[size_t(y) * size_t(w) + size_t(x)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = at(x, y);
            if (c == kBookartEmpty) continue;
            // An edge: a neighbour of another ramp, or the paper.
            const int ramp = c / 16;
            bool edge = false;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int n = at(x + dx, y + dy);
                if (n == kBookartEmpty || n / 16 != ramp) edge = true;
            }
            out[size_t(y) * size_t(w) + size_t(x)] = edge ? ink : wash[c % 16];
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bookart <shape folder> <picture folder> <type>...\n");
        return 2;
    }
    const std::string shapes = argv[1], out = argv[2];
    std::vector<DibColour> pal;
    if (!testsupport::ReadDibPalette(out + "/ref____2.dib", &pal)) {
        std::fprintf(stderr, "bookart: cannot read the colours of %s/ref____2.dib\n", out.c_str());
        return 1;
    }
    SetWorldFileOpener([shapes](const std::string& name, const char* mode) {
        return std::fopen((shapes + "/" + name).c_str(), mode);
    });
    g_Hardware3D = 0;
    InitTextureCache();
    g_ObjectDraw = DefaultObjectDrawSettings();
    // Views: side (nose to the left), top (nose up the page), front; the manual page's
    // rectangles and the zoom windows' insets in the 1024 x 768 design space.
    struct View {
        const char* page;
        const char* zoom;
        int heading, pitch;
        int pw, ph, zw, zh;
    };
    // The eye looks along +x with +y to its left; heading 0 puts the nose along +x.
    const View views[3] = {{"sv", "sz", 900, 0, 209, 109, 766, 402},
                           {"tv", "tz", 0, 900, 209, 249, 746, 704},
                           {"fv", "fz", 1800, 0, 209, 72, 766, 263}};
    const double scales[3] = {640 / 1024.0, 800 / 1024.0, 1.0};
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        const int type = std::atoi(argv[i]);
        const int shapeType = ReferenceShapeType(type);
        ObjectShape* shape = LoadObjectShape(shapeType);
        if (!shape || shape->levels.empty()) {
            std::fprintf(stderr, "bookart: shape type %d cannot be read\n", type);
            ++failures;
            continue;
        }
        int32_t radius = 1;
        for (const ShapePoint& p : shape->levels[0]->points)
            radius = std::max({radius, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        const std::string prefix = ReferencePagePrefix(type);
        for (const View& v : views)
            for (int k = 0; k < 3; ++k) {
                const char digit = char('0' + k);
                struct {
                    const char* kind;
                    int w, h;
                } sizes[2] = {{v.page, v.pw, v.ph}, {v.zoom, v.zw, v.zh}};
                for (const auto& s : sizes) {
                    const int w = std::max(8, int(s.w * scales[k])), h = std::max(8, int(s.h * scales[k]));
                    const std::vector<uint8_t> px = BookartDrawing(shapeType, w, h, v.heading, v.pitch, radius, pal);
                    const std::string path = out + "/" + prefix + s.kind + digit + ".dib";
                    if (!testsupport::WriteDibFile(path, px, w, h, pal)) {
                        std::fprintf(stderr, "bookart: cannot write %s\n", path.c_str());
                        return 1;
                    }
                }
            }
        // The plane selection's silhouette (320 x 200): the side view inked solid, as on a
        // recognition card.
        std::vector<uint8_t> sil = BookartDrawing(shapeType, 320, 200, views[0].heading, views[0].pitch, radius, pal);
        const uint8_t paper = sil[0], ink = NearestDibColour(pal, 24, 34, 72);
        for (uint8_t& p : sil)
            if (p != paper) p = ink;
        const std::string silPath = out + "/" + SilhouetteName(type);
        if (!testsupport::WriteDibFile(silPath, sil, 320, 200, pal)) {
            std::fprintf(stderr, "bookart: cannot write %s\n", silPath.c_str());
            return 1;
        }
    }
    FreeAllShapes();
    return failures ? 1 : 0;
}
