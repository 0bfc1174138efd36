// The written briefing of a group, the estimated times of its waypoints and the display
// names of plane types and world object types.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <variant>
#include <vector>

#include "missions/mission.h"
#include "missions/mission_world.h"
#include "missions/plane_type_access.h"
#include "platform/base/string_table.h"

namespace {

using FormatArg = std::variant<int64_t, std::string>;

// printf-style formatting of a resource text with %s, %d (with optional '0' flag and
// width) and %%. The texts come from language catalogues, so a directive that does not
// match its argument is formatted from what is there instead of trusting the text.
std::string FormatText(const std::string& format, const std::vector<FormatArg>& args) {
    std::string out;
    // Counts the arguments consumed so far. Each %s or %d takes the next one in order, %% takes
    // none, and a directive past the last argument yields empty text, still padded to its width.
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool zero = false;
        if (j < format.size() && format[j] == '0') {
            zero = true;
            ++j;
        }
        int width = 0;
        // Digits stop being read once the width reaches 100, so it can't exceed 999 and can't
        // overflow. In "%1000d" the scan stops at 100, finds another digit where the letter should
        // be, and the whole directive stays as text.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 100) {
            width = width * 10 + (format[j] - '0');
            ++j;
        }
        if (j >= format.size() || (format[j] != 's' && format[j] != 'd')) {
            // Only the percent sign is emitted and i does not move, so the main loop copies the
            // characters after it as ordinary text.
            out += c;  // not a directive we know: kept as text
            continue;
        }
        std::string text;
        if (next < args.size()) {
            const FormatArg& arg = args[next++];
            // The type held in the argument decides the conversion, not the letter in the text.
            // The letter only matters for zero filling below.
            if (const int64_t* n = std::get_if<int64_t>(&arg)) {
                text = std::to_string(*n);
            } else {
                text = std::get<std::string>(arg);
            }
        }
        if (static_cast<int>(text.size()) < width) {
            char fill = zero && format[j] == 'd' ? '0' : ' ';
            // Zeros go between the sign and the digits: -5 under "%04d" becomes "-005", not
            // "00-5".
            if (fill == '0' && !text.empty() && text[0] == '-') {
                text = "-" + std::string(width - text.size(), '0') + text.substr(1);
            } else {
                text = std::string(width - text.size(), fill) + text;
            }
        }
        out += text;
        i = j;
    }
    return out;
}

std::string Resource(uint32_t id) {
    // Runs before every lookup, so callers need no set-up of their own; it therefore has to
    // tolerate repeated calls.
    RegisterMissionStrings();
    return LoadString(id);
}

std::string Format(uint32_t id, const std::vector<FormatArg>& args) {
    return FormatText(Resource(id), args);
}

}  // namespace

std::string CMission::GetPlaneTypeName(int planeType) {
    if (planeType >= 0) {
        return MissionPlaneTypeName(planeType);
    }
    // Negative types count down through consecutive ids, -1 giving 20293 and -4 giving 20290.
    // Anything lower has no name and yields an empty string.
    switch (planeType) {
        case -1: return Resource(20293);
        case -2: return Resource(20292);
        case -3: return Resource(20291);
        case -4: return Resource(20290);
        default: return "";
    }
}

std::string CMission::GetObjectTypeName(int objectType) {
    switch (objectType) {
        case 4: return Resource(20508);
        case 7: return Resource(20510);
        case 8:
        case 10:
        case 11:
        case 12:
        case 14:
        case 16:
        case 30: return Resource(20503);
        case 13: return Resource(20522);
        case 15: return Resource(20502);
        case 18: return Resource(20516);
        case 27:
        case 28: return Resource(20523);
        // Unlike plane types, an unlisted or negative object type still gets a general text
        // instead of an empty one.
        default: return Resource(20500);
    }
}

