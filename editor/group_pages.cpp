/*
 * Implements the six pages of the group sheet as buffered forms over one group and its plan in the
 * current variation. LoadData copies the selected records into members and controls, edit handlers
 * change members and call PageEdited, and StoreData writes the members back unless the mission is
 * read-only. SelectionOf finds the records anew for each load and store, so the pages keep no
 * pointers into the mission. Several lists pair a combo box with a vector in the same order, which
 * turns a row into a number. What one page stores, such as the plane type, another picks up from
 * the plan.
 */
#include "editor/group_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/editor_globals.h"
#include "editor/frame_status.h"
#include "editor/mission_general_page.h"
#include "editor/msn_view.h"
#include "editor/new_mission_dlg.h"
#include "editor/sheet_strings.h"
#include "missions/mission.h"
#include "missions/plane_type_access.h"
#include "world/world_objects.h"

namespace {

using C = Control;

// The last five controls are the sheet's buttons, and their ids reach CEditorPage through the
// constructor in the same order. The read-only edits change through their BuddyInt spinners, whose
// positions the handlers read. The paratroop and insignia controls are hidden but still filled,
// and their members are still stored.
const DialogResource kGeneralPage{IDD_GROUP_GENERAL, "General", {
    {C::Static, IDC_STATIC, "Group"},
    {C::Edit, IDC_GG_GROUP, "", Style::ReadOnly},
    {C::UpDown, IDC_GG_GROUP_SPIN, "", Style::BuddyInt | Style::Wrap},
    {C::Static, IDC_STATIC, "Name"},
    {C::Edit, IDC_GG_NAME, ""},
    {C::Static, IDC_STATIC, "ID"},
    {C::Edit, IDC_GG_ID, ""},
    {C::Static, IDC_STATIC, "Planes"},
    {C::Edit, IDC_GG_COUNT, "", Style::ReadOnly},
    {C::UpDown, IDC_GG_COUNT_SPIN, "", Style::BuddyInt},
    {C::Static, IDC_STATIC, "Nationality"},
    {C::DropList, IDC_GG_NATIONALITY, ""},
    {C::Static, IDC_STATIC, "Type"},
    {C::DropList, IDC_GG_TYPE, ""},
    {C::Static, IDC_STATIC, "Formation"},
    {C::DropList, IDC_GG_FORMATION, ""},
    {C::Static, IDC_STATIC, "Fuel %"},
    {C::Edit, IDC_GG_FUEL, "", Style::ReadOnly},
    {C::UpDown, IDC_GG_FUEL_SPIN, "", Style::BuddyInt},
    {C::Static, IDC_STATIC, "Bombs"},
    {C::Edit, IDC_GG_BOMBS, "", Style::ReadOnly},
    {C::UpDown, IDC_GG_BOMBS_SPIN, "", Style::BuddyInt},
    {C::CheckBox, IDC_GG_TORPEDO, "Torpedo"},
    {C::CheckBox, IDC_GG_CARGO, "Cargo"},
    {C::CheckBox, IDC_GG_PARATROOPS, "Paratroopers", Style::Hidden},
    {C::Static, IDC_GG_PRIORITY_LABEL, "Priority"},
    {C::DropList, IDC_GG_PRIORITY, ""},
    {C::Static, IDC_GG_INSIGNIA_LABEL, "Insignia", Style::Hidden},
    {C::DropList, IDC_GG_INSIGNIA, "", Style::Hidden},
    {C::CheckBox, 1050, "Keep"},
    {C::Button, 1051, "OK"},
    {C::Button, IDC_GG_APPLY, "Apply"},
    {C::Button, 1053, "Cancel"},
    {C::Button, 1054, "Help"},
}};

const DialogResource kCrewPage{IDD_GROUP_CREW, "Crew", {
    {C::Static, 1240, "Skill"},
    {C::DropList, IDC_GC_SKILL, ""},
    {C::Static, 1241, "Morale"},
    {C::DropList, IDC_GC_MORALE, ""},
    {C::Static, 1242, "Attentiveness"},
    {C::DropList, IDC_GC_ATTENTION, ""},
    {C::Static, 1243, "Player Role"},
    {C::DropList, IDC_GC_ROLE, ""},
    {C::Static, IDC_STATIC, "Call Signs"},
    {C::Edit, IDC_GC_CALLSIGNS, "", Style::MultiLine},
    {C::Static, 1244, "Radio Channel", Style::Hidden},
    {C::Edit, IDC_GC_RADIO, "", Style::Hidden | Style::Number},
    {C::CheckBox, 1055, "Keep"},
    {C::Button, 1056, "OK"},
    {C::Button, IDC_GC_APPLY, "Apply"},
    {C::Button, 1058, "Cancel"},
    {C::Button, 1059, "Help"},
}};

// The altitude, speed, time and spread spinners have no BuddyInt style: their UDN_DELTAPOS
// handlers work out the new value and write the edit field. The radius spinner has it, so OnRadius
// reads its position instead. Labels 1143, 1149 and 1233 have ids of their own because they are
// shown just for a start in flight.
const DialogResource kStartPage{IDD_GROUP_START, "Start", {
    {C::Static, IDC_STATIC, "Base Airfield"},
    {C::DropList, IDC_GS_BASE, ""},
    {C::CheckBox, IDC_GS_REASSIGN, "Re-assignment Allowed"},
    {C::RadioButton, IDC_GS_AT_FIELD, "At Airfield", Style::Group},
    {C::RadioButton, IDC_GS_IN_FLIGHT, "In Flight"},
    {C::Static, 1143, "at"},
    {C::Static, 1149, "Altitude (feet)"},
    {C::Edit, IDC_GS_ALTITUDE, "", Style::Number},
    {C::UpDown, IDC_GS_ALTITUDE_SPIN, ""},
    {C::Static, IDC_GS_SPEED_LABEL, "Airspeed (knots)"},
    {C::Edit, IDC_GS_SPEED, "", Style::Number},
    {C::UpDown, IDC_GS_SPEED_SPIN, ""},
    {C::Static, 1233, "Position approximate within (miles)"},
    {C::Edit, IDC_GS_RADIUS, "", Style::ReadOnly},
    {C::UpDown, IDC_GS_RADIUS_SPIN, "", Style::BuddyInt},
    {C::CheckBox, IDC_GS_STANDBY, "Standby until Enemy Contact", Style::Hidden},
    {C::Static, 1154, "Drone Activation"},
    {C::CheckBox, IDC_GS_PERIMETER, "Perimeter"},
    {C::DropList, IDC_GS_FROM, ""},
    {C::Static, 1162, "to"},
    {C::DropList, IDC_GS_TO, ""},
    {C::CheckBox, IDC_GS_EARLIEST, "Earliest Time"},
    {C::Edit, IDC_GS_TIME, "", Style::ReadOnly},
    {C::UpDown, IDC_GS_TIME_SPIN, ""},
    {C::Static, 1234, "+/-"},
    {C::Edit, IDC_GS_SPREAD, "", Style::ReadOnly},
    {C::UpDown, IDC_GS_SPREAD_SPIN, ""},
    {C::CheckBox, IDC_GS_DISABLED, "Disabled", Style::Hidden},
    {C::Static, IDC_STATIC, "Comments"},
    {C::Edit, IDC_GS_COMMENTS, "", Style::MultiLine},
    {C::CheckBox, 1060, "Keep"},
    {C::Button, 1061, "OK"},
    {C::Button, IDC_GS_APPLY, "Apply"},
    {C::Button, 1063, "Cancel"},
    {C::Button, 1064, "Help"},
}};

const DialogResource kPlanPage{IDD_GROUP_PLAN, "Flight Plan", {
    {C::ListBox, IDC_GP_LIST, ""},
    {C::Button, IDC_GP_ADD, "Add"},
    {C::Button, IDC_GP_GOTO, "Go to"},
    {C::Button, IDC_GP_DELETE, "Delete"},
    {C::Static, IDC_STATIC, "Associated Group"},
    {C::DropList, IDC_GP_PARTNER, ""},
    {C::CheckBox, IDC_GP_INCLUDE, "Include this flight plan in the briefing room."},
    {C::CheckBox, 1065, "Keep"},
    {C::Button, 1066, "OK"},
    {C::Button, IDC_GP_APPLY, "Apply"},
    {C::Button, 1068, "Cancel"},
    {C::Button, 1069, "Help"},
}};

// The secondary target repeats the primary's controls with kSecondaryOffset added to their ids,
// which lets one set of handlers serve both. The priority lists and their labels are the
// exception, with separate ids that UpdateTarget chooses between.
const DialogResource kTargetsPage{IDD_GROUP_TARGETS, "Targets", {
    {C::Static, 1244, "Intercept Preference"},
    {C::DropList, IDC_GT_INTERCEPT, ""},
    {C::Static, IDC_STATIC, "Primary Ground Target"},
    {C::Edit, IDC_GT_NAME, ""},
    {C::Static, IDC_STATIC, "Type"},
    {C::Edit, IDC_GT_TYPE, "", Style::ReadOnly},
    {C::Static, IDC_STATIC, "Waypoint"},
    {C::Edit, IDC_GT_WAYPOINT, "", Style::ReadOnly},
    {C::Button, IDC_GT_GOTO, "Go To"},
    {C::Static, IDC_GT_PRIORITY_LABEL, "Priority"},
    {C::DropList, IDC_GT_PRIORITY, ""},
    {C::Button, IDC_GT_CHANGE, "Change"},
    {C::Button, IDC_GT_CLEAR, "Clear"},
    {C::Static, IDC_STATIC, "Secondary Ground Target"},
    {C::Edit, IDC_GT_NAME + kSecondaryOffset, ""},
    {C::Static, IDC_STATIC, "Type"},
    {C::Edit, IDC_GT_TYPE + kSecondaryOffset, "", Style::ReadOnly},
    {C::Static, IDC_STATIC, "Waypoint"},
    {C::Edit, IDC_GT_WAYPOINT + kSecondaryOffset, "", Style::ReadOnly},
    {C::Button, IDC_GT_GOTO + kSecondaryOffset, "Go To"},
    {C::Static, IDC_GT_PRIORITY_LABEL2, "Priority"},
    {C::DropList, IDC_GT_PRIORITY2, ""},
    {C::Button, IDC_GT_CHANGE + kSecondaryOffset, "Change"},
    {C::Button, IDC_GT_CLEAR + kSecondaryOffset, "Clear"},
    {C::CheckBox, 1070, "Keep"},
    {C::Button, 1071, "OK"},
    {C::Button, IDC_GT_APPLY, "Apply"},
    {C::Button, 1073, "Cancel"},
    {C::Button, 1074, "Help"},
}};

// The four radio buttons must keep consecutive ids from IDC_GE_RECOVERY on, in this order: the
// offset is the plan's deactivation value, so 2 stands for Out of Radar Range.
const DialogResource kEndPage{IDD_GROUP_END, "End", {
    {C::Static, IDC_STATIC, "Recovery Airfield"},
    {C::DropList, IDC_GE_FIELD, ""},
    {C::CheckBox, IDC_GE_RETURN, "Return to Base Airfield"},
    {C::Static, IDC_GE_PRIORITY_LABEL, "Recovery Priority"},
    {C::DropList, IDC_GE_PRIORITY, ""},
    {C::Static, IDC_STATIC, "Comments"},
    {C::Edit, IDC_GE_COMMENTS, "", Style::MultiLine},
    {C::Static, 1235, "Drone Deactivation"},
    {C::RadioButton, IDC_GE_RECOVERY, "Recovery", Style::Group},
    {C::RadioButton, IDC_GE_RECOVERY + 1, "Last Waypoint"},
    {C::RadioButton, IDC_GE_RECOVERY + 2, "Out of Radar Range"},
    {C::RadioButton, IDC_GE_RECOVERY + 3, "Out of Visual Range"},
    {C::CheckBox, 1075, "Keep"},
    {C::Button, 1076, "OK"},
    {C::Button, IDC_GE_APPLY, "Apply"},
    {C::Button, 1078, "Cancel"},
    {C::Button, 1079, "Help"},
}};

// The type list's order.
constexpr int kTypeOrder[kPlaneTypeTotal] = {61, 3,  13, 12, 44, 6,  39, 56, 1,  27, 10, 11, 57, 21, 58, 59,
                                             40, 18, 37, 32, 33, 41, 42, 7,  43, 14, 17, 22, 28, 47, 48, 19,
                                             49, 9,  50, 29, 0,  60, 24, 51, 52, 4,  23, 26, 38, 20, 8,  54,
                                             36, 55, 2,  15, 16, 45, 46, 5,  30, 31, 53, 35, 34, 25};
constexpr int kTransportType = 21;  // carries paratroopers, may carry cargo
constexpr int kTruckType = 34;      // always carries cargo

// The records a page works on. plan and info are either both set or both null, so callers test
// plan alone; mission is set whenever plan is. The pointers lead into the mission's own data and
// are used within the running call, not kept.
struct Selection {
    int variation = 0, group = -1;
    CMission* mission = nullptr;
    GroupPlan* plan = nullptr;
    MissionGroupInfo* info = nullptr;
};

Selection SelectionOf(const CEditorPage& page) {
    Selection s;
    CMsnView* view = page.GetOwner()->GetView();
    s.mission = page.GetMission();
    if (!view || !s.mission) return s;
    s.variation = view->GetCurrentVariation();
    s.group = view->GetCurrentGroup();
    MissionCore& core = *s.mission->GetCore();
    s.plan = core.Plan(s.group, s.variation);
    // The group is checked against groupCount as well, because it indexes the groups; if the check
    // fails, plan is cleared too.
    if (s.plan && s.group >= 0 && s.group < core.groupCount) s.info = &core.groups[static_cast<size_t>(s.group)];
    else s.plan = nullptr;
    return s;
}

// With no valid player group the answer is false, so the pages then use the wording for the other
// side, such as kStrKill in place of kStrSurvival.
bool OnPlayersSide(const MissionCore& core, int side) {
    return core.playerGroup >= 0 && core.playerGroup < core.groupCount &&
           core.groups[static_cast<size_t>(core.playerGroup)].side == side;
}

// The row is the stored priority: 0 incidental, 1 secondary, 2 primary. Reordering the three
// strings would change the meaning of stored plans.
void FillPriorities(CComboBox list, int selected) {
    list.ResetContent();
    for (unsigned id : {kStrIncidental, kStrSecondaryObjective, kStrPrimaryObjective}) list.AddString(EditorString(id));
    list.SetCurSel(selected);
}

void FillList(CComboBox list, std::initializer_list<unsigned> ids) {
    list.ResetContent();
    for (unsigned id : ids) list.AddString(EditorString(id));
}

// 95 minutes give "1:35" and 5 give "0:05".
std::string HoursMinutes(int minutes) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
    return text;
}

