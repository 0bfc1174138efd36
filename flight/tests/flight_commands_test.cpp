/*
 * Drives the flight commands through key actions, typed lines and polled keys, and checks what
 * they do to the aircraft, the view and the message area. Calls that would leave the command code
 * end up as strings in a fake, and message lines land in a global list through the handler the
 * fixture installs. Tests fly an aircraft of the rig, run one input at a time and compare the last
 * line shown or the recorded calls. Bomb records, player slots, weapon hooks and the time ratio
 * are global, so the tests that use them set and clear them themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "flight/flight_commands.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapon_hooks.h"
#include "sim/weapons/weapons.h"
#include "testsupport/flight_rig.h"
#include "testsupport/temp_dir.h"

namespace {

// Global because Capture is a free function and has no fixture to reach; SetUp empties it so that
// lines of an earlier test don't count.
std::vector<std::string> g_lines;
void Capture(const char* text, int) { g_lines.emplace_back(text); }

// Writes calls down as text in the order they come, so a test can compare the whole list for order
// and extras, or ask Has for a single entry. SkyClearOfTargets and LinkDelay answer without
// leaving a note, so they never disturb an exact comparison.
struct FakeSeams : FlightCommandSeams {
    std::vector<std::string> calls;
    bool clearSky = false;
    // PlayEngineStart returns this as the sound's length. With the clock at 5000 it gives the
    // engine start hold of 5050 that the engine test expects.
    int engineSoundTicks = 50;
    void Note(const std::string& s) { calls.push_back(s); }
    void ApplyDetailLevel(int level) override { Note("detail " + std::to_string(level)); }
    void SetMapCamera(int32_t x, int32_t y, int32_t step) override {
        Note("map " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(step));
    }
    void SelectCockpitArtView() override { Note("art"); }
    void SendKindText(int kind, const std::string& text) override {
        Note("kind " + std::to_string(kind) + " '" + text + "'");
    }
    void SendKind(int kind, const std::vector<KindField>& fields) override {
        std::string s = "kind " + std::to_string(kind);
        // Fields are written as value/size, so a wrong size fails a comparison just as a wrong
        // value does.
        for (const KindField& f : fields)
            s += " " + std::to_string(f.value) + "/" + std::to_string(f.size);
        Note(s);
    }
    void SendPositionSample() override { Note("sample"); }
    void ApplySquadOrder(const SquadOrder& o) override {
        Note("order " + std::to_string(o.addressee) + " " + std::to_string(o.order));
    }
    void SelectCrewStation(int index, int base) override {
        Note("station " + std::to_string(index) + " " + std::to_string(base));
    }
    int PlayEngineStart(int engine) override {
        Note("start sound " + std::to_string(engine));
        return engineSoundTicks;
    }
    bool SkyClearOfTargets() override { return clearSky; }
    void PlaySound(CommandSound s, int arg) override {
        Note("sound " + std::to_string(static_cast<int>(s)) + " " + std::to_string(arg));
    }
    void ReapplyFilmState() override { Note("reapply"); }
    void DiscardMouseMotion() override { Note("mouse"); }
    void ResetStickFilter() override { Note("filter"); }
    void CentreStickIndicator() override { Note("indicator"); }
    // Gives the two letters different values, 120 for d and 15 otherwise, so that a mixed-up
    // letter shows in the message text. Count and histogram limits are the same for both.
    bool LinkDelay(char which, LinkDelayStats* out) override {
        out->value = which == 'd' ? 120 : 15;
        out->count = 7;
        out->histLo = 100;
        out->histHi = 150;
        return true;
    }
    // Matches the whole string: "detail" alone does not find "detail -1".
    bool Has(const std::string& s) const {
        for (const std::string& c : calls)
            if (c == s) return true;
        return false;
    }
};

class FlightCommandsTest : public ::testing::Test {
protected:
    // The clock stands at 5000 unless a test moves it; the tick values expected below, such as the
    // start hold and the time allowed for following, count from there.
    void SetUp() override {
        g_lines.clear();
        SetAddMessageLineHandler(Capture);
        cmd.SetSeams(&seams);
        cmd.now = 5000;
    }
    // The handler is global and would go on filling the list for whatever runs next in this
    // program.
    void TearDown() override { SetAddMessageLineHandler(nullptr); }
    std::string Last() const { return g_lines.empty() ? std::string() : g_lines.back(); }
    // Clears the list first, so an empty result means this action showed nothing. Just the last
    // line comes back; a test of several lines reads g_lines itself. Bit 0x80 in the scan code
    // marks a key release.
    std::string Run(int action, int scan = 0) {
        g_lines.clear();
        cmd.DoFlightAction(0, scan, action);
        return Last();
    }
    // Hands over a finished line directly, without the key queue or the line being edited on
    // screen.
    std::string Type(const std::string& text) {
        g_lines.clear();
        cmd.ParseTypedLine(text);
        return Last();
    }

    // Members are destroyed in reverse order, so cmd goes before the seams whose address it was
    // given.
    FlightRig rig;
    FakeSeams seams;
    FlightCommands cmd;
};

TEST_F(FlightCommandsTest, RefusedActionsShowTheirMessageAndDoNothing) {
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    struct Case {
        int action;
        bool film, taken, bombsight, onlineSlot;
        int vehicleClass;
        const char* msg;
    };
    // The two rows for action 25 with vehicle class 3 differ in film playback alone and show that
    // the replay refusal comes before the one for planes.
    const Case cases[] = {
        {42, true, false, false, false, 0, "Not available during replay."},
        {1, false, false, true, false, 0, "Viewing mode only"},
        {84, false, false, true, false, 0, "Viewing mode only"},
        {30, false, false, false, true, 0, "Pilots Only"},
        {25, false, false, false, false, 3, "Planes Only"},
        {25, true, false, false, false, 3, "Not available during replay."},
        {71, true, false, true, true, 5, ""},  // the map key has no restriction
    };
    for (const Case& c : cases) {
        cmd.filmPlayback = c.film;
        cmd.film.taken = c.taken;
        cmd.view.bombsightView = c.bombsight;
        cmd.onlineSlot = c.onlineSlot;
        a.vehicleClass = static_cast<int16_t>(c.vehicleClass);
        // Throttle and view direction are the witnesses: action 42 would move the lever from 100
        // to 113, and action 1 would turn the view.
        a.throttleLever = 100;
        const int before = cmd.view.viewDirection;
        EXPECT_EQ(Run(c.action), c.msg) << c.action;
        // A row without a message is allowed to act, so its state is not compared.
        if (*c.msg) {
            EXPECT_EQ(a.throttleLever, 100) << c.action;
            EXPECT_EQ(cmd.view.viewDirection, before) << c.action;
        }
        // The map row leaves the map open; it is closed here so that map mode does not carry over.
        if (cmd.view.mapView) cmd.ToggleMapView(false);
    }
}

TEST_F(FlightCommandsTest, ViewKeysCombineWithTheCurrentDirection) {
    rig.InAir(0, 1000 * 128, 5000);
    struct Case {
        int from, action, to;
    };
    // Directions fit a three by three grid, side plus three times the row. Keys 4 and 5 pick side
    // 1 or 2, keys 6 and 1 pick row 1 or 2, and the other part is kept: from 2, key 1 gives 2 + 6
    // = 8. The combined keys set both parts, so 74 gives 6 + 1 = 7.
    const Case cases[] = {
        {0, 1, 6}, {1, 1, 7}, {2, 1, 8}, {0, 4, 1}, {3, 4, 4}, {6, 4, 7}, {0, 5, 2},
        {3, 5, 5}, {6, 5, 8}, {0, 6, 3}, {1, 6, 4}, {2, 6, 5},
        // Combined keys, from forward.
        {0, 74, 7}, {0, 75, 4}, {0, 77, 5}, {0, 80, 3}, {0, 86, 7}, {0, 93, 5},
    };
    for (const Case& c : cases) {
        cmd.view.viewDirection = c.from;
        Run(c.action);
        EXPECT_EQ(cmd.view.viewDirection, c.to) << c.from << " " << c.action;
    }
    cmd.view.viewSet = 0;
    Run(90);  // set 3, up, side 1
    // Sets are stored from zero, so the third one is 2.
    EXPECT_EQ(cmd.view.viewSet, 2);
    // Looking forward again resets the view set along with the direction.
    Run(73);
    EXPECT_EQ(cmd.view.viewDirection, 0);
    EXPECT_EQ(cmd.view.viewSet, 0);
}

TEST_F(FlightCommandsTest, MapViewScrollsZoomsAndRestoresTheView) {
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    a.posX = 70000;
    a.posY = 90000;
    // These values differ from what the map uses, so the checks after leaving it can tell a
    // restored view from one that was merely left alone.
    cmd.view.viewDirection = 3;
    cmd.view.viewSet = 1;
    cmd.view.detailLevel = 2;
    cmd.view.pictureRange = 2;
    cmd.view.externalView = true;
    Run(71);
    EXPECT_TRUE(cmd.view.mapView);
    EXPECT_TRUE(seams.Has("detail -1"));
    // The map opens centred on the aircraft's position with a step of 32768, which is also how far
    // one scroll key moves it.
    EXPECT_TRUE(seams.Has("map 70000 90000 32768"));
    Run(2);  // the view set is locked in the map
    EXPECT_EQ(cmd.view.viewSet, 1);
    // In the map the side key moves the centre along x and the up key along y. The release in
    // between must add nothing, or mapY would be two steps away instead of one.
    Run(5);
    Run(1, 0x80);  // a key release does not scroll
    Run(1);
    EXPECT_EQ(cmd.view.mapX, 70000 + 32768);
    EXPECT_EQ(cmd.view.mapY, 90000 + 32768);
    // Zooming in halves the step: 2049 / 2 gives 1024 in whole numbers. This is the smallest step
    // that is still halved.
    cmd.view.mapStep = 2049;
    Run(36);
    EXPECT_EQ(cmd.view.mapStep, 1024);
    Run(36);  // below 2049: no further
    EXPECT_EQ(cmd.view.mapStep, 1024);
    // The largest step that is still doubled: 8388607 * 2 = 16777214. The second press leaves it
    // there, which keeps the step bounded.
    cmd.view.mapStep = 8388607;
    Run(37);
    EXPECT_EQ(cmd.view.mapStep, 16777214);
    Run(37);
    EXPECT_EQ(cmd.view.mapStep, 16777214);
    Run(36, 0x80);
    EXPECT_EQ(cmd.view.mapStep, 16777214);
    // Saving again here would replace the stored cockpit view with the map's own state, detail -1
    // included, and the restore checks below would fail.
    cmd.ToggleMapView(true);  // already on: the saved view is kept
    Run(71);
    EXPECT_FALSE(cmd.view.mapView);
    EXPECT_EQ(cmd.view.viewDirection, 3);
    EXPECT_EQ(cmd.view.viewSet, 1);
    EXPECT_EQ(cmd.view.detailLevel, 2);
    EXPECT_TRUE(cmd.view.externalView);
    // The cockpit art is selected last, after the other calls that leaving the map makes.
    EXPECT_EQ(seams.calls.back(), "art");
    cmd.ToggleMapView(false);  // already off: nothing to restore
    EXPECT_EQ(cmd.view.detailLevel, 2);
    EXPECT_EQ(cmd.view.viewDirection, 3);
}

TEST_F(FlightCommandsTest, ZoomKeysByView) {
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    a.shapeRadius = 3120;  // least outside distance 3120 * 4 / 312 / 2 = 20
    cmd.view.externalView = true;
    cmd.view.cameraDistance = 24;
    // A step in from 24 would pass the least distance, so it stops at 20 and the next press
    // changes nothing.
    Run(36);
    EXPECT_EQ(cmd.view.cameraDistance, 20);
    Run(36);
    EXPECT_EQ(cmd.view.cameraDistance, 20);
    cmd.view.cameraDistance = 30000;
    // The far end is held at 32767, the largest value of a signed 16-bit number.
    Run(37);
    EXPECT_EQ(cmd.view.cameraDistance, 32767);
    // In the cockpit view the bombsight magnification steps within 1..8.
    cmd.view.externalView = false;
    a.weaponState.steppedTurret = 1;
    cmd.view.bombsightMagnification = 8;
    Run(37);
    EXPECT_EQ(cmd.view.bombsightMagnification, 8);
    // Key 36 lowers the magnification here, although from outside the same key brings the camera
    // nearer.
    Run(36);
    EXPECT_EQ(cmd.view.bombsightMagnification, 7);
}

TEST_F(FlightCommandsTest, EngineKeyStartsOneEngineAPressForThePilot) {
    Aircraft& a = rig.OnGround(10);  // four engines
    a.gLoad = 1;
    a.enginesRunning = 0;
    a.enginesDead = 0x4;  // engine 3 dead
    a.crewStation = 0;
    EXPECT_EQ(Run(30), "Engine 1 started");
    EXPECT_EQ(g_engineStartHold, 5050);
    EXPECT_EQ(Run(30), "Engine 2 started");
    // Engine 3 is dead and gets passed over, so the third press starts engine 4.
    EXPECT_EQ(Run(30), "Engine 4 started");
    // Bit 0 is engine 1: 0xB is binary 1011, engines 1, 2 and 4.
    EXPECT_EQ(a.enginesRunning, 0xB);
    // With nothing left to start, the same key stops all running engines; the dead engine does not
    // block this.
    EXPECT_EQ(Run(30), "Engines stopped.");
    EXPECT_EQ(a.enginesRunning, 0);
    // Anyone else starts every engine that can start in one press.
    a.crewStation = 2;
    cmd.onlineSlot = false;
    seams.calls.clear();
    Run(30);  // restricted to pilots
    EXPECT_EQ(a.enginesRunning, 0);
    // Called directly, because the key itself is refused at this crew station and would never get
    // as far as starting engines.
    cmd.StartEngines();
    EXPECT_EQ(a.enginesRunning, 0xB);
    EXPECT_TRUE(seams.Has("start sound 4"));
    // Nothing in the water or under negative g.
    a.crewStation = 0;
    a.enginesRunning = 0;
    // The load is still 1 from the start of the test, so the water alone is what prevents the
    // start.
    a.inWater = 1;
    EXPECT_EQ(Run(30), "");
    EXPECT_EQ(a.enginesRunning, 0);
}

// An aircraft with one engine gets messages without an engine number, but the key still alternates
// between start and stop.
TEST_F(FlightCommandsTest, SingleEngine) {
    Aircraft& a = rig.OnGround(2);
    a.gLoad = 1;
    a.enginesRunning = 0;
    EXPECT_EQ(Run(30), "Engine starts");
    EXPECT_EQ(a.enginesRunning, 1);
    EXPECT_EQ(Run(30), "Engine stopped.");
    a.enginesDead = 1;
    EXPECT_EQ(Run(30), "Engine stopped.");  // a dead engine counts as stopped-for-good
}

TEST_F(FlightCommandsTest, BombReleaseAnnouncesClearSkyAndSendsHeadToHead) {
    Aircraft& a = rig.InAir(10, 1000 * 128, 5000);
    a.bayDoorsOpen = 1;
    a.gLoad = 1;
    a.ordnanceCount = 3;
    a.climbRate = -640;
    a.groundSpeed = 6400;
    cmd.actions.bombsPerRelease = 1;
    seams.clearSky = true;
    EXPECT_EQ(Run(17), "Bomb away!");
    EXPECT_TRUE(seams.Has("sound 2 2"));
    cmd.headToHead = true;
    cmd.actions.bombsPerRelease = 2;
    // Dropping the first release's notes lets the comparison below cover exactly what the
    // head-to-head release sends.
    seams.calls.clear();
    EXPECT_EQ(Run(17), "2 Bombs away!");
    EXPECT_EQ(a.salvoLeft, 1);  // head-to-head bombs go to the peer, not the salvo
    // The first two numbers match the vertical and forward speed divided by 64 plus 2048: -640 /
    // 64 + 2048 = 2038 and 6400 / 64 + 2048 = 2148. The third is the number of bombs, and all
    // three go out with size 1.
    const std::vector<std::string> want = {"kind 1 2038/1 2148/1 2/1", "sound 2 1"};
    EXPECT_EQ(seams.calls, want);
}

TEST_F(FlightCommandsTest, BombCameraFollowsVisibleFallingBombs) {
    rig.InAir(0, 1000 * 128, 5000);
    for (BombRecord& b : g_bombs) b = BombRecord{};
    // Puts a bomb in the air at the test's clock of 5000: released at 0 and not due to explode
    // until 9000. The kind decides whether the camera may take it.
    auto falling = [](int i, int kind) {
        g_bombs[static_cast<size_t>(i)].explodeTick = 9000;
        g_bombs[static_cast<size_t>(i)].releaseTick = 0;
        g_bombs[static_cast<size_t>(i)].kind = static_cast<int16_t>(kind);
    };
    falling(5, 0x10);
    falling(40, 0x10);
    // Records 20 and 30 lie between the two good ones, so the step from 5 to 40 proves that both
    // the wrong kind and the unreleased bomb are skipped.
    falling(20, 0x01);  // not a visible bomb
    g_bombs[30].explodeTick = 9000;
    g_bombs[30].releaseTick = 8000;  // still on the aircraft
    g_bombs[30].kind = 0x10;
    cmd.SetBombCamera(true, 0);
    EXPECT_EQ(g_bombCameraOn, 1);
    EXPECT_EQ(g_bombCameraRecord, 5);
    cmd.NextFallingBomb(1);
    EXPECT_EQ(g_bombCameraRecord, 40);
    // The search runs on from 40 to the table's end, then from 0 up to 5.
    cmd.NextFallingBomb(1);  // wraps 89 -> 0
    EXPECT_EQ(g_bombCameraRecord, 5);
    cmd.NextFallingBomb(-1);  // wraps 0 -> 89
    EXPECT_EQ(g_bombCameraRecord, 40);
    cmd.SetBombCamera(true, 95);  // start beyond the table: from record 0
    EXPECT_EQ(g_bombCameraRecord, 5);
    for (BombRecord& b : g_bombs) b = BombRecord{};
    // When no bomb qualifies the camera switches itself off and the record becomes 90, one past
    // the last index, which stands for none.
    cmd.NextFallingBomb(1);
    EXPECT_EQ(g_bombCameraOn, 0);
    EXPECT_EQ(g_bombCameraRecord, 90);
    // From "none" the search starts at the first record, inside the table.
    falling(0, 0x10);
    cmd.NextFallingBomb(1);
    EXPECT_EQ(g_bombCameraRecord, 0);
    // Stepping back from none must not index record 90 either; the one falling bomb, record 0, is
    // found from this side too.
    g_bombCameraRecord = 90;
    cmd.NextFallingBomb(-1);
    EXPECT_EQ(g_bombCameraRecord, 0);
}

// The bomb camera key (action 68): each bomb released afterwards is followed from its release
// by the bomb table's step, with the view re-selected, until it has fallen; the key again ends
// the following.
TEST_F(FlightCommandsTest, TheBombCameraKeyFollowsEachReleasedBombDown) {
    // The bomb table asks for the camera through the global weapon hooks. Passing that request to
    // the commands under test is what makes the view change show up in the seams.
    struct CameraThroughCommands : WeaponHooks {
        explicit CameraThroughCommands(FlightCommands& c) : cmd(c) {}
        void SetBombCamera(bool on, int start) override { cmd.SetBombCamera(on, start); }
        FlightCommands& cmd;
    } hooks(cmd);
    // The hooks object lives on this function's stack, so it has to be taken out again before the
    // end. The checks in between are EXPECTs, which let the test run on to that point even when
    // one fails.
    SetWeaponHooks(&hooks);
    rig.InAir(0, 1000 * 128, 5000);
    for (BombRecord& b : g_bombs) b = BombRecord{};
    // Camera state is global and may be left over from another test; kBombRecords means that no
    // record is followed.
    g_bombCameraOn = g_bombCameraFollow = 0;
    g_bombCameraRecord = kBombRecords;
    cmd.DoFlightAction(0, 0, 68);
    EXPECT_EQ(g_bombCameraFollow, 1);
    EXPECT_EQ(g_bombCameraOn, 0);  // nothing falls yet
    BombRecord& b = g_bombs[7];
    b.kind = 0x10;  // a visible bomb without a blast (kind bits 0x3 clear)
    // The bomb lives from tick 100 to 160. The table is stepped at 99, 100, 150 and 161 to look
    // just before release, at release, on the way down and just after the end.
    b.releaseTick = 100;
    b.explodeTick = 160;
    b.startTick = 100;
    UpdateBombTable(99);
    EXPECT_EQ(g_bombCameraOn, 0);
    // Cleared so that the art note found below can come from this step alone; the same is done
    // before the bomb is down.
    seams.calls.clear();
    UpdateBombTable(100);  // released: the camera rides it
    EXPECT_EQ(g_bombCameraOn, 1);
    EXPECT_EQ(g_bombCameraRecord, 7);
    EXPECT_TRUE(seams.Has("art"));
    UpdateBombTable(150);
    EXPECT_EQ(g_bombCameraOn, 1);
    seams.calls.clear();
    UpdateBombTable(161);  // down: the view goes back
    // The checks follow both steps, so they do not say which of the two ends the camera.
    UpdateBombTable(162);
    EXPECT_EQ(g_bombCameraOn, 0);
    EXPECT_EQ(g_bombCameraRecord, kBombRecords);
    EXPECT_TRUE(seams.Has("art"));
    // The key again: the next release is not followed.
    cmd.DoFlightAction(0, 0, 68);
    EXPECT_EQ(g_bombCameraFollow, 0);
    // The same record falls again with following switched off, so the key's state is the one thing
    // that differs from the first release.
    b.releaseTick = 200;
    b.explodeTick = 260;
    b.startTick = 200;
    UpdateBombTable(200);
    EXPECT_EQ(g_bombCameraOn, 0);
    SetWeaponHooks(nullptr);
    for (BombRecord& r : g_bombs) r = BombRecord{};
}

TEST_F(FlightCommandsTest, TimeAndPauseOnlyWhereTheClockMayChange) {
    rig.InAir(0, 1000 * 128, 5000);
    // The time ratio is global: set to normal here for known messages, and again at the end for
    // the tests that follow.
    SetNormalTimeRatio();
    // Normal speed is the lower limit for this key at the start; the message comes even though
    // nothing changes.
    EXPECT_EQ(Run(61), "Time now passes at 1x normal.");
    EXPECT_EQ(Run(62), "Time now passes at 2x normal.");
    EXPECT_EQ(Run(61), "Time now passes at 1x normal.");
    Run(54);
    EXPECT_TRUE(cmd.view.paused);
    cmd.offline = false;
    EXPECT_EQ(Run(62), "");
    // The pause key toggles, so a flag that is still set shows that the key was ignored on line.
    Run(54);
    EXPECT_TRUE(cmd.view.paused);
    SetNormalTimeRatio();
}

TEST_F(FlightCommandsTest, LetterCommandMessages) {
    Aircraft& a = rig.InAir(10, 1000 * 128, 5000);  // four engines, twelve bombs
    // Binary 101, engines 1 and 3. The g row therefore ends in "13", two engine digits and not the
    // number thirteen.
    a.enginesRunning = 0x5;
    a.weaponState.bombsightAvailable = 0;
    rig.hooks.nearestCountry = 2;
    struct Case {
        bool offline;
        const char* line;
        const char* msg;
    };
    // Rows share one aircraft and run in order: the list of running engines must come before g3
    // stops engine 3. Bomb counts are cut to the load, so 40 becomes 12, no number means 1, and
    // the blank before a number is optional. Frequencies are checked on line; offline the same
    // letter is unknown.
    const Case cases[] = {
        {true, "f", "invalid command -> f"},
        {true, "Q", "invalid command -> Q"},
        {true, "7", "invalid command -> 7"},
        {true, "b 40", "Will drop 12 bomb(s)."},
        {true, "b", "Will drop 1 bomb(s)."},
        {true, "b3", "Will drop 3 bomb(s)."},
        {true, "m 3", "Invalid radar map range!"},
        {true, "m", "Invalid radar map range!"},
        {true, "t 100", "invalid command -> t"},
        {false, "t 1000", "Frequency out of range!"},
        {false, "t 0", "Frequency out of range!"},
        {true, "g", "Engines on (of 4): 13"},
        {true, "g 9", "Invalid engine"},
        {true, "g3", "Engine 3 stopped"},
        {true, "ok", "Illegal option!"},
        {true, "o", "Illegal option!"},
        {true, "sx", "Illegal option!"},
        {true, "sb", "Bombers at 400 yds."},
        {true, "sd", "No bombsight."},
        {true, "sg", "Gunnery sight."},
        {true, "j", "Positions on this plane: pccnublrt"},
        {false, "d", "hist = 100-150ms"},
        {true, "d", ""},
        {true, "w", "Sector: (2,2) [B]"},
    };
    for (const Case& c : cases) {
        cmd.offline = c.offline;
        // Just inside sector 2 on both axes: 65541 / 32768 is 2 in whole numbers, which the w row
        // prints as (2,2).
        a.posX = a.posY = 2 * 32768 + 5;
        EXPECT_EQ(Type(c.line), c.msg) << c.line;
    }
    // Left by the b3 row, the last one to set it.
    EXPECT_EQ(cmd.actions.bombsPerRelease, 3);
    cmd.offline = false;
    Type("v");
    // This command writes two lines and Type returns the last, so the first is read from the list.
    // The ASSERT stops the test before an index could run past the end.
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "variance = 15ms  samples = 7");
}

TEST_F(FlightCommandsTest, TagsRadarAndLimitedUpdate) {
    rig.InAir(0, 1000 * 128, 5000);
    bool limited = false;
    // The commands write through this pointer into a flag the caller owns, which is why the local
    // variable changes below.
    cmd.limitedUpdate = &limited;
    Type("c 5");
    EXPECT_EQ(cmd.view.maxTagged, 5);
    Type("c 12");  // outside 1..11: unchanged
    EXPECT_EQ(cmd.view.maxTagged, 5);
    Type("c e");
    EXPECT_EQ(cmd.view.tagMode, 2);
    Type("ci");
    EXPECT_TRUE(cmd.view.tagShortId);
    Type("m 2");
    EXPECT_EQ(cmd.view.radarRange, 2);
    EXPECT_EQ(Type("ou"), "Limited Update On");
    EXPECT_TRUE(limited);
    EXPECT_EQ(Type("oU"), "Limited Update Off");
    // On line a tag letter is sent as well; offline it only applies.
    EXPECT_TRUE(seams.calls.empty() || !seams.Has("kind 5 '*re'"));
    cmd.offline = false;
    Type("cf");
    EXPECT_EQ(cmd.view.tagMode, 1);
    // The typed letter goes out behind "*r", the same form a player can type himself after a
    // slash.
    EXPECT_TRUE(seams.Has("kind 5 '*rf'"));
}

TEST_F(FlightCommandsTest, TypedLinesByFlightMode) {
    rig.InAir(0, 1000 * 128, 5000);
    // Offline: slash lines set the tag mode, apostrophes are squad orders.
    EXPECT_EQ(Type("  /*rB"), "/*rB");
    EXPECT_EQ(cmd.view.tagMode, 3);
    EXPECT_EQ(Type("'flight"), "Missing Command");
    EXPECT_EQ(Type("'xyzzy"), "Unrecognized command");
    Type("'section form");
    // SECTION is addressee 2 and FORM is order 1.
    EXPECT_TRUE(seams.Has("order 2 1"));
    seams.calls.clear();
    // Offline there is nobody to send this line to, so no call is made.
    Type("`hello");
    EXPECT_TRUE(seams.calls.empty());
    // Head to head: kind 11 and a position sample.
    cmd.offline = false;
    cmd.headToHead = true;
    Type("'hi there");
    // The apostrophe that starts the line is sent with it; the doubled quote comes from the fake's
    // own quoting.
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"kind 11 ''hi there'", "sample"}));
    // On line: kind 5 with the text after the slash, kind 6 with the whole line.
    cmd.headToHead = false;
    seams.calls.clear();
    Type("/*ru");
    Type("`x");
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"kind 5 '*ru'", "kind 6 '`x'"}));
    // The line is applied here as well as sent: mode 3 from the start of the test has become 0.
    EXPECT_EQ(cmd.view.tagMode, 0);
    // A parachute gives no squad orders.
    cmd.offline = true;
    g_pOwnAircraft->type = 20;
    seams.calls.clear();
    Type("'bob land");
    EXPECT_TRUE(seams.calls.empty());
}

TEST_F(FlightCommandsTest, CrewPositionsByLetterAndOnline) {
    Aircraft& a = rig.InAir(10, 1000 * 128, 5000);
    a.stationBase = -900;
    // The new station starts with no turret keys held, no bombsight and no help picture.
    a.turretKeys = 0x5;
    cmd.view.bombsightView = true;
    cmd.view.helpImage = 4;
    Type("jt");
    // The base of -900 set above arrives as 2700, which is -900 + 3600.
    EXPECT_TRUE(seams.Has("station 9 2700"));
    EXPECT_EQ(a.turretKeys, 0);
    EXPECT_FALSE(cmd.view.bombsightView);
    EXPECT_EQ(cmd.view.helpImage, -1);
    // On line the pilot's own position is left out for a crew member.
    cmd.offline = false;
    a.crewStation = 3;
    // The same list as before without the leading p.
    EXPECT_EQ(Type("j"), "Positions on this plane: ccnublrt");
    seams.calls.clear();
    Type("jT");
    // The capital letter is accepted too, and on line the choice goes out as a kind 7 record.
    EXPECT_TRUE(seams.Has("kind 7 51/0"));
    // A pilot on line without a player slot sees nothing.
    a.crewStation = 0;
    EXPECT_EQ(Type("j"), "");
}

TEST_F(FlightCommandsTest, BombBayAndBombsight) {
    Aircraft& a = rig.InAir(10, 1000 * 128, 5000);
    a.ordnanceCount = 2;
    a.bayDoorsOpen = 0;
    EXPECT_EQ(Type("a"), "Bay doors open.");
    EXPECT_TRUE(seams.Has("sound 0 0"));
    a.ordnanceCount = 0;
    EXPECT_EQ(Type("a"), "Bay doors closed.");  // doors still move without bombs
    a.crewStation = 2;
    EXPECT_EQ(Type("a"), "No bombing controls here.");
    a.crewStation = 0;
    // With this handling value the same letter reports the empty load instead of moving the doors,
    // and the bombsight is refused.
    a.handling = kHandlingBombing;
    EXPECT_EQ(Type("a"), "Out of bombs.");
    EXPECT_EQ(Type("z"), "You have no bombsight.");
    a.handling = 0x55;
    a.bank = a.pitch = 0;
    a.autopilotMode = 0;
    // An unusual value, so that the return to 7 after the bombsight closes shows it was saved
    // rather than set to a default.
    cmd.view.pictureRange = 7;
    Type("z");
    EXPECT_TRUE(cmd.view.bombsightView);
    // Opening the bombsight switches the autopilot to mode 3 and the picture range to 0; closing
    // it brings back both earlier values.
    EXPECT_EQ(a.autopilotMode, 3);
    EXPECT_EQ(cmd.view.pictureRange, 0);
    Type("z");
    EXPECT_FALSE(cmd.view.bombsightView);
    EXPECT_EQ(a.autopilotMode, 0);
    EXPECT_EQ(cmd.view.pictureRange, 7);
}

TEST_F(FlightCommandsTest, SnapshotCommandWritesIntoTheLogDirectory) {
    rig.InAir(0, 1000 * 128, 5000);
    testsupport::TempDir dir;
    cmd.logDir = dir.path().string();
    // Slots are global; emptying them first leaves slot 3 as the one this test fills, and they are
    // emptied again afterwards.
    ResetPlayerSlots();
    PlayerSlot& s = g_PlayerSlots[3];
    s.playerId = 17;
    s.type = 5;
    s.terrainObject = 44;
    cmd.snapshotSources.cpid = [](int id) { return id == 17 ? std::string("ACE") : std::string(); };
    // Reports a render entry for slot 3 alone. The numbers differ so that swapped columns would
    // show in the log text.
    cmd.snapshotSources.renderEntry = [](int slot, int* e, int* app, int* id) {
        *e = 9;
        *app = slot;
        *id = 1;
        return slot == 3;
    };
    // The typed text is a label inside the log and never part of the path: even with "../" in it
    // the file is invisi.log in the log directory. Blanks before the label are dropped.
    EXPECT_EQ(Type("i  ../x"), "Snapshot *../x* written to invisi.log");
    std::ifstream f(dir.path() / "invisi.log");
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_NE(text.str().find("***** ../x *****\nMaxVis=42\nIndex 3 player 17 instance 44\n"
                              "  CPID ACE type 5 flags 200\n"),
              std::string::npos)
        << text.str();
    // The 44 is the slot's terrain object and 17 its player id, while the render line repeats what
    // the fake source returned.
    EXPECT_NE(text.str().find("  Dyn 44 appID 3 id 17\n  Render 9 appID 3 id 1\n  Track 0\n"),
              std::string::npos)
        << text.str();
    ResetPlayerSlots();
    // The directory does not exist and is not created, so opening the log fails and the player is
    // told.
    cmd.logDir = (dir.path() / "missing").string();
    EXPECT_EQ(Type("i y"), "Cannot write invisi.log");
}

TEST_F(FlightCommandsTest, TakingTheControlsOnlyDuringPlayback) {
    Aircraft& a = rig.InAir(8, 1000 * 128, 5000);
    // Engines 1 and 2 and a lever of 150 are the recorded state that must come back when the
    // controls are locked again.
    a.enginesRunning = 3;
    a.throttleLever = 150;
    // Outside film playback nothing happens.
    cmd.filmPlayback = false;
    cmd.TakeControls(true);
    cmd.SetFilmFollowMode(true);
    EXPECT_FALSE(cmd.film.taken);
    EXPECT_FALSE(cmd.followMode);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(Run(64), "");
    cmd.filmPlayback = true;
    EXPECT_EQ(Run(42), "Not available during replay.");
    EXPECT_EQ(Run(64), "Controls released!");
    // While the player holds the controls, hits are worked out locally; the flag goes back to 0
    // with the lock.
    EXPECT_EQ(g_localHits, 1);
    EXPECT_TRUE(seams.Has("mouse") && seams.Has("filter") && seams.Has("indicator"));
    Run(42);  // now allowed
    EXPECT_EQ(a.throttleLever, 163);
    // Following within 60 ticks of the take-over moves the aircraft 600 back.
    a.heading = 900;
    a.posX = a.posY = 100000;
    // The fine position is 16 times the coarse one, 100000 * 16 = 1600000. Both have to move
    // together, so 600 coarse units are 9600 fine ones.
    a.fineX = a.fineY = 1600000;
    // Thirty ticks after the take-over at 5000, within the 60 allowed.
    cmd.now = 5030;
    cmd.filmStart[0] = 11;
    cmd.filmStart[1] = 22;
    cmd.filmStart[2] = 3120;
    Run(65);
    EXPECT_TRUE(cmd.followMode);
    EXPECT_EQ(a.posX, 100000);
    EXPECT_EQ(a.posY, 100000 - 600);
    EXPECT_EQ(a.fineY, 1600000 - 600 * 16);
    // The start height is scaled for the camera: 3120 * 4 / 312 = 40.
    EXPECT_EQ(cmd.fixedCamera[2], 40);
    EXPECT_TRUE(seams.Has("reapply"));
    Run(65);
    EXPECT_FALSE(cmd.followMode);
    cmd.now = 5100;  // too late: no move, and the fixed point stays the first one
    // A changed start point would show up as 99 in the camera; the 11 from the first time must
    // stay.
    cmd.filmStart[0] = 99;
    Run(65);
    EXPECT_EQ(a.posY, 100000 - 600);
    EXPECT_EQ(cmd.fixedCamera[0], 11);
    // Sounds from the take-over are dropped, so the count of two below belongs to the lock.
    rig.hooks.calls.clear();
    EXPECT_EQ(Run(64), "Controls locked!");
    // The engine sounds match the recorded running mask: engines 1 and 2.
    EXPECT_TRUE(rig.hooks.Has("sound 0 1"));
    EXPECT_TRUE(rig.hooks.Has("sound 0 2"));
    EXPECT_EQ(rig.hooks.CountOf("sound 0 "), 2);
    EXPECT_FALSE(cmd.followMode);
    EXPECT_EQ(g_localHits, 0);
    // The press of throttle up during the take-over had raised it to 163; that change is undone.
    EXPECT_EQ(a.throttleLever, 150);
    EXPECT_EQ(a.enginesRunning, 3);
    EXPECT_EQ(Run(65), "");  // follow needs the controls
    EXPECT_FALSE(cmd.followMode);
}

TEST_F(FlightCommandsTest, ClearingTheCommandState) {
    Aircraft& a = rig.InAir(10, 1000 * 128, 5000);
    a.turretKeys = 0x5;
    cmd.view.bombsightView = true;
    cmd.view.helpImage = 4;
    // Resets the same three things that a change of crew station does.
    cmd.ClearFlightCommandState();
    EXPECT_EQ(a.turretKeys, 0);
    EXPECT_FALSE(cmd.view.bombsightView);
    EXPECT_EQ(cmd.view.helpImage, -1);
}

TEST_F(FlightCommandsTest, ParseNumber) {
    int v = 0;
    std::string rest;
    EXPECT_TRUE(ParseNumber("12ab", &v, &rest));
    EXPECT_EQ(v, 12);
    EXPECT_EQ(rest, "ab");
    EXPECT_TRUE(ParseNumber("-3", &v, &rest));
    EXPECT_EQ(v, -3);
    EXPECT_FALSE(ParseNumber("x1", &v, &rest));
    // A sign with no digit after it is not a number.
    EXPECT_FALSE(ParseNumber("-", &v, &rest));
    // Success is all that is checked here, not the value such a long number ends up with.
    EXPECT_TRUE(ParseNumber("99999999999999", &v, &rest));  // no overflow
}

}  // namespace

#include <deque>
#include <map>
#include <set>

namespace {

// Key events and held keys are separate, as the poll reads them separately: the queue is used up
// event by event, while a held key stays down until the test clears it.
struct FakeKeyboard : FlightKeyboard {
    std::deque<std::pair<int, int>> queue;  // character, scan code
    std::set<int> heldKeys;
    std::map<std::pair<int, int>, int> bindings;  // (scan, modifiers) -> command
    int modifiers = 0;
    bool KeysPending() override { return !queue.empty(); }
    bool NextKey(int* ch, int* scan) override {
        if (queue.empty()) return false;
        *ch = queue.front().first;
        *scan = queue.front().second;
        queue.pop_front();
        return true;
    }
    bool KeyHeld(int scan) override { return heldKeys.count(scan) != 0; }
    int Modifiers() override { return modifiers; }
    // The modifiers are part of the lookup, so one scan code can carry different commands. A pair
    // without a binding gives 0.
    int LookupKeyBinding(int scan, int m) override {
        auto it = bindings.find({scan, m});
        return it == bindings.end() ? 0 : it->second;
    }
};

TEST_F(FlightCommandsTest, KeysBecomeActionsHeldCommandsOrTypedText) {
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    FakeKeyboard kb;
    std::vector<std::pair<int, int>> heldCalls;
    // The second number is 0 when a held command begins and 1 when it is released.
    cmd.held.command = [&](int c, int r) { heldCalls.emplace_back(c, r); };
    kb.bindings[{16, 0}] = 42;          // throttle up
    // Bit 0x80 marks a command that acts while its key is down; the low bits are the command.
    kb.bindings[{17, 0}] = 0x80 | 1;    // a held view key (up)
    kb.bindings[{20, 0}] = 35;          // the typed line
    // The same button is bound twice, to 9 with the shift and to 10 without it.
    kb.bindings[{160, 0x800}] = 0x80 | 9;
    kb.bindings[{160, 0}] = 0x80 | 10;
    a.throttleLever = 100;
    kb.queue = {{'q', 16}, {'w', 17}};
    cmd.PollFlightKeys(kb, true);
    EXPECT_EQ(a.throttleLever, 113);
    EXPECT_EQ(cmd.view.viewDirection, 0);  // a held command's key event does nothing
    // Held keys: the view key, and a joystick button with the key-binding shift.
    kb.heldKeys = {17, 160};
    cmd.PollFlightKeys(kb, true);
    cmd.view.keyShift = true;
    cmd.PollFlightKeys(kb, true);
    kb.heldKeys.clear();
    cmd.PollFlightKeys(kb, true);
    // Commands are reported when they change, not on every poll: key 17 stays down through two
    // polls but begins once. The shift turns the button from 10 into 9, so 9 begins and 10 is
    // released although the button never moved. Letting go releases the rest.
    const std::vector<std::pair<int, int>> want = {{1, 0}, {10, 0}, {9, 0}, {10, 1}, {1, 1}, {9, 1}};
    EXPECT_EQ(heldCalls, want);
    // In the map view the held key's event scrolls the map.
    cmd.ToggleMapView(true);
    const int32_t y = cmd.view.mapY;
    kb.queue = {{'w', 17}};
    cmd.PollFlightKeys(kb, true);
    EXPECT_EQ(cmd.view.mapY, y + cmd.view.mapStep);
    cmd.ToggleMapView(false);
    // Typing: characters go to the line, held keys do nothing, Enter runs the command.
    heldCalls.clear();
    kb.queue = {{'t', 20}, {'m', 50}, {' ', 57}, {'2', 3}};
    // A held view key during typing must not turn the view, hence no held calls are expected.
    kb.heldKeys = {17};
    cmd.PollFlightKeys(kb, true);
    EXPECT_TRUE(cmd.line.typing);
    EXPECT_EQ(cmd.line.Text(), "tm 2");  // the key that opened the line is its first letter
    EXPECT_TRUE(heldCalls.empty());
    // Four backspaces remove all of "tm 2". The line stays open while empty, takes "m2", and Enter
    // runs it, setting the radar range to 2.
    kb.queue = {{8, 14}, {8, 14}, {8, 14}, {8, 14}, {'m', 50}, {'2', 3}, {13, 28}};
    cmd.PollFlightKeys(kb, true);
    EXPECT_FALSE(cmd.line.typing);
    EXPECT_EQ(cmd.view.radarRange, 2);
    // Nothing is taken from the queue once the flight has ended.
    kb.queue = {{'q', 16}};
    cmd.ProcessQueuedKeys(kb, false);
    // The key is still in the queue, neither run nor thrown away.
    EXPECT_EQ(kb.queue.size(), 1u);
}

}  // namespace

#include "flight/flight_run.h"

namespace {

TEST_F(FlightCommandsTest, EndAndParachuteCommandsEndTheRunningFlight) {
    struct Case {
        bool offline, mission, ground, moving;
        int type;
        int nearest;  // country of the nearest site (the own side is 1)
        const char* msg;
        int outcome;  // -2: the flight goes on
    };
    // Stopped on the ground in a mission counts as ditched, in the air without a mission as ended.
    // On line a moving aircraft is refused and the request stays untouched.
    const Case cases[] = {
        {true, true, true, false, 0, 1, "Ending mission...", kOutcomeDitched},
        {true, true, true, false, 0, 2, "Ending mission...", kOutcomeDitched},  // seeded draw 0
        {true, false, false, true, 0, 1, "Ending mission...", kOutcomeEnded},
        {false, true, true, true, 0, 1, "You have to be on the ground and stopped to END.", -2},
        {false, true, true, false, 0, 1, "Ending mission...", kOutcomeDitched},
    };
    for (const Case& c : cases) {
        // An earlier row may have ended its flight, so the rig and the run are made anew for this
        // one.
        rig.NewFlight(5000);
        FlightRun run;
        uint32_t t = 5000;
        // Moves on by one tick at every reading, beginning with 5001.
        run.clock = [&t] { return ++t; };
        FlightModeInput in;
        // Has to agree with cmd.offline below: the run and the commands each keep their own idea
        // of the flight's mode.
        in.connected = !c.offline;
        in.missionLoaded = c.mission;
        run.EnterFlight(in, 5000);
        Aircraft& a = c.ground ? rig.OnGround(c.type) : rig.InAir(c.type, 1000 * 128, 5000);
        a.airspeed = static_cast<int16_t>(c.moving ? 3000 : 0);
        if (c.ground) a.altitude = a.floorAltitude;  // resting on the ground
        g_numAircraft = 1;
        rig.hooks.nearestCountry = c.nearest;
        cmd.offline = c.offline;
        cmd.missionLoaded = c.mission;
        cmd.ownGroupSide = 1;
        // Put back to the value for no request, or the previous row's outcome would pass for this
        // one's.
        cmd.outcomeRequest = -2;
        EXPECT_EQ(Type("e"), c.msg);
        EXPECT_EQ(cmd.outcomeRequest, c.outcome);
        if (c.offline) { EXPECT_EQ(run.Running(), c.outcome == -2); }
        // Ending beside a site of another country than the own side, 1, makes the pilot a
        // prisoner.
        if (c.offline && c.mission && c.ground) { EXPECT_EQ(g_ownCaptured, c.nearest != 1 ? 1 : 0); }
    }
}

TEST_F(FlightCommandsTest, ParachuteBailsOutThenPullsTheRipcord) {
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    // Full health, fuel and ammunition make this the loss of an intact aircraft, which the flag
    // below records.
    a.hitPoints = 84;
    a.fuelRemainder = 1;
    a.ammoRounds = 10;
    Type("p");
    EXPECT_EQ(a.type, 19);
    EXPECT_TRUE(cmd.abandonedIntact);
    // Bailing out does not end the flight; the pilot goes on as type 19, and the same letter now
    // means the ripcord.
    EXPECT_EQ(cmd.outcomeRequest, -2);
    EXPECT_EQ(a.ripcordTick, 0);
    Type("p");  // high above the ground: the ripcord
    EXPECT_NE(a.ripcordTick, 0);
    // Low over the ground nothing happens.
    a.ripcordTick = 0;
    // Set to 600 above the floor, which is too low for the ripcord; the tick was zeroed first so
    // that a pull would show.
    a.altitude = a.floorAltitude + 600;
    Type("p");
    EXPECT_EQ(a.ripcordTick, 0);
}

}  // namespace
