// The game program flies: from the offline front end's Instant Action into a flight of the
// generated two-sided mission and back, driven by the program's own idle passes on the
// headless back end with a scripted millisecond clock; and a flight that cannot be set up
// reports why and goes back to the front end.
#include <gtest/gtest.h>

#include "controls/force_feedback.h"
#include "controls/game_joystick.h"
#include "controls/keyboard.h"

#include <filesystem>
#include <fstream>

#include "core/game_clock.h"
#include "core/matrix.h"
#include "core/system.h"
#include "core/user.h"
#include "flight/flight_scene.h"
#include "frontend/controls_dialogs.h"
#include "frontend/flight_services.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "frontend/sound_manager.h"
#include "frontend/status_window.h"
#include "missions/mission.h"
#include "platform/base/mmtime.h"
#include "testsupport/virtual_joystick.h"
#include "testsupport/headless_ui.h"
#include "pilots/ai_group.h"
#include "pilots/scenario_scores.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
#include "net/flight_effects.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/scene_rig.h"
#include "render/camera.h"
#include "render/debris.h"
#include "render/palette_effects.h"
#include "screen/cockpit_frame.h"
#include "screen/flight_frame.h"
#include "screen/message_lines.h"
#include "screen/player_labels.h"
#include "render/scene_view.h"
#include "core/fixed_math.h"
#include "world/theater.h"
#include "testsupport/two_sided_mission.h"
#include "frontend/tests/program_rig.h"
#include "testsupport/flight_rig.h"
#include "testsupport/recording_force_device.h"

namespace {

namespace fs = std::filesystem;

// The offline debriefing pictures, in all three window sizes.
const char* const kDebriefPictures[] = {"emdweeb", "emfdmg_", "emsave_", "emace__", "emhome_",
                                        "empow__", "_______", "emalone", "embdmg_", "emstrik",
                                        "emauger", "emdead_", "empng__", "embail_", "emescrt"};

// The sound manager as the flight uses it: its per-frame service and its volume.
struct CountingSound : RoomSound {
    int updates = 0;
    int panics = 0;
    void Update() override { ++updates; }
    void Panic() override { ++panics; }
};

struct FlightProgramFixture : ::testing::Test, ProgramRig {
    CountingSound sound;

