// The mission sheet's General page: the forces and the groups that move with them, the
// pinning of random choices, the mission's own host settings, the read-only lock.
#include <gtest/gtest.h>

#include "editor/mission_general_page.h"
#include "editor/tests/editor_fixture.h"
#include "testsupport/dialog_view.h"

namespace {

// Control id of the page's Apply button, used both to click it and to check whether it is enabled.
constexpr int kGeneralApply = 1016;

// Starts each test with two groups on opposite sides, the player in group 0, and both based at
// airfield 7. Tests change the mission through Core() first and open the page afterwards.
class GeneralPageTest : public MissionSheetFixture {
protected:
    void SetUp() override {
        MissionSheetFixture::SetUp();
        MissionCore& core = Core();
        // One force for each of the countries A, B and C. A 0 means that the country has none.
        core.sideForce = {1, 2, 0};
        // The second group must exist before groups[1] and its plan are written below. AddGroup
        // returns 0 on success.
        ASSERT_EQ(Mission().AddGroup(-1), 0);
        core.groups[0].side = 1;
        core.groups[1].side = 2;
        core.playerGroup = 0;
        for (int g = 0; g < 2; ++g) {
            core.Plan(g, 0)->baseAirfield = 7;
            // Group 0 names its recovery field, while group 1 has 0, which stands for recovering
            // at its base. The two forms behave differently when a group moves.
            core.Plan(g, 0)->recoveryAirfield = g == 0 ? 7 : 0;
        }
    }
    CMissionGeneralProperties& Open() { return static_cast<CMissionGeneralProperties&>(Page(0)); }
    void Apply(CMissionGeneralProperties& page) { ui_.Click(page, kGeneralApply); }
};

// One choice in one force list: country is 0 to 2 for A to C, and entry is the position picked in
// that country's list.
struct ForceCase {
    const char* name;
    bool online;
    int country, entry;
    std::array<int, 3> forcesShown;  // at once, before Apply
    int side0, side1;                // the two groups' countries after Apply
    int base0, recovery0, base1;     // their airfields after Apply
};

TEST_F(GeneralPageTest, ForcesMoveTheirGroupsToTheirNewCountry) {
    // Groups follow their force, and sides count from 1. In "swap", A picks entry 1, force 2, so
    // {1, 2, 0} becomes {2, 1, 0}. Group 0 flew for force 1, which is now B's, so its side becomes
    // 2 and its base the first Axis field.
    const ForceCase cases[] = {
        // A takes B's force: B takes A's, every group changes country and gets its first field.
        {"swap", false, 0, 1, {2, 1, 0}, 2, 1, kFieldAxis, kFieldAxis, kFieldAllied},
        // A unused: C had no force and takes A's; C has no airfield, so the plan keeps its own.
        {"unused", false, 0, 2, {0, 2, 1}, 3, 2, 7, 7, 7},
        // Online briefings may give two countries one force; nobody moves.
        {"online same", true, 0, 1, {2, 2, 0}, 1, 2, 7, 7, 7},
        {"online unused", true, 0, 2, {0, 2, 0}, 1, 2, 7, 7, 7},
        // B takes C's nothing: A's force stays, C takes B's old force, B's group goes to C.
        {"B unused", false, 1, 2, {1, 0, 2}, 1, 3, 7, 7, 7},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework prepares a test once, not once per row, so the mission is rebuilt by
        // hand. The framework's own TearDown then closes the last one.
        TearDown();
        SetUp();
        Mission().SetOnlineBriefing(c.online);
        auto& page = Open();
        // The three force lists have consecutive ids, so adding the country to the first id
        // reaches the right list.
        ASSERT_TRUE(ui_.Select(page, IDC_GEN_FORCE_A + c.country, c.entry));
        // The page holds its choice apart from the mission: Force() shows the new forces at once,
        // while the core keeps {1, 2, 0} until Apply.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(page.Force(k), c.forcesShown[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(Core().sideForce, (std::array<int32_t, 3>{1, 2, 0})) << "nothing applied before Apply";
        EXPECT_TRUE(DlgItemEnabled(page, kGeneralApply));
        Apply(page);
        EXPECT_EQ(Core().sideForce[0], c.forcesShown[0]);
        EXPECT_EQ(Core().groups[0].side, c.side0);
        EXPECT_EQ(Core().groups[1].side, c.side1);
        EXPECT_EQ(Core().Plan(0, 0)->baseAirfield, c.base0);
        EXPECT_EQ(Core().Plan(0, 0)->recoveryAirfield, c.recovery0);
        EXPECT_EQ(Core().Plan(1, 0)->baseAirfield, c.base1);
        EXPECT_EQ(Core().Plan(1, 0)->recoveryAirfield, 0) << "a plan recovering at its base keeps doing so";
        EXPECT_TRUE(doc_->IsModified());
    }
}

TEST_F(GeneralPageTest, AirfieldOfACountryIsTheFirstInWorldOrder) {
    EXPECT_EQ(FirstAirfieldOfCountry(1), kFieldAllied);
    EXPECT_EQ(FirstAirfieldOfCountry(2), kFieldAxis);
    // A country without an airfield gives -1. That is why the "unused" and "B unused" rows above
    // keep airfield 7 for a group that moves to C.
    EXPECT_EQ(FirstAirfieldOfCountry(3), -1);
}

TEST_F(GeneralPageTest, RandomnessOffPinsEveryRandomChoice) {
    // Bit 0 of the options is the mission's randomness.
    Core().options |= 1;
    // With a second variation, the pinning has to reach all the plans of a group and not just the
    // first.
    ASSERT_EQ(Mission().AddVariation(0, -1), 0);
    for (int v = 0; v < 2; ++v) {
        GroupPlan& p = *Core().Plan(1, v);
        p.planBits = 3;
        // Negative values mark a random choice here, -2 for the plane type and -1 for skill,
        // morale and attentiveness. Each must end as one definite value.
        p.planeType = -2;
        p.skill = -1;
        p.morale = -1;
        p.attentiveness = -1;
        p.approxMiles = 12;
        p.detectFrom = 0;
        p.detectTo = 2;
        p.earliestSpread = 30;
    }
    Core().Plan(0, 0)->skill = 3;  // a fixed choice stays
    // The order is nominal, minimum, maximum. Pinning draws both ends to the nominal value, so
    // 4000 and 6000 become 5000.
    Core().ranges[kRangeIconBombers] = RangeTriple{5000, 4000, 6000};
    auto& page = Open();
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_GEN_RANDOMNESS), BST_CHECKED);
    // The box starts checked, so this click turns randomness off. The plans change when Apply
    // runs.
    ui_.Click(page, IDC_GEN_RANDOMNESS);
    Apply(page);
    EXPECT_EQ(Core().options & 1, 0);
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        const GroupPlan& p = *Core().Plan(1, v);
        EXPECT_EQ(p.planBits, 0);
        // A random plane becomes the default of the group's own side, which is 2 for group 1.
        EXPECT_EQ(p.planeType, CMission::DefaultPlaneForSide(2));
        EXPECT_EQ(p.skill, 1);
        EXPECT_EQ(p.morale, 2);
        EXPECT_EQ(p.attentiveness, 2);
        EXPECT_EQ(p.approxMiles, 0);
        // The two header words are compared with each other because what matters is that the span
        // between them has closed.
        EXPECT_EQ(PlanHeaderWord(p, 10), PlanHeaderWord(p, 9));
        EXPECT_EQ(p.earliestSpread, 0);
    }
    EXPECT_EQ(Core().Plan(0, 0)->skill, 3);
    const RangeTriple& r = Core().ranges[kRangeIconBombers];
    EXPECT_EQ(r.minimum, 5000);
    EXPECT_EQ(r.maximum, 5000);
}

