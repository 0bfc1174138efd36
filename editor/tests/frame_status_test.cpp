// The status panes and the command enabling of the main frame.
#include <gtest/gtest.h>

#include "editor/editor_commands.h"
#include "editor/frame_status.h"
#include "editor/tests/editor_fixture.h"

namespace {

// Works on group 0, variation 0 of a new mission, topped up to at least three waypoints so that
// the tests can write to waypoints[0] to [2].
class StatusTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        doc_ = New();
        ASSERT_NE(doc_, nullptr);
        view_ = View(doc_);
        while (view_->WaypointCount() < 3) ASSERT_EQ(M().InsertWaypoint(0, 0, view_->WaypointCount()), 0);
        view_->SelectGroup(0);
    }
    CMission& M() { return doc_->GetMission(); }
    GroupPlan& Plan() { return *M().GetCore()->Plan(0, 0); }
    CMsnDoc* doc_ = nullptr;
    CMsnView* view_ = nullptr;
};

TEST_F(StatusTest, GroupPaneStartTexts) {
    struct Case {
        int32_t bits, altitudeFeet;
        const char* ends;
    };
    // With bit 1 set the text gives an altitude, or nothing for 0; with it clear, the airfield's
    // name. From 10000 feet whole thousands are shortened to "10k", while 9998 is written out.
    const Case cases[] = {
        {1, 12000, " at 12k (Lead)"},
        {1, 9999 + 1, " at 10k (Lead)"},
        {1, 9998, " at 9998 (Lead)"},
        {1, 0, "  (Lead)"},
        {0, 0, "starting at Tangmere (Lead)"},
    };
    M().SetGroupCode(0, "RAF");
    M().GetCore()->groups[0].playerRole = 3;
    Plan().planeCount = 4;
    Plan().baseAirfield = kFieldAllied;
    for (const auto& c : cases) {
        Plan().groupBits = c.bits;
        // The plan stores altitude in units of two feet: 12000 is stored as 6000 and shown as
        // "12k". The values in the table are even, so halving loses nothing.
        Plan().waypoints[0].altitude = c.altitudeFeet / 2;
        const std::string text = GroupStatusText(M(), 0, 0);
        // rfind with position 0 matches only at the start of the text, so this is a starts-with
        // test.
        EXPECT_EQ(text.rfind("RAF: 4 United States ", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(c.ends)) << text << " | " << c.ends;
    }
    M().GetCore()->groups[0].nationality = 9;
    M().GetCore()->groups[0].playerRole = 0;
    // No airfield of the test theater has number 77, so the text shows the number with a question
    // mark. Role 0 leaves nothing after the comma.
    Plan().baseAirfield = 77;
    Plan().groupBits = 0;
    const std::string text = GroupStatusText(M(), 0, 0);
    EXPECT_NE(text.find(" Unknown "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("77?, ")) << text;
    // The mission has no group 5; an index past the groups gives an empty text instead of an
    // error.
    EXPECT_EQ(GroupStatusText(M(), 5, 0), "");
}

TEST_F(StatusTest, WaypointPaneTexts) {
    Plan().baseAirfield = kFieldAllied;
    // With recovery field 0 the ending point is still expected to name Tangmere, the base
    // airfield.
    Plan().recoveryAirfield = 0;
    Plan().waypoints[0].action = kActionStart;
    Plan().waypoints[1].action = kActionAttack;
    Plan().waypoints[1].mode = 1;
    Plan().waypoints[1].arg = 0;
    Plan().waypoints[1].altitude = 6000;
    Plan().waypoints[2].action = kActionEnd;
    EXPECT_TRUE(WaypointStatusText(M(), 0, 0, 0).ends_with("Tangmere, Starting point"));
    EXPECT_TRUE(WaypointStatusText(M(), 0, 0, 1).ends_with("12k, Begin dive bombing approach to primary target"))
        << WaypointStatusText(M(), 0, 0, 1);
    EXPECT_TRUE(WaypointStatusText(M(), 0, 0, 2).ends_with("Tangmere, Ending point"));
    // An action outside the known ones still gives a full line. Altitude 4000 means 8000 feet,
    // below the limit for the short form, so it is written in full.
    Plan().waypoints[1].action = 42;
    Plan().waypoints[1].altitude = 4000;
    EXPECT_TRUE(WaypointStatusText(M(), 0, 0, 1).ends_with("8000, Unknown Action"));
    // Waypoints are labelled from zero: index 1 is "W1".
    EXPECT_EQ(WaypointStatusText(M(), 0, 0, 1).rfind("W1 [", 0), 0u);
}

TEST_F(StatusTest, CommandsFollowTheSelection) {
    // Receives the check mark state; 1 is expected only for the command whose edit mode is on.
    int check = 0;
    EXPECT_FALSE(MissionCommandEnabled(nullptr, 32791, &check));  // no mission window
    EXPECT_TRUE(MissionCommandEnabled(view_, 32791, &check));
    view_->SelectWaypoint(0);
    EXPECT_FALSE(MissionCommandEnabled(view_, 32808, &check));  // delete the starting point
    EXPECT_FALSE(MissionCommandEnabled(view_, 32816, &check));
    view_->SelectWaypoint(1);
    EXPECT_TRUE(MissionCommandEnabled(view_, 32808, &check));
    view_->SelectWaypoint(2);
    EXPECT_FALSE(MissionCommandEnabled(view_, 32808, &check));  // the ending point
    EXPECT_FALSE(MissionCommandEnabled(view_, 32777, &check));  // the only group
    EXPECT_FALSE(MissionCommandEnabled(view_, 32779, &check));
    view_->SetEditMode(kEditAddWaypoints);
    EXPECT_TRUE(MissionCommandEnabled(view_, ID_PLAN_NEW, &check));
    EXPECT_EQ(check, 1);
    EXPECT_TRUE(MissionCommandEnabled(view_, ID_EDIT_MODE, &check));
    EXPECT_EQ(check, 0);
    // Counts from 1 because the mission already has a group. Once the limit is reached, adding is
    // refused and deleting, refused above for the only group, is allowed.
    for (int i = 1; i < kEditorMaxGroups; ++i) ASSERT_EQ(view_->NewGroup(-1), 0);
    EXPECT_FALSE(MissionCommandEnabled(view_, ID_GROUP_NEW, &check));
    EXPECT_TRUE(MissionCommandEnabled(view_, 32777, &check));
    view_->SelectGroup(-1);
    EXPECT_FALSE(MissionCommandEnabled(view_, ID_PRIMARY_TARGET, &check));
    EXPECT_FALSE(MissionCommandEnabled(view_, 32818, &check));
    // Fails only if Undo is enabled while the buffer has nothing to undo, so the test need not
    // know what the edits above left there.
    EXPECT_FALSE(MissionCommandEnabled(view_, ID_EDIT_UNDO, &check) && !g_UndoBuffer.CanUndo());
}

}  // namespace
