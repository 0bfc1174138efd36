/*
 * Runs two dialog pages that edit the waypoints of the view's current group and variation. The
 * General page loads the plan into rows held in display units, and its handlers change those rows
 * and mark them as changed. The Details page has no copy of the parameters: it reads and writes
 * the General page's rows, so it brings that page up to date before using them. Storing the
 * General page writes the marked rows back to the plan and checks how patrols and escorts pair up,
 * while storing the Details page only checks targets and partners and shows messages.
 */
#include "editor/waypoint_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/message_format.h"
#include "editor/editor_globals.h"
#include "editor/frame_status.h"
#include "editor/group_pages.h"
#include "editor/msn_view.h"
#include "editor/sheet_strings.h"
#include "missions/mission.h"
#include "missions/plane_type_access.h"

namespace {

using C = Control;

// The five ids from 1080 to 1084, with IDC_WG_APPLY among them, are given again to the CEditorPage
// constructor, so a change here must be made there too. The altitude and speed spins have no
// BuddyInt style; their handlers write the numbers.
const DialogResource kGeneralPage{IDD_WAYPOINT_GENERAL, "General", {
    {C::Static, IDC_STATIC, "Waypoint"},
    {C::Edit, IDC_WG_NUMBER, "", Style::ReadOnly},
    {C::UpDown, IDC_WG_SPIN, "", Style::BuddyInt | Style::Wrap},
    {C::Button, IDC_WG_NEW, "New"},
    {C::Button, IDC_WG_DELETE, "Delete"},
    {C::Static, IDC_STATIC, "Action"},
    {C::DropList, IDC_WG_ACTION, ""},
    {C::Static, IDC_STATIC, "Altitude (feet)"},
    {C::Edit, IDC_WG_ALTITUDE, "", Style::Number},
    {C::UpDown, IDC_WG_ALTITUDE_SPIN, ""},
    {C::Static, IDC_WG_SPEED_LABEL, "Airspeed (knots)"},
    {C::Edit, IDC_WG_SPEED, "", Style::Number},
    {C::UpDown, IDC_WG_SPEED_SPIN, ""},
    {C::Static, IDC_WG_PRIORITY_LABEL, "Priority"},
    {C::DropList, IDC_WG_PRIORITY, ""},
    {C::Static, IDC_STATIC, "Comment"},
    {C::Edit, IDC_WG_COMMENT, "", Style::MultiLine},
    {C::Static, IDC_STATIC, "Estimated Time"},
    {C::Edit, IDC_WG_TIME, "", Style::ReadOnly},
    {C::CheckBox, 1080, "Keep"},
    {C::Button, 1081, "OK"},
    {C::Button, IDC_WG_APPLY, "Apply"},
    {C::Button, 1083, "Cancel"},
    {C::Button, 1084, "Help"},
}};

// Style::Group begins a new set of radio buttons, so escort, position, attack kind and target are
// chosen independently. The ids 1221 and 1231 are labels that are shown and hidden with their
// fields.
const DialogResource kDetailsPage{IDD_WAYPOINT_DETAILS, "Details", {
    {C::Static, 1231, "Rendezvous with"},
    {C::Edit, IDC_WD_RENDEZVOUS, "", Style::ReadOnly},
    {C::Static, 1221, "Escort"},
    {C::RadioButton, IDC_WD_CLOSE, "Close", Style::Group},
    {C::RadioButton, IDC_WD_DETACHED, "Detached"},
    {C::RadioButton, IDC_WD_LEFT, "Left", Style::Group},
    {C::RadioButton, IDC_WD_ADVANCE, "Advance"},
    {C::RadioButton, IDC_WD_RIGHT, "Right"},
    {C::DropList, IDC_WD_DETECTION, ""},
    {C::RadioButton, IDC_WD_LEVEL, "Level Bomb", Style::Group},
    {C::RadioButton, IDC_WD_DIVE, "Dive Bomb"},
    {C::RadioButton, IDC_WD_STRAFE, "Strafe", Style::Hidden},
    {C::RadioButton, IDC_WD_PARATROOPS, "Paratrooper Drop", Style::Hidden},
    {C::RadioButton, IDC_WD_RESUPPLY, "Resupply", Style::Hidden},
    {C::RadioButton, IDC_WD_PRIMARY, "Primary Target", Style::Group},
    {C::RadioButton, IDC_WD_SECONDARY, "Secondary Target"},
    {C::Edit, IDC_WD_TARGET_NAME, "", Style::ReadOnly},
    {C::Edit, IDC_WD_TARGET_KIND, "", Style::ReadOnly},
    {C::Button, IDC_WD_CHANGE, "Change"},
    {C::CheckBox, 1085, "Keep"},
    {C::Button, 1086, "OK"},
    {C::Button, IDC_WD_APPLY, "Apply"},
    {C::Button, 1088, "Cancel"},
    {C::Button, 1089, "Help"},
}};

// The index in this table is the attack kind kept in a waypoint's first parameter, for example 1
// for IDC_WD_DIVE. Reordering it would change the meaning of stored plans.
constexpr int kAttackIds[5] = {IDC_WD_LEVEL, IDC_WD_DIVE, IDC_WD_STRAFE, IDC_WD_PARATROOPS, IDC_WD_RESUPPLY};

// The group and variation are written before the plan is looked up, so they are set even when the
// plan turns out null. Without a view or mission they keep the caller's values.
GroupPlan* PlanOf(const CEditorPage& page, int* group = nullptr, int* variation = nullptr) {
    CMsnView* view = page.GetOwner()->GetView();
    CMission* m = page.GetMission();
    if (!view || !m) return nullptr;
    if (group) *group = view->GetCurrentGroup();
    if (variation) *variation = view->GetCurrentVariation();
    return m->GetCore()->Plan(view->GetCurrentGroup(), view->GetCurrentVariation());
}

// The stored count is not trusted as an index limit: it is held between 0 and the size of the
// waypoint array, which keeps the loops over it inside the array.
int ExistingWaypoints(const GroupPlan& plan) {
    return std::clamp(plan.waypointCount, 0, static_cast<int>(plan.waypoints.size()));
}

std::string Message(unsigned id, int a) { return FormatEditorString(id, a); }

}  // namespace

