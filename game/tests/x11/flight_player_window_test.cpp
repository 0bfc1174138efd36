// The flight as a player meets it, in the game program under the (virtual) X server with its
// compiled key bindings: the realism setting reaching the flight and a hard pull greying the
// screen, a crash flashing the screen red while the program goes on answering, the medium
// layout's readouts, the autopilot lamp, a take-off from a runway by the keys, the guns
// shooting down the enemy ahead, and what the player hears (SDL's disk audio driver): the
// rooms' music beside the engine, and his guns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "controls/macros.h"
#include "core/matrix.h"
#include "films/film_format.h"
#include "films/film_recorder.h"
#include "net/pkt_codec.h"
#include "pilots/scenario_scores.h"
#include "platform/base/files.h"
#include "sim/weapons/weapon_hooks.h"
#include "core/game_clock.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "render/aircraft_tags.h"
#include "render/camera.h"
#include "screen/blackout.h"
#include "screen/cockpit_frame.h"
#include "screen/cockpit_gauges.h"
#include "screen/dash_file.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_globals.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "screen/flight_frame.h"
#include "core/user_flight.h"
#include "room_window.h"
#include "screen_capture.h"
#include "testsupport/disk_audio.h"

namespace {

using room_window::InRoom;

struct FlightPlayerWindow : room_window::ProgramWindowTest {
    FlightPlayerWindow() { gameKeyBindings = true; }

    void Tap(UINT vk) {
        EXPECT_TRUE(ui.KeyTo(vk, true));
        ui.Process(40);
        EXPECT_TRUE(ui.KeyTo(vk, false));
        ui.Process(40);
    }
    // The autopilot that flew the start lets go; the throttle goes to full (Shift and '=').
    void TakeTheControls(Aircraft& a) {
        if (a.autopilotMode != 0) Tap('A');
        EXPECT_EQ(a.autopilotMode, 0);
        EXPECT_TRUE(ui.KeyTo(VK_SHIFT, true));
        Tap(0xBB);
        EXPECT_TRUE(ui.KeyTo(VK_SHIFT, false));
        ui.Process(40);
        EXPECT_EQ(a.throttleLever, 200);
    }
    // Holds a key until `done`, for at most `ms` of the window layer's time; released after.
    bool HoldUntil(UINT vk, const std::function<bool()>& done, int ms) {
        EXPECT_TRUE(ui.KeyTo(vk, true));
        const bool ok = RunUntil(ui, done, ms);
        EXPECT_TRUE(ui.KeyTo(vk, false));
        ui.Process(40);
        return ok;
    }
    // The program started with Instant Action `mission` and the user's settings `more`,
    // flown until its fades are done and `ticks` more have gone; null when it never flew.
    CFlyingDoc* Fly(int mission, const std::string& more = "", uint32_t ticks = 30) {
        if (!StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=" + std::to_string(mission) + "\r\n" + more))
            return nullptr;
        return FlyInstantAction(ticks);
    }
    void EndFlight(CFlyingDoc* doc) {
        if (doc && g_pCurrentDoc == doc && doc->state() == CFlyingDoc::kFlying && doc->run().Running())
            doc->run().flightEndTime = g_gameTick + 30;
        EXPECT_TRUE(RunUntil(ui, [] { return InRoom("Main Airfield"); }, 30000));
    }
};

// The user's Reality bits are the flight's options word; with blackouts among them a hard
// pull at full throttle greys the screen out.
TEST_F(FlightPlayerWindow, TheRealitySettingReachesTheFlightAndAHardPullGreysOut) {
    CFlyingDoc* doc = Fly(0, "[Flight]\r\nReality=1059\r\n");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(g_flightOptions, 0x423);  // the one-tick steps, buffeting, blackouts, hit timing
    Aircraft* a = g_pOwnAircraft;
    ASSERT_NE(a, nullptr);
    TakeTheControls(*a);
    EXPECT_TRUE(ui.KeyTo(VK_DOWN, true));
    const bool greyed = RunUntil(
        ui, [] { return g_BlackoutState == kGreyingOut || g_BlackoutState == kBlackingOut || g_BlackoutState == kBlackedOut; },
        40000);
    EXPECT_TRUE(greyed) << "g " << a->gLoad << " state " << g_BlackoutState;
    // Still pulling: the picture goes grey (the sky loses its blue).
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_player_grey_out.png"),
                                     [](const std::string& path) {
                                         const Png png(path);
                                         if (!png.Ok()) return false;
                                         int blue = 0;
                                         for (int y = 20; y < 120 && y < png.H(); y += 2)
                                             for (int x = 150; x < 490 && x < png.W(); x += 2) {
                                                 const uint32_t p = png.At(x, y);
                                                 blue += static_cast<int>(p & 0xFF) > static_cast<int>(p >> 16 & 0xFF) + 80;
                                             }
                                         return blue < 200;
                                     }));
    EXPECT_TRUE(ui.KeyTo(VK_DOWN, false));
    EndFlight(doc);
}