    void SetUp() override {
        const fs::path game = box.ProgramHost();
        const fs::path support = Support();
        fs::create_directories(game / "MISSIONS");
        // The small theater under the name of the mission's theater 0.
        const std::string odt = testsupport::WriteSmallTheater(support.string());
        ASSERT_FALSE(odt.empty());
        fs::rename(odt, support / "tertfeur.odt");
        const std::string mission = testsupport::WriteTwoSidedMission((game / "scratch").string(), 9);
        ASSERT_FALSE(mission.empty());
        fs::copy_file(mission, game / "MISSIONS" / "instant0.msn");
        const std::string picture = testsupport::WriteWindowsBmp(testsupport::TestImage(8, 6));
        for (const char* stem : kDebriefPictures)
            for (char size : {'0', '1', '2'}) box.Write("game/DIBS/" + std::string(stem) + size + ".dib", picture);
        g_InstantActionIndex = -1;
        // The opening sequence has no pictures: it ends at once for the offline front end.
        ASSERT_TRUE(Start(sound));
    }
    void TearDown() override { Stop(); }
    static int ComputerAircraft() {
        int n = 0;
        for (int s = 1; s < g_numAircraft; ++s)
            if (g_aircraft[static_cast<size_t>(s)] && (g_aircraft[static_cast<size_t>(s)]->flags & kAircraftInUse)) ++n;
        return n;
    }
    // The offline front end is current again, the flight's document, view and mission gone.
    void ExpectBackInTheFrontEnd() {
        ASSERT_TRUE(RunUntil([] { return GetConfigDoc() != nullptr && g_pCurrentDoc == GetConfigDoc(); }, 20));
        EXPECT_EQ(g_System.GetRunMode(), kDocOffline);
        EXPECT_EQ(GetFlyingView(), nullptr);
        EXPECT_EQ(g_pMission, nullptr);
        EXPECT_EQ(g_aiGroups, nullptr);
    }
};

TEST_F(FlightProgramFixture, InstantActionFliesTheMissionAndComesBack) {
    GetSound().SetMasterVolume(90);
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr; }, 5));
    CFlyingDoc* doc = Flight();
    EXPECT_EQ(g_System.GetRunMode(), kDocFlight);
    ASSERT_NE(GetFlyingView(), nullptr);
    EXPECT_EQ(GetSound().GetMasterVolume(), 0);  // silent while the flight is set up
    Pass();                                       // entering
    ASSERT_EQ(doc->state(), CFlyingDoc::kFlying);
    EXPECT_TRUE(box.reports.empty());
    EXPECT_TRUE(doc->run().Running());
    ASSERT_NE(g_pMission, nullptr);
    EXPECT_EQ(ComputerAircraft(), 8);  // every group of the mission is in the air
    EXPECT_NE(g_aiGroups, nullptr);
    // The fades, then the volume is back.
    ASSERT_TRUE(RunUntil([&] { return doc->phase() == CFlyingDoc::kNone && doc->steps().state() == 1 &&
                                      GetSound().GetMasterVolume() == 90; },
                         200));
    // The tick limit: the flight ends without loss (outcome 0, +10000) once it has passed;
    // an aborted mission has no debriefing picture, so the front end comes back at once.
    const uint32_t start = g_gameTick;
    doc->run().flightEndTime = g_gameTick + 300;
    ASSERT_TRUE(RunUntil([&] { return doc->state() == CFlyingDoc::kEnded; }, 2000));
    EXPECT_GT(g_gameTick, start + 300);
    EXPECT_GT(sound.updates, 250);  // the sound manager is served every frame
    EXPECT_EQ(doc->run().outcome, kOutcomeEnded);
    EXPECT_EQ(doc->run().score[0], 10000);
    EXPECT_EQ(g_flightOutcome, kOutcomeEnded);
    EXPECT_EQ(doc->phase(), CFlyingDoc::kNone);
    ExpectBackInTheFrontEnd();
    EXPECT_TRUE(box.reports.empty());

    // The next mission of the rotation (the same one again), left by ESC on the flight
    // screen: the debriefing picture holds for three seconds in the flight view.
    fs::copy_file(fs::path(box.ProgramHost()) / "MISSIONS" / "instant0.msn",
                  fs::path(box.ProgramHost()) / "MISSIONS" / "instant1.msn");
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    doc = Flight();
    EXPECT_EQ(ComputerAircraft(), 8);
    ASSERT_TRUE(RunUntil([&] { return doc->phase() == CFlyingDoc::kNone && GetSound().GetMasterVolume() == 90; }, 200));
    // ESC ends the flight (left in the air, the mission is aborted); a flight whose tallies
    // earned a debriefing picture shows it, and the ESC that ended it does not cut the
    // picture short.
    g_killTallies[3] = 1;
    ui.Key(*GetFlyingView(), WM_KEYDOWN, VK_ESCAPE, 1 << 16);
    ui.Key(*GetFlyingView(), WM_KEYUP, VK_ESCAPE, 1 << 16);
    Pass();
    ASSERT_EQ(doc->state(), CFlyingDoc::kEnded);
    EXPECT_EQ(doc->run().outcome, kOutcomeEnded);
    EXPECT_EQ(g_flightOutcome, kOutcomeEnded);
    EXPECT_EQ(g_debriefPicture, 13);
    ASSERT_EQ(doc->phase(), CFlyingDoc::kPictureHold);
    ASSERT_NE(GetFlyingView(), nullptr);
    EXPECT_TRUE(GetFlyingView()->HasPicture());
    EXPECT_EQ(g_pMission, nullptr);  // the flight is left while the picture shows
    EXPECT_EQ(g_aiGroups, nullptr);
    for (int i = 0; i < 170; ++i) Pass();  // 2.9 s
    EXPECT_EQ(Flight(), doc);
    // ESC on the flight view ends the hold before its time.
    ui.Key(*GetFlyingView(), WM_KEYDOWN, VK_ESCAPE, 1 << 16);
    Pass();
    EXPECT_NE(Flight(), doc);
    ExpectBackInTheFrontEnd();
    EXPECT_TRUE(box.reports.empty());

    // Instant Action once more: the third mission of the rotation does not exist. The
    // room says so and the rotation stays on it, however often it is clicked.
    for (int click = 0; click < 2; ++click) {
        CMainAirfield::OnInstantAction(0, 0, 0);
        ExpectBackInTheFrontEnd();
        ASSERT_EQ(box.reports.size(), static_cast<size_t>(click + 1));
        EXPECT_NE(box.reports[click].text.find("instant2.msn not found."), std::string::npos) << box.reports[click].text;
        EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "InstantActionMission", -1), 2);
    }
}

