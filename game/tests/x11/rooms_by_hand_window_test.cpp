// The rooms as a player meets them under a (virtual) X server, with the real pointer and
// keyboard only: the reference book entered from the operations room through the aircraft's
// own label and leafed through, a chart opened on the way; the User Preferences sheet's pages
// by their tabs and by Ctrl+Page Down; the Save Campaign dialog typed into, twice under one
// name, and past its name's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "frontend/flying_doc.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "frontend/pref_pages.h"
#include "frontend/rename_film_dialog.h"
#include "films/film_recorder.h"
#include "platform/base/files.h"
#include "missions/campaign.h"
#include "missions/mission.h"
#include "offline/briefing_room.h"
#include "offline/campaign_save.h"
#include "offline/campaign_select.h"
#include "offline/debrief_window.h"
#include "offline/mission_select.h"
#include "offline/ops_room.h"
#include "offline/reference_room.h"
#include "offline/roster_windows.h"
#include "offline/top_ten.h"
#include "platform/ui/wx_ui.h"
#include "room_window.h"
#include "platform/gfx/draw.h"
#include "screen/cockpit_art.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_globals.h"
#include "screen_capture.h"
#include "testsupport/dialog_view.h"

namespace {

using room_window::InRoom;
using room_window::View;

constexpr const char* kLabelsAlways =
    "[Skyrend]\r\nWizard=0\r\nOpsTheater=0\r\n[Tooltips]\r\nAlways=1\r\nEnabled=1\r\nDelay=0\r\n"
    "[FlightControls]\r\nSetup=1\r\n";

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

struct RoomsByHand : room_window::ProgramWindowTest {
    void TearDown() override {
        ProgramWindowTest::TearDown();
        g_TheaterIndex = -1;
        g_ReferenceVehicles = 0;
        g_BriefingMissionFile.clear();
    }
    // The real pointer to a point of the screen and a button (the left one unless told)
    // pressed and let go there.
    void ClickScreen(POINT p, WxUi::Button button = WxUi::Button::kLeft) {
        ASSERT_TRUE(ui.MouseMoveTo(p.x - 2, p.y));
        ASSERT_TRUE(ui.MouseMoveTo(p.x, p.y));
        ASSERT_TRUE(ui.MouseButton(true, button));
        ASSERT_TRUE(ui.MouseButton(false, button));
    }
    // The same at a point of the game's view.
    void ClickView(int x, int y, WxUi::Button button = WxUi::Button::kLeft) {
        POINT p{x, y};
        View()->ClientToScreen(&p);
        ClickScreen(p, button);
    }
    // The operations room of the first theater, with its labels shown all the time and the
    // pointer in the room.
    void EnterOpsRoomWithLabels() {
        ASSERT_TRUE(StartInBuildFolder(kLabelsAlways));
        g_TheaterIndex = 0;
        GetConfigDoc()->GoToRoom("operations");
        ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Ops Room"); }));
        ClickView(512, 384);  // the pointer in the room: the labels are placed
    }
    // A row of a selection window (missions or campaigns) clicked: its orders come up.
    template <class List>
    void ClickRowForOrders(List& list, int row) {
        const RECT rows = list.m_grid.GetRowArea();
        POINT onRow{(rows.left + rows.right) / 2, rows.top + row * list.m_grid.GetRowHeight() + list.m_grid.GetRowHeight() / 2};
        list.m_grid.ClientToScreen(&onRow);
        ClickScreen(onRow);
        ASSERT_TRUE(RunUntil(ui, [&] { return list.m_orders.IsWindow() && list.m_orders.IsWindowVisible(); }));
        EXPECT_EQ(list.m_model.m_nSelection, row);
    }
    // A page of the sheet shown by a click on its tab (a tab out of the strip's view brought
    // in by the strip's scroll arrows, at its right end for a later page, its left for an
    // earlier one).
    void ShowPageByTab(CPropertySheet& sheet, int index) {
        RECT tab;
        const bool later = index > ui.SheetShownPage(sheet);
        for (int scroll = 0; scroll < 8 && !ui.SheetTabRect(sheet, index, &tab); ++scroll) {
            RECT strip;
            ASSERT_TRUE(ui.SheetTabStripRect(sheet, &strip));
            ClickScreen(POINT{later ? strip.right - 8 : strip.left + 8, (strip.top + strip.bottom) / 2});
        }
        ASSERT_TRUE(ui.SheetTabRect(sheet, index, &tab)) << index;
        ClickScreen(Centre(tab));
        ASSERT_TRUE(RunUntil(ui, [&] { return ui.SheetShownPage(sheet) == index; }, 3000)) << index;
        EXPECT_EQ(sheet.GetActiveIndex(), index);
        ui.Process(100);
    }
    // The button `id` of a page clicked on its box.
    void ClickPageButton(CPropertySheet& sheet, int page, int id) {
        RECT box;
        ASSERT_TRUE(ui.ControlScreenRect(sheet.GetPage(page)->GetSafeHwnd(), id, &box)) << id;
        ClickScreen(POINT{box.left + 6, (box.top + box.bottom) / 2});
        ui.Process(100);
    }
    // A key pressed and let go through the X server.
    void Key(UINT vk) {
        ASSERT_TRUE(ui.KeyTo(vk, true));
        ui.Process(30);
        ASSERT_TRUE(ui.KeyTo(vk, false));
        ui.Process(30);
    }
};

// The shown label of the room's hot spot that runs `callback`, or null.
CTooltipWnd* ShownLabel(HotSpotCallback callback) {
    if (!g_pCurrentRoom) return nullptr;
    for (auto& h : g_pCurrentRoom->HotSpots())
        if (h->m_pCallback == callback && h->m_pTip && h->m_pTip->GetTooltip() &&
            h->m_pTip->GetTooltip()->IsWindowVisible())
            return h->m_pTip->GetTooltip();
    return nullptr;
}

}  // namespace

