/*
 * Tests pin down how player input becomes flight actions: held keys become press and release
 * calls, numbered actions are checked for permission and then carried out, and typed lines become
 * squad orders. Rule-heavy tests run tables whose rows are brace-initialised by position, so
 * reordering a struct's fields silently changes what a row means. Typed orders go through two
 * stages, text parsing first and mission rules second, and the second stage's tests feed it real
 * parser output. The remaining tests cover ending a mission, writing the visibility log, and
 * handing the controls of a recorded aircraft to the viewer and back. Some tests reuse one
 * aircraft or one action state across steps, so the order of statements there matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "flight/flight_input.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "testsupport/flight_rig.h"
#include "testsupport/temp_dir.h"

namespace {

// Held only reports that a key is down in the current frame; EndFrame closes the frame and finds
// the commands that were not reported again. The callback's second argument is 0 for a press or
// repeat and 1 for a release.
TEST(HeldCommands, RepeatingFiresEveryFrameOthersOnceAndRelease) {
    HeldCommands h;
    std::vector<std::pair<int, int>> calls;
    h.command = [&](int c, int r) { calls.emplace_back(c, r); };
    // Command 7 is marked as repeating, so three held frames give three (7, 0) calls, while
    // command 5 gives a single (5, 0).
    h.repeats[7] = true;
    for (int frame = 0; frame < 3; ++frame) {
        h.Held(5);
        h.Held(5);  // two keys bound to one command
        h.Held(7);
        h.EndFrame();
    }
    // A frame with no Held calls is what produces the releases: (5, 1) and then (7, 1), one each
    // however long the key was down.
    h.EndFrame();  // both keys up
    const std::vector<std::pair<int, int>> want = {{5, 0}, {7, 0}, {7, 0}, {7, 0}, {5, 1}, {7, 1}};
    EXPECT_EQ(calls, want);
    EXPECT_FALSE(h.Active(5));
    h.Held(0);
    h.Held(99);  // out of range: ignored
    // An ignored command must not leave a pending release behind either, so the call count is
    // checked after the frame closes.
    h.EndFrame();
    EXPECT_EQ(calls.size(), want.size());
}

// CheckActionRestriction returns the refusal text, or null when the action may go ahead. The
// aircraft matters as well as the context: action 29 is refused for vehicle class 3.
TEST(FlightActions, RestrictionMessages) {
    FlightRig rig;
    Aircraft& fighter = rig.InAir(0, 1000 * 128, 5000);
    struct Case {
        int action;
        ActionContext c;
        int vehicleClass;
        int handling;
        const char* msg;
    };
    // The first two rows differ in the second context flag alone, which lifts the replay refusal
    // for action 7. The two rows for action 29 show precedence: vehicle class 3 is refused in
    // both, but the replay message wins when both reasons apply.
    const Case cases[] = {
        {7, {true, false, false, false}, 0, 0, "Not available during replay."},
        {7, {true, true, false, false}, 0, 0, nullptr},
        {29, {false, false, false, false}, 3, 0, "Planes Only"},
        {29, {true, false, false, false}, 3, 0, "Not available during replay."},  // 0x10 first
        {1, {false, false, true, false}, 0, 0, "Viewing mode only"},
        {17, {false, false, false, true}, 0, 0, "Pilots Only"},
        {12, {false, false, false, true}, 0, 0, "Pilots Only"},
        {18, {false, false, true, true}, 0, 0, nullptr},  // 0x40 is never tested
        {50, {true, false, true, true}, 5, 0, nullptr},
        {97, {true, false, true, true}, 5, 0, nullptr},
    };
    for (const Case& c : cases) {
        fighter.vehicleClass = static_cast<int16_t>(c.vehicleClass);
        const char* m = CheckActionRestriction(c.action, c.c, fighter);
        if (c.msg) {
            ASSERT_NE(m, nullptr) << c.action;
            EXPECT_STREQ(m, c.msg) << c.action;
        } else {
            EXPECT_EQ(m, nullptr) << c.action;
        }
    }
    EXPECT_EQ(ActionRestriction(0), 0);
    EXPECT_EQ(ActionRestriction(84), 0x02);
}

// DoFlightAction both changes the aircraft and returns the message for the pilot. The table covers
// which message comes back, and the steps after it check the changed fields.
TEST(FlightActions, FlapsGearThrottleAndBombs) {
    FlightRig rig;
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    ActionContext c;
    FlightActionState s;
    struct Case {
        int action;
        int handling;
        int gearState;
        bool onGround;
        int ordnance;
        int doors;
        int gLoad;
        const char* msg;
    };
    // The bomb rows clear one obstacle at a time: capability, stock, doors or arming, then G load.
    // The same door field at 0 reads as closed doors on an aircraft with a bomb bay, and as
    // unarmed bombs on one without.
    const Case cases[] = {
        {19, 0, 0, false, 0, 0, 1, "You don't have flaps!"},
        {29, 0, 0, false, 0, 0, 1, "You can't raise the gear"},
        {29, kHandlingRetractGear, 4, false, 0, 0, 1, "Gear is stuck!"},
        {29, kHandlingRetractGear, 0, true, 0, 0, 1, "You are on the ground."},
        {17, 0, 0, false, 0, 0, 1, "No bombs loaded"},
        {17, kHandlingBombing, 0, false, 0, 0, 1, "Out of bombs."},
        {17, kHandlingBombing | kHandlingBombBay, 0, false, 4, 0, 1, "Bay doors are still closed!"},
        {17, kHandlingBombing, 0, false, 4, 0, 1, "Bombs are not armed!"},
        {17, kHandlingBombing, 0, false, 4, 1, -1, "Bomb won't release under negative Gs!"},
        {17, kHandlingBombing, 0, false, 4, 1, 1, "Bomb away!"},
        {96, 0, 0, false, 0, 0, 1, "Waypoint reports enabled"},
    };
    for (const Case& k : cases) {
        a.handling = static_cast<int16_t>(k.handling);
        a.gearState = static_cast<int16_t>(k.gearState);
        // Being on the ground is expressed by making floor and altitude equal at 5000; in the air
        // the floor is 0 and the altitude 128000.
        a.floorAltitude = static_cast<int16_t>(k.onGround ? 5000 : 0);
        a.altitude = k.onGround ? 5000 : 1000 * 128;
        a.ordnanceCount = static_cast<int16_t>(k.ordnance);
        a.bayDoorsOpen = k.doors;
        a.gLoad = static_cast<int16_t>(k.gLoad);
        // The aircraft is shared by all rows and a release uses up ordnance, so the inputs are
        // written again before each action.
        a.flapsStuck = 0;
        EXPECT_EQ(DoFlightAction(k.action, a, c, s), k.msg) << k.action;
    }
    a.handling = kHandlingBombing;
    a.bayDoorsOpen = 1;
    a.gLoad = 1;
    a.ordnanceCount = 5;
    a.salvoLeft = 0;
    // A release drops the smaller of this setting and the remaining stock. With 5 bombs the first
    // call drops 4 and leaves 1; the second can drop just that 1, hence the singular message and a
    // stock of 0.
    s.bombsPerRelease = 4;
    EXPECT_EQ(DoFlightAction(17, a, c, s), "4 Bombs away!");
    EXPECT_EQ(a.ordnanceCount, 1);
    EXPECT_EQ(a.salvoLeft, 4);
    EXPECT_EQ(DoFlightAction(17, a, c, s), "Bomb away!");
    EXPECT_EQ(a.ordnanceCount, 0);
    // Starting 5 short of each end, the lever must land exactly on 200 and then exactly on 0.
    // Reaching 0 through action 43 also switches the boost off.
    a.throttleLever = 195;
    DoFlightAction(42, a, c, s);
    EXPECT_EQ(a.throttleLever, 200);
    a.throttleLever = 5;
    a.boostOn = 1;
    DoFlightAction(43, a, c, s);
    EXPECT_EQ(a.throttleLever, 0);
    EXPECT_EQ(a.boostOn, 0);
    a.handling = kHandlingFlaps;
    // Action 20 with the flaps already at 0 must not push the target negative; action 19 then
    // moves it up from there.
    a.flapTarget = 0;
    DoFlightAction(20, a, c, s);
    EXPECT_EQ(a.flapTarget, 0);
    DoFlightAction(19, a, c, s);
    EXPECT_GT(a.flapTarget, 0);
}

TEST(TypedCommands, LineEditor) {
    TypedLine t;
    std::vector<std::string> lines;
    t.done = [&](const std::string& l) { lines.push_back(l); };
    // The character given to Open does not become part of the text, since the finished line holds
    // just what was typed afterwards.
    t.Open('e');
    // By the time 24 has been handled, everything typed so far is gone. Then "ab" is typed, 127
    // rubs out the b, and 13 hands "a" to the callback and ends typing.
    for (int ch : {int{'x'}, 8, int{'n'}, int{'d'}, 1, 24, int{'a'}, int{'b'}, 127, 13}) t.TypeLineKey(ch);
    EXPECT_EQ(lines, std::vector<std::string>{"a"});
    EXPECT_FALSE(t.typing);
    t.TypeLineKey('q');  // not typing: nothing
    EXPECT_TRUE(t.Text().empty());
}

TEST(TypedCommands, TheLineEditorKeepsEightyCharacters) {
    TypedLine t;
    std::string line;
    t.done = [&](const std::string& l) { line = l; };
    t.Open(0);
    // Index 80 would add a 'c', but the 81st character is dropped and does not replace the last
    // one. The line therefore ends with index 79, and 79 % 26 = 1 gives 'b'.
    for (int i = 0; i < 81; ++i) t.TypeLineKey('a' + i % 26);
    t.TypeLineKey(13);
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.back(), 'a' + 79 % 26);
}

// ParseSquadOrder splits a line into addressee, order and argument, and falls back to addressee 3
// when none is named.
TEST(TypedCommands, SquadOrderAddresseeAndOrder) {
    // The callback resolves group names, with -1 for an unknown word. Lower-case "red" matches
    // here, so words reach it in upper case; group 4 then comes back as addressee 100 + 4 = 104.
    auto groups = [](const std::string& w) { return w == "RED" ? 4 : -1; };
    struct Case {
        const char* text;
        int addressee, order;
        const char* arg;
        const char* error;
    };
    const Case cases[] = {
        {"FLIGHT ATTACK BOMBERS", 1, 0, "BOMBERS", ""},
        {"section,form", 2, 1, "", ""},
        {"bob abort", 3, 2, "", ""},
        {"land", 3, 3, "", ""},                 // an order alone: BOB
        {"FA F", 1, 0, "F", ""},                // one-letter addressee, order letter after it
        {"S L", 2, 3, "", ""},
        {"red status", 104, 7, "", ""},
        {"flight", 1, -1, "", "Missing Command"},
        {"", 3, -1, "", "Missing Command"},
        {"flight dance", 1, -1, "", "Unrecognized command"},
        {"xyzzy", 3, -1, "", "Unrecognized command"},
        {"POSITION", 3, 8, "", ""},
        {"flight release", 1, 5, "", ""},
        {"flight escort abc", 1, 4, "ABC", ""},
    };
    for (const Case& c : cases) {
        const SquadOrder o = ParseSquadOrder(c.text, groups);
        EXPECT_EQ(o.error, c.error) << c.text;
        EXPECT_EQ(o.order, c.order) << c.text;
        // After a parse error only the error text and the order of -1 are checked, so the
        // addressee column has no effect in those rows.
        if (o.error.empty()) {
            EXPECT_EQ(o.addressee, c.addressee) << c.text;
            EXPECT_EQ(o.argument, c.arg) << c.text;
        }
    }
}

// ResolveSquadOrder applies facts about the groups to a parsed order and may replace the order,
// refuse it with -1, or redirect it. For example, "bob help" parses as order 6 but becomes 0
// (attack) when the own group has 4 members.
TEST(TypedCommands, SquadOrderMissionRules) {
    auto groups = [](const std::string& w) { return w == "RED" ? 4 : (w == "BLUE" ? 5 : -1); };
    struct Case {
        const char* text;
        int ownKind, ownSize, namedKind;
        int32_t leaderFlags;
        int order, target, addressee;
        bool child;
    };
    // Target 2 stands for bombers, 3 for fighters, also when shortened to F, and 4 is the result
    // when no target is named.
    const Case cases[] = {
        {"flight attack bombers", 0, 4, 0, 0, 0, 2, 1, false},
        {"FA F", 0, 4, 0, 0, 0, 3, 1, false},
        {"flight attack", 0, 4, 0, 0, 0, 4, 1, false},
        {"flight attack FIGHTERS", 0, 4, 0, 0, 0, 3, 1, false},
        {"flight release", 0, 4, 0, 0, 1, 4, 1, false},  // RELEASE to FLIGHT: FORM
        {"bob release", 0, 4, 0, 0, 2, 4, 3, false},     // otherwise ABORT
        {"bob help", 0, 4, 0, 0, 0, 4, 3, false},        // a group of several: ATTACK
        {"bob help", 0, 1, 0, 0, 6, 4, 3, false},
        {"bob land", 2, 4, 0, 0, -1, 4, 3, false},       // own group of kind 2: refused
        {"bob status", 2, 4, 0, 0, 7, 4, 3, true},       // ... reports go to the child group
        {"bob help", 2, 1, 0, 0, 6, 4, 3, true},
        {"red land", 0, 4, 2, 0, -1, 4, 104, false},     // a named group must be of kind 4
        {"red position", 0, 4, 2, 0, 8, 4, 104, false},  // ... unless it is asked to report
        {"red land", 0, 4, 4, 0, 3, 4, 104, false},
        {"red help", 0, 4, 4, 0x2, 6, 4, 104, false},    // leader flag 0x2: HELP stays
        {"red help", 0, 4, 4, 0, 0, 4, 104, false},
        {"blue land", 0, 4, 3, 0, 3, 4, 1, false},       // a kind-3 group counts as FLIGHT
        {"blue release", 0, 4, 3, 0, 1, 4, 1, false},
    };
    for (const Case& c : cases) {
        SquadGroupFacts f;
        f.ownGroupKind = c.ownKind;
        f.ownGroupSize = c.ownSize;
        f.namedGroupKind = c.namedKind;
        f.namedLeaderFlags = c.leaderFlags;
        const ResolvedSquadOrder r = ResolveSquadOrder(ParseSquadOrder(c.text, groups), f);
        EXPECT_EQ(r.order, c.order) << c.text << " kind " << c.ownKind;
        // A refused order has no meaningful target or addressee, so those columns are compared
        // just for accepted orders.
        if (r.order >= 0) {
            EXPECT_EQ(r.targetKind, c.target) << c.text;
            EXPECT_EQ(r.addressee, c.addressee) << c.text;
            EXPECT_EQ(r.toChildGroup, c.child) << c.text;
        }
    }
}

// The outcome depends on where the aircraft stopped and on whether play is offline. Surface 28
// gives 14 offline but 0 on line, and surface 27 gives 14 offline but 7 on line.
TEST(TypedCommands, EndCommandOutcome) {
    struct Case {
        bool offline, h2h, mission, ground, stopped;
        int surface;
        bool captured;
        int draw;
        int outcome;
    };
    const Case cases[] = {
        {false, true, true, false, false, -1, false, 0, 0},
        {true, false, false, true, true, -1, false, 0, 0},   // no mission
        {true, false, true, false, false, -1, false, 0, 0},  // in the air
        {true, false, true, true, true, -1, false, 0, 7},    // off the airfield: ditched
        {true, false, true, true, true, 15, false, 0, 14},
        {true, false, true, true, true, 27, false, 0, 14},
        {true, false, true, true, true, 28, false, 0, 14},   // the runway counts offline too
        {true, false, true, true, true, 15, true, 1, 13},
        {true, false, true, true, true, 15, true, 0, 14},
        {false, false, true, true, false, 28, false, 0, -1},  // on line: not stopped
        {false, false, true, true, true, 28, false, 0, 0},
        {false, false, true, true, true, 27, false, 0, 7},
    };
    for (const Case& c : cases) {
        EndCommandInput in;
        in.offline = c.offline;
        in.headToHead = c.h2h;
        in.missionLoaded = c.mission;
        in.onGround = c.ground;
        in.stopped = c.stopped;
        in.surfaceType = c.surface;
        in.captured = c.captured;
        // The draw is passed in as a number, which keeps the capture rows repeatable: a captured
        // pilot on surface 15 gets 13 with draw 1 and 14 with draw 0.
        in.draw = c.draw;
        EXPECT_EQ(EndCommandOutcome(in), c.outcome) << c.offline << " " << c.surface;
    }
}

TEST(TypedCommands, SnapshotStaysInTheProgramDirectory) {
    testsupport::TempDir dir;
    ResetPlayerSlots();
    std::string msg;
    // The snapshot name is just a label inside the log. Even one shaped like a path leaves the
    // output in invisi.log under the given directory, and the name appears unchanged in the
    // heading.
    ASSERT_TRUE(WriteVisibilitySnapshot(dir.path().string(), "../../etc/passwd", &msg));
    ASSERT_TRUE(WriteVisibilitySnapshot(dir.path().string(), "two", &msg));
    EXPECT_EQ(msg, "Snapshot *two* written to invisi.log");
    std::ifstream f(dir.path() / "invisi.log");
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_NE(ss.str().find("***** ../../etc/passwd *****\nMaxVis="), std::string::npos);
    // Finding both headings shows that the second snapshot was appended and did not overwrite the
    // first.
    EXPECT_NE(ss.str().find("***** two *****"), std::string::npos);
    EXPECT_EQ(VisibilitySnapshotPath("/x/logs"), "/x/logs/invisi.log");
}

// One method works in both directions: true saves the recorded state and frees the controls, false
// puts the saved values back. Each saved field gets a distinctive value first, so a missed or
// swapped field shows up.
TEST(FilmTakeOver, SavesAndRestoresRecordedFields) {
    FlightRig rig;
    Aircraft& a = rig.InAir(8, 1000 * 128, 5000);
    a.gearState = 1;
    a.stalled = 1;
    a.vehicleGear = 2;
    a.rudder = 30;
    a.flapPos = 40;
    a.enginesRunning = 3;
    a.boostOn = 1;
    a.throttleLever = 150;
    a.fuel = 12345;
    a.engineHealthAvg = 900;
    a.mach = 77;
    a.smoking = 1;
    a.stickRoll = 5;
    FilmTakeOver t;
    // This value is what the weapon state's lead sight takes on at take-over; on return the sight
    // goes to 0.
    t.leadSightAtStart = 1;
    std::string msg;
    t.SaveRestorePlayerState(a, true, 500, &msg);
    EXPECT_EQ(msg, "Controls released!");
    EXPECT_TRUE(t.taken);
    // Taking over also clears smoke and stick input, so the viewer starts with neutral controls.
    // The smoke flag must be saved before it is cleared, because it is expected back as 1 later.
    EXPECT_EQ(a.smoking, 0);
    EXPECT_EQ(a.stickRoll, 0);
    EXPECT_EQ(a.weaponState.localBullets, 1);
    EXPECT_EQ(a.weaponState.leadSight, 1);
    // The viewer flies on and changes everything.
    a.gearState = 2; a.stalled = 0; a.vehicleGear = 0; a.rudder = 0; a.flapPos = 0;
    a.enginesRunning = 1; a.boostOn = 0; a.throttleLever = 10; a.fuel = 1; a.engineHealthAvg = 1;
    a.mach = 1;
    t.SaveRestorePlayerState(a, false, 900, &msg);
    EXPECT_EQ(msg, "Controls locked!");
    EXPECT_FALSE(t.taken);
    EXPECT_EQ(t.takenTick, 0u);
    EXPECT_EQ(a.gearState, 1);
    EXPECT_EQ(a.stalled, 1);
    EXPECT_EQ(a.vehicleGear, 2);
    EXPECT_EQ(a.rudder, 30);
    EXPECT_EQ(a.flapPos, 40);
    EXPECT_EQ(a.enginesRunning, 3);
    EXPECT_EQ(a.boostOn, 1);
    EXPECT_EQ(a.throttleLever, 150);
    EXPECT_EQ(a.fuel, 12345);
    EXPECT_EQ(a.engineHealthAvg, 900);
    EXPECT_EQ(a.mach, 77);
    EXPECT_EQ(a.smoking, 1);
    EXPECT_EQ(a.weaponState.localBullets, 0);
    EXPECT_EQ(a.weaponState.leadSight, 0);
}

}  // namespace
