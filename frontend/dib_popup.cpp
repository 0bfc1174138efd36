/*
 * Runs floating picture windows whose behaviour is bound message by message in the constructor.
 * Create makes the window, and the creation message loads the picture and cursor. A click on a hot
 * spot comes back as a posted WM_COMMAND, which hides or ends the popup or goes on to OnCommand. A
 * press in the drag area starts a drag that moves only an outline until EndDrag moves the window
 * itself. Which labels show depends on the tooltip settings in g_User and on g_bShowAllLabels,
 * which every popup shares.
 */
#include "frontend/dib_popup.h"

#include <algorithm>
#include <vector>

#include "core/user.h"
#include "frontend/dib_view.h"
#include "frontend/room.h"
#include "platform/base/string_table.h"

namespace {

// The popups that exist, so that one under the pointer can quiet the others' labels.
// (Never freed: a popup held by a global may go at exit after the list would have.)
std::vector<CDibPopupWnd*>& LivePopups() {
    static auto* popups = new std::vector<CDibPopupWnd*>;
    return *popups;
}

}  // namespace

CDibPopupWnd::CDibPopupWnd() {
    LivePopups().push_back(this);
    // Runs when the window is created, not during construction, so a derived class's InitPicture
    // is the one called.
    BindMessage(WM_CREATE, [this](WPARAM, LPARAM) -> LRESULT {
        InitPicture();
        return 0;
    });
    BindMessage(WM_MOUSEMOVE, &CDibPopupWnd::OnMouseMove);
    BindMessage(WM_LBUTTONDOWN, &CDibPopupWnd::OnLButtonDown);
    BindMessage(WM_LBUTTONUP, &CDibPopupWnd::OnLButtonUp);
    // This message carries no pointer position, so it is read from the screen and converted before
    // the hit tests. Returning 1 says the cursor has been set; 0 leaves it to the default.
    BindMessage(WM_SETCURSOR, [this](WPARAM, LPARAM) -> LRESULT {
        QuietLabelsBelow();
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(&p);
        for (auto& s : m_HotSpots)
            if (s.tip->HitTest(p.x, p.y)) {
                ::SetCursor(m_hCursor);
                return 1;
            }
        return 0;
    });
    BindMessage(WM_SYSKEYDOWN, [this](WPARAM key, LPARAM) -> LRESULT {
        // A held Alt repeats this message; testing the flag means the labels are updated only at
        // the first press.
        if (key == VK_MENU && !g_bShowAllLabels) {
            g_bShowAllLabels = 1;
            UpdateHotSpotTips();
        }
        return 0;
    });
    BindMessage(WM_SYSKEYUP, [this](WPARAM key, LPARAM flags) -> LRESULT {
        // Bit 13 of the upper word is bit 29 of the flags, set while Alt is down. So the labels go
        // back when Alt is released, and also when another key is released with Alt still held.
        if (key == VK_MENU || ((flags >> 16) & 0x2000)) {
            g_bShowAllLabels = 0;
            UpdateHotSpotTips();
        }
        return 0;
    });
    BindMessage(WM_CHAR, [this](WPARAM ch, LPARAM) -> LRESULT {
        // Esc (27) takes the same posted route as a Cancel button, so a modal loop ends with it
        // too.
        if (ch == 27) PostMessage(WM_COMMAND, IDCANCEL, 0);
        return 0;
    });
    BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
        if (m_strPicture.empty()) return 0;
        RECT r{0, 0, m_Picture.GetWidth(), m_Picture.GetHeight()};
        m_Picture.Paint(*this, r, r, 1);
        return 0;
    });
    // Claims the background as erased, so nothing is cleared before the picture is painted over
    // it.
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    BindMessage(WM_SHOWWINDOW, &CDibPopupWnd::OnShowWindow);
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        m_visible = false;
        // The spots go before EndDrag, whose label updates then run over an empty list. False
        // means that the window is not moved.
        m_HotSpots.clear();
        if (m_bDragging) EndDrag(false);
        return 0;
    });
    BindMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) -> LRESULT {
        const int id = LOWORD(w);
        if (id == IDOK) HidePopup();
        else if (id == IDCANCEL) EndPopup();
        else OnCommand(w, l);
        // The popup is hidden first, then the loop ends with 1 for OK or 2 for Cancel. Other
        // commands leave the loop running.
        if (IsInModalLoop() && (id == IDOK || id == IDCANCEL)) EndModalLoop(id == IDOK ? 1 : 2);
        return 0;
    });
}

