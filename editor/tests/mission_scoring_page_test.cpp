// The mission sheet's Scoring page: the objectives by priority, told from the player's side,
// as the game scores them, and Go to.
#include <gtest/gtest.h>

#include "editor/mission_scoring_page.h"
#include "editor/tests/editor_fixture.h"
#include "testsupport/dialog_view.h"

namespace {

using Lines = std::vector<std::string>;

// Group 0 "Red Flight" is the player's; group 1 "Black Flight" is on the other side. Both
// have four waypoints and every priority 0.
class ScoringPageTest : public MissionSheetFixture {
protected:
    // Group 1 is put on the other side from the player, which turns its lines round: what counts
    // is that it is killed, misses its waypoints and does not land.
    void SetUp() override {
        MissionSheetFixture::SetUp();
        while (Core().groupCount < 2) ASSERT_EQ(Mission().AddGroup(-1), 0);
        Core().playerGroup = 0;
        Core().groups[0].side = 1;
        Core().groups[1].side = 2;
        Mission().SetGroupName(0, "Red Flight");
        Mission().SetGroupName(1, "Black Flight");
        for (int g = 0; g < 2; ++g)
            while (Plan(g).waypointCount < 4) ASSERT_EQ(Mission().InsertWaypoint(g, 0, 1), 0);
        // Comes last, once both groups have their four waypoints, so that the added ones are
        // cleared too.
        Reset();
    }
    // Brings both groups back to a state without a scored target or a priority. The table test
    // calls it for each row, so whatever a row sets has to be undone here.
    void Reset() {
        for (int g = 0; g < 2; ++g) {
            GroupPlan& p = Plan(g);
            p.priority = p.recoveryPriority = 0;
            p.groupBits = 0;
            // No waypoint attacks after this, so neither target can be an objective until a test
            // sets an attack.
            for (MissionWaypoint& w : p.waypoints) w.priority = 0, w.action = kActionProceed, w.arg = 0;
            // Object type 2 with no name and no radius makes a target that is told by the name of
            // its type.
            for (GroupTarget* t : {&p.primary, &p.secondary}) t->priority = 0, t->objectType = 2, t->regionRadius = 0;
            for (int t = 0; t < 2; ++t) Mission().SetTargetName(g, 0, t, "");
        }
    }
    // Returns the stored plan of variation 0 itself, so tests change the mission through it
    // directly.
    GroupPlan& Plan(int g) { return *Core().Plan(g, 0); }
    CMissionScoringProperties& Page() {
        auto& page = static_cast<CMissionScoringProperties&>(MissionSheetFixture::Page(5));
        // The tests change the mission behind the page's back, so the list is built anew before it
        // is read.
        page.UpdateControls();
        return page;
    }
    Lines Shown() {
        auto& page = Page();
        CListBox list(&page, IDC_SCORING_LIST);
        Lines out;
        for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetText(i));
        return out;
    }
    // The lines between a heading and the next one.
    Lines Section(const std::string& heading) {
        const Lines all = Shown();
        Lines out;
        bool in = false;
        for (const std::string& l : all) {
            // A heading is known by its final colon. The matching one switches collecting on and
            // the next switches it off. back() needs a line that is not empty.
            if (l.back() == ':') in = l == heading;
            else if (in) out.push_back(l);
        }
        return out;
    }
};

TEST_F(ScoringPageTest, EverythingIncidentalListsNoneUnderTheObjectives) {
    // Of the four waypoints the first is not scored and the last is told as the landing, which
    // leaves waypoints 1 and 2. No targets appear, because no waypoint attacks.
    EXPECT_EQ(Shown(), (Lines{"PRIMARY OBJECTIVES:", " None.", "SECONDARY OBJECTIVES:", " None.", "INCIDENTAL:",
                              " Red Flight survives.", " Red Flight reaches waypoint 1.",
                              " Red Flight reaches waypoint 2.", " Red Flight lands.", " Black Flight is killed.",
                              " Black Flight misses waypoint 1.", " Black Flight misses waypoint 2.",
                              " Black Flight does not land."}));
}

TEST_F(ScoringPageTest, OnlineBriefingListsOnlyTheHeadings) {
    // An online briefing lists none of the objectives that the same groups show without it, and
    // even the incidental part says None.
    Mission().SetOnlineBriefing(1);
    EXPECT_EQ(Shown(), (Lines{"PRIMARY OBJECTIVES:", " None.", "SECONDARY OBJECTIVES:", " None.", "INCIDENTAL:",
                              " None."}));
}

