// A single mission from the briefing room to its debriefing and back, under a (virtual) X
// server: the program beside its sample world briefs a mission, Fly leaves for the flight,
// ESC ends it, the briefing room comes back with the mission debrief window (the High Score!
// dialog asks for initials after its first paint, the top ten board shows), and the Return
// hot spot leads to the operations room. Each step is captured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "offline/briefing_room.h"
#include "offline/debrief_window.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "offline/top_ten.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

CFlyingDoc* DebriefFlight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }

// The mission the test hands to the briefing room is forgotten afterwards.
struct DebriefWindow : room_window::ProgramWindowTest {
    void TearDown() override {
        ProgramWindowTest::TearDown();
        g_TheaterIndex = -1;
        g_BriefingMissionFile.clear();
    }
};

TEST_F(DebriefWindow, ASingleMissionFromTheBriefingToItsDebriefAndBack) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nOpsTheater=0\r\n[FlightControls]\r\nSetup=1\r\n"));
    g_GuideDlg.SetAlwaysShow(CGuideDlg::kNeverShow);
    // The sweep of the Channel, handed to the briefing room as its mission list does.
    g_TheaterIndex = 0;
    std::string dir = g_System.GetDir(kDirMissions);
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    g_BriefingMissionFile = dir + "e0sweep.msn";
    GetConfigDoc()->GoToRoom("briefing");
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Briefing Room"); }));
    auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->Briefed());
    room_window::Capture(ui, CapturePath("debrief_flow_briefing.png"));

    // Fly.
    room_window::Click(270, 645);
    ASSERT_TRUE(RunUntil(ui, [] { return DebriefFlight() && DebriefFlight()->state() == CFlyingDoc::kFlying; }));
    CFlyingDoc* doc = DebriefFlight();
    ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone; }, 5000));
    ui.Process(500);
    // ESC ends the flight; the briefing room comes back with the debriefing. Its first
    // paint offers the top ten: the High Score! dialog asks for the initials.
    bool asked = false;
    ui.OnNextModal([&](CWnd& w) {
        asked = true;
        auto& dlg = static_cast<CDialog&>(w);
        ui.Process(200);
        ui.CaptureWindow(dlg.GetSafeHwnd(), CapturePath("debrief_flow_high_score.png"));
        ui.Type(dlg, 1147, "PJ");
        ui.Click(dlg, IDOK);
    });
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Briefing Room") && OpenDebriefWindow() != nullptr; }, 20000));
    CDebriefBaseWnd* debrief = OpenDebriefWindow();
    ASSERT_TRUE(debrief->IsWindow());
    EXPECT_FALSE(debrief->Campaign());
    ASSERT_GE(debrief->m_page.m_debrief.lines.size(), 7u);
    EXPECT_EQ(debrief->m_page.m_debrief.lines[0], "Aviator Status:");
    ASSERT_TRUE(RunUntil(ui, [&] { return asked; }, 5000));
    ASSERT_NE(g_TopTenWnd, nullptr);
    EXPECT_EQ(GlobalTopTen().Rows()[0].initials, "PJ");
    room_window::Capture(ui, CapturePath("debrief_flow_debrief_and_top_ten.png"));
    // The board closed: the debriefing alone.
    if (g_TopTenWnd->IsWindow()) g_TopTenWnd->SendMessage(WM_COMMAND, IDCANCEL, 0);
    room_window::Capture(ui, CapturePath("debrief_flow_debrief.png"));

    // Return to the operations room.
    debrief->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(580, 425));
    debrief->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(580, 425));
    debrief->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(580, 425));
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Ops Room"); }, 5000));
    EXPECT_EQ(OpenDebriefWindow(), nullptr);
    room_window::Capture(ui, CapturePath("debrief_flow_ops_room.png"));
}

}  // namespace