#ifdef SKYREN_WORLD_DIR
TEST_F(FlightProgramFixture, InstantActionFliesEveryTheaterOfTheSampleWorld) {
    // The sample world as the build puts it beside the program.
    const fs::path game = box.ProgramHost();
    for (const char* folder : {"SUPPORT", "MISSIONS"})
        fs::copy(fs::path(SKYREN_WORLD_DIR) / folder, game / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The rotation's seven missions fly in their own theaters, two aircraft against two or three.
    const int enemies[7] = {2, 2, 3, 2, 2, 2, 2};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        CMainAirfield::OnInstantAction(0, 0, 0);
        ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
        CFlyingDoc* doc = Flight();
        EXPECT_TRUE(box.reports.empty());
        EXPECT_EQ(g_pMissionCore->theater, i == 2 || i == 3 ? 6 : 2);
        EXPECT_EQ(ComputerAircraft(), 1 + enemies[i]);
        const uint32_t start = g_gameTick;
        doc->run().flightEndTime = g_gameTick + 120;
        ASSERT_TRUE(RunUntil([&] { return doc->state() == CFlyingDoc::kEnded; }, 2000));
        EXPECT_GT(g_gameTick, start + 120);
        ExpectBackInTheFrontEnd();
        EXPECT_TRUE(box.reports.empty());
    }
    EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "InstantActionMission", -1), 7);
}
#endif

TEST_F(FlightProgramFixture, AFlightThatCannotBeSetUpReportsAndGoesBack) {
    // The same mission over another theater (3), whose files are not there.
    CMission elsewhere;
    testsupport::BuildTwoSidedMission(elsewhere, 9);
    elsewhere.GetCore()->theater = 3;
    const std::string elsewherePath = (fs::path(box.ProgramHost()) / "scratch" / "elsewhere.msn").string();
    ASSERT_EQ(elsewhere.Save(elsewherePath, 1), kMissionOk);
    elsewhere.GetCore()->theater = 11;
    const std::string nowherePath = (fs::path(box.ProgramHost()) / "scratch" / "nowhere.msn").string();
    ASSERT_EQ(elsewhere.Save(nowherePath, 1), kMissionOk);
    struct Case {
        const char* why;
        std::string mission;  // bytes of instant0.msn; empty: no file
        std::string report;
    };
    const Case cases[] = {
        {"bad mission file", "0\r\nTITLE:\r\n\"T\"\r\n\r\nMISSION:\r\n0 1 2\r\n", "instant0.msn not found."},
        {"no mission file", "", "instant0.msn not found."},
        {"missing theater", box.Read("game/scratch/elsewhere.msn"),
         "were not found in your SUPPORT directory. Please download them from your service provider.\n"
         "ter__wwi.btf and ter__wwi.odt"},
        {"no such theater", box.Read("game/scratch/nowhere.msn"), "were not found in your SUPPORT directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove(fs::path(box.ProgramHost()) / "MISSIONS" / "instant0.msn");
        if (!c.mission.empty()) box.Write("game/MISSIONS/instant0.msn", c.mission);
        g_InstantActionIndex = 0;
        g_System.GetProfile().WriteProfileInt("Skyrend", "InstantActionMission", 0);
        box.reports.clear();
        CMainAirfield::OnInstantAction(0, 0, 0);
        ExpectBackInTheFrontEnd();
        ASSERT_EQ(box.reports.size(), 1u);
        EXPECT_NE(box.reports[0].text.find(c.report), std::string::npos) << box.reports[0].text;
        // The flight never started: the rotation did not move on.
        EXPECT_EQ(g_InstantActionIndex, 0);
        EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "InstantActionMission", -1), 0);
    }
}

TEST_F(FlightProgramFixture, ClosingTheProgramInFlightLeavesTheFlight) {
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    for (int i = 0; i < 60; ++i) Pass();
    ASSERT_NE(g_pMission, nullptr);
    const int panics = sound.panics;
    app->ExitInstance();
    EXPECT_EQ(g_pMission, nullptr);
    EXPECT_EQ(g_aiGroups, nullptr);
    EXPECT_EQ(GetFlyingView(), nullptr);
    EXPECT_GT(sound.panics, panics);  // every sound stopped with the flight
    app = std::make_unique<CGameApp>();  // the fixture's end closes a program that never started
}

