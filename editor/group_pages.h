// The six pages of the group sheet: General (identity and load), Crew (skill, role, call
// signs), Start (base, in-flight start, drone activation), Flight Plan (waypoint list,
// escort partner), Targets and End (recovery). Each page edits the view's current group in
// its current variation and keeps its own copy of what it shows until Apply.
#pragma once

#include <string>
#include <vector>

#include "editor/pinup_sheet.h"

class CMission;
struct GroupPlan;

inline constexpr int IDD_GROUP_GENERAL = 138;
inline constexpr int IDD_GROUP_CREW = 139;
inline constexpr int IDD_GROUP_START = 140;
inline constexpr int IDD_GROUP_PLAN = 141;
inline constexpr int IDD_GROUP_TARGETS = 142;
inline constexpr int IDD_GROUP_END = 143;

// General.
inline constexpr int IDC_GG_GROUP = 1118, IDC_GG_GROUP_SPIN = 1119, IDC_GG_NAME = 1120, IDC_GG_ID = 1230;
inline constexpr int IDC_GG_COUNT = 1121, IDC_GG_COUNT_SPIN = 1122, IDC_GG_TYPE = 1123, IDC_GG_NATIONALITY = 1124;
inline constexpr int IDC_GG_FORMATION = 1125, IDC_GG_FUEL = 1126, IDC_GG_FUEL_SPIN = 1127, IDC_GG_BOMBS = 1128;
inline constexpr int IDC_GG_BOMBS_SPIN = 1129, IDC_GG_TORPEDO = 1400, IDC_GG_CARGO = 1130, IDC_GG_PARATROOPS = 1131;
inline constexpr int IDC_GG_PRIORITY_LABEL = 1132, IDC_GG_PRIORITY = 1133, IDC_GG_INSIGNIA_LABEL = 1393;
inline constexpr int IDC_GG_INSIGNIA = 1139;
inline constexpr int IDC_GG_APPLY = 1052;
// Crew.
inline constexpr int IDC_GC_SKILL = 1134, IDC_GC_MORALE = 1135, IDC_GC_ATTENTION = 1136, IDC_GC_ROLE = 1137;
inline constexpr int IDC_GC_CALLSIGNS = 1138, IDC_GC_RADIO = 1394, IDC_GC_APPLY = 1057;
// Start.
inline constexpr int IDC_GS_BASE = 1139, IDC_GS_REASSIGN = 1140, IDC_GS_AT_FIELD = 1141, IDC_GS_IN_FLIGHT = 1142;
inline constexpr int IDC_GS_ALTITUDE = 1144, IDC_GS_ALTITUDE_SPIN = 1145, IDC_GS_SPEED_LABEL = 1168;
inline constexpr int IDC_GS_SPEED = 1150, IDC_GS_SPEED_SPIN = 1152, IDC_GS_RADIUS = 1155, IDC_GS_RADIUS_SPIN = 1156;
inline constexpr int IDC_GS_STANDBY = 1153, IDC_GS_PERIMETER = 1157, IDC_GS_FROM = 1160, IDC_GS_TO = 1161;
inline constexpr int IDC_GS_EARLIEST = 1158, IDC_GS_TIME = 1163, IDC_GS_TIME_SPIN = 1164, IDC_GS_SPREAD = 1166;
inline constexpr int IDC_GS_SPREAD_SPIN = 1167, IDC_GS_DISABLED = 1159, IDC_GS_COMMENTS = 1165, IDC_GS_APPLY = 1062;
// Flight Plan.
inline constexpr int IDC_GP_LIST = 1169, IDC_GP_DELETE = 1170, IDC_GP_GOTO = 1171, IDC_GP_ADD = 1172;
inline constexpr int IDC_GP_PARTNER = 1173, IDC_GP_INCLUDE = 1382, IDC_GP_APPLY = 1067;
// Targets: the secondary target's controls are the primary's + kSecondaryOffset (but its
// priority, 1188, and label, 1190).
inline constexpr int IDC_GT_INTERCEPT = 1174, IDC_GT_NAME = 1175, IDC_GT_TYPE = 1176, IDC_GT_WAYPOINT = 1177;
inline constexpr int IDC_GT_GOTO = 1178, IDC_GT_CHANGE = 1179, IDC_GT_CLEAR = 1180, IDC_GT_PRIORITY = 1187;
inline constexpr int IDC_GT_PRIORITY_LABEL = 1189, IDC_GT_PRIORITY2 = 1188, IDC_GT_PRIORITY_LABEL2 = 1190;
inline constexpr int kSecondaryOffset = 6;
inline constexpr int IDC_GT_APPLY = 1072;
// End.
inline constexpr int IDC_GE_RETURN = 1191, IDC_GE_PRIORITY = 1192, IDC_GE_COMMENTS = 1193, IDC_GE_RECOVERY = 1194;
inline constexpr int IDC_GE_FIELD = 1198, IDC_GE_PRIORITY_LABEL = 1199, IDC_GE_APPLY = 1077;

// A variation holds at most this many planes and vehicles in all.
inline constexpr int kMaxVariationPlanes = 41;

// The airfields of country `side`, ordered by name (character codes; equal names in world
// order): their numbers and names.
struct SideAirfields {
    std::vector<int32_t> numbers;
    std::vector<std::string> names;
};
SideAirfields AirfieldsOfSide(int side);

