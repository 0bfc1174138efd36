/*
 * Places a top-down map's sector lines, numbers, names and per-sector counts over the picture, all
 * from the eye position and one scale: half the view port's width spans the eye's height.
 * MapTextHW gathers settings, palette colours and labels into an HwMapText, which DrawSectorGridHW
 * takes together with the eye. That has SectorGridLinesHW work out each axis, emits the lines,
 * then the counts through SectorCountsHW, then the text. The grid and the counts both divide the
 * height by 16 as an integer before scaling, which keeps them aligned.
 */
#include "render/hw_overlays.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/user.h"
#include "render/hw_batch.h"
#include "render/hw_font.h"
#include "render/hw_pipeline.h"
#include "render/map_overlays.h"
#include "render/palette_effects.h"
#include "sim/model/flight_model.h"

// With eye 160000, origin 320, sign 1, scale 0.01 and range 0..639, the coarse eye is 10000, so
// the first boundary lies 22767 units on, at 547.67, with number 1. One step of 327.68 fits before
// it, so the output is 219.99 with number 0, then 547.67 with number 1.
int32_t SectorGridLinesHW(int32_t eye, float origin, float sign, float scale, float lo, float hi, float* out,
                          int32_t max, int32_t* numbers) {
    const float step = 32768.0f * scale;
    // The negated test also turns away a NaN step, and a zero step must not reach the division
    // below.
    if (!(step > 0.5f) || max <= 0) return 0;
    const float first = origin + sign * float((0x7FFF - eye / 16) & 0x7FFF) * scale;
    const int32_t firstNumber = ((eye / 16) >> 15) + 1;
    int32_t n = 0;
    // Back to the first line inside the range, then every step on.
    const float back = std::floor((first - lo) / step);
    // A first boundary below lo gives a negative back, which moves p forward instead, so p starts
    // within one step of lo either way.
    float p = first - back * step;
    // The line at p lies `back` steps before the first one on the screen.
    int32_t k = -static_cast<int32_t>(back);
    for (; p <= hi && n < max; p += step, ++k) {
        // Rounding can leave p a hair under lo; k still advances on the skip, so the numbering
        // holds.
        if (p < lo) continue;
        // With sign -1 the world coordinate falls as p grows, so the number counts down. The mask
        // wraps both ways: 32 gives 0, -1 gives 31.
        if (numbers) numbers[n] = (firstNumber + (sign > 0 ? k : -k)) & 31;
        out[n++] = p;
    }
    return n;
}

namespace {

// The counts of the table's sectors whose top-left corner lies in the view port, placed by
// the grid's own mapping (pixels per world unit over the eye's height).
void SectorCountsHW(const ViewContext& ctx, const int32_t eye[3], const SectorCountTable& table,
                    const uint32_t colours[2]) {
    const float halfW = (ctx.clipRightF - ctx.clipLeftF) / 2, halfH = (ctx.clipBottomF - ctx.clipTopF) / 2;
    // Needs eye[2] of at least 16, or the integer division gives 0; DrawSectorGridHW returns early
    // below that.
    const float perWorld = halfW / float(eye[2] / 16) / 16.0f;
    for (int32_t j = 0; j < kSectorCountSide; ++j) {
        for (int32_t i = 0; i < kSectorCountSide; ++i) {
            const std::array<int8_t, 4>& e = table.entries[size_t(j * kSectorCountSide + i)];
            const int32_t n[2] = {SectorFirstCount(e), SectorSecondCount(e)};
            if (n[0] == 0 && n[1] == 0) continue;
            const int64_t x = int64_t(table.originX) + int64_t(i) * kSectorSize;
            // World y grows up the screen, so the top edge of row j is where row j + 1 begins.
            const int64_t y = int64_t(table.originY) + int64_t(j + 1) * kSectorSize;
            const float sx = std::floor(ctx.clipLeftF + halfW + float(x - eye[0]) * perWorld);
            const float sy = std::floor(ctx.clipTopF + halfH - float(y - eye[1]) * perWorld);
            if (sx < ctx.clipLeftF || sx >= ctx.clipRightF || sy < ctx.clipTopF || sy >= ctx.clipBottomF) continue;
            for (int k = 0; k < 2; ++k) {
                CountSquare squares[kCountSquaresMax];
                const int32_t count = SectorCountSquares(n[k], int32_t(sx) + kCountInset,
                                                         int32_t(sy) + kCountInset + k * kCountSecondRow, squares);
                for (int32_t q = 0; q < count; ++q) {
                    const CountSquare& s = squares[q];
                    // A square crossing an edge is dropped whole; the others of the same count are
                    // still drawn.
                    if (float(s.x) < ctx.clipLeftF || float(s.y) < ctx.clipTopF ||
                        float(s.x + s.size) > ctx.clipRightF || float(s.y + s.size) > ctx.clipBottomF)
                        continue;
                    D3DBatchPoint(float(s.x), float(s.y), s.size == kCountBlockSize ? 6.0f : 2.0f, colours[k]);
                }
            }
        }
    }
}

}  // namespace

