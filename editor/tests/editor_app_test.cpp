// The editor's application and frames without a display: start-up with and without a
// mission on the command line, the language choice, the recent missions, the View options
// in the profile, the menus and command enabling of the main frame, and the mission windows
// each editing against their own theater.
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/editor_app.h"
#include "editor/editor_commands.h"
#include "editor/main_frame.h"
#include "editor_fixture.h"
#include "world/terrain.h"
#include "platform/base/profile.h"
#include "platform/base/string_table.h"

namespace {

class EditorAppTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        setenv("SKYREN_WINDOWS_DIR", windows_.str().c_str(), 1);
        app_.m_startDirectory = dir_.str();
    }
    void TearDown() override {
        if (started_) app_.ExitInstance();
        platform::SetResourceModule(platform::kOwnResources);
        EditorFixture::TearDown();
        unsetenv("SKYREN_WINDOWS_DIR");
    }
    bool Start() { return started_ = app_.InitInstance(); }
    // A saved mission on a terrain.
    std::string SavedMission(const std::string& name, int terrain) {
        CMsnDoc* doc = New();
        doc->GetMission().GetCore()->theater = terrain;
        doc->GetMission().SetTitle(name);
        const std::string path = Path(name + ".msn");
        EXPECT_TRUE(doc->OnSaveDocument(path));
        Close(doc);
        return path;
    }
    bool Enabled(UINT id) {
        CCmdUI state(id);
        app_.MainFrame()->OnUpdateCmdUI(state);
        return state.m_bEnabled;
    }
    void Command(UINT id) { app_.MainFrame()->SendMessage(WM_COMMAND, id, 0); }
    std::string Profile(const std::string& section, const std::string& key) {
        return EditorProfile().GetProfileString(section, key, "(none)");
    }

    testsupport::TempDir windows_;
    CEditorApp app_;
    bool started_ = false;
};

TEST_F(EditorAppTest, StartsWithNoMissionWindowAndTheMenuOfNoMission) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app_.MainFrame();
    EXPECT_EQ(frame->GetWindowText(), "Skyrend Mission Editor");
    ASSERT_EQ(frame->GetMenuBar().Items().size(), 3u);
    EXPECT_EQ(frame->GetMenuBar().Items()[0].text, "&File");
    EXPECT_TRUE(frame->MDIChildren().empty());
    EXPECT_EQ(frame->StatusBar().GetPaneText(kPaneGroup), "Selected Group");
    EXPECT_EQ(frame->StatusBar().GetPaneText(kPaneWaypoint), "Selected Waypoint");
    for (UINT id : {ID_UNDO_ALL, ID_EDIT_UNDO, ID_EDIT_REDO, ID_GROUP_NEW, 32777u, 32791u, 32810u, ID_EDIT_MODE,
                    32821u, 32822u, ID_EDIT_CUT})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(ID_SHOW_ALL_PATHS));
    // The missions folder defaults to the start directory when the game's is missing.
    EXPECT_EQ(g_MissionDirectory, dir_.str());
}

TEST_F(EditorAppTest, CommandLineMissionOpensAfterTheWorldStartedWithItsTheater) {
    const std::string path = SavedMission("pacific", 6);
    InitWorldDatabase();  // nothing of the saving above stays loaded
    app_.m_args = {path};
    ASSERT_TRUE(Start());
    ASSERT_EQ(app_.MainFrame()->MDIChildren().size(), 1u);
    EXPECT_EQ(g_LoadedTerrainName, "terhtpac.btf");
    EXPECT_EQ(g_TerrainLoadResult, 0);
    // The world holds the mission's theater: its fields are there under their names.
    EXPECT_EQ(ODT_GetNumAirfields(), 3);
    EXPECT_STREQ(ODT_GetAirfieldName(kFieldAllied), "Henderson");
    // Its terrain is open in the terrain library (a start of the world after the open would
    // have closed it).
    int32_t view = -1;
    ASSERT_NE(g_World, nullptr);
    EXPECT_EQ(TRNL_CreateView(&view, g_World->terrain), TRNL_OK);
    TRNL_DestroyView(&view);
    EXPECT_EQ(app_.MainFrame()->GetWindowText(), "Skyrend Mission Editor - pacific");
    EXPECT_EQ(app_.RecentFiles().Paths().front(), path);
}

