// The editor under a (virtual) X server, as a mission maker uses it: Talwick starts in the
// game's folder with no mission open, a new mission on the Channel theater is made through
// the menu's key, a group of fighters is placed at an airfield and given four waypoints with
// the mouse, a second group gets its start and a primary target, the mission is saved,
// closed and opened again, and a Pacific mission of the game opens beside it, each window
// showing its own theater. The mission is saved into the game's missions folder: the game
// lists it and a headless flight flies it. Keys and clicks go through the X server; the
// captures are kept in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "editor/editor_app.h"
#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "editor/editor_sheets.h"
#include "editor/group_pages.h"
#include "editor/main_frame.h"
#include "editor/map_bar_window.h"
#include "editor/mission_countryside_page.h"
#include "editor/mission_general_page.h"
#include "editor/mission_groups_page.h"
#include "editor/mission_host_pages.h"
#include "editor/mission_scoring_page.h"
#include "editor/mission_speech_page.h"
#include "editor/mission_text_pages.h"
#include "editor/msn_doc.h"
#include "editor/msn_view.h"
#include "editor/new_mission_dlg.h"
#include "editor/tests/x11/talwick_window.h"
#include "editor/waypoint_pages.h"
#include "missions/mission.h"
#include "missions/plane_type_access.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "world/theater.h"
#include "world/world_objects.h"
#include "testsupport/dialog_view.h"

namespace {

// The pane pixel of a map point of the active mission's map.
POINT PanePoint(CMapBarWnd& bar, int32_t x, int32_t y) {
    int32_t px = 0, py = 0;
    bar.Map().WorldToScreen(x, y, &px, &py);
    return POINT{px, py};
}

// A button of the frame's toolbar as the toolkit shows it (after the idle update).
WxUi::ShownTool Tool(WxUi& ui, CWnd& frame, UINT command) {
    ui.Process(100);
    for (const WxUi::ShownTool& t : ui.ShownTools(frame))
        if (t.command == command) return t;
    return {};
}

bool InPane(CMapBarWnd& bar, POINT p) { return p.x >= 8 && p.y >= 8 && p.x < bar.Map().width() - 8 && p.y < bar.Map().height() - 8; }

// The map position of an airfield (mission units).
POINT FieldPoint(int32_t field) {
    FlightUnits x = 0, y = 0, z = 0;
    int16_t heading = 0, spare = 0;
    GetAirfieldPlacement(static_cast<uint16_t>(field), &x, &y, &z, &heading, &spare);
    return POINT{x, y};
}

// The rows of the game's single-mission list of a theater of operations ("path<TAB>title"),
// as the game program shows them when started from `folder`.
std::vector<std::string> GameMissionList(const std::string& folder, int theater) {
    std::vector<std::string> rows;
    const std::string command =
        std::string("'") + GAME_MISSION_LIST_PROGRAM + "' '" + folder + "' " + std::to_string(theater);
    FILE* out = popen(command.c_str(), "r");
    if (!out) return rows;
    char line[1024];
    while (std::fgets(line, sizeof line, out)) {
        std::string row = line;
        while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
        rows.push_back(row);
    }
    EXPECT_EQ(pclose(out), 0) << command;
    return rows;
}


}  // namespace

