// Set-up of a mission for a flight: the mission's names and sides of the facilities are
// given to the world, the host settings are set, the random choices of the current
// variation are drawn, area targets are bound to world objects, and the anti-aircraft
// guns get their sides and, for the listed facilities, are switched off.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/game_random.h"
#include "world/world_objects.h"
#include "missions/mission.h"
#include "missions/mission_world.h"
#include "aircraft/aircraft_types.h"
#include "missions/plane_type_access.h"

namespace {

// Families in the order the set-up walks them.
constexpr int kFacilityWalkOrder[5] = {kFamilyAirfield, kFamilyDepot, kFamilyFactory, kFamilyCity,
                                       kFamilyPlaneFactory};

// Type classes of the random plane types.
constexpr int kTypeWhenNoCandidate = 21;

// Airfields farther apart than this (sum of |dx| and |dy|) never replace a base.
constexpr int64_t kReassignLimit = 4144000;

// Every facility number of a family (the walk runs at most the family's count).
std::vector<int32_t> FacilitiesOf(int family) {
    // The next-facility call takes only the family, so the position of the walk is kept outside
    // this function. Collecting the numbers first lets callers start other walks inside their
    // loops. A negative number ends the list early.
    std::vector<int32_t> numbers;
    int32_t count = WorldFacilityCount(family);
    int32_t number = WorldFirstFacility(family);
    for (int32_t i = 0; i < count && number >= 0; ++i) {
        numbers.push_back(number);
        number = WorldNextFacility(family);
    }
    return numbers;
}

bool InClass(int type, int randomClass) {
    // The classes overlap: a type with a fighter sight and bombing ability but no bomb bay belongs
    // to both -1 and -2. A value outside -4 to -1 matches nothing.
    int32_t handling = MissionPlaneHandling(type);
    switch (randomClass) {
        case -4: return IsVehicleType(type);
        case -3: return (handling & kHandlingBombBay) != 0;
        case -2: return (handling & kHandlingBombing) && (handling & kHandlingFighterSight);
        case -1: return (handling & kHandlingFighterSight) && !(handling & kHandlingBombBay);
        default: return false;
    }
}

int32_t DrawBelow(int32_t n) {
    // Zero or a negative n gives 0 without drawing, so the random sequence does not advance in
    // that case.
    return n > 0 ? static_cast<int32_t>(GameRandom(static_cast<uint32_t>(n))) : 0;
}

int64_t ManhattanDistance(const WorldPoint& a, const WorldPoint& b) {
    // The coordinates are widened to 64 bits before subtracting, so points far apart cannot
    // overflow.
    return std::llabs(int64_t{a.x} - b.x) + std::llabs(int64_t{a.y} - b.y);
}

}  // namespace

// Puts the mission's facility names and sides into the world, then refreshes target positions from
// it. SetupFlightWorld compares object countries, so this has to run first if the mission's sides
// are to count there.
void CMission::ApplyFacilities() {
    for (int family : kFacilityWalkOrder) {
        for (int32_t number : FacilitiesOf(family)) {
            std::string name = LookupFacilityName(family, number);
            if (!name.empty()) {
                WorldSetFacilityName(family, number, name);
            }
            // A negative side means the mission sets none, and the object keeps the country it
            // already has.
            int16_t side = static_cast<int16_t>(GetFacilitySide(family, number));
            if (side >= 0) {
                ODT_SetObjectCountry(WorldFacilityObject(family, number), side);
            }
        }
    }
    // This covers the targets of every variation, not just the current one. A target without an
    // object, or whose object has no position, keeps its stored coordinates.
    for (int g = 0; g < m_core.groupCount; ++g) {
        for (int v = 0; v < m_core.variationCount; ++v) {
            GroupPlan* plan = m_core.Plan(g, v);
            if (!plan) continue;
            for (GroupTarget* target : {&plan->primary, &plan->secondary}) {
                WorldPoint where;
                if (target->objectId > 0 && WorldObjectPosition(target->objectId, &where)) {
                    // World coordinates are 16 times as fine as those of the plan: a world x of
                    // 1600 is stored as 100.
                    target->x = where.x >> 4;
                    target->y = where.y >> 4;
                    target->z = where.z >> 4;
                }
            }
        }
    }
}