// Changes one flag and keeps its neighbours: clearing 4 in a word of 5 leaves 1. The flag words
// are shared between pages, so a page must not write a whole word from its own members.
void SetBit(int32_t& word, int32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

// The waypoints of a plan that exist (count within the stored waypoints).
int WaypointsOf(const GroupPlan& plan) {
    // A negative count becomes 0 and a count beyond the array its size, so an index below the
    // result can be used without another check.
    return std::clamp(plan.waypointCount, 0, static_cast<int>(plan.waypoints.size()));
}

}  // namespace

// ---- shared ----

SideAirfields AirfieldsOfSide(int side) {
    // The numbers and names run in parallel, so a row picked in a combo box is also the index of
    // its airfield number. Sorting pairs keeps each number with its name.
    std::vector<std::pair<std::string, int32_t>> found;
    const int32_t count = ODT_GetNumAirfields();
    int32_t field = ODT_FirstAirfield();
    // Two stops end the walk: the count and the mark ODT_NO_AIRFIELD. ODT_NextAirfield takes no
    // argument, so the position is kept outside this function and nothing in the loop may start
    // another walk.
    for (int32_t i = 0; i < count && field != ODT_NO_AIRFIELD; ++i, field = ODT_NextAirfield())
        if (ODT_GetObjectCountry(ODT_GetAirfieldObject(field)) == side) {
            const char* name = ODT_GetAirfieldName(field);
            found.emplace_back(name ? name : "", field);
        }
    // The order compares names alone and is stable, so airfields of equal name stay in the order
    // they were found.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    SideAirfields out;
    for (auto& [name, number] : found) {
        out.numbers.push_back(number);
        out.names.push_back(name);
    }
    return out;
}

// Call this after the other EnableDlgItem calls, since a later one would switch a control back on;
// UpdateTarget, UpdateRecoveryAirfield and UpdateDeactivation repeat it at their end for that
// reason. keep names the controls that stay usable for browsing.
void LockReadOnlyPage(CEditorPage& page, std::vector<int> keep) {
    if (!page.GetMission() || !page.GetMission()->IsReadOnly()) return;
    for (const ControlSpec& c : page.Resource().controls) {
        if (c.id == IDC_STATIC || c.kind == C::Static || c.kind == C::GroupBox) continue;
        if (std::find(keep.begin(), keep.end(), c.id) != keep.end()) continue;
        // The sheet's buttons are recognised by caption, because their ids differ from page to
        // page. A caption changed in a resource table has to be changed here too.
        if (c.text == "Keep" || c.text == "OK" || c.text == "Cancel" || c.text == "Help" || c.text == "Apply") continue;
        page.EnableDlgItem(c.id, false);
    }
}

// Returns the typed number held to 0..limit and rewrites the field only when it had to change.
// With a limit of 400, "450" becomes 400 in the field; an empty field counts as 0 but stays empty,
// so the user can clear it and type on.
int ReadLimitedNumber(CDialog& page, int id, int limit) {
    const std::string text = page.GetDlgItemText(id);
    const long value = std::strtol(text.c_str(), nullptr, 10);
    const long kept = std::clamp<long>(value, 0, limit);
    if (kept != value) page.SetDlgItemInt(id, static_cast<int>(kept));
    return static_cast<int>(kept);
}

// cut reports the length before cleaning. "AB 12X" has six characters, so cut is true and "AB 12"
// remains; the blank falls outside codes 33 to 127 and the result is "AB12".
std::string CleanCallSign(const std::string& line, bool* cut) {
    *cut = line.size() > 5;
    std::string out;
    for (char ch : line.substr(0, 5)) {
        const auto code = static_cast<unsigned char>(ch);
        if (code >= 33 && code <= 127) out += ch;
    }
    return out;
}

// Planes count from 0 here and from 1 in the text: the first plane of group "A1_" is "A1_1". A
// code shorter than three characters is padded on the left with blanks.
std::string DefaultCallSign(const CMission& mission, int group, int plane) {
    char sign[32];
    std::snprintf(sign, sizeof sign, "%3s%d", mission.GetGroupCode(group).c_str(), plane + 1);
    return sign;
}

// ---- General ----

CGroupGeneralProperties::CGroupGeneralProperties(CEditorSheet* sheet)
    : CEditorPage(kGeneralPage, sheet, {1050, 1051, IDC_GG_APPLY, 1053, 1054}) {
    // A spinner's move shows up as EN_CHANGE of its buddy edit, which is why the group, count,
    // fuel and bombs handlers are bound to the edits.
    BindCommand(IDC_GG_GROUP, EN_CHANGE, &CGroupGeneralProperties::OnGroupSpin);
    BindCommand(IDC_GG_NAME, EN_CHANGE, &CGroupGeneralProperties::OnName);
    BindCommand(IDC_GG_ID, EN_CHANGE, &CGroupGeneralProperties::OnId);
    BindCommand(IDC_GG_COUNT, EN_CHANGE, &CGroupGeneralProperties::OnCount);
    BindCommand(IDC_GG_FUEL, EN_CHANGE, &CGroupGeneralProperties::OnFuel);
    BindCommand(IDC_GG_BOMBS, EN_CHANGE, &CGroupGeneralProperties::OnBombs);
    BindCommand(IDC_GG_TYPE, CBN_SELCHANGE, &CGroupGeneralProperties::OnType);
    BindCommand(IDC_GG_NATIONALITY, CBN_SELCHANGE, &CGroupGeneralProperties::OnNationality);
    BindCommand(IDC_GG_FORMATION, CBN_SELCHANGE, &CGroupGeneralProperties::OnFormation);
    BindCommand(IDC_GG_PRIORITY, CBN_SELCHANGE, &CGroupGeneralProperties::OnPriority);
    BindCommand(IDC_GG_TORPEDO, BN_CLICKED, &CGroupGeneralProperties::OnTorpedo);
    BindCommand(IDC_GG_CARGO, BN_CLICKED, &CGroupGeneralProperties::OnCargo);
    BindCommand(IDC_GG_PARATROOPS, BN_CLICKED, &CGroupGeneralProperties::OnParatroopers);
    BindCommand(IDC_GG_INSIGNIA, CBN_SELCHANGE, &CGroupGeneralProperties::OnInsignia);
}

