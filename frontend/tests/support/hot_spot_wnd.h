#pragma once
// A child window over a rectangle of its parent that labels it with a tooltip on hover and
// reports clicks: the test rooms' hot spot, with which the tests drive the label window
// (CTooltipWnd) as a pointer meets it. The game's rooms need no window of their own for a
// hot spot: they hit-test their hot spots' regions in the view and show the same labels.

#include <functional>
#include <memory>
#include <string>

#include "frontend/hot_spots.h"
#include "platform/ui/wnd.h"

// The label of a hot-spot window that follows the mouse: shown by a point, not over a
// placement.
class CPointTipWnd : public CTooltipWnd {
public:
    using CTooltipWnd::CTooltipWnd;
    // The tip at (32, 32) from the point (owner client coordinates). Shown at once with Alt
    // held or without a delay, else after it; the "all the time" setting is not asked.
    void ShowAt(POINT pt);
};

class CHotSpotWnd : public CWnd {
public:
    static constexpr UINT_PTR kHoverTimer = 8555;
    // The style bit that shows the window at once (the only style it heeds).
    static constexpr DWORD kStyleVisible = 0x10000000;
    using ClickFn = std::function<void(CHotSpotWnd*)>;

    CHotSpotWnd();
    ~CHotSpotWnd() override;

    // rect in the parent's client coordinates; it becomes the design rectangle.
    bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The label (owned by this window) and the click callback.
    void SetTip(const std::string& text, ClickFn callback);
    // Moves the window to the design rectangle scaled by (fx, fy), truncated toward zero.
    void Scale(float fx, float fy);
    // The cursor's place inside the window in whole percent of its size; false when the
    // window has no width or height.
    bool GetCursorPercent(int32_t* px, int32_t* py) const;
    // After the mouse moved over the window: hides the tip and forgets the press once the
    // cursor is no longer over it.
    void CheckCursorLeft();

    void SetFollowMouse(bool follow) { m_bFollowMouse = follow; }
    void SetDelay(UINT ms) { m_nDelay = ms; }
    void SetToggleTarget(int32_t* target) { m_pToggle = target; }
    void SetCursorHandle(HCURSOR cursor) { m_hCursor = cursor; }

    UINT GetId() const { return m_nId; }
    const RECT& GetDesignRect() const { return m_designRect; }
    CPointTipWnd* GetTooltip() const { return m_pTooltip.get(); }
    bool IsTipShown() const { return m_bTipShown; }
    bool IsPressStarted() const { return m_bPressStarted; }
    bool HasMouseMoved() const { return m_bMouseMoved; }

private:
    LRESULT OnMouseMove(WPARAM keys, LPARAM pos);
    LRESULT OnLButtonDown(WPARAM keys, LPARAM pos);
    LRESULT OnLButtonUp(WPARAM keys, LPARAM pos);
    LRESULT OnSetCursor(WPARAM w, LPARAM l);
    void OnTimer(UINT_PTR id) override;
    void ShowTipNow();
    void HideShownTip();
    // The shown tip moved, keeping its size, to 32 pixels right of and below a point of
    // this window (client coordinates).
    void FollowTip(POINT pt);

    CWnd* m_pParentWnd = nullptr;
    RECT m_designRect{};
    std::unique_ptr<CPointTipWnd> m_pTooltip;
    bool m_bTipShown = false;
    bool m_bFollowMouse = false;
    UINT m_nDelay = 1000;
    POINT m_lastPoint{};  // screen coordinates
    bool m_bButtonDown = false;
    bool m_bMouseMoved = false;
    bool m_bPressStarted = false;
    ClickFn m_callback;
    int32_t* m_pToggle = nullptr;
    HCURSOR m_hCursor = 0;
    UINT m_nId = 0;
};
