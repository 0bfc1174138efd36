// Whole frames of the out-the-window view on the generated airfield theater, with the
// generated shape set and effect pictures, compared byte for byte with reference pictures
// that a person has looked at (SKYREN_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "platform/gfx/palette.h"
#include "render/map_overlays.h"
#include "render/pipeline.h"
#include "render/scene_view.h"
#include "render/smoke_emitters.h"
#include "render/visual_effects.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
#include "testsupport/png_file.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"

namespace {

using testsupport::kAirfieldX;
using testsupport::kAirfieldY;

// The five frames all build on these bits, so changing one can alter each reference picture; the
// dogfight adds 0x1 and the map adds kDetailMapObjects.
constexpr uint32_t kGoldenFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000;

// The fixture gives each test its own theater folder but has no teardown for global state, so a
// test that fills bombs, tracers, emitters or map lists has to clear them itself.
class SceneGoldenTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::WriteAirfieldTheater(dir.str()); }
    // Encodes the rig's last frame as an indexed PNG and compares whole files, so a change in the
    // encoder's output fails the test just as a changed pixel does. The ASSERT inside leaves only
    // this function; the calling test carries on after it.
    void Check(testsupport::SceneRig& rig, const std::string& name) {
        const std::vector<uint8_t> rgb = testsupport::ScenePaletteRgb();
        std::vector<gfx::PaletteEntry> e(256);
        // The colours are packed three bytes to an entry: entry 2 takes bytes 6, 7 and 8.
        for (size_t i = 0; i < 256; ++i) e[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
        gfx::Palette palette;
        palette.SetEntries(0, 256, e.data());
        const std::vector<uint8_t> png =
            gfx::EncodeIndexedPng(rig.pixels().data(), rig.width(), rig.height(), rig.width(), palette);
        const std::string path = std::string(SKYREN_SOURCE_DIR) + "/render/tests/golden/scene_" + name + ".png";
        // Only the exact value "1" rewrites the picture. The stream is a temporary, closed at the
        // end of the statement, so the read below sees the complete new file and the comparison
        // then runs against what was just written.
        if (const char* u = std::getenv("SKYREN_UPDATE_GOLDEN"); u && std::string(u) == "1")
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                        std::streamsize(png.size()));
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        const std::vector<uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(png == want) << "the frame " << name << " differs from its reference picture";
    }
    // Angles are in tenths of a degree, and heading turns counterclockwise from +x, unlike the
    // eye's compass heading. The dogfight shows it: heading 1010 is 101 degrees, which matches
    // tracers stepping -45 in x and +220 in y.
    static ShapeDrawObject Plane(int16_t type, int32_t x, int32_t y, int32_t z, int16_t heading, int16_t pitch,
                                 int16_t roll) {
        ShapeDrawObject o;
        o.shapeType = type;
        o.x = x, o.y = y, o.z = z;
        o.heading = heading, o.pitch = pitch, o.roll = roll;
        o.size = 20;
        return o;
    }
    testsupport::TempDir dir;
    const std::vector<std::string> folders = {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR};
};

TEST_F(SceneGoldenTest, LowOverTheAirfield) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    ASSERT_TRUE(rig.loaded());
    // The eye's heading is a compass one, clockwise from +y, so 100 looks 10 degrees right of
    // north. The first aircraft is 200 east and 1800 north of the eye, a bearing of about 6
    // degrees; the second, 1800 and 7000, is at about 14, so both fall near the middle.
    rig.SetEye(kAirfieldX - 1500, kAirfieldY - 16000, 700, 100, -50);
    rig.AddAircraft(Plane(2, kAirfieldX - 1300, kAirfieldY - 14200, 780, 1350, 0, 150));
    rig.AddAircraft(Plane(5, kAirfieldX + 300, kAirfieldY - 9000, 2, 2700, 0, 0));
    OutsideViewFrame f;
    f.now = 1000;
    f.renderFlags = kGoldenFlags;
    rig.Render(f);
    EXPECT_GE(g_SceneStats.objectsDrawn, 2);
    Check(rig, "airfield");
}

TEST_F(SceneGoldenTest, AtAltitudeTowardsTheSun) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    SetLightAngles(200, 14);
    // With x as the first argument, atan2 gives the compass angle clockwise from +y that SetEye
    // takes. It can be negative, so 3600 is added before the remainder: -900 becomes 2700. The
    // light must be set first, as its direction is read here.
    const double heading = std::atan2(double(g_Light.world[0]), double(g_Light.world[1])) * 1800.0 / M_PI;
    rig.SetEye(kAirfieldX - 60000, kAirfieldY - 50000, 52000, int16_t(std::lround(heading + 3600) % 3600), 60);
    OutsideViewFrame f;
    f.now = 2000;
    f.renderFlags = kGoldenFlags;
    rig.Render(f);
    EXPECT_TRUE(g_ObjectDraw.sunPlotted);
    Check(rig, "horizon_sun");
}