// Labels showing all the time lie over their hot spots: each click below lands on a label,
// which hands it to the room, and the room it starts is left while the label's own click is
// still being handled. Twenty pages, a chart opened and closed, a check ride and back.
TEST_F(RoomsByHand, TheReferenceBookFromTheOperationsRoomThroughItsLabels) {
    ASSERT_NO_FATAL_FAILURE(EnterOpsRoomWithLabels());
    CTooltipWnd* label = nullptr;
    ASSERT_TRUE(RunUntil(ui, [&] { return (label = ShownLabel(&COpsRoom::OnAircraftInfo)) != nullptr; }, 5000));
    RECT onScreen;
    label->GetWindowRect(&onScreen);
    room_window::Capture(ui, CapturePath("by_hand_ops_labels.png"));
    ClickScreen(Centre(onScreen));
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Reference Manual Table of Contents"); }));
    EXPECT_EQ(g_ReferenceVehicles, 0);
    auto* toc = dynamic_cast<CReferenceTocRoom*>(g_pCurrentRoom);
    ASSERT_NE(toc, nullptr);
    ASSERT_GE(g_ReferenceTypes.size(), 2u);
    // The first type's row.
    ClickView((toc->m_rcPage.left + toc->m_rcPage.right) / 2, toc->m_rcPage.top + 4 * toc->m_nRowHeight + toc->m_nRowHeight / 2);
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Reference Manual"); }));
    auto* page = dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
    ASSERT_NE(page, nullptr);
    room_window::Capture(ui, CapturePath("by_hand_reference_page.png"));

    // Twenty pages by Next, each through its label.
    for (int turn = 0; turn < 20; ++turn) {
        const int was = page->m_nType;
        ClickView(929, 745);
        ASSERT_TRUE(RunUntil(ui, [&] { return InRoom("Reference Manual") && page->m_nType != was; })) << turn;
    }

    // A chart (on an aircraft's page, which has them) opened and closed; then Next again.
    for (int turn = 0; turn < int(g_ReferenceTypes.size()) && page->m_nChartSpot[2] < 0; ++turn) {
        const int was = page->m_nType;
        ClickView(929, 745);
        ASSERT_TRUE(RunUntil(ui, [&] { return InRoom("Reference Manual") && page->m_nType != was; }));
    }
    ASSERT_GE(page->m_nChartSpot[2], 0);
    ClickView((358 + 494) / 2, (26 + 61) / 2);  // the Performance Table's tab
    ASSERT_TRUE(RunUntil(ui, [&] { return page->m_nTab == 1; }, 5000));
    ClickView((833 + 889) / 2, (33 + 62) / 2);  // Speed
    ASSERT_TRUE(RunUntil(ui, [&] { return page->m_zoom[5] && page->m_zoom[5]->IsWindowVisible(); }, 5000));
    room_window::Capture(ui, CapturePath("by_hand_reference_chart.png"));
    ClickView((960 + 1023) / 2, (713 + 767) / 2);  // the chart's close corner
    ASSERT_TRUE(RunUntil(ui, [&] { return !page->m_zoom[5]->IsWindowVisible(); }));

    // A check ride in the page's aircraft, by its hot spot; Esc brings the page back.
    const int type = page->m_nType;
    ClickView(380, 700);
    auto flight = [] { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); };
    ASSERT_TRUE(RunUntil(ui, [&] { return flight() && flight()->state() == CFlyingDoc::kFlying; }))
        << (ui.MessageBoxTexts().empty() ? std::string() : ui.MessageBoxTexts().back());
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return flight()->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }));
    ASSERT_NE(g_aircraft[0], nullptr);
    EXPECT_EQ(g_aircraft[0]->type, type);
    room_window::Capture(ui, CapturePath("by_hand_check_ride.png"));
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Reference Manual"); }, 15000));
    page = dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_nType, type);
    const int was = page->m_nType;
    ClickView(929, 745);
    ASSERT_TRUE(RunUntil(ui, [&] { return InRoom("Reference Manual") && page->m_nType != was; }));

    // The table of contents, and back to the operations room.
    ClickView((826 + 889) / 2, (732 + 759) / 2);
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Reference Manual Table of Contents"); }));
    ClickView((933 + 997) / 2, (730 + 755) / 2);
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Ops Room"); }));
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
}

// The room's labels, shown all the time, give way to a window over the room while the
// pointer lies on it (its grid too), and come back when the pointer is on the room again.
TEST_F(RoomsByHand, TheRoomsLabelsGiveWayToTheMissionListOverTheRoom) {
    ASSERT_NO_FATAL_FAILURE(EnterOpsRoomWithLabels());
    auto* room = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
    ASSERT_NE(room, nullptr);
    CTooltipWnd* label = nullptr;
    ASSERT_TRUE(RunUntil(ui, [&] { return (label = ShownLabel(&COpsRoom::OnSelectMission)) != nullptr; }, 5000));
    auto shownLabels = [&] {
        int shown = 0;
        for (auto& h : g_pCurrentRoom->HotSpots())
            if (h->m_pTip && h->m_pTip->GetTooltip() && h->m_pTip->GetTooltip()->IsWindowVisible()) ++shown;
        return shown;
    };
    const int all = shownLabels();
    EXPECT_GE(all, 4);
    RECT onScreen;
    label->GetWindowRect(&onScreen);
    ClickScreen(Centre(onScreen));
    ASSERT_TRUE(RunUntil(ui, [&] { return room->m_pMissionWnd && room->m_pMissionWnd->IsWindow() &&
                                          room->m_pMissionWnd->IsWindowVisible(); }));
    CGridBox& grid = room->m_pMissionWnd->m_grid;
    RECT rows;
    grid.GetWindowRect(&rows);
    ASSERT_TRUE(ui.MouseMoveTo((rows.left + rows.right) / 2 - 3, (rows.top + rows.bottom) / 2));
    ASSERT_TRUE(ui.MouseMoveTo((rows.left + rows.right) / 2, (rows.top + rows.bottom) / 2));
    EXPECT_TRUE(RunUntil(ui, [&] { return shownLabels() == 0; }, 3000)) << shownLabels() << " labels over the list";
    room_window::Capture(ui, CapturePath("by_hand_mission_list.png"));
    // Every title whole on its line.
    const gfx::Font font = gfx::Font::Points("Arial", 9);
    ASSERT_GE(grid.GetRowCount(), 3);
    for (int32_t row = 0; row < grid.GetRowCount(); ++row) {
        std::string text;
        grid.GetRowText(row, text);
        const std::string title = text.substr(0, text.find('\t'));
        EXPECT_LE(gfx::MeasureText(font, title).width + 6, grid.GetColumnWidth(0)) << title;
    }
    // The pointer back on the room, below the list.
    RECT window;
    room->m_pMissionWnd->GetWindowRect(&window);
    ASSERT_TRUE(ui.MouseMoveTo(window.left + 20, window.bottom + 40));
    ASSERT_TRUE(ui.MouseMoveTo(window.left + 24, window.bottom + 40));
    EXPECT_TRUE(RunUntil(ui, [&] { return shownLabels() == all; }, 3000)) << shownLabels();
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
}

// Labels shown only under the pointer: after the room's right-button menu was opened and
// dismissed, no label but the one under the pointer stays on the room.
TEST_F(RoomsByHand, TheRightButtonMenuLeavesNoLabelsBehind) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nOpsTheater=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=1\r\n"
                                   "Delay=0\r\n[FlightControls]\r\nSetup=1\r\n"));
    g_TheaterIndex = 0;
    GetConfigDoc()->GoToRoom("operations");
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Ops Room"); }));
    auto shownLabels = [] {
        int shown = 0;
        for (auto& h : g_pCurrentRoom->HotSpots())
            if (h->m_pTip && h->m_pTip->GetTooltip() && h->m_pTip->GetTooltip()->IsWindowVisible()) ++shown;
        return shown;
    };
    // On the missions chalkboard, then on the bare floor.
    for (const POINT at : {POINT{690, 250}, POINT{120, 700}}) {
        SCOPED_TRACE(at.x);
        bool opened = false;
        ui.OnNextModal([&](CWnd&) {
            opened = true;
            ui.Process(300);
            room_window::Capture(ui, CapturePath("by_hand_room_menu.png"));
            ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
        });
        ASSERT_NO_FATAL_FAILURE(ClickView(at.x, at.y, WxUi::Button::kRight));
        ASSERT_TRUE(RunUntil(ui, [&] { return opened; }, 5000));
        ui.Process(500);
        EXPECT_TRUE(RunUntil(ui, [&] { return shownLabels() <= 1; }, 2000)) << shownLabels() << " labels stay";
        room_window::Capture(ui, CapturePath("by_hand_after_room_menu.png"));
    }
    EXPECT_TRUE(InRoom("Ops Room"));
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
}

