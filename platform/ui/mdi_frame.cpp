/*
 * Runs a main frame whose document windows share one client area, with at most one active. Every
 * change of the active child goes through MDIActivate or RemoveChild, which keep m_active, window
 * visibility, the title and the menu in step. A command arrives as WM_COMMAND, is checked against
 * its update handler, then tried on the active view and last on the frame. The same update
 * handlers decide how menu items and tool buttons look. A closing child posts its handle to the
 * frame, which then closes the document. The frame only borrows its child pointers, so a child
 * must take itself off the list before it dies.
 */
#include "platform/ui/mdi_frame.h"

#include <algorithm>

#include "platform/ui/backend.h"

namespace {

// Posted to the frame by a document window that is to close: the document is closed from
// the frame, never from inside a handler of the window it destroys.
constexpr UINT kCloseChildMessage = 0x0221;  // WM_MDIDESTROY

// Drops each '&' so that a caption with a mnemonic can be compared: "&Window" becomes "Window".
std::string PlainText(const std::string& menuText) {
    std::string out;
    for (char c : menuText)
        if (c != '&') out += c;
    return out;
}

// A copy of the menu with each command's state from the owner's update handlers.
CMenu UpdatedCopy(const CMenu& in, CMDIFrameWnd& owner) {
    CMenu out;
    out.CreatePopupMenu();
    for (const CMenu::Item& item : in.Items()) {
        if (item.flags & MF_SEPARATOR) {
            out.AppendMenu(MF_SEPARATOR);
        } else if ((item.flags & MF_POPUP) && item.sub) {
            out.AppendMenu(MF_POPUP, UpdatedCopy(*item.sub, owner), item.text);
        } else {
            // The state bits are cleared first and rebuilt from the handler's answer, so a stale
            // grey or check mark in the stored menu cannot survive.
            UINT flags = item.flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED);
            CCmdUI state(item.id);
            if (owner.OnUpdateCmdUI(state)) {
                if (!state.m_bEnabled) flags |= MF_GRAYED;
                if (state.m_bCheckable) flags |= MF_CHECKABLE;
                if (state.m_nCheck) flags |= MF_CHECKED;
            } else {
                // With no handler for the command, the stored grey and disabled bits stand, but a
                // stored check mark is not carried over.
                flags |= item.flags & (MF_GRAYED | MF_DISABLED);
            }
            out.AppendMenu(flags, item.id, item.text);
        }
    }
    return out;
}

}  // namespace

// ---- CMDIFrameWnd ----

CMDIFrameWnd::CMDIFrameWnd() {}

// Virtual calls made from here stop at this class, so a derived OnActiveChildChanged is not
// reached. A derived class that needs those calls must destroy the window in its own destructor.
CMDIFrameWnd::~CMDIFrameWnd() { DestroyWindow(); }

bool CMDIFrameWnd::LoadFrame(const std::string& title, const RECT& rect) {
    m_baseTitle = title;
    return CreateWnd(nullptr, title, rect, false);
}

bool CMDIFrameWnd::DestroyWindow() {
    if (!IsWindow()) return false;
    // The documents go with their windows.
    while (!m_children.empty()) {
        // Each pass must take this child off m_children or the loop would not end.
        // CMDIChildWnd::DestroyWindow does so through RemoveChild. Going from the back avoids
        // shifting the remaining entries.
        CMDIChildWnd* child = m_children.back();
        if (CDocument* doc = child->GetActiveDocument()) {
            doc->OnCloseDocument();
        } else {
            child->DestroyWindow();
            // Does nothing if DestroyWindow already removed the child, since RemoveChild ignores a
            // pointer that it cannot find.
            RemoveChild(child);
        }
    }
    return CFrameWnd::DestroyWindow();
}

void CMDIFrameWnd::SetMenuBar(const CMenu& menu) {
    m_menuBar = menu;
    MenuChanged();
}

void CMDIFrameWnd::SetToolBar(std::vector<ToolButton> buttons) {
    m_toolBar = std::move(buttons);
    if (IsWindow()) ui::GetBackend().ToolBarChanged(*this);
}

void CMDIFrameWnd::ShowToolBar(bool shown) {
    if (m_toolBarShown == shown) return;
    m_toolBarShown = shown;
    if (IsWindow()) ui::GetBackend().ToolBarChanged(*this);
}

bool CMDIFrameWnd::IsToolButtonEnabled(UINT id) {
    CCmdUI state(id);
    // A command that no handler answers for counts as enabled, whereas IsToolButtonChecked needs a
    // handler's answer to report a check.
    return !OnUpdateCmdUI(state) || state.m_bEnabled;
}

bool CMDIFrameWnd::IsToolButtonChecked(UINT id) {
    CCmdUI state(id);
    return OnUpdateCmdUI(state) && state.m_nCheck != 0;
}

void CMDIFrameWnd::MenuChanged() {
    if (IsWindow()) ui::GetBackend().MenuBarChanged(*this);
}

