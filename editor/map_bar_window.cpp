/*
 * Shows the mission map inside the editor window and turns mouse, button and timer messages into
 * map edits and view changes. The pane passes its mouse events to the shared input logic, whose
 * notices come back to the bar, are converted to map units and go on to CMapControlBar, which
 * edits the mission. The six buttons send codes that start or stop a repeating scroll or zoom.
 * Changes to the view or the selection end in Redraw, which marks the picture stale; MapPixels
 * rebuilds it at the next paint. Create must run before the windows can be laid out or painted.
 */
#include "editor/map_bar_window.h"

#include <algorithm>
#include <cstdlib>

#include "editor/editor_globals.h"
#include "editor/msn_doc.h"
#include "editor/msn_view.h"
#include "missions/mission.h"
#include "platform/ui/backend.h"
#include "render/palette_effects.h"
#include "screen/flight_frame.h"
#include "world/world_objects.h"

namespace {

// Colours of the map's palette: the other groups' paths, and the bar's own grey and ink.
constexpr uint8_t kOtherPathColour = 38;
// Unlike the palette index above, these are 0x00RRGGBB values that go straight into the 32-bit
// pictures given to Paint.
constexpr uint32_t kBarGrey = 0xC0C0C0;
constexpr uint32_t kButtonFace = 0xD4D0C8;
constexpr uint32_t kButtonInk = 0x202020;
// This timer runs on the pane, not on the bar, so its ticks arrive in CMapPaneWnd::OnTimer and
// cannot mix with the bar's repeat timers.
constexpr UINT_PTR kEdgeTimer = UINT_PTR(kMapEdgeTimerId);

const char* const kTooSmallText = "\r\nPlease increase window size\r\nto display Mission Map";

// Paints a whole picture at the window's corner. A buffer with fewer than w * h pixels is refused,
// because the image view is a bare pointer with a stride of w * 4 bytes and would be read past its
// end.
void Paint(CWnd& wnd, const std::vector<uint32_t>& pixels, int w, int h) {
    if (w <= 0 || h <= 0 || pixels.size() < size_t(w) * size_t(h)) return;
    const ui::ImageView image{pixels.data(), w, h, w * 4, nullptr};
    ui::PaintImage(wnd, 0, image, RECT{0, 0, w, h}, 0, 0);
}

// A line of 8-bit pixels, clipped to the picture.
void Line(std::vector<uint8_t>& px, int w, int h, int x0, int y0, int x1, int y1, uint8_t colour) {
    // Integer line stepping with dy kept negative, so err balances both axes. From (0,0) to (3,1),
    // dx is 3, dy is -1 and err starts at 2; the pixels set are (0,0), (1,0), (2,1) and (3,1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The count bounds the work when an end lies far outside the picture: at 400 x 300 the loop
    // takes at most 2808 steps. Points outside are stepped over without being written.
    for (int guard = 0; guard < 4 * (w + h) + 8; ++guard) {
        if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h) px[size_t(y0) * size_t(w) + size_t(x0)] = colour;
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the value from before either one changes err, so a single step can move
        // in x and y together.
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

}  // namespace

// ---- CMapPaneWnd ----

CMapPaneWnd::CMapPaneWnd(CMapBarWnd* bar) : m_bar(bar) {}

LRESULT CMapPaneWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The two halves are sign-extended, since a captured mouse can be left of or above the pane:
    // 0xFFFB must read as -5, not 65531.
    const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    BriefingMapInput& input = m_bar->m_input;
    switch (msg) {
        case WM_PAINT:
            m_bar->PaintMap();
            return 0;
        // The picture covers the pane, so erasing it first would add nothing but flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            // With the mouse captured, the button's release reaches the pane even when it happens
            // outside, and a drag cannot be left open.
            SetCapture();
            input.LButtonDown(x, y);
            return 0;
        case WM_MOUSEMOVE:
            input.MouseMove(x, y, (wParam & MK_RBUTTON) != 0);
            return 0;
        case WM_LBUTTONUP:
            // Capture may already have gone to another window, so it is given up only while the
            // pane still holds it.
            if (GetCapture() == this) ReleaseCapture();
            input.LButtonUp(x, y);
            return 0;
        case WM_RBUTTONDOWN:
            input.RButtonDown();
            return 0;
        case WM_RBUTTONUP:
            input.RButtonUp(x, y);
            return 0;
        default:
            return CWnd::WindowProc(msg, wParam, lParam);
    }
}