HwMapText MapTextHW(int32_t windowLayout) {
    HwMapText t;
    t.sectorLabels = g_User.GetShowSectorLabels() != 0;
    t.longNames = g_User.GetShowLongNames() != 0;
    t.missionLoaded = g_flightSettings.missionLoaded != 0;
    t.windowLayout = windowLayout;
    t.fontTexture = FontTextureHW();
    // The map objects the flight screen listed at its start, named in their owner's colour
    // of the flight palette; sites other than airfields only with all names.
    static std::vector<HwMapLabel> labels;
    // The list is static because the returned struct only points at it. The next call overwrites
    // the labels, and the names point into g_MapObjects, so neither may change while the text is
    // in use.
    labels.clear();
    for (const MapObject& o : g_MapObjects.entries) {
        if (o.kind != 1 && !g_MapTexts.allNames) continue;
        // Owners outside 1..3 share colour entry 0.
        const uint8_t index = g_MapTexts.ownerColours[size_t(o.owner >= 1 && o.owner <= 3 ? o.owner : 0)];
        const uint8_t* rgb = g_ScreenPalette.rgb[index];
        labels.push_back({o.x, o.y, o.name.c_str(), uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]});
    }
    t.labels = labels.data();
    t.labelCount = int32_t(labels.size());
    t.counts = &g_SectorCounts;
    const uint8_t countIndex[2] = {kSectorCountColour,
                                   g_MapTexts.ownerColours[size_t(g_MapAircraft.ownSide >= 1 && g_MapAircraft.ownSide <= 3 ? g_MapAircraft.ownSide : 0)]};
    for (int k = 0; k < 2; ++k) {
        const uint8_t* rgb = g_ScreenPalette.rgb[countIndex[k]];
        t.countColours[k] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return t;
}

int32_t DrawSectorGridHW(const ViewContext& ctx, const int32_t eye[3], const HwMapText& text) {
    if (eye[2] < 16) return 0;
    const float halfW = (ctx.clipRightF - ctx.clipLeftF) / 2, halfH = (ctx.clipBottomF - ctx.clipTopF) / 2;
    // Pixels per coarse unit of 16 world units: a half width of 320 at height 160000 gives 320 /
    // 10000 = 0.032, so a sector of 32768 units is about 1049 pixels wide.
    const float scale = halfW / float(eye[2] / 16);
    constexpr int kMax = 64;
    float xs[kMax], ys[kMax];
    int32_t xn[kMax], yn[kMax];
    const int32_t nx = SectorGridLinesHW(eye[0], ctx.clipLeftF + halfW, 1.0f, scale, ctx.clipLeftF, ctx.clipRightF - 1,
                                         xs, kMax, xn);
    // Sign -1 because screen y runs down while world y runs up.
    const int32_t ny = SectorGridLinesHW(eye[1], ctx.clipTopF + halfH, -1.0f, scale, ctx.clipTopF, ctx.clipBottomF - 1,
                                         ys, kMax, yn);
    int32_t drawn = 0;
    for (int32_t i = 0; i < nx; ++i)
        drawn += D3DBatchLine(xs[i], ctx.clipTopF, xs[i], ctx.clipBottomF - 1, 0) == 0;
    for (int32_t i = 0; i < ny; ++i)
        drawn += D3DBatchLine(ctx.clipLeftF, ys[i], ctx.clipRightF - 1, ys[i], 0) == 0;
    // Comes before the font test because the squares need no font texture; they do not add to the
    // returned line count.
    if (text.counts) SectorCountsHW(ctx, eye, *text.counts, text.countColours);
    if (text.fontTexture == 0) return drawn;
    char number[16];
    if (text.sectorLabels) {
        const float row = ctx.clipTopF + (text.missionLoaded ? 15.0f : 2.0f) + (text.windowLayout == 3 ? 10.0f : 0.0f);
        for (int32_t i = 0; i < nx; ++i) {
            std::snprintf(number, sizeof number, "%d", xn[i]);
            DrawText3D(number, xs[i] + 1, row, 0xB0FFFFFFu, 0x70202020u, 1, ctx, text.fontTexture);
        }
        for (int32_t i = 0; i < ny; ++i) {
            // The label's top is 10 pixels above its line, and it must start below the top of the
            // number row. With row 15 under the view's top, a line at 25 gets no number and one at
            // 26 does.
            if (!(ys[i] - 10 > row)) continue;
            std::snprintf(number, sizeof number, "%d", yn[i]);
            DrawText3D(number, ctx.clipLeftF + 2 + 1, ys[i] - 10, 0xB0FFFFFFu, 0x70202020u, 1, ctx, text.fontTexture);
        }
    }
    // The map objects: pixels per coarse unit over the eye's height, names from their spot.
    const float perCoarse = scale / 16.0f;
    for (int32_t i = 0; i < text.labelCount; ++i) {
        const HwMapLabel& l = text.labels[i];
        // These are world units in 64 bits, so a far object cannot overflow the difference; scale
        // is per 16 world units, hence its further division by 16.
        const int64_t dx = int64_t(l.x) - eye[0], dy = int64_t(l.y) - eye[1];
        if (std::llabs(dx) >= eye[2] || std::llabs(dy) >= eye[2]) continue;
        char name[64];
        // Size 6 leaves five characters and the terminator: "Frankfurt" becomes "Frank".
        std::snprintf(name, text.longNames ? sizeof name : 6, "%s", l.name ? l.name : "");
        DrawText3D(name, ctx.clipLeftF + halfW + float(dx) * perCoarse, ctx.clipTopF + halfH - float(dy) * perCoarse,
                   l.colour | 0xE0000000u, 0xA0000000u, 0, ctx, text.fontTexture);
    }
    return drawn;
}