TEST_F(GeneralPageTest, OwnHostSettingsStartFromTheDefaultsOnce) {
    // These values differ from the defaults, so the checks below show that turning the standard
    // settings off replaces what was stored instead of adopting it.
    Core().hostOptions = kHostCounters | kHostRadar;
    Core().ranges[kRangeRadarBombers] = RangeTriple{100, 90, 110};
    Core().gunsRange = 7;
    auto& page = Open();
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_GEN_STANDARD_HOST), BST_CHECKED);
    ui_.Click(page, IDC_GEN_STANDARD_HOST);
    Apply(page);
    // The counters and radar bits set above are gone. The mission starts with its own-settings bit
    // and tower warnings.
    EXPECT_EQ(Core().hostOptions, kHostOwnSettings | kHostTowerWarnings);
    for (int i = 0; i < 6; ++i) {
        // The first four ranges start at 17600 and the last two at 5000, with minimum and maximum
        // equal to the nominal value, so without a spread.
        const int32_t want = i < 4 ? 17600 : 5000;
        const RangeTriple& r = Core().ranges[static_cast<size_t>(i)];
        EXPECT_EQ(r.nominal, want) << i;
        EXPECT_EQ(r.minimum, want) << i;
        EXPECT_EQ(r.maximum, want) << i;
    }
    EXPECT_EQ(Core().gunsRange, 10);
    EXPECT_EQ(Core().ammoLoad, 1);
    EXPECT_EQ(Core().difficulty, 0);
    EXPECT_EQ(Core().enemyToughness, 10);
    EXPECT_EQ(Core().friendlyToughness, 10);
    EXPECT_EQ(Core().bomberToughness, 1);
    // A mission already on its own settings keeps them at the next apply.
    Core().gunsRange = 15;
    // Typing a name gives the page something to apply. Were the defaults filled in at each apply,
    // the 15 would fall back to 10.
    ui_.Type(page, IDC_GEN_NAME, "Again");
    Apply(page);
    EXPECT_EQ(Core().gunsRange, 15);
    // Back to the standard settings: only bit 7 changes.
    ui_.Click(page, IDC_GEN_STANDARD_HOST);
    Apply(page);
    EXPECT_EQ(Core().hostOptions, kHostTowerWarnings);
    EXPECT_EQ(Core().gunsRange, 15);
}

