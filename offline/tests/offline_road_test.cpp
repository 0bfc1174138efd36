// The offline road around flights: a sample campaign flown three missions deep from the
// briefing room by the headless runner standing in for the player (autopilot and computer
// pilots), each flight coming back to the briefing room and its debriefing, the campaign
// saved and read back equal; and a property test of the campaign file over random outcomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "offline/briefing_room.h"
#include "offline/campaign_save.h"
#include "frontend/flight_services.h"
#include "offline/list_caches.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/notice_dialogs.h"
#include "offline/offline_road.h"
#include "offline/orders_window.h"
#include "frontend/shell_strings.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "offline/tests/road_fixture.h"
#include "testsupport/headless_ui.h"
#include "screen/flight_font.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/headless_flight.h"
#include "world/world_files.h"

namespace fs = std::filesystem;

namespace {

// Every value a campaign file keeps of a state (the assignment texts are not kept).
void ExpectSameState(const CampaignState& a, const CampaignState& b, const std::string& where) {
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.currentBranch, b.currentBranch) << where;
    EXPECT_EQ(a.replayCount, b.replayCount) << where;
    EXPECT_EQ(a.totalScore, b.totalScore) << where;
    EXPECT_EQ(a.tally1, b.tally1) << where;
    EXPECT_EQ(a.tally2, b.tally2) << where;
    EXPECT_EQ(a.tally3, b.tally3) << where;
    ASSERT_EQ(a.aviators.size(), b.aviators.size()) << where;
    for (const auto& [id, x] : a.aviators) {
        const auto it = b.aviators.find(id);
        ASSERT_NE(it, b.aviators.end()) << where << " aviator " << id;
        const Aviator& y = it->second;
        EXPECT_EQ(std::tie(x.group, x.plane, x.station, x.missions, x.strikes, x.victories, x.status, x.nameIndex),
                  std::tie(y.group, y.plane, y.station, y.missions, y.strikes, y.victories, y.status, y.nameIndex))
            << where << " aviator " << id;
    }
}

void ExpectSameSaves(const CCampaign& a, const CCampaign& b, const std::string& where) {
    ASSERT_EQ(CampaignSaveNames(a), CampaignSaveNames(b)) << where;
    for (uint16_t id = a.FirstSavedState(); id != 0; id = a.NextSavedState(id)) {
        ASSERT_NE(b.FindState(id), nullptr) << where;
        ExpectSameState(*a.FindState(id), *b.FindState(id), where + " save " + std::to_string(id));
    }
    for (int32_t index : {0, 1, 2, 3, 4, 1000, 3000}) EXPECT_EQ(a.GetAviatorName(index), b.GetAviatorName(index));
}

// The road's random numbers from a seeded generator.
struct OfflineRoadFixture : OfflineRoadSandbox {
    std::mt19937 rng{46};
    OfflineRoadFixture() { roadRandom = [this] { return int32_t(rng() & 0x7FFF); }; }
};