CMenu CMDIFrameWnd::ShownMenuBar() {
    CMenu bar = UpdatedCopy(m_menuBar, *this);
    // The Window menu ends with the list of document windows, the active one checked.
    CMenu shown;
    shown.CreatePopupMenu();
    for (const CMenu::Item& item : bar.Items()) {
        // The list is added to a copy at display time, so m_menuBar stays as its owner set it and
        // the entries cannot pile up. The popup is recognised by its caption: renaming it would
        // lose the list.
        if ((item.flags & MF_POPUP) && item.sub && PlainText(item.text) == "Window" && !m_children.empty()) {
            CMenu window = *item.sub;
            window.AppendMenu(MF_SEPARATOR);
            for (size_t i = 0; i < m_children.size() && i < size_t(kMaxMdiChildrenListed); ++i) {
                const UINT flags = MF_CHECKABLE | (m_children[i] == m_active ? MF_CHECKED : 0);
                // The command's offset is the child's index, which RouteCommand turns back into a
                // child. The third child, index 2, gets 0xFF02 and a text starting "&3 ". Closing
                // a child shifts the later indexes, hence the MenuChanged call in RemoveChild.
                window.AppendMenu(flags, ID_MDI_FIRST_CHILD + i,
                                  "&" + std::to_string(i + 1) + " " + m_children[i]->GetWindowText());
            }
            shown.AppendMenu(MF_POPUP, window, item.text);
        } else if ((item.flags & MF_POPUP) && item.sub) {
            shown.AppendMenu(MF_POPUP, *item.sub, item.text);
        } else {
            shown.AppendMenu(item.flags, item.id, item.text);
        }
    }
    return shown;
}

RECT CMDIFrameWnd::MDIClientRect() const {
    RECT c{};
    GetClientRect(&c);
    if (m_statusBar && m_statusBar->IsWindow() && m_statusBar->IsWindowVisible()) {
        RECT s{};
        m_statusBar->GetClientRect(&s);
        // Only a visible status bar takes space: a client height of 600 with a bar of 20 leaves a
        // bottom of 580. The max keeps the height from going negative in a very small frame.
        c.bottom = std::max(c.top, c.bottom - s.bottom);
    }
    return c;
}

void CMDIFrameWnd::RecalcLayout() {
    if (!IsWindow()) return;
    RECT c{};
    GetClientRect(&c);
    if (m_statusBar && m_statusBar->IsWindow()) {
        RECT s{};
        m_statusBar->GetClientRect(&s);
        // A bar that has no height yet gets 20, so that it does not stay collapsed.
        const int h = s.bottom > 0 ? s.bottom : 20;
        m_statusBar->MoveWindow(RECT{0, c.bottom - h, c.right, c.bottom});
    }
    // Taken after the bar was moved, because MDIClientRect reads the bar's current height.
    const RECT area = MDIClientRect();
    for (CMDIChildWnd* child : m_children) {
        if (!child->IsWindow()) continue;
        child->MoveWindow(area);
        // This message makes the child's WindowProc fit its view to the new area. Hidden children
        // get it too, so they have the right size when they are activated.
        child->SendMessage(WM_SIZE, 0, MAKELPARAM(area.right - area.left, area.bottom - area.top));
    }
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* child) {
    m_children.push_back(child);
    MenuChanged();
}

void CMDIFrameWnd::RemoveChild(CMDIChildWnd* child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    const size_t index = static_cast<size_t>(it - m_children.begin());
    m_children.erase(it);
    if (m_active == child) {
        m_active = nullptr;
        // The window opened before it comes up, else the next one.
        if (!m_children.empty()) {
            // With A, B, C open and B active, B's index is 1 and A comes up; if A was active, B
            // has moved to index 0 and comes up. m_active is already null, so MDIActivate does not
            // return early, and it refreshes the title and menu itself.
            MDIActivate(m_children[index > 0 ? index - 1 : 0]);
            return;
        }
        UpdateFrameTitle();
        OnActiveChildChanged();
    }
    MenuChanged();
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child) {
    // A child that is not on the list is ignored, so m_active is either null or a member of
    // m_children.
    if (child && std::find(m_children.begin(), m_children.end(), child) == m_children.end()) return;
    if (child == m_active) return;
    // Set before any window is shown or hidden, so code run by those calls sees the new active
    // child, and a nested call for the same child returns at once.
    m_active = child;
    for (CMDIChildWnd* c : m_children)
        if (c != child && c->IsWindowVisible()) c->ShowWindow(SW_HIDE);
    if (child && !child->IsWindowVisible()) child->ShowWindow(SW_SHOW);
    UpdateFrameTitle();
    OnActiveChildChanged();
    MenuChanged();
}

void CMDIFrameWnd::UpdateFrameTitle() {
    std::string title = m_baseTitle;
    if (m_active && !m_active->GetWindowText().empty()) title += " - " + m_active->GetWindowText();
    // The text is set only when it differs, which spares the window a needless title change.
    if (IsWindow() && GetWindowText() != title) SetWindowText(title);
}

