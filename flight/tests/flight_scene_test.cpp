// The flight's camera from the flown aircraft: the view looks where the flight model flies
// the aircraft and rolls with its bank.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "flight/flight_run.h"
#include "flight/flight_scene.h"
#include "flight/stream_effects.h"
#include "render/camera.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "render/debris.h"
#include "render/flight_palette.h"
#include "render/object_shapes.h"
#include "render/view_setup.h"
#include "render/palette_effects.h"
#include "render/smoke_emitters.h"
#include "render/visual_effects.h"
#include "sim/model/player_slots.h"
#include "aircraft/aircraft_types.h"
#include "render/part_animations.h"
#include "testsupport/bsf_writer.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

// An aircraft at the given attitude as the flight model keeps it (orientation and view
// attitude built from the angles).
Aircraft FlightSceneAttitude(int16_t heading, int16_t pitch, int16_t bank) {
    Aircraft a{};
    a.fineX = 160000;
    a.fineY = 320000;
    a.altitude = 312 * 2000;
    a.heading = heading;
    a.pitch = pitch;
    a.bank = bank;
    SinCosTenths(bank, &a.sinBank, &a.cosBank);
    BuildOrientation(a);
    for (int i = 0; i < 9; ++i) a.viewOrient[i] = a.orient[i];
    return a;
}

// A world direction in camera coordinates (depth, left, up), 2.14.
void FlightSceneToCamera(const double* world, double* cam) {
    for (int r = 0; r < 3; ++r) {
        cam[r] = 0;
        for (int k = 0; k < 3; ++k) cam[r] += g_Camera.cameraMatrix[r * 3 + k] * world[k] / 16384.0;
    }
}

class FlightSceneCamera : public ::testing::Test {
protected:
    void SetUp() override {
        g_ViewState = ViewState{};
        g_CameraSources = CameraSources{};
    }
    void TearDown() override {
        g_ViewState = ViewState{};
        g_CameraSources = CameraSources{};
    }
    void Look(const Aircraft& a) {
        CameraFromAircraft(a, &camera);
        g_CameraSources.current = &camera;
        g_CameraSources.viewCentreX = 320;
        SetupViewCamera();
    }
    CameraAircraft camera;
};

// The flight model moves an aircraft along its nose (the first column of its orientation):
// from the cockpit that direction lies dead ahead, whatever the heading, pitch and bank.
TEST_F(FlightSceneCamera, TheViewLooksWhereTheAircraftFlies) {
    const struct {
        int16_t heading, pitch, bank;
    } cases[] = {{0, 0, 0}, {900, 0, 0}, {450, 0, 0}, {2000, 100, 0}, {3300, 3500, 250}, {1234, 300, 3300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.heading << " " << c.pitch << " " << c.bank);
        const Aircraft a = FlightSceneAttitude(c.heading, c.pitch, c.bank);
        Look(a);
        const double nose[3] = {double(a.orient[0]), double(a.orient[3]), double(a.orient[6])};
        double cam[3];
        FlightSceneToCamera(nose, cam);
        EXPECT_NEAR(cam[0], 16384, 40);
        EXPECT_NEAR(cam[1], 0, 40);
        EXPECT_NEAR(cam[2], 0, 40);
        // The eye is at the aircraft.
        EXPECT_EQ(g_Eye[0], a.fineX);
        EXPECT_EQ(g_Eye[1], a.fineY);
    }
}

