// The duty and group rosters' logic: row texts and colours, the first empty post, the beep
// cases, expelling (never the player's own aviator), adding aviators, plane labels.
#include <gtest/gtest.h>

#include "offline/rosters.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"

namespace {

// Runs the roster functions over a small campaign and mission held in memory, with no windows.
// SetUp makes two groups of three planes: group 0, coded A, is the player's, and group 1, coded B,
// differs from it in role. A test first puts aviators into the campaign with Add, then calls
// Build, which makes the crew roster from the posts the campaign holds at that moment. The roster
// pointer is null until Build, so anything that reads the roster must come after it. Assigning and
// expelling then have to keep campaign and roster in step, which is why the tests look at both.
struct RosterFixture : ::testing::Test {
    CCampaign campaign;
    CMission mission;
    std::unique_ptr<CCrewRoster> roster;

    void SetUp() override {
        // A list of one station gives the planes a single post, so the tests ask only for seat 0.
        SetCrewStationListSource([](int, std::vector<uint8_t>* s) { *s = {1}; return true; });
        while (mission.GetCore()->groupCount < 2) mission.AddGroup(-1);
        MissionCore& core = *mission.GetCore();
        core.playerGroup = 0;
        for (int g = 0; g < 2; ++g) {
            core.groups[size_t(g)].side = 1;
            core.groups[size_t(g)].nationality = 0;
            core.groups[size_t(g)].playerRole = g == 0 ? 3 : 2;
            // Three planes make the plane indices 0 to 2, few enough for a test to fill the group.
            core.Plan(g, 0)->planeCount = 3;
            mission.SetGroupCode(g, g == 0 ? "A" : "B");
        }
    }
    // The source is set through a free function and would otherwise outlive the fixture.
    void TearDown() override { SetCrewStationListSource(nullptr); }
    int32_t Add(const std::string& name, int32_t status, int32_t group = -1, int32_t plane = -1) {
        const int32_t id = campaign.AddAviator(campaign.AddAviatorName(0, name, -1));
        campaign.SetAviatorStatus(id, status);
        // A negative group leaves the aviator without a post. The assignment text is passed empty,
        // yet the duty rows are expected to show the plane's label after Build.
        if (group >= 0) campaign.SetAviatorPost(id, group, plane, 0, "");
        return id;
    }
    void Build() {
        CMissionCrewSource source(mission);
        roster = CCrewRoster::BuildFromCampaign(source, campaign);
    }
};

TEST_F(RosterFixture, DutyRowsTellTheFateOrAssignmentInTheirColour) {
    EXPECT_TRUE(DutyRosterRows(campaign, 0, -1).empty());
    Add("Hawk", 10, 0, 0);
    const int32_t wing = Add("Wing", 0, 0, 1);
    Add("Free", 0);
    Add("Lost", 1);
    Add("Caught", 2);
    Add("Dead", 3);
    // Three different counts, so that swapped columns would show: 4, 2 and 1 must come out in the
    // order missions, victories, strikes.
    campaign.SetAviatorMissions(wing, 4), campaign.SetAviatorVictories(wing, 2), campaign.SetAviatorStrikes(wing, 1);
    Build();
    // The 2 selects Free, who is third in the list. His row takes the selected colour here and the
    // free colour below, where -1 selects nobody.
    const auto rows = DutyRosterRows(campaign, 0, 2);
    ASSERT_EQ(rows.size(), 6u);
    const struct {
        const char* text;
        uint32_t colour;
    } expected[] = {
        {"Hawk\t0\t0\t0\t  A1", kRosterColourPosted},     {"Wing\t4\t2\t1\t  A2", kRosterColourPosted},
        {"Free\t0\t0\t0\t", kRosterColourSelected},        {"Lost\t0\t0\t0\t*MIA*", kRosterColourLost},
        {"Caught\t0\t0\t0\t*POW*", kRosterColourLost},     {"Dead\t0\t0\t0\t*deceased*", kRosterColourLost},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text, expected[i].text);
        EXPECT_EQ(rows[i].colour, expected[i].colour) << i;
    }
    EXPECT_EQ(DutyRosterRows(campaign, 0, -1)[2].colour, kRosterColourFree);
}

TEST_F(RosterFixture, AssignTakesTheSelectedEmptyPostElseTheFirstAndBeepsWhenFull) {
    Add("Hawk", 10, 0, 0);
    const int32_t a = Add("A", 0), b = Add("B", 0), c = Add("C", 0);
    Build();
    // Hawk holds plane 0. The selected plane 2 is empty, so A goes there and plane 1 is passed
    // over.
    EXPECT_EQ(AssignAviatorToGroup(campaign, *roster, mission, 0, a, 2), RosterAct::Done);
    EXPECT_EQ(roster->GetCrewMember(0, 2, 0), a);
    EXPECT_EQ(campaign.GetAviatorAssignment(a), roster->GetPlaneCallSign(0, 2));
    EXPECT_EQ(AssignAviatorToGroup(campaign, *roster, mission, 0, b, 0), RosterAct::Done);  // 0 taken: first empty
    EXPECT_EQ(roster->GetCrewMember(0, 1, 0), b);
    EXPECT_EQ(AssignAviatorToGroup(campaign, *roster, mission, 0, c, -1), RosterAct::Beep);  // all taken
    EXPECT_EQ(campaign.GetAviatorGroup(c), -1);
    // A group that fills its posts itself refuses.
    EXPECT_EQ(AssignAviatorToGroup(campaign, *roster, mission, 1, c, -1), RosterAct::Beep);
    EXPECT_EQ(roster->GetCrewMember(1, 0, 0), -1);
    // An aviator who already has a post takes no second one.
    EXPECT_EQ(ExpelPilot(campaign, *roster, mission, 0, 2), RosterAct::Done);
    EXPECT_EQ(AssignAviatorToGroup(campaign, *roster, mission, 0, b, 2), RosterAct::Beep);
}

