// The editor's main frame and the frame of each mission window. The main frame carries the
// menus (128 with no mission open, 129 with one), the toolbar, the status bar with the
// selected group's and the selected waypoint's panes (a third of its width each), and the View options of the map; it routes the editing
// commands to the active mission window's view. The frame keeps no mission state.
#pragma once

#include <string>

#include "platform/ui/mdi_frame.h"

class CMsnDoc;
class CMsnView;

// Status bar panes: the message pane, the group pane and the waypoint pane.
inline constexpr int kPaneMessage = 0;
inline constexpr int kPaneGroup = 1;
inline constexpr int kPaneWaypoint = 2;

// Commands of the frame.
inline constexpr UINT ID_UNDO_ALL = 32775;
inline constexpr UINT ID_SHOW_ALL_PATHS = 32828;
inline constexpr UINT ID_LABEL_ALL_FACILITIES = 32829;
inline constexpr UINT ID_FULL_FACILITY_NAMES = 32830;
inline constexpr UINT ID_FILE_NEW_CAMPAIGN = 32831;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_HELP_CONTENTS = 57667;
inline constexpr UINT ID_FILE_MRU_FIRST = 57616;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the frame at the screen's top left as large as the screen, with its menu and
    // status bar, lists the insignia pictures and reads the View options.
    bool Create();

    // The active mission window's document and view; false when none is active.
    bool GetActiveMission(CMsnDoc** doc, CMsnView** view) const;
    CMsnView* ActiveView() const;

    // Shows the selection of the active mission in the status bar (and the title).
    void UpdateStatus();
    // The recent files shown in the File menu (newest first), for the menu.
    void SetRecentFiles(const std::vector<std::string>& paths);

    CStatusBar& StatusBar() { return m_status; }
    // Missions dropped on the frame open, each in its window.
    void OnDropFiles(const std::vector<std::string>& paths) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnActiveChildChanged() override;

private:
    void BuildMenus();
    void OnUndoAll();
    void OnUndo();
    void OnRedo();
    void OnToggleView(UINT id);
    void OnStatusBar();
    void OnToolBar();
    void OnContextHelp();
    void LayOutPanes();
    void OnHelpContents();
    void OnExit();
    void OnUpdateMission(CCmdUI& ui);
    void OnUpdateView(CCmdUI& ui);

    CStatusBar m_status;
    std::vector<std::string> m_recent;
    // 0: menu 128 (no window), 1: menu 129 (a mission window), 2: menu 130 (a campaign window).
    int MenuKind() const;
    int m_menuKind = 0;
};

extern CMainFrame* g_pMainFrame;

// The frame of a mission window: its first activation shows it maximized; the mission
// view writes its caption (the mission's title).
class CChildFrame : public CMDIChildWnd {
public:
    void ActivateFrame(int cmdShow = -1) override;
    bool WasActivated() const { return m_activated; }

private:
    bool m_activated = false;
};
