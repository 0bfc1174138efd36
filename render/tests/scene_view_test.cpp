// The out-the-window view: the render list walk, the background, the sun, aircraft in
// view and the projectiles, on the generated airfield theater.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "core/game_random.h"
#include "render/block_cache.h"
#include "render/camera.h"
#include "render/map_overlays.h"
#include "render/pipeline.h"
#include "render/view_setup.h"
#include "render/scene_view.h"
#include "render/visual_effects.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "core/matrix.h"

namespace {

using testsupport::kAirfieldX;
using testsupport::kAirfieldY;

class SceneViewTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::WriteAirfieldTheater(dir.str()); }
    testsupport::TempDir dir;
};

TEST_F(SceneViewTest, DrawsTheAirfieldFromLowLevel) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
    ASSERT_TRUE(rig.loaded());
    OutsideViewFrame f;
    f.now = 1000;
    f.renderFlags = 0x10 | 0x1000 | 0x40 | 0x2000;
    rig.SetEye(kAirfieldX - 1500, kAirfieldY - 16000, 700, 100, -50);
    ShapeDrawObject plane;
    plane.shapeType = 2;
    plane.x = kAirfieldX - 1300, plane.y = kAirfieldY - 14200, plane.z = 780;
    plane.heading = 450;
    plane.size = 20;
    rig.AddAircraft(plane);
    rig.Render(f);
    EXPECT_GT(g_SceneStats.blocksDrawn, 10);
    if (const char* out = std::getenv("SCENE_PNG_DIR")) rig.WritePng(std::string(out) + "/airfield.png");
}

