/*
 * Turns mouse messages into hover labels and clicks for a window laid over part of its parent. A
 * move records the pointer in screen coordinates and arms the hover timer, whose tick shows the
 * tip only if the cursor still rests on that point. Pressing or releasing the button hides the
 * tip, and a release counts as a click only after a press here. The handlers do not notice the
 * pointer leaving: CheckCursorLeft has to be called for that.
 */
#include "frontend/tests/support/hot_spot_wnd.h"

#include "core/user.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/tool_window.h"

CHotSpotWnd::CHotSpotWnd() {
    BindMessage(WM_MOUSEMOVE, &CHotSpotWnd::OnMouseMove);
    BindMessage(WM_LBUTTONDOWN, &CHotSpotWnd::OnLButtonDown);
    BindMessage(WM_LBUTTONUP, &CHotSpotWnd::OnLButtonUp);
    BindMessage(WM_SETCURSOR, &CHotSpotWnd::OnSetCursor);
    // Nothing of its own is painted: the parent shows through.
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    BindMessage(WM_PAINT, [](WPARAM, LPARAM) -> LRESULT { return 0; });
}

CHotSpotWnd::~CHotSpotWnd() {
    if (IsWindow()) KillTimer(kHoverTimer);
    // The label is a child of this window: it goes first.
    if (m_pTooltip && m_pTooltip->IsWindow()) m_pTooltip->DestroyWindow();
    m_pTooltip.reset();
}

bool CHotSpotWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    m_designRect = rect;
    m_pParentWnd = parent;
    m_nId = id;
    return CreateWnd(parent, "", rect, (style & kStyleVisible) != 0);
}

void CHotSpotWnd::SetTip(const std::string& text, ClickFn callback) {
    if (m_pTooltip && m_pTooltip->IsWindow()) m_pTooltip->DestroyWindow();
    m_bTipShown = false;
    m_pTooltip = std::make_unique<CPointTipWnd>(this, text, m_hCursor);
    m_callback = std::move(callback);
}

void CHotSpotWnd::Scale(float fx, float fy) {
    // Scaling starts from the design rectangle, not the current one, so repeated calls do not
    // compound: an edge at 15 goes to 7 at 0.5 and back to 15 at 1.
    const RECT r{static_cast<int32_t>(m_designRect.left * fx), static_cast<int32_t>(m_designRect.top * fy),
                 static_cast<int32_t>(m_designRect.right * fx), static_cast<int32_t>(m_designRect.bottom * fy)};
    MoveWindow(r, false);
}

// A cursor 50 pixels into a width of 200 gives 25. Nothing clamps the result, so a cursor outside
// the window can give a negative value or one above 100.
bool CHotSpotWnd::GetCursorPercent(int32_t* px, int32_t* py) const {
    RECT r;
    GetWindowRect(&r);
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w == 0 || h == 0) return false;
    POINT c;
    GetCursorPos(&c);
    ScreenToClient(&c);
    *px = c.x * 100 / w;
    *py = c.y * 100 / h;
    return true;
}

void CHotSpotWnd::CheckCursorLeft() {
    if (!m_bMouseMoved) return;
    POINT c;
    GetCursorPos(&c);
    ScreenToClient(&c);
    RECT client;
    GetClientRect(&client);
    const bool inside = c.x >= client.left && c.x < client.right && c.y >= client.top && c.y < client.bottom;
    // Without a notion of the active window, the cursor over a window that shows is enough.
    if (inside && IsWindowVisible()) return;
    HideShownTip();
    m_bPressStarted = false;
    m_bMouseMoved = false;
}

void CHotSpotWnd::ShowTipNow() {
    if (!m_pTooltip) return;
    if (m_bFollowMouse) {
        POINT p = m_lastPoint;
        ScreenToClient(&p);
        m_pTooltip->ShowAt(p);
    } else {
        RECT client;
        GetClientRect(&client);
        m_pTooltip->Place(client.left, client.top, client.right, client.bottom);
        m_pTooltip->Show();
    }
    // Set even when ShowAt has only started its delay, so further moves reposition the tip instead
    // of asking for it again.
    m_bTipShown = true;
}