CDibPopupWnd::~CDibPopupWnd() {
    auto& popups = LivePopups();
    // Off the list first, so that no other popup can reach this one through QuietLabelsBelow while
    // it is being destroyed.
    popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
    m_HotSpots.clear();
    if (IsWindow()) DestroyWindow();
}

LRESULT CDibPopupWnd::OnShowWindow(WPARAM show, LPARAM) {
    for (auto& s : m_HotSpots) {
        if (show) s.tip->ShowTip();
        else s.tip->HideTip();
    }
    // Shown under a pointer that has not moved (a row clicked brings its orders up over
    // it): the window takes the labels as if the pointer had come onto it.
    if (show) {
        POINT p;
        RECT r;
        GetCursorPos(&p);
        GetWindowRect(&r);
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) QuietLabelsBelow();
    }
    return 0;
}

void CDibPopupWnd::QuietLabelsBelow() {
    // The pointer over this window: the room's labels below give way to it, and so do the
    // labels of the other popups (one below would lie over this window's buttons), unless
    // Alt asks for every label.
    if (g_bShowAllLabels) return;
    if (g_pCurrentRoom) g_pCurrentRoom->HideHotSpotTips();
    for (CDibPopupWnd* other : LivePopups())
        if (other != this) other->HideHotSpotTips();
}

int CDibPopupWnd::Create(const DibPopupParams& p) {
    // The name must be stored before CreateWnd, since InitPicture loads the picture by it during
    // creation.
    m_strPicture = p.picture;
    m_bDragging = false;
    // An empty area means the window cannot be dragged, so the area has to be set after this
    // reset.
    m_rcDragArea = RECT{};
    m_rcDragLast = RECT{};
    m_rcDrag = RECT{p.left, p.top, p.right, p.bottom};
    CWnd* parent = p.parent ? p.parent : static_cast<CWnd*>(GetFrontEndView());
    const bool visible = (p.style & WS_VISIBLE) != 0;
    CreateWnd(parent, "", RECT{p.left, p.top, p.right, p.bottom}, visible);
    if (visible) OnShowWindow(1, 0);  // made visible: shown as by ShowWindow
    return 1;
}

int CDibPopupWnd::InitPicture() {
    if (!m_strPicture.empty()) m_Picture.Load(m_strPicture);
    m_hCursor = LoadCursor(kCursorHotSpot);
    if (!m_hCursor) m_hCursor = LoadStandardCursor(IDC_HAND);
    return 1;
}

void CDibPopupWnd::HidePopup() {
    ShowWindow(SW_HIDE);
    if (m_bDragging) EndDrag(false);
}

// By default ending only hides: the window and its hot spots stay and can be shown again.
void CDibPopupWnd::EndPopup() { HidePopup(); }

// Returns the new spot's index, good until WM_DESTROY clears the list. Where regions overlap, a
// click goes to the spot added first.
int CDibPopupWnd::AddHotSpot(CPolyRegion* region, UINT textId, UINT command) {
    Spot s;
    s.tip = std::make_unique<CHotSpotTip>();
    s.tip->SetDesignRegion(region);
    s.tip->SetTip(this, LoadString(textId), m_hCursor);
    s.command = command;
    m_HotSpots.push_back(std::move(s));
    return static_cast<int>(m_HotSpots.size()) - 1;
}

void CDibPopupWnd::HideHotSpotTips() {
    for (auto& s : m_HotSpots) s.tip->HideTip();
}

void CDibPopupWnd::UpdateHotSpotTips(const POINT* pt) {
    ++m_nTipUpdates;
    POINT p{};
    if (pt) {
        p = *pt;
    } else {
        GetCursorPos(&p);
        ScreenToClient(&p);
    }
    const bool always = g_User.GetTooltipsAlways() != 0, enabled = g_User.GetTooltipsEnabled() != 0;
    for (auto& s : m_HotSpots) {
        // "Always" wins over everything. Otherwise tips must be enabled, and then Alt shows them
        // all while the pointer shows just those it is over.
        if (always || (enabled && (g_bShowAllLabels || s.tip->HitTest(p.x, p.y)))) s.tip->ShowTip();
        else s.tip->HideTip();
    }
}