// Each page of the sheet by a click on its tab, and the next by Ctrl+Page Down: the page the
// sheet works on is the one on the screen; OK keeps the setting clicked on the page shown.
TEST_F(RoomsByHand, EveryPreferencesPageByItsTabAndByCtrlPageDown) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\n[Flight]\r\nReality=1025\r\n"));
    EXPECT_EQ(g_User.GetReality(), 0);
    const char* const pages[] = {"files", "window", "cockpit", "performance", "interface", "feedback",
                                 "realism", "advanced"};
    bool shown = false, closed = false;
    auto act = [&](CPropertySheet& sheet) {
        ui.Process(300);
        for (int i = 1; i < 8; ++i) {
            ASSERT_NO_FATAL_FAILURE(ShowPageByTab(sheet, i)) << pages[i];
            ui.CaptureWindow(sheet.GetSafeHwnd(), CapturePath(std::string("by_hand_prefs_") + pages[i] + ".png"));
        }
        // Back to the first page by its tab, then on by Ctrl+Page Down.
        ASSERT_NO_FATAL_FAILURE(ShowPageByTab(sheet, 0));
        for (int i = 1; i <= kPrefRealism; ++i) {
            ASSERT_TRUE(ui.KeyTo(VK_CONTROL, true));
            Key(VK_NEXT);
            ASSERT_TRUE(ui.KeyTo(VK_CONTROL, false));
            ASSERT_TRUE(RunUntil(ui, [&] { return ui.SheetShownPage(sheet) == i; }, 3000)) << pages[i];
            EXPECT_EQ(sheet.GetActiveIndex(), i) << pages[i];
        }
        // Ace on the Realism page, as seen, and OK.
        RECT ace;
        ASSERT_TRUE(ui.ControlScreenRect(sheet.GetPage(kPrefRealism)->GetSafeHwnd(), pref_ids::kAce, &ace));
        ClickScreen(POINT{ace.left + 6, (ace.top + ace.bottom) / 2});
        closed = ui.PressButton(sheet, PSBTN_OK);
    };
    ui.OnNextModal([&](CWnd& w) {
        auto& sheet = static_cast<CPropertySheet&>(w);
        shown = true;
        act(sheet);
        if (!closed) ui.PressButton(sheet, PSBTN_CANCEL);  // a failed step leaves no sheet open
    });
    View()->SendMessage(WM_COMMAND, 82, 0);  // the room menu's "User Preferences..."
    EXPECT_TRUE(shown);
    EXPECT_EQ(g_User.GetReality(), 2);
}

// Every page opened by a click on its tab and a setting changed on each by a click on its
// box; OK; the program left through the Main Airfield's exit and started again: each page
// shows the setting as it was left.
TEST_F(RoomsByHand, ASettingChangedOnEveryPreferencesPageSurvivesARestart) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=0\r\n"
                                   "[FlightControls]\r\nSetup=1\r\n"));
    struct Setting {
        int page, id;
        const char* name;
        bool radio;  // a radio button comes on; a check box turns over
    };
    const Setting settings[] = {
        {kPrefFileLocations, pref_ids::kNoCdSearch, "Disable CD-ROM Search", false},
        {kPrefFlightWindow, pref_ids::kReverse, "reverse tracking", false},
        {kPrefCockpitDisplay, pref_ids::kTracers, "tracers", false},
        {kPrefPerformance, pref_ids::kMaintain, "maintain the frame rate", false},
        {kPrefInterface, pref_ids::kTipsAlways, "labels always", true},
        {kPrefGameFeedback, pref_ids::kShowScore, "post-flight score", false},
        {kPrefRealism, pref_ids::kAce, "Ace", true},
        {kPrefAdvanced, pref_ids::kLoadAll, "load all shapes", true},
    };
    std::vector<bool> want(std::size(settings));
    auto checked = [](CPropertySheet& sheet, const Setting& s) {
        return static_cast<CDialog*>(sheet.GetPage(s.page))->IsDlgButtonChecked(s.id) == BST_CHECKED;
    };
    auto okByClick = [&](CPropertySheet& sheet) {
        RECT ok;
        if (ui.ControlScreenRect(sheet.GetSafeHwnd(), IDOK, &ok)) ClickScreen(Centre(ok));
        else ui.PressButton(sheet, PSBTN_OK);
        RunUntil(ui, [&] { return sheet.GetModalEnded(); }, 5000);
    };
    // The sheet from the room menu's "User Preferences...": each setting's page by its tab,
    // `atSetting` there; then OK by its button, or Cancel.
    auto throughThePages = [&](const std::function<void(CPropertySheet&, size_t)>& atSetting, bool ok) {
        bool shown = false;
        ui.OnNextModal([&](CWnd& w) {
            auto& sheet = static_cast<CPropertySheet&>(w);
            shown = true;
            ui.Process(300);
            [&] {
                for (size_t i = 0; i < std::size(settings); ++i) {
                    SCOPED_TRACE(settings[i].name);
                    ASSERT_NO_FATAL_FAILURE(ShowPageByTab(sheet, settings[i].page));
                    ASSERT_NO_FATAL_FAILURE(atSetting(sheet, i));
                }
                if (ok) okByClick(sheet);
            }();
            if (!sheet.GetModalEnded()) ui.PressButton(sheet, PSBTN_CANCEL);  // Cancel, or a failed step
        });
        View()->SendMessage(WM_COMMAND, 82, 0);
        EXPECT_TRUE(shown);
    };
    // The message the CD-ROM box gives is answered as it stands on the screen.
    ui.AnswerMessageBoxesShown(IDOK);
    throughThePages([&](CPropertySheet& sheet, size_t i) {
        const Setting& s = settings[i];
        const bool was = checked(sheet, s);
        if (s.radio) {
            ASSERT_FALSE(was) << "already chosen";
        }
        ASSERT_NO_FATAL_FAILURE(ClickPageButton(sheet, s.page, s.id));
        ASSERT_TRUE(RunUntil(ui, [&] { return checked(sheet, s) != was; }, 3000)) << "not taken";
        want[i] = !was;
    }, true);
    EXPECT_EQ(g_User.GetReality(), 2);
    EXPECT_EQ(ui.MessageBoxTexts().size(), 1u);

    // Out through the exit, answering Yes; and in again.
    ui.AnswerMessageBoxesShown(IDYES);
    ClickView(89, 546);
    ASSERT_TRUE(RunUntil(ui, [] { return ui::QuitRequested(); }));
    app->ExitInstance();
    ui::ClearQuit();
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_User.GetReality(), 2);
    EXPECT_FALSE(g_System.IsCdEnabled());
    throughThePages([&](CPropertySheet& sheet, size_t i) {
        EXPECT_EQ(checked(sheet, settings[i]), want[i]) << "after the restart";
    }, false);
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
}

namespace {

constexpr int kSaveName = 1279;  // the Save Campaign dialog's name box

// Save Campaign over the room; `script` acts in it with the real pointer and keyboard.
void RunSaveCampaign(WxUi& ui, const std::function<void(CDialog&)>& script) {
    ui.OnNextModal([&](CWnd& w) {
        ui.Process(300);
        script(static_cast<CDialog&>(w));
        RunUntil(ui, [&] { return w.GetModalEnded(); }, 5000);  // Enter or Esc handled
        if (!w.GetModalEnded()) static_cast<CDialog&>(w).EndDialog(IDCANCEL);  // after a failed step
    });
    CSaveCampaignDlg dlg(View());
    dlg.DoModal();
}

}  // namespace