// A crash flashes the screen red step by step, each step shown, and the program answers all
// the while; then the flight ends. The aircraft is brought down to about 40 m above the sea
// first, so that the dive takes a second or two of the flight's time however fast the
// machine draws.
TEST_F(FlightPlayerWindow, ACrashFlashesTheScreenRed) {
    CFlyingDoc* doc = Fly(5);  // Jasta Patrol: a Fokker D VII at 1500 m
    ASSERT_NE(doc, nullptr);
    Aircraft* a = g_pOwnAircraft;
    ASSERT_NE(a, nullptr);
    TakeTheControls(*a);
    a->altitude = a->floorAltitude + 5000;
    // The stick forward until the aircraft hits the sea.
    ASSERT_TRUE(HoldUntil(VK_UP, [&] { return doc->phase() == CFlyingDoc::kOutcomeFlash; }, 240000))
        << "altitude " << a->altitude << " outcome " << doc->run().outcome;
    const std::string shot = CapturePath("flight_player_crash_flash.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shot, [](const std::string& path) {
        const Png png(path);
        if (!png.Ok()) return false;
        int red = 0, all = 0;
        for (int y = 0; y < png.H(); y += 4)
            for (int x = 0; x < png.W(); x += 4, ++all) {
                const uint32_t p = png.At(x, y);
                const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
                red += r > 120 && r > g + 60 && r > b + 60;
            }
        return red * 2 > all;
    }));
    EXPECT_TRUE(RunUntil(ui, [&] { return g_pCurrentDoc != doc || doc->state() != CFlyingDoc::kFlying; }, 30000));
    EXPECT_TRUE(RunUntil(ui, [] { return InRoom("Main Airfield"); }, 30000));
}

// F6: the medium window with the readouts in its margins, white values beside grey labels.
TEST_F(FlightPlayerWindow, F6ShowsTheReadoutsInTheMargins) {
    CFlyingDoc* doc = Fly(0, "[ScreenModes]\r\nLevelSettings=3\r\n");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ui.PressKey(VK_F1 + 5));
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewWindowLayout == 2; }, 10000));
    const int32_t left = g_ScreenLayout[kLayWindowLeft], right = left + g_ScreenLayout[kLayWindowWidth];
    const int32_t width = g_ScreenLayout[kLayScreenWidth];
    const int32_t top = g_ScreenLayout[kLayWindowTop] + g_ScreenLayout[kLayWindowHeight] - 4 * g_ScreenLayout[kLayCellHeight];
    const int32_t bottom = g_ScreenLayout[kLayWindowTop] + g_ScreenLayout[kLayWindowHeight];
    ASSERT_GT(left, 0);
    const std::string shot = CapturePath("flight_player_f6_readouts.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shot, [&](const std::string& path) {
        const Png png(path);
        if (!png.Ok() || png.W() < width) return false;
        int leftInk = 0, rightInk = 0;
        for (int y = top; y < bottom && y < png.H(); ++y) {
            for (int x = 0; x < left; ++x) leftInk += png.At(x, y) == 0xFFFFFFu;
            for (int x = right; x < width; ++x) rightInk += png.At(x, y) == 0xFFFFFFu;
        }
        return leftInk > 20 && rightInk > 20;
    }));
    EndFlight(doc);
}

