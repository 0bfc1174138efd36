// The group sheet's pages and the waypoint sheet's pages: what each applies to the mission,
// the rules of the types they offer, their messages, and read-only missions.
#include <gtest/gtest.h>

#include "editor/group_pages.h"
#include "editor/sheet_strings.h"
#include "editor/tests/editor_fixture.h"
#include "editor/waypoint_pages.h"
#include "missions/plane_type_access.h"
#include "testsupport/dialog_view.h"

namespace {

// The values are page indexes for Group(), in the tab order that
// TheSheetHasItsSixPagesAndTheGroupsPageOpensIt checks, so a page moved in the sheet needs the
// same move here.
enum GroupPage { kGeneral, kCrew, kStart, kPlan, kTargets, kEnd };

// Holds a mission with two groups on opposing sides and the player in group 0. Tests write the
// plan directly through Plan(), open a page with Group() or Waypoint(), work its controls through
// ui_, and then read the mission back. A page that is already open needs UpdateControls() to show
// a value written behind its back.
class GroupSheetTest : public MissionSheetFixture {
protected:
    void SetUp() override {
        MissionSheetFixture::SetUp();
        // Puts sides 1 and 2 in opposite forces. The nationality test and the enemy cases of the
        // role test depend on that.
        Core().sideForce = {1, 2, 0};
        ASSERT_EQ(Mission().AddGroup(-1), 0);
        Core().groups[0].side = 1;
        Core().groups[1].side = 2;
        // The player's group, that group's role and the mission's role must agree. The role test
        // starts from group 0 with role 3 and expects that 3 to stay put or to move to group 1.
        Core().playerGroup = 0;
        Core().groups[0].playerRole = 3;
        Core().missionRole = 3;
        View(doc_)->SelectGroup(0);
    }
    // Cancels the waypoint sheet first, so that an edit still pending there is not carried into
    // the base fixture's teardown. RoleChangesAskOrRefuse calls this and SetUp() by hand between
    // its cases, so the pair has to work more than once in a test.
    void TearDown() override {
        View(doc_)->WaypointSheet().OnSheetCancel();
        MissionSheetFixture::TearDown();
    }
    // Opens the sheet for the group selected at that moment, so SelectGroup() has to come before
    // it. An index past the last page throws from at(). The result refers to the sheet's own page,
    // not to a copy.
    CEditorPage& Group(int index) {
        View(doc_)->ShowGroupProperties();
        ui_.SelectPage(View(doc_)->GroupSheet(), index);
        return *View(doc_)->GroupSheet().Pages().at(static_cast<size_t>(index));
    }
    // The same for the waypoint sheet: 0 is the General page and 1 the Details page. A reference
    // stays in use while the other page is shown; the escort test clicks on Details and reads the
    // result from General.
    CEditorPage& Waypoint(int index) {
        View(doc_)->ShowWaypointProperties();
        ui_.SelectPage(View(doc_)->WaypointSheet(), index);
        return *View(doc_)->WaypointSheet().Pages().at(static_cast<size_t>(index));
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the expectations
    // after a failed click still run and may report further errors.
    void Apply(CEditorPage& page, int id) { ASSERT_TRUE(ui_.Click(page, id)); }
    // Gives the group's plan in the first variation, by reference, so that a test can write to it.
    // The pointer is not checked: group g must exist.
    GroupPlan& Plan(int g = 0) { return *Core().Plan(g, 0); }
    // Copies the text of the message boxes recorded so far, in the order shown. The list grows
    // during a test, so a test compares the whole list or notes its size beforehand.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& b : ui_.MessageBoxes()) out.push_back(b.text);
        return out;
    }
    // Makes the group's plan hold four waypoints: start, two between, end.
    void FourWaypoints() {
        // A new plan has two points, the start at 0 and the end at 1. Inserting at 1 and then at 2
        // leaves the start in place and pushes the end to 3.
        View(doc_)->InsertWaypoint(1, 200000, 200000);
        View(doc_)->InsertWaypoint(2, 220000, 220000);
        ASSERT_EQ(Plan().waypointCount, 4);
    }
    // The position in TypesOffered() is also the entry in the type list, so the result can go
    // straight to Select(). A type that is not offered gives -1, which the caller must check.
    int IndexOfType(CGroupGeneralProperties& page, int type) {
        const auto& t = page.TypesOffered();
        const auto at = std::find(t.begin(), t.end(), type);
        return at == t.end() ? -1 : static_cast<int>(at - t.begin());
    }
};

TEST_F(GroupSheetTest, TheSheetHasItsSixPagesAndTheGroupsPageOpensIt) {
    CEditorPage& groups = Page(3);
    // The sheet is opened by the button here and not by Group(), which would open it by itself and
    // prove nothing about the button.
    ASSERT_TRUE(ui_.Click(groups, 1101));  // Properties...
    EXPECT_TRUE(View(doc_)->GroupSheet().IsOpen());
    const char* tabs[] = {"General", "Crew", "Start", "Flight Plan", "Targets", "End"};
    ASSERT_EQ(View(doc_)->GroupSheet().Pages().size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Group(k).Resource().caption, tabs[k]);
}

TEST_F(GroupSheetTest, AVariationHoldsFortyOnePlanesAndTheCountIsCutWithAMessage) {
    for (int g = 2; g < 5; ++g) ASSERT_EQ(Mission().AddGroup(-1), 0);
    // Four groups of 10 planes make 40, which leaves 41 - 40 = 1 for group 0. The 10 asked for
    // below is therefore cut to 1, both in the plan and in the spin control.
    for (int g = 1; g < 5; ++g) Plan(g).planeCount = 10;
    Plan(0).planeCount = 0;
    auto& page = Group(kGeneral);
    ASSERT_TRUE(ui_.Spin(page, IDC_GG_COUNT_SPIN, 10));
    Apply(page, IDC_GG_APPLY);
    EXPECT_EQ(Plan().planeCount, 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], FormatEditorString(kStrPlaneLimit, 41));
    EXPECT_EQ(CSpinButtonCtrl(&page, IDC_GG_COUNT_SPIN).GetPos(), 1);
}