TEST_F(EditorAppTest, CommandLineMissionThatCannotBeReadEndsTheStart) {
    app_.m_args = {Path("missing.msn")};
    EXPECT_FALSE(Start());
    started_ = true;
    ASSERT_FALSE(ui_.MessageBoxes().empty());
    EXPECT_NE(ui_.MessageBoxes().back().text.find("Loading File"), std::string::npos);
}

TEST_F(EditorAppTest, LanguageChoice) {
    dir_.Write("twresdeu.dll", "128\tMissionseditor\n");
    dir_.Write("twresfra.dll", "128\tEditeur de missions\n");
    struct Case {
        int32_t profile;
        int result;
        const char* language;
        const char* title;
    } cases[] = {
        {1036, 0, "fra", "Editeur de missions"},  // French asked for: its catalogue
        {1040, 1, "enu", "Skyrend Mission Editor"},  // Italian is not in the table
        {1034, 1, "enu", "Skyrend Mission Editor"},  // no Spanish catalogue
        {1033, 0, "enu", "Skyrend Mission Editor"},
    };
    for (const Case& c : cases) {
        CEditorApp app;
        app.m_startDirectory = dir_.str();
        g_StartDirectory = dir_.str();
        EditorProfile().WriteProfileInt("Language", "Active", c.profile);
        EXPECT_EQ(app.SelectLanguage(), c.result) << c.profile;
        EXPECT_EQ(app.Language(), c.language) << c.profile;
        EXPECT_EQ(EditorString(128), c.title) << c.profile;
        EXPECT_EQ(app.Languages(), (std::vector<uint32_t>{1033, 1031, 1036}));
        platform::SetResourceModule(platform::kOwnResources);
    }
    // One catalogue per run: with French loaded, German is kept for the next start.
    CEditorApp app;
    g_StartDirectory = dir_.str();
    app.FindLanguageLibraries();
    EXPECT_EQ(app.SetLanguage(1036), 0);
    EXPECT_EQ(app.SetLanguage(1031), 2);
    EXPECT_EQ(app.Language(), "fra");
    EXPECT_EQ(Profile("Language", "Active"), "1031");
    EXPECT_EQ(app.SetLanguage(1033), 0);
    EXPECT_EQ(EditorString(128), "Skyrend Mission Editor");
}

TEST_F(EditorAppTest, RecentMissionsKeepTheFourNewestInTheProfile) {
    CRecentFileList list;
    for (const char* p : {"/m/a.msn", "/m/b.msn", "/m/c.msn", "/m/d.msn", "/m/e.msn", "/m/c.msn"}) list.Add(p);
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{"/m/c.msn", "/m/e.msn", "/m/d.msn", "/m/b.msn"}));
    CRecentFileList again;
    again.Read();
    EXPECT_EQ(again.Paths(), list.Paths());
    EXPECT_EQ(Profile("Recent File List", "File1"), "/m/c.msn");
    again.Remove("/m/e.msn");
    EXPECT_EQ(Profile("Recent File List", "File4"), "(none)");
}

TEST_F(EditorAppTest, ViewOptionsAreWrittenAtOnceAndReadAtTheNextStart) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_ShowAllPaths, 0);
    Command(ID_SHOW_ALL_PATHS);
    EXPECT_EQ(g_ShowAllPaths, 1);
    EXPECT_EQ(Profile("View", "ShowAllPaths"), "1");
    Command(ID_LABEL_ALL_FACILITIES);
    EXPECT_EQ(Profile("View", "LabelAllFacilities"), "0");
    CCmdUI state(ID_SHOW_ALL_PATHS);
    app_.MainFrame()->OnUpdateCmdUI(state);
    EXPECT_EQ(state.m_nCheck, 1);
    app_.ExitInstance();
    g_ShowAllPaths = 0;
    g_LabelAllFacilities = 1;
    CEditorApp next;
    next.m_startDirectory = dir_.str();
    ASSERT_TRUE(next.InitInstance());
    EXPECT_EQ(g_ShowAllPaths, 1);
    EXPECT_EQ(g_LabelAllFacilities, 0);
    next.ExitInstance();
    started_ = false;
}