// The missing, the captured and the dead take no post until they are back on duty.
TEST_F(RosterFixture, LostAviatorsTakeNoPost) {
    Build();
    for (int32_t status : {1, 2, 3}) {
        const int32_t id = Add("Lost" + std::to_string(status), status);
        EXPECT_FALSE(AviatorCanTakePost(campaign, id));
        EXPECT_EQ(AssignAviatorToGroup(campaign, *roster, mission, 0, id, -1), RosterAct::Beep) << status;
        EXPECT_EQ(campaign.GetAviatorGroup(id), -1);
    }
    // The group was empty from the start, so the refusals above had nothing to do with room.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(roster->GetCrewMember(0, k, 0), -1);
    std::string refusal;
    const int32_t back = AddRosterAviator(campaign, 0, "lost3", &refusal);
    EXPECT_TRUE(refusal.empty());
    EXPECT_EQ(campaign.GetAviatorStatus(back), 0);
    EXPECT_EQ(AssignAviatorToGroup(campaign, *roster, mission, 0, back, -1), RosterAct::Done);
}

// The player's own aviator stays in his post, whether expelled from the group roster or from
// the duty roster's menu.
TEST_F(RosterFixture, ThePlayersOwnAviatorIsNeverExpelled) {
    const int32_t player = Add("Hawk", 10, 0, 0);
    const int32_t wing = Add("Wing", 0, 0, 1);
    Build();
    EXPECT_EQ(ExpelPilot(campaign, *roster, mission, 0, 0), RosterAct::Beep);
    EXPECT_EQ(ExpelAviator(campaign, *roster, mission, player), RosterAct::Beep);
    EXPECT_EQ(roster->GetCrewMember(0, 0, 0), player);
    EXPECT_EQ(campaign.GetAviatorGroup(player), 0);
    // An empty post gives Nothing, not the beep kept for the player's own aviator.
    EXPECT_EQ(ExpelPilot(campaign, *roster, mission, 0, 2), RosterAct::Nothing);
    // The same call that beeped for the player succeeds for the wingman; his post, group and
    // assignment text are all cleared.
    EXPECT_EQ(ExpelAviator(campaign, *roster, mission, wing), RosterAct::Done);
    EXPECT_EQ(roster->GetCrewMember(0, 1, 0), -1);
    EXPECT_EQ(campaign.GetAviatorGroup(wing), -1);
    EXPECT_EQ(campaign.GetAviatorAssignment(wing), "");
}

TEST_F(RosterFixture, AddingNewCapturedAndOnDutyAviators) {
    Add("Hawk", 10, 0, 0);
    const int32_t caught = Add("Caught", 2);
    Add("Busy", 0, 0, 1);
    std::string refusal;
    const int32_t fresh = AddRosterAviator(campaign, 0, "Newman", &refusal);
    // Ids count up from 0 and three aviators exist, so the new one gets 3.
    EXPECT_EQ(fresh, 3);
    EXPECT_EQ(campaign.GetAviatorName(campaign.GetAviatorNameIndex(fresh)), "Newman");
    // The name is matched without regard to case, and the captured aviator comes back under his
    // old id with status 0.
    EXPECT_EQ(AddRosterAviator(campaign, 0, "CAUGHT", &refusal), caught);
    EXPECT_EQ(campaign.GetAviatorStatus(caught), 0);
    EXPECT_EQ(AddRosterAviator(campaign, 0, "Busy", &refusal), -1);
    EXPECT_EQ(refusal, "Sorry, aviator Busy is not available.");
    EXPECT_EQ(AddRosterAviator(campaign, 0, "hawk", &refusal), -1);
    EXPECT_EQ(AddRosterAviator(campaign, 0, "", &refusal), -1);
    // Three aviators plus Newman: neither the returned captive nor the three refusals added a row.
    EXPECT_EQ(DutyRosterRows(campaign, 0, -1).size(), 4u);
}

TEST_F(RosterFixture, PlaneLabelsAndGroupRows) {
    Add("Hawk", 10, 0, 0);
    // A plane without a call sign is labelled with the group code, here behind two blanks, and its
    // number counted from 1.
    EXPECT_EQ(RosterPlaneLabel(mission, 1, 0), "  B1");
    mission.SetCallSign(1, 0, 1, "Red 2");
    EXPECT_EQ(RosterPlaneLabel(mission, 1, 1), "Red 2");
    EXPECT_EQ(RosterPlaneLabel(mission, 1, 2), "  B3");
    Build();
    // An empty post keeps its row, with nothing after the tab.
    EXPECT_EQ(GroupRosterRows(campaign, *roster, mission, 0), (std::vector<std::string>{"  A1\tHawk", "  A2\t", "  A3\t"}));
}

}  // namespace
