/*
 * Turns areas of a room picture into clickable, labelled hot spots. CPolyRegion does the geometry,
 * and CHotSpotTip keeps a design shape, a scaled copy used for hit tests, and a tooltip placed
 * over the copy's bounds. The tooltip window handles its own delay and passes mouse messages on to
 * its owner, so it does not block the spot beneath it. CHotSpot::Fire carries out a spot's action,
 * and CArenaMenu adds the common entries to a context menu before showing it.
 */
#include "frontend/hot_spots.h"

#include <algorithm>
#include <cmath>

#include "core/system.h"
#include "core/user.h"
#include "frontend/room.h"
#include "platform/base/string_table.h"
#include "platform/ui/backend.h"
#include "platform/ui/doc_view.h"

// ---- CPolyRegion ----

void CPolyRegion::ComputeBounds() {
    if (m_points.empty()) {
        m_bounds = RECT{};
        return;
    }
    // Starts from the first vertex, not from zero, or a shape away from the origin would get
    // bounds reaching to 0.
    RECT b{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const POINT& p : m_points) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    m_bounds = b;
}

// Takes the corners as given, without sorting them. With left not below right, or top not below
// bottom, no point passes the bounds test.
bool CPolyRegion::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    m_ringSizes = {4};
    m_nRings = 1;
    m_nPoints = 4;
    m_bounds = RECT{left, top, right, bottom};
    return true;
}

bool CPolyRegion::SetPoints(const POINT* points, int32_t count) {
    count = std::max(0, count);
    m_points.assign(points, points + count);
    m_ringSizes = {count};
    m_nRings = 1;
    m_nPoints = count;
    ComputeBounds();
    return true;
}

// The points of all rings lie one after another in points, and ringSizes tells how many belong to
// each.
bool CPolyRegion::SetRings(const POINT* points, const int32_t* ringSizes, int32_t ringCount) {
    ringCount = std::max(0, ringCount);
    m_ringSizes.assign(ringSizes, ringSizes + ringCount);
    int32_t total = 0;
    for (int32_t& s : m_ringSizes) {
        // Clamps the stored size itself, so that the sizes still add up to the points copied: 4,
        // -1, 3 becomes 4, 0, 3 with 7 points. PtInRegion relies on this when it steps from ring
        // to ring.
        s = std::max(0, s);
        total += s;
    }
    m_nRings = ringCount;
    m_nPoints = total;
    m_points.assign(points, points + total);
    ComputeBounds();
    return true;
}

// Tells whether an edge crosses the column x above the point, that is at a smaller y. The caller
// makes sure that no vertex lies on that column, so the first two tests drop exactly the edges
// lying wholly to one side. Edges wholly below or wholly above are then settled without computing
// a height.
bool CPolyRegion::EdgeCrosses(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 < x && x2 < x) return false;
    if (x1 > x && x2 > x) return false;
    if (y1 > y && y2 > y) return false;
    if (y1 < y && y2 < y) return true;
    if (x1 == x2) return false;  // cannot happen after the nudge; no slope to take
    const float m = static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
    // Height of the edge at column x. For the edge (0,0) to (10,10) and the point (5,8) it is 5,
    // above the point, so it counts. The two parts are truncated separately: the edge (1,1) to
    // (5,3) at x 3 gives 1 + 0 = 1, where the exact height is 2. Joining them into one expression
    // would shift some outlines.
    const int32_t height = static_cast<int32_t>(static_cast<float>(x) * m) +
                           static_cast<int32_t>(static_cast<float>(y1) - static_cast<float>(x1) * m);
    // An edge running exactly through the point does not count as a crossing.
    return height < y;
}

// Even-odd test: counts the edges above the point over all rings. The bounds test before it is
// half-open, so the right and bottom limits are outside.
bool CPolyRegion::PtInRegion(int32_t x, int32_t y) const {
    if (m_nPoints <= 0) return false;
    if (!(m_bounds.left <= x && x < m_bounds.right && m_bounds.top <= y && y < m_bounds.bottom)) return false;
    // No vertex may lie on the test column.
    for (bool moved = true; moved;) {
        // Repeats until a whole pass moves nothing, because a step left can land on a vertex
        // already checked: with vertices at 9 and then 10, x 10 goes to 9 and then to 8. A point
        // on the left bound ends up left of the whole shape and so misses.
        moved = false;
        for (const POINT& p : m_points) {
            if (p.x == x) {
                --x;
                moved = true;
            }
        }
    }
    int crossings = 0;
    size_t start = 0;
    for (int32_t ring = 0; ring < m_nRings; ++ring) {
        const size_t n = static_cast<size_t>(m_ringSizes[static_cast<size_t>(ring)]);
        for (size_t k = 0; k < n; ++k) {
            const POINT& a = m_points[start + k];
            // The last vertex joins back to the first of the same ring, so rings need no repeated
            // closing point.
            const POINT& b = m_points[start + (k + 1 == n ? 0 : k + 1)];
            if (EdgeCrosses(x, y, a.x, a.y, b.x, b.y)) ++crossings;
        }
        start += n;
    }
    // Odd means inside. A ring within another cuts a hole: for two nested rectangles, a point
    // inside both has 2 crossings and is outside.
    return (crossings & 1) != 0;
}