// The name box has the keyboard when the dialog opens; a click into it loses no letter; the
// same name again replaces the save and keeps every aviator's name; a name typed past the
// box's limit keeps its first letters in order.
TEST_F(RoomsByHand, ACampaignSavedTwiceUnderOneNameKeepsItsAviators) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=0\r\n"));
    const std::string path = (windows.path() / "hawks.cmp").string();
    g_pCampaign = new CCampaign;
    g_pCampaign->SetBranchMissionFile(1, "a.msn");
    ASSERT_EQ(g_pCampaign->Save(path), 0);
    ASSERT_EQ(g_pCampaign->Load(path, false), 0);
    g_pCampaign->StartNew(1);
    const int32_t hawk = g_pCampaign->AddAviatorName(0, "Hawk", -1);
    const int32_t wren = g_pCampaign->AddAviatorName(0, "Wren", -1);
    auto typeWord = [&](const std::string& word) {
        for (char c : word) {
            ASSERT_TRUE(ui.KeyTo(UINT(std::toupper(static_cast<unsigned char>(c))), true));
            ui.Process(20);
            ASSERT_TRUE(ui.KeyTo(UINT(std::toupper(static_cast<unsigned char>(c))), false));
            ui.Process(20);
        }
    };
    auto enter = [&] {
        ASSERT_TRUE(ui.KeyTo(VK_RETURN, true));
        ASSERT_TRUE(ui.KeyTo(VK_RETURN, false));
        ui.Process(100);
    };
    auto pointAt = [&](CDialog& dlg, bool click) {
        RECT box;
        ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), kSaveName, &box));
        if (click) ClickScreen(Centre(box));
        else ASSERT_TRUE(ui.MouseMoveTo((box.left + box.right) / 2, box.top - 30));
    };

    // Opened: a name typed at once goes into the name box.
    RunSaveCampaign(ui, [&](CDialog& dlg) {
        pointAt(dlg, false);
        typeWord("dover");
        ui.CaptureWindow(dlg.GetSafeHwnd(), CapturePath("by_hand_save_campaign.png"));
        EXPECT_EQ(dlg.GetDlgItemText(kSaveName), "dover");
        enter();
    });
    EXPECT_EQ(CampaignSaveNames(*g_pCampaign), (std::vector<std::string>{"dover"}));

    // Again, after a click into the box: its only save replaced, the aviators still named.
    RunSaveCampaign(ui, [&](CDialog& dlg) {
        pointAt(dlg, true);
        typeWord("dover");
        EXPECT_EQ(dlg.GetDlgItemText(kSaveName), "dover");
        enter();
    });
    EXPECT_EQ(CampaignSaveNames(*g_pCampaign), (std::vector<std::string>{"dover"}));
    {
        CCampaign back;
        ASSERT_EQ(back.Load(path, false), 0);
        EXPECT_EQ(CampaignSaveNames(back), (std::vector<std::string>{"dover"}));
        EXPECT_EQ(back.GetAviatorName(hawk), "Hawk");
        EXPECT_EQ(back.GetAviatorName(wren), "Wren");
    }

    // A name longer than the box takes: the letters past the limit are refused.
    std::string alphabet;
    for (int i = 0; i < CSaveCampaignDlg::kMaxName + 5; ++i) alphabet += char('a' + i % 26);
    RunSaveCampaign(ui, [&](CDialog& dlg) {
        pointAt(dlg, true);
        typeWord(alphabet);
        EXPECT_EQ(dlg.GetDlgItemText(kSaveName), alphabet.substr(0, size_t(CSaveCampaignDlg::kMaxName)));
        ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
        ui.Process(100);
    });
    EXPECT_EQ(CampaignSaveNames(*g_pCampaign), (std::vector<std::string>{"dover"}));
    FreeOfflineCampaign();
}

#ifdef SKYREN_WORLD_DIR

namespace {

// The program run from a folder of its own (the sample world, the rooms' pictures and the
// cockpit art), so that a test may take files away.
struct RoomsByHandInFolder : RoomsByHand {
    void SetUp() override { room_window::EnterProgramFolder(windows, game); }
    // The sample sweep over the Channel briefed.
    void BriefSweep() {
        ASSERT_TRUE(Start());
        g_BriefingMissionFile = g_System.GetDir(kDirMissions) + "\\e0sweep.msn";
        g_pCurrentRoom->GoToRoom("briefing");
        ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Briefing Room"); }));
        auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(room->Briefed());
    }
    // The program's temporary folder is the folder's own TEMP (the setting put back when the
    // test ends); the camera's state as a new process has it.
    std::filesystem::path UseOwnTemporaryFolder() {
        const char* was = std::getenv("TEMP");
        restoreTemp_ = was ? std::optional<std::string>(was) : std::nullopt;
        tempChanged_ = true;
        const std::filesystem::path temp = game.path() / "TEMP";
        setenv("TEMP", temp.c_str(), 1);
        reset_film_module();
        return temp;
    }
    void TearDown() override {
        RoomsByHand::TearDown();
        if (tempChanged_) restoreTemp_ ? (void)setenv("TEMP", restoreTemp_->c_str(), 1) : (void)unsetenv("TEMP");
    }
    testsupport::TempDir game;

private:
    std::optional<std::string> restoreTemp_;
    bool tempChanged_ = false;
};

constexpr int kCockpitArtText = 1147, kScaleArtwork = 1391;

}  // namespace

// Fly without the plane's cockpit art at the user's art detail: the "Cockpit Art Not
// Available" dialog offers to scale another detail's art; Cancel keeps the player in the room,
// Scale Artwork flies. The user's plane, country and field are the briefed group's.
TEST_F(RoomsByHandInFolder, FlyChecksTheCockpitArtAndHandsOverThePlaneCountryAndField) {
    ASSERT_NO_FATAL_FAILURE(BriefSweep());
    const MissionCore& core = *g_pMissionCore;
    const GroupPlan* plan = core.Plan(core.playerGroup, core.currentVariation);
    ASSERT_NE(plan, nullptr);
    const int type = plan->planeType, field = plan->baseAirfield;
    const int side = core.groups[size_t(core.playerGroup)].side;
    const int level = std::clamp(g_User.GetArtDetail(), 0, 4);
    ASSERT_TRUE(std::filesystem::remove(game.path() / "ART" / ArtFileName(type, level))) << ArtFileName(type, level);
    g_User.SetPlane(int16_t(type == 2 ? 5 : 2));
    g_User.SetField(int16_t(field + 1));

    int cancelled = 0;
    auto answer = [&](int button, std::string* text, bool* scaleOffered) {
        ui.OnNextModal([=, this, &cancelled](CWnd& w) {
            auto& dlg = static_cast<CDialog&>(w);
            // The room starts the flight on the button's press: the player lets it go first.
            ASSERT_TRUE(ui.MouseButton(false));
            ui.Process(300);
            *text = dlg.GetDlgItemText(kCockpitArtText);
            *scaleOffered = DlgItemEnabled(dlg, kScaleArtwork) && !DlgItemEnabled(dlg, IDOK);
            ui.CaptureWindow(dlg.GetSafeHwnd(), CapturePath("by_hand_cockpit_art.png"));
            RECT r;
            ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), button, &r));
            ClickScreen(Centre(r));
            RunUntil(ui, [&] { return w.GetModalEnded(); }, 5000);
            if (!w.GetModalEnded()) {  // after a failed step
                ++cancelled;
                dlg.EndDialog(IDCANCEL);
            }
        });
    };
    std::string text;
    bool scaleOffered = false;
    answer(IDCANCEL, &text, &scaleOffered);
    ClickView(270, 645);  // Fly
    ASSERT_TRUE(RunUntil(ui, [&] { return !text.empty(); }, 10000)) << "no cockpit art dialog";
    EXPECT_NE(text.find("is not available at the best resolution"), std::string::npos) << text;
    EXPECT_TRUE(scaleOffered);
    EXPECT_EQ(cancelled, 0);
    ui.Process(300);
    EXPECT_TRUE(InRoom("Briefing Room"));
    EXPECT_FALSE(g_ReturningFromFlight);
    EXPECT_EQ(g_User.GetPlane(), type);
    EXPECT_EQ(g_User.GetCountry(), side);
    EXPECT_EQ(g_User.GetField(), field);

    text.clear();
    answer(kScaleArtwork, &text, &scaleOffered);
    ClickView(270, 645);
    ASSERT_TRUE(RunUntil(ui, [] {
        auto* doc = dynamic_cast<CFlyingDoc*>(g_pCurrentDoc);
        return doc && doc->state() == CFlyingDoc::kFlying;
    })) << text << " returning " << g_ReturningFromFlight << " boxes " << ui.MessageBoxTexts().size()
        << (ui.MessageBoxTexts().empty() ? std::string() : ui.MessageBoxTexts().back());
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
}