bool CGroupGeneralProperties::OnInitDialog() {
    // The insignia files don't depend on the group, so the list is filled once here and LoadData
    // just selects a row. Row 0 is the typical markings, which shifts file k to row k + 1.
    CComboBox insignia(this, IDC_GG_INSIGNIA);
    insignia.AddString(EditorString(kStrTypicalMarkings));
    for (const std::string& name : g_InsigniaFiles) insignia.AddString(name);
    return CEditorPage::OnInitDialog();
}

// Members are set before controls: OnCount, OnFuel and OnBombs compare the spinner with the member
// and ignore an equal value, so filling the page doesn't mark those fields as edited. Without a
// plan the page keeps what it showed.
void CGroupGeneralProperties::LoadData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan) return;
    CMission& m = *s.mission;
    const MissionCore& core = *m.GetCore();
    m_name = m.GetGroupName(s.group);
    m_id = m.GetGroupCode(s.group).substr(0, 3);
    m_insignia = m.GetGroupInsignia(s.group);
    m_side = s.info->side;
    // Sides 1 to 3 index sideForce from 0; another side gets force 0. m_ownForce stays as loaded,
    // while m_force and m_side follow the nationality the user picks.
    m_ownForce = m_side >= 1 && m_side <= 3 ? core.sideForce[static_cast<size_t>(m_side - 1)] : 0;
    m_force = m_ownForce;
    m_opposingForce = OpposingForce(m_ownForce);
    m_nationality = s.info->nationality;
    m_type = s.plan->planeType;
    m_count = s.plan->planeCount;
    m_fuel = s.plan->fuel;
    // A negative bomb count in the plan means a torpedo. The page splits it into a flag and a
    // count of 1, and StoreData folds it back to -1.
    m_torpedo = s.plan->bombs < 0;
    m_bombs = m_torpedo ? 1 : s.plan->bombs;
    m_cargo = (s.plan->groupBits & kPlanCargo) != 0;
    m_paratroopers = (s.plan->groupBits & kPlanParatroopers) != 0;
    m_formation = s.plan->formation;
    m_priority = s.plan->priority;

    CSpinButtonCtrl groups(this, IDC_GG_GROUP_SPIN);
    groups.SetRange(1, core.groupCount);
    groups.SetPos(s.group + 1);
    CEdit(this, IDC_GG_NAME).LimitText(40);
    SetDlgItemText(IDC_GG_NAME, m_name);
    CEdit(this, IDC_GG_ID).LimitText(3);
    SetDlgItemText(IDC_GG_ID, m_id);
    // An insignia that is not among the files leaves row 0, the typical markings, selected.
    int insignia = 0;
    for (size_t k = 0; k < g_InsigniaFiles.size(); ++k)
        if (g_InsigniaFiles[k] == m_insignia) insignia = static_cast<int>(k) + 1;
    CComboBox(this, IDC_GG_INSIGNIA).SetCurSel(insignia);

    CComboBox nations(this, IDC_GG_NATIONALITY);
    nations.ResetContent();
    m_nationalities.clear();
    // The own force's nationalities come first, then the opposing ones. The find call keeps one
    // that belongs to both forces from being listed twice.
    for (int force : {m_ownForce, m_opposingForce})
        for (int n = 0; n <= 6; ++n)
            if (CMission::IsNationalityOfForce(force, n) &&
                std::find(m_nationalities.begin(), m_nationalities.end(), n) == m_nationalities.end()) {
                m_nationalities.push_back(n);
                nations.AddString(EditorString(20001 + static_cast<unsigned>(n)));
            }
    const auto nation = std::find(m_nationalities.begin(), m_nationalities.end(), m_nationality);
    nations.SetCurSel(nation == m_nationalities.end() ? -1 : static_cast<int>(nation - m_nationalities.begin()));

    CSpinButtonCtrl count(this, IDC_GG_COUNT_SPIN);
    count.SetRange(0, 10);
    count.SetPos(m_count);
    // The type list and the load controls work from m_type, m_force and the load members, so these
    // must be loaded by now. keepLoad is true because showing a group must not top up its bombs.
    FillTypeLists();
    EnableLoadControls(m_type, true);
    FillList(CComboBox(this, IDC_GG_FORMATION), {20050, 20051, 20052, 20053, 20054, 20055});
    CComboBox(this, IDC_GG_FORMATION).SetCurSel(m_formation);
    CSpinButtonCtrl fuel(this, IDC_GG_FUEL_SPIN);
    fuel.SetRange(0, 100);
    fuel.SetPos(m_fuel);
    const bool online = m.IsOnlineBriefing();
    ShowDlgItem(IDC_GG_PRIORITY_LABEL, !online);
    ShowDlgItem(IDC_GG_PRIORITY, !online);
    FillPriorities(CComboBox(this, IDC_GG_PRIORITY), m_priority);
    // Name, ID and nationality belong to the group and not to one plan, so they can be edited in
    // variation 0 alone.
    const bool first = s.variation == 0;
    for (int id : {IDC_GG_NAME, IDC_GG_ID, IDC_GG_NATIONALITY}) EnableDlgItem(id, first);
    // The group spinner stays usable, so a read-only mission can still be browsed group by group.
    LockReadOnlyPage(*this, {IDC_GG_GROUP_SPIN});
}

// Rebuilds the types on offer for m_force and selects m_type; m_types holds the type of each row.
// A type that is not on offer leaves the list without a selection, while m_type keeps its value
// and would be stored unchanged.
void CGroupGeneralProperties::FillTypeLists() {
    const CMission& m = *GetMission();
    const bool open = m.IsOnlineBriefing() || m.IsWhatIfMission();
    m_types.clear();
    for (int type : kTypeOrder) {
        // For an open mission the test looks at the type number and its capabilities and leaves
        // the force out; otherwise m_force decides.
        const bool offered = open ? type >= 2 && !(MissionPlaneCapabilities(type) & 0x4000u)
                                  : CMission::IsPlaneAllowed(m_force, type) != 0;
        if (offered) m_types.push_back(type);
    }
    // The same option bit adds a random entry to the crew lists. Here it admits the negative types
    // -1 to -4, as far as the force allows them.
    if (m.GetCore()->options & 1)
        for (int type : {-1, -2, -3, -4})
            if (CMission::IsPlaneAllowed(m_force, type)) m_types.push_back(type);
    CComboBox list(this, IDC_GG_TYPE);
    list.ResetContent();
    int selected = -1;
    for (size_t k = 0; k < m_types.size(); ++k) {
        list.AddString(CMission::GetPlaneTypeName(m_types[k]));
        if (m_types[k] == m_type) selected = static_cast<int>(k);
    }
    list.SetCurSel(selected);
    SetDlgItemText(IDC_GG_PRIORITY_LABEL,
                   EditorString(OnPlayersSide(*m.GetCore(), m_side) ? kStrSurvival : kStrKill));
}

// Makes torpedo, bombs, cargo and paratroops fit the type. keepLoad false, after a change of type,
// also fills the bombs up: with a capacity of 8, 3 bombs become 8. A capacity of 2 or less is not
// filled, and a torpedo load stays as it is. keepLoad true just trims what exceeds the capacity.
void CGroupGeneralProperties::EnableLoadControls(int type, bool keepLoad) {
    m_type = type;
    const bool torpedo = CanCarryTorpedo(type);
    const int capacity = GetTypeMaxBombs(type);
    // A torpedo the type can't carry is dropped first, because the filling below is skipped while
    // m_torpedo is set.
    if (m_torpedo && !torpedo) m_torpedo = false;
    if (m_bombs > capacity) m_bombs = capacity;
    if (!keepLoad && !m_torpedo && m_bombs < capacity && capacity > 2) m_bombs = capacity;
    CSpinButtonCtrl bombs(this, IDC_GG_BOMBS_SPIN);
    bombs.SetRange(0, capacity);
    bombs.SetPos(m_bombs);
    EnableDlgItem(IDC_GG_BOMBS_SPIN, !m_torpedo);
    CheckDlgButton(IDC_GG_TORPEDO, m_torpedo ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_GG_TORPEDO, torpedo);
    // The transport keeps the flag it had, the truck gets it set, and any other type loses it.
    if (type != kTransportType && type != kTruckType) m_cargo = false;
    if (type == kTruckType) m_cargo = true;
    CheckDlgButton(IDC_GG_CARGO, m_cargo ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_GG_CARGO, type == kTransportType || type == kTruckType);
    m_paratroopers = type == kTransportType;
    CheckDlgButton(IDC_GG_PARATROOPS, m_paratroopers ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_GG_PARATROOPS, type == kTransportType);
}

// LoadData sets the spinner too, which can come back here; the comparison with the current group
// keeps that from selecting the same group again. The spinner counts from 1, the view from 0.
void CGroupGeneralProperties::OnGroupSpin() {
    const int position = CSpinButtonCtrl(this, IDC_GG_GROUP_SPIN).GetPos();
    CMsnView* view = GetOwner()->GetView();
    if (position > 0 && position != view->GetCurrentGroup() + 1) view->SelectGroup(position - 1);
}

void CGroupGeneralProperties::OnName() {
    m_name = GetDlgItemText(IDC_GG_NAME);
    PageEdited();
}

void CGroupGeneralProperties::OnId() {
    m_id = GetDlgItemText(IDC_GG_ID);
    PageEdited();
}

// A value set by the program equals m_count already and passes without marking the page. OnFuel
// and OnBombs follow the same rule.
void CGroupGeneralProperties::OnCount() {
    const int n = CSpinButtonCtrl(this, IDC_GG_COUNT_SPIN).GetPos();
    if (n != m_count) m_count = n, PageEdited();
}

void CGroupGeneralProperties::OnFuel() {
    const int n = CSpinButtonCtrl(this, IDC_GG_FUEL_SPIN).GetPos();
    if (n != m_fuel) m_fuel = n, PageEdited();
}

void CGroupGeneralProperties::OnBombs() {
    const int n = CSpinButtonCtrl(this, IDC_GG_BOMBS_SPIN).GetPos();
    if (n != m_bombs) m_bombs = n, PageEdited();
}

void CGroupGeneralProperties::OnType() {
    const int k = CComboBox(this, IDC_GG_TYPE).GetCurSel();
    if (k < 0 || k >= static_cast<int>(m_types.size())) return;
    // The new type is treated as a fresh choice, so keepLoad is false and a bomber's load is
    // filled up instead of being carried over.
    EnableLoadControls(m_types[static_cast<size_t>(k)], false);
    PageEdited();
}

