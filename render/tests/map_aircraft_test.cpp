// The aircraft on the map: the per-sector counts (blocks of ten and units) and the markers
// of the other aircraft and the own one, on the software map and the hardware grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "render/camera.h"
#include "render/hw_batch.h"
#include "render/hw_overlays.h"
#include "render/map_overlays.h"
#include "render/object_draw.h"
#include "render/scene_view.h"
#include "render/view_setup.h"
#include "sim/model/player_slots.h"
#include "testsupport/recording_device.h"

namespace {

TEST(SectorCounts, TwoBytesMakeEachGroupsCount) {
    const struct {
        std::array<int8_t, 4> entry;
        int32_t first, second;
    } cases[] = {{{1, 2, 3, 4}, 3, 7}, {{0, 0, 0, 0}, 0, 0}, {{-3, 1, 5, -9}, 0, 0},
                 {{127, 127, -128, -128}, 254, 0}, {{-1, 12, 0, 10}, 11, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(SectorFirstCount(c.entry), c.first) << int(c.entry[0]) << "," << int(c.entry[1]);
        EXPECT_EQ(SectorSecondCount(c.entry), c.second) << int(c.entry[2]) << "," << int(c.entry[3]);
    }
}

TEST(SectorCounts, BlocksOfTenThenUnitsInRowsOfFive) {
    using Squares = std::vector<CountSquare>;
    const struct {
        int32_t n;
        Squares want;  // from (100, 50)
    } cases[] = {
        {0, {}},
        {-4, {}},
        {3, {{100, 50, 3}, {105, 50, 3}, {110, 50, 3}}},
        {7, {{100, 50, 3}, {105, 50, 3}, {110, 50, 3}, {115, 50, 3}, {120, 50, 3}, {100, 54, 3}, {105, 54, 3}}},
        {10, {{100, 50, 7}}},
        {23, {{100, 50, 7}, {109, 50, 7}, {118, 50, 3}, {123, 50, 3}, {128, 50, 3}}},
        {36, {{100, 50, 7}, {109, 50, 7}, {118, 50, 7}, {127, 50, 3}, {132, 50, 3}, {137, 50, 3}, {142, 50, 3},
              {147, 50, 3}, {127, 54, 3}}},
    };
    for (const auto& c : cases) {
        CountSquare out[kCountSquaresMax];
        const int32_t n = SectorCountSquares(c.n, 100, 50, out);
        ASSERT_EQ(n, int32_t(c.want.size())) << c.n;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].x, c.want[size_t(i)].x) << c.n << " square " << i;
            EXPECT_EQ(out[i].y, c.want[size_t(i)].y) << c.n << " square " << i;
            EXPECT_EQ(out[i].size, c.want[size_t(i)].size) << c.n << " square " << i;
        }
    }
    // The largest count two bytes give fits the buffer.
    CountSquare out[kCountSquaresMax];
    EXPECT_EQ(SectorCountSquares(254, 0, 0, out), 25 + 4);
}