#endif

#ifdef SKYREN_WORLD_DIR

// The briefing map zoomed out by its lens as far as it goes: the terrain still fills it.
TEST_F(RoomsByHandInFolder, TheBriefingMapShowsTheTerrainAtItsWidestZoom) {
    ASSERT_NO_FATAL_FAILURE(BriefSweep());
    auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    for (int step = 0; step < 40 && room->Map().scale() < kBriefingMapMaxScale; ++step) {
        const int32_t was = room->Map().scale();
        ClickView(125, 640);  // Zoom Out
        ASSERT_TRUE(RunUntil(ui, [&] { return room->Map().scale() != was; }, 5000)) << step;
    }
    ASSERT_EQ(room->Map().scale(), kBriefingMapMaxScale);
    const std::string path = CapturePath("by_hand_widest_map.png");
    room_window::Capture(ui, path);
    // The theater fills most of the pane; the flat grey lies only beyond its edges.
    Png got(path);
    ASSERT_TRUE(got.Ok());
    const RECT pane = room->PaneRect();
    int grey = 0, all = 0;
    for (int y = pane.top; y < pane.bottom && y < got.H(); ++y)
        for (int x = pane.left; x < pane.right && x < got.W(); ++x, ++all)
            if ((got.At(x, y) & 0xFFFFFF) == 0x474747) ++grey;
    ASSERT_GT(all, 0);
    EXPECT_LT(double(grey) / all, 0.4) << grey << " of " << all << " pixels without terrain";
}

#endif

#ifdef SKYREN_WORLD_DIR

// The right button on the briefing map opens the room's menu with the map's own toggles at
// its top: the first turns the fields' long names over, the second the sector numbers;
// each is chosen by the keys in the real menu, and the map is drawn anew.
TEST_F(RoomsByHandInFolder, TheBriefingMapsRightButtonMenuTogglesNamesAndSectorNumbers) {
    ASSERT_NO_FATAL_FAILURE(BriefSweep());
    auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    const RECT pane = room->PaneRect();
    const POINT onMap{(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
    const std::string before = CapturePath("by_hand_map_menu_before.png");
    room_window::Capture(ui, before);
    struct Case {
        int downs;  // the item's place in the menu
        const char* capture;
    };
    const Case cases[] = {{1, "by_hand_map_long_names.png"}, {2, "by_hand_map_sector_numbers.png"}};
    std::string last = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        const int names = g_User.GetShowLongNames(), sectors = g_User.GetShowSectorLabels();
        bool opened = false;
        ui.OnNextModal([&](CWnd&) {
            opened = true;
            ui.Process(200);
            // The pointer off the menu, so that no item is lit under it; then the keys.
            ASSERT_TRUE(ui.MouseMoveTo(onMap.x + 400, onMap.y + 300));
            ui.Process(100);
            for (int i = 0; i < c.downs; ++i) ASSERT_TRUE(ui.PressKey(VK_DOWN));
            ASSERT_TRUE(ui.PressKey(VK_RETURN));
        });
        ASSERT_NO_FATAL_FAILURE(ClickView(onMap.x, onMap.y, WxUi::Button::kRight));
        ASSERT_TRUE(RunUntil(ui, [&] {
            return opened && (g_User.GetShowLongNames() != names || g_User.GetShowSectorLabels() != sectors);
        }, 5000)) << "menu " << (opened ? "opened" : "not opened");
        EXPECT_EQ(g_User.GetShowLongNames() != names, c.downs == 1);
        EXPECT_EQ(g_User.GetShowSectorLabels() != sectors, c.downs == 2);
        const std::string shot = CapturePath(c.capture);
        room_window::Capture(ui, shot);
        Png was(last), now(shot);
        ASSERT_TRUE(was.Ok() && now.Ok());
        EXPECT_GT(DifferentShare(was, now, pane), 0.0005) << "the map not drawn anew";
        last = shot;
    }
    EXPECT_TRUE(InRoom("Briefing Room"));
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
}

#endif

#ifdef SKYREN_WORLD_DIR

// A film recorded in an instant action by the camera key is offered on the way back, and
// Save moves it into the films folder under the name typed.
TEST_F(RoomsByHandInFolder, AFilmRecordedInFlightIsSavedUnderANewName) {
    gameKeyBindings = true;
    ASSERT_TRUE(Start());
    CMainAirfield::OnInstantAction(0, 0, 0);
    auto flight = [] { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); };
    ASSERT_TRUE(RunUntil(ui, [&] { return flight() && flight()->state() == CFlyingDoc::kFlying; }));
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return flight()->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }));
    // Ctrl+R: the camera runs for a moment.
    ASSERT_TRUE(ui.KeyTo(VK_CONTROL, true));
    Key('R');
    ASSERT_TRUE(ui.KeyTo(VK_CONTROL, false));
    const uint32_t filming = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return g_gameTick > filming + 60; }));
    std::string location;
    bool shown = false;
    ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        shown = true;
        ui.Process(300);
        location = dlg.GetDlgItemText(kRenameFilmLocation);
        RECT box, save;
        ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), kRenameFilmNewName, &box));
        ClickScreen(Centre(box));
        for (int i = 0; i < 16; ++i) Key(VK_BACK);
        for (char c : std::string("DOVER")) Key(UINT(c));
        ui.AnswerMessageBoxesShown(IDOK);
        ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), kRenameFilmSave, &save));
        ClickScreen(Centre(save));
        RunUntil(ui, [&] { return w.GetModalEnded(); }, 5000);
        if (!w.GetModalEnded()) dlg.EndDialog(IDCANCEL);  // after a failed step
    });
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Main Airfield"); }, 20000));
    EXPECT_TRUE(shown);
    ASSERT_FALSE(ui.MessageBoxTexts().empty());
    EXPECT_EQ(ui.MessageBoxTexts().back(), "File has been successfully saved!") << location;
    EXPECT_TRUE(std::filesystem::exists(game.path() / "FILMS" / "dover.cam") ||
                std::filesystem::exists(game.path() / "FILMS" / "DOVER.cam"));
}

#endif

#ifdef SKYREN_WORLD_DIR