// In the medium window a held Tab turns the tags from ranges to who flies the aircraft.
TEST_F(FlightPlayerWindow, F6WithTabHeldNamesTheTaggedAircraft) {
    CFlyingDoc* doc = Fly(0, "[ScreenModes]\r\nLevelSettings=3\r\n");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ui.PressKey(VK_F1 + 5));
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewWindowLayout == 2; }, 10000));
    EXPECT_FALSE(g_TagListScreen.tabHeld);
    ASSERT_TRUE(ui.KeyTo(VK_TAB, true));
    EXPECT_TRUE(RunUntil(ui, [] { return g_TagListScreen.tabHeld; }, 10000));
    ASSERT_TRUE(ui.KeyTo(VK_TAB, false));
    EXPECT_TRUE(RunUntil(ui, [] { return !g_TagListScreen.tabHeld; }, 10000));
    EndFlight(doc);
}

// F7: the full-screen layout shows the message lines and the typed line over the scene
// (FullText is on by default); F12 hides them.
TEST_F(FlightPlayerWindow, F7ShowsATypedMessage) {
    CFlyingDoc* doc = Fly(0, "[ScreenModes]\r\nLevelSettings=3\r\n");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ui.PressKey(VK_F1 + 6));
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewWindowLayout == 3; }, 10000));
    Tap(0xBF);
    Tap('H');
    Tap('I');
    const int32_t top = g_ScreenLayout[kLayInputTop], left = g_ScreenLayout[kLayInputLeft];
    const int32_t bottom = top + g_ScreenLayout[kLayCellHeight];
    auto ink = [&](const std::string& path) {
        const Png png(path);
        int n = 0;
        if (!png.Ok()) return -1;
        for (int y = top; y < bottom && y < png.H(); ++y)
            for (int x = left; x < left + 40 && x < png.W(); ++x) n += png.At(x, y) == 0xFFFFFFu;
        return n;
    };
    const std::string shot = CapturePath("flight_player_f7_typing.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shot, [&](const std::string& path) { return ink(path) > 15; }))
        << "typed line at " << left << "," << top;
    // F12: the text goes.
    ASSERT_TRUE(ui.PressKey(VK_F1 + 11));
    ASSERT_TRUE(RunUntil(ui, [] { return g_TextForced == 0; }, 5000));
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_player_f7_f12.png"),
                                     [&](const std::string& path) { return ink(path) == 0; }));
    Tap(VK_BACK);
    Tap(VK_BACK);
    Tap(VK_RETURN);
    EndFlight(doc);
}

// 'A' engages and releases the autopilot, and its lamp follows each time.
TEST_F(FlightPlayerWindow, TheAutopilotLampFollowsTheAutopilot) {
    CFlyingDoc* doc = Fly(0);
    ASSERT_NE(doc, nullptr);
    Aircraft* a = g_pOwnAircraft;
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(g_DashGaugeMask & (1u << 20)) << "the dash has its autopilot lamp";
    for (int i = 0; i < 3; ++i) {
        const int before = a->autopilotMode != 0;
        Tap('A');
        ASSERT_TRUE(RunUntil(ui, [&] { return (a->autopilotMode != 0) != before; }, 5000));
        EXPECT_TRUE(RunUntil(ui, [&] { return g_Dash.gauges[20].state == (a->autopilotMode != 0 ? 1 : 0); }, 5000))
            << "press " << i << ": lamp " << g_Dash.gauges[20].state;
    }
    EndFlight(doc);
}