// Banked to the right (positive bank: the right wing down), the horizon ahead rises to the
// right and falls to the left; level, it lies flat across the view.
TEST_F(FlightSceneCamera, TheHorizonTiltsWithTheBank) {
    const struct {
        int16_t bank;
        int rightSide;  // the sign of the up coordinate of the horizon ahead to the right
    } cases[] = {{0, 0}, {300, 1}, {-300, -1}, {3300, -1}, {600, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        const Aircraft a = FlightSceneAttitude(0, 0, c.bank);
        Look(a);
        // Heading 0 flies along +x, so the right wing points along -y.
        const double aheadRight[3] = {11585, -11585, 0}, aheadLeft[3] = {11585, 11585, 0};
        double right[3], left[3];
        FlightSceneToCamera(aheadRight, right);
        FlightSceneToCamera(aheadLeft, left);
        EXPECT_GT(right[0], 0);
        EXPECT_LT(right[1], 0) << "the right-hand point lies right of the centre";
        if (c.rightSide == 0) {
            EXPECT_NEAR(right[2], 0, 40);
            EXPECT_NEAR(left[2], 0, 40);
        } else {
            EXPECT_GT(right[2] * c.rightSide, 1000);
            EXPECT_LT(left[2] * c.rightSide, -1000);
        }
    }
}

// The flight model's and the weapons' effect hooks of a flight with a scene: puffs, debris,
// explosions and ground hits reach the scene while the terrain is loaded, and nothing
// happens without one.
class FlightSceneEffects : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteAirfieldTheater(dir.str());
        const std::string folder = dir.str();
        SetWorldFileOpener([folder](const std::string& name, const char* mode) {
            return std::fopen((folder + "/" + name).c_str(), mode);
        });
        // The eye by the airfield's hangars, where the effects are in sight.
        own = FlightSceneAttitude(900, 0, 0);
        own.fineX = testsupport::kAirfieldX + 3400;
        own.fineY = testsupport::kAirfieldY - 5000;
        own.altitude = 500 * 312 / 64;
        g_pCurAircraft = &own;
    }
    void TearDown() override {
        FreeFlightTerrain();
        SetWorldFileOpener({});
        g_pCurAircraft = nullptr;
        g_CameraSources = CameraSources{};
    }
    static int LiveEffects() {
        int n = 0;
        for (const SpriteEffect& e : GetSpriteEffects()) n += e.object != nullptr;
        return n;
    }
    static int LivePieces() {
        int n = 0;
        for (const DebrisPiece& p : GetDebris()) n += p.flags & 1;
        return n;
    }
    testsupport::TempDir dir;
    Aircraft own{};
    WithSceneEffects<FlightHooks> flight;
    WithSceneWeaponEffects<WeaponHooks> weapons;
};

TEST_F(FlightSceneEffects, PuffsDebrisExplosionsAndGroundHitsReachTheScene) {
    // Without a terrain nothing is spawned.
    flight.SpawnSmokePuff(1000, 1000, 100, 10);
    weapons.SpawnObjectHitEffects(227);
    EXPECT_EQ(LiveEffects(), 0);
    ASSERT_TRUE(LoadFlightTerrain(testsupport::kAirfieldTerrain, nullptr));
    ASSERT_TRUE(SetupFlightCamera(320));
    const int32_t x = own.fineX >> 4, y = own.fineY >> 4, z = 30;
    flight.SpawnSmokePuff(x, y + 100, z, 10);
    EXPECT_EQ(LiveEffects(), 1);
    weapons.SpawnExplosion(x, y + 200, z);
    EXPECT_EQ(LiveEffects(), 2);
    flight.SpawnDebris(x, y + 200, z, 10, 0, 5, 4, 55);
    EXPECT_EQ(LivePieces(), 4);
    // A hit on the hangar nearest the eye: its blast, its smoke, its pieces.
    weapons.SpawnObjectHitEffects(226);
    EXPECT_EQ(LiveEffects(), 3);
    EXPECT_EQ(GetSmokeEmitterCount(), 1);
    EXPECT_GT(LivePieces(), 4);
}
// A remote player's plane lost near the own aircraft (the in-flight stream's lost-plane
// record calls the flight's effects with its slot): the flight throws the pieces of that
// plane's shape while its scene has a terrain, and nothing without one.
// A ground explosion the host reports leaves its smoke burning in the scene for its time.
TEST_F(FlightSceneEffects, AReportedGroundBurstBurnsOn) {
    ClearGroundSmoke();
    FlightRun run;
    FlightStreamEffects effects(run);
    effects.GroundBurst(16000, 32000, 0, 5, 20);
    const auto burning = [] {
        int n = 0;
        for (const GroundSmokeSource& s : GetGroundSmoke()) n += s.end != 0;
        return n;
    };
    EXPECT_EQ(burning(), 0) << "no terrain, no scene";
    ASSERT_TRUE(LoadFlightTerrain(testsupport::kAirfieldTerrain, nullptr));
    effects.GroundBurst(16000, 32000, 0, 5, 20);
    ASSERT_EQ(burning(), 1);
    for (const GroundSmokeSource& s : GetGroundSmoke())
        if (s.end != 0) {
            EXPECT_EQ(s.end - s.lastPuff, 20u * 60);
        }
    ClearGroundSmoke();
}

