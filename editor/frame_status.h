// What the main frame shows of the active mission window: the texts of the status bar's
// group and waypoint panes, and which commands of the mission menu are enabled (and
// checked) for the view's selection.
#pragma once

#include <string>

#include "platform/ui/ui_defs.h"

class CMsnView;
class CMission;
struct GroupTarget;

// The kind of a present target: an area "Region", else its object's type, else the kind of
// its facility.
std::string TargetKindName(const GroupTarget& target);

// The group pane: "<code>: <planes> <nationality> <type> <start> (<role>)".
std::string GroupStatusText(const CMission& mission, int group, int variation);
// A line of the mission sheet's group list: as the group pane, the start being "based from
// <field>" with the first waypoint's altitude for a group starting in flight, else
// "starting at <field>" (an airfield the terrain lacks as "<number>?").
std::string GroupListText(const CMission& mission, int group, int variation);
// The waypoint pane: "W<n> [h:mm]: <place> <action>".
std::string WaypointStatusText(const CMission& mission, int group, int variation, int waypoint);
// The same line with an attack's target by its name (else "Region" or the object's kind),
// as the group sheet's flight plan lists it (targetNames), or as "primary/secondary target".
std::string WaypointLineText(const CMission& mission, int group, int variation, int waypoint, bool targetNames);

// Whether a command of the mission menu is enabled for the view (null: no mission window
// is active); *check gets its check mark (0 or 1).
bool MissionCommandEnabled(const CMsnView* view, UINT id, int* check);
// The same into a command's state; only the mode commands carry a check mark.
class CCmdUI;
void UpdateMissionCommand(const CMsnView* view, CCmdUI& state);