void CMapPaneWnd::OnTimer(UINT_PTR id) {
    if (id == kEdgeTimer) m_bar->m_input.EdgeTimer();
}

// ---- CMapBarButton ----

LRESULT CMapBarButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            SetCapture();
            m_down = true;
            Invalidate();
            // The bar acts on the press itself, not on a completed click; code 0 on release ends
            // the repeat. Capture makes sure the release comes back to this button.
            m_bar->OnMapButton(m_code);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == this) ReleaseCapture();
            m_down = false;
            Invalidate();
            m_bar->OnMapButton(0);
            return 0;
        default:
            return CWnd::WindowProc(msg, wParam, lParam);
    }
}

void CMapBarButton::Paint() {
    // A raised face with its sign: an arrow for the four scroll buttons, + and - for the zoom.
    const int n = kMapButtonSize;
    std::vector<uint32_t> px(size_t(n * n), kButtonFace);
    // Swapping the two edge colours while the button is down makes the raised face look sunken.
    const uint32_t light = m_down ? 0x808080 : 0xFFFFFF, dark = m_down ? 0xFFFFFF : 0x808080;
    for (int i = 0; i < n; ++i) {
        px[size_t(i)] = px[size_t(i * n)] = light;
        px[size_t((n - 1) * n + i)] = px[size_t(i * n + n - 1)] = dark;
    }
    auto dot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < n && y < n) px[size_t(y * n + x)] = kButtonInk;
    };
    const int c = n / 2;
    // Row d of the arrow is 2d + 1 pixels wide, so it grows from a tip of 1 to a base of 17. For
    // code 1 the tip lies at c - 5 and the base at c + 3; the other codes mirror or turn this.
    for (int d = 0; d < 9; ++d) {
        for (int s = -d; s <= d; ++s) {
            switch (m_code) {
                case 1: dot(c + s, c - 5 + d); break;  // up
                case 2: dot(c + s, c + 5 - d); break;  // down
                case 3: dot(c + 5 - d, c + s); break;  // right
                case 4: dot(c - 5 + d, c + s); break;  // left
                default: break;
            }
        }
    }
    if (m_code == 5 || m_code == 6) {
        // Both zoom signs share a horizontal bar 17 pixels long and 2 thick; code 5 adds the
        // upright that makes it a plus.
        for (int s = -8; s <= 8; ++s) {
            dot(c + s, c), dot(c + s, c - 1);
            if (m_code == 5) dot(c, c + s), dot(c - 1, c + s);
        }
    }
    ::Paint(*this, px, n, n);
}

// ---- CMapBarWnd ----

CMapBarWnd::CMapBarWnd(CMsnView* view) : m_pView(view), m_logic(view) {
    // The button with code n sits at index n - 1. Button() and Layout() both count on this order.
    for (int code = 1; code <= 6; ++code) m_buttons.push_back(std::make_unique<CMapBarButton>(this, code));
    BriefingMapInputServices s;
    // The callbacks hold a bare this, which works because the input logic that receives them is
    // itself a member of the bar.
    s.notify = [this](int32_t code, int32_t x, int32_t y) { OnNotice(code, x, y); };
    s.redraw = [this] { Redraw(); };
    s.edgeTimer = [this](bool run) {
        if (run) m_pane.SetTimer(kEdgeTimer, kMapEdgeTimerMs);
        else m_pane.KillTimer(kEdgeTimer);
    };
    s.message = [](const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); };
    s.roomMenu = [this](int32_t x, int32_t y) { OnRightClick(x, y); };
    s.airfield = [](int32_t side, int32_t airfield, int32_t* x, int32_t* y, int32_t* z) {
        *z = 0;
        return WorldAirfieldPosition(side, airfield, x, y);
    };
    // No probe: the editor lets a waypoint go wherever it is put (the leg check of the
    // briefing pane answers that nothing is in the way).
    m_input.SetServices(std::move(s));
    m_logic.showWaypointSheet = [this] { m_pView->ShowWaypointProperties(); };
    m_logic.showGroupSheet = [this] { m_pView->ShowGroupProperties(); };
}