TEST_F(FlightSceneEffects, ALostRemotePlaneThrowsPiecesOfItsShape) {
    g_Hardware3D = 0;
    FreeAllShapes();
    ClearShapeTable();
    // Type 2 (file 1003): one level, out to 50000, of two faces in colour 0x44.
    testsupport::BsfShape shape;
    shape.distances = {50000};
    shape.parts = {testsupport::BsfTriangles(2, 0x44)};
    dir.Write("1003.bsf", testsupport::BsfFile(shape, 1003));
    ResetPlayerSlots();
    PlayerSlot& slot = g_PlayerSlots[3];
    slot.type = 2;
    FlightRun run;
    FlightStreamEffects effects(run);
    effects.ThrowSlotDebris(3);
    EXPECT_EQ(LivePieces(), 0) << "no terrain, no scene";
    ASSERT_TRUE(LoadFlightTerrain(testsupport::kAirfieldTerrain, nullptr));
    ASSERT_TRUE(SetupFlightCamera(320));
    slot.x = g_Camera.effectRefPoint[0][0] + 3000;
    slot.y = g_Camera.effectRefPoint[0][1];
    slot.z = 2000;
    effects.ThrowSlotDebris(3);
    EXPECT_EQ(LivePieces(), 4);  // two pieces a face
    for (const DebrisPiece& p : GetDebris()) {
        if (p.flags & 1) {
            EXPECT_EQ(p.colour, 0x44 << 16);
        }
    }
    ResetPlayerSlots();
    FreeAllShapes();
}

// A flight's terrain load takes the loaded theater's world type and installs its ground and
// haze colours into palette entries 234..239 of the flight-screen palette (the rest the
// built-in flight palette when none was given yet).
TEST_F(FlightSceneEffects, TheTheatersGroundColoursReachTheFlightPalette) {
    struct Case {
        uint16_t worldType;
        std::array<uint8_t, 3> first, last;
    } cases[] = {
        {1, {0, 166, 236}, {0, 90, 223}},
        {0, {129, 58, 38}, {80, 35, 25}},
    };
    const PaletteBuffer saved = g_ScreenPalette;
    for (const Case& c : cases) {
        SCOPED_TRACE("world type " + std::to_string(c.worldType));
        testsupport::OdtFile odt;
        odt.worldType = c.worldType;
        {
            std::ofstream out(dir.str() + "/theater.odt", std::ios::binary);
            out << testsupport::BuildOdt(odt);
        }
        ASSERT_EQ(ODT_Load("theater.odt", 0), 1);
        g_WorldType1 = 1 - c.worldType;
        g_ScreenPalette = PaletteBuffer{};
        ASSERT_TRUE(LoadFlightTerrain(testsupport::kAirfieldTerrain, nullptr));
        EXPECT_EQ(g_WorldType1, c.worldType);
        ASSERT_EQ(g_ScreenPalette.count, 256);
        auto entry = [](int i) {
            return std::array<uint8_t, 3>{g_ScreenPalette.rgb[i][0], g_ScreenPalette.rgb[i][1], g_ScreenPalette.rgb[i][2]};
        };
        EXPECT_EQ(entry(234), c.first);
        EXPECT_EQ(entry(239), c.last);
        for (int i : {0, 100, 175, 233, 240})
            for (int k = 0; k < 3; ++k) EXPECT_EQ(g_ScreenPalette.rgb[i][k], BuiltInFlightPalette().rgb[i][k]) << i;
        FreeFlightTerrain();
        ODT_Free();
    }
    g_ScreenPalette = saved;
    g_WorldType1 = 0;
}