void CDibPopupWnd::DrawFrame(const RECT& r, const RECT* last) {
    // The frame floats over the parent and this window alike, in screen coordinates.
    CWnd* owner = GetParent() ? GetParent() : this;
    if (!m_pDragFrame) m_pDragFrame = std::make_unique<CDragFrame>(owner);
    m_pDragFrame->DrawDragRect(r, SIZE{3, 3}, last, SIZE{3, 3});
}

LRESULT CDibPopupWnd::OnMouseMove(WPARAM, LPARAM l) {
    if (m_bDragging) {
        POINT c;
        // The frame is in screen coordinates, so the step is taken from the screen cursor and not
        // from the message. A pointer going from (100, 100) to (110, 95) shifts a frame at left
        // 200, top 50 to 210, 45.
        GetCursorPos(&c);
        m_rcDragLast = m_rcDrag;
        const int dx = c.x - m_ptLast.x, dy = c.y - m_ptLast.y;
        m_rcDrag = RECT{m_rcDrag.left + dx, m_rcDrag.top + dy, m_rcDrag.right + dx, m_rcDrag.bottom + dy};
        const bool hadLast = m_rcDragLast.right > m_rcDragLast.left;
        DrawFrame(m_rcDrag, hadLast ? &m_rcDragLast : nullptr);
        m_ptLast = c;
        return 0;
    }
    const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    UpdateHotSpotTips(&p);
    return 0;
}

LRESULT CDibPopupWnd::OnLButtonDown(WPARAM, LPARAM l) {
    const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    for (auto& s : m_HotSpots) {
        if (!s.tip->HitTest(p.x, p.y)) continue;
        s.tip->HideTip();
        // Posted rather than handled here: a command that destroys the window would clear
        // m_HotSpots while this loop is still on it.
        PostMessage(WM_COMMAND, s.command, static_cast<LPARAM>(GetSafeHwnd()));
        return 0;
    }
    const RECT& a = m_rcDragArea;
    // Hot spots come first, so one inside the drag area still takes its click. Right and bottom
    // are exclusive: an area from 0 to 100 takes x = 99 but not 100.
    if (a.right > a.left && a.bottom > a.top && p.x >= a.left && p.x < a.right && p.y >= a.top && p.y < a.bottom) {
        m_bDragging = true;
        GetCursorPos(&m_ptLast);
        // The window rectangle on the screen.
        RECT w{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
        ClientToScreen(&w);
        m_rcDrag = w;
        m_rcDragLast = RECT{};
        // With the capture, moves and the button's release still arrive when the pointer leaves
        // the window.
        SetCapture();
    }
    return 0;
}

LRESULT CDibPopupWnd::OnLButtonUp(WPARAM, LPARAM) {
    if (m_bDragging) EndDrag(true);
    return 0;
}

// Called with true when the button is released, and with false when the window is hidden or
// destroyed during a drag, which drops the outline and leaves the window's place alone.
void CDibPopupWnd::EndDrag(bool move) {
    ReleaseCapture();
    const bool labels = g_User.GetTooltipsAlways() || g_bShowAllLabels;
    const int always = g_User.GetTooltipsAlways(), enabled = g_User.GetTooltipsEnabled();
    const int32_t showAll = g_bShowAllLabels;
    // With all three settings at zero the update hides every label, so none is up while the window
    // moves. The saved values are put back at the end.
    if (labels) {
        g_User.SetTooltipsAlways(0);
        g_User.SetTooltipsEnabled(0);
        g_bShowAllLabels = 0;
        UpdateHotSpotTips();
    }
    // Erase the last frame drawn.
    if (m_pDragFrame) m_pDragFrame->Hide();
    if (move && IsWindow()) {
        m_nMoveAlways = g_User.GetTooltipsAlways();
        m_nMoveEnabled = g_User.GetTooltipsEnabled();
        POINT o{0, 0};
        if (CWnd* parent = GetParent()) parent->ClientToScreen(&o);
        // m_rcDrag is on the screen but a child is placed in its parent's coordinates. With the
        // parent's origin at (50, 30), a frame at (210, 90) puts the window at (160, 60).
        MoveWindow(RECT{m_rcDrag.left - o.x, m_rcDrag.top - o.y, m_rcDrag.right - o.x, m_rcDrag.bottom - o.y}, true);
    }
    m_bDragging = false;
    if (labels) {
        g_User.SetTooltipsAlways(always);
        g_User.SetTooltipsEnabled(enabled);
        g_bShowAllLabels = showAll;
        UpdateHotSpotTips();
    }
}