// The map camera over (0x300000, 0x300000) at height 0x40000 on a 200 x 150 window of
// colour 9: the window shows 0x2C0000..0x340000 across, one pixel is 0x80000 / 200 world
// units, the sector boundary 0x300000 runs through the centre (100, 75).
class MapAircraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        SetRenderViewport(0, 0, kW, kH, kW, kH, pixels.data(), 1);
        g_ViewState = ViewState{};
        g_CameraSources = CameraSources{};
        g_CameraSources.viewCentreX = kW / 2;
        SetMapCamera(0x300000, 0x300000, 0x40000 << 4);
        g_ViewState.mapView = 1;
        SetupViewCamera();
        ResetMapAircraft();
        g_MapTexts = MapTextSettings{};
        heldDraw = g_ObjectDraw;
        g_ObjectDraw = DefaultObjectDrawSettings();
        heldCount = g_PlayerSlotCount;
        g_PlayerSlotCount = 0;
        for (size_t i = 0; i < g_PlayerSlots.size(); ++i) g_PlayerSlotList[i] = &g_PlayerSlots[i];
    }
    void TearDown() override {
        ResetMapAircraft();
        g_ObjectDraw = heldDraw;
        g_PlayerSlotCount = heldCount;
        g_FrameTagList = FrameTagList{};
    }
    // A slot of the walk (the next in drawing order) at a window pixel, on the ground.
    PlayerSlot& Slot(int32_t px, int32_t py, int8_t side, int16_t type = 0) {
        PlayerSlot& s = g_PlayerSlots[size_t(g_PlayerSlotCount)];
        s = PlayerSlot{};
        s.slotIndex = g_PlayerSlotCount;
        s.playerId = int16_t(g_PlayerSlotCount + 1);
        s.x = WorldX(px), s.y = WorldY(py), s.z = 0;
        s.side = side;
        s.type = type;
        ++g_PlayerSlotCount;
        return s;
    }
    static int32_t WorldX(int32_t px) { return 0x2C0000 + px * 0x80000 / kW; }
    static int32_t WorldY(int32_t py) { return 0x300000 + (kH / 2 - py) * 0x80000 / kW; }
    int32_t Count(uint8_t colour) const { return int32_t(std::count(pixels.begin(), pixels.end(), colour)); }
    uint8_t At(int32_t x, int32_t y) const { return pixels[size_t(y * kW + x)]; }
    void Counts() {
        int32_t x0, x1, y0, y1;
        SectorGridRange(0x300000, 0x40000, &x0, &x1);
        SectorGridRange(0x300000, 0x40000, &y0, &y1);
        DrawSectorCounts(g_ViewContext, x0, x1, y0, y1);
    }
    static constexpr int32_t kW = 200, kH = 150;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kW * kH), 0);
    ObjectDrawSettings heldDraw;
    int16_t heldCount = 0;
};

TEST_F(MapAircraftTest, CountsStandInTheirSectorsTopLeftCorner) {
    // The sector east of the centre line and south of it: its top-left corner is the centre.
    g_SectorCounts.originX = 0x280000, g_SectorCounts.originY = 0x200000;
    g_MapAircraft.ownSide = 2;
    const uint8_t side = g_MapTexts.ownerColours[2];
    g_SectorCounts.entries[1 * 16 + 1] = {10, 2, 0, 3};  // 12 and 3
    Counts();
    // The first count from (106, 81): one block of 7 x 7, then two units after it.
    EXPECT_EQ(Count(kSectorCountColour), 49 + 2 * 9);
    EXPECT_EQ(At(106, 81), kSectorCountColour);
    EXPECT_EQ(At(112, 87), kSectorCountColour);
    EXPECT_NE(At(113, 87), kSectorCountColour);
    EXPECT_NE(At(105, 81), kSectorCountColour);
    EXPECT_EQ(At(115, 81), kSectorCountColour);  // the first unit, 9 pixels on
    // The second, 18 rows lower, in the own side's colour: three units.
    EXPECT_EQ(Count(side), 3 * 9);
    EXPECT_EQ(At(106, 99), side);
    EXPECT_EQ(At(118, 101), side);
    EXPECT_EQ(g_MapAircraftStats.countSquares, 1 + 2 + 3);
}

