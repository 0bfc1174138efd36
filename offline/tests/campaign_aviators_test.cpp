// Campaign aviators around a flight: the player's own aviator, replacements (typed names,
// "Rookie <id>", names that bring the missing and the dead back), the pilot posts, the
// booking of a flight with the fate table and the draws of the missing, a re-flown branch,
// the death flag, the closing screens and the promotion.
#include <gtest/gtest.h>

#include "offline/campaign_aviators.h"
#include "offline/offline_flight.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"

namespace {

// The prompts answer from scripts and count what was asked.
struct ScriptedPrompts {
    int recoverAsked = 0, nameAsked = 0, replacementsAsked = 0, aviatorNameAsked = 0;
    bool recover = false;
    std::string playerName = "Hawk";
    bool assignOwn = false;
    std::vector<std::string> typed;  // names typed into dialog 255 in order; "" = Auto Assign
    std::vector<std::string> messages;

    AviatorPrompts Prompts() {
        AviatorPrompts p;
        p.recoverLostAviator = [this] { ++recoverAsked; return recover; };
        p.playerName = [this](std::string* name) { ++nameAsked; *name = playerName; return true; };
        p.assignOwnReplacements = [this](const std::string&) { ++replacementsAsked; return assignOwn; };
        p.replacementName = [this](std::string* name) {
            ++aviatorNameAsked;
            if (typed.empty()) return false;
            *name = typed.front();
            typed.erase(typed.begin());
            return !name->empty();
        };
        p.message = [this](const std::string& text) { messages.push_back(text); };
        return p;
    }
};

// A campaign mission: group 0 the player's (American, 4 planes, role 3), group 1 a second
// American flight (role 2, 2 planes), group 2 the Germans (side 2, 2 planes).
struct AviatorFixture : ::testing::Test {
    CCampaign campaign;
    CMission mission;
    ScriptedPrompts script;
    std::vector<int32_t> draws;  // scripted rand() values
    std::unique_ptr<CampaignAviators> aviators;
    const std::vector<int32_t> listed{0, 1};