// The camera cannot open its film while the temporary folder is gone ("Camera
// malfunction."); the folder back, Ctrl+N makes a new film. Only the film that was made is
// offered on the way back, and saved over an older film of the same name when the player
// says Yes.
TEST_F(RoomsByHandInFolder, OnlyAFilmTheCameraMadeIsOfferedAndSavedOverAnOldOne) {
    namespace fs = std::filesystem;
    const fs::path temp = UseOwnTemporaryFolder();
    game.Write("FILMS/dover.cam", "an older film");
    gameKeyBindings = true;
    ASSERT_TRUE(Start());
    ASSERT_EQ(fs::path(platform::ToHostPath(g_System.GetDir(kDirTemp))), temp);
    CMainAirfield::OnInstantAction(0, 0, 0);
    auto flight = [] { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); };
    ASSERT_TRUE(RunUntil(ui, [&] { return flight() && flight()->state() == CFlyingDoc::kFlying; }));
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return flight()->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }));
    auto ctrlKey = [&](UINT vk) {
        ASSERT_TRUE(ui.KeyTo(VK_CONTROL, true));
        Key(vk);
        ASSERT_TRUE(ui.KeyTo(VK_CONTROL, false));
        ui.Process(100);
    };
    fs::remove_all(temp);
    ctrlKey('R');
    ASSERT_TRUE(RunUntil(ui, [] { return !g_Film.path.empty(); }));
    EXPECT_FALSE(g_Film.recording) << "a camera without its folder";
    fs::create_directories(temp);
    ctrlKey('N');
    ASSERT_TRUE(RunUntil(ui, [] { return g_Film.recording; }));
    const uint32_t filming = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return g_gameTick > filming + 60; }));

    std::vector<std::string> offered;
    std::function<void(CWnd&)> answer = [&](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        ui.Process(300);
        const std::string location = dlg.GetDlgItemText(kRenameFilmLocation);
        offered.push_back(location.substr(location.find_last_of('\\') + 1));
        RECT box, button;
        if (offered.back() != "FILM0001.CAM") {  // not the film made: left where it is
            ui.OnNextModal(answer);
            ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), IDCANCEL, &button));
            ClickScreen(Centre(button));
        } else {
            ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), kRenameFilmNewName, &box));
            ClickScreen(Centre(box));
            for (int i = 0; i < 16; ++i) Key(VK_BACK);
            for (char c : std::string("DOVER")) Key(UINT(c));
            ui.AnswerMessageBoxesShown(IDYES);
            ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), kRenameFilmSave, &button));
            ClickScreen(Centre(button));
        }
        RunUntil(ui, [&] { return w.GetModalEnded(); }, 5000);
        if (!w.GetModalEnded()) dlg.EndDialog(IDCANCEL);  // after a failed step
    };
    ui.OnNextModal(answer);
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Main Airfield"); }, 20000));
    ui.Process(300);
    EXPECT_EQ(offered, (std::vector<std::string>{"FILM0001.CAM"}));
    EXPECT_EQ(ui.MessageBoxTexts(),
              (std::vector<std::string>{
                  "A film already exists with that name. Do you wish to overwrite the existing file?",
                  "File has been successfully saved!"}));
    std::vector<std::string> dovers;
    for (const auto& e : fs::directory_iterator(game.path() / "FILMS"))
        if (e.path().stem() == "dover" || e.path().stem() == "DOVER") dovers.push_back(e.path().filename().string());
    ASSERT_EQ(dovers.size(), 1u) << "the new film in place of the old";
    EXPECT_EQ(game.Read("FILMS/" + dovers[0]).substr(0, 9), "SR FILM@*");
    EXPECT_FALSE(fs::exists(temp / "FILM0001.CAM"));
}

#endif

#ifdef SKYREN_WORLD_DIR

// A newcomer's single mission, by the pointer and the keys alone, with the labels as a new
// player has them (shown all the time): Fly a Mission, the theater, the missions
// chalkboard, a mission's row and its orders, Accept, Fly, Esc, the initials for the top
// ten and its board, the board closed, back to the operations room and to the Main
// Airfield through its door.
TEST_F(RoomsByHandInFolder, ANewcomersSingleMissionFromTheMainAirfieldAndBack) {
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\n[FlightControls]\r\nSetup=1\r\n");
    ASSERT_TRUE(Start());
    g_GuideDlg.SetAlwaysShow(CGuideDlg::kNeverShow);
    ClickView(660, 460);  // Fly a Mission: no theater chosen yet
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Theater Selection Room"); }));
    ClickView(830, 100);  // Europe, the Allies
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Ops Room"); }));
    auto* ops = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
    ASSERT_NE(ops, nullptr);
    room_window::Capture(ui, CapturePath("road_ops_room.png"));

    ClickView(690, 250);  // the missions chalkboard
    CMissionSelectWnd& list = *ops->m_pMissionWnd;
    ASSERT_TRUE(RunUntil(ui, [&] { return list.IsWindow() && list.IsWindowVisible(); }));
    int sweep = -1;
    for (int32_t row = 0; row < list.m_grid.GetRowCount(); ++row)
        if (list.m_model.Row(row).path.find("e0sweep") != std::string::npos) sweep = row;
    ASSERT_GE(sweep, 0);
    ASSERT_NO_FATAL_FAILURE(ClickRowForOrders(list, sweep));
    RECT ordersRect;
    list.m_orders.GetWindowRect(&ordersRect);
    // The pointer on the orders: their own labels, none of the list's below them.
    auto shownTips = [](CDibPopupWnd& w) {
        int shown = 0;
        for (auto& spot : w.m_HotSpots)
            if (spot.tip->GetTooltip() && spot.tip->GetTooltip()->IsWindowVisible()) ++shown;
        return shown;
    };
    ASSERT_TRUE(ui.MouseMoveTo(ordersRect.left + 300, ordersRect.top + 300));
    ASSERT_TRUE(ui.MouseMoveTo(ordersRect.left + 304, ordersRect.top + 300));
    EXPECT_TRUE(RunUntil(ui, [&] { return shownTips(list) == 0 && shownTips(list.m_orders) == 5; }, 3000))
        << shownTips(list) << " labels of the list, " << shownTips(list.m_orders) << " of the orders";
    const std::string orders = CapturePath("road_mission_orders.png");
    room_window::Capture(ui, orders);
    {
        // The buttons along the bottom are drawn (not black boxes).
        Png got(orders);
        ASSERT_TRUE(got.Ok());
        RECT view{0, 0, 0, 0};
        View()->ClientToScreen(reinterpret_cast<POINT*>(&view));
        int black = 0, all = 0;
        for (int y = ordersRect.top + 408; y < ordersRect.top + 436; ++y)
            for (int x = ordersRect.left + 37; x < ordersRect.left + 408; ++x, ++all)
                black += (got.At(x - view.left, y - view.top) & 0xFFFFFF) == 0;
        EXPECT_LT(black, all / 2) << black << " of " << all << " pixels of the buttons black";
    }
    ClickScreen(POINT{ordersRect.left + 132, ordersRect.top + 422});  // Accept
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Briefing Room"); }));
    auto* briefing = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    ASSERT_NE(briefing, nullptr);
    ASSERT_TRUE(briefing->Briefed());
    EXPECT_NE(g_BriefingMissionFile.find("e0sweep"), std::string::npos);
    room_window::Capture(ui, CapturePath("road_briefing.png"));

    ClickView(270, 645);  // Fly
    auto flight = [] { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); };
    ASSERT_TRUE(RunUntil(ui, [&] { return flight() && flight()->state() == CFlyingDoc::kFlying; }));
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return flight()->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }));
    room_window::Capture(ui, CapturePath("road_flight.png"));
    // His Spitfire stands on Hawkinge's runway, at the field's own height over the sea.
    {
        const Aircraft& own = *g_aircraft[0];
        EXPECT_TRUE(own.groundContact);
        EXPECT_GT(own.terrainHeight, 30 * 128);
        EXPECT_EQ(own.altitude, own.floorAltitude);
    }

    // Esc: the debriefing; its first paint asks for the initials.
    bool asked = false;
    ui.OnNextModal([&](CWnd& w) {
        asked = true;
        auto& dlg = static_cast<CDialog&>(w);
        ui.Process(300);
        // Three initials at most: the keys past them are refused, the first stay in order.
        for (UINT key : {'P', 'J', 'X', 'Y', 'Z'}) Key(key);
        EXPECT_EQ(dlg.GetDlgItemText(1147), "pjx");
        RECT r;
        ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), 1470, &r));  // Show me the Top Ten Board now
        // A new player finds the board's box ticked (the board is shown unless asked
        // otherwise); each click turns it over once.
        EXPECT_TRUE(dlg.IsDlgButtonChecked(1470)) << "the board's box as a new player finds it";
        ClickScreen(Centre(r));
        ui.Process(200);
        EXPECT_FALSE(dlg.IsDlgButtonChecked(1470)) << "the board's box after one click";
        ClickScreen(Centre(r));
        ui.Process(200);
        EXPECT_TRUE(dlg.IsDlgButtonChecked(1470)) << "the board's box after a second click";
        ui.CaptureWindow(dlg.GetSafeHwnd(), CapturePath("road_high_score.png"));
        ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), IDOK, &r));
        ClickScreen(Centre(r));
        RunUntil(ui, [&] { return w.GetModalEnded(); }, 5000);
        if (!w.GetModalEnded()) dlg.EndDialog(IDCANCEL);  // after a failed step
    });
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Briefing Room") && OpenDebriefWindow() != nullptr; }, 20000));
    ASSERT_TRUE(RunUntil(ui, [&] { return asked; }, 10000));
    EXPECT_EQ(GlobalTopTen().Rows()[0].initials, "pjx");
    ASSERT_TRUE(RunUntil(ui, [] { return g_TopTenWnd && g_TopTenWnd->IsWindow() && g_TopTenWnd->IsWindowVisible(); }));
    room_window::Capture(ui, CapturePath("road_debrief_top_ten.png"));
    RECT board;
    g_TopTenWnd->GetWindowRect(&board);
    ClickScreen(POINT{board.left + 580, board.top + 425});  // Close Top Ten
    ASSERT_TRUE(RunUntil(ui, [] { return !g_TopTenWnd || !g_TopTenWnd->IsWindow() || !g_TopTenWnd->IsWindowVisible(); }));
    CDebriefBaseWnd* debrief = OpenDebriefWindow();
    ASSERT_NE(debrief, nullptr);
    room_window::Capture(ui, CapturePath("road_debrief.png"));
    RECT d;
    debrief->GetWindowRect(&d);
    ClickScreen(POINT{d.left + 580, d.top + 425});  // Return to Operations Room
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Ops Room"); }));
    ClickView(282, 170);  // the door to the Main Airfield
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Main Airfield"); }));
    room_window::Capture(ui, CapturePath("road_main_airfield.png"));
    EXPECT_TRUE(ui.MessageBoxTexts().empty()) << ui.MessageBoxTexts().front();
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
}