// Random outcomes over many campaign flights: after each, the campaign is saved under a
// random one of a few names and the file read back holds every save, value and name.
TEST_F(OfflineRoadFixture, CampaignFileKeepsEverySaveOverRandomOutcomes) {
    SetCrewStationListSource([](int, std::vector<uint8_t>* s) { *s = {1}; return true; });
    std::mt19937 random(4601);
    for (int round = 0; round < 6; ++round) {
        CCampaign campaign;
        const std::string path = box.ProgramHost() + "/MISSIONS/prop" + std::to_string(round) + ".cmp";
        // A chain of five branches whose links cover every outcome.
        uint16_t branch = 1;
        for (int k = 0; k < 5; ++k) {
            campaign.SetBranchMissionFile(branch, "m" + std::to_string(k) + ".msn");
            if (k == 4) break;
            const uint16_t next = campaign.AddLink(branch, 1, 0);
            for (int32_t o : {2, 4, 8})
                if (random() % 3 == 0) campaign.AddLink(branch, o, 0);
            branch = next;
        }
        ASSERT_EQ(campaign.Save(path), 0);
        ASSERT_EQ(campaign.Load(path, false), 0);
        campaign.StartNew(1);

        CMission mission;
        while (mission.GetCore()->groupCount < 3) mission.AddGroup(-1);
        MissionCore& core = *mission.GetCore();
        core.playerGroup = 0;
        for (int g = 0; g < 3; ++g) {
            core.groups[size_t(g)].side = g == 2 ? 2 : 1;
            core.groups[size_t(g)].nationality = int32_t(random() % 2);
            core.groups[size_t(g)].playerRole = g == 2 ? 0 : 2 + int32_t(random() % 3);
            core.Plan(g, 0)->planeCount = 1 + int32_t(random() % 4);
            mission.SetGroupCode(g, std::string(1, char('A' + g)));
        }
        const std::vector<int32_t> listed{0, 1};
        CampaignAviators aviators(campaign, HawkPrompts(), [&random] { return int32_t(random() & 0x7FFF); });
        aviators.SetUpAviators(core.groups[0].nationality, "Hawk");
        for (int flight = 0; flight < 8 && campaign.GetCurrentBranch(0) != 0; ++flight) {
            PrepareCampaignFlight(campaign, mission, listed, aviators);
            for (int g : listed)
                for (int k = 0; k < g_pCrewRoster->GetPlaneCount(g); ++k) {
                    const int32_t codes[] = {-1, 2, 4, 13, 14, 1, 6};
                    g_pCrewRoster->SetPlaneOutcome(g, k, codes[random() % 7]);
                    for (int n = int(random() % 3); n > 0; --n) g_pCrewRoster->AddPlaneKill(g, k);
                }
            if (random() % 2) g_pCrewRoster->SetGroupFlag(1);
            DebriefResults results;
            results.goals.assign(3, GoalRecordBlock{});
            results.goals[0][39].count = int16_t(random() % 3);
            results.failureGoalMet = random() % 2, results.successGoalMet = random() % 2;
            results.score = int32_t(random() % 5000) - 1000;
            const CampaignFlightBooking b = BookCampaignFlight(campaign, mission, listed, aviators, results,
                                                                int32_t(random() % 15), int32_t(random() % 4), 1);
            if (b.movedOn && random() % 4 != 0) campaign.CommitNextBranch(true);
            aviators.SetUpAviators(core.groups[0].nationality, "Hawk");
            const std::string names[] = {"Save", "save", "Before Calais", ""};
            ASSERT_EQ(SaveCampaignProgress(campaign, names[random() % 4]), 0);
            CCampaign back;
            ASSERT_EQ(back.Load(path, false), 0);
            ExpectSameSaves(campaign, back, "round " + std::to_string(round) + " flight " + std::to_string(flight));
        }
    }
}

TEST_F(OfflineRoadFixture, SaveReplacesOnlyTheSameNameInTheSameCapitals) {
    CCampaign campaign;
    const std::string path = box.ProgramHost() + "/MISSIONS/s.cmp";
    campaign.SetBranchMissionFile(1, "a.msn");
    ASSERT_EQ(campaign.Save(path), 0);
    ASSERT_EQ(campaign.Load(path, false), 0);
    campaign.StartNew(1);
    ASSERT_EQ(SaveCampaignProgress(campaign, "Dover"), 0);
    campaign.SetTotalScore(0, 50);
    ASSERT_EQ(SaveCampaignProgress(campaign, "Dover"), 0);
    EXPECT_EQ(CampaignSaveNames(campaign), (std::vector<std::string>{"Dover"}));
    ASSERT_EQ(SaveCampaignProgress(campaign, "DOVER"), 0);
    EXPECT_EQ(CampaignSaveNames(campaign), (std::vector<std::string>{"Dover", "DOVER"}));
    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    EXPECT_EQ(CampaignSaveNames(back), (std::vector<std::string>{"Dover", "DOVER"}));
    EXPECT_EQ(back.GetTotalScore(back.FirstSavedState()), 50);
    // A file that cannot be written is reported; the save stays in memory.
    fs::remove(path);
    fs::create_directories(path);
    EXPECT_NE(SaveCampaignProgress(campaign, "Calais"), 0);
    ASSERT_FALSE(box.reports.empty());
    EXPECT_NE(box.reports.back().text.find("Unable to write to campaign"), std::string::npos) << box.reports.back().text;
    EXPECT_EQ(CampaignSaveNames(campaign).size(), 3u);
}

TEST_F(OfflineRoadFixture, SavingAgainUnderTheOnlySavesNameKeepsTheAviatorsNames) {
    CCampaign campaign;
    const std::string path = box.ProgramHost() + "/MISSIONS/n.cmp";
    campaign.SetBranchMissionFile(1, "a.msn");
    ASSERT_EQ(campaign.Save(path), 0);
    ASSERT_EQ(campaign.Load(path, false), 0);
    campaign.StartNew(1);
    const int32_t first = campaign.AddAviatorName(0, "Hawk", -1);
    const int32_t second = campaign.AddAviatorName(0, "Wren", -1);
    ASSERT_EQ(SaveCampaignProgress(campaign, "Dover"), 0);
    ASSERT_EQ(SaveCampaignProgress(campaign, "Dover"), 0);
    EXPECT_EQ(CampaignSaveNames(campaign), (std::vector<std::string>{"Dover"}));
    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    EXPECT_EQ(CampaignSaveNames(back), (std::vector<std::string>{"Dover"}));
    ASSERT_EQ(back.GetAviatorNameCount(), 2);
    EXPECT_EQ(back.GetAviatorName(first), "Hawk");
    EXPECT_EQ(back.GetAviatorName(second), "Wren");
}

