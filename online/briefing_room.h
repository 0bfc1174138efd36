// The online briefing room (host rooms 10000 to 99999): a briefing officer builds or loads
// one mission on the briefing map, sends it to the other players line by line through the
// host, forms its flight groups, decides who joins and who speaks, and dismisses the
// briefing; every member then flies his group's aircraft. The others see the map and the
// mission, raise their hands for the floor and are put into groups.
//
// The room's hands, lights, join questions, eject, command and dismissal are in
// briefing_room.cpp; the mission's life (the empty starting mission, loading with its
// terrain check and group list, the transfer, saving, the map tools) in briefing_mission.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frontend/hot_spots.h"
#include "frontend/tool_palette.h"
#include "mappane/briefing_map.h"
#include "mappane/briefing_map_input.h"
#include "online/online_room.h"

class CPlayerGroup;

class CBriefingRoom : public CRoom {
public:
    // Commands of the room's hot spots, menus and tool palette.
    enum : UINT {
        kCmdToggleLights = 129, kCmdRecognize = 130, kCmdTransfer = 131, kCmdEject = 132, kCmdHand = 133,
        kCmdNorth = 142, kCmdEast = 143, kCmdSouth = 144, kCmdWest = 145, kCmdZoomIn = 146, kCmdZoomOut = 147,
        kCmdMissionChanged = 160, kCmdReadBriefing = 178,
        kCmdLongNames = 5606, kCmdSectorNumbers = 5607, kCmdToggleText = 32779,
        kCmdCursor = 32781, kCmdNewWaypoint = 32786, kCmdOpenClosed = 32788, kCmdMapText = 32789,
        kCmdUpdateMission = 32790, kCmdNewGroup = 32796, kCmdDismiss = 32797, kCmdLoadMission = 32800,
        kCmdSaveMission = 32801, kCmdYesToAll = 32802, kCmdNoToAll = 32803, kCmdAlwaysAsk = 32804,
        kCmdCrewInfo = 32805, kCmdWaypointProperties = 32809,
    };
    static constexpr UINT kToolBar = 225;
    static constexpr int kButtonEnabled = 4, kButtonPressed = 5;

    CBriefingRoom();
    ~CBriefingRoom() override;

    void Enter() override;
    void Leave() override;
    void OnDraw() override;
    void BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) override;
    bool AcceptRoomNumber(int number) override;
    void OnHostMessage(CHostMessage message) override;
    bool OnCmdMsg(UINT id) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnTimer(UINT_PTR id) override;

    // ((room number - 10000) / 10) mod 100: the briefing's field in the user's country.
    static int32_t FieldOfRoom(int32_t room) { return ((room - 10000) / 10) % 100; }
    int32_t GetFieldNumber() const { return FieldOfRoom(m_nRoomNumber); }

    // Hands, lights, map mode.
    void SetHand(int16_t player, int16_t mark);
    void SetLights(int32_t on);
    void SetMapMode(int32_t mapMode);
    void OnExitBriefing();

    // The mission (briefing_mission.cpp).
    void ResetToEmptyMission();
    void LoadMission(int32_t textMode);
    int32_t WriteOnlineMission();
    void OnMissionLine(int16_t last, const std::string& line);
    void OnMissionMember(int16_t group, const std::string& cpid);
    void SelectGroupForUser(int32_t group);
    void SelectGroup(int32_t group);
    void MarkMissionChanged();
    int32_t OnMapNotify(int32_t code, uint32_t point);
    void UpdateBriefingMapWaypoint();
    void AddUserToFieldGroup(const std::string& cpid);
    void RemoveUserFromGroup(const std::string& cpid);
    // The first mission group whose members hold the CPID; -1 when none. A group object
    // given is made that mission group.
    int32_t FindPlayerGroup(const std::string& cpid, CPlayerGroup* group = nullptr) const;
    void OnLoadMissionFromDisc();
    void OnSaveMissionToDisc();
    void OnWaypointProperties();
    // Redraws the map pane over the room's picture.
    void DrawMap();

    // The state, for the tests and the group list.
    int16_t Officer() const { return m_Officer; }
    int16_t Recognized() const { return m_Recognized; }
    bool IsOfficer() const;
    int32_t IsOpen() const { return m_bOpen; }
    int32_t IsMapMode() const { return m_bMapMode; }
    int32_t LightsOn() const { return m_bLights; }
    int32_t AskSetting() const { return m_AskSetting; }
    const std::string& MissionPath() const { return m_MissionPath; }
    CToolPalette& Palette() { return m_Palette; }
    BriefingMapModel& Map() { return m_map; }
    // The map pane's rectangle in the view (right and bottom exclusive).
    const RECT& PaneRect() const { return m_pane; }
    int32_t MapTool() const { return m_nMapTool; }
    // The lights notice of that state is up, or about to come up after the tips' delay.
    bool LightsNoticeShown(bool on) const {
        const auto& tip = on ? m_pLightsOnTip : m_pLightsOffTip;
        return tip && ((tip->GetSafeHwnd() && tip->IsWindowVisible()) || tip->IsDelayPending());
    }

    // Where the received mission is written: the temporary data folder's "online.msn".
    static std::string TemporaryMissionPath();

private:
    void AddHotSpots();
    void OnOfficer(int16_t player);
    void OnJoinRequest(int16_t player, const std::string& name);
    void OnDismissed();
    void OnToggleHand();
    void OnRecognize();
    void SendPlayer(int kind, int16_t player);
    void SendFlag(int kind, int32_t value);
    int16_t SelectedPlayer() const;
    void SetButton(UINT id, int state);
    void SetToolMode(int32_t tool);
    void EnsureDefaultGroup();
    void FillGroupList();
    void CloseMissionFile();
    // Whether (4,21) lines and (4,26) memberships are taken now.
    bool TakesMissionFromHost() const;

    int32_t m_bOpen = 0;
    int32_t m_bMapMode = 1;
    int16_t m_Officer = -1;
    int16_t m_Recognized = -1;
    CToolPalette m_Palette;
    bool m_bPaletteCreated = false;
    std::FILE* m_pMissionFile = nullptr;
    std::string m_MissionPath;
    int32_t m_AskSetting = kCmdAlwaysAsk;
    int32_t m_bBriefingShown = 0;
    int32_t m_bShowBriefingOnLoad = 0;
    int32_t m_bLights = 1;
    int32_t m_bMapShown = 0;
    std::unique_ptr<CTooltipWnd> m_pLightsOnTip, m_pLightsOffTip;
    int m_nLightsSpot = -1, m_nHandSpot = -1;
    bool m_bMenuOverGroupList = false;
    int32_t m_nMapTool = 5;

    BriefingMapModel m_map;
    BriefingMapInput m_input{&m_map};
    bool m_mapMouse = false;
    RECT m_pane{0, 0, 0, 0};
    std::vector<MapSite> m_sites;
    std::vector<uint8_t> m_pixels, m_shown;
};

// The briefing room of the online document (registered as "briefingroom"), or null.
CBriefingRoom* CurrentBriefingRoom();
// The edit flag: the user may edit the briefing's waypoints.
extern int32_t g_BriefingEditable;
void RegisterBriefingRoomStrings();