void CMission::ApplyHostSettings(int preset) {
    MissionCore& c = m_core;
    // The mission's own settings stand only when both the member and the option bit say so.
    // Otherwise the defaults are written first and preset 0 or 1 then changes some of them; any
    // other preset keeps the defaults.
    if (!m_ownHostSettings || !(c.hostOptions & kHostOwnSettings)) {
        for (int i = 0; i < 4; ++i) {
            c.ranges[i] = {17600, 17600, 17600};
        }
        // The two icon ranges must follow the loop, which has just filled the first four entries
        // with the larger value.
        c.ranges[kRangeIconBombers] = {5000, 5000, 5000};
        c.ranges[kRangeIconFighters] = {5000, 5000, 5000};
        c.gunsRange = 10;
        c.ammoLoad = 1;
        c.difficulty = 0;
        c.hostOptions &= static_cast<uint8_t>(~(kHostCounters | kHostAllInformation | kHostRadar | kHostEasyLandings));
        c.hostOptions |= kHostTowerWarnings;
        c.friendlyToughness = 10;
        c.enemyToughness = 10;
        c.bomberToughness = 1;
        if (preset == 0) {
            c.gunsRange = 15;
            c.ammoLoad = 2;
            c.difficulty = 3;
            c.friendlyToughness = 20;
            c.enemyToughness = 5;
            c.bomberToughness = 0;
            c.hostOptions |= kHostCounters | kHostAllInformation | kHostRadar | kHostEasyLandings;
        } else if (preset == 1) {
            c.difficulty = 1;
            c.friendlyToughness = 13;
            c.enemyToughness = 7;
            c.hostOptions |= kHostCounters;
        }
    }
    // This also runs for the mission's own settings, the one way to reach difficulty 2, as the
    // presets give 0, 1 or 3. A value outside 0 to 3 leaves both derived levels as they were.
    switch (c.difficulty) {
        case 0: c.difficulty1 = 0, c.difficulty2 = 1; break;
        case 1: c.difficulty1 = 1, c.difficulty2 = 1; break;
        case 2: c.difficulty1 = 1, c.difficulty2 = 2; break;
        case 3: c.difficulty1 = 2, c.difficulty2 = 2; break;
        default: break;
    }
}