// Disables every control of a page of a read-only mission but those that only move the
// selection, open another sheet or end the sheet (`keep`, with the five common buttons).
void LockReadOnlyPage(CEditorPage& page, std::vector<int> keep);

// The number typed in edit `id`, kept within 0..limit; a number out of range is written back
// corrected.
int ReadLimitedNumber(CDialog& page, int id, int limit);

// A call sign line as stored: at most 5 characters, each of codes 33..127.
std::string CleanCallSign(const std::string& line, bool* cut);

// The call sign of a plane that has none: the group's code right-aligned in 3 and the
// plane's number from 1.
std::string DefaultCallSign(const CMission& mission, int group, int plane);

class CGroupGeneralProperties : public CEditorPage {
public:
    explicit CGroupGeneralProperties(CEditorSheet* sheet);
    bool OnInitDialog() override;
    int Type() const { return m_type; }
    int Side() const { return m_side; }
    int Bombs() const { return m_bombs; }
    bool Torpedo() const { return m_torpedo; }
    bool Cargo() const { return m_cargo; }
    bool Paratroopers() const { return m_paratroopers; }
    // The types offered, in list order.
    const std::vector<int>& TypesOffered() const { return m_types; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void FillTypeLists();
    void EnableLoadControls(int type, bool keepLoad);
    void OnGroupSpin();
    void OnName();
    void OnId();
    void OnCount();
    void OnFuel();
    void OnBombs();
    void OnType();
    void OnNationality();
    void OnFormation();
    void OnPriority();
    void OnTorpedo();
    void OnCargo();
    void OnParatroopers();
    void OnInsignia();

    std::string m_name, m_id, m_insignia;
    int m_side = 1, m_ownForce = 1, m_opposingForce = 2, m_force = 1;
    int m_nationality = 0, m_type = 0, m_count = 0, m_fuel = 0, m_bombs = 0;
    bool m_torpedo = false, m_cargo = false, m_paratroopers = false;
    int m_formation = 0, m_priority = 0;
    std::vector<int> m_types, m_nationalities;
};

class CGroupCrewProperties : public CEditorPage {
public:
    explicit CGroupCrewProperties(CEditorSheet* sheet);

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void ShowCallSigns();
    void OnSkill();
    void OnMorale();
    void OnAttention();
    void OnRole();
    void OnEdited() { PageEdited(); }

    int m_skill = 0, m_morale = 0, m_attention = 0, m_role = 0;
    std::vector<int> m_roles;
};

class CGroupStartProperties : public CEditorPage {
public:
    explicit CGroupStartProperties(CEditorSheet* sheet);
    int Base() const { return m_base; }
    int Altitude() const { return m_altitude; }
    int Speed() const { return m_speed; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void UpdateStartControls();
    void UpdatePerimeterControls();
    void UpdateEarliestTimeControls();
    void OnBase();
    void OnAtField();
    void OnInFlight();
    void OnAltitude();
    void OnSpeed();
    void OnAltitudeSpin(Notification& n);
    void OnSpeedSpin(Notification& n);
    void OnRadius();
    void OnPerimeter();
    void OnEarliest();
    void OnLevels();
    void OnTimeSpin(Notification& n);
    void OnSpreadSpin(Notification& n);
    void OnBoxes();
    void OnComments();
    bool Vehicle() const;

    int m_type = 0, m_base = 0;
    bool m_inFlight = false, m_reassign = false, m_perimeter = false, m_earliest = false;
    bool m_standby = false, m_disabled = false;
    int m_altitude = 0, m_speed = 0, m_radius = 0, m_from = 0, m_to = 0, m_time = 0, m_spread = 0;
    int m_ceiling = 0, m_topSpeed = 0;
    std::string m_comments;
    std::vector<int32_t> m_fields;
    bool m_filling = false;
};

class CGroupFlightplanProperties : public CEditorPage {
public:
    explicit CGroupFlightplanProperties(CEditorSheet* sheet);
    // The list line of waypoint i of the view's current group and variation.
    std::string FormatWaypointLine(int i) const;

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnListSelect();
    void OnListDouble();
    void OnGoTo();
    void OnAdd();
    void OnDelete();
    void OnPartner();
    void OnInclude();

    int m_partner = -1;
    bool m_include = true;
    std::vector<int> m_partners;
};

class CGroupTargetProperties : public CEditorPage {
public:
    explicit CGroupTargetProperties(CEditorSheet* sheet);

protected:
    void LoadData() override;
    void StoreData() override;

private:
    struct Target {
        std::string name;
        bool cleared = false;
        int priority = 0;
        int waypoint = 0;  // the attack waypoint, 0 none
        int attackKind = 0;
    };
    void UpdateTarget(int which);
    bool Present(int which) const;
    void OnIntercept();
    void OnName(UINT id);
    void OnPriority(UINT id);
    void OnChange(UINT id);
    void OnClear(UINT id);
    void OnGoTo(UINT id);

    int m_intercept = 0;
    bool m_friendly = false;
    Target m_targets[2];
};

class CGroupEndProperties : public CEditorPage {
public:
    explicit CGroupEndProperties(CEditorSheet* sheet);

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void UpdateRecoveryAirfield();
    void UpdateDeactivation();
    void OnReturn();
    void OnField();
    void OnPriority();
    void OnDeactivation(UINT id);
    void OnComments();

    int m_recovery = 0, m_base = 0, m_priority = 0, m_deactivation = 0;
    std::string m_comments;
    std::vector<int32_t> m_fields;
};