TEST_F(GroupSheetTest, LoadsFollowTheTypesRules) {
    // from and bombs are the plan before the change, to is the type picked on the page, and the
    // rest is what the plan must hold after Apply. A bombs value of -1 stands for a torpedo. In
    // the first case 2 bombs on type 2 become 12 on type 10; the second case goes the other way,
    // from 12 down to 2.
    struct Case {
        const char* name;
        int from, bombs, to;
        int bombsAfter;
        bool torpedo, cargo, paratroopers;
    } cases[] = {
        {"bomber raises a small load to its capacity", 2, 2, 10, 12, false, false, false},
        {"fighter lowers a bomber's load to its capacity", 10, 12, 2, 2, false, false, false},
        {"torpedo dropped by a type that cannot carry one", 28, -1, 10, 12, false, false, false},
        {"the truck always carries cargo", 2, 0, 34, 0, false, true, false},
        {"the transport always carries paratroopers, no bombs", 10, 12, 21, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core().options |= 1;
        Mission().SetWhatIfMission(1);  // every type offered
        Plan().planeType = c.from;
        Plan().bombs = c.bombs;
        auto& page = static_cast<CGroupGeneralProperties&>(Group(kGeneral));
        // The plan was written directly, so the page has to read it again before its torpedo box
        // and type list can be relied on.
        page.UpdateControls();
        if (c.bombs < 0) {
            EXPECT_TRUE(page.Torpedo());
            // A torpedo takes the place of the bombs: the box is checked and the bomb count cannot
            // be changed.
            EXPECT_EQ(page.IsDlgButtonChecked(IDC_GG_TORPEDO), BST_CHECKED);
            EXPECT_FALSE(DlgItemEnabled(page, IDC_GG_BOMBS_SPIN));
        }
        const int entry = IndexOfType(page, c.to);
        ASSERT_GE(entry, 0);
        ASSERT_TRUE(ui_.Select(page, IDC_GG_TYPE, entry));
        Apply(page, IDC_GG_APPLY);
        EXPECT_EQ(Plan().planeType, c.to);
        EXPECT_EQ(Plan().bombs, c.torpedo ? -1 : c.bombsAfter);
        // Cargo and paratroopers are bits of the plan and not loads of their own in the bomb
        // count, which is 0 in both of these cases.
        EXPECT_EQ((Plan().groupBits & kPlanCargo) != 0, c.cargo);
        EXPECT_EQ((Plan().groupBits & kPlanParatroopers) != 0, c.paratroopers);
        // Closes the sheet so that the next case opens it on its own plan.
        View(doc_)->GroupSheet().OnSheetCancel();
    }
}

TEST_F(GroupSheetTest, ANationalityOfTheOtherForceMovesTheGroupToItsCountryAndAirfieldNumber) {
    // Country 2's first airfield is the world's first (number 1), country 1's the second
    // (number 2): a list index would give the allied group field 1.
    Core().groups[1].nationality = 3;
    // Both fields start on the axis field, so the two checks at the end show that base and
    // recovery each move with the group.
    Plan(1).baseAirfield = kFieldAxis;
    Plan(1).recoveryAirfield = kFieldAxis;
    View(doc_)->SelectGroup(1);
    auto& page = static_cast<CGroupGeneralProperties&>(Group(kGeneral));
    // The list holds force 2's nationalities (German, Finnish) then force 1's.
    ASSERT_TRUE(ui_.Select(page, IDC_GG_NATIONALITY, 2));  // United States
    // The choice of nationality changes the page's side at once, and its plane type to the default
    // of the new side. The group itself is compared after Apply.
    EXPECT_EQ(page.Side(), 1);
    EXPECT_EQ(page.Type(), CMission::DefaultPlaneForSide(1));
    Apply(page, IDC_GG_APPLY);
    EXPECT_EQ(Core().groups[1].side, 1);
    EXPECT_EQ(Core().groups[1].nationality, 0);
    // Both fields must now hold the airfield's number in the world, not its place in a list of the
    // country's fields.
    EXPECT_EQ(Plan(1).baseAirfield, kFieldAllied);
    EXPECT_EQ(Plan(1).recoveryAirfield, kFieldAllied);
}

TEST_F(GroupSheetTest, IdsArePaddedAndADuplicateIsReported) {
    // Group 1 holds the padded form. The "AB" typed for group 0 matches it only after padding to
    // three characters, so the comparison has to be made on the padded text.
    Mission().SetGroupCode(1, "AB_");
    auto& page = Group(kGeneral);
    ASSERT_TRUE(ui_.Type(page, IDC_GG_ID, "AB"));
    Apply(page, IDC_GG_APPLY);
    // The duplicate is stored all the same: the message reports it and does not refuse it.
    EXPECT_EQ(Mission().GetGroupCode(0), "AB_");
    EXPECT_EQ(Messages(), std::vector<std::string>{FormatEditorString(kStrDuplicateGroupId, "AB_")});
}

TEST_F(GroupSheetTest, RoleChangesAskOrRefuse) {
    // group and entry say whose Crew page is used and which role is picked, and answer is the
    // button given to the message box. playerGroup and role are the state expected afterwards: a
    // refused or declined change leaves the player in group 0, an accepted one moves him to group
    // 1 with role 3.
    struct Case {
        const char* name;
        int group, entry, answer;
        unsigned message;
        int playerGroup, role;
    } cases[] = {
        {"None on the player's own group", 0, 0, IDOK, kStrPlayerNeedsGroup, 0, 3},
        {"Lead on the enemy, No", 1, 2, IDNO, kStrReassignForce, 0, 0},
        {"Lead on the enemy, Yes", 1, 2, IDYES, kStrReassignForce, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case can move the player to another group, so the mission is built anew before the
        // next one.
        TearDown();
        SetUp();
        View(doc_)->SelectGroup(c.group);
        auto& page = Group(kCrew);
        // Counting from here shows that the choice and the Apply together bring up exactly one
        // box.
        const size_t shown = Messages().size();
        // The answer has to be waiting before Select(), because the question can come up while the
        // role is being picked.
        ui_.AnswerMessageBox(c.answer);
        ASSERT_TRUE(ui_.Select(page, IDC_GC_ROLE, c.entry));
        View(doc_)->GroupSheet().ApplyAll();
        ASSERT_EQ(Messages().size(), shown + 1);
        EXPECT_EQ(Messages()[shown], EditorString(c.message));
        EXPECT_EQ(Core().playerGroup, c.playerGroup);
        EXPECT_EQ(Core().groups[static_cast<size_t>(c.group)].playerRole, c.role);
    }
    // A second group of the player's side asks 11672.
    ASSERT_EQ(Mission().AddGroup(-1), 0);
    // This continues from the last case, which left the player in group 1. Group 2 gets that
    // group's side, so the question is about changing the group and not the force.
    Core().groups[2].side = Core().groups[1].side;
    View(doc_)->SelectGroup(2);
    auto& page = Group(kCrew);
    ui_.AnswerMessageBox(IDYES);
    ASSERT_TRUE(ui_.Select(page, IDC_GC_ROLE, 1));
    // No Apply comes before this check: the question belongs to the choice itself.
    EXPECT_EQ(Messages().back(), EditorString(kStrReassignGroup));
}

TEST_F(GroupSheetTest, CallSignsAreCleanedAndTheirMessagesShown) {
    Mission().SetGroupCode(0, "RAF");
    Plan().planeCount = 4;
    auto& page = Group(kCrew);
    // One line stands for one plane, and an empty line keeps its place. "AB CD" loses its blank,
    // "SEVENAB" is cut to the five characters of "SEVEN", the third plane stays without a sign,
    // and "X" still goes to the fourth.
    ASSERT_TRUE(ui_.Type(page, IDC_GC_CALLSIGNS, "AB CD\r\nSEVENAB\r\n\r\nX\r\n"));
    Apply(page, IDC_GC_APPLY);
    EXPECT_EQ(Mission().GetCallSign(0, 0, 0), "ABCD");
    EXPECT_EQ(Mission().GetCallSign(0, 0, 1), "SEVEN");
    EXPECT_EQ(Mission().GetCallSign(0, 0, 2), "");
    EXPECT_EQ(Mission().GetCallSign(0, 0, 3), "X");
    EXPECT_EQ(Messages(), (std::vector<std::string>{FormatEditorString(kStrCallSignLimit, 5),
                                                   FormatEditorString(kStrCallSignsDiscarded, 1)}));
    // The third plane shows "RAF3", the group code and the plane's number counted from 1, though
    // its stored sign is empty. The shown name must not find its way into the mission.
    EXPECT_EQ(page.GetDlgItemText(IDC_GC_CALLSIGNS), "ABCD\r\nSEVEN\r\nRAF3\r\nX");
}

TEST_F(GroupSheetTest, EveryPageOfAReadOnlyMissionIsReadOnly) {
    Mission().SetReadOnly(1);
    Mission().SetCallSign(0, 0, 0, "KEEP");
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        CEditorPage& page = Group(k);
        // Goes through the controls of the page's resource, so a control added to a page later is
        // checked as well unless it is left out below.
        for (const ControlSpec& c : page.Resource().controls) {
            if (c.kind == Control::Static || c.kind == Control::GroupBox || c.text == "Keep" || c.text == "OK" ||
                c.text == "Cancel" || c.text == "Help" || c.text == "Apply")
                continue;
            // These three are left out of the check, so the loop says nothing about their state.
            if (c.id == IDC_GG_GROUP_SPIN || c.id == IDC_GP_LIST || c.id == IDC_GP_GOTO) continue;
            EXPECT_FALSE(DlgItemEnabled(page, c.id)) << c.id << " " << c.text;
        }
    }
    // Even a call sign typed past the lock is not stored.
    auto& crew = Group(kCrew);
    // Opening the control by force gets the text into the page. The lock must therefore hold at
    // the point of storing too, not just through disabled controls.
    crew.EnableDlgItem(IDC_GC_CALLSIGNS, true);
    ui_.Type(crew, IDC_GC_CALLSIGNS, "OTHER");
    View(doc_)->GroupSheet().ApplyAll();
    EXPECT_EQ(Mission().GetCallSign(0, 0, 0), "KEEP");
}

TEST_F(GroupSheetTest, AnInFlightStartMovesOntoTheBaseAndItsSpeedSurvivesEveryApply) {
    Plan().planeType = 2;
    Plan().baseAirfield = kFieldAllied;
    auto& page = static_cast<CGroupStartProperties&>(Group(kStart));
    ASSERT_TRUE(ui_.Click(page, IDC_GS_IN_FLIGHT));
    // The page counts altitude in feet and the plan in units of two feet. With a ceiling of 30000,
    // for example, the page would show 15000 and the plan would hold 7500, which is the ceiling /
    // 4 checked below.
    EXPECT_EQ(page.Altitude(), GetTypeCeiling(2) / 2);
    EXPECT_EQ(page.Speed(), GetTypeMaxSpeed(2));
    ASSERT_TRUE(ui_.Type(page, IDC_GS_SPEED, "300"));
    Apply(page, IDC_GS_APPLY);
    const FineUnits* at = ODT_GetAirfieldPosition(kFieldAllied);
    ASSERT_NE(at, nullptr);
    // Airfield positions are in fine units, 16 to a map unit, hence the shift by 4.
    EXPECT_EQ(Plan().waypoints[0].x, at[0] >> 4);
    EXPECT_EQ(Plan().waypoints[0].altitude, GetTypeCeiling(2) / 4);
    for (int k = 0; k < 3; ++k) {
        // Reads the stored speed back into the text, which the next Apply converts again. A loss
        // in either conversion would add up over the rounds and move the 300. The changed comment
        // gives Apply something to store.
        page.UpdateControls();
        EXPECT_EQ(page.GetDlgItemText(IDC_GS_SPEED), "300");
        ui_.Type(page, IDC_GS_COMMENTS, "again " + std::to_string(k));
        Apply(page, IDC_GS_APPLY);
    }
    EXPECT_EQ(SpeedToDisplay(Plan().waypoints[0].speed, false), 300);
    // Back at the field: the nearest field of the group's side becomes the base.
    Plan().baseAirfield = kFieldAxis;
    // The base was changed in the plan and not on the page, so the page must read it before the
    // click.
    page.UpdateControls();
    ASSERT_TRUE(ui_.Click(page, IDC_GS_AT_FIELD));
    // The axis field is dropped because the group is on side 1. This is the page's value; nothing
    // has been applied yet.
    EXPECT_EQ(page.Base(), kFieldAllied);
}

TEST_F(GroupSheetTest, NoAssociatedGroupIsStoredAsMinusOne) {
    // A group associated with itself counts as having no partner, so the page must show the last
    // entry, which stands for none.
    Core().groups[0].associatedGroup = 0;
    auto& page = Group(kPlan);
    const int none = CComboBox(&page, IDC_GP_PARTNER).GetCount() - 1;
    EXPECT_EQ(CComboBox(&page, IDC_GP_PARTNER).GetCurSel(), none);
    ASSERT_TRUE(ui_.Select(page, IDC_GP_PARTNER, none));
    Apply(page, IDC_GP_APPLY);
    // Apply replaces the group's own number with -1, and AssociatedGroupOf() gives the same
    // answer.
    EXPECT_EQ(Core().groups[0].associatedGroup, -1);
    EXPECT_EQ(AssociatedGroupOf(Core(), 0), -1);
}

TEST_F(GroupSheetTest, TargetsShowPresenceByOneRuleAndClearRemovesThem) {
    // The first four values of a target are object type, object id, facility kind and facility
    // number; the radius follows. A radius, an object or a facility is enough to make a target
    // present. The factory has -1 for both object values and counts by kind 2 and number 1.
    struct Case {
        const char* name;
        GroupTarget t;
        bool present;
    } cases[] = {
        {"new plan", GroupTarget{}, false},
        {"cleared", GroupTarget{-1, -1, -1, -1, 0, 0, 0, 0, 0}, false},
        {"region", GroupTarget{-1, -1, -1, -1, kAreaTargetRadius, 0, 5, 5, 0}, true},
        {"object", GroupTarget{2, 13, -1, -1, 0, 0, 5, 5, 0}, true},
        {"airfield", GroupTarget{1, 10, 1, 1, 0, 0, 5, 5, 0}, true},
        {"a factory by its number", GroupTarget{-1, -1, 2, 1, 0, 0, 5, 5, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan().primary = c.t;
        auto& page = Group(kTargets);
        // The sheet stays open from case to case, so the page must read the target just written to
        // the plan.
        page.UpdateControls();
        // The Clear button and the type text have to agree: Clear is enabled exactly where the
        // text is something other than the word for nothing.
        EXPECT_EQ(DlgItemEnabled(page, IDC_GT_CLEAR), c.present);
        EXPECT_EQ(page.GetDlgItemText(IDC_GT_TYPE) == EditorString(kStrNothing), !c.present);
        if (c.present) {
            ASSERT_TRUE(ui_.Click(page, IDC_GT_CLEAR));
            // Clear empties the target on the page, and the plan follows with Apply. The object id
            // must end as -1, since 0 would be a number like any other.
            Apply(page, IDC_GT_APPLY);
            EXPECT_FALSE(IsTargetPresent(Plan().primary));
            EXPECT_EQ(Plan().primary.objectId, -1);
        }
    }
}

TEST_F(GroupSheetTest, ARecoveryPriorityForcesDeactivationAtRecovery) {
    // Starts from a deactivation other than recovery, so the 0 found at the end must come from the
    // choice of priority.
    Plan().deactivation = 2;
    auto& page = Group(kEnd);
    ASSERT_TRUE(ui_.Select(page, IDC_GE_PRIORITY, 2));
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_GE_RECOVERY), BST_CHECKED);
    // The button for the value 2 that the plan held is now disabled, so the forced choice cannot
    // be undone while a priority is set.
    EXPECT_FALSE(DlgItemEnabled(page, IDC_GE_RECOVERY + 2));
    Apply(page, IDC_GE_APPLY);
    EXPECT_EQ(Plan().deactivation, 0);
    EXPECT_EQ(Plan().recoveryPriority, 2);
    // The priority is kept twice, in the plan and on its last waypoint, and both have to change
    // together.
    EXPECT_EQ(Plan().waypoints[static_cast<size_t>(Plan().waypointCount - 1)].priority, 2);
}

TEST_F(GroupSheetTest, APlanWithoutItsEndingPointKeepsItsWaypoints) {
    // With one waypoint, waypointCount - 1 is 0, the starting point. Writing the End page's
    // comment or action to the last waypoint would then spoil the start.
    Plan().waypointCount = 1;
    const MissionWaypoint first = Plan().waypoints[0];
    auto& page = Group(kEnd);
    ASSERT_TRUE(ui_.Type(page, IDC_GE_COMMENTS, "home"));
    Apply(page, IDC_GE_APPLY);
    EXPECT_EQ(Plan().waypoints[0].action, first.action);
    EXPECT_EQ(Mission().GetWaypointComment(0, 0, 0), "");
}

TEST_F(GroupSheetTest, AWaypointsSpeedSurvivesAnyNumberOfApplies) {
    Plan().planeType = 2;
    FourWaypoints();
    // A stored 9900 shows as 300, so 33 stored units make one shown unit here. The rounds below
    // send the value through that conversion again and again.
    Plan().waypoints[1].speed = 9900;
    View(doc_)->SelectWaypoint(1);
    auto& page = Waypoint(0);
    EXPECT_EQ(page.GetDlgItemText(IDC_WG_SPEED), "300");
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(ui_.Type(page, IDC_WG_COMMENT, "pass " + std::to_string(k)));
        Apply(page, IDC_WG_APPLY);
        page.UpdateControls();
        EXPECT_EQ(page.GetDlgItemText(IDC_WG_SPEED), "300") << k;
    }
}