// ---- General ----

CWaypointGeneralProperties::CWaypointGeneralProperties(CEditorSheet* sheet)
    : CEditorPage(kGeneralPage, sheet, {1080, 1081, IDC_WG_APPLY, 1083, 1084}) {
    // The page follows the spin through the change notice of the number field, and OnSpin then
    // asks the spin for its position.
    BindCommand(IDC_WG_NUMBER, EN_CHANGE, &CWaypointGeneralProperties::OnSpin);
    BindCommand(IDC_WG_NEW, BN_CLICKED, &CWaypointGeneralProperties::OnNew);
    BindCommand(IDC_WG_DELETE, BN_CLICKED, &CWaypointGeneralProperties::OnDelete);
    BindCommand(IDC_WG_ACTION, CBN_SELCHANGE, &CWaypointGeneralProperties::OnAction);
    BindCommand(IDC_WG_ALTITUDE, EN_CHANGE, &CWaypointGeneralProperties::OnAltitude);
    BindCommand(IDC_WG_SPEED, EN_CHANGE, &CWaypointGeneralProperties::OnSpeed);
    // These two notices arrive before the spin moves, which lets the handlers work out the value
    // and refuse the move itself.
    BindCommand(IDC_WG_ALTITUDE_SPIN, UDN_DELTAPOS, &CWaypointGeneralProperties::OnAltitudeSpin);
    BindCommand(IDC_WG_SPEED_SPIN, UDN_DELTAPOS, &CWaypointGeneralProperties::OnSpeedSpin);
    BindCommand(IDC_WG_PRIORITY, CBN_SELCHANGE, &CWaypointGeneralProperties::OnPriority);
    BindCommand(IDC_WG_COMMENT, EN_CHANGE, &CWaypointGeneralProperties::OnComment);
}

bool CWaypointGeneralProperties::OnInitDialog() {
    CComboBox priorities(this, IDC_WG_PRIORITY);
    // The list index is stored as the priority, so this order fixes the values: 0 incidental, 1
    // secondary, 2 primary.
    for (unsigned id : {kStrIncidental, kStrSecondaryObjective, kStrPrimaryObjective})
        priorities.AddString(EditorString(id));
    m_variation = m_group = -1;  // the copy is loaded when the page first shows
    return CEditorPage::OnInitDialog();
}

// An index outside the rows gives a shared default row, so a caller can ask about the current
// waypoint even when the plan has none.
const CWaypointGeneralProperties::WaypointRow& CWaypointGeneralProperties::Row(int i) const {
    static const WaypointRow none;
    return i >= 0 && i < Count() ? m_rows[static_cast<size_t>(i)] : none;
}

// Null when the view's selection lies outside the rows. The pointer leads into m_rows and is good
// only until LoadFlightPlan fills them again.
CWaypointGeneralProperties::WaypointRow* CWaypointGeneralProperties::Current() {
    const int n = GetOwner()->GetView()->GetCurrentWaypoint();
    return n >= 0 && n < Count() ? &m_rows[static_cast<size_t>(n)] : nullptr;
}