    void SetUp() override {
        RegisterAviatorStrings();
        SetCrewStationListSource([](int, std::vector<uint8_t>* s) { *s = {1}; return true; });
        while (mission.GetCore()->groupCount < 3) mission.AddGroup(-1);
        MissionCore& core = *mission.GetCore();
        core.playerGroup = 0;
        const int32_t planes[3] = {4, 2, 2};
        for (int g = 0; g < 3; ++g) {
            core.groups[size_t(g)].side = g == 2 ? 2 : 1;
            core.groups[size_t(g)].nationality = g == 2 ? 3 : 0;
            core.groups[size_t(g)].playerRole = g == 0 ? 3 : g == 1 ? 2 : 0;
            core.Plan(g, 0)->planeCount = planes[g];
            core.Plan(g, 0)->planeType = 2;
            mission.SetGroupCode(g, std::string(1, char('A' + g)));
            mission.SetGroupName(g, "Flight " + std::to_string(g));
        }
        aviators = std::make_unique<CampaignAviators>(campaign, script.Prompts(), [this] {
            if (draws.empty()) return 32767;
            const int32_t r = draws.front();
            draws.erase(draws.begin());
            return r;
        });
    }
    void TearDown() override {
        delete g_pCrewRoster;
        g_pCrewRoster = nullptr;
        SetCrewStationListSource(nullptr);
    }
    int32_t Add(const std::string& name, int32_t status, int32_t group = -1, int32_t plane = -1) {
        const int32_t id = campaign.AddAviator(campaign.AddAviatorName(0, name, -1));
        campaign.SetAviatorStatus(id, status);
        if (group >= 0) campaign.SetAviatorPost(id, group, plane, 0, "x");
        return id;
    }
    std::string Name(int32_t id) const { return campaign.GetAviatorName(campaign.GetAviatorNameIndex(id)); }
};

TEST(AviatorTables, FateOfEachEndCode) {
    for (int32_t code = -1; code <= 16; ++code) {
        const bool dead = code == 1 || code == 2 || code == 3 || code == 4 || code == 8 || code == 9 || code == 10;
        EXPECT_EQ(AviatorFateOfEndCode(code), dead ? 3 : code == 13 ? 1 : 0) << code;
    }
}

TEST(AviatorTables, MissingDrawsComeBackTwoToTwoToOneAndHalfStayMissing) {
    const int32_t expected[10] = {0, 0, 2, 2, 3, 1, 1, 1, 1, 1};
    for (int32_t r = 0; r < 10; ++r) EXPECT_EQ(MissingAviatorDraw(r), expected[r]) << r;
}

TEST_F(AviatorFixture, TheMissingDrawTheirFateFromTheScriptedRandom) {
    // rand() x 10 / 32768: 6553 -> 1, 6554 -> 2, 13106 -> 3, 13108 -> 4, 16384 -> 5.
    const int32_t player = Add("Hawk", 10, 0, 0);
    std::vector<int32_t> missing;
    for (int i = 0; i < 5; ++i) missing.push_back(Add("M" + std::to_string(i), 1));
    const int32_t dead = Add("Dead", 3);
    draws = {6553, 6554, 13106, 13108, 16384};
    g_pCrewRoster = nullptr;
    CMissionCrewSource source(mission);
    auto roster = CCrewRoster::BuildFromCampaign(source, campaign);
    aviators->UpdateAviatorRecords(*roster, mission, listed);
    EXPECT_TRUE(draws.empty());  // one draw for each missing aviator, none for others
    const int32_t fates[5] = {0, 2, 2, 3, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(campaign.GetAviatorStatus(missing[size_t(i)]), fates[i]) << i;
    EXPECT_EQ(campaign.GetAviatorStatus(dead), 3);
    EXPECT_EQ(campaign.GetAviatorStatus(player), 10);
    EXPECT_EQ(campaign.GetAviatorMissions(player), 1);
}

TEST_F(AviatorFixture, BookingGivesMissionsStrikesVictoriesAndTheFateOfThePlane) {
    const int32_t player = Add("Hawk", 10, 0, 0);
    const int32_t wing = Add("Wing", 0, 0, 1);
    const int32_t lost = Add("Lost", 0, 0, 2);
    const int32_t other = Add("Other", 0, 1, 0);
    CMissionCrewSource source(mission);
    auto roster = CCrewRoster::BuildFromCampaign(source, campaign);
    ASSERT_EQ(roster->GetCrewMember(0, 1, 0), wing);
    roster->SetGroupFlag(0);
    roster->AddPlaneKill(0, 0), roster->AddPlaneKill(0, 0), roster->AddPlaneKill(0, 1);
    roster->SetPlaneOutcome(0, 1, 2);   // shot down: dead
    roster->SetPlaneOutcome(0, 2, 13);  // missing
    roster->SetPlaneOutcome(1, 0, 14);  // landed
    aviators->UpdateAviatorRecords(*roster, mission, listed);
    EXPECT_EQ(campaign.GetAviatorMissions(player), 1);
    EXPECT_EQ(campaign.GetAviatorStrikes(player), 1);
    EXPECT_EQ(campaign.GetAviatorVictories(player), 2);
    EXPECT_EQ(campaign.GetAviatorStatus(wing), 3);
    EXPECT_EQ(campaign.GetAviatorVictories(wing), 1);
    EXPECT_EQ(campaign.GetAviatorGroup(wing), -1);
    EXPECT_EQ(campaign.GetAviatorAssignment(wing), "");
    EXPECT_EQ(campaign.GetAviatorStatus(lost), 1);
    EXPECT_EQ(campaign.GetAviatorStatus(other), 0);
    EXPECT_EQ(campaign.GetAviatorStrikes(other), 0);  // his group struck nothing
    EXPECT_EQ(campaign.GetAviatorGroup(other), 1);
    // The player's own aviator keeps his post; his loss is marked for the next briefing.
    roster->SetPlaneOutcome(0, 0, 13);
    aviators->UpdateAviatorRecords(*roster, mission, listed);
    EXPECT_EQ(campaign.GetAviatorStatus(player), 12);
    EXPECT_EQ(campaign.GetAviatorGroup(player), 0);
}

TEST_F(AviatorFixture, AutoAssignNamesRookiesAfterTheirIdAndAsksOnce) {
    Add("Hawk", 10, 0, 0);
    Add("Busy", 0, 0, 1);
    const int32_t free = Add("Free", 0);
    CMissionCrewSource source(mission);
    auto roster = CCrewRoster::BuildFromCampaign(source, campaign);
    aviators->AssignCrewPosts(*roster, mission, 0);
    EXPECT_EQ(roster->GetCrewMember(0, 2, 0), free);
    EXPECT_EQ(campaign.GetAviatorAssignment(free), roster->GetPlaneCallSign(0, 2));
    EXPECT_EQ(roster->GetCrewMember(0, 3, 0), 3);
    EXPECT_EQ(Name(3), "Rookie 3");
    EXPECT_EQ(campaign.GetAviatorGroup(3), 0);
    EXPECT_EQ(script.replacementsAsked, 1);
    EXPECT_EQ(script.aviatorNameAsked, 0);
    // The second group: asked again once, in its own run.
    aviators->AssignCrewPosts(*roster, mission, 1);
    EXPECT_EQ(Name(roster->GetCrewMember(1, 0, 0)), "Rookie 4");
    EXPECT_EQ(Name(roster->GetCrewMember(1, 1, 0)), "Rookie 5");
    EXPECT_EQ(script.replacementsAsked, 2);
}

TEST_F(AviatorFixture, RookieIdsCarryTheAviatorGroup) {
    mission.GetCore()->groups[1].nationality = 2;
    CMissionCrewSource source(mission);
    auto roster = CCrewRoster::BuildFromCampaign(source, campaign);
    aviators->AssignCrewPosts(*roster, mission, 1);
    EXPECT_EQ(roster->GetCrewMember(1, 0, 0), 2000);
    EXPECT_EQ(Name(2000), "Rookie 2000");
    EXPECT_EQ(Name(2001), "Rookie 2001");
}

TEST_F(AviatorFixture, TypedNamesBringTheMissingAndTheDeadBackAndRefuseThoseOnDuty) {
    const int32_t player = Add("Hawk", 10, 0, 0);
    Add("Busy", 0, 0, 1);
    const int32_t dead = Add("Dead Eye", 3);
    const int32_t pow = Add("Prisoner", 2);
    script.assignOwn = true;
    // The player, then someone on duty, are refused; "dead eye" revives the dead aviator;
    // an empty name (Auto Assign) gives a rookie for the last plane.
    script.typed = {"hawk", "Busy", "dead eye", ""};
    CMissionCrewSource source(mission);
    auto roster = CCrewRoster::BuildFromCampaign(source, campaign);
    aviators->AssignCrewPosts(*roster, mission, 0);
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[0], "Sorry, aviator hawk is not available.");
    EXPECT_EQ(script.messages[1], "Sorry, aviator Busy is not available.");
    EXPECT_EQ(roster->GetCrewMember(0, 2, 0), dead);
    EXPECT_EQ(campaign.GetAviatorStatus(dead), 0);
    EXPECT_EQ(Name(roster->GetCrewMember(0, 3, 0)), "Rookie 4");
    EXPECT_EQ(campaign.GetAviatorStatus(pow), 2);  // nobody named him
    EXPECT_EQ(campaign.GetAviatorStatus(player), 10);
    EXPECT_EQ(script.replacementsAsked, 1);
}

// A name the program makes ("Rookie <id>") that an aviator on duty already carries is not
// refused: asking again would make the same name for ever.
TEST_F(AviatorFixture, ATakenRookieNameIsNotAskedForAgain) {
    Add("Hawk", 10, 0, 0);
    const int32_t namesake = Add("Rookie 2", 0, 0, 1);
    // Auto Assign, and only after two refusals a typed name (which ends the questions).
    script.typed = {"", "", "Escape"};
    CMissionCrewSource source(mission);
    auto roster = CCrewRoster::BuildFromCampaign(source, campaign);
    aviators->AssignCrewPosts(*roster, mission, 0);
    EXPECT_TRUE(script.messages.empty());
    const int32_t made = roster->GetCrewMember(0, 2, 0);
    EXPECT_NE(made, namesake);
    EXPECT_EQ(Name(made), "Rookie 2");
}

TEST_F(AviatorFixture, OnlyCrewedGroupsGetPosts) {
    mission.GetCore()->groups[1].playerRole = 1;
    CMissionCrewSource source(mission);
    auto roster = CCrewRoster::BuildFromCampaign(source, campaign);
    aviators->AssignCrewPostsAllGroups(*roster, mission, {0, 1, 2});
    for (int k = 0; k < 4; ++k) EXPECT_GE(roster->GetCrewMember(0, k, 0), 0) << k;
    EXPECT_EQ(roster->GetCrewMember(1, 0, 0), -1);
    EXPECT_EQ(roster->GetCrewMember(2, 0, 0), -1);
}

TEST_F(AviatorFixture, PlayerAviatorFoundOrMade) {
    // None yet: no lost aviator, so nobody is offered back; the name is asked for.
    script.recover = true;
    const int32_t made = aviators->SetUpAviators(0, "Hawk");
    EXPECT_EQ(script.recoverAsked, 0);
    EXPECT_EQ(script.nameAsked, 1);
    EXPECT_EQ(Name(made), "Hawk");
    EXPECT_EQ(campaign.GetAviatorStatus(made), 10);
    EXPECT_EQ(aviators->LostPlayerAviator(), -1);
    // On the roster: found without a question.
    EXPECT_EQ(aviators->SetUpAviators(0, "x"), made);
    EXPECT_EQ(script.nameAsked, 1);
    // An empty name is "Ace".
    script.playerName = "";
    EXPECT_EQ(Name(aviators->SetUpAviators(3, "")), "Ace");
}

TEST_F(AviatorFixture, AKilledPlayerIsOfferedBackOrReplaced) {
    const int32_t player = Add("Hawk", 13, 0, 0);
    campaign.SetAviatorVictories(player, 7);
    script.recover = true;
    EXPECT_EQ(aviators->SetUpAviators(0, "Hawk"), player);
    EXPECT_EQ(script.recoverAsked, 1);
    EXPECT_EQ(campaign.GetAviatorStatus(player), 10);
    EXPECT_EQ(campaign.GetAviatorVictories(player), 7);

    // No: a new aviator takes the old one's post, the old one keeps his fate.
    campaign.SetAviatorStatus(player, 13);
    script.recover = false;
    script.playerName = "Falcon";
    const int32_t fresh = aviators->SetUpAviators(0, "Hawk");
    EXPECT_NE(fresh, player);
    EXPECT_EQ(aviators->LostPlayerAviator(), player);
    EXPECT_EQ(campaign.GetAviatorStatus(player), 3);
    EXPECT_EQ(campaign.GetAviatorGroup(player), -1);
    EXPECT_EQ(campaign.GetAviatorGroup(fresh), 0);
    EXPECT_EQ(campaign.GetAviatorStatus(fresh), 10);

    // The dead man's own name: a fresh start for him, his figures cleared.
    campaign.SetAviatorStatus(fresh, 13);
    script.playerName = "hawk";
    EXPECT_EQ(aviators->SetUpAviators(0, ""), player);
    EXPECT_EQ(campaign.GetAviatorStatus(player), 10);
    EXPECT_EQ(campaign.GetAviatorVictories(player), 0);
    EXPECT_EQ(campaign.GetAviatorGroup(player), 0);  // the lost aviator's post
}

// The player died in a priority-0 group: decided by the fate table, whatever the bomb load.
TEST_F(AviatorFixture, DeathFlagFollowsTheFateTable) {
    MissionCore& core = *mission.GetCore();
    core.Plan(0, 0)->bombs = 0;
    for (int32_t outcome = -1; outcome <= 16; ++outcome) {
        core.Plan(0, 0)->priority = 0;
        EXPECT_EQ(CampaignDeathFlag(core, outcome), AviatorFateOfEndCode(outcome) == 3) << outcome;
        core.Plan(0, 0)->priority = 1;
        EXPECT_FALSE(CampaignDeathFlag(core, outcome)) << outcome;
    }
    core.Plan(0, 0)->priority = 0;
    EXPECT_TRUE(CampaignDeathFlag(core, 1));  // structural failure kills too
}

TEST(CampaignScreens, ClosingScreenPriority) {
    const struct {
        bool endOfWar;
        int32_t theater;
        bool death;
        int32_t flags;
        const char* picture;
        int32_t ending;
    } cases[] = {
        {true, 3, true, 0x200, "warend_X.dib", 3},  {false, 3, true, 0x200, "cmpK___X.dib", 2},
        {false, 2, true, 0x200, "cmpheroX.dib", 3}, {false, 3, false, 0x200, "cmpheroX.dib", 3},
        {false, 3, false, 0x300, "cmpend_X.dib", 2}, {false, 0, false, 0x100, "cmpend_X.dib", 2},
        {false, 0, true, 0, "cmpend_X.dib", 2},
    };
    for (const auto& c : cases) {
        const CampaignClosingScreen s = ChooseCampaignClosing(c.endOfWar, c.theater, c.death, c.flags);
        EXPECT_EQ(s.picture, c.picture);
        EXPECT_EQ(s.ending, c.ending);
    }
}

TEST(CampaignScreens, PromotionOnlyWhenTheRoleBecomesTwo) {
    EXPECT_TRUE(CampaignShowsPromotion(false, 1, 2));
    EXPECT_FALSE(CampaignShowsPromotion(false, 2, 3));
    EXPECT_FALSE(CampaignShowsPromotion(false, 1, 3));
    EXPECT_FALSE(CampaignShowsPromotion(false, 2, 2));
    EXPECT_FALSE(CampaignShowsPromotion(false, 3, 2));
    EXPECT_FALSE(CampaignShowsPromotion(true, 1, 2));
    EXPECT_EQ(CampaignDebriefExtraLine(1), "  Please try again.");
    EXPECT_EQ(CampaignDebriefExtraLine(0), "  Proceed to next mission.");
}

// A flight whose branch stays (replayed) books nothing; one that moves on books into the
// pending state, which Fly again drops.
TEST_F(AviatorFixture, AReFlownBranchBooksNothingAndFlyingAgainDropsTheBooking) {
    campaign.StartNew(1);
    const int32_t player = Add("Hawk", 10, 0, 0);
    const int32_t wing = Add("Wing", 0, 0, 1);
    DebriefResults results;
    results.goals.assign(3, GoalRecordBlock{});
    results.failureGoalMet = true;  // a total failure: outcome 8, no link from branch 1
    PrepareCampaignFlight(campaign, mission, listed, *aviators);
    ASSERT_NE(g_pCrewRoster, nullptr);
    g_pCrewRoster->SetPlaneOutcome(0, 1, 2);
    CampaignFlightBooking b = BookCampaignFlight(campaign, mission, listed, *aviators, results, 14, 0, 0);
    EXPECT_EQ(b.outcomeCode, 8);
    EXPECT_FALSE(b.movedOn);
    EXPECT_EQ(g_pCrewRoster, nullptr);
    EXPECT_EQ(campaign.GetAviatorMissions(player), 0);
    EXPECT_EQ(campaign.GetAviatorStatus(wing), 0);
    EXPECT_EQ(campaign.GetReplayCount(0), 1);

    const uint16_t next = campaign.AddLink(1, 1, 0);
    results.failureGoalMet = false, results.successGoalMet = true;
    results.score = 300;
    PrepareCampaignFlight(campaign, mission, listed, *aviators);
    g_pCrewRoster->SetPlaneOutcome(0, 1, 2);
    b = BookCampaignFlight(campaign, mission, listed, *aviators, results, 14, 2, 3);
    EXPECT_EQ(b.outcomeCode, 1);
    EXPECT_TRUE(b.movedOn);
    EXPECT_EQ(campaign.GetCurrentBranch(0), next);
    EXPECT_EQ(campaign.GetTotalScore(0), 300);
    EXPECT_EQ(campaign.GetAviatorMissions(player), 1);
    EXPECT_EQ(campaign.GetAviatorStatus(player), 10);  // he landed (end code 14)
    EXPECT_EQ(campaign.GetAviatorStatus(wing), 3);
    // Fly again: the campaign is as it was before the flight, but for the replay count.
    PrepareCampaignFlight(campaign, mission, listed, *aviators);
    EXPECT_EQ(campaign.GetCurrentBranch(0), 1);
    EXPECT_EQ(campaign.GetAviatorMissions(player), 0);
    EXPECT_EQ(campaign.GetAviatorStatus(wing), 0);
    EXPECT_EQ(campaign.GetTotalScore(0), 0);
    // Shot down (end code 2): the player's own aviator is marked lost for the next briefing.
    b = BookCampaignFlight(campaign, mission, listed, *aviators, results, 2, 0, 0);
    ASSERT_TRUE(b.movedOn);
    EXPECT_EQ(campaign.GetAviatorStatus(player), 13);
}

}  // namespace