TEST_F(GroupSheetTest, PatrolAndEscortWarnings) {
    FourWaypoints();
    View(doc_)->InsertWaypoint(3, 240000, 240000);
    View(doc_)->SelectWaypoint(1);
    auto& page = Waypoint(0);
    // Picks an action by its code: the place of the code in kActionListCodes is the entry in the
    // list. A code that is not among the seven would give entry 7, past the end.
    const auto action = [&](int w, int code) {
        View(doc_)->SelectWaypoint(w);
        const int entry = static_cast<int>(std::find(kActionListCodes, kActionListCodes + 7, code) - kActionListCodes);
        ASSERT_TRUE(ui_.Select(page, IDC_WG_ACTION, entry));
    };
    action(1, kActionBeginPatrol);
    action(2, kActionBeginPatrol);
    action(3, kActionEndPatrol);
    // The three choices were made on different waypoints without an Apply between them, so this
    // one Apply checks them together. Both messages carry 2, the waypoint of the second Begin
    // patrol.
    Apply(page, IDC_WG_APPLY);
    EXPECT_EQ(Messages(), (std::vector<std::string>{FormatEditorString(kStrOnePatrol, 2),
                                                   FormatEditorString(kStrPatrolNoEnd, 2)}));
}

TEST_F(GroupSheetTest, DetailsCheckTheWholePlanAsItIsNow) {
    // The Details page is made while the plan has its two points; the attack waypoints come
    // later, and the checks still cover them.
    Plan().planeType = 2;
    // Without bombs waypoint 1 cannot attack, which disables level and dive below and brings the
    // first message. The second comes because no target has been assigned.
    Plan().bombs = 0;
    View(doc_)->SelectWaypoint(0);
    // Called for its effect alone: it creates the Details page while the plan is still short.
    Waypoint(1);
    FourWaypoints();
    View(doc_)->SelectWaypoint(1);
    auto& general = Waypoint(0);
    ASSERT_TRUE(ui_.Select(general, IDC_WG_ACTION, 6));  // Initial point, level bombing
    auto& details = Waypoint(1);
    EXPECT_FALSE(DlgItemEnabled(details, IDC_WD_LEVEL));
    EXPECT_FALSE(DlgItemEnabled(details, IDC_WD_DIVE));
    Apply(details, IDC_WD_APPLY);
    EXPECT_EQ(Messages(), (std::vector<std::string>{FormatEditorString(kStrCannotAttack, 1),
                                                   FormatEditorString(kStrAssignTarget, 1)}));
}

