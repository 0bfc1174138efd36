// The flight's drawing step over a theater: DrawFlightFrame with the flight's terrain loaded
// draws the scene from the flown aircraft, not the plain sky over ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "core/game_clock.h"
#include "core/user_flight.h"
#include "render/camera.h"
#include "sim/model/player_slots.h"
#include "flight/flight_scene.h"
#include "platform/gfx/render_device.h"
#include "render/hw_batch.h"
#include "render/scene_view.h"
#include "render/view_setup.h"
#include "screen/flight_frame.h"
#include "screen/frame_readouts.h"
#include "screen/tests/flight_screen_fixture.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"
#include "world/world_files.h"
#include "testsupport/recording_device.h"

namespace {

class FlightSceneFrameTest : public FlightScreenTest {
protected:
    void SetUp() override {
        FlightScreenTest::SetUp();
        testsupport::WriteAirfieldTheater(dir.str());
        const std::string folder = dir.str();
        SetWorldFileOpener([folder](const std::string& name, const char* mode) {
            return std::fopen((folder + "/" + name).c_str(), mode);
        });
        savedFlags = g_DetailFlags;
        savedAircraft = g_aircraft;
        savedCount = g_numAircraft;
        g_DetailFlags.fill(0x3FF71D0);  // the richest detail preset
        g_DetailLevel = 0;
        g_PaletteGiven = 0;
        // The own aircraft 150 m over the airfield's centre heading north, a computer
        // aircraft 1 km ahead at the same height.
        own = Aircraft{};
        other = Aircraft{};
        for (Aircraft* a : {&own, &other}) {
            a->flags = kAircraftInUse;
            a->fineX = testsupport::kAirfieldX;
            a->fineY = testsupport::kAirfieldY;
            a->altitude = 150 * 26 * 312 / 64;
            a->type = 2;
            a->heading = 900;  // the flight model's headings turn from +x (east) towards +y
        }
        other.fineY += 26000;
        g_aircraft.fill(nullptr);
        g_aircraft[0] = &own;
        g_aircraft[1] = &other;
        g_numAircraft = 2;
        g_pOwnAircraft = g_pCurAircraft = &own;
        SceneHooks hooks;
        hooks.aircraftRecord = [](void* data, ShapeDrawObject* out) {
            ++recordsAsked;
            return FlightAircraftRecord(data, out);
        };
        SetSceneHooks(hooks);
        recordsAsked = 0;
    }
    void TearDown() override {
        SetSceneHooks({});
        FreeFlightTerrain();
        SetWorldFileOpener({});
        g_DetailFlags = savedFlags;
        g_aircraft = savedAircraft;
        g_numAircraft = savedCount;
        g_pOwnAircraft = g_pCurAircraft = nullptr;
        g_PaletteGiven = 0;
        FlightScreenTest::TearDown();
    }
    static bool Sky(int p) { return (p >= 160 && p <= 191) || p == 254; }