#endif

#ifdef SKYREN_WORLD_DIR

// A newcomer's campaign, by the pointer and the keys alone: Fly a Mission, the theater, the
// campaigns board, the Channel campaign's row and its orders, Accept, the aviator's name
// typed, Fly, Esc; the debriefing's Save twice under one name; back to the operations room,
// the campaigns board again, the saved campaign's row, Accept: every aviator named.
TEST_F(RoomsByHandInFolder, ANewcomersCampaignFlownSavedTwiceAndResumed) {
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\n[FlightControls]\r\nSetup=1\r\n");
    ASSERT_TRUE(Start());
    g_GuideDlg.SetAlwaysShow(CGuideDlg::kNeverShow);
    ui.AnswerMessageBoxesShown(IDYES);

    // Each dialog on the road answered as a player would; its title kept.
    std::vector<std::string> dialogs;
    std::function<void(CWnd&)> answer = [&](CWnd& w) {
        ui.OnNextModal(answer);
        auto& dlg = static_cast<CDialog&>(w);
        ui.Process(300);
        dialogs.push_back(dlg.GetWindowText());
        RECT r;
        auto typeInto = [&](int box, const std::string& text) {
            ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), box, &r));
            ClickScreen(Centre(r));
            Key(VK_END);
            for (int i = 0; i < 24; ++i) Key(VK_BACK);
            for (char c : text) Key(UINT(std::toupper(static_cast<unsigned char>(c))));  // a letter's key
        };
        if (dynamic_cast<CEnterNameDlg*>(&w)) {
            typeInto(kEnterNameEdit, "hawk");
            Key(VK_RETURN);
        } else if (dynamic_cast<CSaveCampaignDlg*>(&w)) {
            typeInto(kSaveName, "dover");
            Key(VK_RETURN);
        } else if (dynamic_cast<CHighScoreDlg*>(&w)) {
            Key('P');
            Key('J');
            ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), 1470, &r));  // no board now
            ClickScreen(Centre(r));
            Key(VK_RETURN);
        } else {
            ui.CaptureWindow(dlg.GetSafeHwnd(), CapturePath("road_campaign_dialog.png"));
            Key(VK_ESCAPE);
        }
        RunUntil(ui, [&] { return w.GetModalEnded(); }, 5000);
        if (!w.GetModalEnded()) dlg.EndDialog(IDCANCEL);  // after a failed step
    };
    ui.OnNextModal(answer);

    ClickView(660, 460);  // Fly a Mission
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Theater Selection Room"); }));
    ClickView(830, 100);  // Europe, the Allies
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Ops Room"); }));
    auto* ops = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
    ASSERT_NE(ops, nullptr);

    // The campaigns board, a row (the campaign, or its saved state named `saved`), Accept.
    auto acceptCampaign = [&](const std::string& saved) {
        ClickView(900, 255);
        CCampaignSelectWnd& list = *ops->m_pCampaignWnd;
        ASSERT_TRUE(RunUntil(ui, [&] { return list.IsWindow() && list.IsWindowVisible(); }));
        int row = -1;
        for (int32_t i = 0; i < int32_t(list.m_model.m_rows.size()); ++i) {
            const CampaignListEntry& e = list.m_model.m_rows[size_t(i)];
            if (e.campaignPath.find("channel") == std::string::npos) continue;
            if (saved.empty() ? e.savedId == 0 : (e.savedId != 0 && e.text == saved)) row = i;
        }
        std::string texts;
        for (const std::string& text : list.m_model.RowTexts()) texts += "\n" + text;
        ASSERT_GE(row, 0) << (saved.empty() ? "the Channel campaign" : saved) << " among" << texts;
        ASSERT_NO_FATAL_FAILURE(ClickRowForOrders(list, row));
        // The Spitfires from Hawkinge are briefed as the British group they are.
        EXPECT_NE(list.m_orders.m_strOrders.find("United Kingdom group A01 briefing:"), std::string::npos)
            << list.m_orders.m_strOrders;
        // The orders come up under the pointer, which has not moved: the list's labels
        // below give way to the orders' own at once.
        auto shownTips = [](CDibPopupWnd& w) {
            int shown = 0;
            for (auto& spot : w.m_HotSpots)
                if (spot.tip->GetTooltip() && spot.tip->GetTooltip()->IsWindowVisible()) ++shown;
            return shown;
        };
        EXPECT_TRUE(RunUntil(ui, [&] { return shownTips(list) == 0 && shownTips(list.m_orders) > 0; }, 3000))
            << shownTips(list) << " labels of the list, " << shownTips(list.m_orders) << " of the orders";
        room_window::Capture(ui, CapturePath(saved.empty() ? "road_campaign_orders.png" : "road_campaign_saved_orders.png"));
        RECT orders;
        list.m_orders.GetWindowRect(&orders);
        ClickScreen(POINT{orders.left + 132, orders.top + 422});  // Accept
        ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Briefing Room"); }, 20000));
        auto* briefing = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(briefing, nullptr);
        ASSERT_TRUE(briefing->Briefed());
        ASSERT_NE(g_pCampaign, nullptr);
    };
    ASSERT_NO_FATAL_FAILURE(acceptCampaign(""));
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Enter your name:"}));
    room_window::Capture(ui, CapturePath("road_campaign_briefing.png"));

    // The duty roster: the player's flight with their planes beside the names; the group
    // roster on the view's right edge.
    {
        auto* briefing = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ClickView(660, 645);
        ASSERT_NE(briefing->DutyRoster(), nullptr);
        CDutyRosterWnd& duty = *briefing->DutyRoster();
        ASSERT_TRUE(RunUntil(ui, [&] { return duty.IsWindow() && duty.IsWindowVisible(); }));
        ASSERT_NE(duty.GroupRoster(), nullptr);
        ASSERT_TRUE(RunUntil(ui, [&] { return duty.GroupRoster()->IsWindowVisible(); }));
        RECT view, group;
        View()->GetWindowRect(&view);
        duty.GroupRoster()->GetWindowRect(&group);
        EXPECT_LE(group.right, view.right) << "the group roster runs off the view";
        ASSERT_GE(duty.m_grid.GetRowCount(), 1);
        std::string row;
        duty.m_grid.GetRowText(0, row);
        EXPECT_EQ(row.rfind("hawk", 0), 0u) << row;
        EXPECT_EQ(row.substr(row.rfind('\t') + 1), "A011") << row;
        room_window::Capture(ui, CapturePath("road_campaign_roster.png"));
        ClickView(660, 645);  // the roster's hot spot again: its window to the front
        ui.Process(200);
    }

    ClickView(270, 645);  // Fly
    auto flight = [] { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); };
    ASSERT_TRUE(RunUntil(ui, [&] { return flight() && flight()->state() == CFlyingDoc::kFlying; }));
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return flight()->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }));
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Briefing Room") && OpenDebriefWindow() != nullptr; }, 20000));
    ui.Process(500);
    CDebriefBaseWnd* debrief = OpenDebriefWindow();
    ASSERT_NE(debrief, nullptr);
    room_window::Capture(ui, CapturePath("road_campaign_debrief.png"));

    // Save the Campaign, twice under one name.
    auto aviatorNames = [] {
        std::vector<std::string> names;
        for (const auto& [id, a] : g_pCampaign->FindState(0)->aviators) names.push_back(g_pCampaign->GetAviatorName(a.nameIndex));
        return names;
    };
    const std::vector<std::string> named = aviatorNames();
    ASSERT_GE(named.size(), 2u);
    EXPECT_NE(std::find(named.begin(), named.end(), "hawk"), named.end());
    for (int save = 0; save < 2; ++save) {
        const size_t asked = dialogs.size();
        RECT d;
        debrief->GetWindowRect(&d);
        ClickScreen(POINT{d.left + 130, d.top + 429});  // Save the Campaign
        ASSERT_TRUE(RunUntil(ui, [&] { return dialogs.size() > asked; }, 10000)) << save;
        ui.Process(300);
        EXPECT_EQ(CampaignSaveNames(*g_pCampaign), (std::vector<std::string>{"dover"})) << save;
    }
    RECT d;
    debrief->GetWindowRect(&d);
    ClickScreen(POINT{d.left + 580, d.top + 428});  // Return to Operations Room
    ASSERT_TRUE(RunUntil(ui, [] { return InRoom("Ops Room"); }));
    ops = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
    ASSERT_NE(ops, nullptr);

    // The saved campaign resumed: every aviator named as when it was saved.
    ASSERT_NO_FATAL_FAILURE(acceptCampaign("dover"));
    std::vector<std::string> resumed = aviatorNames();
    EXPECT_EQ(resumed, named);
    for (const std::string& name : resumed) EXPECT_FALSE(name.empty());
    room_window::Capture(ui, CapturePath("road_campaign_resumed.png"));
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Enter your name:", "High Score!", "Save Campaign", "Save Campaign"}));
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
    EXPECT_TRUE(ui.MessageBoxTexts().empty()) << ui.MessageBoxTexts().front();
    FreeOfflineCampaign();
}