bool CMDIFrameWnd::OnUpdateCmdUI(CCmdUI& state) {
    if (m_active)
        if (CView* view = m_active->GetActiveView(); view && view->OnUpdateCmdUI(state)) return true;
    // The Window list commands have no handler of their own, so they are enabled here for as long
    // as a child with that index exists.
    if (state.m_nID >= ID_MDI_FIRST_CHILD && state.m_nID < ID_MDI_FIRST_CHILD + m_children.size()) {
        state.Enable(true);
        return true;
    }
    return CWnd::OnUpdateCmdUI(state);
}

bool CMDIFrameWnd::RouteCommand(UINT id) {
    // A disabled command does nothing, whichever key or menu sent it.
    CCmdUI state(id);
    if (OnUpdateCmdUI(state) && !state.m_bEnabled) return false;
    if (id >= ID_MDI_FIRST_CHILD && id < ID_MDI_FIRST_CHILD + m_children.size()) {
        MDIActivate(m_children[id - ID_MDI_FIRST_CHILD]);
        return true;
    }
    if (m_active)
        if (CView* view = m_active->GetActiveView(); view && view->OnCmdMsg(id, 0)) return true;
    return CWnd::OnCommand(MAKEWPARAM(id, 0), 0);
}

LRESULT CMDIFrameWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            // Both values are zero for a menu or accelerator style command. Notifications from
            // controls carry a code or a handle and go on to the base class.
            if (HIWORD(wParam) == 0 && lParam == 0) {
                RouteCommand(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_SIZE: {
            const LRESULT r = CFrameWnd::WindowProc(msg, wParam, lParam);
            // The toolkit sized the frame: the client rectangle follows it.
            const int w = LOWORD(lParam), h = HIWORD(lParam);
            // A zero width or height, as when minimized, leaves the last real rectangle in place.
            if (w > 0 && h > 0) m_rect.right = m_rect.left + w, m_rect.bottom = m_rect.top + h;
            RecalcLayout();
            return r;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (ui::TranslateAccelerator(*this, msg, wParam)) return 0;
            break;
        case kCloseChildMessage:
            for (CMDIChildWnd* child : m_children) {
                if (child->GetSafeHwnd() != static_cast<HWND>(wParam)) continue;
                if (CDocument* doc = child->GetActiveDocument()) doc->OnCloseDocument();
                else child->DestroyWindow();
                // Leaving the loop at once is necessary: closing the child erases it from
                // m_children, which invalidates the loop's iterator.
                break;
            }
            return 0;
        default:
            break;
    }
    return CFrameWnd::WindowProc(msg, wParam, lParam);
}

// ---- CMDIChildWnd ----

CMDIChildWnd::CMDIChildWnd() {}

CMDIChildWnd::~CMDIChildWnd() {
    // m_frame is already null after DestroyWindow, so this acts only for a child deleted without
    // it, and keeps the frame from holding a dangling pointer.
    if (m_frame) m_frame->RemoveChild(this);
}

RECT CMDIChildWnd::FrameRect(CWnd* parent) const {
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(parent)) return frame->MDIClientRect();
    return CFrameWnd::FrameRect(parent);
}

bool CMDIChildWnd::CreateFrame(CWnd* parent, bool visible) {
    // Set before the base creates the window, so overrides called meanwhile can see the frame. The
    // child joins the list only after success, and until then MDIActivate ignores it.
    m_frame = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!CFrameWnd::CreateFrame(parent, visible)) {
        m_frame = nullptr;
        return false;
    }
    if (m_frame) m_frame->AddChild(this);
    return true;
}

bool CMDIChildWnd::DestroyWindow() {
    CMDIFrameWnd* frame = m_frame;
    // Cleared first, so nothing that runs during the destruction reports to the frame again.
    // RemoveChild then brings up a neighbour before this window goes.
    m_frame = nullptr;
    if (frame) frame->RemoveChild(this);
    return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::ActivateFrame(int) {
    if (m_frame) m_frame->MDIActivate(this);
    else ShowWindow(SW_SHOW);
}

void CMDIChildWnd::SetWindowText(const std::string& text) {
    CFrameWnd::SetWindowText(text);
    if (m_frame) {
        if (m_frame->MDIGetActive() == this) m_frame->UpdateFrameTitle();
        // Needed for inactive children too, because the Window menu lists their titles as well.
        m_frame->MenuChanged();
    }
}

LRESULT CMDIChildWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE: {
            CDocument* doc = GetActiveDocument();
            // SaveModified returning false keeps the window open.
            if (doc && !doc->SaveModified()) return 0;
            // The handle is sent, not the pointer: if the child is gone when the message arrives,
            // the frame's search just finds no match.
            if (m_frame) m_frame->PostMessage(kCloseChildMessage, GetSafeHwnd(), 0);
            else DestroyWindow();
            return 0;
        }
        default:
            break;
    }
    const LRESULT r = CFrameWnd::WindowProc(msg, wParam, lParam);
    if (msg == WM_SIZE) {
        // The view covers the whole window.
        RECT c{};
        GetClientRect(&c);
        if (CView* view = GetActiveView(); view && view->IsWindow()) {
            view->MoveWindow(c);
            view->SendMessage(WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
        }
    }
    return r;
}