void CHotSpotWnd::FollowTip(POINT pt) {
    RECT r;
    m_pTooltip->GetWindowRect(&r);
    // A point at (10, 20) puts the tip's corner at (42, 52). A floating tip is placed in screen
    // coordinates, hence the conversion below.
    RECT to{pt.x + 32, pt.y + 32, pt.x + 32 + (r.right - r.left), pt.y + 32 + (r.bottom - r.top)};
    if (ui::IsFloating(m_pTooltip.get())) ClientToScreen(&to);
    m_pTooltip->MoveWindow(to, true);
}

void CHotSpotWnd::HideShownTip() {
    if (m_bTipShown && m_pTooltip) m_pTooltip->Hide();
    m_bTipShown = false;
}

LRESULT CHotSpotWnd::OnMouseMove(WPARAM keys, LPARAM pos) {
    m_bMouseMoved = true;
    m_bButtonDown = (keys & MK_LBUTTON) != 0;
    if (!m_pTooltip) return 0;
    POINT p{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    ClientToScreen(&p);
    m_lastPoint = p;
    if (!m_bTipShown) {
        if (m_nDelay > 0) SetTimer(kHoverTimer, m_nDelay);
        else ShowTipNow();
    } else if (m_bFollowMouse) {
        POINT c = p;
        ScreenToClient(&c);
        FollowTip(c);
    }
    return 0;
}

void CHotSpotWnd::OnTimer(UINT_PTR id) {
    if (id != kHoverTimer) return;
    // No tip appears while the main window is hidden or disabled, as it is under a modal dialog,
    // or while the button is held.
    CWnd* frame = AfxGetMainWnd();
    if (m_pTooltip && frame && frame->IsWindow() && frame->IsWindowEnabled() && frame->IsWindowVisible() &&
        !m_bButtonDown) {
        POINT c;
        GetCursorPos(&c);
        if (c.x == m_lastPoint.x && c.y == m_lastPoint.y && !m_bTipShown) ShowTipNow();
    }
    // The timer ends after one tick, whether or not the tip was shown; the next move arms it
    // again.
    KillTimer(kHoverTimer);
}

LRESULT CHotSpotWnd::OnLButtonDown(WPARAM, LPARAM) {
    m_bPressStarted = true;
    m_bButtonDown = true;
    HideShownTip();
    return 0;
}

LRESULT CHotSpotWnd::OnLButtonUp(WPARAM, LPARAM) {
    m_bButtonDown = false;
    HideShownTip();
    if (m_bPressStarted) {
        // The callback runs before the toggle flips, so it still sees the old value, and
        // IsPressStarted is still true during it.
        if (m_callback) m_callback(this);
        if (m_pToggle) *m_pToggle = !*m_pToggle;
        m_bPressStarted = false;
    }
    return 0;
}

LRESULT CHotSpotWnd::OnSetCursor(WPARAM w, LPARAM l) {
    if (m_hCursor) ::SetCursor(m_hCursor);
    return DefWindowProc(WM_SETCURSOR, w, l);
}

void CPointTipWnd::ShowAt(POINT pt) {
    if (IsWindowVisible()) return;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool enabled = g_User.GetTooltipsEnabled() != 0;
    const int32_t delay = g_User.GetTooltipDelay();
    if (!enabled && !alt) return;
    // A delay is already running: Alt or the always setting cuts it short and shows the tip now,
    // otherwise the wait goes on.
    if (m_delayTimer) {
        if (!alt && !g_User.GetTooltipsAlways()) return;
        KillTimer(m_delayTimer);
        m_delayTimer = 0;
        ShowNow();
        return;
    }
    SizeAround(POINT{pt.x + 32, pt.y + 32}, true);
    // The delay is in whole seconds, so 2 becomes 2000 ms; zero and negative values never reach
    // the unsigned cast.
    if (delay < 1 || alt) ShowNow();
    else m_delayTimer = SetTimer(kDelayTimer, static_cast<UINT>(delay) * 1000u);
    m_anchor = pt;
}
