// The offline briefing room: the mission chosen in the operations room briefed on a terrain
// map of its theater (drawn from above into the room's picture), the orders of the selected
// waypoint and the groups of the player's side; the map pans and zooms, the waypoints step,
// and Fly starts the flight.
//
// Fly starts the briefed mission through the flight document, the way Instant Action does
// (the campaign's bookkeeping around a flight is not part of the program yet).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mappane/briefing_map.h"
#include "mappane/briefing_map_input.h"
#include "frontend/offline_front.h"

class CBriefingOrdersWnd;
class CDutyRosterWnd;

class COfflineBriefingRoom : public COfflineRoom {
public:
    COfflineBriefingRoom();
    ~COfflineBriefingRoom() override;
    void Enter() override;
    void Leave() override;
    void OnDraw() override;
    // The map pane's mouse (tool mode 5: clicks select nothing, a drag pans, a drag with both
    // buttons zooms, a right click opens the room menu); elsewhere the room's own handling.
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnRButtonDown(UINT flags, POINT pt) override;
    void OnRButtonUp(UINT flags, POINT pt) override;
    void OnTimer(UINT_PTR id) override;
    // The room menu's own items: long or short field names, sector numbers (each turns its
    // user preference over and redraws the map).
    static constexpr UINT kToggleLongNames = 5606, kToggleSectorNumbers = 5607;
    void BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) override;
    bool OnCmdMsg(UINT id) override;
    BriefingMapInput& MapInput() { return m_input; }

    // The briefing's state, for the hot spots and tests.
    bool Briefed() const { return m_bBriefed; }
    BriefingMapModel& Map() { return m_map; }
    const std::vector<int32_t>& ListedGroups() const { return m_groups; }
    const std::vector<std::string>& Orders() const { return m_orders; }
    bool MapHasLabels() const { return m_font.Loaded(); }
    // The pane's rectangle on the screen (view pixels, right and bottom exclusive).
    const RECT& PaneRect() const { return m_pane; }

    // The hot spots' acts (each does nothing without a briefed mission).
    void PanZoom(int32_t panX, int32_t panY, int32_t percent);
    void StepWaypoint(int32_t step);
    void SelectListedGroup(int32_t row);
    // The group list row under a view point selected (Select Group); More and Back page.
    void SelectGroupAt(int32_t x, int32_t y);
    void GroupListMore();
    void GroupListBack();
    int32_t FirstListedRow() const { return m_firstRow; }
    int32_t RowsPerPage() const;
    // The orders panel's lines as drawn (the lines that fit) and the group list's rows shown.
    const std::vector<std::string>& PanelLines() const { return m_panelLines; }
    const std::vector<std::string>& ShownRows() const { return m_shownRows; }
    bool UpArrowShown() const { return m_upArrow; }
    bool DownArrowShown() const { return m_downArrow; }
    // Fly: the sites of the flight loaded under "Loading Terrain...", then the flight started.
    void Fly();
    void ReturnToOperations();

    // The Duty Roster hot spot of a campaign briefing: opens the duty roster of the selected
    // group when the group takes posts (player role 2, 3 or 4), or shows it again when Close
    // Roster hid it.
    void OnDutyRoster();
    // The duty roster (null outside a campaign briefing; its window exists from the hot spot).
    CDutyRosterWnd* DutyRoster() { return m_pDutyRoster.get(); }
    // Picking an aviator in the duty roster to drop him on the group roster.
    bool IsPicking() const { return m_nPickState != 0; }
    int32_t GetPickedAviator() const { return m_nPickedAviator; }
    void BeginAviatorDrag(int32_t key);
    // The pick ends on the group roster: the duty roster places the picked aviator.
    void EndAviatorDrop();
    // The pick ends anywhere else.
    void EndAviatorDragBack();

    // The campaign status before the next campaign mission: the room's campaign orders
    // window, made on first use, filled with the texts and shown on top (its pages redrawn
    // when it was showing). It goes when the room is left.
    void ShowCampaignStatus(const std::string& missionText, std::string ordersText);
    CBriefingOrdersWnd* CampaignStatus() { return m_pCampaignOrders.get(); }

    // The map pane's pixels: as drawn (flight palette indices) and as shown (room palette).
    const std::vector<uint8_t>& MapPixels() const { return m_pixels; }
    const std::vector<uint8_t>& ShownMapPixels() const { return m_shown; }

    // Redraws the map into the room's picture and repaints it.
    void DrawMap();
    // Paints the orders panel and the group list over the room's picture and repaints them.
    void DrawPanels();

private:
    void LoadFlightSites();
    // The user's plane, country and field for the flight, after the flight window's art check;
    // false when the cockpit art check keeps the player in the room.
    bool SetUpFlightUser();
    void ShowOrders();
    bool LoadBriefedTheater(int32_t theater);

    bool m_bBriefed = false;
    BriefingMapModel m_map;
    BriefingMapInput m_input{&m_map};
    bool m_mapMouse = false;  // the left button went down on the map
    std::vector<uint8_t> m_shown;  // the pane as last copied to the screen (room colours)
    std::vector<MapSite> m_sites;
    BitmapFont m_font;
    std::vector<int32_t> m_groups;
    std::vector<std::string> m_orders;
    std::vector<uint8_t> m_pixels;
    RECT m_pane{0, 0, 0, 0};
    RECT m_ordersRect{0, 0, 0, 0};
    RECT m_groupRect{0, 0, 0, 0};
    int32_t m_firstRow = 0;
    // The room's picture as loaded, under the panels that are painted over it.
    std::vector<uint8_t> m_clean;
    int32_t m_cleanWidth = 0, m_cleanHeight = 0;
    std::vector<std::string> m_panelLines;
    std::vector<std::string> m_shownRows;
    bool m_upArrow = false, m_downArrow = false;
    std::unique_ptr<CDutyRosterWnd> m_pDutyRoster;
    std::unique_ptr<CBriefingOrdersWnd> m_pCampaignOrders;
    int32_t m_nPickState = 0;
    int32_t m_nPickedAviator = -1;
};

// The mission the briefing room hands to the flight: g_BriefedFlightFile and
// g_BriefedFlightVariation (offline_front.h).