// A keyboard macro by the keys that reach the program on an X desktop: Ctrl+Shift+F10
// starts the recorder, K becomes the trigger, A (the autopilot) is recorded, Ctrl+Shift+F10
// ends it; K then plays the A again. The same with Ctrl+Shift+F9 (no delays kept).
TEST_F(FlightPlayerWindow, CtrlShiftF10AndF9RecordAMacroThatItsTriggerPlays) {
    CFlyingDoc* doc = Fly(0);
    ASSERT_NE(doc, nullptr);
    Aircraft* a = g_pOwnAircraft;
    ASSERT_NE(a, nullptr);
    MacroResetAll();
    const auto chord = [&](UINT key) {
        EXPECT_TRUE(ui.KeyTo(VK_CONTROL, true));
        EXPECT_TRUE(ui.KeyTo(VK_SHIFT, true));
        Tap(key);
        EXPECT_TRUE(ui.KeyTo(VK_SHIFT, false));
        EXPECT_TRUE(ui.KeyTo(VK_CONTROL, false));
        ui.Process(40);
    };
    for (UINT recordKey : {UINT(VK_F1 + 9), UINT(VK_F1 + 8)}) {
        chord(recordKey);
        ASSERT_TRUE(RunUntil(ui, [] { return MacroRecording() && MacroIndicator() == 'R'; }, 5000));
        // The trigger, once the recorder asks for it; then the recorded key.
        ASSERT_TRUE(RunUntil(ui, [] { return MacroState() == 11; }, 5000)) << MacroState();
        Tap('K');
        ASSERT_TRUE(RunUntil(ui, [] { return MacroState() == 12; }, 5000)) << MacroState();
        const bool before = a->autopilotMode != 0;
        Tap('A');
        ASSERT_TRUE(RunUntil(ui, [&] { return (a->autopilotMode != 0) != before; }, 5000));
        chord(recordKey);
        ASSERT_TRUE(RunUntil(ui, [] { return !MacroRecording(); }, 5000)) << MacroState();
        ASSERT_EQ(g_Macros.size(), 1u);
        EXPECT_EQ(g_Macros[0].modifiers, 0);
        EXPECT_FALSE(g_Macros[0].events.empty());
        // The trigger plays it: the autopilot turns back.
        const bool recorded = a->autopilotMode != 0;
        Tap('K');
        EXPECT_TRUE(RunUntil(ui, [&] { return (a->autopilotMode != 0) != recorded && !MacroPlaying(); }, 10000))
            << "with " << (recordKey == VK_F1 + 9 ? "F10" : "F9");
    }
    MacroResetAll();
    EXPECT_TRUE(SaveMacros());  // the empty table takes the macro file away
    EndFlight(doc);
}

// F4: the outside view's eye stands behind the aircraft, not inside it; PgUp brings it
// nearer and PgDn takes it back.
TEST_F(FlightPlayerWindow, F4LooksAtTheAircraftFromBehindAndPgUpPgDnMoveTheCamera) {
    CFlyingDoc* doc = Fly(0);
    ASSERT_NE(doc, nullptr);
    Aircraft* a = g_pOwnAircraft;
    ASSERT_NE(a, nullptr);
    const auto eyeDistance = [&] {
        const double dx = double(g_Eye[0]) - a->fineX, dy = double(g_Eye[1]) - a->fineY,
                     dz = double(g_Eye[2]) - double(a->altitude) * 64 / 312;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    Tap(VK_F1 + 3);
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewState.cockpitView == 0; }, 5000));
    ASSERT_TRUE(RunUntil(ui, [&] { return eyeDistance() > 600; }, 5000)) << eyeDistance();
    const double far = eyeDistance();
    EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_player_f4_outside.png")));
    Tap(VK_PRIOR);
    ASSERT_TRUE(RunUntil(ui, [&] { return eyeDistance() < far * 0.9; }, 5000)) << eyeDistance() << " from " << far;
    Tap(VK_NEXT);
    ASSERT_TRUE(RunUntil(ui, [&] { return eyeDistance() > far * 0.9; }, 5000)) << eyeDistance() << " from " << far;
    EndFlight(doc);
}

