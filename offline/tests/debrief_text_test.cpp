// The debriefing text: the event states, the flight's end and the mission's result, the
// survival, recovery, target and waypoint lines by side, state and cargo, the order of the
// passes with their blank lines, the description, and the waypoints past the records.
#include <gtest/gtest.h>

#include <algorithm>

#include "offline/debrief_text.h"
#include "frontend/flight_services.h"
#include "missions/mission.h"

namespace {

// A goal record in a given state (0..3).
ScoreCounter RecordInState(int32_t state) {
    // States 1 and 2 depend on the count staying below the limit. With limit 2 and count 1 the
    // flag beside the occurred one decides; a count of 2 with kScoreNeedsLimit would already read
    // as state 3. State 0 takes the default branch and relies on a new counter having no occurred
    // flag.
    ScoreCounter c;
    c.limit = 2;
    switch (state) {
        case 1: c.flags = kScoreBumped | kScoreLimited, c.count = 1; break;
        case 2: c.flags = kScoreBumped | kScoreNeedsLimit, c.count = 1; break;
        case 3: c.flags = kScoreBumped, c.count = 1; break;
        default: break;
    }
    return c;
}

// Two groups: 0 the player's "Red Flight" (United States, side 1), 1 "Blue Flight" (German,
// side 2); every goal incidental, waypoints as given, the debrief description as given.
struct DebriefMission {
    // Tests change the mission and the results separately, and ComposeDebrief joins them: the plan
    // in the mission says how much a goal matters, the record in the results says how it ended.
    CMission mission;
    DebriefResults results;

