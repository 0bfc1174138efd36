/*
 * Runs the operations room, where the player picks a mission or campaign, and the room that
 * changes the theater. PlanOpsRoom works out picture and hot spots from the theater and its
 * campaign count, and COpsRoom::Enter turns that plan into regions before the base class enters.
 * Hot spot callbacks are static, so they reach the room through g_pOfflineRoom and the counts
 * through globals that Enter refreshed. Choosing a theater stores its index and goes back to the
 * operations room, whose Enter then builds the new plan.
 */
#include "offline/ops_room.h"

#include "core/system.h"
#include "offline/list_caches.h"
#include "frontend/main_airfield.h"
#include "frontend/notice_dialogs.h"
#include "missions/mission.h"
#include "platform/base/string_table.h"

// Refreshed on each entry into the operations room; the click callbacks read both counts to choose
// between a window and a message.
int32_t g_TheaterMissionCount = 0;
int32_t g_TheaterCampaignCount = 0;
// 1 for vehicles, 0 for aircraft; set just before going to "reference-toc".
int32_t g_ReferenceVehicles = 0;

// Indexed by theater 0 to 7, in step with the table below and the two door tables.
const char* const g_OpsBackdrop[8] = {"opsealyX.dib", "opseaxiX.dib", "opspalyX.dib", "opspaxiX.dib",
                                      "ops1alyX.dib", "ops1gerX.dib", "opskun_X.dib", "opsknk_X.dib"};
// An empty name means the theater has no picture without the campaigns board, so PlanOpsRoom keeps
// the full one. Theaters 6 and 7 name the same picture in both tables.
const char* const g_OpsBackdropNoCampaigns[8] = {"",             "",             "opspal_X.dib", "opspax_X.dib",
                                                 "ops1al_X.dib", "ops1ge_X.dib", "opskun_X.dib", "opsknk_X.dib"};

// Theaters 0 to 7 index kTheaterCallbacks; -1 marks the help spot and any other negative number
// the way back to operations.
const TheaterSpot g_TheaterSpots[10] = {
    {{46, 28, 319, 163}, 1, 5793},   {{699, 28, 974, 163}, 0, 5792},   {{46, 196, 319, 322}, 3, 5795},
    {{699, 196, 974, 322}, 2, 5794}, {{46, 372, 319, 504}, 5, 5797},   {{699, 372, 974, 504}, 4, 5796},
    {{46, 542, 319, 676}, 7, 5799},  {{699, 542, 974, 676}, 6, 5798},  {{45, 711, 168, 746}, -1, 5754},
    {{852, 711, 975, 746}, -2, 5764},
};

namespace {

constexpr const char* kOpsProduct = "Skyrend";

// The doors back to the Main Airfield, drawn in another place on each theater's picture.
const std::vector<POINT> kOpsMainFirst[8] = {
    {{243, 147}, {321, 157}, {322, 190}, {243, 184}}, {{838, 30}, {971, 12}, {969, 61}, {836, 78}},
    {{846, 34}, {979, 14}, {976, 63}, {843, 78}},     {{838, 32}, {971, 12}, {970, 61}, {836, 77}},
    {{40, 120}, {166, 131}, {166, 175}, {40, 166}},   {{837, 32}, {973, 12}, {971, 61}, {836, 78}},
    {{838, 31}, {970, 12}, {969, 60}, {836, 77}},     {{838, 31}, {970, 12}, {969, 60}, {836, 77}},
};
const std::vector<POINT> kOpsMainSecond[8] = {
    {{240, 476}, {233, 223}, {325, 226}, {329, 463}},
    {{0, 130}, {0, 390}, {371, 364}, {372, 161}},
    {{0, 134}, {558, 178}, {559, 375}, {0, 430}},
    {{0, 235}, {0, 510}, {377, 450}, {583, 483}, {586, 205}},
    {{349, 217}, {441, 221}, {443, 459}, {378, 449}, {352, 453}},
    {{0, 508}, {0, 468}, {79, 38}, {435, 39}, {587, 97}, {585, 482}, {377, 448}},
    {{0, 128}, {586, 180}, {586, 411}, {0, 490}},
    {{0, 81}, {335, 120}, {335, 380}, {0, 406}},
};
const std::vector<POINT> kOpsMissions = {{611, 137}, {778, 121}, {773, 390}, {609, 379}};
const std::vector<POINT> kOpsCampaigns = {{799, 118}, {1018, 98}, {1006, 409}, {794, 393}};
// Takes the left edge of the missions board and the right edge of the campaigns board (x from 611
// to 1018), for pictures with a single board.
const std::vector<POINT> kOpsMissionsWide = {{611, 137}, {1018, 121}, {1006, 390}, {609, 379}};
const std::vector<POINT> kOpsTheaters = {{0, 514}, {376, 455}, {592, 491}, {59, 605}, {0, 583}};
const std::vector<POINT> kOpsVehicles = {{861, 427}, {929, 522}, {866, 584}, {803, 473}};
const std::vector<POINT> kOpsAircraft = {{680, 457}, {729, 401}, {789, 502}, {735, 543}};

// Null when there is no current offline room or it is of another class; the callbacks then do
// nothing.
COpsRoom* OpsRoom() { return dynamic_cast<COpsRoom*>(g_pOfflineRoom); }

CPolyRegion* OpsRegion(const std::vector<POINT>& pts) {
    auto* r = new CPolyRegion;
    r->SetPoints(pts.data(), static_cast<int32_t>(pts.size()));
    return r;
}

// Hides and destroys a selection window's screen window; whether it was visible.
bool OpsCloseWindow(CDibPopupWnd* wnd) {
    if (!wnd || !wnd->IsWindow()) return false;
    // Read before hiding, which would make the answer false each time.
    const bool visible = wnd->IsWindowVisible();
    wnd->ShowWindow(SW_HIDE);
    wnd->DestroyWindow();
    return visible;
}

void OpsTheaterCallback(int32_t theater) { CTheaterRoom::SelectTheater(theater); }
void OnTheater0(int32_t, int32_t, int32_t) { OpsTheaterCallback(0); }
void OnTheater1(int32_t, int32_t, int32_t) { OpsTheaterCallback(1); }
void OnTheater2(int32_t, int32_t, int32_t) { OpsTheaterCallback(2); }
void OnTheater3(int32_t, int32_t, int32_t) { OpsTheaterCallback(3); }
void OnTheater4(int32_t, int32_t, int32_t) { OpsTheaterCallback(4); }
void OnTheater5(int32_t, int32_t, int32_t) { OpsTheaterCallback(5); }
void OnTheater6(int32_t, int32_t, int32_t) { OpsTheaterCallback(6); }
void OnTheater7(int32_t, int32_t, int32_t) { OpsTheaterCallback(7); }
// A hot spot callback is not told which theater it stands for, hence one function for each, placed
// at its theater's index.
const HotSpotCallback kTheaterCallbacks[8] = {OnTheater0, OnTheater1, OnTheater2, OnTheater3,
                                              OnTheater4, OnTheater5, OnTheater6, OnTheater7};

}  // namespace