// The key messages go to the controls' keyboard while the flight keys are on: a press
// reports its key number and the character it types, a release reports nothing; the key
// states and modifiers follow the events as the flight reads them.
TEST(FlightViewKeyboard, KeyMessagesBecomeQueuedEventsAndHeldKeys) {
    FlightViewKeyboard kb;
    kb.Flush();
    auto key = [&](UINT msg, WPARAM w, int scan) { kb.OnKeyMessage(msg, w, static_cast<LPARAM>(1 | (scan << 16))); };
    KbdFlightKeysOff();
    key(WM_KEYDOWN, 'Q', 16);  // flight keys off: nothing is queued
    EXPECT_FALSE(kb.KeysPending());
    KbdFlightKeysOn();
    key(WM_KEYDOWN, 'A', 30);
    key(WM_CHAR, 'a', 30);  // characters come from the scan codes
    key(WM_KEYUP, 'A', 30);
    key(WM_SYSKEYDOWN, VK_MENU, 56);
    struct Event {
        int ch, scan;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    int ch = 0, scan = 0;
    while (kb.KeysPending() && kb.NextKey(&ch, &scan)) events.push_back({ch, scan});
    EXPECT_EQ(events, (std::vector<Event>{{'a', 30}, {0, 0}, {0, 56}}));
    EXPECT_FALSE(kb.KeyHeld(30));
    EXPECT_TRUE(kb.KeyHeld(56));
    EXPECT_EQ(kb.Modifiers(), 0x0400);
    EXPECT_EQ(kb.LookupKeyBinding(30, 0), 0);  // no binding file loaded here
    // ESC counts once when pressed and released between two questions, and while held.
    key(WM_KEYDOWN, VK_ESCAPE, 1);
    key(WM_KEYUP, VK_ESCAPE, 1);
    EXPECT_TRUE(kb.EscapeDown());
    EXPECT_FALSE(kb.EscapeDown());
    key(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(kb.EscapeDown());
    EXPECT_TRUE(kb.EscapeDown());
    kb.Flush();
    EXPECT_FALSE(kb.KeysPending());
    EXPECT_FALSE(kb.KeyHeld(56));
    EXPECT_FALSE(kb.EscapeDown());
    KbdFlightKeysOff();
}

}  // namespace

namespace {

// The program's flight asks the loaded theater, reads its stream into itself and clears the
// weapons' targets with the player slots.
TEST_F(FlightProgramFixture, TheFlightIsWiredToTheTheaterTheStreamAndTheWeapons) {
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    // The generated theater: side B's field 2 a gap east of side A's field 1.
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0;
    ASSERT_TRUE(Hooks().AirfieldPlacement(2, &x, &y, &z, &heading));
    EXPECT_EQ(x, testsupport::kTwoSidedGap);
    EXPECT_FALSE(Hooks().AirfieldPlacement(9, &x, &y, &z, &heading));
    EXPECT_EQ(Hooks().NearestSiteCountry(0, 0), 1);
    EXPECT_EQ(Hooks().NearestSiteCountry(testsupport::kTwoSidedGap * 16, 0), 2);
    EXPECT_EQ(Hooks().ObjectType(100), 1);  // field 1's object
    // The stream's view of the own aircraft is the flight's.
    ASSERT_NE(g_aircraft[0], nullptr);
    EXPECT_EQ(Effects().OwnAircraft().z, g_aircraft[0]->altitude * 64 / 312);
    EXPECT_NE(Effects().OwnAircraft().z, 0);
    // A new own aircraft (its type applied) leaves the flight's command state clear.
    FlightCommands& commands = Flight()->commands();
    commands.view.bombsightView = true;
    commands.view.helpImage = 4;
    Hooks().ResetPlayerView();
    EXPECT_FALSE(commands.view.bombsightView);
    EXPECT_EQ(commands.view.helpImage, -1);
    // Player slots reset with the target tables.
    g_targets[0].id = 7;
    ResetPlayerSlots();
    EXPECT_EQ(g_targets[0].id, 0);
    app->ExitInstance();
    app = std::make_unique<CGameApp>();
}

// The program reads the joystick the user chose: a stick with a throttle and pedals flies
// the own aircraft through the program's own wiring (its flight hooks and its per-frame
// poll); without a device the flight goes on with the keyboard and mouse and says nothing.
TEST_F(FlightProgramFixture, TheChosenJoystickFliesTheOwnAircraft) {
    std::string error;
    ASSERT_TRUE(input::StartVirtualJoysticks(&error)) << error;
    if (input::ListedJoystickCount() > 0) {
        input::StopVirtualJoysticks();
        GTEST_SKIP() << "joystick devices present; the test needs an empty device list";
    }
    {
        input::VirtualJoystick stick(4, 4, 1);
        ASSERT_TRUE(stick.IsAttached()) << stick.Error();
        g_User.SetStickName("GENHAT");
        g_User.SetThrottleName("GENERIC");
        g_User.SetRudderName("GENERIC");
        CMainAirfield::OnInstantAction(0, 0, 0);
        ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
        CFlyingDoc* doc = Flight();
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil([&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }, 400));
        Aircraft* a = g_pOwnAircraft;
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(TheGameJoystick().Active());
        // The autopilot that flew the start lets go.
        if (a->autopilotMode != 0) doc->commands().DoFlightAction(0, 0, 25);
        ASSERT_EQ(a->autopilotMode, 0);
        stick.SetAxis(2, -32768);  // throttle full forward
        stick.SetAxis(0, -32768);  // stick full left
        stick.SetAxis(3, 32767);   // right pedal
        for (int i = 0; i < 40; ++i) Pass();
        EXPECT_EQ(a->throttleLever, 200);
        EXPECT_LE(a->stickRoll, -149);  // the flying aircraft's authority, 150
        EXPECT_GE(a->stickRoll, -150);
        EXPECT_EQ(a->autopilotMode, 0);
        EXPECT_LT(a->rollCommand, -100);
        EXPECT_GE(a->rudderInput, 79);
        // Back to idle and the stick centred.
        stick.SetAxis(2, 32767);
        stick.SetAxis(0, 0);
        for (int i = 0; i < 40; ++i) Pass();
        EXPECT_EQ(a->throttleLever, 0);
        EXPECT_EQ(a->stickRoll, 0);
        ui.Key(*GetFlyingView(), WM_KEYDOWN, VK_ESCAPE, 1 << 16);
        ui.Key(*GetFlyingView(), WM_KEYUP, VK_ESCAPE, 1 << 16);
        ASSERT_TRUE(RunUntil([&] { return doc->state() == CFlyingDoc::kEnded; }, 20));
        EXPECT_FALSE(TheGameJoystick().Active());  // the flight's end turns the reading off
        ExpectBackInTheFrontEnd();
        EXPECT_TRUE(box.reports.empty());
    }
    input::StopVirtualJoysticks();
}

TEST_F(FlightProgramFixture, AChosenJoystickWithoutADeviceLeavesTheFlightToTheKeyboard) {
    g_User.SetStickName("GENHAT");
    g_User.SetThrottleName("GENERIC");
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    if (input::ListedJoystickCount() > 0) GTEST_SKIP() << "joystick devices present";
    EXPECT_FALSE(TheGameJoystick().Active());
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil([&] { return g_gameTick > start + 60; }, 400));
    EXPECT_TRUE(box.reports.empty());
}