// The setters do not mark the row. The Details page must call MarkChanged as well, or StoreData
// skips the row and the edit never reaches the plan.
void CWaypointGeneralProperties::SetFirstParameter(int i, int value) {
    if (i >= 0 && i < Count()) m_rows[static_cast<size_t>(i)].first = value;
}
void CWaypointGeneralProperties::SetSecondParameter(int i, int value) {
    if (i >= 0 && i < Count()) m_rows[static_cast<size_t>(i)].second = value;
}
void CWaypointGeneralProperties::MarkChanged(int i) {
    if (i >= 0 && i < Count()) m_rows[static_cast<size_t>(i)].changed = true;
}

void CWaypointGeneralProperties::LoadFlightPlan() {
    int g = -1, v = 0;
    const GroupPlan* p = PlanOf(*this, &g, &v);
    // The place is remembered even without a plan, and the rows are emptied, so rows of another
    // group cannot remain. Edits that were not stored are lost here.
    m_group = g;
    m_variation = v;
    m_rows.clear();
    if (!p) return;
    const CMission& m = *GetMission();
    m_vehicle = IsVehicleType(p->planeType);
    m_inFlight = p->groupBits & kPlanStartsInFlight;
    for (int i = 0; i < ExistingWaypoints(*p); ++i) {
        const MissionWaypoint& w = p->waypoints[static_cast<size_t>(i)];
        WaypointRow r;
        r.comment = m.GetWaypointComment(g, v, i);
        r.speed = SpeedToDisplay(w.speed, m_vehicle);
        // The plan keeps half the shown altitude: a stored 7500 is shown as 15000 feet. StoreData
        // and UpdateEstimatedTime halve it again.
        r.altitude = w.altitude * 2;
        r.priority = w.priority;
        r.action = w.action;
        // What mode and arg mean depends on the action: attack kind and target for an attack,
        // position and detection level for an escort.
        r.first = w.mode;
        r.second = w.arg;
        m_rows.push_back(r);
    }
    const MissionCore& core = *m.GetCore();
    // The player's group number is checked against the group count before it is used as an index.
    // Without a player group the plan does not count as friendly, and LoadData picks the other
    // priority label.
    m_friendly = core.playerGroup >= 0 && core.playerGroup < core.groupCount &&
                 core.groups[static_cast<size_t>(core.playerGroup)].side == core.groups[static_cast<size_t>(g)].side;
}

void CWaypointGeneralProperties::LoadData() {
    int g = -1, v = 0;
    const GroupPlan* p = PlanOf(*this, &g, &v);
    if (!p) return;
    // The rows are reloaded only when the group, the variation or the number of waypoints differs.
    // Moving to another waypoint of the same plan so keeps the edits that are not stored yet.
    if (g != m_group || v != m_variation || ExistingWaypoints(*p) != Count()) LoadFlightPlan();
    // Filling the fields sets off their change notices. While this flag is set, the handlers of
    // number, altitude, speed and comment return at once and do not take the filled values for
    // edits.
    m_filling = true;
    CMsnView* view = GetOwner()->GetView();
    const int n = view->GetCurrentWaypoint();
    m_ceiling = GetTypeCeiling(p->planeType);
    m_topSpeed = GetTypeMaxSpeed(p->planeType);
    CSpinButtonCtrl spin(this, IDC_WG_SPIN);
    // The upper end is held at 0, so an empty plan does not give a range ending at -1.
    spin.SetRange(0, std::max(0, Count() - 1));
    spin.SetPos(n);
    UpdateEstimatedTime(n);
    WaypointRow* row = Current();
    const bool readOnly = GetMission()->IsReadOnly();
    if (row) {
        if (row->altitude > m_ceiling) row->altitude = m_ceiling, GetOwner()->SetModified(1);
        if (row->speed > m_topSpeed) row->speed = m_topSpeed, GetOwner()->SetModified(1);
        // The range is only nominal: the spin handlers compute from the row and refuse the spin's
        // own move, so its position is not read.
        CSpinButtonCtrl(this, IDC_WG_ALTITUDE_SPIN).SetRange(0, 1);
        CSpinButtonCtrl(this, IDC_WG_SPEED_SPIN).SetRange(0, 1);
        SetDlgItemInt(IDC_WG_ALTITUDE, row->altitude);
        SetDlgItemInt(IDC_WG_SPEED, row->speed);
        // Vehicles have no altitude to set. The branches below only take permissions away, so this
        // holds for a starting point in flight as well.
        bool altitude = !m_vehicle, speed = true, actions = true;
        CComboBox list(this, IDC_WG_ACTION);
        list.ResetContent();
        if (row->action == kActionStart) {
            list.AddString(EditorString(kStrStartingPoint));
            list.SetCurSel(0);
            actions = false;
            // A starting point keeps its action, and its altitude and speed can be edited only
            // when the group starts in flight.
            if (!m_inFlight) altitude = speed = false;
        } else if (row->action == kActionEnd) {
            list.AddString(EditorString(kStrEndingPoint));
            list.SetCurSel(0);
            actions = altitude = speed = false;
        } else {
            // An action that is not among the seven listed leaves the selection at -1, so the list
            // shows no choice instead of a wrong one.
            int selected = -1;
            for (int k = 0; k < 7; ++k) {
                list.AddString(EditorString(kActionListTexts[k]));
                if (kActionListCodes[k] == row->action) selected = k;
            }
            list.SetCurSel(selected);
        }
        EnableDlgItem(IDC_WG_ACTION, actions);
        // Deleting follows the same flag as the action, so the starting and ending points cannot
        // be deleted from this page.
        EnableDlgItem(IDC_WG_DELETE, actions);
        EnableDlgItem(IDC_WG_ALTITUDE, altitude);
        EnableDlgItem(IDC_WG_ALTITUDE_SPIN, altitude);
        EnableDlgItem(IDC_WG_SPEED, speed);
        EnableDlgItem(IDC_WG_SPEED_SPIN, speed);
        CComboBox(this, IDC_WG_PRIORITY).SetCurSel(row->priority);
        CEdit comment(this, IDC_WG_COMMENT);
        comment.LimitText(200);
        SetDlgItemText(IDC_WG_COMMENT, row->comment);
    }
    SetDlgItemText(IDC_WG_SPEED_LABEL, EditorString(m_vehicle ? kStrSpeedMph : kStrAirspeedKnots));
    SetDlgItemText(IDC_WG_PRIORITY_LABEL, EditorString(m_friendly ? kStrReach : kStrMiss));
    const bool online = GetMission()->IsOnlineBriefing();
    ShowDlgItem(IDC_WG_PRIORITY_LABEL, !online);
    ShowDlgItem(IDC_WG_PRIORITY, !online);
    // Waypoint 0 takes no priority.
    EnableDlgItem(IDC_WG_PRIORITY, n > 0);
    EnableDlgItem(IDC_WG_NEW, Count() < kEditorMaxWaypoints);
    // Locking comes after the enabling above, which would otherwise switch controls back on in a
    // read-only mission.
    if (readOnly) LockReadOnlyPage(*this, {IDC_WG_SPIN});
    m_filling = false;
}

