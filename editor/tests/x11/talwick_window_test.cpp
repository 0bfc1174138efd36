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

#include "editor/editor_app.h"
#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "editor/main_frame.h"
#include "editor/map_bar_window.h"
#include "editor/msn_doc.h"
#include "editor/msn_view.h"
#include "editor/new_mission_dlg.h"
#include "editor/tests/x11/talwick_window.h"
#include "missions/mission.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "world/theater.h"
#include "world/world_objects.h"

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

TEST(TalwickWindow, NewMissionEditedByMouseSavedReopenedBesideAnotherTheater) {
    testsupport::TempDir windows, folder;
    setenv("SKYREN_WINDOWS_DIR", windows.str().c_str(), 1);
    ASSERT_TRUE(std::filesystem::exists(std::string(SKYREN_WORLD_DIR) + "/SUPPORT/terhteur.btf"))
        << "the sample world is not built";
    const std::string game = folder.str();
    EnterGameFolder(folder.path());
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CEditorApp app;
        app.m_startDirectory = game;
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->IsWindowVisible(); }));
        ui.Process(300);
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
        Menu(ui, 'F', {'X'});
        ASSERT_TRUE(RunUntil(ui, [&] { return !frame->IsWindow(); }));
        app.ExitInstance();
    }
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);

    // What the editor saved, the game's mission reader reads and a headless flight flies.
    const std::string saved = game + "/MISSIONS/channel.msn";
    CMission read;
    ASSERT_EQ(read.Load(saved, 0), 0);
    EXPECT_EQ(read.GetCore()->groupCount, 2);
    MissionFlightOptions flight;
    flight.theaterDir = game + "/SUPPORT/terhteur.odt";
    flight.missionFile = saved;
    flight.tickLimit = 300;
    const MissionFlightResult r = RunMissionFlight(flight);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_GT(r.computerAircraft, 0);
    EXPECT_GT(r.ticks, 0);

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
