// The map control bar as a window: it fills the mission window and holds the terrain map
// pane and the six buttons that scroll and zoom it (held down, they repeat every 100 ms).
// The map's clicks go through the pane's mouse logic to the bar's map edits
// (CMapControlBar); the selection the view shows is drawn on the map.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/map_control_bar.h"
#include "mappane/briefing_map.h"
#include "mappane/briefing_map_input.h"
#include "platform/ui/wnd.h"
#include "screen/flight_font.h"

class CMsnView;
class CMapBarWnd;

// The map pane: the drawn map, the mouse handed to the pane's logic.
class CMapPaneWnd : public CWnd {
public:
    explicit CMapPaneWnd(CMapBarWnd* bar);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    CMapBarWnd* m_bar;
};

// A scroll or zoom button: pressed, its code goes to the bar; released, code 0.
class CMapBarButton : public CWnd {
public:
    CMapBarButton(CMapBarWnd* bar, int code) : m_bar(bar), m_code(code) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int Code() const { return m_code; }

private:
    void Paint();
    CMapBarWnd* m_bar;
    int m_code;
    bool m_down = false;
};

class CMapBarWnd : public CWnd {
public:
    explicit CMapBarWnd(CMsnView* view);
    ~CMapBarWnd() override;

    // Created over the view's whole client area, the map centred on the selected group's start.
    bool Create(CWnd* parent);
    // Lays the map and the buttons out for a client area of w x h pixels.
    void Layout(int w, int h);
    // The selection shown on the map.
    void SetSelection(int group, int variation, int waypoint);
    void SetToolMode(int mode) { m_input.SetToolMode(mode); }
    // The button protocol: codes 1..6 held, 0 released.
    void OnMapButton(int code);

    // The map drawn again (the view, the route or the options changed).
    void Redraw();
    // The pixels of the map as shown (0x00RRGGBB), drawn now.
    const std::vector<uint32_t>& MapPixels();

    CMapControlBar& Logic() { return m_logic; }
    BriefingMapModel& Map() { return m_map; }
    BriefingMapInput& Input() { return m_input; }
    const MapBarLayout& CurrentLayout() const { return m_layout; }
    CMapPaneWnd& Pane() { return m_pane; }
    CMapBarButton& Button(int code) { return *m_buttons[size_t(code - 1)]; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    friend class CMapPaneWnd;
    void OnNotice(int32_t code, int32_t x, int32_t y);
    void OnRightClick(int32_t x, int32_t y);
    void PaintBar();
    void PaintMap();
    void Step();

    CMsnView* m_pView;
    CMapControlBar m_logic;
    BriefingMapModel m_map;
    BriefingMapInput m_input{&m_map};
    CMapPaneWnd m_pane{this};
    std::vector<std::unique_ptr<CMapBarButton>> m_buttons;
    MapBarLayout m_layout;
    BitmapFont m_font;
    std::vector<MapSite> m_sites;
    bool m_sitesAll = false;
    bool m_sitesBuilt = false;
    std::vector<uint32_t> m_pixels;
    bool m_dirty = true;
    int m_group = -1, m_variation = 0, m_waypoint = 0;
};
