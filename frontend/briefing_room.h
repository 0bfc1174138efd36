// The offline briefing room: the mission chosen in the operations room briefed on a terrain
// map of its theater (drawn from above into the room's picture), the orders of the selected
// waypoint and the groups of the player's side; the map pans and zooms, the waypoints step,
// and Fly starts the flight.
//
// Fly starts the briefed mission through the flight document, the way Instant Action does
// (the campaign's bookkeeping around a flight is not part of the program yet).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/briefing_map.h"
#include "frontend/offline_front.h"

class COfflineBriefingRoom : public COfflineRoom {
public:
    COfflineBriefingRoom();
    void Enter() override;
    void Leave() override;
    void OnDraw() override;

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
    void Fly();
    void ReturnToOperations();

    // Redraws the map into the room's picture and repaints it.
    void DrawMap();

private:
    void ShowOrders();
    bool LoadBriefedTheater(int32_t theater);

    bool m_bBriefed = false;
    BriefingMapModel m_map;
    std::vector<MapSite> m_sites;
    BitmapFont m_font;
    std::vector<int32_t> m_groups;
    std::vector<std::string> m_orders;
    std::vector<uint8_t> m_pixels;
    RECT m_pane{0, 0, 0, 0};
    RECT m_ordersRect{0, 0, 0, 0};
    RECT m_groupRect{0, 0, 0, 0};
    int32_t m_firstRow = 0;
};

// The mission file the briefing room hands to the flight (relative to the missions folder or
// a full path); empty when none. The flight document reads it once and clears it.
extern std::string g_BriefedFlightFile;
