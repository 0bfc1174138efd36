// The campaign status under a (virtual) X server: the sample Channel campaign's first
// mission briefed (its map in the flight palette's colours before any flight), then Fly
// Next Mission's road, which briefs the campaign's current mission again and shows its
// campaign orders over the room. The screens are captured and compared, loosely, with
// reference pictures a person looked at.
#include <gtest/gtest.h>

#include <string>

#include "offline/briefing_room.h"
#include "offline/offline_road.h"
#include "offline/orders_window.h"
#include "campaign_window.h"

#ifdef SKYREN_WORLD_DIR

namespace {

struct CampaignStatusWindow : room_window::CampaignWindowTest {};

}  // namespace

TEST_F(CampaignStatusWindow, FlyNextMissionShowsTheCampaignOrdersOverTheBriefing) {
    ASSERT_NO_FATAL_FAILURE(BriefChannelCampaign());
    ExpectScreenLike("campaign_briefing_map.png");

    // Fly Next Mission (the debrief's command): the mission is briefed again and its
    // campaign orders stand over the room.
    ASSERT_TRUE(ContinueCampaign());
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Briefing Room"); }));
    room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    ASSERT_NE(room, nullptr);
    CBriefingOrdersWnd* status = room->CampaignStatus();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(RunUntil(ui, [&] { return status->IsWindow() && status->IsWindowVisible(); }));
    EXPECT_EQ(status->m_strOrders.rfind("Mission 1\r\n\r\n", 0), 0u) << status->m_strOrders;
    ExpectScreenLike("campaign_status.png");
    // Accept only hides it (the window has no owner).
    status->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(RunUntil(ui, [&] { return !status->IsWindowVisible(); }));
    EXPECT_TRUE(status->IsWindow());
}

#endif