TEST_F(TalwickWindow, NewMissionEditedByMouseSavedReopenedBesideAnotherTheater) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CEditorApp app;
        CMainFrame* frame = StartTalwick(ui, app, game);
        ASSERT_NE(frame, nullptr);
        // The toolbar: every button with the toolkit's picture and a tip; what needs a
        // mission disabled.
        const std::vector<WxUi::ShownTool> tools = ui.ShownTools(*frame);
        EXPECT_EQ(tools.size(), 18u);
        for (const WxUi::ShownTool& t : tools) {
            EXPECT_TRUE(t.picture) << t.command;
            EXPECT_FALSE(t.tip.empty()) << t.command;
        }
        EXPECT_EQ(Tool(ui, *frame, ID_STARTING_POINT).tip, "Starting Point");
        EXPECT_TRUE(Tool(ui, *frame, ID_FILE_NEW).enabled);
        EXPECT_FALSE(Tool(ui, *frame, ID_FILE_SAVE).enabled);
        EXPECT_FALSE(ui.ClickTool(*frame, ID_GROUP_NEW));
        // No mission: menu 128, the panes' titles, no mission window.
        EXPECT_EQ(frame->GetWindowText(), "Skyrend Mission Editor");
        EXPECT_EQ(frame->GetMenuBar().Items().size(), 3u);
        EXPECT_TRUE(frame->MDIChildren().empty());
        EXPECT_EQ(frame->StatusBar().GetPaneText(kPaneGroup), "Selected Group");
        EXPECT_TRUE(ui.CaptureWindow(frame->GetSafeHwnd(), CapturePath("talwick_started.png")));

        // File New by its key: the New Mission dialog, filled in and accepted.
        RECT fr{};
        frame->GetClientRect(&fr);
        ClickAt(ui, *frame, fr.right / 2, fr.bottom / 2);
        bool dialogSeen = false;
        ui.OnNextModal([&](CWnd& w) {
            auto* dlg = dynamic_cast<CNewMissionDlg*>(&w);
            if (!dlg) return;
            dialogSeen = true;
            EXPECT_TRUE(ui.Type(*dlg, IDC_NEW_NAME, "Channel Sweep"));
            EXPECT_TRUE(ui.Choose(*dlg, IDC_NEW_TERRAIN, 2));  // "Small Europe", the Channel
            EXPECT_TRUE(ui.Click(*dlg, IDOK));
        });
        Keys(ui, {VK_CONTROL}, 'N');
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        EXPECT_TRUE(dialogSeen);
        CMsnDoc* doc = nullptr;
        CMsnView* view = nullptr;
        ASSERT_TRUE(frame->GetActiveMission(&doc, &view));
        CMission& m = doc->GetMission();
        EXPECT_EQ(m.GetMissionTitle(), "Channel Sweep");
        EXPECT_EQ(m.GetCore()->theater, 2);
        EXPECT_EQ(g_TerrainLoadResult, 0);
        EXPECT_EQ(frame->GetWindowText(), "Skyrend Mission Editor - Channel Sweep");
        EXPECT_GT(frame->GetMenuBar().Items().size(), 3u);  // menu 129
        CMapBarWnd* bar = view->MapBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(RunUntil(ui, [&] { return bar->CurrentLayout().size > 0 && bar->Pane().IsWindowVisible(); }));
        const GroupPlan* fighters = m.GetCore()->Plan(0, 0);
        ASSERT_NE(fighters, nullptr);
        EXPECT_EQ(fighters->waypointCount, 2);
        EXPECT_NE(frame->StatusBar().GetPaneText(kPaneGroup).find("United States"), std::string::npos)
            << frame->StatusBar().GetPaneText(kPaneGroup);

        // Zoomed out with the map bar's button held: the map steps at once and while held.
        const int32_t scale0 = bar->Map().scale();
        RECT b{};
        bar->Button(6).GetClientRect(&b);
        POINT zb{b.right / 2, b.bottom / 2};
        bar->Button(6).ClientToScreen(&zb);
        ui.MouseMoveTo(zb.x, zb.y);
        ui.MouseButton(true);
        ASSERT_TRUE(RunUntil(ui, [&] { return bar->Map().scale() >= scale0 * 8; }, 8000));
        ui.MouseButton(false);
        ui.Process(300);
        EXPECT_EQ(bar->Logic().RunningTimer(), 0u);
        const int32_t released = bar->Map().scale();
        ui.Process(400);
        EXPECT_EQ(bar->Map().scale(), released);  // released: no more steps

        // The fighters' start: Flight Plan, Starting Point, then a click on another Allied field.
        const int32_t side = m.GetCore()->groups[0].side;
        int32_t field = -1;
        const int32_t count = ODT_GetNumAirfields();
        int32_t n = ODT_FirstAirfield();
        for (int32_t i = 0; i < count && n >= 0; ++i, n = ODT_NextAirfield())
            if (n != fighters->baseAirfield && ODT_GetObjectCountry(ODT_GetAirfieldObject(n)) == side &&
                InPane(*bar, PanePoint(*bar, FieldPoint(n).x, FieldPoint(n).y)))
                field = n;
        std::string fields;
        n = ODT_FirstAirfield();
        for (int32_t i = 0; i < count && n >= 0; ++i, n = ODT_NextAirfield()) {
            const POINT p = PanePoint(*bar, FieldPoint(n).x, FieldPoint(n).y);
            fields += " " + std::to_string(n) + ":" + std::to_string(ODT_GetObjectCountry(ODT_GetAirfieldObject(n))) +
                      "@" + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        ASSERT_GE(field, 0) << "no other field of side " << side << " in view; base " << fighters->baseAirfield << fields;
        ASSERT_TRUE(ui.ClickTool(*frame, ID_STARTING_POINT));  // the toolbar's Starting Point
        ui.Process(200);
        EXPECT_EQ(view->GetEditMode(), kEditStartingPoint);
        EXPECT_TRUE(Tool(ui, *frame, ID_STARTING_POINT).down);
        EXPECT_FALSE(Tool(ui, *frame, ID_EDIT_MODE).down);
        const POINT fp = PanePoint(*bar, FieldPoint(field).x, FieldPoint(field).y);
        ClickAt(ui, bar->Pane(), fp.x, fp.y);
        EXPECT_EQ(fighters->baseAirfield, field);
        EXPECT_EQ(view->GetEditMode(), kEditSelect);

        // Four waypoints by mouse (Ctrl+W), then back to the edit mode (Ctrl+Esc).
        Keys(ui, {VK_CONTROL}, 'W');
        EXPECT_EQ(view->GetEditMode(), kEditAddWaypoints);
        const int w = bar->Map().width(), h = bar->Map().height();
        const POINT clicks[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
        for (const POINT& c : clicks) ClickAt(ui, bar->Pane(), c.x, c.y);
        EXPECT_EQ(fighters->waypointCount, 6);
        Keys(ui, {VK_CONTROL}, VK_ESCAPE);
        EXPECT_EQ(view->GetEditMode(), kEditSelect);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_NE(frame->StatusBar().GetPaneText(kPaneWaypoint), "");
        EXPECT_TRUE(ui.CaptureWindow(frame->GetSafeHwnd(), CapturePath("talwick_fighters.png")));

        // F6 (next pane): a mission window has the one pane, so nothing changes.
        Keys(ui, {}, VK_F1 + 5);
        EXPECT_EQ(frame->MDIGetActive(), doc->GetFrame());
        EXPECT_EQ(view->GetEditMode(), kEditSelect);

        // Ctrl+P: the print dialog (answered with a printer), and the mission's one page.
        ui.AnswerPrintDialog(ui::PrinterChoice{"PDF", 2480, 3508, 1});
        Keys(ui, {VK_CONTROL}, 'P');
        ASSERT_EQ(ui.PrintedDocuments().size(), 1u);
        EXPECT_EQ(ui.PrintedDocuments()[0].name, "Channel Sweep");
        EXPECT_EQ(ui.PrintedDocuments()[0].pages.size(), 1u);

        // The frame made smaller: the selection's panes stay a third of the status bar each.
        frame->MoveWindow(RECT{0, 0, 900, 700});
        ASSERT_TRUE(RunUntil(ui, [&] {
            RECT sb{};
            frame->StatusBar().GetClientRect(&sb);
            return sb.right > 0 && sb.right < 1000;
        }));
        RECT sb{};
        frame->StatusBar().GetClientRect(&sb);
        const RECT groupPane = frame->StatusBar().GetItemRect(kPaneGroup);
        EXPECT_EQ(groupPane.right - groupPane.left, sb.right / 3);
        EXPECT_EQ(frame->StatusBar().GetItemRect(kPaneWaypoint).right, sb.right);
        EXPECT_TRUE(ui.CaptureWindow(frame->GetSafeHwnd(), CapturePath("talwick_smaller.png")));

        // A second group: Groups, New; its start at the field, then a primary target
        // (Ctrl+T) on a factory of the theater when one is in view, else on open ground.
        Menu(ui, 'G', {'W'});
        ASSERT_EQ(m.GetCore()->groupCount, 2);
        EXPECT_EQ(view->GetCurrentGroup(), 1);
        EXPECT_EQ(view->GetEditMode(), kEditStartingPoint);
        // The new group's sheet opens on its General page: a bomber type from its list, then
        // OK, and the sheet is out of the map's way.
        ui.AnswerMessageBoxesShown(IDOK);
        const size_t boxes = ui.MessageBoxTexts().size();
        CGroupProperties& groupSheet = view->GroupSheet();
        ASSERT_TRUE(RunUntil(ui, [&] { return groupSheet.IsOpen() && groupSheet.IsWindowVisible(); }));
        auto& general = *static_cast<CGroupGeneralProperties*>(groupSheet.Pages()[0]);
        int bomberEntry = -1;
        for (size_t k = 0; k < general.TypesOffered().size() && bomberEntry < 0; ++k)
            if (GetTypeMaxBombs(general.TypesOffered()[k]) > 2) bomberEntry = static_cast<int>(k);
        ASSERT_GE(bomberEntry, 0);
        const int bomberType = general.TypesOffered()[static_cast<size_t>(bomberEntry)];
        EXPECT_TRUE(ui.Choose(general, IDC_GG_TYPE, bomberEntry));
        ASSERT_TRUE(ClickControl(ui, general, 1051));  // OK
        ASSERT_TRUE(RunUntil(ui, [&] { return !groupSheet.IsOpen(); }));
        for (size_t k = boxes; k < ui.MessageBoxTexts().size(); ++k)
            ADD_FAILURE() << "message: " << ui.MessageBoxTexts()[k];
        EXPECT_EQ(m.GetCore()->Plan(1, 0)->planeType, bomberType);
        EXPECT_EQ(m.GetCore()->Plan(1, 0)->bombs, GetTypeMaxBombs(bomberType));
        ClickAt(ui, bar->Pane(), fp.x, fp.y);
        const GroupPlan* bombers = m.GetCore()->Plan(1, 0);
        ASSERT_NE(bombers, nullptr);
        EXPECT_EQ(bombers->baseAirfield, field);
        Keys(ui, {VK_CONTROL}, 'T');
        EXPECT_EQ(view->GetEditMode(), kEditPrimaryTarget);
        POINT tp{w / 2 + 40, h / 2 - 30};
        for (int32_t f = ODT_FirstFactory(); f >= 0; f = ODT_NextFactory()) {
            const FineUnits* pos = ODT_GetObjectPosition(ODT_GetFactoryObject(f));
            if (!pos) continue;
            const POINT p = PanePoint(*bar, pos[0] / 16, pos[1] / 16);
            if (InPane(*bar, p)) {
                tp = p;
                break;
            }
        }
        ClickAt(ui, bar->Pane(), tp.x, tp.y);
        int32_t tx = 0, ty = 0;
        bar->Map().ScreenToWorld(tp.x, tp.y, &tx, &ty);
        EXPECT_EQ(view->GetEditMode(), kEditSelect);
        EXPECT_TRUE(bombers->primary.regionRadius > 0 || bombers->primary.objectId >= 0);
        EXPECT_LT(std::abs(bombers->primary.x - tx) + std::abs(bombers->primary.y - ty), 4000);

        // Saved through Ctrl+S (the mission has no file yet: the save dialog names one).
        const std::string saved = game + "/MISSIONS/channel.msn";
        ui.AnswerFileDialog(saved);
        Keys(ui, {VK_CONTROL}, 'S');
        ASSERT_TRUE(RunUntil(ui, [&] { return !doc->IsModified(); }));
        EXPECT_EQ(doc->GetKeptPath(), saved);
        ASSERT_FALSE(ui.FileDialogRequests().empty());
        EXPECT_TRUE(ui.FileDialogRequests().back().filter.find("*.msn") != std::string::npos);
        EXPECT_EQ(app.RecentFiles().Paths().front(), saved);

        // Closed (File, Close) and opened again from the recent files (File, 1).
        Menu(ui, 'F', {'C'});
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().empty(); }));
        EXPECT_EQ(frame->GetMenuBar().Items().size(), 3u);
        Menu(ui, 'F', {'1'});
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        ASSERT_TRUE(frame->GetActiveMission(&doc, &view));
        const MissionCore* back = doc->GetMission().GetCore();
        ASSERT_EQ(back->groupCount, 2);
        EXPECT_EQ(back->Plan(0, 0)->waypointCount, 6);
        EXPECT_EQ(back->Plan(0, 0)->baseAirfield, field);
        EXPECT_EQ(back->Plan(1, 0)->planeType, bomberType);
        EXPECT_EQ(doc->GetMission().GetMissionTitle(), "Channel Sweep");
        bar = view->MapBar();
        ASSERT_TRUE(RunUntil(ui, [&] { return bar->Pane().IsWindowVisible(); }));
        ui.Process(300);
        const std::string channel = CapturePath("talwick_channel.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(bar->Pane().GetSafeHwnd(), channel, WxUi::ImageHasContent));

        // A Pacific mission of the game beside it (File Open): its window shows its theater.
        ui.AnswerFileDialog(game + "/MISSIONS/p2sweep.msn");
        Keys(ui, {VK_CONTROL}, 'O');
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 2; }));
        CMsnDoc* pacific = nullptr;
        CMsnView* pacificView = nullptr;
        ASSERT_TRUE(frame->GetActiveMission(&pacific, &pacificView));
        EXPECT_EQ(pacific->GetMission().GetCore()->theater, 6);
        EXPECT_EQ(g_LoadedTerrainName, "terhtpac.btf");
        ASSERT_TRUE(RunUntil(ui, [&] { return pacificView->MapBar() && pacificView->MapBar()->Pane().IsWindowVisible(); }));
        ui.Process(300);
        const std::string pacificCapture = CapturePath("talwick_pacific.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(pacificView->MapBar()->Pane().GetSafeHwnd(), pacificCapture,
                                         WxUi::ImageHasContent));
        // Back to the first window through the Window menu's list: its theater comes back.
        Menu(ui, 'W', {'1'});
        EXPECT_EQ(frame->MDIGetActive(), doc->GetFrame());
        EXPECT_EQ(g_LoadedTerrainName, "terhteur.btf");
        EXPECT_EQ(CMsnDoc::WorldOwner(), doc);

        // A mission of the game dropped on the frame from the desktop opens in a third window.
        ASSERT_TRUE(ui.DropFiles(*frame, {game + "/MISSIONS/e0sweep.msn"}));
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 3; }));
        CMsnDoc* dropped = nullptr;
        ASSERT_TRUE(frame->GetActiveMission(&dropped, nullptr));
        EXPECT_EQ(dropped->GetKeptPath(), game + "/MISSIONS/e0sweep.msn");

        // File, Exit: nothing is modified, so the program ends without a question.
        ASSERT_TRUE(ExitTalwick(ui, app, frame));
    }
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);

    // What the editor saved, the game's mission reader reads and a headless flight flies.
    const std::string saved = game + "/MISSIONS/channel.msn";
    CMission read;
    ASSERT_EQ(read.Load(saved, 0), 0);
    EXPECT_EQ(read.GetCore()->groupCount, 2);
    FlyHeadless(saved);

    // The game, started from the same folder, lists it among the single missions of its
    // theater of operations.
    const std::vector<std::string> listed = GameMissionList(game, read.GetPointOfView());
    bool found = false;
    for (const std::string& row : listed)
        found = found || (row.find("channel.msn") != std::string::npos &&
                          row.size() > 14 && row.compare(row.size() - 14, 14, "\tChannel Sweep") == 0);
    EXPECT_TRUE(found) << "the game's list of theater " << read.GetPointOfView() << ":\n"
                       << std::accumulate(listed.begin(), listed.end(), std::string(),
                                          [](std::string a, const std::string& b) { return a + b + "\n"; });
}