// ---- CTooltipWnd ----

CTooltipWnd::CTooltipWnd(CWnd* owner, const std::string& text, HCURSOR cursor)
    : m_pOwner(owner), m_text(text), m_hCursor(cursor), m_font(gfx::Font::Points("Arial", 9)) {
    BindMessage(WM_PAINT, &CTooltipWnd::OnPaint);
    // Returning 1 reports the background as erased; Render fills the whole client area anyway.
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    // A label lies over its hot spot: the clicks on it, the right button's too (the room's
    // menu), are the room's.
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return PassThrough(msg, w, l); });
    BindMessage(WM_SETCURSOR, [this](WPARAM, LPARAM) -> LRESULT {
        if (m_hCursor) ::SetCursor(m_hCursor);
        return 1;
    });
    // If the popup cannot be created, a plain window without an owner is tried instead.
    if (!CreateTool(Kind::Popup, owner, "", RECT{0, 0, 0, 0}, false)) CreateWnd(nullptr, "", RECT{0, 0, 0, 0}, false);
}

CTooltipWnd::~CTooltipWnd() {
    if (m_delayTimer) KillTimer(m_delayTimer);
}

// Stores the hot spot's bounds, in the owner's client coordinates, for the next Show. A label
// already on screen does not move.
void CTooltipWnd::Place(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_pPlacement = std::make_unique<RECT>(RECT{left, top, right, bottom});
}

void CTooltipWnd::SizeAround(POINT at, bool topLeft) {
    const gfx::TextSize size = gfx::MeasureText(m_font, m_text, gfx::kTextCentre);
    const int32_t w = size.width + 2 * m_nMargin, h = size.height + 2 * m_nMargin;
    // The far edges are the near edges plus the full size, which keeps odd sizes whole: width 51
    // around x 100 gives 75 to 126, where adding half the width twice would lose a pixel.
    RECT r = topLeft ? RECT{at.x, at.y, at.x + w, at.y + h}
                     : RECT{at.x - w / 2, at.y - h / 2, at.x - w / 2 + w, at.y - h / 2 + h};
    // The tip floats on the screen; the point is in the owner's client coordinates.
    if (m_pOwner && ui::IsFloating(this)) m_pOwner->ClientToScreen(&r);
    MoveWindow(r, true);
}

void CTooltipWnd::ShowNow() {
    ShowWindow(SW_SHOWNOACTIVATE);
    Invalidate();
}

void CTooltipWnd::Show() {
    if (IsWindowVisible()) return;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool enabled = g_User.GetTooltipsEnabled() != 0;
    const bool always = g_User.GetTooltipsAlways() != 0;
    const int32_t delay = g_User.GetTooltipDelay();
    // Holding Alt shows a tip even when tips are disabled; the always setting alone does not.
    if (!enabled && !alt) return;
    // A call during the wait does not restart the delay. With Alt or the always setting it ends
    // the wait and shows the tip at once.
    if (m_delayTimer) {
        if (!alt && !always) return;
        KillTimer(m_delayTimer);
        m_delayTimer = 0;
        ShowNow();
        return;
    }
    RECT anchor;
    if (m_pPlacement) {
        anchor = *m_pPlacement;
    } else if (m_pOwner) {
        m_pOwner->GetClientRect(&anchor);
    } else {
        anchor = RECT{};
    }
    const POINT centre{(anchor.left + anchor.right) / 2, (anchor.top + anchor.bottom) / 2};
    SizeAround(centre, false);
    if (enabled || always || alt) {
        if (delay > 0 && !always && !alt) {
            // The setting is in seconds and the timer in milliseconds: 2 becomes 2000.
            m_delayTimer = SetTimer(kDelayTimer, static_cast<UINT>(delay) * 1000u);
        } else {
            ShowNow();
        }
    }
    // The anchor is the point PassThrough reports to the owner: the centre of the spot when the
    // tip is forced, otherwise the cursor position. For a delayed tip it is taken now, when the
    // wait begins, not when the label appears.
    if (alt || always) {
        m_anchor = centre;
    } else {
        POINT c;
        GetCursorPos(&c);
        if (m_pOwner) m_pOwner->ScreenToClient(&c);
        m_anchor = c;
    }
}