// Replaces the random choices and area targets in the current variation's plans with definite
// values, written over the originals. It expects freshly loaded plans: detectTo turns from a class
// into a distance, and a second run would read that distance as a class.
void CMission::SetupFlightWorld() {
    MissionCore& c = m_core;
    int v = c.currentVariation;
    // A variation out of range leaves all plans untouched.
    if (v < 0 || v >= c.variationCount) {
        return;
    }
    auto detectionDistance = [&c](int32_t detectionClass) {
        if (detectionClass == 0) return c.ranges[kRangeIconFighters].nominal;
        if (detectionClass == 1) return c.ranges[kRangeVisualFighters].nominal;
        return c.ranges[kRangeRadarFighters].nominal;
    };
    bool random = (c.options & 1) != 0;
    for (int g = 0; g < c.groupCount; ++g) {
        GroupPlan* p = c.Plan(g, v);
        if (!p) continue;
        int side = c.groups[g].side;
        // Without the random option no draws are made for the group, but the detection class must
        // still become a distance.
        if (!random) {
            if (p->groupBits & 8) {
                p->detectTo = detectionDistance(p->detectTo);
            }
            continue;
        }
        // 1. Random plane type.
        if (p->planeType < 0) {
            // The class is saved because planeType is overwritten below, while the choice of
            // stores still depends on it.
            int randomClass = p->planeType;
            int force = (side >= 1 && side <= 3) ? c.sideForce[side - 1] : 0;
            std::vector<int> candidates;
            for (int type = 0; type < kPlaneTypeTotal; ++type) {
                if (IsPlaneAllowed(force, type) && InClass(type, randomClass)) {
                    candidates.push_back(type);
                }
            }
            p->planeType = candidates.empty()
                               ? kTypeWhenNoCandidate
                               : candidates[DrawBelow(static_cast<int32_t>(candidates.size()))];
            // Only the two bombing classes, -2 and -3, get default stores; the others fly with
            // none.
            p->bombs = (randomClass == -2 || randomClass == -3) ? MissionPlaneDefaultStores(p->planeType) : 0;
        }
        // 2. Base re-assignment, one time in ten.
        if ((p->planBits & 1) && GameRandom(10) == 0) {
            WorldPoint basePos;
            int32_t baseObject = WorldFacilityObject(kFamilyAirfield, p->baseAirfield);
            if (WorldAirfieldPosition(p->baseAirfield, &basePos)) {
                int32_t country = ODT_GetObjectCountry(baseObject);
                // Starting from the limit with a strict comparison rules out an airfield exactly
                // at that distance, and of two equally near ones the first found wins. If none of
                // the same country qualifies, the base stays.
                int64_t best = kReassignLimit;
                int32_t bestNumber = -1;
                for (int32_t number : FacilitiesOf(kFamilyAirfield)) {
                    WorldPoint where;
                    if (number == p->baseAirfield || !WorldAirfieldPosition(number, &where) ||
                        ODT_GetObjectCountry(WorldFacilityObject(kFamilyAirfield, number)) != country) {
                        continue;
                    }
                    int64_t d = ManhattanDistance(where, basePos);
                    if (d < best) {
                        best = d;
                        bestNumber = number;
                    }
                }
                if (bestNumber >= 0) {
                    p->baseAirfield = bestNumber;
                }
            }
        }
        // 3. Approximate start position.
        if ((p->planBits & 2) && p->approxMiles > 0 && p->waypointCount > 0) {
            // The miles become feet, capped to 32 bits. For 2 miles d is 10560, so each axis moves
            // by -5280 to 5279. The axes are drawn separately, which spreads the starts over a
            // square centred on the planned point.
            int64_t d64 = int64_t{p->approxMiles} * 5280;
            int32_t d = static_cast<int32_t>(std::min<int64_t>(d64, INT32_MAX));
            p->waypoints[0].x += DrawBelow(d) - d / 2;
            p->waypoints[0].y += DrawBelow(d) - d / 2;
        }
        // 4. Activation by perimeter.
        if (p->groupBits & 8) {
            // Both fields hold classes here, in either order. With distances of 5000 and 17600 the
            // difference is 12600, so detectTo ends between 5000 and 17599. Equal distances need
            // no draw.
            int32_t a = detectionDistance(p->detectFrom);
            int32_t b = detectionDistance(p->detectTo);
            int32_t low = std::min(a, b);
            int64_t difference = int64_t{std::max(a, b)} - low;
            p->detectTo = low + (difference > 0 ? DrawBelow(static_cast<int32_t>(std::min<int64_t>(difference, INT32_MAX))) : 0);
        }
        // 5. Earliest activation time.
        if ((p->groupBits & 16) && p->earliestSpread > 0) {
            int32_t s = p->earliestSpread;
            // The extra 1 makes the spread symmetric: for s = 5 the draw is 0 to 10, and taking
            // off 5 gives -5 to 5.
            int64_t span = int64_t{2} * s + 1;
            p->earliestTime += DrawBelow(static_cast<int32_t>(std::min<int64_t>(span, INT32_MAX))) - s;
        }
        // 6. Crew qualities.
        if (p->skill < 0) p->skill = DrawBelow(4);
        if (p->morale < 0) p->morale = DrawBelow(4);
        if (p->attentiveness < 0) p->attentiveness = DrawBelow(4) + 1;
    }

    // Area targets are bound to real objects.
    for (int g = 0; g < c.groupCount; ++g) {
        GroupPlan* p = c.Plan(g, v);
        if (!p) continue;
        int side = c.groups[g].side;
        for (GroupTarget* t : {&p->primary, &p->secondary}) {
            // A radius above zero marks an area target; targets that already name an object are
            // passed over.
            if (t->regionRadius <= 0) continue;
            WorldPoint point{t->x * 16, t->y * 16, 0};
            int32_t anchor = -1;
            int32_t site = ODT_FindNearestSite(point.x, point.y, 0);
            if (site > 0) {
                // A nearest site of another country serves as the anchor directly. If it belongs
                // to the group's own side, the nearest airfields of the other countries are
                // compared instead.
                if (ODT_GetObjectCountry(site) != side) {
                    anchor = site;
                } else {
                    int64_t best = INT64_MAX;
                    for (int k = 1; k <= 3; ++k) {
                        // This steps through the other three of the countries 0 to 3: side 1 gives
                        // 2, 3 and 0.
                        int32_t country = (side + k) % 4;
                        int32_t number = ODT_FindNearestAirfield(point.x, point.y, 0, country);
                        if (number <= 0) continue;
                        int32_t object = WorldFacilityObject(kFamilyAirfield, number);
                        WorldPoint where;
                        if (object <= 0 || !WorldObjectPosition(object, &where)) continue;
                        int64_t d = std::llabs(int64_t{where.x >> 4} - t->x) + std::llabs(int64_t{where.y >> 4} - t->y);
                        if (d < best) {
                            best = d;
                            anchor = object;
                        }
                    }
                }
            }
            // With no anchor the target simply remains an area target.
            if (anchor <= 0) continue;
            ODT_LoadObjectListBodies(anchor);
            int32_t bound = ODT_FindNearestObject(point.x, point.y, 0);
            // When the object nearest the planned point is on the group's own side, the search is
            // repeated around the anchor. An anchor without a position gives -1, and the target is
            // left unbound.
            if (bound > 0 && ODT_GetObjectCountry(bound) == side) {
                WorldPoint anchorPos;
                bound = WorldObjectPosition(anchor, &anchorPos)
                            ? ODT_FindNearestObject(anchorPos.x, anchorPos.y, anchorPos.z)
                            : -1;
            }
            WorldPoint where;
            if (bound <= 0 || !WorldObjectPosition(bound, &where)) continue;
            t->objectId = bound;
            t->objectType = ODT_GetObjectType(bound);
            t->x = where.x >> 4;
            t->y = where.y >> 4;
            t->z = where.z >> 4;
            // Clearing the radius turns the area into an object target. A later pass skips it, and
            // ObjectiveTargetName falls back on the object's type name rather than the region
            // text.
            t->regionRadius = 0;
            // Despite its name, FindGunSite works for any object with a suitable list, so it also
            // finds the facility of a target.
            int32_t facility = FindGunSite(bound);
            int32_t kind = facility > 0 ? ODT_GetObjectType(facility) : -1;
            t->facilityKind = kind;
            bool family = kind == kFamilyAirfield || kind == kFamilyFactory || kind == kFamilyDepot ||
                          kind == kFamilyPlaneFactory || kind == kFamilyCity;
            // A facility number is kept only for the five walked families; for other kinds it is
            // -1, though facilityKind still holds the type.
            t->facilityNumber = family ? WorldFacilityOfObject(kind, facility) : -1;
        }
    }
}