// A sample mission of the game, its mission sheet opened from the Window menu, each of its ten
// pages opened by a click on its tab, changed with the keyboard and the pointer and applied
// with its own Apply button; OK closes the sheet, the mission is saved, closed and opened again
// with every change, and the game's reader finds them in the file. Each page is captured.
TEST_F(TalwickWindow, EveryPageOfTheMissionSheetChangedAppliedSavedAndReopened) {
    const std::string path = game + "/MISSIONS/e0bomb.msn";
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    std::string facility;
    int32_t groups = 0;
    {
        CEditorApp app;
        CMainFrame* frame = StartTalwick(ui, app, game);
        ASSERT_NE(frame, nullptr);
        ui.AnswerFileDialog(path);
        Keys(ui, {VK_CONTROL}, 'O');
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        CMsnDoc* doc = nullptr;
        CMsnView* view = nullptr;
        ASSERT_TRUE(frame->GetActiveMission(&doc, &view));
        CMission& m = doc->GetMission();
        ASSERT_FALSE(m.IsReadOnly());
        groups = m.GetCore()->groupCount;
        ASSERT_TRUE(RunUntil(ui, [&] { return view->MapBar() && view->MapBar()->Pane().IsWindowVisible(); }));
        ui.Process(300);

        // Window, Mission Properties.
        Menu(ui, 'W', {'M'});
        CMissionProperties& sheet = view->MissionSheet();
        ASSERT_TRUE(RunUntil(ui, [&] { return sheet.IsOpen() && sheet.IsWindowVisible(); }));
        ui.Process(300);
        ASSERT_EQ(sheet.Pages().size(), 10u);
        const char* const names[10] = {"general", "text",     "briefing", "groups",   "countryside",
                                       "scoring", "speech",   "advanced", "scenario", "ranges"};
        auto openTab = [&](int i) {
            ASSERT_TRUE(ClickTab(ui, sheet, i)) << names[i];
            ui.Process(50);
        };
        auto page = [&](int i) -> CEditorPage& { return *sheet.Pages()[static_cast<size_t>(i)]; };
        auto capture = [&](int i) {
            ui.Process(100);
            EXPECT_TRUE(ui.CaptureWindow(sheet.GetSafeHwnd(), CapturePath(std::string("talwick_sheet_") + names[i] + ".png")));
        };
        // Apply by the page's own button; nothing stays pending.
        auto apply = [&](int i, int button) {
            EXPECT_TRUE(DlgItemEnabled(page(i), button)) << names[i];
            ASSERT_TRUE(ClickControl(ui, page(i), button));
            EXPECT_FALSE(sheet.SetModified(-1)) << names[i];
            EXPECT_FALSE(DlgItemEnabled(page(i), button)) << names[i];
        };

        // General: a new name, and the mission's own host settings.
        ASSERT_TRUE(RunUntil(ui, [&] { return ui.SheetShownPage(sheet) == 0; }, 3000));
        // The sheet is where the toolkit put it: a press on its controls is a press inside.
        RECT sheetRect{}, nameRect{};
        sheet.GetWindowRect(&sheetRect);
        ASSERT_TRUE(ui.ControlScreenRect(page(0).GetSafeHwnd(), IDC_GEN_NAME, &nameRect));
        EXPECT_TRUE(nameRect.left >= sheetRect.left && nameRect.right <= sheetRect.right &&
                    nameRect.top >= sheetRect.top && nameRect.bottom <= sheetRect.bottom);
        ASSERT_TRUE(ClickControl(ui, page(0), IDC_GEN_NAME));
        ASSERT_TRUE(sheet.IsOpen()) << "a press inside the unpinned sheet keeps it open";
        ClearByKeys(ui, m.GetMissionTitle().size() + 2);
        TypeKeys(ui, "raid on caen");
        EXPECT_EQ(page(0).GetDlgItemText(IDC_GEN_NAME), "raid on caen");
        EXPECT_EQ(page(0).IsDlgButtonChecked(IDC_GEN_STANDARD_HOST), BST_CHECKED);
        ASSERT_TRUE(ClickControl(ui, page(0), IDC_GEN_STANDARD_HOST, 6));
        ASSERT_EQ(page(0).IsDlgButtonChecked(IDC_GEN_RANDOMNESS), BST_UNCHECKED);
        ASSERT_TRUE(ClickControl(ui, page(0), IDC_GEN_RANDOMNESS, 6));
        capture(0);
        apply(0, 1016);
        EXPECT_EQ(m.GetMissionTitle(), "raid on caen");
        EXPECT_NE(m.GetCore()->hostOptions & kHostOwnSettings, 0);

        // Text: a line added to the long description.
        openTab(1);
        ASSERT_TRUE(ClickControl(ui, page(1), IDC_TEXT_LONG));
        Keys(ui, {VK_CONTROL}, VK_END);
        Keys(ui, {}, VK_RETURN);
        TypeKeys(ui, "watch for flak");
        capture(1);
        apply(1, 1385);
        EXPECT_NE(m.GetLongDescription().find("\nwatch for flak"), std::string::npos) << m.GetLongDescription();

        // Briefing: the generated text of the player's group, read-only.
        openTab(2);
        EXPECT_FALSE(page(2).GetDlgItemText(IDC_BRIEFING_TEXT).empty());
        capture(2);

        // Groups: New adds a group, selected at once.
        openTab(3);
        EXPECT_EQ(CListBox(&page(3), IDC_GROUPS_LIST).GetCount(), groups);
        ASSERT_TRUE(ClickControl(ui, page(3), IDC_GROUPS_NEW));
        ASSERT_TRUE(RunUntil(ui, [&] { return m.GetCore()->groupCount == groups + 1; }, 3000));
        EXPECT_EQ(view->GetCurrentGroup(), groups);
        EXPECT_EQ(CListBox(&page(3), IDC_GROUPS_LIST).GetCount(), groups + 1);
        capture(3);

        // Countryside: the first facility renamed, Update, Apply.
        openTab(4);
        const int was = CListBox(&page(4), IDC_CS_LIST).GetCurSel();
        ASSERT_TRUE(ClickControl(ui, page(4), IDC_CS_LIST, 30, 8));
        ASSERT_TRUE(RunUntil(ui, [&] { return CListBox(&page(4), IDC_CS_LIST).GetCurSel() != was; }, 3000));
        const int row = CListBox(&page(4), IDC_CS_LIST).GetCurSel();
        ASSERT_TRUE(ClickControl(ui, page(4), IDC_CS_NAME));
        ClearByKeys(ui, page(4).GetDlgItemText(IDC_CS_NAME).size() + 2);
        TypeKeys(ui, "north field");
        ASSERT_TRUE(ClickControl(ui, page(4), IDC_CS_UPDATE));
        capture(4);
        apply(4, 1027);
        facility = CListBox(&page(4), IDC_CS_LIST).GetText(row);
        EXPECT_NE(facility.find("north field"), std::string::npos) << facility;

        // Scoring: the objectives by priority; the new group's are incidental.
        openTab(5);
        {
            CListBox objectives(&page(5), IDC_SCORING_LIST);
            ASSERT_GE(objectives.GetCount(), 6);
            EXPECT_EQ(objectives.GetText(0), "PRIMARY OBJECTIVES:");
            std::string listed;
            for (int i = 0; i < objectives.GetCount(); ++i) listed += objectives.GetText(i) + "\n";
            EXPECT_NE(listed.find("SECONDARY OBJECTIVES:"), std::string::npos) << listed;
            EXPECT_NE(listed.find("INCIDENTAL:\n"), std::string::npos) << listed;
        }
        capture(5);

        // Speech: custom phrases for the first event.
        openTab(6);
        ASSERT_TRUE(ClickControl(ui, page(6), IDC_SPEECH_STANDARD, 6));
        EXPECT_EQ(page(6).IsDlgButtonChecked(IDC_SPEECH_STANDARD), BST_UNCHECKED);
        ASSERT_TRUE(ClickControl(ui, page(6), IDC_SPEECH_PHRASES));
        TypeKeys(ui, "good shooting");
        capture(6);
        apply(6, 1037);
        EXPECT_EQ(m.GetSpeechPhrase(0, 0), "good shooting");

        // Advanced: easy landings, and long guns.
        openTab(7);
        EXPECT_TRUE(DlgItemVisible(page(7), IDC_ADV_GUNS));
        ASSERT_TRUE(ClickControl(ui, page(7), IDC_ADV_EASY_LANDINGS, 6));
        ASSERT_TRUE(ui.Choose(page(7), IDC_ADV_GUNS, 2));
        capture(7);
        apply(7, 1032);
        EXPECT_NE(m.GetCore()->hostOptions & kHostEasyLandings, 0);
        EXPECT_EQ(m.GetCore()->gunsRange, 15);

        // Scenario: a mission that is no scenario shows its limits, not to be edited.
        openTab(8);
        for (int id : kScenarioEdits) EXPECT_FALSE(DlgItemEnabled(page(8), id));
        EXPECT_EQ(page(8).GetDlgItemText(kScenarioEdits[0]), "50");
        capture(8);

        // Ranges: the bombers' radar range typed with its spread, one step up by the spread's
        // spin, radar on.
        openTab(9);
        const RangeLineControls& radar = kRangeLineControls[kRangeRadarBombers];
        EXPECT_EQ(page(9).GetDlgItemText(radar.range), "17600");
        ASSERT_TRUE(DlgItemVisible(page(9), radar.spread)) << "randomness shows the spreads";
        ASSERT_TRUE(ClickControl(ui, page(9), radar.range));
        ClearByKeys(ui, 7);
        TypeKeys(ui, "12000");
        ASSERT_TRUE(ClickControl(ui, page(9), radar.spread));
        ClearByKeys(ui, 7);
        TypeKeys(ui, "499");
        RECT spin{};
        ASSERT_TRUE(ui.ControlScreenRect(page(9).GetSafeHwnd(), radar.spreadSpin, &spin));
        ClickScreen(ui, POINT{spin.right - 8, (spin.top + spin.bottom) / 2});  // its "+"
        EXPECT_EQ(page(9).GetDlgItemText(radar.spread), "500");
        ASSERT_TRUE(ClickControl(ui, page(9), IDC_RANGES_RADAR, 6));
        capture(9);
        ASSERT_TRUE(ClickControl(ui, page(9), 1321));  // OK: applied, and the sheet closes
        ASSERT_TRUE(RunUntil(ui, [&] { return !sheet.IsOpen(); }, 3000));
        EXPECT_EQ(m.GetCore()->ranges[kRangeRadarBombers].nominal, 12000);
        EXPECT_EQ(m.GetCore()->ranges[kRangeRadarBombers].maximum, 12500);
        EXPECT_NE(m.GetCore()->hostOptions & kHostRadar, 0);
        EXPECT_TRUE(doc->IsModified());

        // Saved in place, closed, and opened again from the recent files.
        ASSERT_TRUE(ui.ClickTool(*frame, ID_FILE_SAVE));
        ASSERT_TRUE(RunUntil(ui, [&] { return !doc->IsModified(); }));
        Menu(ui, 'F', {'C'});
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().empty(); }));
        Menu(ui, 'F', {'1'});
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        ASSERT_TRUE(frame->GetActiveMission(&doc, &view));
        const CMission& back = doc->GetMission();
        EXPECT_EQ(back.GetMissionTitle(), "raid on caen");
        EXPECT_EQ(back.GetCore()->groupCount, groups + 1);
        EXPECT_EQ(back.GetSpeechPhrase(0, 0), "good shooting");
        EXPECT_EQ(back.GetCore()->ranges[kRangeRadarBombers].nominal, 12000);
        // The reopened sheet shows the changes on its pages.
        Menu(ui, 'W', {'M'});
        CMissionProperties& again = view->MissionSheet();
        ASSERT_TRUE(RunUntil(ui, [&] { return again.IsOpen() && again.IsWindowVisible(); }));
        ui.Process(300);
        EXPECT_EQ(again.Pages()[0]->GetDlgItemText(IDC_GEN_NAME), "raid on caen");
        EXPECT_EQ(again.Pages()[0]->IsDlgButtonChecked(IDC_GEN_STANDARD_HOST), BST_UNCHECKED);
        ASSERT_TRUE(ClickControl(ui, *again.Pages()[0], 1015));  // Cancel
        ASSERT_TRUE(RunUntil(ui, [&] { return !again.IsOpen(); }, 3000));
        ASSERT_TRUE(ExitTalwick(ui, app, frame));
    }
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);

    // The game's mission reader finds every change in the file.
    CMission read;
    ASSERT_EQ(read.Load(path, 0), 0);
    const MissionCore& core = *read.GetCore();
    EXPECT_EQ(read.GetMissionTitle(), "raid on caen");
    EXPECT_NE(read.GetLongDescription().find("\nwatch for flak"), std::string::npos);
    EXPECT_EQ(core.groupCount, groups + 1);
    EXPECT_EQ(read.GetSpeechPhrase(0, 0), "good shooting");
    EXPECT_EQ(core.hostOptions & (kHostOwnSettings | kHostEasyLandings | kHostRadar),
              kHostOwnSettings | kHostEasyLandings | kHostRadar);
    EXPECT_EQ(core.gunsRange, 15);
    const RangeTriple& radar = core.ranges[kRangeRadarBombers];
    EXPECT_EQ(std::vector<int32_t>({radar.nominal, radar.minimum, radar.maximum}),
              std::vector<int32_t>({12000, 11500, 12500}));
    EXPECT_EQ(core.options & 1, 1);
    bool renamed = false;
    for (int kind : {kFacilityAirfield, kFacilityFactory, kFacilityDepot, kFacilityPlaneFactory, kFacilityCity})
        for (int32_t n = 0; n < 64 && !renamed; ++n) renamed = read.LookupFacilityName(kind, n) == "north field";
    EXPECT_TRUE(renamed) << facility;
}