TEST_F(EditorAppTest, NewMissionWindowGivesTheMissionMenuAndItsEnabling) {
    ASSERT_TRUE(Start());
    ui_.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        ui_.Type(dlg, 1112, "Sweep");
        ui_.Click(dlg, IDOK);
    });
    Command(ID_FILE_NEW);
    CMainFrame* frame = app_.MainFrame();
    ASSERT_EQ(frame->MDIChildren().size(), 1u);
    EXPECT_GT(frame->GetMenuBar().Items().size(), 3u);
    EXPECT_EQ(frame->GetWindowText(), "Skyrend Mission Editor - Sweep");
    EXPECT_TRUE(Enabled(ID_GROUP_NEW));
    EXPECT_FALSE(Enabled(32777));     // the only group is never deleted
    EXPECT_FALSE(Enabled(ID_UNDO_ALL));  // never saved: nothing to go back to
    EXPECT_TRUE(Enabled(ID_EDIT_MODE));
    // A disabled command does nothing, whichever way it comes.
    CMsnView* view = frame->ActiveView();
    Command(32777);
    EXPECT_EQ(view->GroupCount(), 1);
    Command(ID_GROUP_NEW);
    EXPECT_EQ(view->GroupCount(), 2);
    EXPECT_EQ(view->GetEditMode(), kEditStartingPoint);
    // Ctrl+W (a key the menu names) toggles adding waypoints, through the accelerator table.
    ui::SetKeyDown(VK_CONTROL, true);
    frame->SendMessage(WM_KEYDOWN, 'W', 0);
    EXPECT_EQ(view->GetEditMode(), kEditAddWaypoints);
    frame->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    ui::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(view->GetEditMode(), kEditSelect);
    EXPECT_NE(frame->StatusBar().GetPaneText(kPaneGroup), "");
    // Closing the modified mission asks first; No drops it.
    ui_.AnswerMessageBox(IDNO);
    Command(ID_FILE_CLOSE);
    ui_.Pump();
    EXPECT_TRUE(frame->MDIChildren().empty());
    EXPECT_EQ(frame->GetMenuBar().Items().size(), 3u);
}

TEST_F(EditorAppTest, ToolbarCarriesTheCommandsWithTipsAndTheirState) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app_.MainFrame();
    std::vector<UINT> ids;
    for (const ToolButton& b : frame->GetToolBar()) {
        ids.push_back(b.id);
        if (b.id) {
            EXPECT_FALSE(b.tip.empty()) << b.id;
        }
    }
    const std::vector<UINT> toolbar128 = {57600, 57601, 57603, 0,     57635, 57634, 57637, 0,
                                          32779, 32776, 32806, 0,     32810, 32807, 32811, 0,
                                          32812, 32813, 32814, 32815, 0,     57664, 57669};
    EXPECT_EQ(ids, toolbar128);
    // No mission: only what needs none is enabled.
    EXPECT_TRUE(frame->IsToolButtonEnabled(ID_FILE_NEW));
    EXPECT_TRUE(frame->IsToolButtonEnabled(ID_APP_ABOUT));
    for (UINT id : {ID_FILE_SAVE, ID_EDIT_CUT, 32779u, ID_GROUP_NEW, ID_PLAN_NEW, ID_EDIT_MODE})
        EXPECT_FALSE(frame->IsToolButtonEnabled(id)) << id;
    // A mission: the mode buttons are down while their mode is on.
    ui_.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        ui_.Type(dlg, 1112, "Sweep");
        ui_.Click(dlg, IDOK);
    });
    Command(ID_FILE_NEW);
    EXPECT_TRUE(frame->IsToolButtonEnabled(ID_GROUP_NEW));
    EXPECT_FALSE(frame->IsToolButtonEnabled(ID_EDIT_PASTE));
    EXPECT_TRUE(frame->IsToolButtonChecked(ID_EDIT_MODE));
    Command(ID_PLAN_NEW);
    EXPECT_TRUE(frame->IsToolButtonChecked(ID_PLAN_NEW));
    EXPECT_FALSE(frame->IsToolButtonChecked(ID_EDIT_MODE));
    // The pointer over a button: the message pane says what it does, then "Ready" again.
    frame->SendMessage(WM_SETMESSAGESTRING, ID_PRIMARY_TARGET, 0);
    EXPECT_EQ(frame->StatusBar().GetPaneText(kPaneMessage), "Choose the primary target with the mouse");
    frame->SendMessage(WM_SETMESSAGESTRING, 0, 0);
    EXPECT_EQ(frame->StatusBar().GetPaneText(kPaneMessage), "Ready");
    // View, Toolbar hides and shows it, with its check mark.
    EXPECT_TRUE(frame->IsToolBarVisible());
    Command(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame->IsToolBarVisible());
    CCmdUI state(ID_VIEW_TOOLBAR);
    frame->OnUpdateCmdUI(state);
    EXPECT_EQ(state.m_nCheck, 0);
    Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(frame->IsToolBarVisible());
}