#endif

#ifdef SKYREN_WORLD_DIR

// A film kept in the temporary folder (its renaming cancelled) outlives the run: the next
// run's first film takes the next free name and the kept one is offered no more.
TEST_F(RoomsByHandInFolder, AFilmLeftByCancelIsKeptOverARestart) {
    namespace fs = std::filesystem;
    const fs::path temp = UseOwnTemporaryFolder();
    gameKeyBindings = true;
    // An instant action filmed by Ctrl+R, Esc, and Cancel on Rename A Film: the film offered.
    auto filmAndCancel = [&] {
        std::string offered;
        CMainAirfield::OnInstantAction(0, 0, 0);
        auto flight = [] { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); };
        EXPECT_TRUE(RunUntil(ui, [&] { return flight() && flight()->state() == CFlyingDoc::kFlying; }));
        const uint32_t start = g_gameTick;
        EXPECT_TRUE(RunUntil(ui, [&] { return flight() && flight()->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }));
        EXPECT_TRUE(ui.KeyTo(VK_CONTROL, true));
        Key('R');
        EXPECT_TRUE(ui.KeyTo(VK_CONTROL, false));
        const uint32_t filming = g_gameTick;
        EXPECT_TRUE(RunUntil(ui, [&] { return g_Film.recording && g_gameTick > filming + 60; }));
        ui.OnNextModal([&](CWnd& w) {
            auto& dlg = static_cast<CDialog&>(w);
            ui.Process(300);
            const std::string location = dlg.GetDlgItemText(kRenameFilmLocation);
            offered = location.substr(location.find_last_of('\\') + 1);
            RECT cancel;
            if (ui.ControlScreenRect(dlg.GetSafeHwnd(), IDCANCEL, &cancel)) ClickScreen(Centre(cancel));
            RunUntil(ui, [&] { return w.GetModalEnded(); }, 5000);
            if (!w.GetModalEnded()) dlg.EndDialog(IDCANCEL);  // after a failed step
        });
        EXPECT_TRUE(ui.PressKey(VK_ESCAPE));
        EXPECT_TRUE(RunUntil(ui, [] { return InRoom("Main Airfield"); }, 20000));
        return offered;
    };
    ASSERT_TRUE(Start());
    EXPECT_EQ(filmAndCancel(), "FILM0000.CAM");
    ASSERT_TRUE(fs::exists(temp / "FILM0000.CAM"));
    const std::string first = game.Read("TEMP/FILM0000.CAM");
    EXPECT_EQ(first.substr(0, 9), "SR FILM@*");

    // Out through the exit, answering Yes; and in again.
    ui.AnswerMessageBoxesShown(IDYES);
    ClickView(89, 546);
    ASSERT_TRUE(RunUntil(ui, [] { return ui::QuitRequested(); }));
    app->ExitInstance();
    ui::ClearQuit();
    reset_film_module();  // a new process: the camera's state as at its start, the counter at 0
    ASSERT_TRUE(Start());
    EXPECT_EQ(filmAndCancel(), "FILM0001.CAM");
    EXPECT_TRUE(game.Read("TEMP/FILM0000.CAM") == first) << "the kept film overwritten";
    EXPECT_EQ(game.Read("TEMP/FILM0001.CAM").substr(0, 9), "SR FILM@*");
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
}

#endif