TEST_F(MapAircraftTest, OnlySquaresInsideTheWindowAndSectorsInTheGridAreDrawn) {
    struct Case {
        const char* what;
        int32_t originX, originY, index;
        std::array<int8_t, 4> entry;
        int32_t pixels;  // of the first count's colour
    };
    const Case cases[] = {
        // 25 blocks from column 106: the tenth ends at column 192, the eleventh would pass 199.
        {"a long row", 0x300000, 0x280000, 0, {127, 127, 0, 0}, 10 * 49},
        // Corner off the window to the left: not drawn at all.
        {"corner out of view", 0x280000, 0x280000, 0, {5, 0, 0, 0}, 0},
        // Outside the grid range (the sector's corner far north).
        {"out of the grid", 0x300000, 0x800000, 0, {5, 0, 0, 0}, 0},
        // The table's last entry reaches the same sector from an origin 15 sectors back.
        {"last entry", 0x300000 - 15 * 0x80000, 0x280000 - 15 * 0x80000, 255, {4, 0, 0, 0}, 4 * 9},
    };
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        ResetMapAircraft();
        g_SectorCounts.originX = c.originX, g_SectorCounts.originY = c.originY;
        g_SectorCounts.entries[size_t(c.index)] = c.entry;
        Counts();
        EXPECT_EQ(Count(kSectorCountColour), c.pixels) << c.what;
    }
    // A window ending at row 100: the second count's blocks (rows 99..105) do not fit.
    std::fill(pixels.begin(), pixels.end(), uint8_t(9));
    ResetMapAircraft();
    g_SectorCounts.originX = 0x300000, g_SectorCounts.originY = 0x280000;
    g_SectorCounts.entries[0] = {3, 0, 30, 1};
    ViewContext shorter = g_ViewContext;
    shorter.clipBottom = 100;
    int32_t x0, x1, y0, y1;
    SectorGridRange(0x300000, 0x40000, &x0, &x1);
    SectorGridRange(0x300000, 0x40000, &y0, &y1);
    DrawSectorCounts(shorter, x0, x1, y0, y1);
    EXPECT_EQ(Count(kSectorCountColour), 3 * 9);
    EXPECT_EQ(Count(g_MapTexts.ownerColours[0]), 0);
    EXPECT_EQ(g_MapAircraftStats.countSquares, 3);
}

TEST_F(MapAircraftTest, DashesInTheSideColourATickForCapability0x10AndTheOwnCross) {
    std::string error;
    if (!PlaneCatalogueLoaded()) {
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    }
    int16_t ticked = -1, plain = -1;
    for (int16_t t = 0; t < 62; ++t) {
        if ((GetPlaneCapabilities(t) & 0x10) && ticked < 0) ticked = t;
        if (!(GetPlaneCapabilities(t) & 0x10) && plain < 0) plain = t;
    }
    ASSERT_GE(ticked, 0);
    ASSERT_GE(plain, 0);
    Slot(50, 40, 1, plain);
    Slot(150, 110, 2, ticked);
    const int32_t own[3] = {WorldX(100), WorldY(75), 0};
    g_FrameTagList.count = 5;
    DrawOwnPlaneMarkers(g_ViewContext, own);
    EXPECT_EQ(g_FrameTagList.count, 0);
    const uint8_t one = g_MapTexts.ownerColours[1], two = g_MapTexts.ownerColours[2];
    // Their screen places (within a pixel of where they were put, as the grid's lines).
    const PlayerSlot& a = g_PlayerSlots[0];
    const PlayerSlot& b = g_PlayerSlots[1];
    EXPECT_LE(std::abs(a.screenX - 50) + std::abs(a.screenY - 40), 2);
    EXPECT_LE(std::abs(b.screenX - 150) + std::abs(b.screenY - 110), 2);
    // A dash of 5 across the place; the ticked type's 2 pixels up at its right end.
    EXPECT_EQ(Count(one), 5);
    for (int32_t x = a.screenX - 2; x <= a.screenX + 2; ++x) EXPECT_EQ(At(x, a.screenY), one) << x;
    EXPECT_EQ(Count(two), 5 + 2);
    EXPECT_EQ(At(b.screenX + 2, b.screenY - 1), two);
    EXPECT_EQ(At(b.screenX + 2, b.screenY - 2), two);
    EXPECT_NE(At(b.screenX + 2, b.screenY - 3), two);
    EXPECT_NE(At(b.screenX + 1, b.screenY - 1), two);
    // The own aircraft: a cross of 5 by 5 about its place.
    int32_t left = kW, right = -1, top = kH, bottom = -1;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            if (At(x, y) == kOwnPlaneCrossColour)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_EQ(Count(kOwnPlaneCrossColour), 9);
    EXPECT_EQ(right - left, 4);
    EXPECT_EQ(bottom - top, 4);
    EXPECT_LE(std::abs((left + right) / 2 - 100) + std::abs((top + bottom) / 2 - 75), 2);
    EXPECT_NE(At(left, top), kOwnPlaneCrossColour);
    EXPECT_TRUE(g_MapAircraftStats.ownCross);
    // Both are tag candidates with their ranges: the distance in coarse units times 2 / 3.
    EXPECT_EQ(a.tagCandidate, 1);
    EXPECT_EQ(b.tagCandidate, 1);
    const double dx = (WorldX(50) - own[0]) / 16.0, dy = (WorldY(40) - own[1]) / 16.0;
    EXPECT_EQ(g_PlayerSlots[0].tagRange, int32_t(std::sqrt(dx * dx + dy * dy) * 2 / 3));
}