// A nationality can move the group to the other force. The side becomes the first country of that
// force: with sideForce {1, 2, 1}, a change to force 1 gives side 1. The airfields move later, in
// StoreData, together with the stored side.
void CGroupGeneralProperties::OnNationality() {
    const int k = CComboBox(this, IDC_GG_NATIONALITY).GetCurSel();
    if (k < 0 || k >= static_cast<int>(m_nationalities.size())) return;
    m_nationality = m_nationalities[static_cast<size_t>(k)];
    const int force = CMission::IsNationalityOfForce(m_ownForce, m_nationality) ? m_ownForce : m_opposingForce;
    if (force != m_force) {
        m_force = force;
        const MissionCore& core = *GetMission()->GetCore();
        for (int country = 0; country < 3; ++country)
            if (core.sideForce[static_cast<size_t>(country)] == force) {
                m_side = country + 1;
                break;
            }
        // The former force's plane is replaced by the new force's default. Negative types and open
        // missions keep the type they had.
        if (m_type >= 0 && !GetMission()->IsOnlineBriefing() && !GetMission()->IsWhatIfMission())
            EnableLoadControls(CMission::DefaultPlaneForSide(force), false);
        // Comes after the load controls, which set the m_type that the list selects.
        FillTypeLists();
    }
    PageEdited();
}

void CGroupGeneralProperties::OnFormation() {
    m_formation = CComboBox(this, IDC_GG_FORMATION).GetCurSel();
    PageEdited();
}

void CGroupGeneralProperties::OnPriority() {
    m_priority = CComboBox(this, IDC_GG_PRIORITY).GetCurSel();
    PageEdited();
}

// Toggles the member instead of reading the check box, so it relies on the two agreeing, which
// EnableLoadControls sets up. Switching the torpedo off brings a full bomb load; switching it on
// fixes the count at 1 and locks the spinner.
void CGroupGeneralProperties::OnTorpedo() {
    CSpinButtonCtrl bombs(this, IDC_GG_BOMBS_SPIN);
    if (m_torpedo) {
        m_torpedo = false;
        m_bombs = GetTypeMaxBombs(m_type);
    } else {
        m_torpedo = true;
        m_bombs = 1;
    }
    bombs.SetPos(m_bombs);
    EnableDlgItem(IDC_GG_BOMBS_SPIN, !m_torpedo);
    PageEdited();
}

void CGroupGeneralProperties::OnCargo() {
    m_cargo = IsDlgButtonChecked(IDC_GG_CARGO) == BST_CHECKED;
    PageEdited();
}

void CGroupGeneralProperties::OnParatroopers() {
    m_paratroopers = IsDlgButtonChecked(IDC_GG_PARATROOPS) == BST_CHECKED;
    PageEdited();
}

void CGroupGeneralProperties::OnInsignia() {
    const int k = CComboBox(this, IDC_GG_INSIGNIA).GetCurSel();
    // Row 0 has no file behind it, so row 1 is g_InsigniaFiles[0].
    m_insignia = k <= 0 || k > static_cast<int>(g_InsigniaFiles.size()) ? "" : g_InsigniaFiles[static_cast<size_t>(k - 1)];
    PageEdited();
}

// Trims the plane count first, then writes the fields, and shows its messages last, when the
// records are complete. Name, code, insignia, side and nationality go to the group; type, count,
// load, formation and priority go to the plan of the current variation.
void CGroupGeneralProperties::StoreData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan || s.mission->IsReadOnly()) return;
    CMission& m = *s.mission;
    MissionCore& core = *m.GetCore();
    int others = 0;
    for (int g = 0; g < core.groupCount; ++g)
        if (g != s.group)
            if (const GroupPlan* p = core.Plan(g, s.variation)) others += std::max(0, p->planeCount);
    // Remembers what was asked, as the loop below lowers m_count until the variation fits. If the
    // others leave room for 2 planes and 6 are asked, m_count ends at 2; it stops at 0 even when
    // the others alone exceed the limit.
    const int requested = others + m_count;
    while (others + m_count > kMaxVariationPlanes && m_count > 0) --m_count;

    m.SetGroupName(s.group, m_name);
    while (m_id.size() < 3) m_id += '_';
    // Short codes have been padded to three characters with '_', so "A" is stored as "A__". The
    // duplicate test below compares this padded form.
    m.SetGroupCode(s.group, m_id);
    m.SetGroupInsignia(s.group, m_insignia);
    // The side is shared by the variations, so a change must move the base airfield in all of them
    // and not just in the shown plan. A recovery airfield of 0 means return to base and is left
    // alone. If no airfield is found for the new side, both stay as they were.
    if (s.info->side != m_side) {
        s.info->side = m_side;
        const int field = FirstAirfieldOfCountry(m_side);
        if (field >= 0)
            for (int v = 0; v < core.variationCount; ++v)
                if (GroupPlan* p = core.Plan(s.group, v)) {
                    p->baseAirfield = field;
                    if (p->recoveryAirfield != 0) p->recoveryAirfield = field;
                }
    }
    s.info->nationality = m_nationality;
    s.plan->planeType = m_type;
    s.plan->planeCount = m_count;
    s.plan->fuel = m_fuel;
    s.plan->bombs = m_torpedo ? -1 : m_bombs;
    SetBit(s.plan->groupBits, kPlanCargo, m_cargo);
    SetBit(s.plan->groupBits, kPlanParatroopers, m_paratroopers);
    s.plan->formation = m_formation;
    s.plan->priority = m_priority;
    // A duplicate ID is reported but stored all the same. One message is enough, hence the break.
    for (int g = 0; g < core.groupCount; ++g)
        if (g != s.group && m.GetGroupCode(g) == m_id) {
            AfxMessageBox(FormatEditorString(kStrDuplicateGroupId, m_id));
            break;
        }
    if (requested > kMaxVariationPlanes) {
        AfxMessageBox(FormatEditorString(kStrPlaneLimit, kMaxVariationPlanes));
        CSpinButtonCtrl(this, IDC_GG_COUNT_SPIN).SetPos(m_count);
    }
}

// ---- Crew ----

CGroupCrewProperties::CGroupCrewProperties(CEditorSheet* sheet)
    : CEditorPage(kCrewPage, sheet, {1055, 1056, IDC_GC_APPLY, 1058, 1059}) {
    BindCommand(IDC_GC_SKILL, CBN_SELCHANGE, &CGroupCrewProperties::OnSkill);
    BindCommand(IDC_GC_MORALE, CBN_SELCHANGE, &CGroupCrewProperties::OnMorale);
    BindCommand(IDC_GC_ATTENTION, CBN_SELCHANGE, &CGroupCrewProperties::OnAttention);
    BindCommand(IDC_GC_ROLE, CBN_SELCHANGE, &CGroupCrewProperties::OnRole);
    BindCommand(IDC_GC_CALLSIGNS, EN_CHANGE, &CGroupCrewProperties::OnEdited);
    BindCommand(IDC_GC_RADIO, EN_CHANGE, &CGroupCrewProperties::OnEdited);
}

void CGroupCrewProperties::LoadData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan) return;
    const MissionCore& core = *s.mission->GetCore();
    m_skill = s.plan->skill;
    m_morale = s.plan->morale;
    m_attention = s.plan->attentiveness;
    m_role = s.info->playerRole;
    const bool random = core.options & 1;
    // Fills one crew list. The random entry sits behind the names, so its row is names.size():
    // with four skills a stored -1 selects row 4. OnSkill, OnMorale and OnAttention turn that row
    // back into -1.
    auto fill = [&](int id, std::initializer_list<unsigned> names, int value) {
        CComboBox list(this, id);
        FillList(list, names);
        if (random) list.AddString(EditorString(kStrRandom));
        list.SetCurSel(value < 0 ? static_cast<int>(names.size()) : value);
    };
    fill(IDC_GC_SKILL, {20060, 20061, 20062, 20063}, m_skill);
    fill(IDC_GC_MORALE, {20070, 20071, 20072, 20073}, m_morale);
    fill(IDC_GC_ATTENTION, {20080, 20081, 20082, 20083, 20084}, m_attention);
    // The roles on offer depend on the mission's role: 1 gives {0, 2}, 2 gives {0, 2, 3}, and 3
    // adds 4 for groups on the player's side. m_roles turns a row into the role.
    m_roles = {0};
    if (core.missionRole >= 1 && core.missionRole <= 3) m_roles.push_back(2);
    if (core.missionRole == 2 || core.missionRole == 3) m_roles.push_back(3);
    if (core.missionRole == 3 && OnPlayersSide(core, s.info->side)) m_roles.push_back(4);
    CComboBox roles(this, IDC_GC_ROLE);
    roles.ResetContent();
    int selected = -1;
    for (size_t k = 0; k < m_roles.size(); ++k) {
        roles.AddString(EditorString(kRoleNameIds[m_roles[k]]));
        if (m_roles[k] == m_role) selected = static_cast<int>(k);
    }
    roles.SetCurSel(selected);
    const bool online = s.mission->IsOnlineBriefing();
    for (int id : {1240, IDC_GC_SKILL, 1241, IDC_GC_MORALE, 1242, IDC_GC_ATTENTION, 1243, IDC_GC_ROLE})
        ShowDlgItem(id, !online);
    ShowCallSigns();
    EnableDlgItem(IDC_GC_ROLE, s.variation == 0);
    LockReadOnlyPage(*this, {});
}

// Writes one line per plane of the stored plan, so line n is plane n and StoreData can read it
// back by index. Empty signs appear as the default one, except in an online briefing, where the
// line stays blank. StoreData calls this last to show what was really kept.
void CGroupCrewProperties::ShowCallSigns() {
    const Selection s = SelectionOf(*this);
    if (!s.plan) return;
    std::string text;
    for (int n = 0; n < s.plan->planeCount; ++n) {
        std::string sign = s.mission->GetCallSign(s.group, s.variation, n);
        if (sign.empty() && !s.mission->IsOnlineBriefing()) sign = DefaultCallSign(*s.mission, s.group, n);
        if (n) text += "\r\n";
        text += sign;
    }
    SetDlgItemText(IDC_GC_CALLSIGNS, text);
}

void CGroupCrewProperties::OnSkill() {
    const int k = CComboBox(this, IDC_GC_SKILL).GetCurSel();
    m_skill = k > 3 ? -1 : k;
    PageEdited();
}

void CGroupCrewProperties::OnMorale() {
    const int k = CComboBox(this, IDC_GC_MORALE).GetCurSel();
    m_morale = k > 3 ? -1 : k;
    PageEdited();
}