// The windows are destroyed in the body, while the object is still a CMapBarWnd and its members
// are alive. WM_DESTROY can then still reach this class's WindowProc, which stops the repeat
// timer. The children go before their parent.
CMapBarWnd::~CMapBarWnd() {
    m_pane.DestroyWindow();
    for (auto& b : m_buttons) b->DestroyWindow();
    DestroyWindow();
}

bool CMapBarWnd::Create(CWnd* parent) {
    RECT c{};
    parent->GetClientRect(&c);
    if (!CreateWnd(parent, "", c, true)) return false;
    // A font that fails to load does not stop creation: the map is then rendered without a font
    // and the too-small text is left out.
    if (!LoadBriefingMapFont(&m_font)) m_font = BitmapFont{};
    // The pane waits hidden until the first layout that fits a map.
    if (!m_pane.CreateWnd(this, "", RECT{0, 0, m_map.width(), m_map.height()}, false)) return false;
    for (auto& b : m_buttons)
        if (!b->CreateWnd(this, "", RECT{0, 0, kMapButtonSize, kMapButtonSize}, false)) return false;
    CMission& mission = m_pView->Mission();
    // The view can report a negative group when none is selected; the map then starts on group 0.
    m_group = std::max(0, m_pView->GetCurrentGroup());
    m_variation = m_pView->GetCurrentVariation();
    m_waypoint = 0;
    int32_t x = 0, y = 0;
    // The first call sets the scale and a fallback centre. If the start of the group can be found,
    // the second moves the centre there and passes -1 in place of a scale. Centre coordinates are
    // kept at 1 or more.
    m_map.SetView(1, 1, kBriefingMapInitialScale);
    if (m_logic.SelectionPoint(m_group, m_variation, 0, &x, &y)) m_map.SetView(std::max(1, x), std::max(1, y), -1);
    m_map.Attach(mission.GetCore(), m_group, m_variation, 0);
    Layout(c.right, c.bottom);
    return true;
}

void CMapBarWnd::Layout(int w, int h) {
    m_layout = LayoutMapBar(w, h);
    // Size 0 means that no map fits, so the pane and buttons are hidden and PaintBar writes its
    // text instead.
    if (m_layout.size == 0) {
        m_pane.ShowWindow(SW_HIDE);
        for (auto& b : m_buttons) b->ShowWindow(SW_HIDE);
    } else {
        // A new level changes the picture's dimensions, so the cached pixels are stale; a mere
        // move of the pane keeps them.
        if (m_layout.size != m_map.level()) {
            m_map.SetLevel(m_layout.size);
            m_dirty = true;
        }
        m_pane.MoveWindow(RECT{m_layout.mapX, m_layout.mapY, m_layout.mapX + m_layout.mapW, m_layout.mapY + m_layout.mapH});
        m_pane.ShowWindow(SW_SHOW);
        for (int i = 0; i < 6; ++i) {
            const POINT p = m_layout.buttons[i];
            m_buttons[size_t(i)]->MoveWindow(RECT{p.x, p.y, p.x + kMapButtonSize, p.y + kMapButtonSize});
            m_buttons[size_t(i)]->ShowWindow(SW_SHOW);
        }
    }
    Invalidate();
}

void CMapBarWnd::SetSelection(int group, int variation, int waypoint) {
    // This must be worked out before the members are overwritten. A change of group or variation
    // centres the map on the new point, while a change of waypoint alone moves the map only if the
    // point is out of view.
    const bool moved = group != m_group || variation != m_variation;
    m_group = group, m_variation = variation, m_waypoint = waypoint;
    m_sitesBuilt = false;  // the labels follow the View options
    CMission& mission = m_pView->Mission();
    if (group < 0) {
        // With no group selected the model is still attached to a group, here 0 with waypoint -1,
        // and the selection is cleared afterwards so that nothing is marked.
        m_map.Attach(mission.GetCore(), 0, variation, -1);
        m_map.ClearSelection();
        Redraw();
        return;
    }
    m_map.Attach(mission.GetCore(), group, variation, waypoint);
    int32_t x = 0, y = 0;
    if (m_logic.SelectionPoint(group, variation, waypoint, &x, &y)) {
        if (moved) {
            m_map.SetView(std::max(1, x), std::max(1, y), -1);
        } else {
            int32_t cx = 0, cy = 0;
            // When the point is not in view, BringIntoView hands back the centre to use in cx and
            // cy.
            if (!m_map.BringIntoView(x, y, &cx, &cy)) m_map.SetView(std::max(1, cx), std::max(1, cy), -1);
        }
    }
    Redraw();
}

