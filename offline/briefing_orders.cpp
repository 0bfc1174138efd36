/*
 * Turns a mission's plans into the texts, list rows and map positions of the offline briefing. The
 * group list and map functions limit a group index by both groupCount and the real size of the
 * group vector, then read the group's plan in the current variation, where bit 1 of the group bits
 * decides between a waypoint and an airfield. BriefingOrders builds the lines of one waypoint, and
 * WrapBriefingOrders can then break them using the caller's measure of width. Texts are looked up
 * by number, with defaults supplied by RegisterBriefingStrings. Paging and stepping keep no
 * position of their own: they take the current one and return the next.
 */
#include "offline/briefing_orders.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "missions/mission.h"
#include "platform/base/string_table.h"
#include "world/theater.h"

namespace {

// Texts 5788 and 5789 are used as snprintf formats with one and two integers, while the %s texts
// used below go through BriefingFill. A changed text must keep its placeholders in kind and order.
const platform::StringResource kBriefingStrings[] = {
    {6032, "Duty Roster"},
    {5245, "File %1 not found."},
    {5318, "Fly"},
    {5411, "Move North"},
    {5412, "Move\r\nEast"},
    {5413, "Move South"},
    {5414, "Move\r\nWest"},
    {5415, "Zoom In"},
    {5416, "Zoom Out"},
    {5785, "Next Waypoint"},
    {5786, "Previous Waypoint"},
    {5787, "Select Group"},
    {5788, "Waypoint %d"},
    {5789, "ETA T+%02d:%02d"},
    {6000, " and "},
    {6001,
     "The following terrain file(s) were not found in your SUPPORT directory. Please download them from your service "
     "provider.\n"},
    {6010,
     "This is where you get your mission briefing.  Click on Next Waypoint or Previous Waypoint to cycle through the "
     "important stages of the upcoming mission, and to get your orders for each waypoint.\r\n\r\nAt the bottom right "
     "hand side of the screen is a list of groups that will be flying this mission with you.  If this is an ongoing "
     "campaign, click on groups to see a roster of assigned pilots.  You can reassign pilots if you wish, or change "
     "your role within a group.\r\n\r\nTo begin the mission, click the sign marked Fly to the lower right side of the "
     "mission map."},
    {6031, "%s -  %s"},
    {20020, "strafing"},
    {20021, "level bombing"},
    {20022, "dive bombing"},
    {20030, "primary target"},
    {20031, "secondary target"},
    {20032, "incidental target"},
    {20040, "detached"},
    {20041, "close"},
    {20408, "Proceed to next waypoint"},
    {20409, "Begin %s approach to %s"},
    {20410, "Rendezvous with escort %s"},
    {20411, "Starting point"},
    {20412, "Ending point"},
    {20413, "Rendezvous with %s and begin %s escort"},
    {20415, "Release escort"},
    {20416, "Begin patrol"},
    {20417, "End patrol"},
    {61216, "There is a shape file (.BSF) missing from your SUPPORT directory.  Please reinstall Skyrend III. "},
    {61217, "Initialization of the Application Instance Data Failed."},
    {61218, "Initialization of the Render List failed."},
    {61219, "Collision Map failed to load."},
};

// Replaces the %s of a text in turn with the values.
std::string BriefingFill(std::string text, std::initializer_list<std::string> values) {
    // The search resumes behind each inserted value, so a "%s" inside a group name is left alone:
    // "%s -  %s" with "A%s" and "B" gives "A%s -  B". Surplus values are dropped and surplus
    // placeholders stay in the text.
    size_t from = 0;
    for (const std::string& v : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        from = at + v.size();
    }
    return text;
}

// The group index must already be valid, as the callers check. An empty lookup gives false and
// leaves x and y untouched.
bool BriefingAirfield(const MissionCore& core, int32_t group, int32_t airfield, const MapAirfieldLookup& lookup,
                      int32_t* x, int32_t* y) {
    return lookup && lookup(core.groups[size_t(group)].side, airfield, x, y);
}

}  // namespace

void RegisterBriefingStrings() {
    // A second thread that arrives during the registration waits until it is finished.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kBriefingStrings); });
}

