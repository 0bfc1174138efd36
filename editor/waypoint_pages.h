// The two pages of the waypoint sheet. General shows the view's current waypoint of the
// current group and variation: action, altitude, speed, priority, comment and the estimated
// time to it; it keeps a copy of the whole flight plan, so edits of several waypoints wait
// for one Apply, and it checks the plan's patrols and escorts. Details edits the action's
// two parameters (attack kind and target, escort position and detection) in the same copy
// and checks the plan's attacks and rendezvous.
#pragma once

#include <string>
#include <vector>

#include "editor/pinup_sheet.h"

inline constexpr int IDD_WAYPOINT_GENERAL = 144;
inline constexpr int IDD_WAYPOINT_DETAILS = 145;

inline constexpr int IDC_WG_NUMBER = 1200, IDC_WG_SPIN = 1201, IDC_WG_NEW = 1202, IDC_WG_DELETE = 1237;
inline constexpr int IDC_WG_ACTION = 1209, IDC_WG_ALTITUDE = 1203, IDC_WG_ALTITUDE_SPIN = 1204;
inline constexpr int IDC_WG_SPEED_LABEL = 1238, IDC_WG_SPEED = 1205, IDC_WG_SPEED_SPIN = 1206;
inline constexpr int IDC_WG_PRIORITY_LABEL = 1211, IDC_WG_PRIORITY = 1207, IDC_WG_COMMENT = 1208;
inline constexpr int IDC_WG_TIME = 1210, IDC_WG_APPLY = 1082;

inline constexpr int IDC_WD_RENDEZVOUS = 1217, IDC_WD_CLOSE = 1212, IDC_WD_DETACHED = 1213;
inline constexpr int IDC_WD_LEFT = 1214, IDC_WD_ADVANCE = 1215, IDC_WD_RIGHT = 1216, IDC_WD_DETECTION = 1232;
inline constexpr int IDC_WD_LEVEL = 1224, IDC_WD_DIVE = 1225, IDC_WD_STRAFE = 1226, IDC_WD_PARATROOPS = 1227;
inline constexpr int IDC_WD_RESUPPLY = 1228, IDC_WD_PRIMARY = 1219, IDC_WD_SECONDARY = 1220;
inline constexpr int IDC_WD_TARGET_NAME = 1229, IDC_WD_TARGET_KIND = 1222, IDC_WD_CHANGE = 1223;
inline constexpr int IDC_WD_APPLY = 1087;

class CWaypointGeneralProperties : public CEditorPage {
public:
    explicit CWaypointGeneralProperties(CEditorSheet* sheet);
    bool OnInitDialog() override;

    // (Re)loads the copy of the flight plan from the mission.
    void LoadFlightPlan();
    // The estimated time in seconds from the start to waypoint n, shown in its box.
    int UpdateEstimatedTime(int n);
    // The patrol and escort checks of the copy; their messages.
    void ValidateFlightPlan();

    // The copy, for the Details page (index within the plan).
    int Count() const { return static_cast<int>(m_rows.size()); }
    int GetAction(int i) const { return Row(i).action; }
    int GetFirstParameter(int i) const { return Row(i).first; }
    int GetSecondParameter(int i) const { return Row(i).second; }
    void SetFirstParameter(int i, int value);
    void SetSecondParameter(int i, int value);
    void MarkChanged(int i);
    int Altitude(int i) const { return Row(i).altitude; }
    int Speed(int i) const { return Row(i).speed; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    struct WaypointRow {
        int action = 0, priority = 0, altitude = 0, speed = 0, first = 0, second = 0;
        bool changed = false;
        std::string comment;
    };
    const WaypointRow& Row(int i) const;
    WaypointRow* Current();
    void OnSpin();
    void OnNew();
    void OnDelete();
    void OnAction();
    void OnAltitude();
    void OnSpeed();
    void OnAltitudeSpin(Notification& n);
    void OnSpeedSpin(Notification& n);
    void OnPriority();
    void OnComment();

    std::vector<WaypointRow> m_rows;
    int m_variation = -1, m_group = -1;
    bool m_vehicle = false, m_inFlight = false, m_friendly = false;
    int m_ceiling = 0, m_topSpeed = 0;
    bool m_filling = false;
};

class CWaypointDetailsProperties : public CEditorPage {
public:
    explicit CWaypointDetailsProperties(CEditorSheet* sheet, CWaypointGeneralProperties* general);
    bool OnInitDialog() override;
    bool OnSetActive() override;

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void LoadSelection();
    void UpdateEscortControls();
    void UpdateAttackControls();
    void ShowEscortControls(bool show);
    void ShowEscortSideControls(bool show);
    void ShowAttackControls(bool show);
    void Edited();
    int Waypoint() const;
    void OnClose();
    void OnDetached();
    void OnPosition(UINT id);
    void OnDetection();
    void OnAttack(UINT id);
    void OnTarget(UINT id);
    void OnChange();

    CWaypointGeneralProperties* m_general;
    std::vector<int> m_detached;  // the remembered detached position per waypoint
};
