// The operations room, where the player picks a single mission or a campaign of the
// current theater of operations, changes the theater or opens the reference contents; and
// the theater selection room, eight pictures of the theaters of operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "offline/campaign_select.h"
#include "offline/mission_select.h"
#include "frontend/offline_front.h"

extern int32_t g_TheaterMissionCount;
extern int32_t g_TheaterCampaignCount;
// 1 when the reference contents list vehicles, 0 aircraft.
extern int32_t g_ReferenceVehicles;

// The room's picture for a theater 0..7 with and without campaigns ("X" stands for the
// art-set digit); an empty entry: the theater always shows its campaigns picture.
extern const char* const g_OpsBackdrop[8];
extern const char* const g_OpsBackdropNoCampaigns[8];

// What the operations room shows for a theater: its picture and hot spots in order.
struct OpsHotSpotPlan {
    enum Action { kMissions, kCampaigns, kMain, kTheaters, kVehicles, kAircraft };
    Action action;
    std::vector<POINT> points;
    UINT textId;
};
struct OpsRoomPlan {
    bool campaigns = true;  // the theater counts as having campaigns
    std::string picture;
    std::vector<OpsHotSpotPlan> spots;
};
OpsRoomPlan PlanOpsRoom(int32_t theater, int32_t campaignCount);

class COpsRoom : public COfflineRoom {
public:
    COpsRoom();
    ~COpsRoom() override;
    void Enter() override;
    void Leave() override;

    static void OnSelectMission(int32_t flags, int32_t x, int32_t y);
    static void OnSelectCampaign(int32_t flags, int32_t x, int32_t y);
    static void OnVehicleInfo(int32_t flags, int32_t x, int32_t y);
    static void OnAircraftInfo(int32_t flags, int32_t x, int32_t y);

    std::unique_ptr<CMissionSelectWnd> m_pMissionWnd;
    int32_t m_bReopenMissions = 0;
    std::unique_ptr<CCampaignSelectWnd> m_pCampaignWnd;
    int32_t m_bReopenCampaigns = 0;
};

// The theater selection room's hot spots: rectangle, the theater chosen (-1 help, -2 the
// operations room) and the tooltip.
struct TheaterSpot {
    RECT rect;
    int32_t theater;
    UINT textId;
};
extern const TheaterSpot g_TheaterSpots[10];

class CTheaterRoom : public COfflineRoom {
public:
    CTheaterRoom();
    void Enter() override;
    // Makes the theater current, writes it to the profile and goes to the operations room.
    static void SelectTheater(int32_t theater);
    static void OnHelp(int32_t flags, int32_t x, int32_t y);
};