std::string CMission::GetGroupBriefing(int group, int variation) const {
    const GroupPlan* p = m_core.Plan(group, variation);
    // The count test protects the groups[group] access that follows, which a valid plan pointer
    // alone does not cover.
    if (!p || group >= m_core.groupCount) {
        return "";
    }
    const MissionGroupInfo& info = m_core.groups[group];
    std::string out = Resource(20301);

    // In this role the briefing also lists the codes of all groups whose playerRole is 4. The line
    // is dropped when there are none.
    if (m_core.missionRole == 3) {
        std::string codes;
        for (int g = 0; g < m_core.groupCount; ++g) {
            if (m_core.groups[g].playerRole == 4) {
                if (!codes.empty()) codes += ", ";
                codes += GetGroupCode(g);
            }
        }
        if (!codes.empty()) {
            out += Format(20445, {codes});
        }
    }
    switch (info.playerRole) {
        case 3:
            out += Format(20444, {GetGroupName(group)});
            out += Format(20570, {GetCallSign(group, variation, 0)});
            break;
        case 2:
            out += Format(20446, {GetGroupName(group)});
            out += Format(20570, {GetCallSign(group, variation, 0)});
            break;
        case 1:
            // Arguments are matched by position, so the catalogue text for 20447 must mention the
            // call sign before the group name.
            out += Format(20447, {GetCallSign(group, variation, 0), GetGroupName(group)});
            break;
        default: break;
    }
    // Nationalities 0 to 6 map to ids 20001 to 20007. The range test keeps other values from
    // picking up an unrelated string.
    std::string nationality = (info.nationality >= 0 && info.nationality <= 6)
                                  ? Resource(20001 + static_cast<uint32_t>(info.nationality))
                                  : std::string("Unknown Nationality");
    // The heading names the group, so that no blank pair is left where its name belongs.
    out += Format(20302, {nationality, GetGroupName(group)});

    int planes = std::clamp(p->planeCount, 0, kMaxGroupPlanes);
    if (info.playerRole == 3 && planes > 1) {
        std::string signs;
        // Starts at 1 because the call sign of plane 0 was already given with text 20570.
        for (int i = 1; i < planes; ++i) {
            if (i > 1) signs += ", ";
            signs += GetCallSign(group, variation, i);
        }
        out += Format(20571, {signs});
    } else if (info.playerRole == 2 && planes > 1) {
        out += Format(20572, {GetCallSign(group, variation, 1)});
    }

    // Each fragment brings its own leading comma, so the result can follow the plane type directly
    // and is empty when nothing is carried. Two bombs with cargo give ", 2 bombs, and cargo".
    std::string load;
    if (p->bombs == 1) {
        load = ", 1 bomb";
    } else if (p->bombs > 1) {
        load = ", " + std::to_string(p->bombs) + " bombs";
    }
    if (p->groupBits & kPlanCargo) load += ", and cargo";
    if (p->groupBits & kPlanParatroopers) load += ", and Paratroopers";
    out += Format(20303, {int64_t{p->planeCount}, GetPlaneTypeName(p->planeType), load});

    // Limits the count to the allocated waypoints, so neither the altitude read nor the loop below
    // runs past the array.
    int count = std::clamp(p->waypointCount, 0, p->waypointCapacity);
    int32_t startAltitude = count > 0 ? p->waypoints[0].altitude : 0;
    // Despite its name, clock holds the starting altitude text. Stored altitudes are half the
    // displayed figure, so 500 is shown as 1000; zero, or a plan without waypoints, selects the
    // fixed text 20305.
    std::string clock = startAltitude != 0 ? Format(20306, {int64_t{startAltitude} * 2}) : Resource(20305);
    out += Format(20304, {clock});

    for (int i = 0; i < count; ++i) {
        const MissionWaypoint& wp = p->waypoints[i];
        std::string action;
        switch (wp.action) {
            case kActionProceed: action = Resource(20408); break;
            case kActionInitialPoint:
            case kActionAttack: {
                std::string kind;
                if (wp.mode == 0) kind = Resource(20021);
                else if (wp.mode == 1) kind = Resource(20022);
                else if (wp.mode == 2) kind = Resource(20020);
                std::string target;
                if (wp.arg == 0 || wp.arg == 1) {
                    target = GetTargetName(group, variation, wp.arg);
                    // A target without a name falls back to a general text for the first or second
                    // target. With any other arg the target part stays empty.
                    if (target.empty()) target = Resource(wp.arg == 0 ? 20030 : 20031);
                }
                action = Format(20409, {kind, target});
                break;
            }
            // AssociatedGroupOf returns -1 when there is no usable partner, and that value is
            // passed on to GetGroupName as it is.
            case kActionWaitForEscort: action = Format(20410, {GetGroupName(AssociatedGroupOf(m_core, group))}); break;
            case kActionBeginEscort:
                action = Format(20413, {GetGroupName(AssociatedGroupOf(m_core, group)),
                                        Resource(IsDetachedEscort(wp) ? 20040 : 20041)});
                break;
            case kActionReleaseEscort: action = Resource(20415); break;
            case kActionBeginPatrol: action = Resource(20416); break;
            case kActionEndPatrol: action = Resource(20417); break;
            case kActionStart: action = Resource(20411); break;
            case kActionEnd: action = Resource(20412); break;
            default: action = "Unknown Action"; break;
        }
        int64_t s = GetWaypointTime(group, variation, i);
        // The estimate is in seconds. Hours are not wrapped at 24 and leftover seconds are
        // dropped: 3725 gives 1 and 2.
        out += Format(20308, {int64_t{i}, s / 3600, (s / 60) % 60, action});
        std::string comment = GetWaypointComment(group, variation, i);
        if (!comment.empty()) {
            out += "   " + comment + "\r\n";
        }
    }

    std::string friendly, enemy;
    for (int g = 0; g < m_core.groupCount; ++g) {
        if (g == group) continue;
        // The trailing line break and indent place the next name under the previous one. Any side
        // other than the group's own is listed as enemy.
        std::string entry = GetGroupName(g) + "\r\n    ";
        (m_core.groups[g].side == info.side ? friendly : enemy) += entry;
    }
    out += Format(20300, {friendly, enemy});
    return out;
}