std::vector<int32_t> ListBriefingGroups(const MissionCore& core) {
    std::vector<int32_t> listed;
    const int32_t count = std::min<int32_t>(core.groupCount, int32_t(core.groups.size()));
    // The side to list comes from the player group, so without a valid one the list stays empty.
    if (core.playerGroup < 0 || core.playerGroup >= count) return listed;
    const int32_t side = core.groups[size_t(core.playerGroup)].side;
    for (int32_t i = 0; i < count; ++i) {
        if (core.groups[size_t(i)].side != side) continue;
        const GroupPlan* plan = const_cast<MissionCore&>(core).Plan(i, core.currentVariation);
        // The player group is listed even when its own bit 0x80 is set, and a group without a plan
        // is listed too.
        if (i == core.playerGroup || !plan || !(plan->groupBits & 0x80)) listed.push_back(i);
    }
    return listed;
}

bool BriefingMapCentre(const MissionCore& core, const MapAirfieldLookup& lookup, int32_t* x, int32_t* y) {
    const int32_t g = core.playerGroup;
    if (g < 0 || g >= std::min<int32_t>(core.groupCount, int32_t(core.groups.size()))) return false;
    const GroupPlan* plan = const_cast<MissionCore&>(core).Plan(g, core.currentVariation);
    if (!plan) return false;
    // A group that starts in flight has no airfield to fall back on here, so it needs at least one
    // waypoint. A group on the ground needs none.
    if (plan->groupBits & 1) {
        if (plan->waypointCount < 1 || plan->waypoints.empty()) return false;
        *x = plan->waypoints[0].x, *y = plan->waypoints[0].y;
        return true;
    }
    return BriefingAirfield(core, g, plan->baseAirfield, lookup, x, y);
}

bool BriefingWaypointFocus(const MissionCore& core, int32_t group, int32_t w, const MapAirfieldLookup& lookup,
                           int32_t* x, int32_t* y) {
    if (group < 0 || group >= std::min<int32_t>(core.groupCount, int32_t(core.groups.size()))) return false;
    const GroupPlan* plan = const_cast<MissionCore&>(core).Plan(group, core.currentVariation);
    // A missing plan counts as zero waypoints, so the range test below rejects every w before the
    // plan is dereferenced.
    const int32_t count = plan ? std::min<int32_t>(plan->waypointCount, int32_t(plan->waypoints.size())) : 0;
    if (w < 0 || w >= count) return false;
    const bool inFlight = plan->groupBits & 1;
    // This test comes before the one for the last waypoint, so a ground group's single waypoint
    // shows the start airfield. For a group in flight a single waypoint counts as the last one. A
    // recovery airfield of 0 means none is set.
    if (w == 0 && !inFlight) return BriefingAirfield(core, group, plan->baseAirfield, lookup, x, y);
    if (w == count - 1)
        return BriefingAirfield(core, group, plan->recoveryAirfield ? plan->recoveryAirfield : plan->baseAirfield,
                                lookup, x, y);
    *x = plan->waypoints[size_t(w)].x, *y = plan->waypoints[size_t(w)].y;
    return true;
}

int32_t StepBriefingWaypoint(int32_t current, int32_t count, int32_t step) {
    if (count <= 0) return 0;
    const int32_t next = current + step;
    // Any overshoot lands on an end instead of being carried over by a remainder. With 5
    // waypoints, 4 steps on to 0 and 0 steps back to 4. A position left from a longer route, such
    // as 7 stepping back in a route of 4, also gives 0.
    if (next >= count) return 0;
    if (next < 0) return count - 1;
    return next;
}

int32_t BriefingGroupListFirstRow(const std::vector<int32_t>& listed, int32_t selectedGroup, int32_t rowsPerPage) {
    if (rowsPerPage <= 0) return 0;
    const auto it = std::find(listed.begin(), listed.end(), selectedGroup);
    if (it == listed.end()) return 0;
    const int32_t row = int32_t(it - listed.begin());
    // Integer division rounds down to the start of a page: row 7 with 3 rows per page gives 7 / 3
    // * 3 = 6.
    return row / rowsPerPage * rowsPerPage;
}