// Theater 0 with no campaigns still gets "opsealyX.dib" and both boards, as its second picture
// name is empty. Theater 2 with none gets "opspal_X.dib" and one wide missions board. An index
// outside 0 to 7 is planned as 0.
OpsRoomPlan PlanOpsRoom(int32_t theater, int32_t campaignCount) {
    OpsRoomPlan plan;
    if (theater < 0 || theater > 7) theater = 0;
    plan.campaigns = !(campaignCount == 0 && g_OpsBackdropNoCampaigns[theater][0] != '\0');
    plan.picture = plan.campaigns ? g_OpsBackdrop[theater] : g_OpsBackdropNoCampaigns[theater];
    if (plan.campaigns) {
        plan.spots.push_back({OpsHotSpotPlan::kMissions, kOpsMissions, 5780});
        plan.spots.push_back({OpsHotSpotPlan::kCampaigns, kOpsCampaigns, 5781});
    } else {
        plan.spots.push_back({OpsHotSpotPlan::kMissions, kOpsMissionsWide, 5780});
    }
    plan.spots.push_back({OpsHotSpotPlan::kMain, kOpsMainFirst[theater], 5269});
    plan.spots.push_back({OpsHotSpotPlan::kMain, kOpsMainSecond[theater], 5269});
    plan.spots.push_back({OpsHotSpotPlan::kTheaters, kOpsTheaters, 5782});
    plan.spots.push_back({OpsHotSpotPlan::kVehicles, kOpsVehicles, 5783});
    plan.spots.push_back({OpsHotSpotPlan::kAircraft, kOpsAircraft, 5784});
    return plan;
}

// ---- The operations room ----

COpsRoom::COpsRoom() {
    RegisterRoom("operations", this);
    m_strTitle = "Ops Room";
    m_nHelpContext = 142;
    m_nMusicState = 3;
    // Only the window objects are made here; their screen windows are created at the first click
    // and again after each Leave.
    m_pMissionWnd = std::make_unique<CMissionSelectWnd>();
    m_pCampaignWnd = std::make_unique<CCampaignSelectWnd>();
}

// The screen windows go while their objects still exist, since the members are destroyed after
// this body.
COpsRoom::~COpsRoom() {
    if (m_pMissionWnd && m_pMissionWnd->IsWindow()) m_pMissionWnd->DestroyWindow();
    if (m_pCampaignWnd && m_pCampaignWnd->IsWindow()) m_pCampaignWnd->DestroyWindow();
}