int CWaypointGeneralProperties::UpdateEstimatedTime(int n) {
    const GroupPlan* p = PlanOf(*this);
    int seconds = 0;
    if (p) {
        // Works on a copy of the plan with the rows laid over it, so the time follows edits before
        // they are stored and the plan itself stays as it is.
        GroupPlan copy = *p;
        for (int i = 0; i < std::min(Count(), ExistingWaypoints(copy)); ++i) {
            MissionWaypoint& w = copy.waypoints[static_cast<size_t>(i)];
            w.altitude = m_rows[static_cast<size_t>(i)].altitude / 2;
            w.speed = DisplayToSpeed(m_rows[static_cast<size_t>(i)].speed, m_vehicle);
            w.action = m_rows[static_cast<size_t>(i)].action;
            w.arg = m_rows[static_cast<size_t>(i)].second;
        }
        seconds = EstimateWaypointTime(copy, n);
    }
    char text[32];
    // Hours and minutes, with the seconds cut off: 5025 seconds give 1 and 83 % 60 = 23, shown as
    // 01:23. Without a plan the field shows 00:00.
    std::snprintf(text, sizeof text, " %02d:%02d", seconds / 3600, seconds / 60 % 60);
    SetDlgItemText(IDC_WG_TIME, text);
    return seconds;
}

void CWaypointGeneralProperties::OnSpin() {
    if (m_filling) return;
    const int position = CSpinButtonCtrl(this, IDC_WG_SPIN).GetPos();
    CMsnView* view = GetOwner()->GetView();
    // Selects only on a real change, so a notice that repeats the current number does not select
    // the waypoint again.
    if (position != view->GetCurrentWaypoint()) view->SelectWaypoint(position);
}

void CWaypointGeneralProperties::OnNew() {
    CMsnView* view = GetOwner()->GetView();
    // The button switches the adding mode on and off; no row or waypoint is made here.
    view->SetEditMode(view->GetEditMode() == kEditAddWaypoints ? kEditSelect : kEditAddWaypoints);
}

// The rows are left alone. The shorter plan no longer matches their count, and LoadData loads them
// anew.
void CWaypointGeneralProperties::OnDelete() { GetOwner()->GetView()->DeleteWaypoint(); }

void CWaypointGeneralProperties::OnAction() {
    WaypointRow* row = Current();
    const int k = CComboBox(this, IDC_WG_ACTION).GetCurSel();
    // The lists of starting and ending points have a single entry at index 0, which would
    // otherwise be read as the first of the seven general actions.
    if (!row || row->action == kActionStart || row->action == kActionEnd || k < 0 || k >= 7) return;
    row->action = kActionListCodes[k];
    // The parameters mean something else under another action. A dive attack's first parameter 1,
    // if kept, would read as an escort on the left.
    row->first = row->second = 0;
    row->changed = true;
    PageEdited();
}