void CTooltipWnd::Hide() {
    // Stops a waiting tip as well, or it would still appear after it was hidden.
    if (m_delayTimer) {
        KillTimer(m_delayTimer);
        m_delayTimer = 0;
    }
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

void CTooltipWnd::OnTimer(UINT_PTR id) {
    if (id != kDelayTimer) return;
    // Window timers repeat, so this one is stopped at its first tick.
    KillTimer(id);
    m_delayTimer = 0;
    ShowNow();
}

std::unique_ptr<gfx::Canvas32> CTooltipWnd::Render() const {
    RECT c;
    GetClientRect(&c);
    auto canvas = std::make_unique<gfx::Canvas32>(c.right, c.bottom);
    canvas->Fill(gfx::Rect{0, 0, c.right, c.bottom}, kBackground);
    const gfx::TextMetrics tm = gfx::GetTextMetrics(m_font);
    // The text starts a little below the top edge: a descent of 4 gives 4 / 2 + 1 = 3 pixels.
    canvas->Text(m_font, m_text, gfx::Rect{0, tm.descent / 2 + 1, c.right, c.bottom}, 0x000000,
                 gfx::kTextCentre | gfx::kTextWordBreak);
    return canvas;
}

LRESULT CTooltipWnd::OnPaint(WPARAM, LPARAM) {
    auto canvas = Render();
    // The view only points at the canvas's pixels, so the canvas must live until the painting is
    // done.
    ui::ImageView view{canvas->Pixels(), canvas->Width(), canvas->Height(), canvas->Stride(),
                       canvas->CairoSurface()};
    ui::PaintImage(*this, 0, view, RECT{0, 0, canvas->Width(), canvas->Height()}, 0, 0);
    return 0;
}

// Sends a mouse message on to the owner in the owner's client coordinates. A placed tip reports
// its anchor instead of the real position, since the label can reach beyond its spot. Points
// outside the owner's client area are dropped.
LRESULT CTooltipWnd::PassThrough(UINT msg, WPARAM w, LPARAM l) {
    if (!m_pOwner) return 0;
    POINT p;
    if (m_pPlacement) {
        p = m_anchor;
    } else {
        // The event's point, from the tip's client area to the owner's.
        p = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ClientToScreen(&p);
        m_pOwner->ScreenToClient(&p);
    }
    RECT client;
    m_pOwner->GetClientRect(&client);
    if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom)
        return m_pOwner->SendMessage(msg, w, MAKELPARAM(p.x, p.y));
    return 0;
}

// ---- CHotSpotTip ----

CHotSpotTip::~CHotSpotTip() { DestroyTip(); }

// Keeps the pointer, not a copy: Scale and DesignBounds read the array again, so it must outlive
// this object. Until Scale is called, the region used for hits has design size.
void CHotSpotTip::SetDesignPoints(const POINT* points, int32_t count) {
    m_pDesignPoints = points;
    m_nPoints = count;
    m_pDesignRegion.reset();
    m_pRegion = std::make_unique<CPolyRegion>();
    m_pRegion->SetPoints(points, count);
}

// Takes ownership of the region, so the caller must not delete it. Null leaves an empty region
// that is never hit.
void CHotSpotTip::SetDesignRegion(CPolyRegion* region) {
    m_pDesignRegion.reset(region);
    m_pDesignPoints = nullptr;
    m_nPoints = region ? region->GetPointCount() : 0;
    m_pRegion = std::make_unique<CPolyRegion>(region ? *region : CPolyRegion());
}

RECT CHotSpotTip::DesignBounds() const {
    if (m_pDesignRegion) return m_pDesignRegion->Bounds();
    CPolyRegion r;
    if (m_pDesignPoints) r.SetPoints(m_pDesignPoints, m_nPoints);
    return r.Bounds();
}

// Also switches the spot on: HitTest fails until this has been called. Without an owner or a text
// no label is made, but the spot can still be clicked. Set the shape first, so that the label gets
// its bounds here.
void CHotSpotTip::SetTip(CWnd* owner, const std::string& text, HCURSOR cursor) {
    if (owner && !text.empty()) {
        m_pTooltip = std::make_unique<CTooltipWnd>(owner, text, cursor);
        if (m_pRegion) {
            const RECT& b = m_pRegion->Bounds();
            m_pTooltip->Place(b.left, b.top, b.right, b.bottom);
        }
    }
    m_hCursor = cursor;
    m_bEnabled = true;
}

void CHotSpotTip::ShowTip() {
    if (m_pTooltip) m_pTooltip->Show();
}

void CHotSpotTip::HideTip() {
    if (m_pTooltip) m_pTooltip->Hide();
}