void CGroupCrewProperties::OnAttention() {
    const int k = CComboBox(this, IDC_GC_ATTENTION).GetCurSel();
    // This list has five names, so its random entry is row 5 and not 4.
    m_attention = k > 4 ? -1 : k;
    PageEdited();
}

// Checks a new role before the page takes it. A refused one puts the list back to m_role and
// leaves the page unedited. The mission is not touched until StoreData.
void CGroupCrewProperties::OnRole() {
    CComboBox roles(this, IDC_GC_ROLE);
    const int k = roles.GetCurSel();
    if (k < 0 || k >= static_cast<int>(m_roles.size())) return;
    const int r = m_roles[static_cast<size_t>(k)];
    const Selection s = SelectionOf(*this);
    if (!s.plan) return;
    const MissionCore& core = *s.mission->GetCore();
    auto keep = [&] {
        const auto at = std::find(m_roles.begin(), m_roles.end(), m_role);
        roles.SetCurSel(at == m_roles.end() ? -1 : static_cast<int>(at - m_roles.begin()));
    };
    // Roles 2 and 3 make a group the player's. If another group holds that place the user is asked
    // first, with a different question when this group isn't on the player's side, as the player
    // then changes sides.
    if (r == 2 || r == 3) {
        if (core.playerGroup != s.group) {
            const unsigned question = OnPlayersSide(core, s.info->side) ? kStrReassignGroup : kStrReassignForce;
            if (AfxMessageBox(EditorString(question), MB_YESNO) != IDYES) return keep();
        }
    } else if (core.playerGroup == s.group) {
        // The player's own group can't be given role 0 or 4 here; the player moves by giving role
        // 2 or 3 to another group.
        AfxMessageBox(EditorString(kStrPlayerNeedsGroup));
        return keep();
    }
    m_role = r;
    PageEdited();
}

void CGroupCrewProperties::StoreData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan || s.mission->IsReadOnly()) return;
    CMission& m = *s.mission;
    MissionCore& core = *m.GetCore();
    s.plan->skill = m_skill;
    s.plan->morale = m_morale;
    s.plan->attentiveness = m_attention;
    // Moves the player here. The former player's group loses its role, and so does any group on
    // another side, because role 4 is offered on the player's side alone. The other groups on this
    // side keep theirs.
    if (m_role == 2 || m_role == 3) {
        if (core.playerGroup >= 0 && core.playerGroup < core.groupCount)
            core.groups[static_cast<size_t>(core.playerGroup)].playerRole = 0;
        core.playerGroup = s.group;
        for (int g = 0; g < core.groupCount; ++g)
            if (core.groups[static_cast<size_t>(g)].side != s.info->side) core.groups[static_cast<size_t>(g)].playerRole = 0;
    }
    // Has to follow the block above: if this group was the player's already, its role was just
    // reset to 0.
    s.info->playerRole = m_role;

    CEdit edit(this, IDC_GC_CALLSIGNS);
    const int lines = edit.GetLineCount();
    // Goes by the stored plane count. Planes beyond the typed lines get their default sign;
    // surplus lines are reported below, so six lines for four planes count two as discarded.
    for (int n = 0; n < s.plan->planeCount; ++n) {
        std::string sign;
        if (n < lines) {
            bool cut = false;
            sign = CleanCallSign(edit.GetLine(n), &cut);
            if (cut) AfxMessageBox(FormatEditorString(kStrCallSignLimit, 5));
        } else {
            sign = DefaultCallSign(m, s.group, n);
        }
        m.SetCallSign(s.group, s.variation, n, sign);
    }
    if (lines > s.plan->planeCount) AfxMessageBox(FormatEditorString(kStrCallSignsDiscarded, lines - s.plan->planeCount));
    // A plane without a call sign flies under its default one.
    const auto flown = [&](int g, int k) {
        const std::string sign = m.GetCallSign(g, s.variation, k);
        return sign.empty() ? DefaultCallSign(m, g, k) : sign;
    };
    // Runs after all signs are stored, as flown reads them from the mission. Two planes of this
    // group with the same sign give two messages, one for each of them.
    for (int n = 0; n < s.plan->planeCount; ++n) {
        const std::string sign = flown(s.group, n);
        bool twice = false;
        for (int g = 0; g < core.groupCount && !twice; ++g) {
            const GroupPlan* p = core.Plan(g, s.variation);
            for (int k = 0; p && k < p->planeCount && !twice; ++k)
                twice = !(g == s.group && k == n) && flown(g, k) == sign;
        }
        if (twice) AfxMessageBox(FormatEditorString(kStrDuplicateCallSign, sign));
    }
    ShowCallSigns();
}

// ---- Start ----

CGroupStartProperties::CGroupStartProperties(CEditorSheet* sheet)
    : CEditorPage(kStartPage, sheet, {1060, 1061, IDC_GS_APPLY, 1063, 1064}) {
    BindCommand(IDC_GS_BASE, CBN_SELCHANGE, &CGroupStartProperties::OnBase);
    BindCommand(IDC_GS_AT_FIELD, BN_CLICKED, &CGroupStartProperties::OnAtField);
    BindCommand(IDC_GS_IN_FLIGHT, BN_CLICKED, &CGroupStartProperties::OnInFlight);
    BindCommand(IDC_GS_ALTITUDE, EN_CHANGE, &CGroupStartProperties::OnAltitude);
    BindCommand(IDC_GS_SPEED, EN_CHANGE, &CGroupStartProperties::OnSpeed);
    BindCommand(IDC_GS_ALTITUDE_SPIN, UDN_DELTAPOS, &CGroupStartProperties::OnAltitudeSpin);
    BindCommand(IDC_GS_SPEED_SPIN, UDN_DELTAPOS, &CGroupStartProperties::OnSpeedSpin);
    BindCommand(IDC_GS_RADIUS, EN_CHANGE, &CGroupStartProperties::OnRadius);
    BindCommand(IDC_GS_PERIMETER, BN_CLICKED, &CGroupStartProperties::OnPerimeter);
    BindCommand(IDC_GS_EARLIEST, BN_CLICKED, &CGroupStartProperties::OnEarliest);
    BindCommand(IDC_GS_FROM, CBN_SELCHANGE, &CGroupStartProperties::OnLevels);
    BindCommand(IDC_GS_TO, CBN_SELCHANGE, &CGroupStartProperties::OnLevels);
    BindCommand(IDC_GS_TIME_SPIN, UDN_DELTAPOS, &CGroupStartProperties::OnTimeSpin);
    BindCommand(IDC_GS_SPREAD_SPIN, UDN_DELTAPOS, &CGroupStartProperties::OnSpreadSpin);
    BindCommand(IDC_GS_REASSIGN, BN_CLICKED, &CGroupStartProperties::OnBoxes);
    BindCommand(IDC_GS_STANDBY, BN_CLICKED, &CGroupStartProperties::OnBoxes);
    BindCommand(IDC_GS_DISABLED, BN_CLICKED, &CGroupStartProperties::OnBoxes);
    BindCommand(IDC_GS_COMMENTS, EN_CHANGE, &CGroupStartProperties::OnComments);
}

bool CGroupStartProperties::Vehicle() const { return IsVehicleType(m_type); }

void CGroupStartProperties::LoadData() {
    const Selection s = SelectionOf(*this);
    // Altitude and speed of the start are kept in waypoint 0, so a plan without waypoints can't be
    // shown.
    if (!s.plan || WaypointsOf(*s.plan) < 1) return;
    // While set, OnAltitude, OnSpeed and OnComments ignore the changes that filling the fields
    // causes; otherwise loading would mark the page as edited. It must be cleared at the end, or
    // typing would be ignored too.
    m_filling = true;
    const GroupPlan& p = *s.plan;
    const MissionWaypoint& first = p.waypoints[0];
    m_type = p.planeType;
    m_base = p.baseAirfield;
    m_inFlight = p.groupBits & kPlanStartsInFlight;
    m_reassign = p.planBits & 1;
    m_perimeter = p.groupBits & kPlanPerimeterStart;
    m_earliest = p.groupBits & kPlanTimedStart;
    m_standby = p.groupBits & kPlanStandby;
    m_disabled = p.groupBits & kPlanStartDisabled;
    m_altitude = first.altitude * 2;
    // Vehicle() tests m_type, so the type has to be set before the speed is converted.
    m_speed = SpeedToDisplay(first.speed, Vehicle());
    m_radius = p.approxMiles;
    m_from = p.detectFrom;
    m_to = p.detectTo;
    m_time = p.earliestTime;
    m_spread = p.earliestSpread;
    m_comments = s.mission->GetWaypointComment(s.group, s.variation, 0);
    const bool random = s.mission->GetCore()->options & 1;
    SetDlgItemText(IDC_GS_SPEED_LABEL, EditorString(Vehicle() ? kStrSpeedMph : kStrAirspeedKnots));

    const SideAirfields fields = AirfieldsOfSide(s.info->side);
    m_fields = fields.numbers;
    CComboBox list(this, IDC_GS_BASE);
    list.ResetContent();
    int selected = -1;
    for (size_t k = 0; k < fields.names.size(); ++k) {
        list.AddString(fields.names[k]);
        if (fields.numbers[k] == m_base) selected = static_cast<int>(k);
    }
    // A base that isn't one of the side's airfields leaves the list unselected, but m_base keeps
    // it.
    list.SetCurSel(selected);
    CheckDlgButton(IDC_GS_REASSIGN, m_reassign ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_GS_REASSIGN, random);
    for (int id : {IDC_GS_FROM, IDC_GS_TO}) FillList(CComboBox(this, id), {kStrIdentification, kStrVisual, kStrRadar});
    UpdateStartControls();
    ShowDlgItem(1154, !s.mission->IsOnlineBriefing());
    UpdatePerimeterControls();
    UpdateEarliestTimeControls();
    CEdit(this, IDC_GS_COMMENTS).LimitText(200);
    SetDlgItemText(IDC_GS_COMMENTS, m_comments);
    ShowDlgItem(IDC_GS_DISABLED, false);
    LockReadOnlyPage(*this, {});
    m_filling = false;
}

