// The clickable outlines of the front end's pictures: polygon regions with an even-odd
// point test, the hot-spot record and what firing it does, the label object that holds a
// hot spot's outline at design and at screen size with its tooltip window, the tooltip
// window itself and the right-button menu every front-end window shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/draw.h"
#include "platform/ui/tool_window.h"
#include "platform/ui/wnd.h"

class CBaseRoom;

// ---- Regions ----

class CPolyRegion {
public:
    CPolyRegion() = default;
    CPolyRegion(const CPolyRegion& other) = default;
    CPolyRegion& operator=(const CPolyRegion& other) = default;

    // One ring (left, top), (right, top), (right, bottom), (left, bottom); the bounds are
    // the rectangle.
    bool SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool SetRect(const RECT& r) { return SetRect(r.left, r.top, r.right, r.bottom); }
    bool SetPoints(const POINT* points, int32_t count);
    bool SetRings(const POINT* points, const int32_t* ringSizes, int32_t ringCount);

    bool GetBounds(RECT* r) const {
        *r = m_bounds;
        return true;
    }
    const RECT& Bounds() const { return m_bounds; }
    POINT GetPoint(int32_t index) const { return m_points[static_cast<size_t>(index)]; }
    int32_t GetPointCount() const { return m_nPoints; }
    int32_t GetRingCount() const { return m_nRings; }
    const std::vector<int32_t>& RingSizes() const { return m_ringSizes; }
    const std::vector<POINT>& Points() const { return m_points; }

    bool PtInRegion(int32_t x, int32_t y) const;
    bool PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    // Whether the edge (x1, y1)-(x2, y2) crosses the ray going up from (x, y).
    static bool EdgeCrosses(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

private:
    void ComputeBounds();

    std::vector<POINT> m_points;
    std::vector<int32_t> m_ringSizes;
    int32_t m_nRings = 0;
    int32_t m_nPoints = 0;
    RECT m_bounds{};
};

// A new region of one ring through the points, for a hot spot to own.
template <size_t N>
CPolyRegion* NewPolyRegion(const POINT (&pts)[N]) {
    auto* r = new CPolyRegion;
    r->SetPoints(pts, static_cast<int32_t>(N));
    return r;
}

// A new region of rings through the points, ringSizes[i] points each, for a hot spot to own.
template <size_t N, size_t R>
CPolyRegion* NewRingRegion(const POINT (&pts)[N], const int32_t (&ringSizes)[R]) {
    auto* r = new CPolyRegion;
    r->SetRings(pts, ringSizes, static_cast<int32_t>(R));
    return r;
}

// ---- Tooltip window ----

// The pale-yellow label of a hot spot. A pop-up floating over the window it labels (its
// owner), in screen coordinates, never taking the focus; it shows over its placement
// rectangle (owner client coordinates) after the user's delay, at once while Alt is held or
// when tooltips show all the time, and passes mouse clicks through to the owner.
class CTooltipWnd : public CToolWnd {
public:
    static constexpr UINT_PTR kDelayTimer = 3;
    static constexpr gfx::Rgb kBackground = 0xFFFF80;

    CTooltipWnd(CWnd* owner, const std::string& text, HCURSOR cursor);
    ~CTooltipWnd() override;

    void Place(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Show();
    void Hide();

    const std::string& GetText() const { return m_text; }
    bool IsDelayPending() const { return m_delayTimer != 0; }
    POINT GetAnchor() const { return m_anchor; }
    HCURSOR GetCursorHandle() const { return m_hCursor; }
    const gfx::Font& GetFont() const { return m_font; }

    // Renders the tip (also what WM_PAINT paints).
    std::unique_ptr<gfx::Canvas32> Render() const;

protected:
    // Shown now, and sized about a point (centre, or top left).
    void ShowNow();
    void SizeAround(POINT centre, bool topLeft);
    POINT m_anchor{};
    UINT_PTR m_delayTimer = 0;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT PassThrough(UINT msg, WPARAM w, LPARAM l);
    void OnTimer(UINT_PTR id) override;

    CWnd* m_pOwner;
    std::string m_text;
    HCURSOR m_hCursor;
    gfx::Font m_font;
    int32_t m_nMargin = 3;
    std::unique_ptr<RECT> m_pPlacement;
};

// ---- Hot-spot labels ----

class CHotSpotTip {
public:
    CHotSpotTip() = default;
    virtual ~CHotSpotTip();
    CHotSpotTip(const CHotSpotTip&) = delete;
    CHotSpotTip& operator=(const CHotSpotTip&) = delete;

    // The outline in design coordinates, from a point table (kept, not owned) or a region
    // (owned).
    void SetDesignPoints(const POINT* points, int32_t count);
    void SetDesignRegion(CPolyRegion* region);
    void SetTip(CWnd* owner, const std::string& text, HCURSOR cursor);
    void ShowTip();
    void HideTip();
    void DestroyTip();
    bool HitTest(int32_t x, int32_t y) const;
    // Rebuilds the screen outline from the design outline, each coordinate multiplied by
    // its factor and truncated toward zero.
    void Scale(double fx, double fy);

    const CPolyRegion* GetRegion() const { return m_pRegion.get(); }
    const CPolyRegion* GetDesignRegion() const { return m_pDesignRegion.get(); }
    CTooltipWnd* GetTooltip() const { return m_pTooltip.get(); }
    HCURSOR GetCursor() const { return m_hCursor; }
    bool IsEnabled() const { return m_bEnabled; }
    // The design outline's bounds.
    RECT DesignBounds() const;

private:
    const POINT* m_pDesignPoints = nullptr;
    std::unique_ptr<CPolyRegion> m_pDesignRegion;
    int32_t m_nPoints = 0;
    std::unique_ptr<CPolyRegion> m_pRegion;
    bool m_bEnabled = false;
    HCURSOR m_hCursor = 0;
    std::unique_ptr<CTooltipWnd> m_pTooltip;
};

// A hot-spot action with the mouse flags and point.
using HotSpotCallback = void (*)(int32_t flags, int32_t x, int32_t y);

struct CHotSpot {
    const char* m_pRoomName = nullptr;
    UINT m_nTextId = 0;
    HotSpotCallback m_pCallback = nullptr;
    UINT m_nCommandId = 0;
    std::unique_ptr<CHotSpotTip> m_pTip;
    int32_t m_bDisabled = 0;

    // Goes to the room, else calls the callback, else sends the command to the front-end
    // view; nothing when none is set.
    void Fire(int32_t flags, int32_t x, int32_t y);
};

// ---- The room popup menu ----

// Popup menus being tracked; cursor handlers leave the cursor alone while it is above 0.
extern int32_t g_MenuDepth;

class CArenaMenu : public CMenu {
public:
    virtual void AppendText(UINT flags, UINT id, const std::string& text) { AppendMenu(flags, id, text); }
    virtual void AppendStringId(UINT flags, UINT id, UINT stringId) { AppendMenu(flags, id, LoadString(stringId)); }
    // Appends the standard items and shows the menu 10 pixels above (x, y).
    UINT Track(UINT flags, int x, int y, CWnd* owner, const RECT* exclude = nullptr);

private:
    static std::string LoadString(UINT id);
};

// Whether the online front end's arena room is current (it is not part of the program
// yet; the online front end installs the answer).
bool IsArenaRoomCurrent();
void SetArenaRoomQuery(bool (*query)());