void CWaypointGeneralProperties::OnAltitude() {
    WaypointRow* row = Current();
    if (m_filling || !row) return;
    const int v = ReadLimitedNumber(*this, IDC_WG_ALTITUDE, m_ceiling);
    // An equal value is not an edit, so the row stays unmarked and the sheet is not reported as
    // changed.
    if (v == row->altitude) return;
    row->altitude = v;
    row->changed = true;
    UpdateEstimatedTime(GetOwner()->GetView()->GetCurrentWaypoint());
    PageEdited();
}

void CWaypointGeneralProperties::OnSpeed() {
    WaypointRow* row = Current();
    if (m_filling || !row) return;
    const int v = ReadLimitedNumber(*this, IDC_WG_SPEED, m_topSpeed);
    if (v == row->speed) return;
    // The row is updated before the time is estimated, because UpdateEstimatedTime reads the
    // speeds from the rows.
    row->speed = v;
    row->changed = true;
    UpdateEstimatedTime(GetOwner()->GetView()->GetCurrentWaypoint());
    PageEdited();
}

void CWaypointGeneralProperties::OnAltitudeSpin(Notification& n) {
    if (const WaypointRow* row = Current()) {
        // One step is 100 feet, held between 0 and the ceiling: from 29950 with a ceiling of 30000
        // a step up gives 30000. Writing the field sets off OnAltitude, which stores the value in
        // the row.
        const int v = std::clamp(row->altitude + n.delta * 100, 0, m_ceiling);
        if (v != row->altitude) SetDlgItemInt(IDC_WG_ALTITUDE, v);
    }
    // A nonzero result refuses the spin's own move. It is set without a current row too, so the
    // spin stays where it is.
    n.result = 1;
}

void CWaypointGeneralProperties::OnSpeedSpin(Notification& n) {
    if (const WaypointRow* row = Current()) {
        // One knot or mile per hour for each step, with the same path through the field: OnSpeed
        // puts the value into the row.
        const int v = std::clamp(row->speed + n.delta, 0, m_topSpeed);
        if (v != row->speed) SetDlgItemInt(IDC_WG_SPEED, v);
    }
    n.result = 1;
}

void CWaypointGeneralProperties::OnPriority() {
    WaypointRow* row = Current();
    if (!row) return;
    // No selection is reported as -1 and is stored as 0.
    row->priority = std::max(0, CComboBox(this, IDC_WG_PRIORITY).GetCurSel());
    row->changed = true;
    PageEdited();
}

void CWaypointGeneralProperties::OnComment() {
    WaypointRow* row = Current();
    if (m_filling || !row) return;
    const std::string text = GetDlgItemText(IDC_WG_COMMENT);
    if (text == row->comment) return;
    row->comment = text;
    row->changed = true;
    PageEdited();
}

void CWaypointGeneralProperties::StoreData() {
    int g = -1, v = 0;
    GroupPlan* p = PlanOf(*this, &g, &v);
    // Rows loaded for another group or variation must not be written into this plan, so nothing is
    // stored or checked when the view has moved on.
    if (!p || g != m_group || v != m_variation) return;
    CMission& m = *GetMission();
    if (!m.IsReadOnly()) {
        // The limits are read again from the plan's current plane type, not taken from the values
        // the page kept when it was last filled.
        const int ceiling = GetTypeCeiling(p->planeType), top = GetTypeMaxSpeed(p->planeType);
        const int count = std::min(Count(), ExistingWaypoints(*p));
        for (int i = 0; i < count; ++i) {
            const WaypointRow& r = m_rows[static_cast<size_t>(i)];
            // Rows without an edit are skipped, so their stored speed and altitude do not pass
            // through the display units and back.
            if (!r.changed) continue;
            MissionWaypoint& w = p->waypoints[static_cast<size_t>(i)];
            m.SetWaypointComment(g, v, i, r.comment);
            w.action = r.action;
            w.mode = r.first;
            w.arg = r.second;
            w.priority = r.priority;
            // The plan keeps the priority of the last waypoint a second time, and both must agree.
            if (i == count - 1) p->recoveryPriority = r.priority;
            // The limit is applied in display units, before the conversion to the stored speed.
            w.speed = DisplayToSpeed(std::min(r.speed, top), m_vehicle);
            // Halving drops an odd foot: 5001 is stored as 2500 and shown as 5000 the next time it
            // is loaded.
            w.altitude = std::min(r.altitude, ceiling) / 2;
        }
    }
    // The checks run for a read-only mission too, since they only read the rows and show messages.
    ValidateFlightPlan();
    UpdateEstimatedTime(GetOwner()->GetView()->GetCurrentWaypoint());
}