// Shows or hides the in-flight fields according to m_inFlight. Called from LoadData and from both
// radio handlers, it also sets m_ceiling and m_topSpeed, which the altitude and speed handlers
// need as limits.
void CGroupStartProperties::UpdateStartControls() {
    const bool online = GetMission()->IsOnlineBriefing();
    const bool random = GetMission()->GetCore()->options & 1;
    CheckDlgButton(IDC_GS_AT_FIELD, m_inFlight ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_GS_IN_FLIGHT, m_inFlight ? BST_CHECKED : BST_UNCHECKED);
    ShowDlgItem(IDC_GS_IN_FLIGHT, !online);
    SetDlgItemText(IDC_GS_IN_FLIGHT, EditorString(Vehicle() ? kStrEnRoute : kStrInFlight));
    for (int id : {1143, 1149, IDC_GS_ALTITUDE, IDC_GS_ALTITUDE_SPIN, IDC_GS_SPEED_LABEL, IDC_GS_SPEED,
                   IDC_GS_SPEED_SPIN, 1233, IDC_GS_RADIUS, IDC_GS_RADIUS_SPIN})
        ShowDlgItem(id, m_inFlight);
    if (m_inFlight) {
        m_ceiling = GetTypeCeiling(m_type);
        m_topSpeed = GetTypeMaxSpeed(m_type);
        // Brings values down to what the type can do: an altitude of 30000 under a ceiling of
        // 20000 becomes 20000 on the page.
        m_altitude = std::min(m_altitude, m_ceiling);
        m_speed = std::min(m_speed, m_topSpeed);
        // Saved and restored instead of simply cleared: LoadData calls this with m_filling already
        // true and needs it to stay so, while the radio handlers call it with false.
        const bool was = m_filling;
        m_filling = true;
        CSpinButtonCtrl(this, IDC_GS_ALTITUDE_SPIN).SetRange(0, 1);
        SetDlgItemInt(IDC_GS_ALTITUDE, m_altitude);
        EnableDlgItem(IDC_GS_ALTITUDE, !Vehicle());
        EnableDlgItem(IDC_GS_ALTITUDE_SPIN, !Vehicle());
        CSpinButtonCtrl(this, IDC_GS_SPEED_SPIN).SetRange(0, 1);
        SetDlgItemInt(IDC_GS_SPEED, m_speed);
        CSpinButtonCtrl radius(this, IDC_GS_RADIUS_SPIN);
        radius.SetRange(0, 20);
        radius.SetPos(m_radius);
        EnableDlgItem(IDC_GS_RADIUS_SPIN, random);
        m_filling = was;
    } else {
        CheckDlgButton(IDC_GS_STANDBY, m_standby ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CGroupStartProperties::UpdatePerimeterControls() {
    const bool online = GetMission()->IsOnlineBriefing();
    CheckDlgButton(IDC_GS_PERIMETER, m_perimeter ? BST_CHECKED : BST_UNCHECKED);
    ShowDlgItem(IDC_GS_PERIMETER, !online);
    for (int id : {IDC_GS_FROM, 1162, IDC_GS_TO}) ShowDlgItem(id, m_perimeter);
    CComboBox(this, IDC_GS_FROM).SetCurSel(m_from);
    CComboBox(this, IDC_GS_TO).SetCurSel(m_to);
    EnableDlgItem(IDC_GS_TO, GetMission()->GetCore()->options & 1);
}

void CGroupStartProperties::UpdateEarliestTimeControls() {
    const bool online = GetMission()->IsOnlineBriefing();
    CheckDlgButton(IDC_GS_EARLIEST, m_earliest ? BST_CHECKED : BST_UNCHECKED);
    ShowDlgItem(IDC_GS_EARLIEST, !online);
    for (int id : {IDC_GS_TIME, IDC_GS_TIME_SPIN, 1234, IDC_GS_SPREAD, IDC_GS_SPREAD_SPIN}) ShowDlgItem(id, m_earliest);
    SetDlgItemText(IDC_GS_TIME, HoursMinutes(m_time));
    CSpinButtonCtrl time(this, IDC_GS_TIME_SPIN);
    // Minutes: up to 3:00 for the time and 1:00 for the spread. The spin handlers clamp to the
    // same bounds, so these have to change together.
    time.SetRange(0, 180);
    time.SetPos(m_time);
    SetDlgItemText(IDC_GS_SPREAD, HoursMinutes(m_spread));
    CSpinButtonCtrl spread(this, IDC_GS_SPREAD_SPIN);
    spread.SetRange(0, 60);
    spread.SetPos(m_spread);
    EnableDlgItem(IDC_GS_SPREAD_SPIN, GetMission()->GetCore()->options & 1);
}

void CGroupStartProperties::OnBase() {
    const int k = CComboBox(this, IDC_GS_BASE).GetCurSel();
    if (k < 0 || k >= static_cast<int>(m_fields.size())) return;
    m_base = m_fields[static_cast<size_t>(k)];
    PageEdited();
}

void CGroupStartProperties::OnAtField() {
    m_inFlight = false;
    const Selection s = SelectionOf(*this);
    // Coming down from a start in flight, the group gets the airfield nearest to its first
    // waypoint, provided that field is on its side; if not, m_base stays. The test uses the stored
    // plan, so an in-flight choice that was not applied yet leaves the base alone.
    if (s.plan && (s.plan->groupBits & kPlanStartsInFlight) && WaypointsOf(*s.plan) > 0) {
        const MissionWaypoint& first = s.plan->waypoints[0];
        // Waypoint coordinates times 16 are the fine units the airfield search takes; StoreData
        // goes the other way with a shift by 4.
        const int32_t field = ODT_FindNearestAnyAirfield(first.x * 16, first.y * 16, 0);
        if (field >= 0 && ODT_GetObjectCountry(ODT_GetAirfieldObject(field)) == s.info->side) {
            m_base = field;
            const auto at = std::find(m_fields.begin(), m_fields.end(), field);
            if (at != m_fields.end()) CComboBox(this, IDC_GS_BASE).SetCurSel(static_cast<int>(at - m_fields.begin()));
        }
    }
    UpdateStartControls();
    PageEdited();
}

void CGroupStartProperties::OnInFlight() {
    m_inFlight = true;
    // Default start: half the ceiling at top speed, so a ceiling of 30000 gives 15000 feet. The
    // members come first, since UpdateStartControls shows and limits them.
    m_altitude = GetTypeCeiling(m_type) / 2;
    m_speed = GetTypeMaxSpeed(m_type);
    UpdateStartControls();
    PageEdited();
}


void CGroupStartProperties::OnAltitude() {
    if (m_filling) return;
    const int v = ReadLimitedNumber(*this, IDC_GS_ALTITUDE, m_ceiling);
    if (v != m_altitude) m_altitude = v, PageEdited();
}

void CGroupStartProperties::OnSpeed() {
    if (m_filling) return;
    const int v = ReadLimitedNumber(*this, IDC_GS_SPEED, m_topSpeed);
    if (v != m_speed) m_speed = v, PageEdited();
}

// A step is 100 feet, held to the ceiling: from 19950 one step up under 20000 gives 20000. Only
// the field is written; its EN_CHANGE then lets OnAltitude take the value and mark the page.
void CGroupStartProperties::OnAltitudeSpin(Notification& n) {
    const int v = std::clamp(m_altitude + n.delta * 100, 0, m_ceiling);
    if (v != m_altitude) SetDlgItemInt(IDC_GS_ALTITUDE, v);
    // A non-zero result refuses the spinner's own movement, so it doesn't run into the end of its
    // 0 to 1 range.
    n.result = 1;
}

void CGroupStartProperties::OnSpeedSpin(Notification& n) {
    const int v = std::clamp(m_speed + n.delta, 0, m_topSpeed);
    if (v != m_speed) SetDlgItemInt(IDC_GS_SPEED, v);
    n.result = 1;
}

void CGroupStartProperties::OnRadius() {
    const int v = CSpinButtonCtrl(this, IDC_GS_RADIUS_SPIN).GetPos();
    if (v != m_radius) m_radius = v, PageEdited();
}

void CGroupStartProperties::OnPerimeter() {
    m_perimeter = IsDlgButtonChecked(IDC_GS_PERIMETER) == BST_CHECKED;
    UpdatePerimeterControls();
    PageEdited();
}

void CGroupStartProperties::OnEarliest() {
    m_earliest = IsDlgButtonChecked(IDC_GS_EARLIEST) == BST_CHECKED;
    UpdateEarliestTimeControls();
    PageEdited();
}

void CGroupStartProperties::OnLevels() {
    m_from = std::max(0, CComboBox(this, IDC_GS_FROM).GetCurSel());
    m_to = std::max(0, CComboBox(this, IDC_GS_TO).GetCurSel());
    PageEdited();
}

// Here the spinner may move by itself: its range and position match m_time, so both stop at the
// same ends.
void CGroupStartProperties::OnTimeSpin(Notification& n) {
    m_time = std::clamp(m_time + n.delta, 0, 180);
    SetDlgItemText(IDC_GS_TIME, HoursMinutes(m_time));
    PageEdited();
}

void CGroupStartProperties::OnSpreadSpin(Notification& n) {
    m_spread = std::clamp(m_spread + n.delta, 0, 60);
    SetDlgItemText(IDC_GS_SPREAD, HoursMinutes(m_spread));
    PageEdited();
}

void CGroupStartProperties::OnBoxes() {
    m_reassign = IsDlgButtonChecked(IDC_GS_REASSIGN) == BST_CHECKED;
    m_standby = IsDlgButtonChecked(IDC_GS_STANDBY) == BST_CHECKED;
    m_disabled = IsDlgButtonChecked(IDC_GS_DISABLED) == BST_CHECKED;
    PageEdited();
}

void CGroupStartProperties::OnComments() {
    if (m_filling) return;
    m_comments = GetDlgItemText(IDC_GS_COMMENTS);
    PageEdited();
}

void CGroupStartProperties::StoreData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan || s.mission->IsReadOnly() || WaypointsOf(*s.plan) < 1) return;
    GroupPlan& p = *s.plan;
    p.baseAirfield = m_base;
    SetBit(p.planBits, 1, m_reassign);
    // A start in flight isn't offered in an online briefing, so one found in the plan is turned
    // into a start at the field.
    if (s.mission->IsOnlineBriefing()) m_inFlight = false;
    MissionWaypoint& first = p.waypoints[0];
    // A group that just left the ground on this page has its first waypoint put at the base
    // airfield, fine units being divided by 16: 1600 becomes 100. A group already in flight keeps
    // its position. The test reads the old flag, so it must precede the SetBit call below.
    if (m_inFlight && !(p.groupBits & kPlanStartsInFlight))
        if (const FineUnits* at = ODT_GetAirfieldPosition(m_base)) first.x = at[0] >> 4, first.y = at[1] >> 4;
    SetBit(p.groupBits, kPlanStartsInFlight, m_inFlight);
    if (!m_inFlight) m_altitude = m_speed = m_radius = 0;
    if (IsVehicleType(p.planeType)) m_altitude = 0;
    // The limits are taken again from the plan's type, since the General page may have stored
    // another type after this page was loaded.
    m_altitude = std::min(m_altitude, GetTypeCeiling(p.planeType));
    m_speed = std::min(m_speed, GetTypeMaxSpeed(p.planeType));
    first.action = kActionStart;
    // Halving drops an odd foot: 9999 is stored as 4999 and comes back as 9998.
    first.altitude = m_altitude / 2;
    first.speed = DisplayToSpeed(m_speed, IsVehicleType(p.planeType));
    SetBit(p.planBits, 2, m_radius != 0);
    p.approxMiles = m_radius;
    SetBit(p.groupBits, kPlanPerimeterStart, m_perimeter);
    p.detectFrom = m_from;
    p.detectTo = m_to;
    SetBit(p.groupBits, kPlanTimedStart, m_earliest);
    p.earliestTime = m_time;
    p.earliestSpread = m_spread;
    SetBit(p.groupBits, kPlanStandby, m_standby);
    SetBit(p.groupBits, kPlanStartDisabled, m_disabled);
    s.mission->SetWaypointComment(s.group, s.variation, 0, m_comments);
}

// ---- Flight Plan ----

CGroupFlightplanProperties::CGroupFlightplanProperties(CEditorSheet* sheet)
    : CEditorPage(kPlanPage, sheet, {1065, 1066, IDC_GP_APPLY, 1068, 1069}) {
    BindCommand(IDC_GP_LIST, LBN_SELCHANGE, &CGroupFlightplanProperties::OnListSelect);
    BindCommand(IDC_GP_LIST, LBN_DBLCLK, &CGroupFlightplanProperties::OnListDouble);
    BindCommand(IDC_GP_GOTO, BN_CLICKED, &CGroupFlightplanProperties::OnGoTo);
    BindCommand(IDC_GP_ADD, BN_CLICKED, &CGroupFlightplanProperties::OnAdd);
    BindCommand(IDC_GP_DELETE, BN_CLICKED, &CGroupFlightplanProperties::OnDelete);
    BindCommand(IDC_GP_PARTNER, CBN_SELCHANGE, &CGroupFlightplanProperties::OnPartner);
    BindCommand(IDC_GP_INCLUDE, BN_CLICKED, &CGroupFlightplanProperties::OnInclude);
}

std::string CGroupFlightplanProperties::FormatWaypointLine(int i) const {
    const Selection s = SelectionOf(*this);
    return s.plan ? WaypointLineText(*s.mission, s.group, s.variation, i, true) : "";
}

void CGroupFlightplanProperties::LoadData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan) return;
    const CMission& m = *s.mission;
    const MissionCore& core = *m.GetCore();
    CMsnView* view = GetOwner()->GetView();
    m_partner = AssociatedGroupOf(core, s.group);
    m_include = !(s.plan->groupBits & kPlanHiddenFromBriefing);
    CListBox list(this, IDC_GP_LIST);
    list.ResetContent();
    const int count = WaypointsOf(*s.plan);
    for (int i = 0; i < count; ++i) list.AddString(FormatWaypointLine(i));
    // Rows are waypoint numbers, starting point included, so no conversion is needed.
    list.SetCurSel(view->GetCurrentWaypoint());
    EnableDlgItem(IDC_GP_ADD, count < kEditorMaxWaypoints);
    // Start and end can't be deleted: of 5 waypoints, 1 to 3 qualify. The menu's delete command
    // has the same rule.
    EnableDlgItem(IDC_GP_DELETE, view->GetCurrentWaypoint() > 0 && view->GetCurrentWaypoint() < count - 1);
    CComboBox partners(this, IDC_GP_PARTNER);
    partners.ResetContent();
    m_partners.clear();
    int selected = -1;
    for (int g = 0; g < core.groupCount; ++g) {
        if (g == s.group || core.groups[static_cast<size_t>(g)].side != s.info->side) continue;
        if (g == m_partner) selected = static_cast<int>(m_partners.size());
        m_partners.push_back(g);
        partners.AddString(m.GetGroupCode(g));
    }
    partners.AddString(EditorString(kStrNone));
    m_partners.push_back(-1);
    // None is the last row and carries -1. A stored partner that isn't in the list, for instance
    // after a change of side, falls back to it, and the next store writes -1.
    if (selected < 0) {
        selected = static_cast<int>(m_partners.size()) - 1;
        m_partner = -1;
    }
    partners.SetCurSel(selected);
    CheckDlgButton(IDC_GP_INCLUDE, m_include ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_GP_PARTNER, s.variation == 0);
    // Selecting a waypoint and going to it change no mission data, so both stay available.
    LockReadOnlyPage(*this, {IDC_GP_LIST, IDC_GP_GOTO});
}