// The moving parts of the flight's hooks: the own aircraft's propeller follows its engine
// into the drawing record, and another player's twin shows both propellers turning (the
// engine count comes from the aircraft type).
class FlightScenePartAnimations : public ::testing::Test {
protected:
    // A propeller per engine: the disc (kind e) and the blades (kind e + 4) of engine e.
    static testsupport::BsfShape Propellers(int engines) {
        testsupport::BsfShape s;
        testsupport::BsfPart p;
        p.points = {{0, -10, -10}, {0, 10, -10}, {0, 10, 10}, {0, -10, 10}};
        testsupport::BsfFace hub{{0, 1, 2, 3}, 0x40};
        hub.flags = 0x2;
        p.faces = {hub};
        for (int e = 0; e < engines; ++e) {
            testsupport::BsfFace disc{{0, 1, 2}, 0x41}, blade{{2, 3, 0}, 0x42};
            disc.flags = blade.flags = 0x2 | 0x100;
            disc.movingPart = uint8_t(2 * e), blade.movingPart = uint8_t(2 * e + 1);
            p.faces.push_back(disc);
            p.faces.push_back(blade);
            p.moving.push_back({int16_t(2 * e + 1), int16_t(e), 4, 120});
            p.moving.push_back({int16_t(2 * e + 2), int16_t(e + 4), 2, 60});
        }
        s.parts.push_back(p);
        return s;
    }
    void SetUp() override {
        const std::string folder = dir.str();
        SetWorldFileOpener([folder](const std::string& name, const char* mode) {
            return std::fopen((folder + "/" + name).c_str(), mode);
        });
        FreeAllShapes();
        ClearShapeTable();
        dir.Write(std::to_string(SoftwareShapeNumber(2)) + ".bsf",
                  testsupport::BsfFile(Propellers(1), SoftwareShapeNumber(2)));
        dir.Write(std::to_string(SoftwareShapeNumber(kTwin)) + ".bsf",
                  testsupport::BsfFile(Propellers(2), SoftwareShapeNumber(kTwin)));
        SetFlightHooks(&hooks);
        savedOwn = g_pOwnAircraft;
    }
    void TearDown() override {
        g_pOwnAircraft = savedOwn;
        SetFlightHooks(nullptr);
        FreeAllShapes();
        SetWorldFileOpener({});
    }
    static constexpr int kTwin = 8;  // the P-38J Lightning
    testsupport::TempDir dir;
    WithScenePartAnimations<FlightHooks> hooks;
    Aircraft* savedOwn = nullptr;
};

TEST_F(FlightScenePartAnimations, TheOwnPropellerFollowsTheEngine) {
    ASSERT_TRUE(Hooks().AllocPartStates());
    Aircraft a{};
    a.type = 2;
    a.engineCount = 1;
    a.throttleSetting = 200;
    g_pOwnAircraft = &a;
    Hooks().ResetPartAnimations(2, 1000);
    ShapeDrawObject o;
    AircraftDrawRecord(a, &o);
    ASSERT_NE(o.parts, nullptr);
    EXPECT_FALSE(o.parts[0].flags & kPartRunning);  // engine off: the disc stands
    a.enginesRunning = a.enginesStarted = 1;
    Hooks().StartPartAnimations(a, 1000);
    EXPECT_TRUE(o.parts[1].flags & kPartRunning);  // the blades spin up
    AdvanceOwnPartAnimations(1000 + kSpinUpEndTicks);
    EXPECT_TRUE(o.parts[0].flags & kPartRunning);  // ... and hand over to the disc
    // Another aircraft of the flight is drawn without the own aircraft's states.
    Aircraft other = a;
    AircraftDrawRecord(other, &o);
    EXPECT_EQ(o.parts, nullptr);
}

TEST_F(FlightScenePartAnimations, AnotherPlayersTwinTurnsBothPropellers) {
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    ASSERT_EQ(PlaneEngineCount(kTwin), 2);
    ASSERT_TRUE(Hooks().AllocPartStates());
    PlayerSlot& slot = g_PlayerSlots[3];
    ASSERT_NE(slot.parts, nullptr);
    slot.type = kTwin;
    slot.lastShapeType = -1;
    slot.markings = kSlotMarkingsReset;  // a new slot: every engine running
    Hooks().UpdateSlotPartAnimations(3, 100);
    EXPECT_TRUE(slot.parts[1].flags & kPartRunning);  // engine 1's blades
    EXPECT_TRUE(slot.parts[3].flags & kPartRunning);  // engine 2's blades
}

}  // namespace