TEST_F(SceneGoldenTest, ADogfightWithTracersAndASmokeTrail) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    const int32_t x = kAirfieldX, y = kAirfieldY - 30000, z = 26000;
    rig.SetEye(x, y, z - 350, 0, 60);
    const uint32_t now = 3000;
    // The fighter ahead fires at the burning bomber, flying along its tracers; another
    // fighter crosses; the bomber flies away from its smoke.
    rig.AddAircraft(Plane(2, x + 250, y + 1500, z - 60, 1010, 30, -200));
    rig.AddAircraft(Plane(2, x - 700, y + 2600, z + 160, 3500, -40, 500));
    ShapeDrawObject bomber = Plane(5, x - 300, y + 4200, z + 120, 3530, 0, 0);
    // The burn must end after the frame's tick for the bomber to count as still on fire at 3000;
    // here it ends at 3600.
    bomber.burningUntil = int32_t(now + 600);
    rig.AddAircraft(bomber);
    // The bomber's smoke: puffs laid behind it over the last ticks.
    for (int32_t k = 1; k < 12; ++k)
        SpawnEffectAnimation((x - 400 - 160 * k) >> 4, (y + 4200 + 20 * k) >> 4, (z + 120 - 12 * k) >> 4, 16, 1, 120,
                             now - uint32_t(5 * k));
    // The tracers: a burst from the fighter's guns towards the bomber.
    ClearTracers();
    // The twelve tracers run from just ahead of the fighter to just short of the bomber: the last,
    // k = 11, is at x - 245, y + 4020, z + 104, with the bomber at x - 300, y + 4200, z + 120.
    for (int32_t k = 0; k < 12; ++k)
        AddTracer({int32_t(now) + 100, int32_t(now), x + 250 - 45 * k, y + 1600 + 220 * k, z - 50 + 14 * k, 0, 0, 0});
    OutsideViewFrame f;
    f.now = now;
    f.renderFlags = kGoldenFlags | 0x1;
    // The frame holds a pointer to the global ring, not a copy, so the ring may be cleared only
    // after Render.
    f.tracers = &g_tracers;
    f.projectileColour = 0x3F;
    rig.Render(f);
    EXPECT_GE(g_SceneStats.projectilesDrawn, 8);
    ClearTracers();
    Check(rig, "dogfight");
}

TEST_F(SceneGoldenTest, ABombOnAHangar) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    const int32_t hx = kAirfieldX + 3400, hy = kAirfieldY - 1800;
    rig.SetEye(hx - 1800, hy - 4200, 600, 200, -40);
    const uint32_t now = 4000;
    // The blast six ticks ago and the fire's first smoke puffs.
    SpawnEffectAnimation(hx >> 4, hy >> 4, 20, 240, 0, 90, now - 8);
    // Effect and emitter positions are in units of 16 world units, hence the shifts; the bomb
    // record below uses plain world units.
    const int32_t block[5] = {hx >> 4, hy >> 4, 18, 0, 0};
    AddSmokeEmitter(block, 60, now - 40, 7200);
    // The next bomb of the stick on its way down, nose towards the hangar.
    for (BombRecord& b : g_bombs) b = BombRecord{};
    BombRecord& next = g_bombs[1];
    next.kind = 0x12;
    // The end must lie ahead of the drawn ticks, or the bomb is no longer drawn. The release tick
    // stays 0 from the reset, so the bomb counts as already dropped.
    next.explodeTick = int32_t(now + 200);
    next.x = hx - 1150, next.y = hy - 3000, next.z = 760;
    next.vx = 300, next.vy = 700, next.vz = -500;
    // Steps the emitter through ticks 3960 to 3999, from its start up to the frame, so that its
    // puffs have built up.
    for (uint32_t t = now - 40; t < now; ++t) UpdateSmokeEmitters(t, kGoldenFlags);
    OutsideViewFrame f;
    f.renderFlags = kGoldenFlags;
    // Six frames, ticks 3995 to 4000. The bomb count and the picture below come from the last one.
    for (f.now = now - 5; f.now <= now; ++f.now) rig.Render(f);  // the animations advance as drawn
    EXPECT_EQ(g_SceneStats.bombsDrawn, 1);
    for (BombRecord& b : g_bombs) b = BombRecord{};
    Check(rig, "bomb");
    ClearSmokeEmitters();
}

