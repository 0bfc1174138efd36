/*
 * Turns a mission's group, plan and waypoint records into one-line texts, and a view's selection
 * into command states. GroupStatusText and GroupListText choose the start text and share GroupLine
 * for the rest; WaypointStatusText is WaypointLineText without target names. These status
 * functions return an empty string when the group, plan or waypoint they are asked for does not
 * exist. UpdateMissionCommand passes the answer of MissionCommandEnabled on to the command's
 * state. Nothing is stored here, so each call reads the mission or view afresh.
 */
#include "editor/frame_status.h"

#include "core/message_format.h"
#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "editor/msn_view.h"
#include "editor/undo_buffer.h"
#include "missions/mission.h"
#include "world/world_objects.h"

namespace {

std::string Format(unsigned id, std::initializer_list<FormatArg> args) { return FormatPrintf(EditorString(id), args); }

// An airfield without a name is still shown, by its number and a question mark: 57 gives "57?".
std::string FieldName(int32_t number) {
    const char* name = ODT_GetAirfieldName(number);
    if (name && *name) return name;
    return std::to_string(number) + "?";
}

std::string RoleText(int32_t role) {
    switch (role) {
        case 1: return EditorString(20014);
        case 2: return EditorString(20010);
        case 3: return EditorString(20011);
        case 4: return EditorString(20012);
        default: return "";
    }
}

}  // namespace

namespace {

// "<code>: <planes> <nationality> <type> <start> (<role>)" with the start text given.
std::string GroupLine(const CMission& mission, int group, const GroupPlan& plan, const std::string& start) {
    // The index is not checked here; both callers return early for a group outside 0 to groupCount
    // - 1.
    const MissionGroupInfo& info = mission.GetCore()->groups[static_cast<size_t>(group)];
    // Nationalities 0 to 6 map to consecutive strings, so 3 takes string 20004.
    const std::string nationality =
        info.nationality >= 0 && info.nationality <= 6 ? EditorString(20001 + info.nationality) : "Unknown";
    const std::string role = RoleText(info.playerRole);
    return FormatPrintf("%s: %d %s %s %s %s",
                        {mission.GetGroupCode(group), int64_t{plan.planeCount}, nationality,
                         CMission::GetPlaneTypeName(plan.planeType), start, role.empty() ? "" : "(" + role + ")"});
}

// The altitude of the plan's first waypoint: " at <feet>", " at <n>k", or nothing at 0.
std::string StartAltitude(const GroupPlan& plan) {
    // Stored altitudes count in units of two feet. A stored 5250 is 10500 feet and comes out as 11
    // in thousands, rounded to the nearest; 4999 is 9998 feet and is given in full. A plan without
    // waypoints counts as altitude 0.
    const int32_t feet = plan.waypointCount > 0 ? plan.waypoints[0].altitude * 2 : 0;
    if (feet > 9999) return Format(11694, {int64_t{(feet + 500) / 1000}});
    if (feet > 0) return Format(11693, {int64_t{feet}});
    return "";
}

}  // namespace

std::string GroupStatusText(const CMission& mission, int group, int variation) {
    const MissionCore& core = *mission.GetCore();
    const GroupPlan* plan = core.Plan(group, variation);
    if (group < 0 || group >= core.groupCount || !plan) return "";
    std::string start;
    if (plan->groupBits & 1) {
        start = StartAltitude(*plan);
    } else {
        const char* name = ODT_GetAirfieldName(plan->baseAirfield);
        // The nameless case bypasses string 11467 and so ends in its own comma, as in "57?,".
        start = name && *name ? Format(11467, {std::string(name)}) : std::to_string(plan->baseAirfield) + "?,";
    }
    return GroupLine(mission, group, *plan, start);
}

std::string GroupListText(const CMission& mission, int group, int variation) {
    const MissionCore& core = *mission.GetCore();
    const GroupPlan* plan = core.Plan(group, variation);
    if (group < 0 || group >= core.groupCount || !plan) return "";
    const std::string field = FieldName(plan->baseAirfield);
    const std::string start = (plan->groupBits & 1) ? Format(11466, {field}) + StartAltitude(*plan)
                                                    : Format(11467, {field});
    return GroupLine(mission, group, *plan, start);
}

// The order matters when several fields are set: a non-zero radius wins over an object type, and
// an object type over a facility kind. An unlisted facility kind gets the same string as an area.
std::string TargetKindName(const GroupTarget& t) {
    if (t.regionRadius != 0) return EditorString(20500);
    if (t.objectType >= 0) return CMission::GetObjectTypeName(t.objectType);
    switch (t.facilityKind) {
        case kFacilityAirfield: return EditorString(11922);
        case kFacilityFactory: return EditorString(11924);
        case kFacilityDepot: return EditorString(11926);
        case kFacilityPlaneFactory: return EditorString(11925);
        case kFacilityCity: return EditorString(11923);
        default: return EditorString(20500);
    }
}

std::string WaypointStatusText(const CMission& mission, int group, int variation, int waypoint) {
    return WaypointLineText(mission, group, variation, waypoint, false);
}

