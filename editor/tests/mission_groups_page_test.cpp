// The mission sheet's Groups page: its lines, its buttons, and the view's selection.
#include <gtest/gtest.h>

#include "editor/mission_groups_page.h"
#include "editor/tests/editor_fixture.h"
#include "testsupport/dialog_view.h"

namespace {

class GroupsPageTest : public MissionSheetFixture {
protected:
    // Hides the fixture's Page(int), hence the qualified call. The tests write straight into the
    // mission, which the page does not notice, so it is refreshed at each call.
    CEditorPage& Page() {
        auto& page = MissionSheetFixture::Page(3);
        page.UpdateControls();
        return page;
    }
    std::string Line(CEditorPage& page, int index) { return CListBox(&page, IDC_GROUPS_LIST).GetText(index); }
};

TEST_F(GroupsPageTest, LineTellsCodePlanesNationalityTypeStartAndRole) {
    // Each row sets the start and the role of group 0. The role text follows a space even when it
    // is empty, so a line without a role ends in a blank.
    struct Case {
        const char* name;
        bool inFlight;
        int32_t base, feet, role;
        std::string start, role_text;
    } cases[] = {
        {"at its field", false, kFieldAxis, 12000, 0, "starting at Caen", ""},
        {"field the terrain lacks", false, 99, 0, 3, "starting at 99?", "(Lead)"},
        {"in flight, feet", true, kFieldAllied, 9998, 1, "based from Tangmere at 9998", "(Crew)"},
        {"in flight, 10k", true, kFieldAllied, 10000, 2, "based from Tangmere at 10k", "(Fly with)"},
        {"in flight, 10498 rounds down", true, kFieldAllied, 10498, 4, "based from Tangmere at 10k", "(Command)"},
        {"in flight, 10500 rounds up", true, kFieldAllied, 10500, 0, "based from Tangmere at 11k", ""},
        {"in flight at 0", true, kFieldAllied, 0, 0, "based from Tangmere", ""},
    };
    Mission().SetGroupCode(0, "RAF");
    GroupPlan& plan = *Core().Plan(0, 0);
    // The start altitude is written into waypoint 0 below, so the plan must have one.
    ASSERT_GT(plan.waypointCount, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bit 0 of the group bits tells a start in flight from a start at the field.
        plan.groupBits = c.inFlight ? 1 : 0;
        plan.baseAirfield = c.base;
        // Altitudes are stored in units of two feet: 10498 is kept as 5249. Below 10000 the feet
        // are shown as they are; from there on they are rounded to thousands, so 10498 gives 10k
        // and 10500 gives 11k.
        plan.waypoints[0].altitude = c.feet / 2;
        Core().groups[0].playerRole = c.role;
        Core().groups[0].nationality = 1;
        const std::string want = "RAF: " + std::to_string(plan.planeCount) + " United Kingdom " +
                                 CMission::GetPlaneTypeName(plan.planeType) + " " + c.start + " " + c.role_text;
        EXPECT_EQ(Line(Page(), 0), want);
    }
}

TEST_F(GroupsPageTest, ButtonsFollowTheGroupCountAndReadOnly) {
    // The limits behind the rows: the last remaining group cannot be deleted, a mission with
    // twenty takes no more, and a read-only one allows neither change. Properties stays enabled
    // throughout.
    struct Case {
        const char* name;
        int groups;
        bool readOnly, newOn, deleteOn;
    } cases[] = {
        {"one group", 1, false, true, false},
        {"two groups", 2, false, true, true},
        {"twenty groups", 20, false, false, true},
        {"read-only", 2, true, false, false},
    };
    for (const Case& c : cases) {
        // All rows share one mission, so the two loops below grow or shrink it from the row
        // before, as from 20 groups back to 2.
        SCOPED_TRACE(c.name);
        while (Core().groupCount < c.groups) ASSERT_EQ(Mission().AddGroup(-1), 0);
        while (Core().groupCount > c.groups) ASSERT_EQ(Mission().DeleteGroup(Core().groupCount - 1), 0);
        Mission().SetReadOnly(c.readOnly);
        // The selection is put on group 0, which exists in all rows, before the buttons are read.
        View(doc_)->SelectGroup(0);
        auto& page = Page();
        EXPECT_EQ(CListBox(&page, IDC_GROUPS_LIST).GetCount(), c.groups);
        EXPECT_EQ(DlgItemEnabled(page, IDC_GROUPS_NEW), c.newOn);
        EXPECT_EQ(DlgItemEnabled(page, IDC_GROUPS_DELETE), c.deleteOn);
        EXPECT_TRUE(DlgItemEnabled(page, IDC_GROUPS_PROPERTIES));
    }
}

TEST_F(GroupsPageTest, NewDeleteAndDoubleClickSelectThroughTheView) {
    auto& page = Page();
    ui_.Click(page, IDC_GROUPS_NEW);
    ASSERT_EQ(Core().groupCount, 2);
    // The new group is index 1 and becomes the view's current group. The list must show the same
    // selection, since the buttons act on it.
    EXPECT_EQ(View(doc_)->GetCurrentGroup(), 1);
    EXPECT_EQ(CListBox(&page, IDC_GROUPS_LIST).GetCount(), 2) << "the new group is listed at once";
    EXPECT_EQ(CListBox(&page, IDC_GROUPS_LIST).GetCurSel(), 1);
    ASSERT_TRUE(ui_.DoubleClick(page, IDC_GROUPS_LIST, 0));
    EXPECT_EQ(View(doc_)->GetCurrentGroup(), 0);
    // Deleting asks first, so the answer must be waiting before the click.
    ui_.AnswerMessageBox(IDYES);
    ui_.Click(page, IDC_GROUPS_DELETE);
    EXPECT_EQ(Core().groupCount, 1);
    EXPECT_EQ(CListBox(&page, IDC_GROUPS_LIST).GetCount(), 1);
}

}  // namespace