TEST_F(GeneralPageTest, ReadOnlyMissionLocksTheControlsAndStaysReadOnly) {
    Mission().SetReadOnly(1);
    auto& page = Open();
    for (int id : {IDC_GEN_FORCE_A, IDC_GEN_FORCE_A + 2, IDC_GEN_ROLE, IDC_GEN_RANDOMNESS, IDC_GEN_POINT_OF_VIEW,
                   IDC_GEN_READ_ONLY, IDC_GEN_STANDARD_HOST})
        EXPECT_FALSE(DlgItemEnabled(page, id)) << id;
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_GEN_READ_ONLY), BST_CHECKED);
    // Applying a locked page must not write the mission back as editable.
    Apply(page);
    EXPECT_EQ(Mission().IsReadOnly(), 1);
}

TEST_F(GeneralPageTest, TextsRoleAndViewAreAppliedAndTheKoreanEraOffersItsForces) {
    // Forces 8 and 7 belong to another era than the fixture's 1 and 2, so the lists must offer
    // other names.
    Core().sideForce = {8, 7, 0};
    Core().groups[0].side = 1;
    auto& page = Open();
    EXPECT_EQ(page.EraForce(), 8);
    CComboBox list(&page, IDC_GEN_FORCE_A + 1);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetLBText(0), "North Korean");
    EXPECT_EQ(list.GetLBText(1), "United Nations");
    EXPECT_EQ(list.GetLBText(2), "Unused");
    // Country B holds force 7, which this era's list shows as entry 1.
    EXPECT_EQ(list.GetCurSel(), 1);
    ui_.Type(page, IDC_GEN_NAME, "Pyongyang strike and more than twenty");
    ui_.Type(page, IDC_GEN_DESCRIPTION, "Bridges");
    ui_.Select(page, IDC_GEN_ROLE, 2);
    ui_.Select(page, IDC_GEN_POINT_OF_VIEW, 6);
    Apply(page);
    // The title is cut after 20 characters, which here falls right after "and".
    EXPECT_EQ(Mission().GetMissionTitle(), "Pyongyang strike and");
    EXPECT_EQ(Mission().GetShortDescription(), "Bridges");
    // Role entry 2 is stored as 3, whereas view entry 6 is stored as 6, so the two lists must not
    // share one conversion.
    EXPECT_EQ(Core().missionRole, 3);
    EXPECT_EQ(Mission().GetPointOfView(), 6);
    // Once everything has been applied nothing is pending, so the button is disabled again.
    EXPECT_FALSE(DlgItemEnabled(page, kGeneralApply));
}

TEST_F(GeneralPageTest, OnlineBriefingHidesRoleViewAndRandomness) {
    Mission().SetOnlineBriefing(1);
    auto& page = Open();
    // The labels have ids of their own and must go with their lists, or they would stand alone on
    // the page.
    for (int id : {IDC_GEN_ROLE, IDC_GEN_ROLE_LABEL, IDC_GEN_POINT_OF_VIEW, IDC_GEN_VIEW_LABEL, IDC_GEN_RANDOMNESS})
        EXPECT_FALSE(DlgItemVisible(page, id)) << id;
    EXPECT_TRUE(DlgItemVisible(page, IDC_GEN_NAME));
}

}  // namespace