TEST_F(GroupSheetTest, TheDetachedPositionIsRememberedUntilClose) {
    FourWaypoints();
    View(doc_)->SelectWaypoint(1);
    auto& general = static_cast<CWaypointGeneralProperties&>(Waypoint(0));
    // The escort position is the waypoint's first parameter, held by the General page even while
    // Details changes it. Here 0 is close, 1 is left, and 2 is what Detached gives the first time.
    ASSERT_TRUE(ui_.Select(general, IDC_WG_ACTION, 1));  // Begin escort
    auto& details = Waypoint(1);
    ASSERT_TRUE(ui_.Click(details, IDC_WD_DETACHED));
    EXPECT_EQ(general.GetFirstParameter(1), 2);
    ASSERT_TRUE(ui_.Click(details, IDC_WD_LEFT));
    ASSERT_TRUE(ui_.Click(details, IDC_WD_CLOSE));
    EXPECT_EQ(general.GetFirstParameter(1), 0);
    // Back from close, Detached returns to the 1 chosen with Left and not to its first value 2.
    ASSERT_TRUE(ui_.Click(details, IDC_WD_DETACHED));
    EXPECT_EQ(general.GetFirstParameter(1), 1);
    Apply(details, IDC_WD_APPLY);
    EXPECT_EQ(Plan().waypoints[1].mode, 1);
    EXPECT_TRUE(IsDetachedEscort(Plan().waypoints[1]));
}

}  // namespace