// Over Calais starts on Hawkinge's runway: the engine started, full throttle, the stick
// back, and the Camel is in the air.
TEST_F(FlightPlayerWindow, OverCalaisTakesOffFromTheRunwayByTheKeys) {
    CFlyingDoc* doc = Fly(4);
    ASSERT_NE(doc, nullptr);
    Aircraft* a = g_pOwnAircraft;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, 15);
    EXPECT_NE(a->groundContact, 0) << "on the runway";
    EXPECT_LT(a->altitude - a->floorAltitude, 20 * 128);
    // Low over the ground, the zone tiles' scatter lies around the field.
    const auto scatterShown = [] {
        int shown = 0;
        for (int32_t i = 0; i < TRNL_GetScatterCellCount(); ++i)
            if (const ScatterCell* c = TRNL_GetScatterCell(i))
                for (const ScatterObject& o : c->objects) shown += o.state == 4;
        return shown;
    };
    EXPECT_TRUE(RunUntil(ui, [&] { return scatterShown() > 0; }, 10000)) << "no ground scatter: cells " << TRNL_GetScatterCellCount() << " world type 1 " << g_WorldType1
        << " zones " << g_ZoneMapLoaded << " detail " << std::hex << g_DetailFlags[size_t(std::clamp(g_DetailLevel, 0, 4))];
    TakeTheControls(*a);
    if (a->enginesRunning == 0) Tap('E');
    EXPECT_TRUE(RunUntil(ui, [&] { return a->enginesRunning != 0; }, 30000)) << "the engine runs";
    // The run and the lift-off with the stick held back.
    EXPECT_TRUE(HoldUntil(VK_DOWN, [&] { return a->groundContact == 0 && a->altitude - a->floorAltitude > 30 * 128; }, 120000))
        << "speed " << a->airspeed << " height " << (a->altitude - a->floorAltitude) / 128 << " engines " << a->enginesRunning;
    Tap(VK_F1 + 3);  // from outside: the field and the ground patches around it
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewState.cockpitView == 0; }, 5000));
    EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_player_climb_out.png")));
    EndFlight(doc);
}

// ---- what the player hears ----

// The space bar fires the player's guns at a computer aircraft of the other side held
// ahead on his gun line: it is hit, then shot down, and the screen says the kill was
// recorded; the flight's tallies hold one kill of the player's.
TEST_F(FlightPlayerWindow, TheSpaceBarShootsDownTheEnemyAircraftAhead) {
    CFlyingDoc* doc = Fly(0);
    ASSERT_NE(doc, nullptr);
    Aircraft* own = g_pOwnAircraft;
    ASSERT_NE(own, nullptr);
    Aircraft* enemy = nullptr;
    for (int s = 1; s < g_numAircraft && !enemy; ++s) {
        Aircraft* a = g_aircraft[size_t(s)];
        if (a && (a->flags & kAircraftInUse) && a->country != own->country && a->hitPoints > 0) enemy = a;
    }
    ASSERT_NE(enemy, nullptr) << "no enemy in the instant action";
    const int target = enemy->slot;
    const int kills = g_killTallies[1];
    // The other computer aircraft are kept far off, so that nothing but the own guns and the
    // kill's debris could touch the own aircraft, however long the firing takes.
    // Once it is down the wreck goes too: falling without power, it would lie in the own
    // aircraft's path, and how soon the own aircraft met it would depend on the run.
    auto keepOthersAway = [&] {
        for (int s = 1; s < g_numAircraft; ++s) {
            Aircraft* a = g_aircraft[size_t(s)];
            if (!a || !(a->flags & kAircraftInUse)) continue;
            if (s == target && a->hitPoints > 0) continue;
            a->fineX = own->fineX + 16 * 20000;
            a->posX = (a->fineX + 8) / 16;
        }
    };
    // Holds the enemy 150 units ahead on the gun line, flying the own aircraft's course.
    auto holdAhead = [&] {
        keepOthersAway();
        Aircraft& t = *g_aircraft[size_t(target)];
        if (!(t.flags & kAircraftInUse) || t.hitPoints <= 0) return;
        int16_t v[3] = {16000, 0, 0};
        RotateShortVector(&v[0], &v[1], &v[2], own->viewOrient);
        t.fineX = own->fineX + v[0] * 2400 / 16000;
        t.fineY = own->fineY + v[1] * 2400 / 16000;
        t.posX = (t.fineX + 8) / 16;
        t.posY = (t.fineY + 8) / 16;
        t.altitude = own->altitude + v[2] * 2400 / 16000 * 312 / 64;
        t.altitudeCoarse = t.altitude * 4 / 312;
        t.heading = own->heading;
        t.pitch = own->pitch;
        t.bank = own->bank;
    };
    auto killShown = [] {
        for (int i = 0; i < 3; ++i)
            if (VisibleMessageLine(i).find("A kill has been recorded.") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(ui.KeyTo(VK_SPACE, true));
    // Hit first: the picture with the tracers and the damaged aircraft ahead.
    EXPECT_TRUE(RunUntil(ui, [&] { holdAhead(); return g_aircraft[size_t(target)]->hitPoints < 84; }, 30000));
    ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_player_guns_hit.png"));
    const bool down = RunUntil(ui, [&] { holdAhead(); return killShown(); }, 60000);
    EXPECT_TRUE(ui.KeyTo(VK_SPACE, false));
    ui.Process(40);
    EXPECT_TRUE(down) << "hit points " << g_aircraft[size_t(target)]->hitPoints << " | " << VisibleMessageLine(0) << "|"
                      << VisibleMessageLine(1) << "|" << VisibleMessageLine(2);
    EXPECT_EQ(g_aircraft[size_t(target)]->hitPoints, 0);
    EXPECT_EQ(g_killTallies[1], kills + 1);
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_player_guns_kill.png"),
                                     WxUi::ImageHasContent));
    // The flight goes on, the own aircraft unharmed; the flash of the kill has faded.
    RunUntil(ui, [&] { keepOthersAway(); return false; }, 2000);
    EXPECT_TRUE(doc->run().Running());
    EXPECT_EQ(own->hitPoints, 84);
    ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_player_guns_after.png"));
    EndFlight(doc);
}