    // The count must reach past each waypoint index a test uses. The first and last waypoints are
    // not told, so a test that wants a waypoint line needs at least three.
    explicit DebriefMission(int32_t waypoints = 4) {
        RegisterDebriefStrings();
        while (mission.GetCore()->groupCount < 2) mission.AddGroup(-1);
        MissionCore& core = *mission.GetCore();
        core.playerGroup = 0;
        // Must agree with the 0 that Plan() passes to the core, so that the plans the tests edit
        // belong to the current variation.
        core.currentVariation = 0;
        // The debriefing words a goal from the player's side: group 0 shares it and reads as
        // friendly, group 1 as the other side. The nationality numbers supply the leading words, 0
        // "United States" and 3 "German".
        core.groups[0].side = 1, core.groups[0].nationality = 0;
        core.groups[1].side = 2, core.groups[1].nationality = 3;
        mission.SetGroupName(0, "Red Flight");
        mission.SetGroupName(1, "Blue Flight");
        for (int g = 0; g < 2; ++g) {
            GroupPlan& p = Plan(g);
            // Priority 2 marks a primary goal, 1 a secondary and 0 an incidental one. Incidental
            // survival still gets a line, so tests that want a group silent set its priority to 9,
            // which no pass picks up.
            p.priority = p.recoveryPriority = 0;
            p.primary.priority = p.secondary.priority = 0;
            p.primary.objectType = p.secondary.objectType = 2;
            // Count, capacity and the vector's size are kept equal, so an index below the count is
            // valid in the vector.
            p.waypointCount = p.waypointCapacity = waypoints;
            p.waypoints.assign(size_t(waypoints), MissionWaypoint{});
        }
        mission.SetDebriefDescription("");
        // One block per group, in group order. Set() indexes this vector directly, so a test that
        // adds a third group must enlarge it first.
        results.goals.assign(2, GoalRecordBlock{});
    }
    GroupPlan& Plan(int g) { return *mission.GetCore()->Plan(g, 0); }
    // Record numbers used here: 0 to 15 waypoint reached, 16 to 31 waypoint missed, 32 primary
    // target damaged, 34 primary target achieved, 36 and 37 primary and secondary target not
    // achieved, 38 survived, 39 lost, 40 group damaged, 41 reached base, 42 did not reach base.
    void Set(int g, int record, int32_t state) { results.goals[size_t(g)][size_t(record)] = RecordInState(state); }
    std::vector<std::string> Text(const std::string& extra = {}) { return ComposeDebrief(mission, results, extra); }
    // The lines after the status block (which ends with the blank line after the score).
    std::vector<std::string> Goals(const std::string& extra = {}) {
        // The status block is seven lines: heading, flight end, blank, heading, result, score,
        // blank. An extra line makes it eight. Each friendly shot down adds another line that is
        // not counted here, so this helper is only right while friendliesShotDown is 0.
        std::vector<std::string> all = Text(extra);
        return std::vector<std::string>(all.begin() + 7 + (extra.empty() ? 0 : 1), all.end());
    }
};

using Lines = std::vector<std::string>;

// Without the occurred flag the state is 0 whatever the count. With it, a limit flag matters only
// while the count is short: 1 of 2 gives state 2 for kScoreNeedsLimit and 1 for kScoreLimited,
// while 3 of 2 gives 3. With neither limit flag the count is ignored, so 0 of 9 is also 3.
TEST(DebriefText, EventStateFollowsTheOccurredLimitedAndFullCountFlags) {
    const struct {
        uint16_t flags;
        int16_t count, limit;
        int32_t state;
    } cases[] = {
        {0, 5, 1, 0},
        {kScoreLimited | kScoreNeedsLimit, 5, 1, 0},
        {kScoreBumped, 0, 9, 3},
        {kScoreBumped | kScoreNeedsLimit, 1, 2, 2},
        {kScoreBumped | kScoreNeedsLimit, 2, 2, 3},
        {kScoreBumped | kScoreLimited, 1, 2, 1},
        {kScoreBumped | kScoreLimited, 3, 2, 3},
        {kScoreBumped | kScoreLimited | kScoreNeedsLimit, 1, 2, 2},  // full count wins
    };
    for (const auto& c : cases) {
        ScoreCounter r;
        r.flags = c.flags, r.count = c.count, r.limit = c.limit;
        EXPECT_EQ(DebriefEventState(r), c.state) << c.flags << " " << c.count << "/" << c.limit;
    }
}

// The failure flag picks the half of the table and the success flag the better line within it.
// With neither flag set the result is code 2, "A complete success.", which is why tests that leave
// both alone expect that line.
TEST(DebriefText, ResultLineAndOutcomeCodeComeFromTheTwoFlags) {
    const struct {
        bool failure, success;
        int32_t code;
        const char* line;
    } cases[] = {
        {false, true, 1, "  An outstanding victory!"},
        {false, false, 2, "  A complete success."},
        {true, true, 4, "  Not a complete success."},
        {true, false, 8, "  A total failure!"},
    };
    for (const auto& c : cases) {
        DebriefMission m;
        m.results.failureGoalMet = c.failure, m.results.successGoalMet = c.success;
        EXPECT_EQ(DebriefOutcomeCode(c.failure, c.success), c.code);
        // Index 4 is the result line: heading, flight end, blank and the second heading come
        // first, as long as no friendly was shot down.
        EXPECT_EQ(m.Text()[4], c.line);
    }
}

// Codes 5, 11 and 12 are gaps inside the range, -1 and 15 lie just outside it, and all five give
// the same text. That text has no two-space indent, unlike the known endings.
TEST(DebriefText, FlightEndLinesAndUnknownCodes) {
    const struct {
        int32_t outcome;
        const char* line;
    } cases[] = {
        {0, "  Aborted mission."}, {1, "  Structural failure in flight; killed in action."},
        {2, "  Shot down; killed in action."}, {3, "  Crashed; killed in action."},
        {4, "  Crashed; killed in action."}, {8, "  Crashed; killed in action."},
        {9, "  Crashed; killed in action."}, {10, "  Crashed; killed in action."},
        {6, "  Bailed out safely."}, {7, "  Ditched safely."}, {13, "  Missing in action."},
        {14, "  Landed safely."}, {5, "Unknown."}, {11, "Unknown."}, {12, "Unknown."},
        {-1, "Unknown."}, {15, "Unknown."},
    };
    for (const auto& c : cases) EXPECT_EQ(DebriefFlightEndLine(c.outcome), c.line) << c.outcome;
}

TEST(DebriefText, StatusBlockWithFriendliesScoreAndExtraLine) {
    DebriefMission m;
    m.results.outcome = 14;
    m.results.score = 1250;
    // Both survival goals are in state 0, so they fall in the same pass and share one closing
    // blank line. State 0 reads differently by side: no losses for the player's side, no survivors
    // for the other.
    EXPECT_EQ(m.Text(), (Lines{"Aviator Status:", "  Landed safely.", " ", "Mission Status:", "  A complete success.",
                               "  Score: 1250 points.", " ",
                               // passes 5: both groups' incidental survival, state 0
                               "United States Red Flight survived with no losses or damage!",
                               "German Blue Flight was wiped out!", " "}));
    // Three friendlies put three lines after the flight end, at indexes 2 to 4. The rest moves
    // down by three: the blank from 2 to 5 and the score from 5 to 8, with the extra line at 9
    // before the closing blank.
    m.results.friendliesShotDown = 3;
    m.results.score = -3000;
    const Lines text = m.Text("  Proceed to next mission.");
    EXPECT_EQ(std::count(text.begin(), text.end(), "  Shot down a friendly!"), 3);
    EXPECT_EQ(text[5], " ");
    EXPECT_EQ(text[8], "  Score: -3000 points.");
    EXPECT_EQ(text[9], "  Proceed to next mission.");
    EXPECT_EQ(text[10], " ");
}

// The two sides are read from opposite records, so state 0 is the player's best result in both.
// For the other side states 1 and 2 share one wording. Damage alters only the lines that report no
// losses.
TEST(DebriefText, SurvivalLinesBySideStateAndDamage) {
    const struct {
        int group;  // 0 friendly, 1 the other side
        int32_t state;
        bool damaged;
        const char* line;
    } cases[] = {
        {0, 0, false, "United States Red Flight survived with no losses or damage!"},
        {0, 0, true, "United States Red Flight survived with no losses!"},
        {0, 1, false, "Some members of United States Red Flight were killed."},
        {0, 2, false, "Some members of United States Red Flight survived."},
        {0, 3, false, "United States Red Flight was wiped out!"},
        {1, 0, false, "German Blue Flight was wiped out!"},
        {1, 1, false, "Some members of German Blue Flight were killed."},
        {1, 2, false, "Some members of German Blue Flight were killed."},
        {1, 3, false, "German Blue Flight survived with no losses or damage!"},
        {1, 3, true, "German Blue Flight survived with no losses!"},
    };
    for (const auto& c : cases) {
        DebriefMission m;
        m.Plan(1 - c.group).priority = 9;  // the other group tells nothing
        m.Plan(c.group).priority = 2;
        // The friendly side reads the losses in 39 and the other side the survivors in 38. Setting
        // the wrong one would leave the record that is read in state 0.
        m.Set(c.group, c.group == 0 ? 39 : 38, c.state);
        if (c.damaged) m.Set(c.group, 40, 3);
        EXPECT_EQ(m.Goals(), (Lines{c.line, " "})) << c.group << " " << c.state;
    }
}

// Only the tested group gets a recovery priority. The other keeps 0, and an incidental recovery
// gives no line, so one line and its blank are expected. As with survival, the sides read opposite
// records, 42 and 41.
TEST(DebriefText, RecoveryLinesBySideAndState) {
    const struct {
        int group;
        int32_t state;
        const char* line;
    } cases[] = {
        {0, 0, "United States Red Flight landed safely."},
        {0, 1, "Some members of United States Red Flight landed safely."},
        {0, 2, "Some members of United States Red Flight landed safely."},
        {0, 3, "United States Red Flight did not reach base."},
        {1, 0, "German Blue Flight was prevented from reaching base."},
        {1, 2, "Some members of German Blue Flight were prevented from reaching base."},
        {1, 3, "German Blue Flight was not prevented from reaching base."},
    };
    for (const auto& c : cases) {
        DebriefMission m;
        for (int g = 0; g < 2; ++g) m.Plan(g).priority = 9;
        m.Plan(c.group).recoveryPriority = 1;
        m.Set(c.group, c.group == 0 ? 42 : 41, c.state);
        EXPECT_EQ(m.Goals(), (Lines{c.line, " "})) << c.group << " " << c.state;
    }
}

// The cargo is tested as bits, and bit 2 comes before bit 4: a value of 6 holds both and reads as
// resupplied, not captured. The damage record is only tried with cargo 0 and a target that was not
// destroyed.
TEST(DebriefText, TargetLinesBySideStateCargoAndDamage) {
    const struct {
        int group;
        bool achievedRecord;  // the record the side reads is set
        int32_t cargo;
        bool damaged;
        const char* line;
    } cases[] = {
        // friendly: record 36 (not achieved)
        {0, false, 0, false, "Rail Yard was destroyed!"},
        {0, false, 4, false, "Rail Yard was captured!"},
        {0, false, 2, false, "Rail Yard was successfully resupplied."},
        {0, false, 6, false, "Rail Yard was successfully resupplied."},
        {0, true, 2, false, "Rail Yard was not resupplied."},
        {0, true, 4, false, "Rail Yard was not captured."},
        {0, true, 0, true, "Rail Yard was damaged by Red Flight, but not destroyed."},
        {0, true, 0, false, "Rail Yard was not destroyed or damaged."},
        // the other side: record 34 (achieved)
        {1, false, 2, false, "Rail Yard was successfully blockaded."},
        {1, false, 4, false, "Rail Yard was successfully defended."},
        {1, false, 0, true, "Rail Yard was damaged by Blue Flight, but not destroyed."},
        {1, false, 0, false, "Rail Yard was successfully defended."},
        {1, true, 2, false, "Rail Yard was resupplied by German forces."},
        {1, true, 4, false, "Rail Yard was captured by German paratroopers."},
        {1, true, 0, false, "Rail Yard was destroyed by German forces."},
    };
    for (const auto& c : cases) {
        DebriefMission m;
        for (int g = 0; g < 2; ++g) m.Plan(g).priority = 9;
        m.Plan(c.group).primary.priority = 2;
        m.Plan(c.group).waypoints[1].action = kActionAttack;  // the approach that scores it
        m.Plan(c.group).groupBits = c.cargo;
        m.mission.SetTargetName(c.group, 0, 0, "Rail Yard");
        if (c.achievedRecord) m.Set(c.group, c.group == 0 ? 36 : 34, 3);
        if (c.damaged) m.Set(c.group, 32, 1);
        const Lines goals = m.Goals();
        // Exactly the target line and its blank. The size is asserted first because the next line
        // indexes the vector.
        ASSERT_EQ(goals.size(), 2u) << c.line;
        EXPECT_EQ(goals[0], c.line);
    }
}

// A target is told only when the flight scores it: an attack waypoint among the first 16
// leads to it (its second parameter 1 the secondary target, anything else the primary).
TEST(DebriefText, TargetsAreToldOnlyWhenAnAttackWaypointLeadsToThem) {
    const struct {
        const char* name;
        int attackAt;  // -1 none
        int32_t arg;
        int32_t action;
        bool told;
    } cases[] = {
        {"no attack waypoint", -1, 0, kActionAttack, false},
        {"an attack on the primary", 1, 0, kActionAttack, true},
        {"an attack on the secondary only", 1, 1, kActionAttack, false},
        {"a parameter of 7 leads to the primary", 2, 7, kActionAttack, true},
        {"an initial point is no attack", 1, 0, kActionInitialPoint, false},
        {"an attack past the 16 scored waypoints", 17, 0, kActionAttack, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Twenty waypoints make index 17 a real waypoint of the plan, so that case fails on the
        // limit of 16 (indexes 0 to 15) and not on the plan's length.
        DebriefMission m(20);
        for (int g = 0; g < 2; ++g) m.Plan(g).priority = 9;
        m.Plan(0).primary.priority = 2;
        m.mission.SetTargetName(0, 0, 0, "Rail Yard");
        if (c.attackAt >= 0) {
            m.Plan(0).waypoints[size_t(c.attackAt)].action = c.action;
            m.Plan(0).waypoints[size_t(c.attackAt)].arg = c.arg;
        }
        const Lines goals = m.Goals();
        // The target's record is left in state 0, so the line reads "destroyed" when it is told.
        // The list may be empty when nothing is told, hence the check before goals[0].
        EXPECT_EQ(!goals.empty() && goals[0] == "Rail Yard was destroyed!", c.told) << (goals.empty() ? "" : goals[0]);
    }
}

// The last argument picks the target, 0 primary and 1 secondary. The name given to the secondary
// must not show for the primary, which falls back to "Region" when its radius is kAreaTargetRadius
// and otherwise to the name of object type 2 from the fixture.
TEST(DebriefText, TargetTextIsItsNameElseRegionElseItsObjectType) {
    DebriefMission m;
    m.mission.SetTargetName(0, 0, 1, "Pier 4");
    EXPECT_EQ(DebriefTargetText(m.mission, 0, 1), "Pier 4");
    m.Plan(0).primary.regionRadius = kAreaTargetRadius;
    EXPECT_EQ(DebriefTargetText(m.mission, 0, 0), "Region");
    m.Plan(0).primary.regionRadius = 0;
    EXPECT_EQ(DebriefTargetText(m.mission, 0, 0), CMission::GetObjectTypeName(2));
    EXPECT_FALSE(DebriefTargetText(m.mission, 0, 0).empty());
    // A secondary target is named by its own name, in the pass of state 0 and in the other.
    for (int32_t state : {0, 3}) {
        DebriefMission s;
        for (int g = 0; g < 2; ++g) s.Plan(g).priority = 9;
        s.Plan(0).secondary.priority = 1;
        // The argument 1 makes this attack lead to the secondary target; without it the secondary
        // would not be told.
        s.Plan(0).waypoints[1].action = kActionAttack, s.Plan(0).waypoints[1].arg = 1;
        // The primary gets a different name so that a mix-up of the two targets would show.
        s.mission.SetTargetName(0, 0, 0, "Bridge");
        s.mission.SetTargetName(0, 0, 1, "Pier 4");
        s.Set(0, 37, state);
        EXPECT_NE(s.Goals()[0].find("Pier 4"), std::string::npos) << s.Goals()[0];
    }
}

TEST(DebriefText, PassesGoMostImportantFirstWithABlankAfterEachThatSaidSomething) {
    DebriefMission m(6);
    // Group 0: primary survival failed (pass 2), secondary recovery state 0 (pass 3),
    // primary target state 0 (pass 1); waypoint 2 primary missed (pass 2), waypoint 3
    // secondary reached (pass 3), waypoint 4 secondary not reached (no line).
    GroupPlan& p = m.Plan(0);
    // The recovery record 42 is left in state 0, which for the player's side means a safe landing,
    // so this secondary goal is told as a success.
    p.priority = 2, p.recoveryPriority = 1;
    m.Set(0, 39, 3);
    p.primary.priority = 2;
    p.waypoints[1].action = kActionAttack;
    m.mission.SetTargetName(0, 0, 0, "Depot");
    // A primary waypoint of the player's side is judged by its missed record, 16 + 2 = 18. A
    // secondary one is judged by its reached record, which for waypoint 3 is record 3.
    p.waypoints[2].priority = 2, p.waypoints[2].action = 6;
    m.Set(0, 16 + 2, 3);
    p.waypoints[3].priority = 1, p.waypoints[3].action = 7;
    m.Set(0, 3, 3);
    p.waypoints[4].priority = 1;
    // Group 1 incidental, wiped out (pass 6).
    m.Set(1, 38, 0);
    m.Plan(1).priority = 0;
    m.results.goals[1][38].flags = 0;
    // Within a pass the group's survival or recovery comes before its waypoints. Pass 4 has
    // nothing to say and so leaves no blank: four passes speak and four blanks are expected.
    EXPECT_EQ(m.Goals(), (Lines{
                             "Depot was destroyed!", " ",  // pass 1
                             "United States Red Flight was wiped out!",
                             "United States Red Flight did not reach waypoint 2,", "  Begin patrol", " ",  // 2
                             "United States Red Flight landed safely.",
                             "United States Red Flight reached waypoint 3,", "  End patrol", " ",  // 3
                             "German Blue Flight was wiped out!", " ",  // pass 5
                         }));
}

TEST(DebriefText, AllIncidentalGoalsTellOnlySurvival) {
    DebriefMission m(8);
    for (int g = 0; g < 2; ++g)
        for (auto& w : m.Plan(g).waypoints) w.priority = 0;
    // State 3 moves the other side's survival to a later pass than the player's, which stays in
    // state 0. That last pass adds no blank after its line, so the expected text ends without one.
    m.Set(1, 38, 3);
    m.Set(0, 36, 3);
    EXPECT_EQ(m.Goals(), (Lines{"United States Red Flight survived with no losses or damage!", " ",
                                "German Blue Flight survived with no losses or damage!"}));
}

// A primary waypoint gives a line in either case, while a secondary one is silent in state 0. The
// player's side reads the missed record for a primary and the reached record for a secondary; the
// other side reads them the other way round.
TEST(DebriefText, WaypointLinesBySideAndPriorityAndTheEndsNeverTold) {
    const struct {
        int group;
        int32_t priority;
        int record;
        int32_t state;
        const char* line;  // null: no line
    } cases[] = {
        {0, 2, 16 + 1, 0, "United States Red Flight reached waypoint 1,"},
        {0, 2, 16 + 1, 3, "United States Red Flight did not reach waypoint 1,"},
        {1, 2, 1, 0, "German Blue Flight did not reach waypoint 1,"},
        {1, 2, 1, 3, "German Blue Flight reached waypoint 1,"},
        {0, 1, 1, 0, nullptr},
        {0, 1, 1, 2, "United States Red Flight reached waypoint 1,"},
        {1, 1, 16 + 1, 0, nullptr},
        {1, 1, 16 + 1, 1, "German Blue Flight did not reach waypoint 1,"},
    };
    for (const auto& c : cases) {
        DebriefMission m(3);
        for (int g = 0; g < 2; ++g) m.Plan(g).priority = 9;
        for (auto& w : m.Plan(c.group).waypoints) w.priority = c.priority;
        m.Plan(c.group).waypoints[1].action = 5;
        m.Set(c.group, c.record, c.state);
        // Records 0 and 16 belong to the first waypoint, 2 and 18 to the last. Setting all four
        // means a line for either end would appear in the text if the ends were told.
        m.Set(c.group, 0, 3), m.Set(c.group, 2, 3), m.Set(c.group, 16, 3), m.Set(c.group, 18, 3);
        const Lines expected = c.line ? Lines{c.line, "  Release escort", " "} : Lines{};
        EXPECT_EQ(m.Goals(), expected) << c.group << " " << c.priority << " " << c.state;
    }
    // Two waypoints or fewer: none told.
    DebriefMission two(2);
    for (int g = 0; g < 2; ++g) two.Plan(g).priority = 9;
    for (auto& w : two.Plan(0).waypoints) w.priority = 2;
    EXPECT_TRUE(two.Goals().empty());
}

// For actions 1 and 2 the mode picks the kind of approach and the parameter the target. An unknown
// mode such as 7 leaves its word empty, hence the two spaces. A parameter of 5 is worded as
// incidental, although for scoring anything but 1 leads to the primary. For action 4 the parameter
// picks close or detached escort.
TEST(DebriefText, ActionLinesOfEveryAction) {
    DebriefMission m(3);
    // The rendezvous lines take the escort's name from this link, so without it they would have no
    // "Blue Flight" to show.
    m.mission.GetCore()->groups[0].associatedGroup = 1;
    const struct {
        int32_t action, mode, arg;
        const char* line;
    } cases[] = {
        {0, 0, 0, "  Proceed to next waypoint"},
        {1, 0, 0, "  Begin level bombing approach to primary target"},
        {2, 1, 1, "  Begin dive bombing approach to secondary target"},
        {1, 2, 5, "  Begin strafing approach to incidental target"},
        {1, 7, 0, "  Begin  approach to primary target"},
        {3, 0, 0, "  Rendezvous with escort Blue Flight"},
        {4, 0, 0, "  Rendezvous with Blue Flight and begin close escort"},
        {4, 0, 1, "  Rendezvous with Blue Flight and begin detached escort"},
        {5, 0, 0, "  Release escort"}, {6, 0, 0, "  Begin patrol"}, {7, 0, 0, "  End patrol"},
        {8, 0, 0, "  Starting point"}, {9, 0, 0, "  Ending point"}, {10, 0, 0, "  Unknown Action"},
        {-1, 0, 0, "  Unknown Action"},
    };
    for (const auto& c : cases) {
        MissionWaypoint& w = m.Plan(0).waypoints[1];
        w.action = c.action, w.mode = c.mode, w.arg = c.arg;
        EXPECT_EQ(DebriefActionLine(m.mission, 0, 1), c.line) << c.action;
    }
}

// Only the first 16 waypoints of a plan have goal records: a waypoint beyond them is not
// told (its "records" would be another waypoint's, or lie past the group's block).
TEST(DebriefText, WaypointsPastTheRecordsAreNotTold) {
    DebriefMission m(30);
    for (int g = 0; g < 2; ++g) m.Plan(g).priority = 9;
    // Reading on past the limit would reach other goals: the missed record of waypoint 20 would be
    // 16 + 20 = 36, which is the primary target's.
    for (int w : {20, 28}) m.Plan(0).waypoints[size_t(w)].priority = 2;
    EXPECT_TRUE(m.Goals().empty());
    // Waypoint 15 is the last with records of its own; its missed record is 16 + 15 = 31, just
    // below the target damage record at 32.
    m.Plan(0).waypoints[15].priority = 2;
    EXPECT_EQ(m.Goals(), (Lines{"United States Red Flight reached waypoint 15,", "  Proceed to next waypoint", " "}));
}

// A blank line sets the description off from what precedes it. An empty line inside the text
// becomes a single space, a final newline adds no line, and the carriage return of a CR LF pair is
// dropped.
TEST(DebriefText, DescriptionLinesAndBlankLines) {
    DebriefMission m;
    for (int g = 0; g < 2; ++g) m.Plan(g).priority = 9;
    m.mission.SetDebriefDescription("First line.\n\nSecond line.\n");
    EXPECT_EQ(m.Goals(), (Lines{" ", "First line.", " ", "Second line."}));
    m.mission.SetDebriefDescription("One\r\nTwo");
    EXPECT_EQ(m.Goals(), (Lines{" ", "One", "Two"}));
}

TEST(DebriefText, AMissionWithoutGroupsGivesTheStatusAndDescription) {
    RegisterDebriefStrings();
    CMission mission;
    // With no groups the goal passes have nothing to visit, and the empty goals vector is enough.
    // The two blanks in a row are the one that closes the status block and the one that opens the
    // description.
    mission.GetCore()->groupCount = 0;
    mission.SetDebriefDescription("Well flown.\n");
    DebriefResults r;
    r.outcome = 6;
    EXPECT_EQ(ComposeDebrief(mission, r, {}),
              (Lines{"Aviator Status:", "  Bailed out safely.", " ", "Mission Status:", "  A complete success.",
                     "  Score: 0 points.", " ", " ", "Well flown."}));
}

TEST(DebriefText, CapturingTheResultsConsumesTheFlightsOutcome) {
    g_flightOutcome = 2;
    g_missionScore = 75;
    g_missionGoalLost = 1, g_missionGoalMet = 0;
    g_killTallies = {0, 0, 0, 2};
    g_scoreBlocks.assign(3, {});
    // The "lost" counter of this block is expected as record 39 of group 1. Group 0 is checked as
    // well, to show that the state does not spill into another group's records.
    g_scoreBlocks[1][1].lost = RecordInState(3);
    const DebriefResults r = CaptureDebriefResults(1);
    EXPECT_EQ(r.outcome, 2);
    // The outcome is reset once it has been read, so a second capture gets -1, which the
    // flight-end line words as "Unknown.".
    EXPECT_EQ(g_flightOutcome, -1);
    EXPECT_EQ(r.score, 75);
    EXPECT_EQ(r.friendliesShotDown, 2);
    EXPECT_TRUE(r.failureGoalMet);
    EXPECT_FALSE(r.successGoalMet);
    // The result has one goal block for each entry of g_scoreBlocks, three here.
    ASSERT_EQ(r.goals.size(), 3u);
    EXPECT_EQ(DebriefEventState(r.goals[1][39]), 3);
    EXPECT_EQ(DebriefEventState(r.goals[0][39]), 0);
    EXPECT_EQ(CaptureDebriefResults(1).outcome, -1);
    // These are program-wide globals, so they are put back for the tests that follow. The outcome
    // needs no reset because the capture already left it at -1.
    g_scoreBlocks.clear();
    g_killTallies = {};
    g_missionScore = 0;
    g_missionGoalLost = 0;
}

}  // namespace