void COpsRoom::Enter() {
    // Corrected in the global itself, because the callbacks and later rooms read it too, not just
    // the plan below.
    if (g_TheaterIndex < 0 || g_TheaterIndex > 7) g_TheaterIndex = 0;
    ReleaseOfflineMission();
    // Both counts must be fresh before the plan is made: the campaign count decides the picture
    // and the number of boards.
    g_TheaterMissionCount = UpdateMissionCache();
    g_TheaterCampaignCount = UpdateCampaignCache();
    const OpsRoomPlan plan = PlanOpsRoom(g_TheaterIndex, g_TheaterCampaignCount);
    for (const OpsHotSpotPlan& s : plan.spots) {
        CPolyRegion* region = OpsRegion(s.points);
        switch (s.action) {
            case OpsHotSpotPlan::kMissions: AddCallbackHotSpotById(region, &COpsRoom::OnSelectMission, s.textId); break;
            case OpsHotSpotPlan::kCampaigns: AddCallbackHotSpotById(region, &COpsRoom::OnSelectCampaign, s.textId); break;
            case OpsHotSpotPlan::kMain: AddRoomHotSpotById(region, "main", s.textId); break;
            case OpsHotSpotPlan::kTheaters: AddRoomHotSpotById(region, "theaters", s.textId); break;
            case OpsHotSpotPlan::kVehicles: AddCallbackHotSpotById(region, &COpsRoom::OnVehicleInfo, s.textId); break;
            case OpsHotSpotPlan::kAircraft: AddCallbackHotSpotById(region, &COpsRoom::OnAircraftInfo, s.textId); break;
        }
    }
    m_rcScreen = RECT{0, 0, 0, 0};
    m_strPicture = plan.picture;
    COfflineRoom::Enter();
    // Leave noted which windows were visible, so they come back on return. This follows the base
    // class's Enter and goes through the click handlers, so a theater without missions shows the
    // message instead of a window.
    if (m_bReopenMissions) OnSelectMission(0, 0, 0);
    if (m_bReopenCampaigns) OnSelectCampaign(0, 0, 0);
    g_GuideDlg.ShowGuide(6009);
    g_OpsReferenceFlag = 0;
}

void COpsRoom::Leave() {
    // Records visibility as it closes: a window that exists but is hidden is destroyed and does
    // not reopen.
    m_bReopenMissions = OpsCloseWindow(m_pMissionWnd.get());
    m_bReopenCampaigns = OpsCloseWindow(m_pCampaignWnd.get());
    COfflineRoom::Leave();
}

void COpsRoom::OnSelectMission(int32_t, int32_t, int32_t) {
    COpsRoom* room = OpsRoom();
    if (!room) return;
    if (g_TheaterMissionCount <= 0) {
        room->MessageBox(5541, MB_OK);
        return;
    }
    // A window that was only hidden is shown again as it was; Create is needed just when there is
    // no screen window.
    if (room->m_pMissionWnd->IsWindow()) room->m_pMissionWnd->ShowWindow(SW_SHOW);
    else room->m_pMissionWnd->Create(GetFrontEndView());
}

void COpsRoom::OnSelectCampaign(int32_t, int32_t, int32_t) {
    COpsRoom* room = OpsRoom();
    if (!room) return;
    if (g_TheaterCampaignCount <= 0) {
        room->MessageBox(5542, MB_OK);
        return;
    }
    if (room->m_pCampaignWnd->IsWindow()) room->m_pCampaignWnd->ShowWindow(SW_SHOW);
    else room->m_pCampaignWnd->Create(GetFrontEndView());
}

void COpsRoom::OnVehicleInfo(int32_t, int32_t, int32_t) {
    // Both flags are set before the room change, so the reference room finds them when it is
    // entered. COpsRoom::Enter clears this one again.
    g_OpsReferenceFlag = 1;
    g_ReferenceVehicles = 1;
    if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("reference-toc");
}

void COpsRoom::OnAircraftInfo(int32_t, int32_t, int32_t) {
    g_OpsReferenceFlag = 1;
    g_ReferenceVehicles = 0;
    if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("reference-toc");
}

// ---- The theater selection room ----

CTheaterRoom::CTheaterRoom() {
    RegisterRoom("theaters", this);
    m_strTitle = "Theater Selection Room";
    m_nHelpContext = 144;
    m_nMusicState = 3;
}

void CTheaterRoom::Enter() {
    for (const TheaterSpot& s : g_TheaterSpots) {
        auto* region = new CPolyRegion;
        region->SetRect(s.rect);
        // The sign is tested first, so only 0 to 7 reach the callback table.
        if (s.theater >= 0) AddCallbackHotSpotById(region, kTheaterCallbacks[s.theater], s.textId);
        else if (s.theater == -1) AddCallbackHotSpotById(region, &CTheaterRoom::OnHelp, s.textId);
        else AddRoomHotSpotById(region, "operations", s.textId);
    }
    m_rcScreen = RECT{0, 0, 0, 0};
    m_strPicture = "theatr_X.dib";
    COfflineRoom::Enter();
    g_GuideDlg.ShowGuide(5024);
}

void CTheaterRoom::SelectTheater(int32_t theater) {
    // Must be set before GoToRoom, since COpsRoom::Enter plans from it. The choice is also written
    // to the profile.
    g_TheaterIndex = theater;
    g_System.GetProfile().WriteProfileInt(kOpsProduct, "OpsTheater", theater);
    if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("operations");
}

void CTheaterRoom::OnHelp(int32_t, int32_t, int32_t) {
    if (g_pOfflineRoom) g_pOfflineRoom->Help();
}
