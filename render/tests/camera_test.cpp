/*
 * Checks how SetupViewCamera turns the view state and the aircraft and bomb records into an eye
 * position, a camera matrix and a zoom. The inputs and results are globals, so the fixture resets
 * them and installs lookup callbacks that return its own records. A test then sets the fields that
 * select a view, calls SetupViewCamera and reads g_Eye and g_Camera. Some tests call it again
 * after changing a few fields, so those later steps depend on the state left by the earlier ones.
 */
#include "render/camera.h"

#include <gtest/gtest.h>

#include <array>

#include "core/matrix.h"
#include "render/view_context.h"

namespace {

// Copies the nine entries into a std::array because raw arrays would be compared by address, not
// by content.
std::array<int16_t, 9> M(const int16_t* m) {
    std::array<int16_t, 9> a;
    for (int i = 0; i < 9; ++i) a[i] = m[i];
    return a;
}

CameraAircraft g_own, g_other;
CameraBomb g_bomb;

CameraAircraft* Slot(int16_t slot) { return slot == 1 ? &g_other : slot == 0 ? &g_own : nullptr; }
// Only slot 3 holds a bomb, so tests of the bomb view must set bombViewSlot to 3.
const CameraBomb* Bomb(int32_t slot) { return slot == 3 ? &g_bomb : nullptr; }

struct Camera : ::testing::Test {
    StationView station;
    void SetUp() override {
        g_ViewState = ViewState{};
        g_Camera = CameraOutputs{};
        g_own = CameraAircraft{};
        g_other = CameraAircraft{};
        g_bomb = CameraBomb{};
        g_own.x = 1000;
        g_own.y = 2000;
        g_own.altitude = 312 * 10;  // eye height 640
        g_other.x = -5000;
        g_other.y = 7000;
        g_other.altitude = 312;
        g_other.heading = 900;
        g_CameraSources = CameraSources{};
        g_CameraSources.current = &g_own;
        g_CameraSources.ownSlot = 0;
        g_CameraSources.aircraftInSlot = Slot;
        g_CameraSources.bombInSlot = Bomb;
        g_CameraSources.viewCentreX = 320;
        station = StationView{};
        // gtest builds a new fixture object for each test, so the global must be pointed at the
        // current station every time.
        g_ViewState.stationView = &station;
    }
};

TEST_F(Camera, BuildRotationFromAnglesOfTheMapView) {
    int16_t out[9];
    // Angles are in tenths of a degree, so 900 is 90 degrees; in the result 16384 stands for 1.0.
    BuildRotationFromAngles(900, -900, out);
    EXPECT_EQ(M(out), (std::array<int16_t, 9>{0, -16384, 0, 0, 0, 16384, -16384, 0, 0}));
    BuildRotationFromAngles(0, 0, out);
    EXPECT_EQ(M(out), (std::array<int16_t, 9>{16384, 0, 0, 0, 16384, 0, 0, 0, 16384}));
}

TEST_F(Camera, MapCameraLooksStraightDown) {
    const ViewEntry level[9] = {};
    g_ViewTables[0] = level;
    // Starts non-zero so that the 0 expected below proves SetMapCamera wrote it.
    g_ShapeDetail = 3;
    // The height is stored divided by 16: 4096 becomes 256, which is also the eye height expected
    // later.
    SetMapCamera(100, 200, 4096);
    EXPECT_EQ(g_ViewState.mapHeight, 256);
    EXPECT_EQ(g_ViewState.viewTable, level);
    EXPECT_EQ(g_ViewState.artView, -1);
    EXPECT_EQ(g_ShapeDetail, 0);
    g_ViewState.mapView = 1;
    SetupViewCamera();
    EXPECT_EQ(g_Eye[0], 100);
    EXPECT_EQ(g_Eye[1], 200);
    EXPECT_EQ(g_Eye[2], 256);
    // Depth along -z, left = -x, up = +y.
    EXPECT_EQ(M(g_Camera.cameraMatrix),
              (std::array<int16_t, 9>{0, 0, -16384, -16384, 0, 0, 0, 16384, 0}));
    // The 16.16 view matrix holds the camera axes as columns, each entry shifted by 2.
    EXPECT_EQ(g_ViewContext.viewMatrix[2 * 4 + 0], -65536);
    // Row 0, column 1 is the x part of the left axis: cameraMatrix[3] is -16384, and times 4 that
    // gives -65536.
    EXPECT_EQ(g_ViewContext.viewMatrix[0 * 4 + 1], -65536);
    EXPECT_EQ(g_ViewContext.viewMatrix[1 * 4 + 2], 65536);
    EXPECT_EQ(g_ViewContext.viewMatrix[15], 65536);
    // The table is local to this test, so the global entry must not outlive it.
    g_ViewTables[0] = nullptr;
}

TEST_F(Camera, ZoomFollowsDefaultOrLevelAndIsOneInTheBombView) {
    struct Case {
        // A zoomLevel of -1 selects defaultZoom; otherwise the level itself counts. Without flag
        // 0x10 the zoom stays 1.
        int16_t zoomLevel, defaultZoom;
        uint8_t flags;
        int32_t bombView;
        int16_t zoom;
    } cases[] = {
        {-1, 3, 0x10, 0, 3}, {2, 3, 0x10, 0, 2}, {2, 3, 0x00, 0, 1}, {2, 3, 0x10, 1, 1},
        {0, 0, 0x10, 0, 1},  // a zero zoom would divide by zero: at least 1
    };
    for (const Case& k : cases) {
        // The cases share the globals, so each starts from a full reset, which must come before
        // its fields are set.
        SetUp();
        g_ViewState.zoomLevel = k.zoomLevel;
        g_ViewState.defaultZoom = k.defaultZoom;
        g_own.flags = k.flags;
        g_ViewState.bombView = k.bombView;
        g_ViewState.bombViewSlot = 3;
        // An inactive bomb would fall back to the normal view, and the bomb case would then give
        // zoom 2 instead of 1.
        g_bomb.active = 1;
        SetupViewCamera();
        EXPECT_EQ(g_Camera.zoom, k.zoom);
        // 320 is the viewCentreX from SetUp, so zoom 3 gives a scale of 960.
        EXPECT_EQ(g_Camera.projScale, 320 * k.zoom);
    }
}

TEST_F(Camera, ALandedBombShowsTheNormalViewOfTheSameFrame) {
    g_ViewState.bombView = 1;
    g_ViewState.bombViewSlot = 3;
    g_ViewState.cockpitView = 1;
    // The bomb's height of 700 is used unscaled, unlike an aircraft altitude, where 3120 becomes
    // 640.
    g_bomb = CameraBomb{1, 50, 60, 700, 0, 0, 100};  // level flight: pitch 0
    SetupViewCamera();
    EXPECT_EQ(g_Eye[0], 50 - 24);  // riding the bomb, 24 behind and 16 above it
    EXPECT_EQ(g_Eye[2], 700 + 16);
    // bombView stays set; only the active flag changes, so this one call must itself fall back to
    // the cockpit.
    g_bomb.active = 0;
    SetupViewCamera();
    EXPECT_EQ(g_Eye[0], 1000);  // the cockpit view
    EXPECT_EQ(g_Eye[2], 640);
}

TEST_F(Camera, OutsideViewFollowsTheViewedSlotAndStaysAboveGround) {
    g_ViewState.cockpitView = 0;
    // Head offsets count in steps of 16 units: 10 gives 160 and 2 gives 32.
    g_ViewState.headBack = 10;
    g_ViewState.headUp = 2;
    g_ViewState.viewedSlot = 0;
    SetupViewCamera();
    EXPECT_EQ(g_Camera.offAxisView, 1);
    // Heading 0: depth axis +x; the eye 160 behind and 32 above.
    EXPECT_EQ(g_Eye[0], 1000 - 160);
    EXPECT_EQ(g_Eye[1], 2000);
    EXPECT_EQ(g_Eye[2], 640 + 32);
    EXPECT_EQ(M(g_own.gunnerView), M(g_own.orientation));

    g_ViewState.viewedSlot = 1;  // another aircraft, heading 90 degrees: depth axis +y
    g_ViewState.crewStation = 2;
    // A 45 degree turret offset would swing the eye off the line behind the viewed aircraft; x
    // staying at -5000 shows it is ignored.
    g_own.turretHeading = 450;  // station offsets belong to the own aircraft only
    SetupViewCamera();
    EXPECT_EQ(g_Eye[0], -5000);
    EXPECT_EQ(g_Eye[1], 7000 - 160);

    g_ViewState.viewedSlot = 0;
    g_ViewState.crewStation = 0;
    g_own.altitude = 0;
    // The offset is -100 * 16 = -1600 from height 0, so the result is held at the minimum of 1.
    g_ViewState.headUp = -100;  // would put the eye below ground
    SetupViewCamera();
    EXPECT_EQ(g_Eye[2], 1);
}

TEST_F(Camera, BombSightIsAbandonedBeyond45Degrees) {
    g_ViewState.bombsightView = 1;
    g_own.speed = 400;
    g_own.verticalSpeed = 0;
    // cos 45 degrees times 16384 is about 11585, so the two values sit on either side of the
    // limit: 11584 keeps the sight and 11583 drops it.
    for (auto [cosPitch, sight] : {std::pair{int16_t(11584), true}, std::pair{int16_t(11583), false}}) {
        SCOPED_TRACE(cosPitch);
        // Clears the outputs so the second pass can't read values left by the first.
        g_Camera = CameraOutputs{};
        g_own.cosPitch = cosPitch;
        SetupViewCamera();
        EXPECT_EQ(g_Eye[0], 1000);  // the eye stays at the aircraft either way
        if (sight) {
            // The sight line points forward and down; the focus lies ahead on the ground.
            EXPECT_LT(g_Camera.cameraMatrix[2], 0);
            EXPECT_GT(g_Camera.effectRefPoint[0][0], 1000);
            EXPECT_EQ(g_Camera.effectRefPoint[0][2], 0);
            EXPECT_EQ(g_Camera.effectRefPoint[1][2], 640);
        } else {
            EXPECT_EQ(g_Camera.cameraMatrix[2], 0);  // the cockpit view, level
            EXPECT_EQ(g_Camera.effectRefPoint[0][2], 640);
        }
    }
}

TEST_F(Camera, CockpitEyeOffsetTurnsWithTheAircraftAndMirrorNeedsArtView2) {
    // Hardware drawing has its own eye offset under the same scale: 60 becomes 40, hence 2040
    // further down.
    station.eyeSoftware[0] = 30;  // 20 forward after the 2/3 scale
    station.eyeHardware[0] = 60;
    // Entries 0 and 3 form the first column, so body axes are columns here, whereas cameraMatrix
    // holds its axes as rows.
    g_own.orientation[0] = 0;  // body forward along world +y
    g_own.orientation[3] = 16384;
    g_own.orientation[1] = -16384;
    g_own.orientation[4] = 0;
    SetupViewCamera();
    EXPECT_EQ(g_Eye[0], 1000);
    EXPECT_EQ(g_Eye[1], 2020);
    g_CameraSources.hardware = true;
    SetupViewCamera();
    EXPECT_EQ(g_Eye[1], 2040);

    // The mirrored flag stays set for both calls below; only artView changes, so it alone decides
    // the result.
    g_CameraSources.artTypeMirrored = true;
    g_ViewState.artView = 2;
    SetupViewCamera();
    EXPECT_EQ(g_Camera.mirror, 1);
    g_ViewState.artView = 1;
    SetupViewCamera();
    EXPECT_EQ(g_Camera.mirror, 0);
}

}  // namespace