void CMission::ApplyDefenses() {
    int v = m_core.currentVariation;
    // The guns and the facility each belongs to, found once.
    struct Gun {
        int32_t number;
        int32_t object;
        int32_t site;
    };
    // Finding each gun's site once, up front, saves repeating the list search for every facility.
    std::vector<Gun> guns;
    for (int32_t number : FacilitiesOf(kFamilyGun)) {
        int32_t object = WorldFacilityObject(kFamilyGun, number);
        guns.push_back({number, object, FindGunSite(object)});
    }
    for (int family : kFacilityWalkOrder) {
        for (int32_t number : FacilitiesOf(family)) {
            int32_t object = WorldFacilityObject(family, number);
            int16_t side = static_cast<int16_t>(GetFacilitySide(family, number));
            bool unmanned = IsInDefenseList(family, number, v) != 0;
            for (const Gun& gun : guns) {
                if (gun.site != object) continue;
                // The two steps are independent: a facility with no side set leaves its guns'
                // country alone, yet can still have them switched off. A switched-off gun stays in
                // the world with a range of zero.
                if (side >= 0) {
                    ODT_SetObjectCountry(gun.object, side);
                }
                if (unmanned) {
                    ODT_SetGunRange(gun.number, 0.0f);
                }
            }
        }
    }
}

int32_t CMission::FindGunSite(int32_t objectId) {
    // These variables carry the state of the walk from the first-list call to each next-list call,
    // so they must not be changed in between.
    int32_t aux = 0, firstCount = 0, members = 0, kind = 0;
    int32_t list = ODT_FirstObjectList(objectId, &aux, &firstCount, &members, &kind);
    while (list >= 0) {
        if (kind == 2) {
            const int32_t* ids = ODT_GetObjectListMembers(objectId, list);
            // The first list of kind 2 decides the result: its first member is the site, and if it
            // is empty the answer is -1 without trying further lists.
            return (ids && members > 0) ? ids[0] : -1;
        }
        list = ODT_NextObjectList(&aux, &firstCount, &members, &kind);
    }
    return -1;
}

void MissionApplyDefenses() {
    if (g_pMission) {
        g_pMission->ApplyDefenses();
    }
}

const char* MissionSpeech(int event) {
    // The returned pointer refers to this shared buffer, so it holds only until the next call that
    // picks a phrase; a caller that needs the text longer must copy it.
    static std::string buffer;
    if (!g_pMission) {
        return nullptr;
    }
    int variants = 0;
    // Phrases are counted from 0 up to the first gap, ten at most. If 0, 1 and 3 exist, only 0 and
    // 1 can be chosen.
    while (variants < 10 && g_pMission->HasSpeechPhrase(event, variants)) {
        ++variants;
    }
    if (variants == 0) {
        return nullptr;
    }
    // A single phrase is taken without drawing a random number.
    int chosen = variants == 1 ? 0 : static_cast<int>(GameRandom(static_cast<uint32_t>(variants)));
    buffer = g_pMission->GetSpeechPhrase(event, chosen);
    return buffer.c_str();
}