TEST(SceneEntry, CullTable) {
    struct Case {
        int32_t depth, left, up, radius;
        bool visible;
    } cases[] = {
        {-10, 0, 0, 20, true},     // depth + radius is not negative
        {-21, 0, 0, 20, false},
        {-10, 35, 0, 20, true},    // |depth| 10 is not below |left| 35 - 25
        {-10, 36, 0, 20, false},
        {100, 0, 125, 0, false},   // no allowance without a radius
        {100, 0, 100, 0, true},
        {1000, -1024, 1000, 20, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneEntryVisible(c.depth, c.left, c.up, c.radius), c.visible)
            << c.depth << " " << c.left << " " << c.up << " " << c.radius;
}

TEST(SceneEntry, LevelBoundary) {
    int32_t distances[2] = {100, 400};
    float squared[2] = {10000.0f, 160000.0f};
    BlockShape shape;
    shape.levelCount = 2;
    shape.distances = distances;
    shape.squaredDistances = squared;
    // zoom 2 (Z = 4), divisor 4: the bounds are 10000 and 160000.
    EXPECT_EQ(SelectBlockLevel(shape, 9999.0, 2, 4), 0);
    EXPECT_EQ(SelectBlockLevel(shape, 10000.0, 2, 4), 1);
    EXPECT_EQ(SelectBlockLevel(shape, 159999.0, 2, 4), 1);
    EXPECT_EQ(SelectBlockLevel(shape, 160000.0, 2, 4), -1);  // exactly the last bound: not drawn
}

TEST(SceneEntry, ContactSoundsAndCollisionKinds) {
    EXPECT_STREQ(ContactSoundForClass(19), "RSHR");
    EXPECT_STREQ(ContactSoundForClass(21), "RFEN");
    EXPECT_EQ(ContactSoundForClass(5), nullptr);
    // Class 23: "RLMB" when GameRandom(5) draws 0, else "BAAA".
    SetRandomSeed(12345);
    int lumber = 0, other = 0;
    for (int i = 0; i < 200; ++i) {
        const uint32_t state = g_randomState;
        SetRandomSeed(state);
        const uint32_t draw = GameRandom(5);
        SetRandomSeed(state);
        const char* s = ContactSoundForClass(23);
        EXPECT_STREQ(s, draw == 0 ? "RLMB" : "BAAA");
        (draw == 0 ? lumber : other)++;
    }
    EXPECT_GT(lumber, 0);
    EXPECT_GT(other, lumber);
    EXPECT_EQ(CollisionKindForType(10), 3);
    EXPECT_EQ(CollisionKindForType(13), 4);
}

TEST_F(SceneViewTest, TheMapShowsOnlyBlocksAndImpactMarkers) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 160, 120, {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
    ASSERT_TRUE(rig.loaded());
    rig.SetEye(kAirfieldX, kAirfieldY - 6000, 600, 0, -100);
    ShapeDrawObject plane;
    plane.shapeType = 2;
    plane.x = kAirfieldX, plane.y = kAirfieldY - 3000, plane.z = 600;
    rig.AddAircraft(plane);
    OutsideViewFrame f;
    f.now = 500;
    rig.Render(f);
    EXPECT_EQ(g_SceneStats.objectsDrawn, 1);
    const int32_t blocks = g_SceneStats.blocksDrawn;
    f.mapShown = true;
    rig.Render(f);
    EXPECT_EQ(g_SceneStats.objectsDrawn, 0);
    EXPECT_EQ(g_SceneStats.blocksDrawn, blocks);
    EXPECT_EQ(rig.pixels()[0], 11);  // the map's fill
}

TEST_F(SceneViewTest, OneDustEffectPerGroundCrossing) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 160, 120, {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
    rig.SetEye(kAirfieldX - 20000, kAirfieldY - 40000, 600, 0, -100);
    ClearTracers();
    // Falling 600 units a tick (velocity in units per second x 2 / 60: 18000 for 600).
    AddTracer({1000, 100, kAirfieldX - 20000, kAirfieldY - 30000, 900, 0, 0, -18000});
    OutsideViewFrame f;
    f.tracers = &g_tracers;
    f.renderFlags = 0x100;
    int32_t dust = 0;
    for (uint32_t t = 101; t <= 106; ++t) {
        f.now = t;
        rig.Render(f);
        dust += g_SceneStats.dustSpawned;
    }
    EXPECT_EQ(dust, 1);
    // The crossing point: x and y of the step where z passes 0, in coarse units.
    EXPECT_EQ(GetSpriteEffects()[0].drift.y, ((kAirfieldY - 30000) >> 4) * 16);
    // Without the effects flag nothing is spawned.
    AddTracer({1000, 106, kAirfieldX - 20000, kAirfieldY - 30000, 300, 0, 0, -18000});
    f.renderFlags = 0;
    f.now = 107;
    rig.Render(f);
    EXPECT_EQ(g_SceneStats.dustSpawned, 0);
    ClearTracers();
}

TEST_F(SceneViewTest, ProjectilesAreTwoByTwoAbove640Pixels) {
    for (int32_t width : {640, 800}) {
        testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, width, 240, {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
        rig.SetEye(kAirfieldX, kAirfieldY - 40000, 3000, 0, 0);
        ClearTracers();
        AddTracer({1000, 100, kAirfieldX, kAirfieldY - 38000, 3000, 0, 0, 0});
        OutsideViewFrame f;
        f.now = 100;
        f.tracers = &g_tracers;
        f.projectileColour = 0xEE;
        rig.Render(f);
        EXPECT_EQ(g_SceneStats.projectilesDrawn, 1);
        EXPECT_EQ(std::count(rig.pixels().begin(), rig.pixels().end(), 0xEE), width > 640 ? 4 : 1) << width;
    }
    ClearTracers();
}

}  // namespace

namespace {

TEST(MapOverlays, GridRangeAndSectorNumbers) {
    int32_t start, end;
    SectorGridRange(0x300000, 0x40000, &start, &end);
    EXPECT_EQ(start, 5 * kSectorSize);
    EXPECT_EQ(end, 8 * kSectorSize);
    SectorGridRange(100, 0x40000, &start, &end);  // below 0: from 0
    EXPECT_EQ(start, 0);
    EXPECT_EQ(SectorNumber(0x1000000), 0);  // numbers wrap at 32
    EXPECT_EQ(SectorNumber(0xF80000), 31);
    EXPECT_EQ(SectorNumber(5 * kSectorSize), 5);
}

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetRenderViewport(0, 0, 200, 150, 200, 150, pixels.data(), 1);
        g_ViewState = ViewState{};
        g_CameraSources = CameraSources{};
        g_CameraSources.viewCentreX = 100;
        SetMapCamera(0x300000, 0x300000, 0x40000 << 4);
        g_ViewState.mapView = 1;
        SetupViewCamera();
    }
    void TearDown() override { g_MarkerList = MarkerList{}; }
    std::vector<uint8_t> pixels = std::vector<uint8_t>(200 * 150, 0);
};

TEST_F(MapViewTest, ACircleIsClampedTo16384) {
    g_MarkerList.count = 1;
    g_MarkerList.entries[0] = {16, 0x33, 0x300000, 0x300000, 20000, 150, {}};
    DrawMapMarkers(g_ViewContext);
    const std::vector<uint8_t> clamped = pixels;
    ASSERT_GT(std::count(clamped.begin(), clamped.end(), 0x33), 50);
    std::fill(pixels.begin(), pixels.end(), 0);
    g_MarkerList.entries[0].x1 = 16384;
    DrawMapMarkers(g_ViewContext);
    EXPECT_EQ(pixels, clamped);
}

