/*
 * Builds the editor's main window: its menu bars, toolbar, three-pane status bar and the handlers
 * behind the commands that belong to the frame itself. Most handlers start from GetActiveMission,
 * which finds the document and view of the active child window, or reports that there is none. A
 * change of the active child makes that document's world current, swaps the menu bar if another
 * kind of window is now in front, and rewrites the panes. View options live in globals that are
 * read from the profile in Create and written back on each toggle. WindowProc closes the loop by
 * refreshing the panes after each command.
 */
#include "editor/main_frame.h"

#include <filesystem>

#include "editor/editor_app.h"
#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "editor/cmp_view.h"
#include "editor/frame_status.h"
#include "editor/msn_doc.h"
#include "editor/msn_view.h"
#include "editor/undo_buffer.h"
#include "platform/base/files.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"

// Set by the constructor and cleared by the destructor, so it is null while no frame exists.
CMainFrame* g_pMainFrame = nullptr;

namespace {

// An item with id 0 becomes a separator and its text is never read, which is why the tables can
// pass nullptr there.
CMenu Popup(std::initializer_list<std::pair<UINT, const char*>> items) {
    CMenu m;
    m.CreatePopupMenu();
    for (const auto& [id, text] : items) {
        if (id == 0) m.AppendMenu(MF_SEPARATOR);
        else m.AppendMenu(MF_STRING, id, text);
    }
    return m;
}

// The File menu's recent missions: "&1 name" ... under the commands 57616 ...; a grayed
// "Recent File" while there is none.
void AppendRecent(CMenu& file, const std::vector<std::string>& recent) {
    if (recent.empty()) {
        file.AppendMenu(MF_STRING | MF_GRAYED, ID_FILE_MRU_FIRST, "Recent File");
        return;
    }
    // The command id is the first recent id plus the index, so the third path gets 57618 and the
    // text "&3 name". Only the file name is shown, so two paths with equal file names differ just
    // by their number. The list is not cut here: each path given gets an item.
    for (size_t i = 0; i < recent.size(); ++i)
        file.AppendMenu(MF_STRING, ID_FILE_MRU_FIRST + static_cast<UINT>(i),
                        "&" + std::to_string(i + 1) + " " + std::filesystem::path(recent[i]).filename().string());
}

CMenu HelpMenu() {
    return Popup({{ID_HELP_CONTENTS, "&Contents"},
                  {32773, "&Search for Help on..."},
                  {0, nullptr},
                  {ID_APP_ABOUT, "&About SR Mission Editor..."}});
}

// With `mission` false the menu offers only New, New Campaign, Open, the recent files and Exit.
// The campaign bar also passes true to get Close and the Save items.
CMenu FileMenu(bool mission, const std::vector<std::string>& recent) {
    CMenu file = Popup({{ID_FILE_NEW, "&New\tCtrl+N"}, {ID_FILE_NEW_CAMPAIGN, "New Ca&mpaign"},
                        {ID_FILE_OPEN, "&Open...\tCtrl+O"}});
    if (mission) {
        file.AppendMenu(MF_STRING, ID_FILE_CLOSE, "&Close");
        file.AppendMenu(MF_STRING, ID_FILE_SAVE, "&Save\tCtrl+S");
        file.AppendMenu(MF_STRING, ID_FILE_SAVE_AS, "Save &As...");
    }
    file.AppendMenu(MF_SEPARATOR);
    AppendRecent(file, recent);
    file.AppendMenu(MF_SEPARATOR);
    file.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    return file;
}

// Menu 130 of a campaign window.
CMenu CampaignBar(const std::vector<std::string>& recent) {
    CMenu bar;
    bar.CreatePopupMenu();
    bar.AppendMenu(MF_POPUP, FileMenu(true, recent), "&File");
    bar.AppendMenu(MF_POPUP, Popup({{ID_VIEW_TOOLBAR, "&Toolbar"}, {ID_VIEW_STATUS_BAR, "&Status Bar"}}), "&View");
    bar.AppendMenu(MF_POPUP, Popup({{ID_CAMPAIGN_PROPERTIES, "Campaign &Properties..."}}), "&Window");
    bar.AppendMenu(MF_POPUP, Popup({{ID_SAVED_STATE_ADD, "&Add"}, {ID_SAVED_STATE_REMOVE, "&Remove"}}), "&Saved States");
    bar.AppendMenu(MF_POPUP, HelpMenu(), "&Help");
    return bar;
}

// Without a mission the bar ends early with File, View and Help, and the short View menu leaves
// out the three map options.
CMenu Bar(bool mission, const std::vector<std::string>& recent) {
    CMenu bar;
    bar.CreatePopupMenu();
    bar.AppendMenu(MF_POPUP, FileMenu(mission, recent), "&File");
    if (!mission) {
        bar.AppendMenu(MF_POPUP, Popup({{ID_VIEW_TOOLBAR, "&Toolbar"}, {ID_VIEW_STATUS_BAR, "&Status Bar"}}), "&View");
        bar.AppendMenu(MF_POPUP, HelpMenu(), "&Help");
        return bar;
    }
    // Popup makes flat menus only, so the three Special submenus are appended afterwards. The
    // separator that closes this list is what parts them from Paste.
    CMenu edit = Popup({{ID_UNDO_ALL, "Undo &All"},
                        {0, nullptr},
                        {ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
                        {ID_EDIT_REDO, "&Redo\tCtrl+R"},
                        {0, nullptr},
                        {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
                        {ID_EDIT_COPY, "&Copy\tCtrl+C"},
                        {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
                        {0, nullptr}});
    edit.AppendMenu(MF_POPUP, Popup({{32816, "&Waypoint"}, {32817, "&Group"}}), "Cut &Special");
    edit.AppendMenu(MF_POPUP, Popup({{32818, "&Waypoint"}, {32823, "&Flight Path"}, {32820, "&Group"}}),
                    "C&opy Special");
    edit.AppendMenu(MF_POPUP, Popup({{32821, "&Insert"}, {32822, "&Replace"}}), "Paste Sp&ecial");
    bar.AppendMenu(MF_POPUP, edit, "&Edit");
    bar.AppendMenu(MF_POPUP,
                   Popup({{ID_VIEW_TOOLBAR, "&Toolbar"},
                          {ID_VIEW_STATUS_BAR, "&Status Bar"},
                          {0, nullptr},
                          {ID_SHOW_ALL_PATHS, "Show all &Paths"},
                          {ID_LABEL_ALL_FACILITIES, "Label All &Facilities"},
                          {ID_FULL_FACILITY_NAMES, "Use Full Facility &Names"}}),
                   "&View");
    bar.AppendMenu(MF_POPUP,
                   Popup({{ID_GROUP_NEW, "Ne&w\tCtrl+Shift+W"},
                          {32777, "&Delete"},
                          {32778, "Pr&operties...\tCtrl+Shift+O"},
                          {0, nullptr},
                          {32779, "&Previous\tCtrl+Shift+Left Arrow"},
                          {32806, "&Next\tCtrl+ShiftRight Arrow"}}),
                   "&Groups");
    bar.AppendMenu(MF_POPUP,
                   Popup({{ID_PLAN_NEW, "Ne&w\tCtrl+W"},
                          {32808, "&Delete"},
                          {32809, "Pr&operties...\tCtrl+O"},
                          {0, nullptr},
                          {32810, "&Previous Waypoint\tCtrl+Left Arrow"},
                          {32811, "&Next Waypoint\tCtrl+Right Arrow"},
                          {0, nullptr},
                          {ID_PRIMARY_TARGET, "Primary &Target\tCtrl+T"},
                          {ID_SECONDARY_TARGET, "Secondary Tar&get\tCtrl+G"},
                          {ID_STARTING_POINT, "St&arting Point\tCtrl+A"},
                          {ID_EDIT_MODE, "&Edit Mode\tCtrl+Esc"}}),
                   "Flight &Plan");
    bar.AppendMenu(MF_POPUP,
                   Popup({{57650, "&Cascade"},
                          {57649, "&Arrange Icons"},
                          {0, nullptr},
                          {32791, "&Mission Properties..."},
                          {32792, "&Group Properties..."},
                          {32793, "&Waypoint Properties..."},
                          {32794, "C&lose All"}}),
                   "&Window");
    bar.AppendMenu(MF_POPUP, HelpMenu(), "&Help");
    return bar;
}

// Toolbar 128: each button's command, picture and tip.
std::vector<ToolButton> EditorToolBar() {
    // The buttons reuse the menu's command ids, so a click runs the same handler as the menu item.
    // An empty entry has no command and stands between two groups of buttons.
    return {{ID_FILE_NEW, "new", "New"},
            {ID_FILE_OPEN, "open", "Open"},
            {ID_FILE_SAVE, "save", "Save"},
            {},
            {ID_EDIT_CUT, "cut", "Cut"},
            {ID_EDIT_COPY, "copy", "Copy"},
            {ID_EDIT_PASTE, "paste", "Paste"},
            {},
            {32779, "first", "Previous Group"},
            {ID_GROUP_NEW, "folder", "New Group"},
            {32806, "last", "Next Group"},
            {},
            {32810, "back", "Previous Waypoint"},
            {ID_PLAN_NEW, "add", "New Waypoint"},
            {32811, "forward", "Next Waypoint"},
            {},
            {ID_PRIMARY_TARGET, "find", "Primary Target"},
            {ID_SECONDARY_TARGET, "replace", "Secondary Target"},
            {ID_STARTING_POINT, "home", "Starting Point"},
            {ID_EDIT_MODE, "edit", "Edit Mode"},
            {},
            {ID_APP_ABOUT, "about", "About"},
            {ID_CONTEXT_HELP, "help", "Help"}};
}

// Gives the global behind a map option, or null for another command. Callers use the null to tell
// that the id is not an option.
int* ViewOption(UINT id) {
    switch (id) {
        case ID_SHOW_ALL_PATHS: return &g_ShowAllPaths;
        case ID_LABEL_ALL_FACILITIES: return &g_LabelAllFacilities;
        case ID_FULL_FACILITY_NAMES: return &g_UseFullFacilityNames;
        default: return nullptr;
    }
}

// These names must match the ones Create reads, or a saved option would not come back. Unknown ids
// fall into the default, so call it only with an id that ViewOption accepts.
const char* ViewOptionKey(UINT id) {
    switch (id) {
        case ID_SHOW_ALL_PATHS: return "ShowAllPaths";
        case ID_LABEL_ALL_FACILITIES: return "LabelAllFacilities";
        default: return "UseFullFacilityNames";
    }
}

}  // namespace

CMainFrame::CMainFrame() {
    g_pMainFrame = this;
    BindCommand(ID_UNDO_ALL, &CMainFrame::OnUndoAll);
    BindCommand(ID_EDIT_UNDO, &CMainFrame::OnUndo);
    BindCommand(ID_EDIT_REDO, &CMainFrame::OnRedo);
    // One handler serves the whole range and gets the id; an id in between that is no map option
    // is ignored by OnToggleView.
    BindCommandRange(ID_SHOW_ALL_PATHS, ID_FULL_FACILITY_NAMES, 0, &CMainFrame::OnToggleView);
    BindCommand(ID_VIEW_STATUS_BAR, &CMainFrame::OnStatusBar);
    BindCommand(ID_VIEW_TOOLBAR, &CMainFrame::OnToolBar);
    // Shift+F1 and the toolbar's help button: the help of what is active.
    BindCommand(ID_CONTEXT_HELP, &CMainFrame::OnContextHelp);
    BindCommand(ID_HELP_CONTENTS, &CMainFrame::OnHelpContents);
    BindCommand(ID_APP_EXIT, &CMainFrame::OnExit);
    // Commands of the mission menu with no active mission: disabled.
    for (UINT id : {ID_UNDO_ALL, ID_EDIT_UNDO, ID_EDIT_REDO, UINT(ID_FILE_CLOSE), ID_FILE_SAVE, ID_FILE_SAVE_AS})
        BindUpdate(static_cast<int>(id), &CMainFrame::OnUpdateMission);
    // The group, flight plan and special edit commands are numbered within this span, so a new one
    // numbered inside it gets its state from OnUpdateMission without a line of its own.
    for (UINT id = 32776; id <= 32823; ++id) BindUpdate(static_cast<int>(id), &CMainFrame::OnUpdateMission);
    // 32773, 57649 and 57650 lie outside the span above and have to be named here.
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 32773u, 32794u, 57650u, 57649u})
        BindUpdate(static_cast<int>(id), &CMainFrame::OnUpdateMission);
    for (UINT id : {ID_SHOW_ALL_PATHS, ID_LABEL_ALL_FACILITIES, ID_FULL_FACILITY_NAMES, ID_VIEW_STATUS_BAR, ID_VIEW_TOOLBAR})
        BindUpdate(static_cast<int>(id), &CMainFrame::OnUpdateView);
}

// The window is destroyed here, while m_status and this class's overrides still exist; in a base
// destructor, messages would no longer reach this WindowProc.
CMainFrame::~CMainFrame() {
    DestroyWindow();
    g_InsigniaFiles.clear();
    // Cleared only if it still points here, so that destroying an older frame does not drop a
    // newer one.
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

// Returns false if the frame or the status bar can't be made. The options are loaded after both
// exist, and the menus and panes are filled last.
bool CMainFrame::Create() {
    int w = 1024, h = 768;
    ui::GetBackend().ScreenSize(&w, &h);
    // The frame takes the whole screen size. The panes below start from the same width: at 1024
    // the group and waypoint panes get 341 each, and below 480 they would stay at 160.
    if (!LoadFrame(EditorString(128), RECT{0, 0, w, h})) return false;
    // Three panes: the stretching message pane, the group pane and the waypoint pane.
    if (!m_status.Create(this, {0, std::max(160, w / 3), std::max(160, w / 3)}, 22)) return false;
    m_status.SetPaneText(kPaneMessage, EditorString(kIdleMessage));
    SetStatusBar(&m_status);
    SetToolBar(EditorToolBar());
    // Replaces the starting widths with thirds of the bar's real client width, which can differ
    // from the screen's.
    LayOutPanes();
    // The insignia pictures of the start directory.
    g_InsigniaFiles.clear();
    // With an error code, a start directory that can't be opened gives an empty loop instead of an
    // exception, and the insignia list stays empty.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(g_StartDirectory.empty() ? "." : g_StartDirectory, ec)) {
        // Only the file name is kept, without its directory.
        const std::string name = entry.path().filename().string();
        if (platform::MatchWildcard("ins*.dib", name)) g_InsigniaFiles.push_back(name);
    }
    const CWinAppProfile& profile = EditorProfile();
    // With nothing saved, paths start hidden while labels and full names start on. The comparison
    // turns any saved number other than zero into 1.
    g_ShowAllPaths = profile.GetProfileInt("View", "ShowAllPaths", 0) != 0;
    g_LabelAllFacilities = profile.GetProfileInt("View", "LabelAllFacilities", 1) != 0;
    g_UseFullFacilityNames = profile.GetProfileInt("View", "UseFullFacilityNames", 1) != 0;
    BuildMenus();
    UpdateStatus();
    return true;
}

// The recent files are part of the File menu, so the whole bar is built anew.
void CMainFrame::SetRecentFiles(const std::vector<std::string>& paths) {
    m_recent = paths;
    BuildMenus();
}

// 1 is a mission window, 2 a campaign window, and 0 no child or one of another kind. The mission
// test comes first and needs both the document and the view to be of the mission's types.
int CMainFrame::MenuKind() const {
    if (ActiveView()) return 1;
    CMDIChildWnd* child = MDIGetActive();
    return child && dynamic_cast<CCmpView*>(child->GetActiveView()) ? 2 : 0;
}

// The kind is remembered so that OnActiveChildChanged can tell whether the bar still fits.
void CMainFrame::BuildMenus() {
    m_menuKind = MenuKind();
    SetMenuBar(m_menuKind == 2 ? CampaignBar(m_recent) : Bar(m_menuKind == 1, m_recent));
}

// Either pointer may be null if the caller doesn't need it. Both are written only on success, so
// callers must preset them or check the result before use.
bool CMainFrame::GetActiveMission(CMsnDoc** doc, CMsnView** view) const {
    CMDIChildWnd* child = MDIGetActive();
    auto* d = child ? dynamic_cast<CMsnDoc*>(child->GetActiveDocument()) : nullptr;
    auto* v = child ? dynamic_cast<CMsnView*>(child->GetActiveView()) : nullptr;
    if (!d || !v) return false;
    if (doc) *doc = d;
    if (view) *view = v;
    return true;
}

CMsnView* CMainFrame::ActiveView() const {
    CMsnView* view = nullptr;
    return GetActiveMission(nullptr, &view) ? view : nullptr;
}

void CMainFrame::OnActiveChildChanged() {
    // Each window edits against its own theater.
    CMsnDoc* doc = nullptr;
    // Done before the panes are rewritten, so their texts are made with the right world in place.
    if (GetActiveMission(&doc, nullptr)) doc->MakeWorldCurrent();
    // Going from one mission to another leaves the kind at 1 and keeps the bar; going from a
    // mission to a campaign changes 1 to 2 and rebuilds it.
    if (m_menuKind != MenuKind()) BuildMenus();
    UpdateStatus();
}

void CMainFrame::UpdateStatus() {
    // Messages can lead here while the status bar doesn't exist, so this test has to stay first.
    if (!m_status.IsWindow()) return;
    CMsnView* view = ActiveView();
    std::string group, waypoint;
    if (!view) {
        group = EditorString(11446);
        waypoint = EditorString(11447);
    } else {
        const CMission& m = view->Mission();
        // A negative index means nothing is selected, and the pane is then given an empty text.
        if (view->GetCurrentGroup() >= 0)
            group = GroupStatusText(m, view->GetCurrentGroup(), view->GetCurrentVariation());
        if (view->GetCurrentWaypoint() >= 0)
            waypoint = WaypointStatusText(m, view->GetCurrentGroup(), view->GetCurrentVariation(),
                                          view->GetCurrentWaypoint());
    }
    m_status.SetPaneText(kPaneGroup, group);
    m_status.SetPaneText(kPaneWaypoint, waypoint);
}

void CMainFrame::OnUpdateMission(CCmdUI& state) {
    CMsnDoc* doc = nullptr;
    CMsnView* view = nullptr;
    const bool active = GetActiveMission(&doc, &view);
    switch (state.m_nID) {
        case ID_UNDO_ALL:
            // Undo All needs changes to drop and a kept path to reopen from. `active` is tested
            // first because `doc` is null without a mission.
            state.Enable(active && doc->IsModified() && !doc->GetKeptPath().empty());
            return;
        case ID_FILE_CLOSE:
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS:
            state.Enable(active);
            return;
        default:
            break;
    }
    // The other commands are judged by the view's selection rules elsewhere; a null view stands
    // for no active mission.
    UpdateMissionCommand(active ? view : nullptr, state);
}

void CMainFrame::OnUpdateView(CCmdUI& state) {
    // These commands work without a mission, so they are enabled in every window.
    state.Enable(true);
    if (state.m_nID == ID_VIEW_STATUS_BAR) state.SetCheck(m_status.IsWindow() && m_status.IsWindowVisible());
    else if (state.m_nID == ID_VIEW_TOOLBAR) state.SetCheck(IsToolBarVisible());
    else if (const int* flag = ViewOption(state.m_nID)) state.SetCheck(*flag != 0);
}

void CMainFrame::OnUndoAll() {
    CMsnDoc* doc = nullptr;
    CMsnView* view = nullptr;
    // The question is asked only when a mission is active, and declining it leaves everything as
    // it was.
    if (!GetActiveMission(&doc, &view) || !AskAreYouSure()) return;
    // The selection returns to variation 0 only if the document was really reopened; the sheets
    // and panes are refreshed either way.
    if (doc->ReopenSaved()) view->SelectVariation(0);
    view->RefreshSheets(0);
    UpdateStatus();
}

void CMainFrame::OnUndo() {
    // The undo buffer is one global object, not fetched from the active document.
    g_UndoBuffer.Undo();
    UpdateStatus();
}

void CMainFrame::OnRedo() {
    g_UndoBuffer.Redo();
    UpdateStatus();
}

void CMainFrame::OnToggleView(UINT id) {
    int* flag = ViewOption(id);
    if (!flag) return;
    *flag = *flag ? 0 : 1;
    // Only the active view is told of the change here, though the option is shared by all windows.
    if (CMsnView* view = ActiveView()) view->OnSelectionChanged();
    // Saved at once rather than on exit, so Create finds it at the next start.
    EditorProfile().WriteProfileInt("View", ViewOptionKey(id), *flag);
}

void CMainFrame::OnStatusBar() {
    if (!m_status.IsWindow()) return;
    m_status.ShowWindow(m_status.IsWindowVisible() ? SW_HIDE : SW_SHOW);
    // Hiding or showing the bar changes the room left for the child windows, so the frame is laid
    // out again.
    RecalcLayout();
}

// Dropped files are opened one by one in the order given, through the application object; if that
// is not a CEditorApp the drop is ignored.
void CMainFrame::OnDropFiles(const std::vector<std::string>& paths) {
    auto* app = dynamic_cast<CEditorApp*>(AfxGetApp());
    if (!app) return;
    for (const std::string& path : paths) app->OpenFile(path);
}

void CMainFrame::OnToolBar() { ShowToolBar(!IsToolBarVisible()); }

void CMainFrame::OnContextHelp() {
    // The help of the active mission window's map bar, else the contents.
    if (CMsnView* view = ActiveView()) view->SendMessage(WM_COMMAND, ID_HELP, 0);
    else EditorHelp(0);
}

// Run at creation and after each resize. A bar 1024 wide gives two panes of 341 and leaves 342 for
// the message pane, borders aside.
void CMainFrame::LayOutPanes() {
    if (!m_status.IsWindow()) return;
    RECT c{};
    m_status.GetClientRect(&c);
    // The group and the waypoint pane a third of the bar each; the message pane the rest.
    m_status.SetPaneWidth(kPaneGroup, c.right / 3);
    m_status.SetPaneWidth(kPaneWaypoint, c.right / 3);
}

void CMainFrame::OnHelpContents() { EditorHelp(0); }

// Goes through WM_CLOSE rather than destroying the window, so that the offers to save are made.
void CMainFrame::OnExit() { SendMessage(WM_CLOSE); }

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        // Every modified mission is offered for saving first; a Cancel keeps the program.
        for (CMDIChildWnd* child : MDIChildren())
            if (CDocument* doc = child->GetActiveDocument(); doc && !doc->SaveModified()) return 0;
        // Reached only after every open document has agreed; one refusal returns earlier with all
        // windows still open, though documents asked before it may already be saved.
        DestroyWindow();
        return 0;
    }
    // The command id doubles as the id of its help string; a wParam of 0 brings back the idle
    // message.
    if (msg == WM_SETMESSAGESTRING) {
        // The pointer over a toolbar button: the message pane says what its command does.
        m_status.SetPaneText(kPaneMessage, EditorString(wParam ? static_cast<unsigned>(wParam) : kIdleMessage));
        return 0;
    }
    // The base class goes first, so the command has run, or the bar has its new size, before the
    // panes are updated. An Exit command destroys the frame inside this call, so what follows
    // can't assume the status bar still exists.
    const LRESULT r = CMDIFrameWnd::WindowProc(msg, wParam, lParam);
    // Whatever a command did, the panes show the selection it left.
    if (msg == WM_COMMAND) UpdateStatus();
    // Size messages can arrive before the status bar is made; LayOutPanes then returns without
    // doing anything.
    if (msg == WM_SIZE) LayOutPanes();
    return r;
}

// ---- CChildFrame ----

void CChildFrame::ActivateFrame(int cmdShow) {
    // The first activation always shows the window maximized, as every document window is.
    if (!m_activated) cmdShow = SW_SHOWMAXIMIZED;
    // From the second activation on, the caller's cmdShow is passed through, so a window the user
    // has restored is not maximized again by this function.
    m_activated = true;
    CMDIChildWnd::ActivateFrame(cmdShow);
}
