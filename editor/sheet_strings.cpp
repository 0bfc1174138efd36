/*
 * Keeps a table of English texts under numeric ids and hands it to the platform's string table
 * once per process. RegisterSheetStrings is the single way in and has to run before the texts are
 * looked up by id. The constants in the header repeat these ids, so a number changed here must be
 * changed there as well.
 */
#include "editor/sheet_strings.h"

#include <mutex>

#include "platform/base/string_table.h"

namespace {

const platform::StringResource kSheetStrings[] = {
    {11603, "Kill"},
    {11604, "Survival"},
    {11605, "Protect"},
    {11606, "Destroy"},
    {11607, "Resupply"},
    {11608, "Capture"},
    {11609, "Reach"},
    {11610, "Miss"},
    {11611, "Safe Recovery"},
    {11612, "Prevent Recovery"},
    {11668, "Primary Objective"},
    {11669, "Secondary Objective"},
    {11670, "Incidental"},
    {11671,
     "The player must be assigned to a group.\nTo remove the player from this group,\nyou must assign the player "
     "to another group."},
    {11672, "The player is already assigned to a group.\nDo you want to re-assign the player to this group?"},
    {11673, "The player is currently assigned to another force.\nDo you want to re-assign the player to this force?"},
    {11674, "In Flight"},
    {11675, "En Route"},
    {11676,
     "Waypoint %d:  This group cannot perform the requested action.  Please change the group abilities or the "
     "attack type."},
    {11677, "Waypoint %d:  Please assign a target."},
    {11678,
     "Waypoint %d:  Only vehicles, planes, and anti-aircraft artillary on the ground can be effectively strafed.  "
     "Please change the target to a region."},
    {11679, "Waypoint %d:  Only airfields can be captured.  Please change the target."},
    {11680, "Waypoint %d:  Only airfields can be resupplied.  Please change the target."},
    {11681,
     "Waypoint %d:  There is no group assigned for the rendezvous.  Please make an association for this group."},
    {11682, "None"},
    {11683, "Airspeed (knots)"},
    {11684, "Speed (mph)"},
    {11686, "Waypoint %d:  Each group may have only one patrol.  Please delete a patrol."},
    {11687, "Waypoint %d & %d: This group is assigned to both be an escort and have an escort."},
    {11688, "Waypoint %d begins a patrol that has no end."},
    {11689, "Waypoint %d ends a patrol that has no beginning."},
    {11690, "Waypoint %d: This group lands without releasing its escort."},
    {11691, "Waypoint %d: This group has no escort to release at this time."},
    {11695, "Group ID %s is assigned to more than one group."},
    {11812, "Call signs are limited to %d characters."},
    {11813, "%d call signs have been discarded."},
    {11814, "Call sign %s is assigned to more than one plane."},
    {11927, "Use Typical Markings"},
    {11931, "Random"},
    {11934, "Missions are limited to %d planes and vehicles.\nThe size of the selected group has been adjusted."},
    {11935, "Identification"},
    {11936, "Visual"},
    {11937, "Radar"},
    {11938, "Any Plane"},
    {11939, "Any Vehicle"},
    {11940, "Bombers"},
    {11941, "Fighters"},
    {20013, "None"},
    {20050, "Finger 4"},
    {20051, "Box"},
    {20052, "Trail"},
    {20053, "Tight V"},
    {20054, "Convoy"},
    {20055, "Vics of 3"},
    {20060, "Rookie"},
    {20061, "Average"},
    {20062, "Veteran"},
    {20063, "Ace"},
    {20070, "Coward"},
    {20071, "Low"},
    {20072, "Average"},
    {20073, "Insane"},
    {20080, "Unconscious"},
    {20081, "Low"},
    {20082, "Average"},
    {20083, "High"},
    {20084, "Exceptional"},
    {20432, "Proceed to next waypoint"},
    {20434, "Wait for escort"},
    {20435, "Starting point"},
    {20436, "Ending point"},
    {20437, "Begin escort"},
    {20438, "Initial point"},
    {20439, "Release escort"},
    {20440, "Begin patrol"},
    {20441, "End patrol"},
    {20507, "Nothing"},
};

}  // namespace

void RegisterSheetStrings() {
    static std::once_flag once;
    // Callers that arrive during the first registration wait for it to finish, so the table is
    // registered when any call returns normally. If the registration throws, the flag stays unset
    // and the next call tries again.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kSheetStrings); });
}
