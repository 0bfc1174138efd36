// The offline briefing's logic without a window: the groups the group list shows, where the
// map opens, the orders of a waypoint, stepping through a route, the group list's paging,
// where the map pane sits, and what a theater load's result tells the player.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mappane/briefing_map.h"

class CMission;
struct MissionCore;

// Registers the briefing's texts with the string table (once).
void RegisterBriefingStrings();

// The groups of the player's side in mission order: the player group, and every other group
// of that side whose plan in the current variation does not hide it from the briefing (bit
// 0x80 of its group bits). As long as the mission has groups (no fixed limit).
std::vector<int32_t> ListBriefingGroups(const MissionCore& core);

// Where the map opens: the first waypoint of a player group that starts in flight, else its
// start airfield. False when the mission has no such group or point.
bool BriefingMapCentre(const MissionCore& core, const MapAirfieldLookup& lookup, int32_t* x, int32_t* y);

// The point the map follows when waypoint w of a group is selected: the waypoint, except the
// last one (the destination airfield, or the start airfield without one) and waypoint 0 of a
// group on the ground (the start airfield).
bool BriefingWaypointFocus(const MissionCore& core, int32_t group, int32_t w, const MapAirfieldLookup& lookup,
                           int32_t* x, int32_t* y);

// The next (step 1) or previous (step -1) waypoint of a route of count waypoints, wrapping.
int32_t StepBriefingWaypoint(int32_t current, int32_t count, int32_t step);

// The first row of the group list's page that holds the selected group (0 when it is not
// listed or a page holds no row).
int32_t BriefingGroupListFirstRow(const std::vector<int32_t>& listed, int32_t selectedGroup, int32_t rowsPerPage);

// The action text of a waypoint action (1 and 2 with the attack kind and target, 3 and 4 with
// the escorted group's name and the escort style); "Unknown Action" outside 0..9.
std::string BriefingActionText(int32_t action, int32_t mode, int32_t arg, const std::string& groupName);
// "ETA T+hh:mm" of a time in seconds.
std::string BriefingEtaText(int32_t seconds);
// The orders of waypoint w of a group in a variation: "Waypoint n", the ETA (not for waypoint
// 0), the action, the waypoint's comment (when it has one).
std::vector<std::string> BriefingOrders(const CMission& mission, int32_t group, int32_t variation, int32_t w);

// The map pane's size for the screen size class (1 400 x 300, 2 500 x 375, 3 640 x 480; others
// as 1) and its top-left corner, centred in the map area (28,99)-(719,607) of the 1024 x 768
// design scaled to a screen of width x height.
void BriefingMapPanePlace(int32_t sizeClass, int32_t screenWidth, int32_t screenHeight, int32_t* left, int32_t* top,
                          int32_t* width, int32_t* height);

// What a theater load's result word tells the player: the missing terrain and object files,
// else the first of the failures 0x200, 0x400, 0x800, 0x100; empty when there is nothing to
// say (0, or only the identity bits 0x2 and 0x8, which show no box).
std::string TheaterLoadMessage(int32_t flags, const std::string& terrainFile, const std::string& objectFile);

// The terrain base name of a mission's terrain theater 0..7 ("" outside).
std::string BriefingTerrainBase(int32_t theater);

// The width in pixels of a text as the panels draw it.
using BriefingTextWidth = std::function<int32_t(const std::string&)>;

// Splits a text that is wider than width at a word: first holds the words (each with its
// following blank) that fit, rest the text from the first word that does not. False (and
// first the whole text, rest empty) when the text fits, or when its first word alone is
// wider than width (the text is then drawn whole and cut at the panel's edge).
bool SplitBriefingLine(const std::string& text, int32_t width, const BriefingTextWidth& measure, std::string* first,
                       std::string* rest);
// The orders panel's lines: each text word-wrapped to width on one running list. The panel
// draws as many as fit and has no scrolling.
std::vector<std::string> WrapBriefingOrders(const std::vector<std::string>& texts, int32_t width,
                                            const BriefingTextWidth& measure);

// A row of the group list: the group's code and name ("%s -  %s").
std::string BriefingGroupRowText(const CMission& mission, int32_t group);
// Paging the group list: More moves a page on while rows remain after it, Back a page back
// while it is not the first page; otherwise the first row stays.
int32_t BriefingGroupListMore(int32_t firstRow, int32_t rowsPerPage, int32_t count);
int32_t BriefingGroupListBack(int32_t firstRow, int32_t rowsPerPage);
// The row under a point at y of the group list whose rows start at top, rowHeight apart from
// the first row shown; -1 above the list or past its last row.
int32_t BriefingGroupListRowAt(int32_t y, int32_t top, int32_t rowHeight, int32_t firstRow, int32_t count);
