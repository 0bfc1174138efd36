// The mission selection window: the single missions of the current theater of operations
// in a grid of title and short description, sorted by title; a row's orders in the orders
// window, whose Accept sends the player on to the briefing room with that mission.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"
#include "offline/orders_window.h"
#include "offline/select_window.h"

struct MissionListEntry {
    std::string path;
    std::string title;
    std::string description;
};

// The hand-over to the briefing room: the single mission to brief (empty for a campaign),
// and the folder of a campaign's missions.
extern std::string g_BriefingMissionFile;
extern std::string g_CampaignMissionDir;

// Frees the current campaign (the offline front end owns it).
void FreeOfflineCampaign();

class CMission;
// The offline road's own mission, made current (g_pMission, g_pMissionCore) for the rooms
// that brief it; ReleaseOfflineMission frees it and clears the two when they name it (a
// mission another part of the program flies is left alone).
void SetOfflineMission(std::unique_ptr<CMission> mission);
void ReleaseOfflineMission();

// The window's logic, without a screen window.
class MissionListModel {
public:
    static constexpr gfx::Rgb kRowColour = 0xCBCBCB, kSelectedColour = 0xFFFF00;

    // Reads the listed missions of the theater (titles from the files), in list order, and
    // orders them by title (case-insensitive, equal titles in read order).
    void Read(int32_t theater);
    // Orders of the files' titles as `titles` gives them (for tests of the order alone).
    static std::vector<int32_t> SortByTitle(const std::vector<std::string>& titles);
    int32_t Count() const { return static_cast<int32_t>(m_order.size()); }
    const MissionListEntry& Row(int32_t gridRow) const { return m_rows[static_cast<size_t>(m_order[static_cast<size_t>(gridRow)])]; }
    std::vector<std::string> RowTexts() const;
    // The selected row in its own colour.
    gfx::Rgb RowColour(int32_t gridRow) const { return gridRow == m_nSelection ? kSelectedColour : kRowColour; }
    // Loads the selected mission and makes its orders: false (the failure reported) when it
    // does not load.
    bool MakeOrders(std::string* missionText, std::string* ordersText) const;
    // Accept: frees any campaign; with a selection, hands the mission over; true when the
    // player is to go on to the briefing room.
    bool Accept();
    // Forgets the rows (the window closed); the selection stays.
    void ClearRows() {
        m_rows.clear();
        m_order.clear();
    }

    std::vector<MissionListEntry> m_rows;
    std::vector<int32_t> m_order;
    int32_t m_nSelection = -1;
};

extern template class CSelectWnd<MissionListModel>;

class CMissionSelectWnd : public CSelectWnd<MissionListModel> {
public:
    CMissionSelectWnd();

    void HidePopup() override;
};