void CMapBarWnd::OnMapButton(int code) {
    int32_t px = 0, py = 0, percent = 100;
    // The logic only names the timer it wants; comparing the name before and after the call
    // decides what to start or stop. With nothing running, a press of code 1 starts the repeat
    // timer and also moves the map at once; the release then stops it without a step.
    const UINT_PTR before = m_logic.RunningTimer();
    const bool step = m_logic.OnMapButton(code, &px, &py, &percent);
    const UINT_PTR now = m_logic.RunningTimer();
    if (before && before != now) KillTimer(before);
    if (now && now != before) SetTimer(now, kMapRepeatMs);
    if (step) {
        m_map.ZoomAndPan(px, py, percent);
        Redraw();
    }
}

void CMapBarWnd::OnTimer(UINT_PTR id) {
    if (id == kMapRepeatTimer || id == kMapPlayRepeatTimer) Step();
}

void CMapBarWnd::Step() {
    int32_t px = 0, py = 0, percent = 100;
    // Each tick applies the step set by the last press, so the map keeps moving until the release.
    m_logic.HeldStep(&px, &py, &percent);
    m_map.ZoomAndPan(px, py, percent);
    Redraw();
}

void CMapBarWnd::OnNotice(int32_t code, int32_t x, int32_t y) {
    int32_t mx = 0, my = 0;
    // The notice carries pane pixels, while the mission's points are in map units.
    m_map.ScreenToWorld(x, y, &mx, &my);
    m_logic.OnMapClick(code, mx, my);
    // The pane keeps the mission it edits (an insert may have grown the path).
    m_map.Attach(m_pView->Mission().GetCore(), m_pView->GetCurrentGroup() < 0 ? 0 : m_pView->GetCurrentGroup(),
                 m_pView->GetCurrentVariation(), m_pView->GetCurrentWaypoint());
    Redraw();
}

void CMapBarWnd::OnRightClick(int32_t x, int32_t y) {
    // Codes 11 and 12 carry an index where other clicks carry a coordinate: the waypoint's number
    // for 11, and 0 for the primary target for 12. A click that hits no point does nothing.
    const int32_t hit = m_input.HitTest(x, y);
    if (hit >= 0 && hit < kBriefingMapWaypointPoints) m_logic.OnMapClick(11, hit, 0);
    else if (hit == kBriefingMapPrimaryPoint || hit == kBriefingMapSecondaryPoint)
        m_logic.OnMapClick(12, hit - kBriefingMapPrimaryPoint, 0);
}

void CMapBarWnd::Redraw() {
    // Nothing is drawn here, so several changes before the next paint cost one rendering. The pane
    // is checked because it may not have been created yet.
    m_dirty = true;
    if (m_pane.IsWindow()) m_pane.Invalidate();
}