void CGroupFlightplanProperties::OnListSelect() {
    const int k = CListBox(this, IDC_GP_LIST).GetCurSel();
    CMsnView* view = GetOwner()->GetView();
    if (k >= 0 && k != view->GetCurrentWaypoint()) view->SelectWaypoint(k);
}

void CGroupFlightplanProperties::OnListDouble() {
    // Selects first, because the waypoint sheet works on the view's current waypoint.
    OnListSelect();
    OnGoTo();
}

void CGroupFlightplanProperties::OnGoTo() { GetOwner()->GetView()->ShowWaypointProperties(); }

void CGroupFlightplanProperties::OnAdd() {
    CMsnView* view = GetOwner()->GetView();
    view->SetEditMode(view->GetEditMode() == kEditAddWaypoints ? kEditSelect : kEditAddWaypoints);
}

// Goes straight to the view, with no wait for Apply.
void CGroupFlightplanProperties::OnDelete() { GetOwner()->GetView()->DeleteWaypoint(); }

void CGroupFlightplanProperties::OnPartner() {
    const int k = CComboBox(this, IDC_GP_PARTNER).GetCurSel();
    if (k < 0 || k >= static_cast<int>(m_partners.size())) return;
    m_partner = m_partners[static_cast<size_t>(k)];
    PageEdited();
}

void CGroupFlightplanProperties::OnInclude() {
    m_include = IsDlgButtonChecked(IDC_GP_INCLUDE) == BST_CHECKED;
    PageEdited();
}

void CGroupFlightplanProperties::StoreData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan || s.mission->IsReadOnly()) return;
    // The partner goes to the group and so holds for all variations, while the briefing flag goes
    // to the plan. The box says include and the flag says hidden, hence the negation.
    s.info->associatedGroup = m_partner;
    SetBit(s.plan->groupBits, kPlanHiddenFromBriefing, !m_include);
}

// ---- Targets ----

CGroupTargetProperties::CGroupTargetProperties(CEditorSheet* sheet)
    : CEditorPage(kTargetsPage, sheet, {1070, 1071, IDC_GT_APPLY, 1073, 1074}) {
    BindCommand(IDC_GT_INTERCEPT, CBN_SELCHANGE, &CGroupTargetProperties::OnIntercept);
    // k is 0 for the primary target and 1 for the secondary. The same handlers are bound for both
    // and tell them apart by the id they receive, hence ranges of a single id.
    for (int k = 0; k < 2; ++k) {
        const int o = k * kSecondaryOffset;
        BindCommandRange(IDC_GT_NAME + o, IDC_GT_NAME + o, EN_CHANGE, &CGroupTargetProperties::OnName);
        BindCommandRange(IDC_GT_CHANGE + o, IDC_GT_CHANGE + o, BN_CLICKED, &CGroupTargetProperties::OnChange);
        BindCommandRange(IDC_GT_CLEAR + o, IDC_GT_CLEAR + o, BN_CLICKED, &CGroupTargetProperties::OnClear);
        BindCommandRange(IDC_GT_GOTO + o, IDC_GT_GOTO + o, BN_CLICKED, &CGroupTargetProperties::OnGoTo);
    }
    // The range runs from IDC_GT_PRIORITY2 up to IDC_GT_PRIORITY, so the secondary list must keep
    // the lower id, with no other list's id between them.
    BindCommandRange(IDC_GT_PRIORITY2, IDC_GT_PRIORITY, CBN_SELCHANGE, &CGroupTargetProperties::OnPriority);
}

// A target cleared on the page counts as absent at once, although the plan holds it until
// StoreData.
bool CGroupTargetProperties::Present(int which) const {
    const Selection s = SelectionOf(*this);
    if (!s.plan || m_targets[which].cleared) return false;
    return IsTargetPresent(which == 0 ? s.plan->primary : s.plan->secondary);
}

void CGroupTargetProperties::LoadData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan) return;
    const MissionCore& core = *s.mission->GetCore();
    m_intercept = s.info->interceptPreference;
    for (int k = 0; k < 2; ++k) {
        Target& t = m_targets[k];
        const GroupTarget& line = k == 0 ? s.plan->primary : s.plan->secondary;
        t.name = s.mission->GetTargetName(s.group, s.variation, k);
        t.priority = line.priority;
        t.cleared = false;
        t.waypoint = 0;
        t.attackKind = 0;
        // Looks for the first attack waypoint whose argument is k. It begins at 1, as 0 is the
        // starting point, and so a t.waypoint of 0 can mean that no attack was found.
        for (int i = 1; i < WaypointsOf(*s.plan); ++i) {
            const MissionWaypoint& w = s.plan->waypoints[static_cast<size_t>(i)];
            if (w.action == kActionAttack && w.arg == k) {
                t.waypoint = i;
                t.attackKind = w.mode;
                break;
            }
        }
    }
    m_friendly = OnPlayersSide(core, s.info->side);
    FillList(CComboBox(this, IDC_GT_INTERCEPT), {kStrAnyPlane, kStrAnyVehicle, kStrBombers, kStrFighters, kStrNone});
    CComboBox(this, IDC_GT_INTERCEPT).SetCurSel(m_intercept);
    const bool online = s.mission->IsOnlineBriefing();
    ShowDlgItem(1244, !online);
    ShowDlgItem(IDC_GT_INTERCEPT, !online);
    EnableDlgItem(IDC_GT_INTERCEPT, s.variation == 0);
    UpdateTarget(0);
    UpdateTarget(1);
    LockReadOnlyPage(*this, {});
}

