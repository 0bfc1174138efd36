// What the window tests of a campaign share: the program run beside the sample world with
// the player named "Hawk" by the offline road's prompts, the sample Channel campaign begun
// afresh and its first mission briefed, the whole screen captured (the windows outside the
// view too), and the campaign forgotten when the test ends.
#pragma once

#ifdef SKYREN_WORLD_DIR

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "core/system.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "offline/briefing_room.h"
#include "offline/mission_select.h"
#include "offline/offline_road.h"
#include "offline/tests/hawk_prompts.h"
#include "room_window.h"
#include "screen_capture.h"

namespace room_window {

class CampaignWindowTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        EnterProgramFolder(windows, game);
        SetOfflineRoadPrompts(HawkPrompts, [] { return int32_t(0); });
    }
    void TearDown() override {
        ProgramWindowTest::TearDown();
        SetOfflineRoadPrompts(nullptr, nullptr);
        delete g_pCrewRoster;
        g_pCrewRoster = nullptr;
        FreeOfflineCampaign();
        g_CampaignMissionDir.clear();
    }

    // The program started and the Channel campaign begun afresh: its first mission stands
    // briefed in the briefing room (`room`).
    void BriefChannelCampaign() {
        ASSERT_TRUE(Start());
        g_pCampaign = new CCampaign;
        ASSERT_EQ(g_pCampaign->Load(g_System.GetDir(kDirMissions) + "\\channel.cmp", false), 0);
        g_pCampaign->StartNew(g_pCampaign->GetCurrentBranch(0) ? g_pCampaign->GetCurrentBranch(0) : 1);
        g_CampaignMissionDir = g_System.GetDir(kDirMissions) + "\\channel";
        g_BriefingMissionFile.clear();
        g_pCurrentRoom->GoToRoom("briefing");
        ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Briefing Room"); }));
        room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(room->Briefed());
    }

    // The whole screen (the windows outside the view too) captured as `name` and compared,
    // loosely, with the reference picture of that name a person looked at: all of it, or
    // only `areas` (screen coordinates).
    void ExpectScreenLike(const std::string& name, std::initializer_list<RECT> areas = {}) {
        ui.Process(300);
        int w = 1024, h = 768;
        g_System.GetScreenSize(&w, &h);
        const char* display = std::getenv("DISPLAY");
        const std::string path = CapturePath(name);
        ASSERT_TRUE(CaptureScreenRect(display ? display : "", 0, 0, w, h, path));
        Png got(path);
        ASSERT_TRUE(got.Ok()) << path;
        Png want(ReferencePath(name));
        ASSERT_TRUE(want.Ok()) << "no reference " << name;
        if (areas.size() == 0) {
            EXPECT_LT(DifferentShare(got, want), 0.03) << path;
        }
        for (const RECT& area : areas) {
            EXPECT_LT(DifferentShare(got, want, area), 0.03) << path;
        }
    }

    testsupport::TempDir game;
    COfflineBriefingRoom* room = nullptr;
};

}  // namespace room_window

#endif