struct HeardWindow : FlightPlayerWindow {
    void SetUp() override {
        out = (audioDir.path() / "device.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    }
    void TearDown() override {
        FlightPlayerWindow::TearDown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::uintmax_t Size() { return testsupport::DiskAudioFileSize(out); }
    // The level of what the device plays next: `bytes` more written, then measured.
    double Listen(std::uintmax_t bytes) {
        const std::uintmax_t from = Size();
        EXPECT_TRUE(RunUntil(ui, [&] { return Size() >= from + bytes; }, 60000));
        return testsupport::SampleLevelDb(testsupport::ReadDiskAudioSamples(out, from));
    }
    testsupport::TempDir audioDir;
    std::string out;
};

// At the default volumes the Main Airfield's music is heard within 12 dB of the flight's
// engine; one's own guns, firing, raise the level over the engine's.
TEST_F(HeardWindow, TheRoomsMusicAndOnesOwnGunsAreHeard) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=0\r\n"));
    constexpr std::uintmax_t kStretch = 4 * 22050 * 2;  // about two seconds of 16-bit stereo
    const double music = Listen(kStretch);
    CFlyingDoc* doc = FlyInstantAction(60);
    ASSERT_NE(doc, nullptr);
    const double engine = Listen(kStretch);
    EXPECT_TRUE(ui.KeyTo(VK_SPACE, true));
    const double guns = Listen(kStretch / 2);
    EXPECT_TRUE(ui.KeyTo(VK_SPACE, false));
    std::printf("levels: music %.1f dBFS, engine %.1f dBFS, engine and guns %.1f dBFS\n", music, engine, guns);
    EXPECT_GT(engine, -60.0);
    EXPECT_LT(std::abs(music - engine), 12.0);
    EXPECT_GT(guns, engine + 1.0);
    EndFlight(doc);
}

}  // namespace

// Shift with the arrows and with Home, End, PgUp and PgDn looks the way the key lies, and
// the scene turns with the cockpit art: the art view of that side, and the camera turned
// from the view ahead by the view's angle (counterclockwise seen from above is to the left).
TEST_F(FlightPlayerWindow, TheViewKeysLookTheWayTheyPointAndTheSceneTurnsWithTheArt) {
    CFlyingDoc* doc = Fly(0);
    ASSERT_NE(doc, nullptr);
    const auto yaw = [] { return std::atan2(double(g_Camera.cameraMatrix[1]), double(g_Camera.cameraMatrix[0])) * 180 / M_PI; };
    struct Case {
        UINT key;
        int artView;  // FORW 0, RGHT 1, BACK 2, LEFT 3, BLNR 6, BLNL 7, FLFT 21, FRGT 22
        double turn;  // degrees
    };
    const Case cases[] = {{VK_LEFT, 3, 90},   {VK_RIGHT, 1, -90}, {VK_DOWN, 2, 180}, {VK_HOME, 21, 45},
                          {VK_PRIOR, 22, -45}, {VK_END, 7, 135},  {VK_NEXT, 6, -135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artView);
        ui.Process(100);
        ASSERT_EQ(g_WantedArtView, 0) << "ahead between the keys";
        const double ahead = yaw();
        EXPECT_TRUE(ui.KeyTo(VK_SHIFT, true));
        EXPECT_TRUE(ui.KeyTo(c.key, true));
        EXPECT_TRUE(RunUntil(ui, [&] { return g_WantedArtView == c.artView; }, 5000)) << "art " << g_WantedArtView;
        ui.Process(100);
        const double turned = std::remainder(yaw() - ahead - c.turn, 360.0);
        EXPECT_LT(std::fabs(turned), 5.0) << "the camera turned " << yaw() - ahead;
        EXPECT_TRUE(ui.KeyTo(c.key, false));
        EXPECT_TRUE(ui.KeyTo(VK_SHIFT, false));
        EXPECT_TRUE(RunUntil(ui, [] { return g_WantedArtView == 0; }, 5000));
    }
    // Shift+Up looks straight up (UPWD, 5).
    EXPECT_TRUE(ui.KeyTo(VK_SHIFT, true));
    EXPECT_TRUE(ui.KeyTo(VK_UP, true));
    EXPECT_TRUE(RunUntil(ui, [] { return g_WantedArtView == 5; }, 5000)) << "art " << g_WantedArtView;
    ui.Process(100);
    EXPECT_GT(g_Camera.cameraMatrix[2], 15000) << "looking up";
    EXPECT_TRUE(ui.KeyTo(VK_UP, false));
    EXPECT_TRUE(ui.KeyTo(VK_SHIFT, false));
    EndFlight(doc);
}

// A line the codec cannot send (a local flight's line in a mode whose header has no place on
// it) is told in the flight's message area.
TEST_F(FlightPlayerWindow, TheLineCodecsMessageShowsInTheFlight) {
    CFlyingDoc* doc = Fly(0);
    ASSERT_NE(doc, nullptr);
    const PktLink link = g_PktLink;
    const int mode = g_PktMode;
    const PktWriteCursor cursor = g_PktWriteCursor;
    const int32_t reserved = g_PktReservedBlock;
    char line[64] = {};
    PktSetLink(PktLink::HeadToHead);
    PktSetMode(2);
    PktSetWriteBuffer(line, sizeof line);
    PktBeginFrame();
    PktEndFrame(1, 2, 0);
    PktSetMode(mode);
    PktSetLink(link);
    g_PktWriteCursor = cursor;
    g_PktReservedBlock = reserved;
    EXPECT_TRUE(RunUntil(ui, [] {
        for (int i = 0; i < 3; ++i)
            if (VisibleMessageLine(i).rfind("Illegal send_buffer", 0) == 0) return true;
        return false;
    }, 3000)) << VisibleMessageLine(0) << "|" << VisibleMessageLine(1) << "|" << VisibleMessageLine(2);
    EndFlight(doc);
}

// A bomb released in an offline flight goes into the film recorded by Ctrl+R (the weapons'
// film hook the program installs).
TEST_F(FlightPlayerWindow, ABombReleasedWhileFilmingGoesIntoTheFilm) {
    CFlyingDoc* doc = Fly(0);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(ui.KeyTo(VK_CONTROL, true));
    Tap('R');
    EXPECT_TRUE(ui.KeyTo(VK_CONTROL, false));
    ASSERT_TRUE(RunUntil(ui, [] { return g_Film.recording; }, 5000));
    const std::string film = platform::ToHostPath(g_Film.path);
    WHooks().FilmBomb(160000, 320000, 16000, 900, -10, 450, int32_t(g_gameTick), int32_t(g_gameTick + 600));
    stop_film_recording();
    std::FILE* f = std::fopen(film.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    FilmHead head;
    ASSERT_TRUE(FilmReadHead(f, &head));
    auto r = std::make_unique<FilmRecord>();
    int bombs = 0;
    while (FilmReadRecord(f, r.get(), -1, 0) != kFilmError && r->kind != kFilmEnd) bombs += r->kind == kFilmBomb;
    std::fclose(f);
    EXPECT_EQ(bombs, 1);
    // The flight's end offers the film for a name: not kept.
    ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDCANCEL); });
    EndFlight(doc);
}