// A route leg ends in an arrowhead at its far end: every pixel off the leg's line lies
// within a stroke's length of the tip, behind it; the current leg ends in a 5 x 5 box.
TEST_F(MapViewTest, ALegEndsInAnArrowheadAndTheCurrentLegInABox) {
    struct Case {
        int32_t dx, dy;  // the leg, world units from its start at the centre
    };
    for (const Case& c : {Case{0x30000, 0}, Case{-0x30000, 0}, Case{0, 0x30000}, Case{0x20000, -0x28000}}) {
        std::fill(pixels.begin(), pixels.end(), 0);
        g_MarkerList.count = 1;
        g_MarkerList.entries[0] = {1, 0x55, 0x300000, 0x300000, 0x300000 + c.dx, 0x300000 + c.dy, {}};
        DrawMapMarkers(g_ViewContext);
        EXPECT_EQ(g_OverlayStats.arrowheads, 1);
        ASSERT_EQ(g_OverlayLine.count, 2);
        const double x0 = g_OverlayLine.x0, y0 = g_OverlayLine.y0, x1 = g_OverlayLine.x1, y1 = g_OverlayLine.y1;
        const double len = std::hypot(x1 - x0, y1 - y0);
        ASSERT_GT(len, 20.0);
        const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
        int head = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                if (pixels[size_t(y * 200 + x)] != 0x55) continue;
                const double off = std::abs((x - x0) * uy - (y - y0) * ux);
                if (off <= 1.5) continue;
                ++head;
                const double along = (x - x1) * ux + (y - y1) * uy;
                EXPECT_LE(along, 0.5) << c.dx << "," << c.dy << ": ahead of the tip at " << x << "," << y;
                EXPECT_LE(std::hypot(x - x1, y - y1), kArrowStroke + 1.5) << x << "," << y;
            }
        EXPECT_GE(head, 4) << c.dx << "," << c.dy;
    }
    std::fill(pixels.begin(), pixels.end(), 0);
    g_MarkerList.entries[0].kind = 2;
    DrawMapMarkers(g_ViewContext);
    EXPECT_EQ(g_OverlayStats.fieldBoxes, 1);
    EXPECT_EQ(g_OverlayStats.arrowheads, 0);
    const int32_t bx = g_OverlayLine.x1, by = g_OverlayLine.y1;
    for (const int32_t dx : {-2, 2})
        for (const int32_t dy : {-2, 0, 2}) EXPECT_EQ(pixels[size_t((by + dy) * 200 + bx + dx)], 0x55) << dx << "," << dy;
}

// Marker strokes are clipped to the window: a stroke across its edge keeps its inside part,
// one wholly outside draws nothing.
TEST_F(MapViewTest, MarkerStrokesAreClippedToTheWindow) {
    EXPECT_TRUE(DrawClippedMarkerLine(g_ViewContext, -50, 20, 30, 20, 0x66));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x66), 31);
    EXPECT_EQ(pixels[size_t(20 * 200)], 0x66);
    EXPECT_FALSE(DrawClippedMarkerLine(g_ViewContext, -50, -5, -1, -20, 0x67));
    EXPECT_FALSE(DrawClippedMarkerLine(g_ViewContext, 210, 10, 300, 140, 0x67));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x67), 0);
    EXPECT_TRUE(DrawClippedMarkerLine(g_ViewContext, 190, 140, 260, 210, 0x68));
    EXPECT_EQ(pixels[size_t(149 * 200 + 199)], 0x68);
}

TEST_F(MapViewTest, TheGridIsDrawnAndNothingIsSaidAboutTheClipper) {
    static int lines = 0;
    SceneHooks hooks;
    hooks.messageLine = [](const char*) { ++lines; };
    SetSceneHooks(hooks);
    DrawSectorGrid(g_ViewContext, 0x44);
    EXPECT_GT(g_OverlayStats.gridLines, 0);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), 0x44), 100);
    // Segments on a clip plane and through the eye.
    ClipProjectedPolygon(100, 100, 0, 100, 100, 50, g_ViewContext);
    ClipProjectedPolygon(0, 0, 0, 0, 0, 0, g_ViewContext);
    ClipProjectedPolygon(-50, 10, 10, 50, -10, -10, g_ViewContext);
    EXPECT_EQ(lines, 0);
    SetSceneHooks({});
}