// Switches the spot off as well, so HitTest fails from here on. Hide comes first because it also
// stops a waiting delay timer.
void CHotSpotTip::DestroyTip() {
    if (m_pTooltip) {
        m_pTooltip->Hide();
        if (m_pTooltip->IsWindow()) m_pTooltip->DestroyWindow();
        m_pTooltip.reset();
    }
    m_bEnabled = false;
}

bool CHotSpotTip::HitTest(int32_t x, int32_t y) const { return m_bEnabled && m_pRegion && m_pRegion->PtInRegion(x, y); }

// Scales from the design shape, never from the current region, so repeated calls do not add up:
// factor 0.5 twice still gives half size. Coordinates are truncated, for example 25 at 0.75 gives
// 18. Without a design shape the region becomes empty.
void CHotSpotTip::Scale(double fx, double fy) {
    std::vector<POINT> pts;
    std::vector<int32_t> rings;
    if (m_pDesignRegion) {
        pts = m_pDesignRegion->Points();
        rings = m_pDesignRegion->RingSizes();
    } else if (m_pDesignPoints) {
        pts.assign(m_pDesignPoints, m_pDesignPoints + m_nPoints);
        rings = {m_nPoints};
    }
    for (POINT& p : pts)
        p = POINT{static_cast<int32_t>(fx * p.x), static_cast<int32_t>(fy * p.y)};
    auto region = std::make_unique<CPolyRegion>();
    region->SetRings(pts.data(), rings.data(), static_cast<int32_t>(rings.size()));
    m_pRegion = std::move(region);
    // The label holds its own copy of the bounds, so it needs the new ones too.
    if (m_pTooltip) {
        const RECT& b = m_pRegion->Bounds();
        m_pTooltip->Place(b.left, b.top, b.right, b.bottom);
    }
}

// ---- CHotSpot ----

void CHotSpot::Fire(int32_t flags, int32_t x, int32_t y) {
    // The first action that is set wins: room name, then callback, then command. A spot with a
    // room name never runs its callback, even when there is no current room.
    if (m_pRoomName) {
        if (g_pCurrentRoom) g_pCurrentRoom->GoToRoom(m_pRoomName);
    } else if (m_pCallback) {
        m_pCallback(flags, x, y);
    } else if (m_nCommandId != 0) {
        if (CView* view = g_System.GetView()) view->SendMessage(WM_COMMAND, m_nCommandId, 0);
    }
}

// ---- CArenaMenu ----

int32_t g_MenuDepth = 0;

namespace {
bool (*g_arenaQuery)() = nullptr;
}

// False until a query has been set.
bool IsArenaRoomCurrent() { return g_arenaQuery && g_arenaQuery(); }
void SetArenaRoomQuery(bool (*query)()) { g_arenaQuery = query; }

// The leading colons pick the global function; without them this method would call itself.
std::string CArenaMenu::LoadString(UINT id) { return ::LoadString(id); }

// Adds the common entries to whatever the menu already holds, then shows it and returns the
// tracking result. The entries stay in the menu, so a second call on the same object would add
// them again.
UINT CArenaMenu::Track(UINT flags, int x, int y, CWnd* owner, const RECT* exclude) {
    if (GetMenuItemCount() > 0) AppendMenu(MF_SEPARATOR);
    CMenu setup;
    setup.CreatePopupMenu();
    setup.AppendMenu(MF_STRING, 80, LoadString(5365));
    setup.AppendMenu(MF_STRING, 82, LoadString(5366));
    setup.AppendMenu(MF_STRING, 81, LoadString(5368));
    AppendMenu(MF_POPUP, setup, LoadString(5369));
    if (g_User.GetTooltipsAlways()) AppendStringId(MF_STRING, 86, 5370);
    AppendStringId(MF_STRING, 87, 5371);
    AppendStringId(MF_STRING, ID_HELP, 5374);
    AppendStringId(MF_STRING, ID_APP_ABOUT, 5372);
    if (g_System.GetArenaNumber() > 0) AppendStringId(MF_STRING, 111, 5396);
    if (g_System.IsConnected() && IsArenaRoomCurrent()) AppendStringId(MF_STRING, 122, 5400);
    AppendStringId(MF_STRING, 85, 5373);
    // Counts the menus being tracked and is lowered again afterwards, so it is above 0 just while
    // one is open.
    ++g_MenuDepth;
    ::SetCursor(LoadStandardCursor(IDC_ARROW));
    // The menu opens 10 pixels above the given point: y 300 becomes 290. The submenu is part of it
    // and may be destroyed only after tracking ends.
    const UINT result = TrackPopupMenu(flags, x, y - 10, owner, exclude);
    setup.DestroyMenu();
    --g_MenuDepth;
    return result;
}
