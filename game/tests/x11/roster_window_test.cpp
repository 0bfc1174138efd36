// The duty and group rosters under a (virtual) X server: a campaign mission of the sample
// world briefed, the Duty Roster hot spot pressed, an aviator posted to a plane, Close
// Roster pressed and the hot spot pressed again, which shows the roster again. The pictures
// are captured and compared, loosely, with reference pictures a person looked at.
#include <gtest/gtest.h>

#include <string>

#include "missions/campaign.h"
#include "missions/mission.h"
#include "offline/briefing_room.h"
#include "offline/roster_windows.h"
#include "campaign_window.h"

#ifdef SKYREN_WORLD_DIR

namespace {

struct RosterWindow : room_window::CampaignWindowTest {
    // The duty roster at the view's top left and the group roster at the view's right edge
    // (the view may be narrower than the screen: the roster stays on it).
    void ExpectRostersLike(const std::string& name) {
        RECT duty{0, 0, 520, 480};
        room_window::View()->ClientToScreen(&duty);
        RECT client;
        room_window::View()->GetClientRect(&client);
        RECT group{client.right - 120, 0, client.right, 270};
        room_window::View()->ClientToScreen(&group);
        ExpectScreenLike(name, {duty, group});
    }
};

}  // namespace

TEST_F(RosterWindow, DutyRosterPostsAnAviatorHidesAndOpensAgain) {
    // The Channel campaign's first mission, with two aviators on the roster beside the player.
    ASSERT_NO_FATAL_FAILURE(BriefChannelCampaign());
    ASSERT_NE(room->DutyRoster(), nullptr);
    const int32_t g = g_pMissionCore->groups[size_t(g_pMissionCore->playerGroup)].nationality;
    std::string refusal;
    ASSERT_GE(AddRosterAviator(*g_pCampaign, g, "Baker", &refusal), 0);
    const int32_t ames = AddRosterAviator(*g_pCampaign, g, "Ames", &refusal);
    ASSERT_GE(ames, 0);

    // The Duty Roster hot spot.
    room_window::Click(660, 645);
    CDutyRosterWnd& duty = *room->DutyRoster();
    ASSERT_TRUE(RunUntil(ui, [&] { return duty.IsWindow() && duty.IsWindowVisible(); }));
    ASSERT_NE(duty.GroupRoster(), nullptr);
    ASSERT_TRUE(duty.GroupRoster()->IsWindow());
    {
        RECT view, group;
        room_window::View()->GetWindowRect(&view);
        duty.GroupRoster()->GetWindowRect(&group);
        EXPECT_EQ(group.right, view.right) << "the group roster runs off the view";
        EXPECT_EQ(group.top, view.top);
    }
    EXPECT_EQ(duty.m_grid.GetRowCount(), 3);
    // Ames goes to a plane (a double click on his row).
    duty.m_grid.SendMessage(WM_LBUTTONDBLCLK, 0,
                            MAKELPARAM(40, duty.m_grid.GetRowArea().top + 2 * duty.m_grid.GetRowHeight() + 4));
    ASSERT_TRUE(RunUntil(ui, [&] { return g_pCampaign->GetAviatorGroup(ames) >= 0; }))
        << "beeps " << duty.GroupRoster()->m_nBeeps;
    // The duty roster's Assignment column names the plane of each posted aviator, as the
    // group roster lists him in it.
    for (int32_t row : {0, 2}) {
        std::string text, plane;
        duty.m_grid.GetRowText(row, text);
        duty.GroupRoster()->m_list.GetRowText(row == 0 ? 0 : 1, plane);
        const std::string sign = plane.substr(0, plane.find('\t'));
        EXPECT_FALSE(sign.empty());
        EXPECT_EQ(text.substr(text.rfind('\t') + 1), sign) << text;
    }
    ExpectRostersLike("roster_open.png");

    // Close Roster hides it; the hot spot shows it again.
    duty.SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(RunUntil(ui, [&] { return !duty.IsWindowVisible(); }));
    EXPECT_TRUE(duty.IsWindow());
    room_window::Click(660, 645);
    ASSERT_TRUE(RunUntil(ui, [&] { return duty.IsWindowVisible(); }));
    EXPECT_TRUE(duty.GroupRoster()->IsWindowVisible());
    ExpectRostersLike("roster_reopened.png");
}

#endif