TEST_F(FlightProgramFixture, TheFlightLoadsItsTerrainAndInstallsTheScene) {
    // The theater's terrain beside its object data.
    const fs::path support = fs::path(box.ProgramHost()) / "SUPPORT";
    testsupport::WriteAirfieldTheater(support.string());
    fs::rename(support / testsupport::kAirfieldTerrain, support / "tertfeur.btf");
    const int32_t statusWindows = StatusWindows().opened;
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    CFlyingDoc* doc = Flight();
    EXPECT_TRUE(box.reports.empty());
    ASSERT_TRUE(FlightTerrainLoaded());
    // The theater and its terrain loaded behind "Loading Terrain...", closed once they are in.
    EXPECT_EQ(StatusWindows().opened, statusWindows + 1);
    EXPECT_EQ(StatusWindows().lastText, "Loading Terrain...");
    EXPECT_FALSE(StatusWindows().open);
    EXPECT_EQ(&GetWorldServices(), static_cast<WorldServices*>(GetSceneWorldServices()));
    // The flight palette: the scene's sky ramp.
    ASSERT_TRUE(RunUntil([] { return g_ScreenPalette.count == 256; }, 10)) << g_ScreenPalette.count << " palette entries";
    EXPECT_EQ(g_ScreenPalette.rgb[176][2], DefaultFlightPalette().rgb[176][2]);
    // The scene's hooks, as the program installed them.
    const SceneHooks& h = GetSceneHooks();
    ASSERT_NE(g_aircraft[1], nullptr);
    ShapeDrawObject o;
    ASSERT_TRUE(h.aircraftRecord && h.aircraftRecord(g_aircraft[1], &o));
    EXPECT_EQ(o.x, g_aircraft[1]->fineX);
    EXPECT_EQ(o.z, g_aircraft[1]->altitude * 64 / 312);
    ASSERT_TRUE(h.objectType);
    EXPECT_EQ(h.objectType(100), 1);  // field 1's object
    ASSERT_TRUE(h.playSound);
    h.playSound("RSHR");
    for (const char* name : {"RSHR", "RFEN", "RLMB", "BAAA"}) EXPECT_TRUE(PlaySceneContactSound(name)) << name;
    EXPECT_FALSE(PlaySceneContactSound("XXXX"));
    ASSERT_TRUE(h.messageLine);
    h.messageLine("Fence ahead");
    bool shown = false;
    for (int i = 0; i < 3; ++i) shown |= VisibleMessageLine(i).find("Fence ahead") != std::string::npos;
    EXPECT_TRUE(shown);
    // Running into a building ends the own aircraft's flight, once the red flash has played
    // out over the heartbeats (its fade steps and its hold).
    ASSERT_TRUE(h.collision);
    h.collision(0, 0, 0, 100, 3);
    ASSERT_TRUE(RunUntil([&] { return doc->state() == CFlyingDoc::kEnded; }, 2000));
    EXPECT_EQ(doc->run().outcome, kOutcomeHitBuilding);
    // The terrain and its services go with the flight.
    app->ExitInstance();
    EXPECT_FALSE(FlightTerrainLoaded());
    EXPECT_NE(&GetWorldServices(), static_cast<WorldServices*>(GetSceneWorldServices()));
    app = std::make_unique<CGameApp>();
}