    testsupport::TempDir dir;
    std::array<int32_t, 5> savedFlags{};
    std::array<Aircraft*, kAircraftSlots> savedAircraft{};
    int16_t savedCount = 0;
    Aircraft own{}, other{};
    static inline int recordsAsked = 0;
};

TEST_F(FlightSceneFrameTest, TheDrawingStepShowsTheTheaterFromTheFlownAircraft) {
    ASSERT_TRUE(LoadFlightTerrain(testsupport::kAirfieldTerrain, nullptr));
    DrawFlightFrame();
    ASSERT_EQ(presenter.shown, 1);
    const gfx::Surface8& shown = presenter.last;
    // The small window: 400 x 300 at (120, 10). Sky at the top, the fields at the bottom,
    // not the plain view (one sky colour over one green).
    int sky = 0, ground = 0;
    std::set<int> colours;
    for (int32_t x = 120; x < 520; x += 8) {
        sky += Sky(shown.Pixel(x, 10 + 4));
        const int g = shown.Pixel(x, 10 + 296);
        ground += !Sky(g) && g != 0;
    }
    for (int32_t y = 10; y < 310; y += 4)
        for (int32_t x = 120; x < 520; x += 4) colours.insert(shown.Pixel(x, y));
    EXPECT_EQ(sky, 50);
    EXPECT_EQ(ground, 50);
    EXPECT_GT(colours.size(), 8u);
    // The computer aircraft is a terrain object drawn through the flight's record.
    EXPECT_GE(recordsAsked, 1);
    EXPECT_GE(g_SceneStats.objectsDrawn, 1);
    EXPECT_GT(g_SceneStats.blocksDrawn, 0);
}

TEST_F(FlightSceneFrameTest, WithoutATerrainTheWindowShowsThePlainView) {
    DrawFlightFrame();
    ASSERT_EQ(presenter.shown, 1);
    EXPECT_EQ(presenter.last.Pixel(120, 10 + 4), 254);
    EXPECT_EQ(presenter.last.Pixel(519, 10 + 299), 0x58);
}

TEST_F(FlightSceneFrameTest, AMissingTerrainSaysSoAndLeavesNoTerrain) {
    std::string error;
    EXPECT_FALSE(LoadFlightTerrain("nowhere.btf", &error));
    EXPECT_NE(error.find("nowhere.btf"), std::string::npos);
    EXPECT_FALSE(FlightTerrainLoaded());
}

TEST(FlightScene, AircraftPlaceTheirObjectsAndTheCameraAtTheirPosition) {
    Aircraft a{};
    a.fineX = 1000;
    a.fineY = -2000;
    a.altitude = 312 * 10;
    a.heading = 0;
    a.bank = 100;
    a.type = 5;
    ShapeDrawObject o;
    AircraftDrawRecord(a, &o);
    EXPECT_EQ(o.x, 1000);
    EXPECT_EQ(o.y, -2000);
    EXPECT_EQ(o.z, 640);
    EXPECT_EQ(o.shapeType, 5);
    EXPECT_EQ(o.roll, 100);
    CameraAircraft c;
    CameraFromAircraft(a, &c);
    EXPECT_EQ(c.x, 1000);
    EXPECT_EQ(c.altitude, 3120);
    // Heading 0 (the flight model's +x): the forward axis points along +x.
    EXPECT_EQ(c.cockpitAttitude[0], 16384);
    EXPECT_FALSE(FlightAircraftRecord(&a, &o));  // not in use
    EXPECT_EQ(FlightTerrainFileFor("tertfeur.odt"), "tertfeur.btf");
}

// The map view shows the theater's terrain from above under the overlays: seen from 20 km up
// the window holds the fields' colours, not only the map's fill.
TEST_F(FlightSceneFrameTest, TheMapViewShowsTheTerrainFromAbove) {
    ASSERT_TRUE(LoadFlightTerrain(testsupport::kAirfieldTerrain, nullptr));
    const ViewState saved = g_ViewState;
    SetMapCamera(testsupport::kAirfieldX, testsupport::kAirfieldY, 20000 * 26 * 16);
    g_ViewState.mapView = 1;
    DrawFlightFrame();
    g_ViewState = saved;
    ASSERT_EQ(presenter.shown, 1);
    const gfx::Surface8& shown = presenter.last;
    std::map<int, int> colours;
    for (int32_t y = 10; y < 310; y += 2)
        for (int32_t x = 120; x < 520; x += 2) ++colours[shown.Pixel(x, y)];
    int most = 0;
    for (const auto& [c, n] : colours) most = std::max(most, n);
    EXPECT_GT(colours.size(), 4u);
    // The little theater (6 km across) covers about a tenth of the window about its middle.
    EXPECT_GT(200 * 150 - most, 1500);
    EXPECT_GT(g_SceneStats.blocksDrawn, 0);
}

// An offline computer aircraft drawn by the scene lends its screen position and range to the
// player slot that its display record filled, which becomes a tag candidate and is listed.
TEST_F(FlightSceneFrameTest, TheComputerAircraftAheadIsListedThroughItsPlayerSlot) {
    ASSERT_TRUE(LoadFlightTerrain(testsupport::kAirfieldTerrain, nullptr));
    const int16_t savedCount = g_PlayerSlotCount;
    const int32_t savedOffline = g_offlineSim;
    ResetPlayerSlots();
    ResetTagSlots();
    g_PlayerSlotCount = kOfflinePlayerSlots;
    g_offlineSim = 1;
    // The display record of the aircraft in table slot 1 filled slot 5 as player 2, its
    // target number.
    PlayerSlot& slot = g_PlayerSlots[5];
    slot.playerId = 2;
    slot.active = 1;
    slot.side = 2;
    slot.flags = 0;
    slot.lastUpdate = g_gameTick;  // fresh: not dropped as stale
    slot.lastAdvanceTick = static_cast<int32_t>(g_gameTick);
    slot.correctionPeriod = 60;
    DrawFlightFrame();
    ASSERT_EQ(g_FrameTagList.count, 1);
    EXPECT_EQ(g_FrameTagList.slots[0], 5);
    EXPECT_NEAR(slot.tagRange, 26000 / 24, 60);  // 1 km ahead
    EXPECT_NEAR(slot.screenX, 200, 20);  // the middle column of the 400-pixel window
    // Frame after frame the aircraft keeps its one tag line.
    for (int frame = 0; frame < 3; ++frame) {
        slot.lastUpdate = g_gameTick;  // its records keep coming
        DrawFlightFrame();
    }
    int lines = 0;
    for (const TagLine& t : g_TagLines) lines += t.current == 2;
    EXPECT_EQ(lines, 1);
    // Without a player slot showing it, the aircraft is drawn but not listed.
    slot.playerId = 7;
    DrawFlightFrame();
    EXPECT_EQ(g_FrameTagList.count, 0);
    ResetPlayerSlots();
    g_PlayerSlotCount = savedCount;
    g_offlineSim = savedOffline;
}

TEST_F(FlightSceneFrameTest, OnTheHardwarePathTheSceneGoesToTheDeviceUnderTheKeyColour) {
    ASSERT_TRUE(LoadFlightTerrain(testsupport::kAirfieldTerrain, nullptr));
    gfx::RecordingDevice device;
    device.pictureWidth = 640, device.pictureHeight = 480;
    g_Hardware3D = 1;
    FreeD3DBatch();
    SetD3DBatchDevice(&device);
    view.SetHardwareDevice(&device);
    DrawFlightFrame();
    FreeD3DBatch();
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
    ASSERT_EQ(presenter.shown, 1);
    // The device's frame: begun in the fill colour, the scene's primitives, ended once.
    ASSERT_FALSE(device.calls.empty());
    EXPECT_EQ(device.calls.front().rfind("begin ", 0), 0u);
    EXPECT_EQ(device.calls.back(), "end");
    EXPECT_GT(device.draws.size(), 20u);
    EXPECT_GT(g_SceneStats.blocksDrawn, 0);
    // The window of the page keeps the key colour, which shows the device's picture there.
    const gfx::Surface8& shown = presenter.last;
    int keyed = 0;
    for (int32_t y = 10; y < 310; y += 10)
        for (int32_t x = 120; x < 520; x += 10) keyed += shown.Pixel(x, y) == CDDView::kHardwareKeyColour;
    EXPECT_EQ(keyed, 40 * 30);
    EXPECT_NE(shown.Pixel(119, 100), CDDView::kHardwareKeyColour);
    EXPECT_EQ(view.GetHardwareWindow().area.left, 120);
    EXPECT_EQ(view.GetHardwareWindow().area.right, 520);
    EXPECT_EQ(view.GetHardwareWindow().fromY, 10);
    EXPECT_EQ(view.HardwarePicture().size(), size_t(640 * 480));
    EXPECT_EQ(view.HardwarePicture()[0], device.pictureColour);
    view.SetHardwareDevice(nullptr);
}

}  // namespace