std::string WaypointLineText(const CMission& mission, int group, int variation, int waypoint, bool targetNames) {
    const MissionCore& core = *mission.GetCore();
    const GroupPlan* plan = core.Plan(group, variation);
    if (group < 0 || group >= core.groupCount || !plan || waypoint < 0 || waypoint >= plan->waypointCount) return "";
    const MissionWaypoint& w = plan->waypoints[waypoint];
    std::string place;
    // A start on the ground shows the base airfield. A start in flight fails this test and goes on
    // to the altitude branch, like the waypoints between start and end.
    if (w.action == kActionStart && !(plan->groupBits & 1)) {
        place = FieldName(plan->baseAirfield) + ",";
    } else if (w.action == kActionEnd) {
        // A recovery airfield of 0 means the group returns to its base.
        place = FieldName(plan->recoveryAirfield ? plan->recoveryAirfield : plan->baseAirfield) + ",";
    } else {
        const int32_t feet = w.altitude * 2;
        if (feet > 9999) place = Format(20443, {int64_t{(feet + 500) / 1000}});
        else if (feet != 0) place = std::to_string(feet) + ",";
    }
    std::string action;
    // A lambda, so that the associated group is looked up just for actions 3 and 4, which name it.
    auto partner = [&] {
        return mission.GetGroupCode(AssociatedGroupOf(core, group));
    };
    switch (w.action) {
        case 0: action = EditorString(20408); break;
        case 1:
        case 2: {
            const std::string kind = w.mode == 0 ? EditorString(20021) : w.mode == 1 ? EditorString(20022)
                                     : w.mode == 2 ? EditorString(20020) : "";
            std::string target = w.arg == 0 ? EditorString(20030) : w.arg == 1 ? EditorString(20031)
                                                                                : EditorString(20032);
            if (targetNames) {
                // Argument 0 picks the primary line and any other value the secondary, for the
                // name and for the fallback kind alike.
                const GroupTarget& line = w.arg == 0 ? plan->primary : plan->secondary;
                target = mission.GetTargetName(group, variation, w.arg == 0 ? 0 : 1);
                if (target.empty()) target = TargetKindName(line);
            }
            action = Format(20409, {kind, target});
            break;
        }
        case 3: action = Format(20410, {partner()}); break;
        case 4: action = Format(20413, {partner(), EditorString(IsDetachedEscort(w) ? 20040 : 20041)}); break;
        case 5: action = EditorString(20415); break;
        case 6: action = EditorString(20416); break;
        case 7: action = EditorString(20417); break;
        case 8: action = EditorString(20411); break;
        case 9: action = EditorString(20412); break;
        default: action = "Unknown Action"; break;
    }
    // The time divided by 60 gives whole minutes, the remainder being dropped: 5430 gives 90,
    // shown as 1 hour and 30 minutes.
    const int32_t minutes = mission.GetWaypointTime(group, variation, waypoint) / 60;
    return Format(20442, {int64_t{waypoint}, int64_t{minutes / 60}, int64_t{minutes % 60}, place, action});
}

bool MissionCommandEnabled(const CMsnView* view, UINT id, int* check) {
    int unused = 0;
    // A caller that does not want the check mark may pass null; the local then takes the writes,
    // and the code below needs no test.
    if (!check) check = &unused;
    *check = 0;
    if (!view) return false;
    const bool group = view->GetCurrentGroup() >= 0;
    const bool waypoint = view->GetCurrentWaypoint() >= 0;
    const int groups = view->GroupCount(), points = view->WaypointCount(), w = view->GetCurrentWaypoint();
    const int mode = view->GetEditMode();
    switch (id) {
        // The first and last waypoints can't be cut: of 5 waypoints, 1 to 3 qualify.
        case 32816: return waypoint && w > 0 && w < points - 1;     // Cut Special Waypoint
        // The mission keeps at least one group, so the command is off when a single group is left.
        case 32817: return group && groups > 1;                     // Cut Special Group
        case 32818: return waypoint;                                // Copy Special Waypoint
        case 32823: case 32820: return group;                       // Copy Special Flight Path, Group
        case 32821: return view->CanPasteInsert();
        case 32822: return view->CanPasteReplace();
        case ID_EDIT_UNDO: return g_UndoBuffer.CanUndo();
        case ID_EDIT_REDO: return g_UndoBuffer.CanRedo();
        case ID_GROUP_NEW: return groups < kEditorMaxGroups;
        case 32777: return group && groups > 1;                     // Groups Delete
        case 32778: case 32792: return group;                       // group properties
        case 32779: case 32806: return groups > 1;                  // previous, next group
        // The check mark follows the edit mode even when the command itself is disabled.
        case ID_PLAN_NEW: *check = mode == kEditAddWaypoints; return group && points < kEditorMaxWaypoints;
        case 32808: return waypoint && w > 0 && w < points - 1;     // Flight Plan Delete
        case 32809: case 32793: return waypoint;                    // waypoint properties
        case 32810: case 32811: case 32791: return true;            // waypoint steps, mission sheet
        case ID_PRIMARY_TARGET: *check = mode == kEditPrimaryTarget; return group;
        case ID_SECONDARY_TARGET: *check = mode == kEditSecondaryTarget; return group;
        case ID_STARTING_POINT: *check = mode == kEditStartingPoint; return group;
        case ID_EDIT_MODE: *check = mode == kEditSelect; return true;
        default: return false;
    }
}

void UpdateMissionCommand(const CMsnView* view, CCmdUI& state) {
    int check = 0;
    state.Enable(MissionCommandEnabled(view, state.m_nID, &check));
    // SetCheck is not called for the other commands, so their mark is left as it is.
    switch (state.m_nID) {
        case ID_PLAN_NEW:
        case ID_PRIMARY_TARGET:
        case ID_SECONDARY_TARGET:
        case ID_STARTING_POINT:
        case ID_EDIT_MODE:
            state.SetCheck(check);
            break;
        default:
            break;
    }
}