TEST_F(MapAircraftTest, TheWalkSkipsStaleSideFourAndTheOwnSlotAndStopsAtTheFirstOutOfRange) {
    const int32_t own[3] = {WorldX(100), WorldY(75), 0};
    struct Case {
        const char* what;
        uint16_t flags;
        bool ownSlot;
        int32_t px;           // where the first slot stands
        int32_t classRange0;  // the marker range of class 0
        int32_t markers;      // dashes drawn of the two slots
        bool walked;          // the second slot (class 1, in range) was reached
    };
    const Case cases[] = {
        {"both marked", 0, false, 60, kMapMarkerRangeDefault, 2, true},
        {"no state", kSlotNoState, false, 60, kMapMarkerRangeDefault, 1, true},
        {"side 4 (0x20)", kSlotStatus2, false, 60, kMapMarkerRangeDefault, 1, true},
        {"side 4 (0x8)", kSlotNoScreenPos, false, 60, kMapMarkerRangeDefault, 1, true},
        {"the own slot", 0, true, 60, kMapMarkerRangeDefault, 1, true},
        {"on the window's edge", 0, false, 0, kMapMarkerRangeDefault, 1, true},
        // Beyond its class's range: the walk ends, the later slot of the other class, in its
        // range, is not marked.
        {"first out of range", 0, false, 60, 10, 0, false},
    };
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        g_PlayerSlotCount = 0;
        ResetMapAircraft();
        g_ObjectDraw.visibilityClass[3] = 0;
        g_ObjectDraw.visibilityClass[4] = 5;  // every class above 0 reads the second range
        g_MapAircraft.markerRange[0] = c.classRange0;
        PlayerSlot& first = Slot(c.px, 40, 1, 3);
        first.flags = c.flags;
        first.screenX = -1;
        if (c.ownSlot) g_MapAircraft.ownSlot = first.slotIndex;
        PlayerSlot& second = Slot(140, 100, 2, 4);
        second.screenX = second.screenY = -1;
        DrawOwnPlaneMarkers(g_ViewContext, own);
        EXPECT_EQ(g_MapAircraftStats.markers, c.markers) << c.what;
        EXPECT_EQ(Count(g_MapTexts.ownerColours[2]) > 0, c.walked) << c.what;
        EXPECT_EQ(second.screenX >= 0, c.walked) << c.what;
        EXPECT_EQ(second.tagCandidate, c.walked ? 1 : 0) << c.what;
        if (c.px == 0) { EXPECT_EQ(first.screenX, 0) << "the place is stored even when not marked"; }
    }
}