// The program's force feedback: the controller the program starts over the force-feedback
// stick (a recording device stands in, this machine has none) gets the forces switched on
// with the flight, the own aircraft's forces every frame and only when they change, the
// flight's jolts through the program's flight hooks, and the forces off at the end.
TEST_F(FlightProgramFixture, TheFlightFeedsTheForceFeedbackStick) {
    RecordingForceDevice stick;
    SetForceFeedbackStick(&stick);
    // However the test ends, the controller lets go of the stand-in before it goes.
    struct Release {
        ~Release() {
            TheForceFeedback().Stop();
            SetForceFeedbackStick(nullptr);
        }
    } release;
    g_System.GetProfile().WriteProfileString("FlightControls", "ForceAPI", std::string("Direct"));
    ASSERT_TRUE(StartForceFeedback());
    ASSERT_EQ(stick.calls, std::vector<std::string>{"Open"});
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    CFlyingDoc* doc = Flight();
    const auto count = [&](const std::string& prefix) {
        return std::count_if(stick.calls.begin(), stick.calls.end(),
                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    // Past the fades, the flight runs its frames.
    ASSERT_TRUE(RunUntil([&] { return count("Vibration ") > 0; }, 400));
    ASSERT_NE(g_pOwnAircraft, nullptr);
    for (int i = 0; i < 10; ++i) Pass();
    ASSERT_GE(stick.calls.size(), 2u);
    EXPECT_EQ(stick.calls[1], "Enable");
    // The engine runs in flight: its vibration and the airspeed's stick load were sent, once
    // each while they stayed the same.
    EXPECT_GE(count("Vibration "), 1);
    EXPECT_GE(count("StickLoad "), 1);
    // The flight's events reach the stick through the program's hooks.
    stick.calls.clear();
    Hooks().Force(ForceEffect::GearLock);
    Hooks().Force(ForceEffect::BombAway);
    EXPECT_EQ(stick.calls, (std::vector<std::string>{"Jolt 50 180 60", "Jolt 50 180 20"}));
    stick.calls.clear();
    Hooks().Force(ForceEffect::Hit);
    ASSERT_EQ(stick.calls.size(), 1u);
    int strength = 0, direction = 0, ms = 0;
    ASSERT_EQ(std::sscanf(stick.calls[0].c_str(), "Jolt %d %d %d", &strength, &direction, &ms), 3);
    EXPECT_EQ(strength, 50);
    EXPECT_GE(direction, 135);
    EXPECT_LE(direction, 224);
    EXPECT_EQ(ms, 300);
    // For two seconds after the hit the stick buffets with half the hits strength, then stops.
    EXPECT_TRUE(RunUntil([&] { return count("Buffet 25") > 0; }, 60));
    const uint32_t hit = g_gameTick;
    EXPECT_TRUE(RunUntil([&] { return count("Buffet 0") > 0; }, 300));
    EXPECT_GE(g_gameTick - hit, 100u);
    stick.calls.clear();
    ui.Key(*GetFlyingView(), WM_KEYDOWN, VK_ESCAPE, 1 << 16);
    ui.Key(*GetFlyingView(), WM_KEYUP, VK_ESCAPE, 1 << 16);
    ASSERT_TRUE(RunUntil([&] { return doc->state() == CFlyingDoc::kEnded; }, 20));
    ASSERT_FALSE(stick.calls.empty());
    EXPECT_EQ(stick.calls.back(), "Disable");  // the flight's end switches the forces off
    ExpectBackInTheFrontEnd();
    TheForceFeedback().Stop();
    EXPECT_EQ(stick.calls.back(), "Close");
}

// The offline flight's computer aircraft are tag candidates: one held 600 m ahead of the own
// aircraft is drawn by the scene, its display record's player slot is listed in the frame's
// tag list, and with F3 it gets a player label and an information box.
TEST_F(FlightProgramFixture, AComputerAircraftAheadIsListedForTheLabels) {
    const fs::path support = fs::path(box.ProgramHost()) / "SUPPORT";
    testsupport::WriteAirfieldTheater(support.string());
    fs::rename(support / testsupport::kAirfieldTerrain, support / "tertfeur.btf");
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    ASSERT_TRUE(FlightTerrainLoaded());
    ASSERT_NE(GetFlyingView(), nullptr);
    CFlyingDoc* doc = Flight();
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil([&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }, 600));
    EXPECT_TRUE(GetFlyingView()->OnFlightScreenCommand(32812));  // F3
    ASSERT_GE(ComputerAircraft(), 1);
    Aircraft* other = testsupport::FirstComputerAircraft();
    // Each pass the computer aircraft is put back ahead of the own one, along its heading.
    const auto ahead = [&] { testsupport::PutAhead(*other, *g_aircraft[0], 15600); };
    const auto listed = [&] {
        for (int i = 0; i < g_FrameTagList.count; ++i) {
            const PlayerSlot& s = g_PlayerSlots[size_t(g_FrameTagList.slots[size_t(i)])];
            const int dx = s.x - other->fineX, dy = s.y - other->fineY;
            if (std::abs(dx) < 2000 && std::abs(dy) < 2000) return true;
        }
        return false;
    };
    ASSERT_TRUE(RunUntil([&] { ahead(); return listed() && g_LabelList.count > 0; }, 600))
        << g_FrameTagList.count << " listed, labels on " << g_PlayerLabelsOn << " count " << g_LabelList.count
        << " slot x " << (g_FrameTagList.count ? g_PlayerSlots[size_t(g_FrameTagList.slots[0])].x : 0) << " aircraft x "
        << other->fineX;
    // The listed slot holds its range and sits where the aircraft was drawn.
    const PlayerSlot& s = g_PlayerSlots[size_t(g_FrameTagList.slots[0])];
    EXPECT_NEAR(s.tagRange, 650, 60);  // 600 m: 15600 world units, 650 in the range's units
    EXPECT_GE(g_LabelList.entries[0].x, 0);
    EXPECT_EQ(DrawLabelInfoBoxes(), g_LabelList.count);
    // Shift+F3: no labels, while the aircraft stays listed for the tag lines.
    EXPECT_TRUE(GetFlyingView()->OnFlightScreenCommand(32813));
    ahead();
    Pass();
    EXPECT_EQ(g_LabelList.count, 0);
    EXPECT_TRUE(listed());
}

// Full screen: the flight fills the screen at its own size when the display takes that mode
// and gives it back at the end; a display that refuses the mode leaves the flight in a
// window of that size and the message area says so; the user's FullScreen=0 asks for none.
struct FullScreenCase {
    bool modeOffered;
    int fullScreenSetting;
    bool fullScreen;
    bool said;
};
struct FullScreenFlight : FlightProgramFixture, ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreenFlight, TheFlightScreenIsFullScreenWhereTheDisplayTakesItsSize) {
    const FullScreenCase& c = GetParam();
    if (c.modeOffered) ui.displayModes.push_back({640, 480});
    g_System.GetProfile().WriteProfileInt("Flight", "FullScreen", c.fullScreenSetting);
    // An earlier screen (a film that ended before its first frame) left its note unsaid: it
    // is not said in this flight.
    SayAtNextFrame("The display cannot show 640x480 full screen: left by an earlier screen.");
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    CFlyingDoc* doc = Flight();
    ASSERT_NE(GetFlyingView(), nullptr);
    EXPECT_EQ(GetFlyingView()->FullScreen(), c.fullScreen);
    EXPECT_EQ(ui.fullScreenWidth, c.fullScreen ? 640 : 0);
    EXPECT_EQ(ui.fullScreenHeight, c.fullScreen ? 480 : 0);
    if (c.fullScreen) { EXPECT_EQ(ui.fullScreenWindow, AfxGetMainWnd()->GetSafeHwnd()); }
    const auto said = [] {
        bool found = false;
        for (int i = 0; i < 3; ++i) found |= VisibleMessageLine(i).find("640x480 full screen") != std::string::npos;
        return found;
    };
    const uint32_t start = g_gameTick;
    EXPECT_EQ(RunUntil([&] { return said() || g_gameTick > start + 120; }, 600) && said(), c.said);
    ASSERT_TRUE(RunUntil([&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }, 600));
    ui.Key(*GetFlyingView(), WM_KEYDOWN, VK_ESCAPE, 1 << 16);
    ui.Key(*GetFlyingView(), WM_KEYUP, VK_ESCAPE, 1 << 16);
    ASSERT_TRUE(RunUntil([&] { return doc->state() == CFlyingDoc::kEnded; }, 20));
    ExpectBackInTheFrontEnd();
    EXPECT_EQ(ui.fullScreenWidth, 0);  // the display's own mode and a window again
    EXPECT_EQ(ui.fullScreenWindow, HWND(0));
}