namespace {

TEST_F(GroupSheetTest, WaypointEditsDroppedAtThePromptAreGoneFromThePage) {
    Plan().planeType = 2;
    FourWaypoints();
    View(doc_)->SelectWaypoint(1);
    auto& page = Waypoint(0);
    // Copied before the edit, in the plan's units of two feet, to compare with after the edit is
    // dropped.
    const int32_t stored = Plan().waypoints[1].altitude;
    ASSERT_TRUE(ui_.Type(page, IDC_WG_ALTITUDE, "12000"));
    // The next waypoint of the same plan keeps the edit without a question.
    View(doc_)->SelectWaypoint(2);
    EXPECT_TRUE(Messages().empty());
    // An Apply on the group sheet refreshes the waypoint sheet, which asks first: No.
    auto& general = Group(kGeneral);
    ASSERT_TRUE(ui_.Type(general, IDC_GG_NAME, "Renamed"));
    // The answer must be queued before the Apply that brings up the question. The new name gives
    // the group sheet something to apply.
    ui_.AnswerMessageBox(IDNO);
    Apply(general, IDC_GG_APPLY);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], EditorString(kStrWaypointPrompt));
    EXPECT_EQ(Plan().waypoints[1].altitude, stored);
    View(doc_)->SelectWaypoint(1);
    EXPECT_EQ(page.GetDlgItemText(IDC_WG_ALTITUDE), std::to_string(stored * 2));
    // Applying once more shows that the dropped altitude is gone from the sheet's pending edits
    // too, and not just from the text on the page.
    View(doc_)->WaypointSheet().ApplyAll();
    EXPECT_EQ(Plan().waypoints[1].altitude, stored) << "a dropped edit is not applied later";
}

}  // namespace