#ifdef SKYREN_WORLD_DIR
TEST_F(OfflineRoadFixture, SampleCampaignFlownThreeMissionsDeepAndSaved) {
    const fs::path game = box.ProgramHost();
    ASSERT_TRUE(UseSampleWorld());
    g_User.SetControlsSetUp();
    SetCrewStationListSource([](int, std::vector<uint8_t>* s) { *s = {1}; return true; });

    // The sample campaign's missions, every outcome leading on to the next one.
    const std::vector<std::string> missions = {"channel1.msn", "channel2.msn", "channel3.msn"};
    fs::create_directories(game / "MISSIONS" / "front");
    for (const std::string& m : missions) fs::copy_file(game / "MISSIONS" / "channel" / m, game / "MISSIONS" / "front" / m);
    {
        // Every outcome of a mission leads to a branch flying the next one.
        CCampaign c;
        c.SetTitle("Front");
        std::vector<uint16_t> level{1};
        c.SetBranchMissionFile(1, missions[0]);
        for (size_t k = 1; k < missions.size(); ++k) {
            std::vector<uint16_t> next;
            for (uint16_t b : level)
                for (int32_t o : {1, 2, 4, 8}) {
                    const uint16_t n = c.AddLink(b, o, 0);
                    ASSERT_NE(n, 0);
                    c.SetBranchMissionFile(n, missions[k]);
                    next.push_back(n);
                }
            level = next;
        }
        // The last mission ends the campaign, whatever its outcome.
        for (uint16_t b : level) c.SetEndThreshold(b, 8);
        ASSERT_EQ(c.Save((game / "MISSIONS" / "front.cmp").string()), 0);
    }
    g_pCampaign = new CCampaign;
    ASSERT_EQ(g_pCampaign->Load((game / "MISSIONS" / "front.cmp").string(), false), 0);
    g_pCampaign->StartNew(1);
    g_CampaignMissionDir = box.Doc("game/MISSIONS/front");

    // The campaign status before each next mission, shown by the briefing room.
    int statusShown = 0;
    OfflineRoadScreens screens;
    screens.showCampaignStatus = [&](const std::string& missionText, const std::string& ordersText) {
        ++statusShown;
        if (auto* r = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom)) r->ShowCampaignStatus(missionText, ordersText);
    };
    SetOfflineRoadScreens(screens);

    auto doc = std::make_unique<CConfigDoc>();
    doc->FirstRoom()->Enter();
    doc->GoToRoom("briefing");
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("mission " + std::to_string(k + 1));
        auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(room->Briefed());
        ASSERT_NE(g_pMission, nullptr);
        EXPECT_EQ(g_pCampaign->GetBranchMissionFile(g_pCampaign->GetCurrentBranch(0)), missions[size_t(k)]);
        // The player's aviator is on the roster from the first briefing.
        const int32_t nation = g_pMissionCore->groups[size_t(g_pMissionCore->playerGroup)].nationality;
        const int32_t player = g_pCampaign->FindAviatorName(nation, "Hawk");
        ASSERT_GE(player, 0);

        // Fly: the flight leaves the offline front end (its document goes), the headless
        // runner flies the mission, and a new front end opens at the briefing room.
        room->Fly();
        ASSERT_EQ(g_ReturningFromFlight, 1);
        ASSERT_NE(g_pCrewRoster, nullptr);
        EXPECT_GE(g_pCrewRoster->GetCrewMember(g_pMissionCore->playerGroup, 0, 0), 0);
        const std::string file = box.ProgramHost() + "/MISSIONS/front/" + missions[size_t(k)];
        g_pCurrentRoom->Leave();
        doc.reset();
        ReleaseOfflineMission();
        MissionFlightOptions o;
        o.theaterDir = (game / "SUPPORT" / "terhteur.odt").string();
        o.missionFile = file;
        o.driversDir = SKYREN_DRIVERS_DIR;
        o.seed = uint32_t(7 + k);
        o.tickLimit = 900;
        // The runner names its files by their host paths.
        SetWorldFileOpener([](const std::string& name, const char* mode) { return std::fopen(name.c_str(), mode); });
        const MissionFlightResult flown = RunMissionFlight(o);
        ASSERT_TRUE(flown.error.empty()) << flown.error;
        g_pMission = nullptr, g_pMissionCore = nullptr;
        g_flightOutcome = flown.outcome;
        const int32_t score = g_missionScore;
        const bool failure = g_missionGoalLost != 0, success = g_missionGoalMet != 0;

        doc = std::make_unique<CConfigDoc>();
        ASSERT_EQ(doc->FirstRoom(), CBaseRoom::FindRoom("briefing"));
        doc->FirstRoom()->Enter();
        EXPECT_EQ(g_ReturningFromFlight, 0);
        EXPECT_EQ(g_pCrewRoster, nullptr);
        const OfflineDebrief* debrief = OfflineRoadDebrief();
        ASSERT_NE(debrief, nullptr);
        ASSERT_TRUE(debrief->campaign);
        EXPECT_TRUE(debrief->booking.movedOn);
        const std::vector<std::string>& text = debrief->lines;
        ASSERT_GE(text.size(), 10u);
        EXPECT_EQ(text[0], "Aviator Status:");
        EXPECT_EQ(text[1], DebriefFlightEndLine(flown.outcome));
        EXPECT_EQ(text[3], "Mission Status:");
        const char* results[9] = {"", "  An outstanding victory!", "  A complete success.", "", "  Not a complete success.",
                                  "", "", "", "  A total failure!"};
        EXPECT_EQ(text[4], results[DebriefOutcomeCode(failure, success)]);
        EXPECT_EQ(text[5], "  Score: " + std::to_string(score) + " points.");
        EXPECT_EQ(text[6], "  Proceed to next mission.");
        // Every group of the mission is told of (all its goals are at least incidental).
        for (int g = 0; g < g_pMissionCore->groupCount; ++g) {
            const std::string name = g_pMission->GetGroupName(g);
            EXPECT_TRUE(std::any_of(text.begin(), text.end(),
                                    [&](const std::string& l) { return l.find(name) != std::string::npos; }))
                << name;
        }
        // The booking: the player flew one more mission.
        EXPECT_EQ(g_pCampaign->GetAviatorMissions(player), k + 1);
        if (k < 2) {
            ASSERT_TRUE(ContinueCampaign());
            // The next mission's campaign status: "Mission n" over the player group's orders,
            // after the mission's description, as campaign orders without Decline.
            EXPECT_EQ(statusShown, k + 1);
            auto* next = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
            ASSERT_NE(next, nullptr);
            CBriefingOrdersWnd* status = next->CampaignStatus();
            ASSERT_NE(status, nullptr);
            EXPECT_TRUE(status->IsWindow() && status->IsWindowVisible());
            EXPECT_EQ(status->m_pane.m_strTitle, "CAMPAIGN ORDERS");
            EXPECT_EQ(status->m_HotSpots.size(), 4u);
            EXPECT_EQ(status->m_strMission, g_pMission->GetLongDescription());
            const std::string briefing =
                g_pMission->GetGroupBriefing(g_pMissionCore->playerGroup, g_pMissionCore->currentVariation);
            EXPECT_EQ(status->m_strOrders, "Mission " + std::to_string(k + 2) + "\r\n\r\n" + briefing);
            EXPECT_FALSE(briefing.empty());
        } else {
            // The third mission leads nowhere: the campaign is over once kept.
            EXPECT_EQ(g_pCampaign->GetCurrentBranch(0), 0);
        }
    }
    EXPECT_EQ(statusShown, 2);
    // Saved and read back: the save holds the progress of the three missions.
    ASSERT_EQ(SaveCampaignProgress(*g_pCampaign, "Three deep"), 0);
    CCampaign back;
    ASSERT_EQ(back.Load((game / "MISSIONS" / "front.cmp").string(), false), 0);
    ExpectSameSaves(*g_pCampaign, back, "after three missions");
    const CampaignState* saved = back.FindState(back.FirstSavedState());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->currentBranch, 0);
    // Fly Next Mission on a campaign that is over ends it and goes to the operations room.
    EXPECT_FALSE(ContinueCampaign());
    EXPECT_EQ(g_pCampaign, nullptr);
    ASSERT_NE(g_pCurrentRoom, nullptr);
    EXPECT_EQ(g_pCurrentRoom->GetTitle(), "Ops Room");
    doc.reset();
}
#endif

}  // namespace