void CGroupTargetProperties::UpdateTarget(int which) {
    const Selection s = SelectionOf(*this);
    if (!s.plan) return;
    const Target& t = m_targets[which];
    const GroupTarget& line = which == 0 ? s.plan->primary : s.plan->secondary;
    const int o = which * kSecondaryOffset;
    const bool present = Present(which);
    CEdit name(this, IDC_GT_NAME + o);
    name.LimitText(40);
    // Emptying the field for an absent target can come back through OnName, whose test for
    // presence keeps t.name from being overwritten.
    SetDlgItemText(IDC_GT_NAME + o, present ? t.name : "");
    name.SetReadOnly(!present);
    SetDlgItemText(IDC_GT_TYPE + o, present ? TargetKindName(line) : EditorString(kStrNothing));
    SetDlgItemText(IDC_GT_WAYPOINT + o, t.waypoint > 0 ? std::to_string(t.waypoint) : "?");
    EnableDlgItem(IDC_GT_GOTO + o, t.waypoint > 0);
    const int priority = which == 0 ? IDC_GT_PRIORITY : IDC_GT_PRIORITY2;
    const int label = which == 0 ? IDC_GT_PRIORITY_LABEL : IDC_GT_PRIORITY_LABEL2;
    FillPriorities(CComboBox(this, priority), t.priority);
    EnableDlgItem(priority, present);
    // A group not on the player's side gives Protect. Otherwise a paratroop attack gives Capture,
    // a resupply Resupply, and the rest Destroy, also when no attack waypoint was found.
    const unsigned labelId = !m_friendly                              ? kStrProtect
                             : t.waypoint > 0 && t.attackKind == kAttackParatroopers ? kStrCapture
                             : t.waypoint > 0 && t.attackKind == kAttackResupply     ? kStrResupply
                                                                                     : kStrDestroy;
    SetDlgItemText(label, EditorString(labelId));
    const bool online = s.mission->IsOnlineBriefing();
    ShowDlgItem(label, !online);
    ShowDlgItem(priority, !online);
    EnableDlgItem(IDC_GT_CLEAR + o, present);
    LockReadOnlyPage(*this, {});
}

void CGroupTargetProperties::OnIntercept() {
    m_intercept = CComboBox(this, IDC_GT_INTERCEPT).GetCurSel();
    PageEdited();
}

void CGroupTargetProperties::OnName(UINT id) {
    const int which = static_cast<int>(id) == IDC_GT_NAME ? 0 : 1;
    if (!Present(which)) return;
    m_targets[which].name = GetDlgItemText(static_cast<int>(id));
    PageEdited();
}

void CGroupTargetProperties::OnPriority(UINT id) {
    const int which = static_cast<int>(id) == IDC_GT_PRIORITY ? 0 : 1;
    m_targets[which].priority = std::max(0, CComboBox(this, static_cast<int>(id)).GetCurSel());
    PageEdited();
}

void CGroupTargetProperties::OnChange(UINT id) {
    const int which = static_cast<int>(id) == IDC_GT_CHANGE ? 0 : 1;
    // Takes back a pending clear; otherwise StoreData would wipe the target the user is about to
    // pick.
    m_targets[which].cleared = false;
    CMsnView* view = GetOwner()->GetView();
    const int mode = which == 0 ? kEditPrimaryTarget : kEditSecondaryTarget;
    view->SetEditMode(view->GetEditMode() == mode ? kEditSelect : mode);
    PageEdited();
}

void CGroupTargetProperties::OnClear(UINT id) {
    const int which = static_cast<int>(id) == IDC_GT_CLEAR ? 0 : 1;
    // Marks the target only; the plan's record is erased in StoreData and is intact until then.
    m_targets[which].cleared = true;
    UpdateTarget(which);
    PageEdited();
}

void CGroupTargetProperties::OnGoTo(UINT id) {
    const int which = static_cast<int>(id) == IDC_GT_GOTO ? 0 : 1;
    CMsnView* view = GetOwner()->GetView();
    if (view->GetCurrentWaypoint() != m_targets[which].waypoint) view->SelectWaypoint(m_targets[which].waypoint);
    view->ShowWaypointProperties();
}

void CGroupTargetProperties::StoreData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan || s.mission->IsReadOnly()) return;
    s.info->interceptPreference = m_intercept;
    for (int k = 0; k < 2; ++k) {
        Target& t = m_targets[k];
        GroupTarget& line = k == 0 ? s.plan->primary : s.plan->secondary;
        if (t.cleared) {
            // The identifying fields go together, since TargetKindName tests radius, object and
            // facility one after the other and a leftover would still describe a target. The flag
            // is then dropped, as the clear has been carried out.
            line.objectType = line.objectId = line.facilityKind = line.facilityNumber = -1;
            line.regionRadius = 0;
            t.cleared = false;
        } else {
            s.mission->SetTargetName(s.group, s.variation, k, t.name);
            line.priority = t.priority;
        }
    }
}

// ---- End ----

CGroupEndProperties::CGroupEndProperties(CEditorSheet* sheet)
    : CEditorPage(kEndPage, sheet, {1075, 1076, IDC_GE_APPLY, 1078, 1079}) {
    BindCommand(IDC_GE_RETURN, BN_CLICKED, &CGroupEndProperties::OnReturn);
    BindCommand(IDC_GE_FIELD, CBN_SELCHANGE, &CGroupEndProperties::OnField);
    BindCommand(IDC_GE_PRIORITY, CBN_SELCHANGE, &CGroupEndProperties::OnPriority);
    BindCommandRange(IDC_GE_RECOVERY, IDC_GE_RECOVERY + 3, BN_CLICKED, &CGroupEndProperties::OnDeactivation);
    BindCommand(IDC_GE_COMMENTS, EN_CHANGE, &CGroupEndProperties::OnComments);
}

void CGroupEndProperties::LoadData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan) return;
    // This is -1 for a plan without waypoints, which then has no comment to load.
    const int last = WaypointsOf(*s.plan) - 1;
    m_recovery = s.plan->recoveryAirfield;
    m_base = s.plan->baseAirfield;
    m_priority = s.plan->recoveryPriority;
    m_deactivation = s.plan->deactivation;
    m_comments = last >= 0 ? s.mission->GetWaypointComment(s.group, s.variation, last) : "";
    const SideAirfields fields = AirfieldsOfSide(s.info->side);
    m_fields = fields.numbers;
    CComboBox list(this, IDC_GE_FIELD);
    list.ResetContent();
    for (const std::string& name : fields.names) list.AddString(name);
    UpdateRecoveryAirfield();
    FillPriorities(CComboBox(this, IDC_GE_PRIORITY), m_priority);
    const bool online = s.mission->IsOnlineBriefing();
    SetDlgItemText(IDC_GE_PRIORITY_LABEL,
                   EditorString(OnPlayersSide(*s.mission->GetCore(), s.info->side) ? kStrSafeRecovery
                                                                                   : kStrPreventRecovery));
    ShowDlgItem(IDC_GE_PRIORITY_LABEL, !online);
    ShowDlgItem(IDC_GE_PRIORITY, !online);
    CEdit(this, IDC_GE_COMMENTS).LimitText(200);
    SetDlgItemText(IDC_GE_COMMENTS, m_comments);
    UpdateDeactivation();
    LockReadOnlyPage(*this, {});
}

// 0 in m_recovery stands for return to base. The list then shows the base airfield but is
// disabled; with another value it shows that airfield and can be changed.
void CGroupEndProperties::UpdateRecoveryAirfield() {
    CheckDlgButton(IDC_GE_RETURN, m_recovery == 0 ? BST_CHECKED : BST_UNCHECKED);
    const int32_t shown = m_recovery != 0 ? m_recovery : m_base;
    const auto at = std::find(m_fields.begin(), m_fields.end(), shown);
    CComboBox(this, IDC_GE_FIELD).SetCurSel(at == m_fields.end() ? -1 : static_cast<int>(at - m_fields.begin()));
    EnableDlgItem(IDC_GE_FIELD, m_recovery != 0);
    LockReadOnlyPage(*this, {});
}

// A non-zero recovery priority forces choice 0, Recovery, and disables the other three. The member
// is changed too, so an earlier choice doesn't come back when the priority returns to 0.
void CGroupEndProperties::UpdateDeactivation() {
    if (m_priority != 0) m_deactivation = 0;
    const bool online = GetMission()->IsOnlineBriefing();
    ShowDlgItem(1235, !online);
    for (int k = 0; k < 4; ++k) {
        CheckDlgButton(IDC_GE_RECOVERY + k, k == m_deactivation ? BST_CHECKED : BST_UNCHECKED);
        if (k > 0) EnableDlgItem(IDC_GE_RECOVERY + k, m_priority == 0);
        ShowDlgItem(IDC_GE_RECOVERY + k, !online);
    }
    LockReadOnlyPage(*this, {});
}

void CGroupEndProperties::OnReturn() {
    // Unticking the box starts the choice at the base airfield, from where the list can change it.
    m_recovery = IsDlgButtonChecked(IDC_GE_RETURN) == BST_CHECKED ? 0 : m_base;
    UpdateRecoveryAirfield();
    PageEdited();
}

void CGroupEndProperties::OnField() {
    const int k = CComboBox(this, IDC_GE_FIELD).GetCurSel();
    if (k < 0 || k >= static_cast<int>(m_fields.size())) return;
    m_recovery = m_fields[static_cast<size_t>(k)];
    PageEdited();
}

void CGroupEndProperties::OnPriority() {
    m_priority = std::max(0, CComboBox(this, IDC_GE_PRIORITY).GetCurSel());
    UpdateDeactivation();
    PageEdited();
}

void CGroupEndProperties::OnDeactivation(UINT id) {
    // The id's offset is the stored value: the third button gives 2.
    m_deactivation = static_cast<int>(id) - IDC_GE_RECOVERY;
    UpdateDeactivation();
    PageEdited();
}

void CGroupEndProperties::OnComments() {
    m_comments = GetDlgItemText(IDC_GE_COMMENTS);
    PageEdited();
}

void CGroupEndProperties::StoreData() {
    const Selection s = SelectionOf(*this);
    if (!s.plan || s.mission->IsReadOnly()) return;
    const int last = WaypointsOf(*s.plan) - 1;
    // These three belong to the plan and are stored even when it has no ending point.
    s.plan->recoveryAirfield = m_recovery;
    s.plan->recoveryPriority = m_priority;
    s.plan->deactivation = m_priority != 0 ? 0 : m_deactivation;
    if (last < 1) return;  // a plan without its ending point has no waypoint to write
    MissionWaypoint& end = s.plan->waypoints[static_cast<size_t>(last)];
    end.action = kActionEnd;
    // The priority is kept twice, in the plan and in the ending waypoint, so both are written
    // here.
    end.priority = m_priority;
    s.mission->SetWaypointComment(s.group, s.variation, last, m_comments);
}