INSTANTIATE_TEST_SUITE_P(Modes, FullScreenFlight,
                         ::testing::Values(FullScreenCase{true, 1, true, false}, FullScreenCase{false, 1, false, true},
                                           FullScreenCase{true, 0, false, false}));

// The map command reaches the camera and the cockpit every frame: the map looks down on the
// aircraft's place from one map step up, without the cockpit art, and closing it gives the
// cockpit back.
TEST_F(FlightProgramFixture, TheMapViewReachesTheCameraAndTheCockpit) {
    CMainAirfield::OnInstantAction(0, 0, 0);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    CFlyingDoc* doc = Flight();
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil([&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }, 600));
    doc->commands().DoFlightAction(0, 0, 71);
    const uint32_t opened = g_gameTick;
    ASSERT_TRUE(RunUntil([&] { return g_gameTick > opened + 5; }, 100));
    const FlightViewState& v = doc->commands().view;
    ASSERT_TRUE(v.mapView);
    EXPECT_EQ(g_ViewState.mapView, 1);
    EXPECT_EQ(g_MapMode, 1);  // no cockpit art over the map
    EXPECT_EQ(g_ViewState.mapCentreX, v.mapX * 16);
    EXPECT_EQ(g_ViewState.mapCentreY, v.mapY * 16);
    EXPECT_EQ(g_Eye[2], v.mapStep * 16);
    doc->commands().DoFlightAction(0, 0, 71);
    const uint32_t closed = g_gameTick;
    ASSERT_TRUE(RunUntil([&] { return g_gameTick > closed + 5; }, 100));
    EXPECT_EQ(g_ViewState.mapView, 0);
    EXPECT_EQ(g_MapMode, 0);
}

}  // namespace