void CWaypointGeneralProperties::ValidateFlightPlan() {
    int count[10] = {}, last[10] = {};
    for (int i = 0; i < Count(); ++i) {
        const int a = m_rows[static_cast<size_t>(i)].action;
        if (a < 0 || a > 9) continue;
        // The count is tested before it is raised, so the first patrol passes and each later one
        // is reported at its own waypoint.
        if (a == kActionBeginPatrol && count[a] >= 1) AfxMessageBox(Message(kStrOnePatrol, i));
        ++count[a];
        last[a] = i;
    }
    if (count[kActionBeginPatrol] > 0 && count[kActionWaitForEscort] > 0)
        AfxMessageBox(FormatPrintf(EditorString(kStrEscortAndEscorted),
                                   {FormatArg{int64_t{last[kActionBeginPatrol]}},
                                    FormatArg{int64_t{last[kActionWaitForEscort]}}}));
    // Beginnings and ends are compared by number. With patrols begun at 2 and 4 and one end at 6,
    // the counts are 2 and 1, and the message names waypoint 4, the last beginning.
    if (count[kActionBeginPatrol] > count[kActionEndPatrol])
        AfxMessageBox(Message(kStrPatrolNoEnd, last[kActionBeginPatrol]));
    else if (count[kActionBeginPatrol] < count[kActionEndPatrol])
        AfxMessageBox(Message(kStrPatrolNoBegin, last[kActionEndPatrol]));
    // Waiting for an escort and releasing it are paired in the same way, again naming the last
    // waypoint of the surplus kind.
    if (count[kActionWaitForEscort] > count[kActionReleaseEscort])
        AfxMessageBox(Message(kStrEscortNotReleased, last[kActionWaitForEscort]));
    else if (count[kActionWaitForEscort] < count[kActionReleaseEscort])
        AfxMessageBox(Message(kStrNoEscortToRelease, last[kActionReleaseEscort]));
}

// ---- Details ----

CWaypointDetailsProperties::CWaypointDetailsProperties(CEditorSheet* sheet, CWaypointGeneralProperties* general)
    : CEditorPage(kDetailsPage, sheet, {1085, 1086, IDC_WD_APPLY, 1088, 1089}), m_general(general) {
    BindCommand(IDC_WD_CLOSE, BN_CLICKED, &CWaypointDetailsProperties::OnClose);
    BindCommand(IDC_WD_DETACHED, BN_CLICKED, &CWaypointDetailsProperties::OnDetached);
    // OnPosition subtracts IDC_WD_LEFT from the id, so Left, Advance and Right must keep
    // consecutive ids in that order.
    BindCommandRange(IDC_WD_LEFT, IDC_WD_RIGHT, BN_CLICKED, &CWaypointDetailsProperties::OnPosition);
    BindCommand(IDC_WD_DETECTION, CBN_SELCHANGE, &CWaypointDetailsProperties::OnDetection);
    // The five attack ids must lie inside this range. Their order within it does not matter,
    // because OnAttack looks the id up in kAttackIds.
    BindCommandRange(IDC_WD_LEVEL, IDC_WD_RESUPPLY, BN_CLICKED, &CWaypointDetailsProperties::OnAttack);
    BindCommandRange(IDC_WD_PRIMARY, IDC_WD_SECONDARY, BN_CLICKED, &CWaypointDetailsProperties::OnTarget);
    BindCommand(IDC_WD_CHANGE, BN_CLICKED, &CWaypointDetailsProperties::OnChange);
}

bool CWaypointDetailsProperties::OnInitDialog() {
    CComboBox levels(this, IDC_WD_DETECTION);
    // The list index is stored as the second parameter of an escort waypoint: 0 identification, 1
    // visual, 2 radar.
    for (unsigned id : {kStrIdentification, kStrVisual, kStrRadar}) levels.AddString(EditorString(id));
    m_detached.clear();
    return CEditorPage::OnInitDialog();
}

bool CWaypointDetailsProperties::OnSetActive() {
    // The action may have been changed on the General page while this one was hidden, so the
    // controls are chosen again whenever the page comes up.
    UpdateControls();
    return CEditorPage::OnSetActive();
}

int CWaypointDetailsProperties::Waypoint() const { return GetOwner()->GetView()->GetCurrentWaypoint(); }

void CWaypointDetailsProperties::LoadSelection() {
    // The remembered positions follow the plan: waypoints added since keep Advance.
    m_detached.resize(static_cast<size_t>(std::max(0, m_general->Count())), 2);
}

