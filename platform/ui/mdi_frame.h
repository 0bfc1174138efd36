// Multiple-document frames in MFC's shape: a main frame with a menu bar and a status bar whose
// client area holds the document windows (MDI children), one of them active.
//
// The children fill the frame's client area above the status bar; the active one is shown
// and the others are hidden (each document window is shown maximized, as the toolkit's own
// tabbed document windows are). The Window menu lists the open document windows under the
// commands ID_MDI_FIRST_CHILD + n, and choosing one activates it.
//
// The toolbar along the top holds buttons for commands, each with the toolkit's own picture
// of its kind and a tip; a button's command goes where a menu's goes, and the button is
// enabled and checked as the command's update handler says (a disabled one does nothing).
// While the pointer is over a button the frame is told (WM_SETMESSAGESTRING with the
// command, 0 when it left) so that its status bar can describe the command.
//
// Commands (menu bar, toolbar, accelerators) reach the frame: the active child's view (and its
// document) gets them first, then the frame's own handlers. A command whose update handler
// says it is disabled does nothing, whichever way it came (a key bound in the menu text or
// in the accelerator table).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/doc_view.h"

class CMDIChildWnd;

// The pointer is over the toolbar button of the command wParam (0: over none any more).
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;

// A button of a frame's toolbar: its command (0 for a separator), the kind of picture the
// toolkit shows on it ("new", "open", "save", "cut", "copy", "paste", "first", "last",
// "back", "forward", "add", "folder", "find", "replace", "home", "edit", "about", "help"),
// and its tip.
struct ToolButton {
    UINT id = 0;
    std::string picture;
    std::string tip;
};

// The commands of the Window menu's list of document windows.
inline constexpr UINT ID_MDI_FIRST_CHILD = 0xFF00;
inline constexpr int kMaxMdiChildrenListed = 9;

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // The top-level frame window, created hidden.
    bool LoadFrame(const std::string& title, const RECT& rect);
    bool DestroyWindow() override;

    // The menu bar: popups at the top level. The toolkit shows it with the Window list.
    void SetMenuBar(const CMenu& menu);
    const CMenu& GetMenuBar() const { return m_menuBar; }
    // The menu bar as shown: with the Window list, and each command's enabled and check
    // state as the update handlers say now (an item whose handler set a check mark is
    // marked MF_CHECKABLE).
    CMenu ShownMenuBar();

    // The toolbar: its buttons, and whether it is shown (the View menu's Toolbar command).
    void SetToolBar(std::vector<ToolButton> buttons);
    const std::vector<ToolButton>& GetToolBar() const { return m_toolBar; }
    void ShowToolBar(bool shown);
    bool IsToolBarVisible() const { return m_toolBarShown && !m_toolBar.empty(); }
    // A toolbar button as the update handlers show it now: enabled, and checked when its
    // handler sets a check mark.
    bool IsToolButtonEnabled(UINT id);
    bool IsToolButtonChecked(UINT id);

    // The status bar along the bottom (created by the frame's owner), or null.
    void SetStatusBar(CStatusBar* bar) { m_statusBar = bar; RecalcLayout(); }
    CStatusBar* GetStatusBar() const { return m_statusBar; }

    CMDIChildWnd* MDIGetActive() const { return m_active; }
    const std::vector<CMDIChildWnd*>& MDIChildren() const { return m_children; }
    // Makes the child the active one (shown, the others hidden); null: none.
    void MDIActivate(CMDIChildWnd* child);
    // The area the document windows share, in client coordinates.
    RECT MDIClientRect() const;
    void RecalcLayout();

    // The title: the frame's own and " - " and the active document window's title.
    void UpdateFrameTitle();

    // Files dropped on the frame from the desktop, in the order given; the base ignores them.
    virtual void OnDropFiles(const std::vector<std::string>& /*paths*/) {}

    // Command routing and the command's state: the active view first, then the frame.
    bool RouteCommand(UINT id);
    bool OnUpdateCmdUI(CCmdUI& ui) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // The active document window changed (also to none).
    virtual void OnActiveChildChanged() {}

private:
    friend class CMDIChildWnd;
    void AddChild(CMDIChildWnd* child);
    void RemoveChild(CMDIChildWnd* child);
    void MenuChanged();

    CMenu m_menuBar;
    std::vector<ToolButton> m_toolBar;
    bool m_toolBarShown = true;
    CStatusBar* m_statusBar = nullptr;
    std::vector<CMDIChildWnd*> m_children;  // in the order they were opened
    CMDIChildWnd* m_active = nullptr;
    std::string m_baseTitle;
};

// A document window inside an MDI frame.
class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;
    // Created inside the MDI frame (the parent must be one).
    bool CreateFrame(CWnd* parent, bool visible) override;
    RECT FrameRect(CWnd* parent) const override;
    bool DestroyWindow() override;
    CMDIFrameWnd* GetMDIFrame() const { return m_frame; }
    // Shows the window as asked and makes it the active one.
    void ActivateFrame(int cmdShow = -1) override;
    void SetWindowText(const std::string& text) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CMDIFrameWnd* m_frame = nullptr;
};

// A menu item's flag in CMDIFrameWnd::ShownMenuBar: the item can carry a check mark.
inline constexpr UINT MF_CHECKABLE = 0x200;