TEST_F(SceneGoldenTest, TheMapView) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    // These globals outlive a test, so both start from defaults rather than from what an earlier
    // test left.
    g_ViewState = ViewState{};
    g_CameraSources = CameraSources{};
    g_CameraSources.viewCentreX = 160;
    SetMapCamera(kAirfieldX, kAirfieldY, 0x60000 << 4);
    g_ViewState.mapView = 1;
    SetupViewCamera();
    g_MarkerList.count = 3;
    g_MarkerList.entries[0] = {1, 0x6F, kAirfieldX - 200000, kAirfieldY - 150000, kAirfieldX, kAirfieldY, {}};
    g_MarkerList.entries[1] = {4, 0x3F, kAirfieldX, kAirfieldY, 2000, 0, {}};
    g_MarkerList.entries[2] = {16, 0x8F, kAirfieldX + 120000, kAirfieldY + 60000, 5000, 100, {}};
    // A flight's map: the program's font, the airfield and a neighbour named, the title band.
    ASSERT_TRUE(testsupport::InstallViewFontFile(std::string(SKYREN_FONTS_DIR) + "/cournew0.fnt"));
    g_MarkerList.title = "Map - next: WP 1";
    g_MapTexts = MapTextSettings{};
    g_MapTexts.missionLoaded = true;
    g_MapObjects.built = true;
    g_MapObjects.entries.resize(2);
    g_MapObjects.entries[0].x = kAirfieldX, g_MapObjects.entries[0].y = kAirfieldY;
    g_MapObjects.entries[0].kind = 1, g_MapObjects.entries[0].owner = 1;
    g_MapObjects.entries[0].name = "A:Biggin Hill";
    g_MapObjects.entries[1].x = kAirfieldX + 250000, g_MapObjects.entries[1].y = kAirfieldY + 150000;
    g_MapObjects.entries[1].kind = 1, g_MapObjects.entries[1].owner = 2;
    g_MapObjects.entries[1].name = "B:Abbeville";
    // Three other aircraft (the type with capability 0x10 gets a tick), the own one and the
    // counts of the sector south-east of the airfield.
    std::string error;
    // The catalogue stays loaded for the whole process, so it is loaded only if no earlier test
    // did so. The capability search below needs it.
    if (!PlaneCatalogueLoaded()) {
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    }
    int16_t ticked = 0;
    while (ticked < 61 && !(GetPlaneCapabilities(ticked) & 0x10)) ++ticked;
    // Held here and put back after the frame, since later tests in the process share these
    // globals.
    const int16_t heldSlots = g_PlayerSlotCount;
    const std::array<TagLine, kTagLineCount> heldLines = g_TagLines;
    g_PlayerSlotCount = 3;
    // Offsets from the airfield. The first aircraft is on the frame's own side, 1; the other two
    // are on side 2.
    const struct {
        int32_t dx, dy;
        int8_t side;
        int16_t type;
    } others[3] = {{40000, 30000, 1, 0}, {-60000, -20000, 2, ticked}, {100000, -80000, 2, 0}};
    for (int16_t i = 0; i < 3; ++i) {
        PlayerSlot& s = g_PlayerSlots[size_t(i)];
        s = PlayerSlot{};
        s.slotIndex = i, s.playerId = int16_t(i + 1);
        s.x = kAirfieldX + others[i].dx, s.y = kAirfieldY + others[i].dy, s.z = 30000;
        s.side = others[i].side, s.type = others[i].type;
        g_PlayerSlotList[size_t(i)] = &s;
    }
    ShapeDrawObject own;
    own.x = kAirfieldX - 20000, own.y = kAirfieldY - 50000, own.z = 30000;
    ResetMapAircraft();
    // The origin is the sector's low corner: the same x as the airfield and one sector size less
    // in y, which puts the sector to its south-east.
    g_SectorCounts.originX = kAirfieldX, g_SectorCounts.originY = kAirfieldY - kSectorSize;
    g_SectorCounts.entries[0] = {10, 4, 2, 1};
    OutsideViewFrame f;
    f.now = 5000;
    f.renderFlags = kGoldenFlags | kDetailMapObjects;
    f.mapShown = true;
    f.ownAircraft = &own;
    f.ownSide = 1;
    f.windowLayout = 3;
    rig.Render(f);
    // Three markers for the three player slots; the own aircraft is reported separately as the
    // cross. These are EXPECTs, so a wrong count still lets the clean-up below run.
    EXPECT_EQ(g_MapAircraftStats.markers, 3);
    EXPECT_TRUE(g_MapAircraftStats.ownCross);
    EXPECT_EQ(g_MapAircraftStats.countSquares, 1 + 4 + 3);
    ResetMapAircraft();
    g_PlayerSlotCount = heldSlots;
    g_TagLines = heldLines;
    g_MarkerList = MarkerList{};
    g_MapObjects = MapObjectList{};
    g_MapTexts = MapTextSettings{};
    testsupport::UninstallViewFont();
    EXPECT_GT(g_OverlayStats.gridLines, 0);
    EXPECT_GT(g_MapTextStats.sectorNumbers, 0);
    EXPECT_EQ(g_MapTextStats.objectLabels, 2);
    // Compared last, once the globals are restored; the rig keeps the rendered pixels, so the
    // clean-up does not affect the picture.
    Check(rig, "map");
}

}  // namespace
