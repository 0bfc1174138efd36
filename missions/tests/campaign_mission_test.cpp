// The campaign and the crew roster over a real mission: branch mission titles read from
// mission files, and a roster built from g_pMission and g_pCampaign.
#include <gtest/gtest.h>

#include <string>

#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "aircraft/aircraft_types.h"
#include "testsupport/campaign_writer.h"
#include "testsupport/temp_dir.h"

namespace {

// Both tests build their data through the public calls and then check what the campaign makes of
// it. The first saves a mission beside a campaign file that names it without an extension, so the
// title can come only from the mission on disk. The second posts aviators in a campaign, builds a
// roster over a two-group mission, and checks that the build also writes labels back to both the
// campaign and the mission.
TEST(CampaignMission, BranchTitlesAreReadFromTheMissionFiles) {
    testsupport::TempDir dir;
    CMission mission;
    mission.SetTitle("Convoy Cover");
    mission.SetShortDescription("Keep the ships afloat.");
    ASSERT_EQ(mission.Save((dir.path() / "convoy.msn").string(), 0), 0);
    dir.Write("war.cmp", testsupport::BuildCampaignFile(
                             "CAMPBRANCH:\n1 0 0 \"convoy\" \"\"\n0 0 3 0\n"
                             "4 0 1 \"lost\" \"\"\n0 0 3 0\nDone\n"));
    CCampaign c;
    ASSERT_EQ(c.Load((dir.path() / "war.cmp").string(), true), 0);
    EXPECT_EQ(c.GetBranchMissionTitle(1), "Convoy Cover");
    EXPECT_EQ(c.GetBranchMissionTitle(4), "lost.msn");  // no such mission: its file name
}

// The aviators must be posted before the build, because the roster takes its crew from their
// posts. Group 0 has the code RAF and a call sign only for its second plane, so plane 0 gets a
// label made from the code and its one-based number, RAF1, while plane 1 keeps Blue2.
TEST(CampaignMission, RosterFromTheMissionAndTheCampaign) {
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    CMission mission;
    // A new mission already has a group 0; this adds group 1.
    ASSERT_EQ(mission.AddGroup(-1), 0);
    MissionCore* core = mission.GetCore();
    core->groups[0].nationality = 1;
    core->groups[1].nationality = 1;
    core->Plan(0, 0)->planeCount = 2;
    core->Plan(0, 0)->planeType = 2;   // a fighter: one pilot each
    core->Plan(1, 0)->planeCount = 1;
    core->Plan(1, 0)->planeType = 13;  // no crew stations
    mission.SetGroupCode(0, "RAF");
    mission.SetCallSign(0, 0, 1, "Blue2");

    CCampaign campaign;
    campaign.StartNew(1);
    int32_t player = campaign.AddAviator(campaign.AddAviatorName(1, "Ace", -1));
    int32_t wing = campaign.AddAviator(campaign.AddAviatorName(1, "Wing", -1));
    campaign.SetAviatorStatus(player, kAviatorInPlayerFlight);
    campaign.SetAviatorPost(player, 0, 0, 0, "");
    campaign.SetAviatorPost(wing, 0, 1, 0, "");

    CMissionCrewSource source(mission);
    auto roster = CCrewRoster::BuildFromCampaign(source, campaign);
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(roster->GetGroupCount(), 2);
    EXPECT_EQ(roster->GetCrewCount(0), 1);
    EXPECT_EQ(roster->GetCrewCount(1), 0);
    EXPECT_EQ(roster->GetCrewMember(0, 0, 0), player);
    EXPECT_EQ(roster->GetCrewMember(0, 1, 0), wing);
    EXPECT_EQ(campaign.GetAviatorAssignment(player), "RAF1");
    EXPECT_EQ(campaign.GetAviatorAssignment(wing), "Blue2");
    EXPECT_EQ(mission.GetCallSign(0, 0, 0), "RAF1");  // stored into the mission
}

}  // namespace