TEST_F(MapAircraftTest, TheFlightsMapTagsTheMarkedAircraft) {
    const std::array<TagLine, kTagLineCount> heldLines = g_TagLines;
    Slot(60, 40, 1);
    Slot(140, 100, 2);
    ShapeDrawObject own;
    own.x = WorldX(100), own.y = WorldY(75);
    OutsideViewFrame f;
    f.view = &g_ViewContext;
    f.mapShown = true;
    f.ownAircraft = &own;
    f.ownSide = 2;
    f.windowLayout = 3;  // no tag lines drawn
    g_SectorCounts.originX = 0x300000, g_SectorCounts.originY = 0x280000;
    g_SectorCounts.entries[0] = {0, 0, 2, 0};
    RenderOutsideView(f);
    EXPECT_EQ(g_MapAircraftStats.markers, 2);
    EXPECT_TRUE(g_MapAircraftStats.ownCross);
    EXPECT_EQ(g_FrameTagList.count, 2);
    EXPECT_EQ(Count(g_MapTexts.ownerColours[2]), 5 + 2 * 9);  // the dash and the own side's count
    // Outside a flight (the briefing map) neither markers nor counts.
    std::fill(pixels.begin(), pixels.end(), uint8_t(9));
    f.flightOrFilm = false;
    RenderOutsideView(f);
    EXPECT_EQ(Count(g_MapTexts.ownerColours[2]), 0);
    EXPECT_EQ(Count(kOwnPlaneCrossColour), 0);
    g_TagLines = heldLines;
}

// The hardware grid's counts: batch points of size 6 for the blocks and 2 for the units, by
// the grid's own mapping, only those wholly inside the view port.
TEST(HwSectorCounts, BlocksAndUnitsAsBatchPoints) {
    gfx::RecordingDevice device;
    g_Hardware3D = 1;
    FreeD3DBatch();
    SetD3DBatchDevice(&device);
    ViewContext ctx;
    ctx.clipLeftF = 0, ctx.clipTopF = 0, ctx.clipRightF = 640, ctx.clipBottomF = 480;
    // A sector is 320 pixels; the eye over the corner (5, 5) x 0x80000.
    const int32_t eye[3] = {5 * 0x80000, 5 * 0x80000, 16 * 32768};
    // The table starts 0x8000 world units (20 pixels) west of the eye's sector.
    SectorCountTable table;
    table.originX = 5 * 0x80000 - 0x8000, table.originY = 4 * 0x80000;
    table.entries[0] = {11, 0, 0, 2};        // corner at (300, 240)
    table.entries[1] = {120, 0, 0, 0};       // corner at (620, 240): the row is cut at 640
    table.entries[2] = {127, 127, 0, 0};     // corner at (940, 240): out of view
    table.entries[16 + 1] = {50, 50, 0, 0};  // corner at (620, -80): out of view
    HwMapText text;
    text.counts = &table;
    text.countColours[0] = 0x112233, text.countColours[1] = 0x445566;
    DrawSectorGridHW(ctx, eye, text);
    FlushD3DBatch();
    struct Point {
        float x, y, size;
        uint32_t colour;
    };
    std::vector<Point> points;
    for (const auto& d : device.draws)
        if (d.type == gfx::Primitive::kTriangleFan && d.vertices.size() == 4)
            points.push_back({d.vertices[0].sx, d.vertices[0].sy, d.vertices[1].sx - d.vertices[0].sx,
                              d.vertices[0].color & 0xFFFFFFu});
    ASSERT_EQ(points.size(), 1u + 1 + 2 + 1u);
    // Entry 0: a block and a unit from (306, 246), two units 18 rows lower.
    EXPECT_FLOAT_EQ(points[0].x, 306);
    EXPECT_FLOAT_EQ(points[0].y, 246);
    EXPECT_FLOAT_EQ(points[0].size, 6);
    EXPECT_EQ(points[0].colour, 0x112233u);
    EXPECT_FLOAT_EQ(points[1].x, 315);
    EXPECT_FLOAT_EQ(points[1].size, 2);
    EXPECT_FLOAT_EQ(points[2].y, 264);
    EXPECT_EQ(points[2].colour, 0x445566u);
    // Entry 1 from column 626: one block fits before 640.
    EXPECT_FLOAT_EQ(points[4].x, 626);
    EXPECT_FLOAT_EQ(points[4].size, 6);
    FreeD3DBatch();
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
}

}  // namespace