std::string BriefingActionText(int32_t action, int32_t mode, int32_t arg, const std::string& groupName) {
    switch (action) {
        case 0: return ::LoadString(20408);
        case 1:
        // Both actions share one text. With the default strings, mode 1 and arg 0 give "Begin dive
        // bombing approach to primary target". A mode outside 0..2 leaves the attack kind blank,
        // and any arg other than 0 or 1 means the incidental target.
        case 2: {
            const std::string kind = mode == 0 ? ::LoadString(20021)
                                     : mode == 1 ? ::LoadString(20022)
                                     : mode == 2 ? ::LoadString(20020)
                                                 : std::string();
            const std::string target = ::LoadString(arg == 0 ? 20030 : arg == 1 ? 20031 : 20032);
            return BriefingFill(::LoadString(20409), {kind, target});
        }
        case 3: return BriefingFill(::LoadString(20410), {groupName});
        case 4:
            // Here arg selects the escort style: 0 is close, anything else detached.
            return BriefingFill(::LoadString(20413), {groupName, ::LoadString(arg == 0 ? 20041 : 20040)});
        case 5: return ::LoadString(20415);
        case 6: return ::LoadString(20416);
        case 7: return ::LoadString(20417);
        case 8: return ::LoadString(20411);
        case 9: return ::LoadString(20412);
        default: return "Unknown Action";
    }
}

std::string BriefingEtaText(int32_t seconds) {
    char buf[64];
    // Whole minutes only, the remaining seconds are dropped: 3725 seconds give 1 hour and 2
    // minutes, shown as "ETA T+01:02".
    std::snprintf(buf, sizeof buf, ::LoadString(5789).c_str(), seconds / 60 / 60, (seconds / 60) % 60);
    return buf;
}

std::vector<std::string> BriefingOrders(const CMission& mission, int32_t group, int32_t variation, int32_t w) {
    std::vector<std::string> lines;
    MissionCore* core = const_cast<CMission&>(mission).GetCore();
    // The variation is the caller's, not the mission's current one. A missing core leaves the plan
    // null, so the function returns before core is used again.
    const GroupPlan* plan = core ? core->Plan(group, variation) : nullptr;
    if (!plan || w < 0 || w >= std::min<int32_t>(plan->waypointCount, int32_t(plan->waypoints.size()))) return lines;
    char buf[64];
    std::snprintf(buf, sizeof buf, ::LoadString(5788).c_str(), w);
    lines.push_back(buf);
    if (w > 0) lines.push_back(BriefingEtaText(mission.GetWaypointTime(group, variation, w)));
    const MissionWaypoint& wp = plan->waypoints[size_t(w)];
    // The name is looked up for any action, though only the escort actions 3 and 4 print it. A
    // link outside the mission's groups gives an empty name.
    const int32_t linked = core->groups[size_t(group)].associatedGroup;
    const std::string linkedName =
        linked >= 0 && linked < core->groupCount ? mission.GetGroupName(linked) : std::string();
    lines.push_back(BriefingActionText(wp.action, wp.mode, wp.arg, linkedName));
    const std::string comment = mission.GetWaypointComment(group, variation, w);
    if (!comment.empty()) lines.push_back(comment);
    return lines;
}

void BriefingMapPanePlace(int32_t sizeClass, int32_t screenWidth, int32_t screenHeight, int32_t* left, int32_t* top,
                          int32_t* width, int32_t* height) {
    // The size has to be filled in first, because the centring below reads it back through width
    // and height.
    BriefingMapLevelSize(sizeClass, width, height);
    // Multiplying before dividing keeps the integer scaling accurate. On an 800 x 600 screen the
    // area is 21..561 by 77..474, so a 400 x 300 pane lands at left 21 + 140 / 2 = 91 and top 77 +
    // 97 / 2 = 125.
    const int32_t x0 = 28 * screenWidth / 1024, y0 = 99 * screenHeight / 768;
    const int32_t x1 = 719 * screenWidth / 1024, y1 = 607 * screenHeight / 768;
    *left = x0 + (x1 - x0 - *width) / 2;
    *top = y0 + (y1 - y0 - *height) / 2;
}

