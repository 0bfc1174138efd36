/*
 * Drives CFlyingDoc through whole flights without a window or real hardware, one Heartbeat per
 * step, and checks what it asks of its services and leaves in the program's globals. The fixture
 * registers a recording service object, and its Make() swaps the document's clocks for plain
 * counters, so a test decides when time passes. Most tests first run the heartbeats that enter the
 * flight and finish both fades, then act on the running flight. Flight, film, stream and error
 * state is global, so tests set what they rely on and put back what could reach the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/flight_glue.h"
#include "frontend/flying_doc.h"
#include "net/host_message.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_model.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/flight_rig.h"

namespace {

// Records what the document asks for and answers from plain fields. A test changes a field between
// heartbeats to change what the next one sees. The defaults give palette fades, an offline flight
// and no keyboard.
struct FakeServices : FlyingDocServices {
    std::vector<std::string> calls;
    std::vector<int> fadeOut, fadeIn;
    std::vector<std::string> pictures;
    uint32_t volume = 77;
    // Starts at a value no test expects, so a 0 read later shows that the document really wrote
    // silence.
    uint32_t volumeSet = 999;
    bool hardware = false;
    bool esc = false;
    bool showable = true;
    bool headToHead = false;
    bool connected = false;

    void Note(const std::string& s) { calls.push_back(s); }
    // Stands in for flight set-up: one plane in slot 0, airborne with its engine running, so that
    // nothing ends the flight before the test does. The run is entered at the current g_gameTick.
    void EnterFlight(FlightRun& run, FlightCommands& commands) override {
        Note("enter");
        FlightModeInput in;
        in.headToHead = headToHead;
        in.connected = connected;
        run.EnterFlight(in, g_gameTick);
        commands.offline = !headToHead;
        commands.headToHead = headToHead;
        g_curPlaneType = 2;
        g_curCountry = 1;
        g_curStation = 0;
        CreatePlaneSlot(0, 0, 1);
        g_numAircraft = 1;
        Aircraft& a = *g_aircraft[0];
        a.altitude = 1000 * 128;
        a.airspeed = 5000;
        a.enginesRunning = 1;
        a.groundContact = 0;
    }
    bool Hardware() override { return hardware; }
    // Steps are kept apart by direction, so each list shows the order within one fade but not how
    // the two fades interleave.
    void FadeScreenPalette(int percent, bool out) override {
        (out ? fadeOut : fadeIn).push_back(percent);
    }
    void CurtainClose(uint32_t ms) override { Note("close " + std::to_string(ms)); }
    void CurtainOpen(uint32_t ms) override { Note("open " + std::to_string(ms)); }
    void CurtainFrame(uint32_t elapsed) override { curtainFrames.push_back(elapsed); }
    std::vector<uint32_t> curtainFrames;
    void SetCursor(int r) override { Note("cursor " + std::to_string(r)); }
    void DrawFrame() override { Note("draw"); }
    FlightKeyboard* Keyboard() override { return keyboard; }
    FlightKeyboard* keyboard = nullptr;
    void PausedFrame() override { Note("paused frame"); }
    int MaxShake() override { return 10; }
    void FirstFrameStart(FlightRun&) override { Note("first frame"); }
    uint32_t DigitalVolume() override { return volume; }
    void SetDigitalVolume(uint32_t v) override { volumeSet = v; }
    bool EscapeDown() override { return esc; }
    // Notes the name before answering, so a picture that cannot be opened still counts as asked
    // for.
    bool ShowPicture(const std::string& name) override {
        pictures.push_back(name);
        return showable;
    }
    void LeaveFlight() override { Note("leave"); }
    void Shutdown3D() override { Note("shutdown"); }
    void StopSounds() override { Note("stop sounds"); }
    void StopFlightSounds() override { Note("stop flight sounds"); }
    // Tells only that a call was made at some time since the record was last emptied, not how
    // often or in what order.
    bool Has(const std::string& s) const {
        for (const std::string& c : calls)
            if (c == s) return true;
        return false;
    }
};

// Holds the sandbox, rig, services and clocks as members, so they outlive a document made inside a
// test body. The clock functions handed to the document point back into this object and depend on
// that.
struct FlyingDocFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    FlightRig rig;
    FakeServices svc;
    uint32_t tick = 1000;   // the simulation's game clock
    uint32_t fadeTick = 0;  // the game clock the fades read
    uint32_t ms = 0;
    // Goes up each time the flight run reads its clock, which is how the tests tell a simulated
    // frame from a heartbeat that only fades or waits.
    int simTicks = 0;

    void SetUp() override {
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        SetFlyingDocServices(&svc);
        PktResetStream();
    }
    void TearDown() override { SetFlyingDocServices(nullptr); }
    // Replaces the three clocks before OnNewDocument, so the document never starts on real time.
    // The simulation and fade clocks move on by one at every read, while the stopwatch stands
    // still until a test changes ms.
    std::unique_ptr<CFlyingDoc> Make() {
        auto doc = std::make_unique<CFlyingDoc>();
        doc->run().clock = [this] {
            ++simTicks;
            return ++tick;
        };
        doc->gameClock = [this] { return ++fadeTick; };
        doc->msClock = [this] { return ms; };
        EXPECT_TRUE(doc->OnNewDocument());
        return doc;
    }
};

// Kept at namespace scope because the message handler is a plain function that cannot capture a
// test's locals. The test that uses it empties it first.
std::vector<std::string> lines;
void CaptureLine(const char* text, int) { lines.emplace_back(text); }

// Follows one palette-faded flight from entry to end. Heartbeat 1 enters, the next 21 fade out and
// the last of those also simulates the first frame, then 21 more fade in.
TEST_F(FlyingDocFixture, FadesAreStepsOfLaterHeartbeatsAndTheFlightWaitsForThem) {
    g_User.SetTagBias('e');
    g_User.SetMaxTagged(7);
    lines.clear();
    SetAddMessageLineHandler(CaptureLine);
    std::vector<std::string> sent;
    bool connected = false;
    // Both functions capture locals by reference: setting connected later opens the path for the
    // second flight, and the path must be cleared before the test returns.
    SetHostSendPath([&] { return connected; }, [&](std::string_view t) { sent.emplace_back(t); });
    auto doc = Make();
    EXPECT_EQ(g_pCurrentDoc, doc.get());
    EXPECT_EQ(doc->savedDigitalVolume(), 77u);
    EXPECT_EQ(svc.volumeSet, 0u);  // silent while the flight is set up
    doc->Heartbeat();
    EXPECT_TRUE(sent.empty());  // not connected: the host hears nothing
    EXPECT_TRUE(svc.Has("enter"));
    EXPECT_EQ(doc->state(), CFlyingDoc::kFlying);
    EXPECT_TRUE(doc->run().Running());
    // The fade-out: one step per heartbeat, nothing simulated meanwhile.
    for (int i = 0; i < 20; ++i) doc->Heartbeat();
    EXPECT_EQ(doc->phase(), CFlyingDoc::kFadeOut);
    EXPECT_EQ(simTicks, 0);
    doc->Heartbeat();  // the last step, then the first frame
    // 0 to 100 in steps of 5 makes 21 values. After 20 fade heartbeats the level is 95, so the
    // phase is still the fade-out and the 21st heartbeat finishes it.
    std::vector<int> want;
    for (int p = 0; p <= 100; p += 5) want.push_back(p);
    EXPECT_EQ(svc.fadeOut, want);
    EXPECT_EQ(simTicks, 1);
    EXPECT_EQ(doc->phase(), CFlyingDoc::kFadeIn);
    EXPECT_TRUE(svc.Has("cursor 172"));
    for (int i = 0; i < 21; ++i) doc->Heartbeat();
    EXPECT_EQ(svc.fadeIn, want);
    // The count is still 1, so the fade-in runs over the first frame without simulating another.
    EXPECT_EQ(simTicks, 1);
    EXPECT_EQ(doc->phase(), CFlyingDoc::kNone);
    EXPECT_EQ(svc.volumeSet, 77u);  // the volume is back after the fade-in
    EXPECT_TRUE(svc.Has("first frame"));
    EXPECT_EQ(doc->commands().view.tagMode, 2);  // the tag bias 'e' applied
    EXPECT_EQ(doc->commands().view.maxTagged, 7);
    EXPECT_EQ(lines, (std::vector<std::string>{"Press F1 to view flight keys and commands."}));
    for (int i = 0; i < 5; ++i) doc->Heartbeat();
    // One tick from the first frame plus five from these heartbeats makes 6.
    EXPECT_EQ(simTicks, 6);
    // The end offline without a mission: no picture, the switch to the offline front end
    // at once.
    doc->run().EndOfFlight(0);
    // EndOfFlight only marks the run as over; the document acts on it in its next heartbeat.
    doc->Heartbeat();
    EXPECT_EQ(doc->state(), CFlyingDoc::kEnded);
    EXPECT_TRUE(svc.pictures.empty());
    EXPECT_TRUE(svc.Has("leave"));
    EXPECT_TRUE(svc.Has("shutdown"));
    EXPECT_EQ(g_System.GetRunMode(), kDocOffline);
    EXPECT_EQ(g_pCurrentDoc, nullptr);
    // The general sound stop belongs to the document's destruction, not to the end of the flight.
    doc.reset();
    EXPECT_TRUE(svc.Has("stop sounds"));
    SetAddMessageLineHandler(nullptr);
    // Connected: the movement message (3,1) goes out when the flight is entered.
    connected = true;
    doc = Make();
    doc->Heartbeat();
    ASSERT_EQ(sent.size(), 1u);
    // Builds a reference message with the same id and sends it down the same path, so it lands in
    // sent as the second entry and can be compared with what the document sent.
    CHostMessage movement;
    movement.Begin(0);
    movement.PutMessageId(CHostMsgId(3, 1));
    ASSERT_TRUE(SendHostMessage(movement));
    ASSERT_EQ(sent.size(), 2u);
    // The same id and no further fields (the sequence and checksum differ).
    EXPECT_EQ(sent[0].size(), sent[1].size());
    EXPECT_EQ(sent[0].substr(2, 2), sent[1].substr(2, 2));
    ClearHostSendPath();
    doc->run().EndOfFlight(0);
}

// With hardware curtains the stopwatch decides, not the number of heartbeats. Closing runs from 0
// to 3000 and opening from 3000 to 6000; 2999 and 5999 are still inside their fades, and the
// heartbeat that ends the closing also starts the opening.
TEST_F(FlyingDocFixture, HardwareCurtainsRunByTheStopwatch) {
    svc.hardware = true;
    auto doc = Make();
    doc->Heartbeat();
    doc->Heartbeat();
    EXPECT_TRUE(svc.Has("close 3000"));
    ms = 2999;
    doc->Heartbeat();
    EXPECT_EQ(doc->phase(), CFlyingDoc::kFadeOut);
    ms = 3000;
    doc->Heartbeat();
    EXPECT_EQ(doc->phase(), CFlyingDoc::kFadeIn);
    EXPECT_TRUE(svc.Has("open 3000"));
    // Each heartbeat of a fade draws the curtain as far as it has come, its end included.
    ASSERT_GE(svc.curtainFrames.size(), 2u);
    EXPECT_EQ(svc.curtainFrames[svc.curtainFrames.size() - 2], 2999u);
    EXPECT_EQ(svc.curtainFrames.back(), 3000u);
    ms = 5999;
    doc->Heartbeat();
    EXPECT_EQ(doc->phase(), CFlyingDoc::kFadeIn);
    ms = 6000;
    doc->Heartbeat();
    EXPECT_EQ(doc->phase(), CFlyingDoc::kNone);
    // Curtains replace the palette fade altogether.
    EXPECT_TRUE(svc.fadeOut.empty());
}

// Runs a head to head flight to a shot-down ending for each case, because an offline flight
// without a mission shows no picture at all.
TEST_F(FlyingDocFixture, PostFlightPictureHoldsThreeSecondsOrUntilEsc) {
    struct Case {
        bool setting, showable, esc;
        uint32_t releaseMs;  // the stopwatch when the hold ends
    };
    const Case cases[] = {
        {true, true, false, 3000},
        {true, true, true, 0},      // ESC held: no wait
        {true, false, false, 0},    // the picture cannot be opened: none
        {false, true, false, 0},    // ShowPostFlightScreen 0: none
    };
    for (const Case& c : cases) {
        // Assigning over the object empties the last case's records but keeps its address, so the
        // pointer registered in SetUp stays good.
        svc = FakeServices{};
        svc.headToHead = true;
        svc.showable = c.showable;
        g_System.GetProfile().WriteProfileInt("Skyrend", "ShowPostFlightScreen", c.setting ? 1 : 0);
        g_System.SetNextDocument(kDocFlight);
        ms = 1000;
        auto doc = Make();
        svc.hardware = true;  // quick fades
        // Four heartbeats reach normal flight: enter, begin closing, turn to opening at +3000,
        // finish at +6000.
        doc->Heartbeat();
        doc->Heartbeat();
        ms += 3000;
        doc->Heartbeat();
        ms += 3000;
        doc->Heartbeat();
        ASSERT_EQ(doc->phase(), CFlyingDoc::kNone);
        doc->run().EndOfFlight(kOutcomeShotDown);
        doc->Heartbeat();
        EXPECT_EQ(doc->state(), CFlyingDoc::kEnded);
        // The flight's sounds and forces stop with its end, before the picture holds.
        EXPECT_TRUE(svc.Has("stop flight sounds"));
        EXPECT_FALSE(svc.Has("stop sounds"));
        // The setting alone decides whether a picture is asked for. The case that cannot be opened
        // still records one name, since the refusal comes after the request.
        if (c.setting) {
            ASSERT_EQ(svc.pictures.size(), 1u);
            // Only the first seven characters are fixed here; the rest of the name is left open.
            EXPECT_EQ(svc.pictures[0].substr(0, 7), "shotdwn");
        } else {
            EXPECT_TRUE(svc.pictures.empty());
        }
        EXPECT_EQ(g_System.GetRunMode(), kDocOffline);  // head to head goes back offline
        if (c.releaseMs) {
            EXPECT_EQ(g_pCurrentDoc, doc.get());
            EXPECT_FALSE(svc.Has("shutdown"));
            // The stopwatch stood at 7000 when the flight ended, so the picture must still hold at
            // 9999 and let go at 10000.
            ms += c.releaseMs - 1;
            doc->Heartbeat();
            EXPECT_FALSE(svc.Has("shutdown"));
            ms += 1;
        }
        // ESC is set only after the ending heartbeat, so it is the following heartbeat that has to
        // notice it and cut the hold short.
        svc.esc = c.esc;
        doc->Heartbeat();
        EXPECT_TRUE(svc.Has("shutdown"));
        EXPECT_EQ(g_pCurrentDoc, nullptr);
    }
}

// A problem with the cockpit art must stop the run with its own outcome by the time the first
// frame is done.
TEST_F(FlyingDocFixture, CockpitArtProblemEndsTheFlight) {
    struct ArtServices : FakeServices {
        bool CockpitArtProblem() override { return true; }
    };
    ArtServices art;
    SetFlyingDocServices(&art);
    svc.hardware = true;
    auto doc = Make();
    doc->Heartbeat();
    // The palette fade-out needs 21 heartbeats, so 30 is enough to get past the first frame, and
    // the bound keeps a document that never reaches the fade-in from hanging the test.
    for (int i = 0; i < 30 && doc->phase() != CFlyingDoc::kFadeIn; ++i) doc->Heartbeat();
    EXPECT_FALSE(doc->run().Running());
    EXPECT_EQ(doc->run().outcome, kOutcomeCockpitArt);
}

}  // namespace

#include "films/film_recorder.h"
#include "frontend/flight_glue.h"
#include "render/camera.h"

namespace {

TEST_F(FlyingDocFixture, FilmCameraKeyPausesResumesAndStartsFilms) {
    reset_film_module();
    FlightCommandGlue glue;
    glue.FilmCameraKey();
    ASSERT_TRUE(g_Film.recording) << g_Film.path;
    const std::string first = g_Film.path;
    // Pausing clears recording but leaves started set; that pair is what lets the next press
    // resume the same path instead of opening a new film.
    glue.FilmCameraKey();
    EXPECT_FALSE(g_Film.recording);
    EXPECT_TRUE(g_Film.started);
    glue.FilmCameraKey();
    EXPECT_TRUE(g_Film.recording);
    EXPECT_EQ(g_Film.path, first);  // resumed, not a new film
    glue.NewFilm();
    EXPECT_TRUE(g_Film.recording);
    EXPECT_NE(g_Film.path, first);
    stop_film_recording();
    reset_film_module();
}

// Actions change only the command object's view; ApplyFlightView then carries it to the camera
// globals, so each check follows an apply. No document is needed here.
TEST_F(FlyingDocFixture, CommandsReachTheCameraInputs) {
    FlightCommandGlue glue;
    FlightCommands cmd;
    cmd.SetSeams(&glue);
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    a.posX = 1234;
    a.posY = 5678;
    g_ViewState = ViewState{};
    cmd.DoFlightAction(0, 0, 71);
    ApplyFlightView(cmd.view);
    // The camera counts world units (16 to a unit of the aircraft's position), one map step up.
    EXPECT_EQ(g_ViewState.mapView, 1);
    // Position 1234 becomes 19744 world units and 5678 becomes 90848.
    EXPECT_EQ(g_ViewState.mapCentreX, 1234 * 16);
    EXPECT_EQ(g_ViewState.mapCentreY, 5678 * 16);
    EXPECT_EQ(g_ViewState.mapHeight, cmd.view.mapStep * 16);
    cmd.DoFlightAction(0, 0, 5);
    ApplyFlightView(cmd.view);
    // In the map view action 5 shifts the centre by one map step along x. The step is added before
    // scaling by 16, so it counts in aircraft units.
    EXPECT_EQ(g_ViewState.mapCentreX, (1234 + cmd.view.mapStep) * 16);
    cmd.DoFlightAction(0, 0, 71);
    cmd.DoFlightAction(0, 0, 6);
    cmd.DoFlightAction(0, 0, 51);
    ApplyFlightView(cmd.view);
    EXPECT_EQ(g_ViewState.mapView, 0);
    EXPECT_EQ(g_ViewState.viewDirection, 3);
    EXPECT_EQ(g_ViewState.cockpitView, 0);
    // The profile keeps the toggled settings.
    const int names = g_User.GetShowLongNames();
    cmd.DoLetterCommand('o', "l");
    EXPECT_EQ(g_User.GetShowLongNames(), names ? 0 : 1);
    // Starts from a known rate so that the two presses can be followed: 100 to 200 and back to
    // 100.
    g_User.SetMinFPS(100);
    cmd.DoLetterCommand('o', "m");
    EXPECT_EQ(g_User.GetMinFPS(), 200);
    cmd.DoLetterCommand('o', "m");
    EXPECT_EQ(g_User.GetMinFPS(), 100);
}

}  // namespace

#include <filesystem>

namespace {

// The typed argument tries to climb out of the directory, yet the file must appear under its fixed
// name in the program directory.
TEST_F(FlyingDocFixture, SnapshotCommandWritesIntoTheProgramDirectory) {
    auto doc = Make();
    doc->Heartbeat();
    doc->commands().ParseTypedLine("i ../../escape");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(box.ProgramHost()) / "invisi.log"))
        << box.ProgramHost();
    doc->run().EndOfFlight(0);
}

}  // namespace

namespace {

TEST_F(FlyingDocFixture, PausedOfflineFlightDrawsButDoesNotTick) {
    auto doc = Make();
    svc.hardware = true;
    doc->Heartbeat();
    doc->Heartbeat();
    ms += 3000;
    doc->Heartbeat();
    ms += 3000;
    doc->Heartbeat();
    ASSERT_EQ(doc->phase(), CFlyingDoc::kNone);
    // The pause key, read as a frame's key: the flight stops, its keys are still read.
    struct PauseKey : FlightKeyboard {
        int presses = 0;
        bool KeysPending() override { return presses > 0; }
        // Each call uses up one press, so setting presses to 1 gives the flight exactly one key.
        // Scan code 25 is bound to action 54, the pause.
        bool NextKey(int* ch, int* scan) override {
            --presses;
            *ch = 'p';
            *scan = 25;
            return true;
        }
        bool KeyHeld(int) override { return false; }
        int Modifiers() override { return 0; }
        int LookupKeyBinding(int scan, int) override { return scan == 25 ? 54 : 0; }
    } key;
    svc.keyboard = &key;
    const int before = simTicks;
    key.presses = 1;
    doc->Heartbeat();
    EXPECT_TRUE(doc->commands().view.paused);
    const int paused = simTicks;
    doc->Heartbeat();
    doc->Heartbeat();
    EXPECT_EQ(simTicks, paused);
    // The heartbeat that reads the pause key still simulates its own tick; only the later ones
    // stand still.
    EXPECT_EQ(paused, before + 1);
    EXPECT_TRUE(svc.Has("paused frame"));
    key.presses = 1;
    doc->Heartbeat();  // the paused frame reads the key that resumes
    EXPECT_FALSE(doc->commands().view.paused);
    // Counted after the resuming heartbeat, so the test does not fix whether that heartbeat itself
    // ticks, only that the next one does.
    const int resumed = simTicks;
    doc->Heartbeat();
    EXPECT_EQ(simTicks, resumed + 1);
    // The key object was declared after doc and is destroyed before it, so the document must lose
    // the pointer first. The paused clock is global and is released for later tests.
    svc.keyboard = nullptr;
    SetClockPaused(0);
    doc->run().EndOfFlight(0);
}

TEST_F(FlyingDocFixture, AnUnconsciousPilotLosesTheKeyboard) {
    struct Unconscious : FakeServices {
        bool out = false;
        bool BlackedOut() override { return out; }
    } svc2;
    SetFlyingDocServices(&svc2);
    auto doc = Make();
    svc2.hardware = true;
    // Four heartbeats 3000 ms apart are enough for the entry and both curtains.
    for (int i = 0; i < 4; ++i) {
        doc->Heartbeat();
        ms += 3000;
    }
    ASSERT_EQ(doc->phase(), CFlyingDoc::kNone);
    // The pause key queued, and the stick-left key held (a held command).
    struct Keys : FlightKeyboard {
        int presses = 0;
        bool stickHeld = false;
        bool KeysPending() override { return presses > 0; }
        bool NextKey(int* ch, int* scan) override {
            --presses;
            *ch = 'p';
            *scan = 25;
            return true;
        }
        bool KeyHeld(int scan) override { return stickHeld && scan == 75; }
        int Modifiers() override { return 0; }
        // The 0x80 bit makes scan code 75 a held command, number 14, which stays active while
        // KeyHeld says so; scan code 25 gives the ordinary action 54, which acts once per key
        // read.
        int LookupKeyBinding(int scan, int) override { return scan == 25 ? 54 : scan == 75 ? 0x80 | 14 : 0; }
    } keys;
    svc2.keyboard = &keys;
    keys.stickHeld = true;
    doc->Heartbeat();
    ASSERT_TRUE(doc->commands().held.Active(14));
    // Blacked out: the key typed is read and lost, the held command let go.
    svc2.out = true;
    keys.presses = 1;
    doc->Heartbeat();
    // The queue must be drained during the blackout; a key left in it would pause the flight on
    // waking.
    EXPECT_EQ(keys.presses, 0);
    EXPECT_FALSE(doc->commands().view.paused);
    EXPECT_FALSE(doc->commands().held.Active(14));
    // Awake: the keyboard works again.
    svc2.out = false;
    keys.presses = 1;
    doc->Heartbeat();
    EXPECT_TRUE(doc->commands().view.paused);
    // The stick key was down all along, so its command comes back without a new press.
    EXPECT_TRUE(doc->commands().held.Active(14));
    svc2.keyboard = nullptr;
    SetClockPaused(0);
    doc->run().EndOfFlight(0);
    // Puts the fixture's services back before svc2 goes out of scope; they outlive doc, whose
    // destruction still calls on its services.
    SetFlyingDocServices(&svc);
}

// The strength is MaxShake, here 10, times a cosine that falls from 1 to 0 over 120 ticks, with a
// jitter of one either way. The bounds allow for the jitter, and from tick 120 the result is
// exactly 0.
TEST_F(FlyingDocFixture, ExplosionShakeFadesOverTwoSeconds) {
    auto doc = Make();
    struct Case {
        uint32_t last, now;
        int lo, hi;
    };
    const Case cases[] = {
        {0, 50, 0, 0},        // no explosion yet
        {1000, 1000, 9, 11},  // 10 x cos 0, plus -1..1
        {1000, 1060, 6, 8},   // 10 x cos 0.785 = 7
        {1000, 1119, -1, 1},  // 10 x cos 1.558 = 0
        {1000, 1120, 0, 0},   // over
    };
    for (const Case& c : cases) {
        // Both ticks are set by hand and no heartbeat runs, so the result depends on their
        // difference alone, apart from the jitter.
        g_lastExplosionTick = c.last;
        g_gameTick = c.now;
        const int v = doc->ExplosionBuffet();
        EXPECT_GE(v, c.lo) << c.now;
        EXPECT_LE(v, c.hi) << c.now;
    }
    g_lastExplosionTick = 0;
}

}  // namespace

#include "testsupport/headless_ui.h"

namespace {

// A lag report sent to the main frame must reach the current document while the flight runs, and
// must have no effect once that document is gone.
TEST_F(FlyingDocFixture, TheMainFramesLinkChecksReachTheFlightWhileItRuns) {
    HeadlessUi ui;
    CMainFrame frame;
    ASSERT_TRUE(frame.Create("Skyrend III"));
    g_System.SetNextDocument(kDocFlight);
    int16_t limits[55] = {};
    limits[0] = 1;  // a single send delay of 1 or more starts the countdown
    limits[1] = 5;
    frame.SetLagLimits(limits);
    {
        // The inner scope destroys the document before the second report is sent.
        auto doc = Make();
        doc->Heartbeat();
        ASSERT_TRUE(doc->run().Running());
        PktResetStream();
        frame.SendMessage(kMsgSendLagReport, 0, MAKELPARAM(3, 3));
        EXPECT_TRUE(FlightGunsSilenced());  // the countdown runs: the guns are silent
        doc->run().EndOfFlight(0);
    }
    // Gone with the document.
    PktResetStream();
    // The stream was reset just before, so silent guns here could only come from this report and
    // not from the earlier countdown.
    frame.SendMessage(kMsgSendLagReport, 0, MAKELPARAM(3, 3));
    EXPECT_FALSE(FlightGunsSilenced());
}

}  // namespace

#include <deque>

namespace {

// Sorts head to head traffic by sender and first byte: text led by the escape byte goes to the
// host input, other data to the voice output, and messages from sender 0 or with no data reach
// neither.
TEST_F(FlyingDocFixture, PeerMessagesSplitIntoHostTextAndVoice) {
    struct PeerServices : FakeServices {
        std::deque<std::pair<int, std::string>> inbox;
        std::vector<std::string> voice;
        bool ReceivePeerMessage(int* sender, std::string* data) override {
            if (inbox.empty()) return false;
            *sender = inbox.front().first;
            *data = inbox.front().second;
            inbox.pop_front();
            return true;
        }
        void PeerVoice(const std::string& d) override { voice.push_back(d); }
    } peer;
    peer.headToHead = true;
    peer.hardware = true;
    SetFlyingDocServices(&peer);
    HeadlessUi ui;
    CMainFrame frame;
    ASSERT_TRUE(frame.Create("Skyrend III"));
    // The host input is global and must start empty, since the check compares its whole content.
    g_HostInputLength = 0;
    auto doc = Make();
    doc->Heartbeat();
    doc->Heartbeat();
    ms += 3000;
    doc->Heartbeat();
    ms += 3000;
    doc->Heartbeat();
    ASSERT_EQ(doc->phase(), CFlyingDoc::kNone);
    peer.inbox = {{0, "\x1b" "system"}, {2, "\x1b" "line"}, {2, "voice"}, {2, ""}};
    // A single heartbeat has to read on through the queue, because the voice message is third in
    // it.
    doc->Heartbeat();
    EXPECT_EQ(std::string(g_HostInput, static_cast<size_t>(g_HostInputLength)), "\x1b" "line");
    EXPECT_EQ(peer.voice, std::vector<std::string>{"voice"});
    g_HostInputLength = 0;
    g_HostInput[0] = 0;
    doc->run().EndOfFlight(0);
}

}  // namespace

namespace {

TEST_F(FlyingDocFixture, AnOnlineFlightsFadesAreNoSlowFrame) {
    svc.connected = true;
    svc.hardware = true;
    auto doc = Make();
    // Replaces the self-advancing fade clock, so that fades and simulation share one time, as the
    // slow-frame watch would see it.
    doc->gameClock = [this] { return tick; };  // one game clock, running during the fades
    doc->Heartbeat();
    doc->Heartbeat();
    tick += 180;  // the curtain closes for three seconds
    ms += 3000;
    doc->Heartbeat();
    tick += 180;
    ms += 3000;
    doc->Heartbeat();
    ASSERT_EQ(doc->phase(), CFlyingDoc::kNone);
    // The watch must be brought up to the end of the fades. Otherwise the next frame would be
    // measured across the opening curtain's 180 ticks and count as slow.
    EXPECT_EQ(doc->steps().watch.lastFrameTick, static_cast<int32_t>(tick));
    for (int i = 0; i < 3; ++i) doc->Heartbeat();
    EXPECT_EQ(doc->steps().watch.slowFrames, 0);
    EXPECT_FALSE(FlightGunsSilenced());
    doc->run().EndOfFlight(0);
}

}  // namespace

#include "core/error_reporter.h"
#include "core/error_state.h"

namespace {

// An error raised during 3D start-up is handled in the entering heartbeat: a non-fatal one is
// reported, cleared and flown past, a fatal one ends the program.
TEST_F(FlyingDocFixture, LoaderErrorsWhileEnteringAreReportedOrEndTheProgram) {
    struct FailingStart : FakeServices {
        int status = kStatusNonFatal;
        void Start3D() override { SetErrorState(status, 5475); }
    } failing;
    SetFlyingDocServices(&failing);
    // Opened with dialogs on, so that a report is shown and the sandbox can collect it.
    g_ErrorReporter.OpenLog(CErrorReporter::kShowDialogs);
    {
        auto doc = Make();
        doc->Heartbeat();
        ASSERT_EQ(box.reports.size(), 1u);  // shown, and the flight goes on
        EXPECT_EQ(g_StartupStatus, kStatusOk);
        EXPECT_EQ(doc->state(), CFlyingDoc::kFlying);
        EXPECT_EQ(g_pCurrentDoc, doc.get());
        doc->run().EndOfFlight(0);
    }
    failing.status = kStatusFatal;
    box.reports.clear();
    auto doc = Make();
    // The sandbox turns the end of the program into an exception. By then the document must
    // already have withdrawn itself as the current one.
    EXPECT_THROW(doc->Heartbeat(), testsupport::ProgramEnded);
    EXPECT_EQ(g_pCurrentDoc, nullptr);
    ClearErrorState();
}

}  // namespace

namespace {

// Silenced guns and a pending exit are separate states: starting the countdown brings only the
// first, finishing it brings the second, and a stream reset clears the pending exit.
TEST_F(FlyingDocFixture, ExitPendingOnlyOnceTheDelayNoticesAreFinished) {
    auto doc = Make();
    doc->Heartbeat();
    ASSERT_TRUE(doc->run().Running());
    CFlyingDoc& link = *doc;
    PktResetStream();
    EXPECT_FALSE(link.ExitPending());
    // The countdown silences the guns; no exit is pending yet.
    link.StartExitCountdown(600, 181);
    EXPECT_TRUE(FlightGunsSilenced());
    EXPECT_FALSE(link.ExitPending());
    // The notices finished: the next end limit ends the flight.
    FinishFlightCountdown();
    EXPECT_TRUE(link.ExitPending());
    PktResetStream();
    EXPECT_FALSE(link.ExitPending());
    doc->run().EndOfFlight(0);
}

}  // namespace