void CWaypointDetailsProperties::ShowEscortControls(bool show) {
    for (int id : {1221, IDC_WD_CLOSE, IDC_WD_DETACHED}) ShowDlgItem(id, show);
}
// Position and detection apply to a detached escort only, so they are shown and hidden apart from
// the Close and Detached buttons.
void CWaypointDetailsProperties::ShowEscortSideControls(bool show) {
    for (int id : {IDC_WD_ADVANCE, IDC_WD_LEFT, IDC_WD_RIGHT, IDC_WD_DETECTION}) ShowDlgItem(id, show);
}
// Strafe, paratrooper drop and resupply are not in this list; they start hidden and stay as the
// template has them.
void CWaypointDetailsProperties::ShowAttackControls(bool show) {
    for (int id : {IDC_WD_LEVEL, IDC_WD_DIVE, IDC_WD_PRIMARY, IDC_WD_SECONDARY, IDC_WD_TARGET_NAME, IDC_WD_TARGET_KIND,
                   IDC_WD_CHANGE})
        ShowDlgItem(id, show);
}

void CWaypointDetailsProperties::LoadData() {
    int g = -1, v = 0;
    const GroupPlan* p = PlanOf(*this, &g, &v);
    if (!p) return;
    m_general->UpdateControls();  // the copy belongs to the view's group and variation
    // Needs the General page's rows to be current, since their count sets the number of remembered
    // positions.
    LoadSelection();
    const int a = m_general->GetAction(Waypoint());
    const bool attack = a == kActionAttack, escort = a == kActionBeginEscort, meet = escort || a == kActionWaitForEscort;
    ShowAttackControls(attack);
    ShowEscortControls(escort);
    // UpdateEscortControls decides by the position whether the side controls show; under another
    // action they are hidden here.
    if (escort) UpdateEscortControls();
    else ShowEscortSideControls(false);
    ShowDlgItem(1231, meet);
    ShowDlgItem(IDC_WD_RENDEZVOUS, meet);
    if (attack) UpdateAttackControls();
    const MissionCore& core = *GetMission()->GetCore();
    SetDlgItemText(IDC_WD_RENDEZVOUS, GetMission()->GetGroupName(AssociatedGroupOf(core, g)));
}

void CWaypointDetailsProperties::UpdateEscortControls() {
    const int n = Waypoint();
    const int position = m_general->GetFirstParameter(n);
    // The first parameter is 0 for a close escort and 1, 2 or 3 for a detached one on the left, in
    // advance or on the right.
    const bool detached = position != 0;
    CheckDlgButton(IDC_WD_DETACHED, detached ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_WD_CLOSE, detached ? BST_UNCHECKED : BST_CHECKED);
    ShowEscortSideControls(detached);
    if (detached) {
        // Position 3 gives IDC_WD_LEFT + 2, the Right button. This is the reverse of the sum in
        // OnPosition.
        for (int k = 1; k <= 3; ++k) CheckDlgButton(IDC_WD_LEFT + k - 1, k == position ? BST_CHECKED : BST_UNCHECKED);
        CComboBox(this, IDC_WD_DETECTION).SetCurSel(m_general->GetSecondParameter(n));
    }
    LockReadOnlyPage(*this, {});
}

void CWaypointDetailsProperties::UpdateAttackControls() {
    const GroupPlan* p = PlanOf(*this);
    if (!p) return;
    const int n = Waypoint();
    const int kind = m_general->GetFirstParameter(n), which = m_general->GetSecondParameter(n);
    for (int k = 0; k < 5; ++k) {
        CheckDlgButton(kAttackIds[k], k == kind ? BST_CHECKED : BST_UNCHECKED);
        // An attack the group cannot fly is disabled but stays checked when the waypoint has it,
        // so the present choice remains visible.
        EnableDlgItem(kAttackIds[k], CanFlyAttack(p->planeType, p->bombs, p->groupBits, k));
    }
    CheckDlgButton(IDC_WD_PRIMARY, which == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_WD_SECONDARY, which == 1 ? BST_CHECKED : BST_UNCHECKED);
    const GroupTarget& t = which != 0 ? p->secondary : p->primary;
    const bool present = IsTargetPresent(t);
    int g = -1, v = 0;
    PlanOf(*this, &g, &v);
    // The target fields of an empty target can hold old values, so the name is blanked and the
    // kind shows the text for nothing.
    SetDlgItemText(IDC_WD_TARGET_NAME, present ? GetMission()->GetTargetName(g, v, which != 0 ? 1 : 0) : "");
    SetDlgItemText(IDC_WD_TARGET_KIND, present ? TargetKindName(t) : EditorString(kStrNothing));
    // Has to follow the loop above, which enables attack buttons without asking whether the
    // mission is read-only.
    LockReadOnlyPage(*this, {});
}

void CWaypointDetailsProperties::Edited() {
    // The parameter setters leave the row unmarked, and StoreData of the General page writes
    // marked rows only.
    m_general->MarkChanged(Waypoint());
    PageEdited();
}