// A sample mission's bomber group taken through every page of the group sheet and one of
// its waypoints through both pages of the waypoint sheet, by the real pointer and keys;
// applied, saved, read by the game's reader and flown headless.
TEST_F(TalwickWindow, ABombersGroupThroughEveryPageAndAWaypointThroughBoth) {
    const std::string path = game + "/MISSIONS/e0bomb.msn";
    int bomber = -1, newType = -1, wayPoint = -1;
    std::string error;
    ASSERT_TRUE(PlaneCatalogueLoaded() || LoadBuiltInPlaneCatalogue(&error) == 0) << error;
    {
        CMission before;
        ASSERT_EQ(before.Load(path, 0), 0);
        for (int g = 0; g < before.GetCore()->groupCount && bomber < 0; ++g)
            if (GetTypeMaxBombs(before.GetCore()->Plan(g, 0)->planeType) > 2) bomber = g;
    }
    ASSERT_GE(bomber, 0) << "the sample mission has no bomber group";
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    ui.AnswerMessageBoxesShown(IDOK);  // the plan's checks say what they find
    auto tab = [&](CPropertySheet& sheet, int i, const std::string& capture) {
        ASSERT_TRUE(ClickTab(ui, sheet, i)) << i;
        EXPECT_TRUE(ui.CaptureWindow(sheet.GetSafeHwnd(), CapturePath(capture)));
    };
    {
        CEditorApp app;
        CMainFrame* frame = StartTalwick(ui, app, game);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(ui.DropFiles(*frame, {path}));
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        CMsnDoc* doc = nullptr;
        CMsnView* view = nullptr;
        ASSERT_TRUE(frame->GetActiveMission(&doc, &view));
        CMission& m = doc->GetMission();
        ASSERT_TRUE(RunUntil(ui, [&] { return view->MapBar() && view->MapBar()->Pane().IsWindowVisible(); }));
        ui.Process(300);
        for (int k = 0; k < bomber; ++k) Keys(ui, {VK_CONTROL}, VK_DOWN);
        if (view->GetCurrentGroup() != bomber) view->SelectGroup(bomber);
        ASSERT_EQ(view->GetCurrentGroup(), bomber);

        // Window, Group Properties: every page by its tab.
        Menu(ui, 'W', {'G'});
        CGroupProperties& sheet = view->GroupSheet();
        ASSERT_TRUE(RunUntil(ui, [&] { return sheet.IsOpen() && sheet.IsWindowVisible(); }));
        tab(sheet, 0, "talwick_group_general.png");
        auto& general = *static_cast<CGroupGeneralProperties*>(sheet.Pages()[0]);
        // Another bomber type for the group: the next bomber the list offers.
        const std::vector<int>& types = general.TypesOffered();
        int entry = -1;
        for (size_t k = 0; k < types.size() && entry < 0; ++k)
            if (types[k] != general.Type() && GetTypeMaxBombs(types[k]) > 2) entry = static_cast<int>(k);
        ASSERT_GE(entry, 0);
        newType = types[static_cast<size_t>(entry)];
        EXPECT_TRUE(ui.Choose(general, IDC_GG_TYPE, entry));
        EXPECT_TRUE(ui.Type(general, IDC_GG_NAME, "Heavy Raid"));
        tab(sheet, 1, "talwick_group_crew.png");
        auto& crew = *sheet.Pages()[1];
        EXPECT_TRUE(ui.Type(crew, IDC_GC_CALLSIGNS, "RAID1\r\nRAID2"));
        tab(sheet, 2, "talwick_group_start.png");
        tab(sheet, 3, "talwick_group_plan.png");
        tab(sheet, 4, "talwick_group_targets.png");
        tab(sheet, 5, "talwick_group_end.png");
        auto& end = *sheet.Pages()[5];
        EXPECT_TRUE(ui.Type(end, IDC_GE_COMMENTS, "Home by the coast"));
        ASSERT_TRUE(ClickControl(ui, end, IDC_GE_APPLY));
        EXPECT_FALSE(sheet.SetModified(-1)) << "Apply applied";
        EXPECT_EQ(m.GetCore()->Plan(bomber, 0)->planeType, newType);
        tab(sheet, 0, "talwick_group_general_applied.png");
        ASSERT_TRUE(ClickControl(ui, *sheet.Pages()[0], 1051));  // OK
        ASSERT_TRUE(RunUntil(ui, [&] { return !sheet.IsOpen(); }));

        // Window, Waypoint Properties on the bomber's initial point: both pages.
        const GroupPlan& plan = *m.GetCore()->Plan(bomber, 0);
        int point = 1;
        for (int w = 1; w + 1 < plan.waypointCount; ++w)
            if (plan.waypoints[static_cast<size_t>(w)].action == kActionAttack) point = w;
        view->SelectWaypoint(point);
        Menu(ui, 'W', {'W'});
        CWaypointProperties& wsheet = view->WaypointSheet();
        ASSERT_TRUE(RunUntil(ui, [&] { return wsheet.IsOpen() && wsheet.IsWindowVisible(); }));
        tab(wsheet, 0, "talwick_waypoint_general.png");
        auto& wg = *wsheet.Pages()[0];
        EXPECT_TRUE(ui.Type(wg, IDC_WG_ALTITUDE, "8000"));
        EXPECT_TRUE(ui.Type(wg, IDC_WG_COMMENT, "Climb over the Channel"));
        tab(wsheet, 1, "talwick_waypoint_details.png");
        const size_t shown = ui.MessageBoxTexts().size();
        ASSERT_TRUE(ClickControl(ui, *wsheet.Pages()[1], IDC_WD_APPLY));
        EXPECT_FALSE(wsheet.SetModified(-1));
        for (size_t k = shown; k < ui.MessageBoxTexts().size(); ++k)
            std::printf("the plan's check: %s\n", ui.MessageBoxTexts()[k].c_str());
        EXPECT_EQ(m.GetCore()->Plan(bomber, 0)->waypoints[static_cast<size_t>(point)].altitude, 4000);
        wayPoint = point;
        ASSERT_TRUE(ClickControl(ui, *wsheet.Pages()[1], 1086));  // OK
        ASSERT_TRUE(RunUntil(ui, [&] { return !wsheet.IsOpen(); }));

        Keys(ui, {VK_CONTROL}, 'S');
        ASSERT_TRUE(RunUntil(ui, [&] { return !doc->IsModified(); }));
        ASSERT_TRUE(ExitTalwick(ui, app, frame));
    }
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);

    CMission read;
    ASSERT_EQ(read.Load(path, 0), 0);
    EXPECT_EQ(read.GetCore()->Plan(bomber, 0)->planeType, newType);
    EXPECT_EQ(read.GetGroupName(bomber), "Heavy Raid");
    EXPECT_EQ(read.GetCallSign(bomber, 0, 1), "RAID2");
    ASSERT_GT(wayPoint, 0);
    EXPECT_EQ(read.GetCore()->Plan(bomber, 0)->waypoints[static_cast<size_t>(wayPoint)].altitude, 4000);
    EXPECT_EQ(read.GetWaypointComment(bomber, 0, wayPoint), "Climb over the Channel");
    FlyHeadless(path);
}