namespace {

TEST_F(GroupSheetTest, FlightPlanLinesTellPlaceAndAction) {
    FourWaypoints();
    Mission().SetGroupCode(1, "JG2");
    // Brings group 1 over to group 0's side, so that it can be the partner named in the escort
    // lines.
    Core().groups[1].side = 1;
    Core().groups[0].associatedGroup = 1;
    Plan().baseAirfield = 7;  // no such field in the theater
    // A recovery field of 0 means a return to the base, so the ending point shows the same "7?" as
    // the start.
    Plan().recoveryAirfield = 0;
    Plan().secondary = GroupTarget{-1, -1, -1, -1, kAreaTargetRadius, 0, 5, 5, 0};
    // place and text are the end of the expected line. Each case sets all four waypoint fields, so
    // nothing left by an earlier case matters. In the attack case mode 1 is dive bombing and arg 1
    // picks the secondary target, which has no name and reads "Region".
    struct Case {
        const char* name;
        int waypoint, feet, action, mode, arg;
        std::string place, text;
    } cases[] = {
        {"start at a field without a name", 0, 0, kActionStart, 0, 0, "7?,", "Starting point"},
        {"12,400 feet in thousands", 1, 12400, kActionProceed, 0, 0, "12k,", "Proceed to next waypoint"},
        {"9,998 feet", 1, 9998, kActionProceed, 0, 0, "9998,", "Proceed to next waypoint"},
        {"no altitude", 1, 0, kActionBeginPatrol, 0, 0, "", "Begin patrol"},
        {"an area target without a name", 2, 0, kActionAttack, 1, 1, "", "Begin dive bombing approach to Region"},
        {"a detached escort", 2, 0, kActionBeginEscort, 3, 0, "", "Rendezvous with JG2 and begin detached escort"},
        {"a close escort with a detection level", 2, 0, kActionBeginEscort, 0, 2, "",
         "Rendezvous with JG2 and begin close escort"},
        {"the end at the base", 3, 0, kActionEnd, 0, 0, "7?,", "Ending point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWaypoint& w = Plan().waypoints[static_cast<size_t>(c.waypoint)];
        // The plan counts in units of two feet: 12400 is stored as 6200 and shown as "12k", while
        // 9998 is stored as 4999 and shown in full.
        w.altitude = c.feet / 2;
        w.action = c.action;
        w.mode = c.mode;
        w.arg = c.arg;
        auto& page = static_cast<CGroupFlightplanProperties&>(Group(kPlan));
        const std::string line = page.FormatWaypointLine(c.waypoint);
        // An empty place still leaves its blank, so a line without altitude has two blanks after
        // the colon.
        const std::string tail = ": " + c.place + " " + c.text;
        // Guards the subtraction in the next check: the sizes are unsigned, and a line shorter
        // than the tail would wrap to a huge start position.
        ASSERT_GE(line.size(), tail.size()) << line;
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        // rfind() from position 0 tests for a prefix. What stands inside the brackets is not
        // compared.
        EXPECT_EQ(line.rfind("W" + std::to_string(c.waypoint) + " [", 0), 0u) << line;
    }
}

}  // namespace