// The overlay polygon clipper as the cockpit panel uses it: a 21 x 21 window about (10, 10).
TEST(OverlayPolygonClip, ClipsToThePyramidProjectsAndDropsWhatIsLeftOrAtTheEye) {
    const OverlayProjection window{10, 10, 0, 0, 20, 20};
    OverlayVertex out[kOverlayClippedMax + 1];
    struct Case {
        const char* what;
        std::vector<OverlayPoint> in;
        std::vector<std::pair<int16_t, int16_t>> screen;  // distinct vertices; empty: clipped away
    };
    const Case cases[] = {
        {"inside: projected about the centre", {{100, 50, 0}, {100, 0, 50}, {100, -50, -50}},
         {{5, 10}, {10, 5}, {15, 15}}},
        {"behind the eye", {{-100, 0, 0}, {-100, 10, 0}, {-100, 0, 10}}, {}},
        {"on the left of the pyramid", {{100, 150, 0}, {100, 200, 10}, {100, 150, 20}}, {}},
        // A square below the eye, level: its far edge is the horizon, its near edge clipped
        // to the bottom of the window.
        {"a ground square seen level",
         {{6400, 6400, -5}, {6400, -6400, -5}, {-6400, -6400, -5}, {-6400, 6400, -5}},
         {{0, 10}, {20, 10}, {20, 20}, {0, 20}}},
        {"a vertex at the eye", {{0, 0, 0}, {100, 10, 0}, {100, 0, 10}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t depth = -1;
        const int n = ClipOverlayPolygon(c.in.data(), int(c.in.size()), window, out, &depth);
        ASSERT_EQ(n == 0, c.screen.empty());
        if (n == 0) continue;
        ASSERT_LE(n, kOverlayClippedMax);
        EXPECT_GT(depth, 0);
        // The same polygon, whichever clipped vertex it starts at (a corner of the pyramid
        // comes out of two passes).
        std::vector<std::pair<int16_t, int16_t>> got;
        for (int i = 0; i < n; ++i) got.emplace_back(out[i].x, out[i].y);
        std::vector<std::pair<int16_t, int16_t>> want = c.screen;
        std::sort(got.begin(), got.end());
        got.erase(std::unique(got.begin(), got.end()), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(ClipOverlayPolygon(nullptr, 0, window, out), 0);
}

}  // namespace

#include "sim/model/player_slots.h"

namespace {

TEST(TagList, FilterOwnSideThenTheNearestOthers) {
    // 15 candidates in drawing order, 5 of them on the own side (side 1).
    const int16_t saved = g_PlayerSlotCount;
    g_PlayerSlotCount = 15;
    for (int16_t i = 0; i < 15; ++i) {
        PlayerSlot& s = g_PlayerSlots[size_t(i)];
        s.slotIndex = i;
        s.side = int8_t(i % 3 == 0 ? 1 : 2);
        s.tagCandidate = 1;
        s.tagRange = 100 + i;
        g_PlayerSlotList[size_t(i)] = &s;
    }
    OutsideViewFrame f;
    f.tagFilter = 1;
    f.ownSide = 1;
    f.windowLayout = 3;  // full screen: no lines drawn
    BuildTagList(f);
    ASSERT_EQ(g_FrameTagList.count, 12);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(g_FrameTagList.slots[k], k * 3);  // the own side first
    const int16_t others[7] = {1, 2, 4, 5, 7, 8, 10};  // then the nearest others
    for (int k = 0; k < 7; ++k) EXPECT_EQ(g_FrameTagList.slots[5 + k], others[k]);
    // Without a filter the first 12 in drawing order.
    for (int16_t i = 0; i < 15; ++i) g_PlayerSlots[size_t(i)].tagCandidate = 1;
    f.tagFilter = 0;
    BuildTagList(f);
    ASSERT_EQ(g_FrameTagList.count, 12);
    EXPECT_EQ(g_FrameTagList.slots[11], 11);
    for (int16_t i = 0; i < 15; ++i) g_PlayerSlots[size_t(i)].tagCandidate = 0;
    g_PlayerSlotCount = saved;
}

}  // namespace

#include "world/world_files.h"

namespace {

TEST_F(SceneViewTest, TheOwnAircraftIsDrawnOutsideTheCockpitOnly) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 160, 120, {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
    rig.SetEye(kAirfieldX, kAirfieldY - 6000, 600, 0, 0);
    ShapeDrawObject own;
    own.shapeType = 2;
    own.x = kAirfieldX, own.y = kAirfieldY - 5000, own.z = 600;
    OutsideViewFrame f;
    f.now = 100;
    f.ownAircraft = &own;
    for (bool cockpit : {true, false}) {
        g_LastObjectDraw = ObjectDrawResult{};
        f.cockpitView = cockpit;
        rig.Render(f);
        EXPECT_EQ(g_LastObjectDraw.drawn, !cockpit) << cockpit;
    }
}

TEST_F(SceneViewTest, AMissingEngineBlockIsNotLookedForEveryFrame) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 160, 120, {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
    rig.SetEye(kAirfieldX, kAirfieldY - 6000, 600, 0, -50);
    // An impact marker (block 664, which the theater does not have) ahead of the eye.
    DynamicObject* d = nullptr;
    int32_t index = -1;
    ASSERT_EQ(TRNL_AllocObject(g_World->terrain, &index, &d), TRNL_OK);
    static ImpactRecord impact;
    impact = {kAirfieldX, kAirfieldY - 4000, 0, 0, 1, 1000000};
    d->appID = DYN_IMPACT;
    d->data = &impact;
    d->placement->x = impact.x, d->placement->y = impact.y, d->placement->z = 0;
    d->placement->radius = 400;
    static int opens = 0;
    opens = 0;
    const std::string root = dir.str();
    SetWorldFileOpener([root](const std::string& name, const char* mode) {
        if (name == "10664.bsf") ++opens;
        return std::fopen((root + "/" + name).c_str(), mode);
    });
    OutsideViewFrame f;
    for (f.now = 100; f.now < 105; ++f.now) rig.Render(f);
    EXPECT_EQ(opens, 1);
}

}  // namespace

namespace {

// From the pilot's seat, low over the field with shadows on, the own aircraft casts its
// shadow on the ground below; from another crew station, with shadows off or too high up it
// casts none. A gunner's station that shows the aircraft around him draws it (even off
// screen); a station with cockpit art of its own does not.
TEST_F(SceneViewTest, TheOwnShadowFromThePilotsSeatAndTheAircraftFromAGunnersStation) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 160, 120, {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
    ASSERT_TRUE(rig.loaded());
    SetLightAngles(30, 80);
    struct Case {
        const char* name;
        int32_t station;
        bool showsAircraft;
        uint32_t flags;
        int32_t height;
        int shadows;
        bool drawn;
    } cases[] = {
        {"pilot", 0, false, 0x80, 400, 1, false},
        {"pilot, no shadows", 0, false, 0, 400, 0, false},
        {"pilot, high", 0, false, 0x80, 36800, 0, false},
        {"gunner", 1, true, 0x80, 400, 0, true},
        {"gunner with cockpit art", 1, false, 0x80, 400, 0, false},
    };
    for (const Case& c : cases) {
        // The pilot looks down past his wing; the gunner sits behind the aircraft's middle
        // and looks along it.
        if (c.station == 0)
            rig.SetEye(kAirfieldX, kAirfieldY - 6000, c.height, 0, -850);
        else
            rig.SetEye(kAirfieldX, kAirfieldY - 6000 - 150, c.height + 20, 0, -50);
        ShapeDrawObject own;
        own.shapeType = 2;
        own.x = kAirfieldX, own.y = kAirfieldY - 6000, own.z = c.height;
        own.size = 20;
        OutsideViewFrame f;
        f.now = 100;
        f.renderFlags = c.flags;
        f.crewStation = c.station;
        f.stationShowsAircraft = c.showsAircraft;
        rig.Render(f);
        const std::vector<uint8_t> without = rig.pixels();
        f.ownAircraft = &own;
        g_LastObjectDraw = ObjectDrawResult{};
        rig.Render(f);
        EXPECT_EQ(g_SceneStats.ownShadows, c.shadows) << c.name;
        EXPECT_EQ(g_LastObjectDraw.drawn, c.drawn) << c.name;
        const auto changed = std::inner_product(without.begin(), without.end(), rig.pixels().begin(), size_t(0),
                                                std::plus<>(), [](uint8_t a, uint8_t b) { return size_t(a != b); });
        if (c.shadows || c.drawn)
            EXPECT_GT(changed, 40u) << c.name;
        else
            EXPECT_EQ(changed, 0u) << c.name;
    }
    SetLightAngles(135, 30);
}

}  // namespace