// Each case gives one group (0 ours, 1 theirs) a primary objective; the primary section
// shows what the game scores and its debriefing tells.
TEST_F(ScoringPageTest, PrimaryObjectivesAreWhatTheFlightIsScoredOn) {
    // The set function gets the plan of the row's group, and the mission too because target names
    // are set through it.
    struct Case {
        const char* name;
        int group;
        std::function<void(CMission&, GroupPlan&)> set;
        Lines primary;
    } cases[] = {
        {"survival of ours", 0, [](CMission&, GroupPlan& p) { p.priority = 2; }, {" Red Flight survives."}},
        {"landing of theirs, by the recovery priority", 1,
         [](CMission&, GroupPlan& p) { p.recoveryPriority = 2; }, {" Black Flight does not land."}},
        {"the last waypoint's own priority is not the landing's", 0,
         [](CMission&, GroupPlan& p) { p.waypoints[3].priority = 2; }, {" None."}},
        {"the first waypoint is never an objective", 0,
         [](CMission&, GroupPlan& p) { p.waypoints[0].priority = 2; }, {" None."}},
        {"a middle waypoint of theirs", 1, [](CMission&, GroupPlan& p) { p.waypoints[2].priority = 2; },
         {" Black Flight misses waypoint 2."}},
        {"paratroopers of ours capture the named target", 0,
         [](CMission& m, GroupPlan& p) {
             // Group bit 4 turns "is destroyed" into "is captured". The target also needs the
             // attack waypoint set below, or it would not be listed at all.
             p.groupBits = 4;
             p.primary.priority = 2;
             p.waypoints[1].action = kActionAttack;
             m.SetTargetName(0, 0, 0, "Bridge");
         },
         {" Bridge is captured by Red Flight."}},
        {"cargo of theirs, a region without a name", 1,
         [](CMission&, GroupPlan& p) {
             // With bits 2 and 4 both set, the cargo wording wins over the capture. Being theirs,
             // the line is negated.
             p.groupBits = 2 | 4;
             p.primary.priority = 2;
             // This radius makes the target an area, which is told as "Region" when it has no
             // name.
             p.primary.regionRadius = kAreaTargetRadius;
             p.waypoints[2].action = kActionAttack;
         },
         {" Region is not resupplied by Black Flight."}},
        {"a target no attack leads to is not scored", 0,
         [](CMission&, GroupPlan& p) { p.primary.priority = 2; }, {" None."}},
        {"an attack with parameter 1 leads to the secondary target", 0,
         [](CMission& m, GroupPlan& p) {
             p.secondary.priority = 2;
             // The waypoint's parameter picks the target: 1 is the secondary one, while the 0 left
             // by Reset() is the primary.
             p.waypoints[1].action = kActionAttack, p.waypoints[1].arg = 1;
             m.SetTargetName(0, 0, 1, "Pier");
         },
         {" Pier is destroyed by Red Flight."}},
        {"a target attacked from two waypoints is one objective", 0,
         [](CMission& m, GroupPlan& p) {
             p.primary.priority = 2;
             // Two attacks on one target still give one line. The priority of waypoint 2 adds a
             // line of its own after it.
             p.waypoints[1].action = p.waypoints[2].action = kActionAttack;
             p.waypoints[2].priority = 2;
             m.SetTargetName(0, 0, 0, "Depot");
         },
         {" Depot is destroyed by Red Flight.", " Red Flight reaches waypoint 2."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before the row's own settings, or the objectives of the row before would be
        // listed as well.
        Reset();
        c.set(Mission(), Plan(c.group));
        EXPECT_EQ(Section("PRIMARY OBJECTIVES:"), c.primary);
    }
}

TEST_F(ScoringPageTest, GoToOpensTheSheetOfTheObjectivesGroupOrWaypoint) {
    Plan(1).recoveryPriority = 2;
    // Priority 1 keeps our target out of the primary section, so their landing is the sole primary
    // objective and stands right under the first heading.
    Plan(0).primary.priority = 1;
    Plan(0).waypoints[1].action = kActionAttack;
    auto& page = Page();
    CMsnView* view = View(doc_);
    EXPECT_EQ(CListBox(&page, IDC_SCORING_LIST).GetText(1), " Black Flight does not land.");
    ui_.Select(page, IDC_SCORING_LIST, 0);
    EXPECT_FALSE(DlgItemEnabled(page, IDC_SCORING_GOTO)) << "a heading leads nowhere";
    // A double click on a line does the same as selecting it and pressing Go to.
    ui_.DoubleClick(page, IDC_SCORING_LIST, 1);
    EXPECT_EQ(view->GetCurrentGroup(), 1);
    EXPECT_EQ(view->GetCurrentWaypoint(), 3) << "the landing is at the last waypoint";
    // A sheet opens once it has pages.
    EXPECT_EQ(view->WaypointSheet().IsOpen(), !view->WaypointSheet().Pages().empty());
    EXPECT_FALSE(view->GroupSheet().IsOpen());
    // The waypoint sheet is closed here, so that the last check shows that a target opens the
    // group sheet and not this one.
    view->WaypointSheet().OnSheetCancel();
    const Lines lines = Shown();
    // The target has no name, so its line is built from the name of object type 2.
    const auto at = std::find(lines.begin(), lines.end(), " " + CMission::GetObjectTypeName(2) + " is destroyed by Red Flight.");
    ASSERT_NE(at, lines.end());
    auto& again = Page();
    // Headings and objectives share one list, so the offset from the first line is the entry to
    // select. Page() above has already rebuilt the list, so the selection is not lost to a
    // refresh.
    ui_.Select(again, IDC_SCORING_LIST, static_cast<int>(at - lines.begin()));
    EXPECT_TRUE(DlgItemEnabled(again, IDC_SCORING_GOTO));
    ui_.Click(again, IDC_SCORING_GOTO);
    EXPECT_EQ(view->GetCurrentGroup(), 0);
    EXPECT_EQ(view->GroupSheet().IsOpen(), !view->GroupSheet().Pages().empty());
    EXPECT_FALSE(view->WaypointSheet().IsOpen());
}

}  // namespace