std::string TheaterLoadMessage(int32_t flags, const std::string& terrainFile, const std::string& objectFile) {
    const bool terrain = flags & THEATER_TERRAIN_MISSING, objects = flags & THEATER_OBJECTS_FAILED;
    // Missing files take precedence: when either bit is set, the failures further down are not
    // reported. With both set, the two file names are joined by text 6000.
    if (terrain || objects) {
        std::string text = ::LoadString(6001);
        if (terrain && objects) text += terrainFile + ::LoadString(6000) + objectFile;
        else text += terrain ? terrainFile : objectFile;
        return text;
    }
    // The order of the entries is their priority, not the order of the bits. Flags 0x600 give text
    // 61217 alone, and 0x100 is told only when none of the other three is set.
    static const struct {
        int32_t bit;
        uint32_t text;
    } failures[] = {{0x200, 61217}, {0x400, 61218}, {0x800, 61219}, {0x100, 61216}};
    for (const auto& f : failures)
        if (flags & f.bit) return ::LoadString(f.text);
    // The identity bits only say that a file was loaded afresh: nothing to tell.
    return {};
}

std::string BriefingTerrainBase(int32_t theater) {
    // The position is the theater number, so entries must not be reordered.
    static const char* const names[8] = {"tertfeur", "terrteur", "terhteur", "ter__wwi",
                                         "terocean", "terrtpac", "terhtpac", "terhseur"};
    return theater >= 0 && theater < 8 ? names[theater] : "";
}

// text must not be the same string as first or rest, because it is still read after they have been
// written. measure has to be callable, as it is used without a check.
bool SplitBriefingLine(const std::string& text, int32_t width, const BriefingTextWidth& measure, std::string* first,
                       std::string* rest) {
    *first = text;
    rest->clear();
    if (measure(text) <= width) return false;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        // A word takes its following blank along, and that blank counts towards the width. At one
        // unit per character and width 7, "Begin patrol now" splits into "Begin " and "patrol
        // now".
        end = end == std::string::npos ? text.size() : end + 1;
        // The whole line so far is measured each time instead of adding up word widths. The last
        // candidate would be the full text, already known to be too wide, so the loop stops with
        // something left for rest.
        const std::string candidate = line + text.substr(at, end - at);
        if (measure(candidate) > width) break;
        line = candidate;
        at = end;
    }
    // first and rest still hold the values set at the top, the whole text and nothing.
    if (line.empty()) return false;  // the first word alone is wider than the panel
    *first = line;
    *rest = text.substr(at);
    return true;
}

std::vector<std::string> WrapBriefingOrders(const std::vector<std::string>& texts, int32_t width,
                                            const BriefingTextWidth& measure) {
    std::vector<std::string> lines;
    // Each text is copied because the loop below replaces it with what remains.
    for (std::string text : texts) {
        std::string first, rest;
        // This ends because each successful split removes at least one word.
        while (SplitBriefingLine(text, width, measure, &first, &rest)) {
            lines.push_back(first);
            text = rest;
        }
        // Adds the last piece, so an empty text still yields an empty line. If the remainder
        // starts with a word that is too wide, the rest of that text goes into this one line
        // unsplit.
        lines.push_back(text);
    }
    return lines;
}

std::string BriefingGroupRowText(const CMission& mission, int32_t group) {
    return BriefingFill(::LoadString(6031), {mission.GetGroupCode(group), mission.GetGroupName(group)});
}

int32_t BriefingGroupListMore(int32_t firstRow, int32_t rowsPerPage, int32_t count) {
    // With 10 groups and 4 rows per page the first row goes 0, 4, 8 and then stays at 8, as 12 is
    // past the end.
    return rowsPerPage > 0 && firstRow + rowsPerPage < count ? firstRow + rowsPerPage : firstRow;
}

int32_t BriefingGroupListBack(int32_t firstRow, int32_t rowsPerPage) {
    // A first row that is not a multiple of the page size stops at 0: from 3 with 4 rows per page
    // it becomes 0, not -1.
    return rowsPerPage > 0 && firstRow > 0 ? std::max(0, firstRow - rowsPerPage) : firstRow;
}

int32_t BriefingGroupListRowAt(int32_t y, int32_t top, int32_t rowHeight, int32_t firstRow, int32_t count) {
    // Points above the list must be caught before the division, which rounds towards zero and
    // would put them on the first row shown.
    if (rowHeight <= 0 || y < top) return -1;
    // With top 100, row height 20 and first row 4, a point at y 145 gives 45 / 20 + 4 = 6. Only
    // the length of the list limits the result, not the number of rows on a page.
    const int32_t row = (y - top) / rowHeight + firstRow;
    return row < count ? row : -1;
}