TEST_F(EditorAppTest, StatusPanesOfTheSelectionTakeAThirdOfTheBarEachWhenTheFrameIsSized) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app_.MainFrame();
    for (int width : {900, 1500, 301}) {
        frame->SendMessage(WM_SIZE, 0, MAKELPARAM(width, 600));
        const RECT group = frame->StatusBar().GetItemRect(kPaneGroup);
        const RECT waypoint = frame->StatusBar().GetItemRect(kPaneWaypoint);
        EXPECT_EQ(group.right - group.left, width / 3) << width;
        EXPECT_EQ(waypoint.right - waypoint.left, width / 3) << width;
        EXPECT_EQ(waypoint.right, width) << width;
    }
}

TEST_F(EditorAppTest, CtrlPPrintsTheMissionAsOnePageThroughThePrintDialog) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app_.MainFrame();
    const auto ctrlP = [&] {
        ui::SetKeyDown(VK_CONTROL, true);
        frame->SendMessage(WM_KEYDOWN, 'P', 0);
        ui::SetKeyDown(VK_CONTROL, false);
    };
    ctrlP();  // no mission: nothing to print
    EXPECT_TRUE(ui_.PrintDialogs().empty());
    const std::string path = SavedMission("Coast Patrol", 0);
    ASSERT_NE(app_.OpenDocumentFile(path), nullptr);
    ui_.AnswerPrintDialog(std::nullopt);  // cancelled
    ctrlP();
    EXPECT_EQ(ui_.PrintDialogs().size(), 1u);
    EXPECT_TRUE(ui_.PrintedDocuments().empty());
    ui_.AnswerPrintDialog(ui::PrinterChoice{"PDF", 2480, 3508, 1});
    ctrlP();
    ASSERT_EQ(ui_.PrintedDocuments().size(), 1u);
    EXPECT_EQ(ui_.PrintedDocuments()[0].name, "Coast Patrol");
    ASSERT_EQ(ui_.PrintedDocuments()[0].pages.size(), 1u);
    EXPECT_TRUE(ui_.PrintedDocuments()[0].pages[0].images.empty());  // the view draws nothing
    EXPECT_TRUE(ui_.MessageBoxes().empty());
}

TEST_F(EditorAppTest, MissionsDroppedOnTheFrameOpenEachInItsWindow) {
    const std::string europe = SavedMission("europe", 0);
    const std::string pacific = SavedMission("pacific", 6);
    ASSERT_TRUE(Start());
    app_.MainFrame()->OnDropFiles({europe, pacific, europe});
    ASSERT_EQ(app_.MainFrame()->MDIChildren().size(), 2u);
    CMsnDoc* doc = nullptr;
    ASSERT_TRUE(app_.MainFrame()->GetActiveMission(&doc, nullptr));
    EXPECT_EQ(doc->GetKeptPath(), europe);  // open already: brought up again
}

TEST_F(EditorAppTest, EachWindowEditsAgainstItsOwnTheater) {
    const std::string europe = SavedMission("europe", 0);
    const std::string pacific = SavedMission("pacific", 6);
    ASSERT_TRUE(Start());
    CMsnDoc* first = app_.OpenDocumentFile(europe);
    CMsnDoc* second = app_.OpenDocumentFile(pacific);
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(ODT_GetAirfieldName(kFieldAllied), "Henderson");
    static_cast<CMDIChildWnd*>(first->GetFrame())->ActivateFrame();
    EXPECT_EQ(CMsnDoc::WorldOwner(), first);
    EXPECT_STREQ(ODT_GetAirfieldName(kFieldAllied), "Tangmere");
    // Opening a mission that is open already brings its window up.
    EXPECT_EQ(app_.OpenDocumentFile(pacific), second);
    EXPECT_EQ(app_.MainFrame()->MDIChildren().size(), 2u);
    EXPECT_STREQ(ODT_GetAirfieldName(kFieldAllied), "Henderson");
}

}  // namespace