void CWaypointDetailsProperties::OnClose() {
    const int n = Waypoint();
    // The position is saved before 0 overwrites it. An escort on the right (3) that is set to
    // Close so returns to 3 when Detached is chosen.
    if (n >= 0 && n < static_cast<int>(m_detached.size())) m_detached[static_cast<size_t>(n)] = m_general->GetFirstParameter(n);
    m_general->SetFirstParameter(n, 0);
    UpdateEscortControls();
    Edited();
}

void CWaypointDetailsProperties::OnDetached() {
    const int n = Waypoint();
    // Without a remembered position the escort goes to 2, Advance, the same value LoadSelection
    // gives to new entries.
    const int remembered = n >= 0 && n < static_cast<int>(m_detached.size()) ? m_detached[static_cast<size_t>(n)] : 2;
    m_general->SetFirstParameter(n, remembered);
    UpdateEscortControls();
    Edited();
}

void CWaypointDetailsProperties::OnPosition(UINT id) {
    // IDC_WD_LEFT gives 1, because 0 is taken by the close escort.
    m_general->SetFirstParameter(Waypoint(), static_cast<int>(id) - IDC_WD_LEFT + 1);
    UpdateEscortControls();
    Edited();
}

void CWaypointDetailsProperties::OnDetection() {
    m_general->SetSecondParameter(Waypoint(), std::max(0, CComboBox(this, IDC_WD_DETECTION).GetCurSel()));
    UpdateEscortControls();
    Edited();
}

void CWaypointDetailsProperties::OnAttack(UINT id) {
    // The position of the id in kAttackIds is the attack kind, so the resupply button gives 4.
    m_general->SetFirstParameter(Waypoint(), static_cast<int>(std::find(kAttackIds, kAttackIds + 5, static_cast<int>(id)) - kAttackIds));
    Edited();
}

void CWaypointDetailsProperties::OnTarget(UINT id) {
    m_general->SetSecondParameter(Waypoint(), static_cast<int>(id) == IDC_WD_PRIMARY ? 0 : 1);
    // The name and kind fields belong to the chosen target and have to be filled again for the
    // other one.
    UpdateAttackControls();
    Edited();
}

void CWaypointDetailsProperties::OnChange() {
    CMsnView* view = GetOwner()->GetView();
    // The target is not changed here. The view is put into the editing mode for the target this
    // waypoint uses, and a second click returns it to selecting.
    const int mode = m_general->GetSecondParameter(Waypoint()) == 0 ? kEditPrimaryTarget : kEditSecondaryTarget;
    view->SetEditMode(view->GetEditMode() == mode ? kEditSelect : mode);
}

void CWaypointDetailsProperties::StoreData() {
    int g = -1, v = 0;
    const GroupPlan* p = PlanOf(*this, &g, &v);
    if (!p) return;
    const MissionCore& core = *GetMission()->GetCore();
    const int32_t partner = AssociatedGroupOf(core, g);
    // The plan's own last waypoint now, not the one it had when the page was made.
    const int last = std::min(m_general->Count(), ExistingWaypoints(*p)) - 1;
    // Leaves out the starting and ending points: with 5 waypoints last is 4, and 1, 2 and 3 are
    // checked. Nothing is written, the loop only shows messages.
    for (int i = 1; i < last; ++i) {
        const int a = m_general->GetAction(i);
        if (a == kActionAttack) {
            const int kind = m_general->GetFirstParameter(i);
            if (!CanFlyAttack(p->planeType, p->bombs, p->groupBits, kind)) AfxMessageBox(Message(kStrCannotAttack, i));
            // The chosen target is read from the plan, while action and parameters come from the
            // General page's rows.
            const GroupTarget& t = m_general->GetSecondParameter(i) != 0 ? p->secondary : p->primary;
            const bool region = t.regionRadius != 0;
            // A target with a radius is a region, so its facility fields are not consulted.
            const bool airfield = !region && t.facilityKind == kFacilityAirfield && t.facilityNumber >= 0;
            // At most one target message per waypoint: a missing target is reported first, and the
            // demands of the attack kind are tested only when there is a target.
            if (!IsTargetPresent(t)) AfxMessageBox(Message(kStrAssignTarget, i));
            else if (kind == kAttackStrafe && !region) AfxMessageBox(Message(kStrStrafeRegion, i));
            else if (kind == kAttackParatroopers && !airfield) AfxMessageBox(Message(kStrCaptureAirfield, i));
            else if (kind == kAttackResupply && !airfield) AfxMessageBox(Message(kStrResupplyAirfield, i));
        } else if (a == kActionWaitForEscort || a == kActionBeginEscort) {
            // The partner is used as an index, so a negative number is ruled out first. Both
            // groups must be on the same side.
            if (partner < 0 || core.groups[static_cast<size_t>(partner)].side != core.groups[static_cast<size_t>(g)].side)
                AfxMessageBox(Message(kStrNoRendezvous, i));
        }
    }
}