int32_t CMission::GetWaypointTime(int group, int variation, int waypoint) const {
    const GroupPlan* p = m_core.Plan(group, variation);
    return p ? EstimateWaypointTime(*p, waypoint) : 0;
}

bool IsTargetPresent(const GroupTarget& t) {
    // One of the three ways to name a target is enough. Facility numbers count from 0, while a
    // facility kind or object id of 0 means none.
    return t.regionRadius != 0 || (t.facilityKind > 0 && t.facilityNumber >= 0) || t.objectId > 0;
}

int32_t AssociatedGroupOf(const MissionCore& core, int group) {
    if (group < 0 || group >= core.groupCount) return -1;
    const int32_t partner = core.groups[static_cast<size_t>(group)].associatedGroup;
    // A partner that is negative, out of range or the group itself becomes -1, so callers have a
    // single value to test for.
    return partner < 0 || partner == group || partner >= core.groupCount ? -1 : partner;
}

int32_t EstimateWaypointTime(const GroupPlan& plan, int waypoint) {
    const GroupPlan* p = &plan;
    if (waypoint <= 0) {
        return 0;
    }
    int count = std::clamp(p->waypointCount, 0, p->waypointCapacity);
    // A waypoint past the end gets the time of the last one. With no waypoints n is -1, the loop
    // never runs and the result is 0.
    int n = std::min(waypoint, count - 1);
    struct Point {
        int64_t x, y, z;
    };
    auto at = [p](int i) { return Point{p->waypoints[i].x, p->waypoints[i].y, p->waypoints[i].altitude}; };
    auto airfield = [](int32_t number, Point* out) {
        WorldPoint where;
        if (!WorldAirfieldPosition(number, &where)) return false;
        *out = Point{where.x >> 4, where.y >> 4, where.z >> 4};
        return true;
    };
    int64_t total = 0;
    for (int i = 1; i <= n; ++i) {
        Point from;
        int64_t s0;
        // Unless the plan starts in flight, the first leg runs from the base airfield at speed 0,
        // so a climb to any non-negative speed passes the s >= s0 test below.
        if (i == 1 && !(p->groupBits & kPlanStartsInFlight)) {
            if (!airfield(p->baseAirfield, &from)) from = at(0);
            s0 = 0;
        } else {
            from = at(i - 1);
            s0 = p->waypoints[i - 1].speed;
        }
        Point to;
        int64_t s;
        if (i < count - 1) {
            to = at(i);
            s = p->waypoints[i].speed;
        } else {
            // The last leg ends at the recovery airfield, or at the base when that is 0, and keeps
            // the speed of the previous waypoint.
            int32_t field = p->recoveryAirfield ? p->recoveryAirfield : p->baseAirfield;
            if (!airfield(field, &to)) to = at(i);
            s = p->waypoints[i - 1].speed;
        }
        int64_t dx, dy;
        const MissionWaypoint& before = p->waypoints[i - 1];
        if (before.action == kActionAttack) {
            const GroupTarget& t = before.arg == 0 ? p->primary : p->secondary;
            Point via = from;
            if (IsTargetPresent(t)) {
                via = Point{t.x, t.y, t.z};
            }
            // The leg after an attack detours over the target, measured per axis: from 0 to 10 via
            // 30 counts 20 + 30 = 50. Without a target via equals from, leaving the direct
            // distance.
            dx = std::llabs(to.x - via.x) + std::llabs(via.x - from.x);
            dy = std::llabs(to.y - via.y) + std::llabs(via.y - from.y);
        } else {
            dx = to.x - from.x;
            dy = to.y - from.y;
        }
        int64_t dz = to.z - from.z;
        double d = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy) + double(dz) * double(dz));
        // Converts speed to whole map units per second: 390 gives 10, and anything from 0 to 38
        // gives 0.
        int64_t k = s * 8 / 312;
        // Climbing time is added only when the leg gains height without slowing down; descents
        // count purely as distance.
        if (dz > 0 && s >= s0) {
            int type = p->planeType;
            // Negative types are not real planes, so a concrete type stands in for the capability
            // and stall speed lookups.
            if (type == -3) type = 12;
            else if (type < 0) type = 2;
            int rate = (MissionPlaneCapabilities(type) & 0x10) ? 2500 : 4000;
            // The rate is per minute, and rate / 60 is an integer division giving 41 or 66. Height
            // is doubled as in the briefing, so a gain of 820 at 41 takes 40 seconds.
            int64_t climb = static_cast<int64_t>(double(dz) * 2.0 / (rate / 60));
            total += climb;
            // The ground covered at stall speed while climbing is taken off the leg, so it isn't
            // timed twice. The floor at 0 handles climbs longer than the leg.
            d -= double(climb) * double(int64_t{MissionPlaneStallSpeed(type)} * 8 / 312);
            d = std::max(d, 0.0);
        }
        // Avoids dividing by zero at very low speeds; such a leg adds no more than its climbing
        // time.
        if (k > 0) {
            total += static_cast<int64_t>(d) / k;
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}