const std::vector<uint32_t>& CMapBarWnd::MapPixels() {
    // The size is compared as well as the flag, so a picture of another level is never returned.
    if (!m_dirty && m_pixels.size() == size_t(m_map.width()) * size_t(m_map.height())) return m_pixels;
    m_dirty = false;
    // The facility and terrain lookups below read the current world, which has to be this
    // document's.
    if (CMsnDoc* doc = m_pView->GetMsnDoc()) doc->MakeWorldCurrent();
    const bool all = g_LabelAllFacilities != 0;
    // The sites are kept between redraws and built again when the label option changes or
    // SetSelection has dropped them. If the terrain did not load, the list stays empty.
    if (!m_sitesBuilt || all != m_sitesAll) {
        m_sites = g_TerrainLoadResult == 0 ? BuildMapSites(all) : std::vector<MapSite>{};
        m_sitesAll = all;
        m_sitesBuilt = true;
    }
    const int w = m_map.width(), h = m_map.height();
    std::vector<uint8_t> px(size_t(w) * size_t(h), 0);
    // Show all Paths: the other groups' paths of the variation under the selected one.
    MissionCore* core = m_pView->Mission().GetCore();
    if (g_ShowAllPaths && core) {
        // Working on a copy gives the other groups the same view and scale while m_map keeps its
        // own selection.
        BriefingMapModel other = m_map;
        for (int g = 0; g < core->groupCount; ++g) {
            if (g == m_group) continue;
            other.Attach(core, g, m_variation, -1);
            int32_t lx = 0, ly = 0;
            bool have = false;
            for (int32_t i = 0; i < kBriefingMapWaypointPoints; ++i) {
                int32_t wx = 0, wy = 0, sx = 0, sy = 0;
                // The first waypoint without a position ends the path. A line needs two points, so
                // a group with one draws nothing.
                if (!other.WaypointPosition(i, WorldAirfieldPosition, &wx, &wy)) break;
                other.WorldToScreen(wx, wy, &sx, &sy);
                if (have) Line(px, w, h, lx, ly, sx, sy, kOtherPathColour);
                lx = sx, ly = sy, have = true;
            }
        }
    }
    std::vector<uint8_t> drawn(px.size(), 0);
    BriefingMapStyle style;
    style.allSites = all;
    style.longNames = g_UseFullFacilityNames != 0;
    style.font = m_font.Loaded() ? &m_font : nullptr;
    if (g_TerrainLoadResult == 0) {
        m_map.UpdateScreenPoints(WorldAirfieldPosition);
        RenderBriefingMap(m_map, m_sites, style, WorldAirfieldPosition, drawn.data());
    }
    // The other paths lie under what the map drew over its terrain: they show where the
    // drawn map has its background.
    if (g_ShowAllPaths)
        for (size_t i = 0; i < drawn.size(); ++i)
            if (px[i] != 0 && (drawn[i] == 0 || g_TerrainLoadResult != 0)) drawn[i] = px[i];
    const PaletteBuffer& palette = DefaultFlightPalette();
    m_pixels.resize(drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        const uint8_t* c = palette.rgb[drawn[i]];
        // Three palette bytes are packed as 0x00RRGGBB: 255, 128, 0 becomes 0xFF8000.
        m_pixels[i] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
    }
    return m_pixels;
}

void CMapBarWnd::PaintMap() {
    const std::vector<uint32_t>& px = MapPixels();
    Paint(m_pane, px, m_map.width(), m_map.height());
}

void CMapBarWnd::PaintBar() {
    RECT c{};
    GetClientRect(&c);
    const int w = c.right, h = c.bottom;
    if (w <= 0 || h <= 0) return;
    std::vector<uint32_t> px(size_t(w) * size_t(h), kBarGrey);
    if (m_layout.size == 0 && m_font.Loaded()) {
        // The text instead of the map, centred, line by line.
        std::vector<std::string> lines;
        std::string line;
        // Carriage returns are dropped and newlines split the text. It begins with a newline, so
        // the result is three lines, the first of them empty.
        for (const char* p = kTooSmallText; *p; ++p) {
            if (*p == '\r') continue;
            if (*p == '\n') lines.push_back(line), line.clear();
            else line += *p;
        }
        lines.push_back(line);
        const int lh = m_font.height + 2;
        // The block is centred as a whole: with a line height of 10 in a window 100 high, the
        // three lines start at 35, 45 and 55.
        int y = (h - lh * int(lines.size())) / 2;
        for (const std::string& l : lines) {
            const int tw = int(l.size()) * m_font.width;
            // An empty line has width 0; at least one column keeps the buffer and its stride
            // valid, and the copy loop below then runs over no pixels.
            std::vector<uint8_t> ink(size_t(std::max(1, tw)) * size_t(lh), 0);
            DrawFontString8(ink.data(), std::max(1, tw), std::max(1, tw), lh, 0, 0, l, 1, 0, m_font);
            const int x0 = (w - tw) / 2;
            // Text wider than the window gives a negative x0, so each pixel is checked against the
            // window before it is written.
            for (int yy = 0; yy < lh; ++yy)
                for (int xx = 0; xx < tw; ++xx)
                    if (ink[size_t(yy) * size_t(tw) + size_t(xx)] && x0 + xx >= 0 && x0 + xx < w && y + yy >= 0 && y + yy < h)
                        px[size_t(y + yy) * size_t(w) + size_t(x0 + xx)] = 0;
            y += lh;
        }
    }
    Paint(*this, px, w, h);
}

LRESULT CMapBarWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            PaintBar();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_DESTROY:
            // If the window goes away while a button is held, no release will come to stop the
            // repeat, so it is stopped here.
            if (m_logic.RunningTimer()) KillTimer(m_logic.RunningTimer());
            break;
        default:
            break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
