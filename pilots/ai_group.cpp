/*
 * Creates, steps, splits, rejoins and frees groups of aircraft flown by driver programs. A group
 * owns one record, pilot, that runs the group's own program, while its members are a linked list
 * of records that belong to the slots in g_pilotData. CreateAIGroup makes the members and puts the
 * finished group at the head of g_aiGroups; StepAIGroups walks that list, carries out the requests
 * left in signals and then runs the program of a group that is due. A group may also stand on
 * g_scenarioGroups through a second link, so freeing one takes it off both lists.
 */
#include "pilots/ai_group.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/crew_escape.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

// Two lists through the same objects: this one is linked by next, the scenario list by
// nextScenario.
AIGroup* g_aiGroups = nullptr;
AIGroup* g_scenarioGroups = nullptr;

namespace {

// Walks the addresses of the links instead of the groups, so the head needs no case of its own.
// The link argument picks the list, and a group that is not on it is left alone.
void Unlink(AIGroup** list, AIGroup* group, AIGroup* AIGroup::*link) {
    for (AIGroup** p = list; *p; p = &((*p)->*link)) {
        if (*p == group) {
            *p = group->*link;
            group->*link = nullptr;
            return;
        }
    }
}

void InsertAfter(AIGroup* before, AIGroup* group, AIGroup* AIGroup::*link, AIGroup** list) {
    // Only when `before` is on the list; else the new group goes first.
    for (AIGroup* p = *list; p; p = p->*link) {
        if (p == before) {
            group->*link = before->*link;
            before->*link = group;
            return;
        }
    }
    group->*link = *list;
    *list = group;
}

const int32_t* DefaultProfileValues(int type) {
    return ProfileValues(DefaultProfileOfType(type));
}

// Copies at most capacity-1 characters and terminates.
void CopyField(char* field, size_t capacity, const std::string& text) {
    // The capacity counts the terminator and must be at least 1, since 0 - 1 would wrap to a huge
    // size. A field of 8 takes 7 characters.
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Takes the member aircraft out of the simulation and clears its record; the player's own
// aircraft keeps flying and only leaves the group.
void SwitchOff(PilotData* p) {
    if (p->aircraft && p->aircraft == g_aircraft[0]) {
        p->group = nullptr;
        p->next = nullptr;
        return;
    }
    // Zero flags also drop kAircraftInUse, which frees the slot.
    if (p->aircraft) p->aircraft->flags = 0;
    *p = PilotData{};
}

// Gives the group's own record the place, fields and skill of its first member. The member must
// not be null, so callers make sure that the group has one.
void StartRecordFromMember(AIGroup* group, PilotData* rec, const PilotData* first) {
    rec->aircraft = first->aircraft;
    rec->startX = first->startX;
    rec->startY = first->startY;
    rec->homeField = first->homeField;
    rec->destField = first->destField;
    rec->pattern = first->pattern;
    rec->waypoint = 1;
    rec->group = group;
    rec->skill = first->skill;
    rec->partner = -3;
    rec->targetSlot = -1;
}

void SetLeaderFromFirst(AIGroup* group) {
    group->leader = group->members ? group->members->aircraft : nullptr;
}

}  // namespace

// Without a code from the mission the name is a letter for the country and the group number from
// 1: country 1 with index 4 gives "A05".
std::string FlightName(int groupIndex, int country, const char* groupCode) {
    std::string name;
    if (groupCode && groupCode[0]) {
        name = groupCode;
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%c%02d", static_cast<char>(64 + (country & 31)), groupIndex + 1);
        name = buf;
    }
    if (name.size() > 3) name.resize(3);  // the field holds three characters
    return name;
}

// Fits the number into five characters: flight "A01" gives "A01_1" for member 0, and from member 9
// on the underscore makes way for the second digit, as in "A0110". A sign from the mission is
// padded or cut to five.
std::string MemberCallSign(const std::string& flightName, int member, const char* missionSign) {
    char buf[64];
    if (missionSign && missionSign[0]) {
        std::snprintf(buf, sizeof buf, "%-5.5s", missionSign);
    } else if (member < 9) {
        std::snprintf(buf, sizeof buf, "%3.3s_%1d", flightName.c_str(), member + 1);
    } else {
        std::snprintf(buf, sizeof buf, "%3.3s%2d", flightName.c_str(), member + 1);
    }
    std::string sign = buf;
    if (sign.size() > 5) sign.resize(5);  // the field holds five characters
    return sign;
}

// Country 1 and call sign "A01_1" give "A-lander A01_1". The capacity includes the terminator; 0
// means no cut.
std::string MemberHandle(int country, const char* callSign, size_t capacity) {
    std::string h = std::string(1, static_cast<char>(64 + (country & 31))) + "-lander " + callSign;
    if (capacity > 0 && h.size() > capacity - 1) h.resize(capacity - 1);
    return h;
}

bool StartsSideBySide(const AIGroupSpec& spec) {
    if (spec.startAltitude > 0) return false;
    const int32_t flags = Hooks().AirfieldFlags(spec.homeField);
    // The sign is tested first because a negative answer such as -1 has bit 0 set too and would
    // pass as a yes.
    return flags >= 0 && (flags & 1);
}

int32_t MemberSpacing(const Aircraft& a, bool sideBySide) {
    // A type whose shape is not loaded counts as 30 units across (a fighter's span).
    const int32_t size = a.shapeSize24 > 0 ? a.shapeSize24 : 30;
    // A shape 30 across gives 30 units side by side and 120 in a line.
    return sideBySide ? size : 4 * size;
}

// Moves an aircraft from the group's start point to a free place near it and ties it to its pilot
// record. False means that it was too far from the player's aircraft; its slot is then free again
// and the caller must drop the record.
bool PlaceMember(Aircraft& a, PilotData& p, bool sideBySide) {
    const Aircraft* own = g_aircraft[0];
    if (&a != own && own && (own->flags & kAircraftInUse) &&
        (std::llabs(static_cast<int64_t>(a.posX) - own->posX) > kMemberFarOff ||
         std::llabs(static_cast<int64_t>(a.posY) - own->posY) > kMemberFarOff)) {
        a.flags = 0;
        a.pilot = nullptr;
        return false;
    }
    const int32_t s = MemberSpacing(a, sideBySide);
    const int64_t near = 8LL * s;
    int n = 0;
    // Counts the aircraft in lower slots within 8 spacings; that number is the place this one
    // takes in the line.
    for (int slot = 0; slot < a.slot && slot < kAircraftSlots; ++slot) {
        const Aircraft* b = g_aircraft[static_cast<size_t>(slot)];
        if (b && b != &a && (b->flags & kAircraftInUse) && std::llabs(static_cast<int64_t>(b->posX) - a.posX) <= near &&
            std::llabs(static_cast<int64_t>(b->posY) - a.posY) <= near)
            ++n;
    }
    // The start point is noted before the shift, so it is the group's point and not the member's
    // place.
    p.startX = a.posX;
    p.startY = a.posY;
    if (n > 0 || sideBySide) {
        // Back along the heading (forward is cos, sin); side by side, pairs to the left
        // (even n) and the right (odd n). Headings grow turning right, so the left lies at
        // heading - 90 degrees: (sin, -cos).
        int16_t sn, cs;
        SinCosTenths(a.heading, &sn, &cs);
        // The sine and cosine are scaled so that 16384 is 1. Side by side with n = 3, spacing 30
        // and heading 0, back is 90 and left is -30: x falls by 90 and y rises by 30.
        const int64_t back = static_cast<int64_t>(n) * s;
        const int64_t left = sideBySide ? (n % 2 == 0 ? s : -s) : 0;
        a.posX = static_cast<int32_t>(a.posX - back * cs / 16384 + left * sn / 16384);
        a.posY = static_cast<int32_t>(a.posY - back * sn / 16384 - left * cs / 16384);
    }
    // The fine position counts sixteenths of a unit and has to follow each change of the position.
    a.fineX = a.posX * 16;
    a.fineY = a.posY * 16;
    BuildOrientation(a);
    for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.viewOrient[i] = a.orient[i];
    a.pilot = &p;
    p.aircraft = &a;
    return true;
}

// Skill 2 gives 10; morale 0 doubles that to 20 and morale 2 halves it to 5. Morale 3 ignores the
// skill and draws the value, and other morales leave it as it is. A skill outside 0 to 3 takes the
// nearest end.
int16_t PilotNerve(int skill, int morale) {
    static const int16_t kNerve[4] = {21, 15, 10, 5};
    int16_t n = kNerve[skill < 0 ? 0 : (skill > 3 ? 3 : skill)];
    if (morale == 0) n = static_cast<int16_t>(n * 2);
    else if (morale == 2) n = static_cast<int16_t>(n / 2);
    else if (morale == 3) n = static_cast<int16_t>(GameRandom(2));
    return n;
}

namespace {

// Makes a member's aircraft in a free slot at the group's start point: the type, the
// country, the heading, and in the air when the plan starts there (each member a little
// higher than the one before).
Aircraft* MakeMemberAircraft(const AIGroupSpec& spec, int k) {
    int slot = FindFreeAircraftSlot();
    if (slot == 0) slot = FindFreeAircraftSlot();  // slot 0 is the player's own aircraft
    if (slot < 0) return nullptr;
    // The type, country and station are handed over in globals, so they must be set before
    // CreatePlaneSlot runs.
    g_curPlaneType = static_cast<int16_t>(spec.planeType);
    g_curCountry = static_cast<int16_t>(spec.country);
    g_curStation = 0;
    CreatePlaneSlot(0, slot, 0);
    Aircraft* a = g_aircraft[slot];
    // The creation reports no result here; a slot that is not in use afterwards counts as a
    // failure.
    if (!a || !(a->flags & kAircraftInUse)) return nullptr;
    a->flags = static_cast<int16_t>(a->flags | kAircraftComputer);
    a->heading = spec.startHeading;
    a->posX = spec.startX;
    a->posY = spec.startY;
    a->fineX = a->posX * 16;
    a->fineY = a->posY * 16;
    if (spec.startAltitude > 0) {
        // One bit for each engine: four engines give 15.
        a->enginesRunning = static_cast<int16_t>((1 << a->engineCount) - 1);
        a->enginesStarted = a->enginesRunning;
        a->altitude = spec.startAltitude + 64 * k;
        a->altitudeCoarse = a->altitude * 4 / 312;
        a->airspeed = a->indicatedAirspeed = a->speedShown = static_cast<int16_t>(spec.startSpeed);
        a->groundContact = 0;
        if (a->handling & kHandlingRetractGear) {
            a->gearState = 0;
            a->wheelHeight = 0;
        }
        // Worked out after the gear is up, because it contains the wheel height.
        a->floorAltitude = a->wheelHeight + a->terrainHeight;
        SetThrottleSetting(*a, 170);
    }
    return a;
}

// A group that starts in the air flies in a loose line instead: each member 120 units
// behind the one before, 60 to either side by turns; that point is its start point.
void LineUpInTheAir(Aircraft& a, PilotData& p, const AIGroupSpec& spec, int k) {
    int16_t s, c;
    SinCosTenths(spec.startHeading, &s, &c);
    // Member 0 stays on the start point. Member 1 is 120 back and 60 to the left, member 2 is 240
    // back and 60 to the right; at heading 0 member 1 ends at x - 120, y - 60.
    const int32_t back = 120 * k, side = (k % 2 ? 60 : -60) * (k > 0);
    a.posX = spec.startX - back * c / 16384 + side * s / 16384;
    a.posY = spec.startY - back * s / 16384 - side * c / 16384;
    a.fineX = a.posX * 16;
    a.fineY = a.posY * 16;
    p.startX = a.posX;
    p.startY = a.posY;
}

// The plan's stores and fuel: the bomber role for the bomber programs, bombs or a torpedo,
// the fuel percent, the weight, an undamaged aircraft.
void LoadMemberStores(const AIGroupSpec& spec, int driver, Aircraft& a) {
    const uint32_t caps = GetPlaneCapabilities(a.type);
    // Driver 31 sets the role whatever the type; driver 44 needs an aircraft with crew stations.
    if (driver == 31 || (driver == 44 && (caps & kCapCrewStations))) a.flags = static_cast<int16_t>(a.flags | 0x8);
    const PlaneData* t = GetPlaneData(a.type);
    if (spec.bombs != kStoresAsLoaded && t) {
        // A negative count asks for the alternate load: one store with its own weight. The type's
        // table holds weights in tens, hence the factor 10.
        if (spec.bombs < 0) {
            a.ordnanceCount = 1;
            a.altLoad = 1;
            a.storeWeight = static_cast<int16_t>(t->altStoreWeight10 * 10);
        } else {
            a.ordnanceCount = static_cast<int16_t>(spec.bombs);
            a.altLoad = 0;
            a.storeWeight = static_cast<int16_t>(t->storeWeight10 * 10);
        }
    }
    const int pct = spec.fuelPercent < 0 ? 0 : (spec.fuelPercent > 100 ? 100 : spec.fuelPercent);
    // Multiplied in 64 bits before the division, so a large capacity cannot overflow.
    a.fuel = static_cast<int32_t>(static_cast<int64_t>(a.fuelCapacity) * pct / 100);
    // Needs the stores and the fuel set above, so it has to follow both.
    if (t) a.grossWeight = static_cast<int16_t>(t->emptyWeight + a.ordnanceCount * a.storeWeight + 80 + a.fuel / 1000);
    a.hitPoints = a.hitPointsSeen = 84;
}

// Every member is a player of the flight for the others: id and value slot + 1, the call
// sign, the "lander" handle, the group number and the flight name.
void AnnounceMember(const Aircraft& a, const PilotData& p, const AIGroupSpec& spec, const char* flightName) {
    PilotPlayerRecord r;
    r.playerId = static_cast<int16_t>(a.slot + 1);
    r.value1 = a.slot + 1;
    r.country = static_cast<uint8_t>(spec.country);
    CopyField(r.cpid, sizeof r.cpid, p.callSign);
    CopyField(r.handle, sizeof r.handle, MemberHandle(spec.country, p.callSign, sizeof r.handle));
    r.value2 = spec.groupIndex + 1;
    CopyField(r.third, sizeof r.third, flightName);
    SendPilotPlayerRecord(r);
}

}  // namespace

// Builds a whole group or nothing: null comes back for a size of 0 or less, for lack of memory or
// slots, and when no member is near enough to the player. The group enters g_aiGroups as the last
// step, so the failure paths can delete it without unlinking.
AIGroup* CreateAIGroup(const AIGroupSpec& spec) {
    if (spec.size <= 0) return nullptr;
    AIGroup* group = new (std::nothrow) AIGroup();
    PilotData* rec = new (std::nothrow) PilotData();
    if (!group || !rec) {
        // Either of the two may be null here, and delete accepts that.
        delete group;
        delete rec;
        return nullptr;
    }
    const uint32_t now = g_gameTick;
    group->pilot = rec;
    StartDriver(*rec, spec.groupDriver, now);
    rec->profile = DefaultProfileValues(spec.planeType);
    rec->partner = -3;
    rec->targetSlot = -1;
    rec->group = group;
    group->state = 1;
    group->size = 0;
    const int count = spec.waypointCount < 1 ? 1 : (spec.waypointCount > kMaxGroupWaypoints ? kMaxGroupWaypoints : spec.waypointCount);
    // An index, not a count: 5 waypoints give 4.
    group->lastWaypoint = count - 1;
    if (spec.waypoints)
        for (int i = 0; i < count; ++i) group->waypoints[i] = spec.waypoints[i];
    group->id = static_cast<uint16_t>(spec.groupIndex);
    group->groupIndex = spec.groupIndex;
    // Marks a group that was not split off from another; SplitAIGroup tests for it when it picks
    // the parent of a new part.
    group->parentId = kRootGroup;
    group->morale = static_cast<int16_t>(spec.morale);
    group->attentiveness = group->baseAttentiveness = static_cast<int16_t>(spec.attentiveness);
    group->formation = static_cast<int16_t>(spec.formation);
    group->planFuel = spec.fuelPercent;
    if (spec.targetLines)
        for (int t = 0; t < 2; ++t)
            for (int w = 0; w < kTargetLineWords; ++w) group->targetLines[t][w] = spec.targetLines[t][w];
    group->timer = group->timer2 = static_cast<int32_t>(now + 3600);
    CopyField(group->flightName, sizeof group->flightName,
              FlightName(spec.groupIndex, spec.country, spec.groupCode));

    PilotData* last = nullptr;
    const bool sideBySide = StartsSideBySide(spec);
    for (int k = 0; k < spec.size; ++k) {
        // The player's place takes the existing aircraft in slot 0. If that slot is not in use,
        // the member becomes a computer aircraft like the others.
        const bool player = k == spec.playerIndex && g_aircraft[0] && (g_aircraft[0]->flags & kAircraftInUse);
        Aircraft* a = player ? g_aircraft[0] : MakeMemberAircraft(spec, k);
        if (!a) {
            // Out of slots: nothing half-made stays flying without a group.
            for (PilotData* p = group->members; p;) {
                // Read first, because SwitchOff clears the link.
                PilotData* n = p->next;
                SwitchOff(p);
                p = n;
            }
            delete rec;
            delete group;
            return nullptr;
        }
        // A slot's record is made once and then used again, which is why freeing a group leaves
        // the member records alone.
        PilotData* p = g_pilotData[a->slot];
        if (!p) p = g_pilotData[a->slot] = new (std::nothrow) PilotData();
        if (!p) {
            a->flags = 0;
            for (PilotData* q = group->members; q;) {
                PilotData* n = q->next;
                SwitchOff(q);
                q = n;
            }
            delete rec;
            delete group;
            return nullptr;
        }
        // The member's pilot and aircraft set up and put into the world (PlacePilotAircraft).
        *p = PilotData{};
        p->planeType = static_cast<int16_t>(spec.planeType);
        p->country = static_cast<int16_t>(spec.country);
        p->skill = static_cast<int16_t>(spec.skill < 0 ? 0 : (spec.skill > 3 ? 3 : spec.skill));
        p->missionValue = static_cast<int16_t>(spec.missionValue);
        p->homeField = static_cast<int16_t>(spec.homeField);
        // Destination 0 means a return to the home field.
        p->destField = static_cast<int16_t>(spec.destField ? spec.destField : spec.homeField);
        p->formationSlot = k;
        // With flag 2 and the player first, the first two members change places: the player gets
        // formation slot 1 and the next member slot 0.
        if (spec.playerPairFlag == 2 && spec.playerIndex == 0 && k < 2) p->formationSlot = 1 - k;
        static const int16_t kAwareness[4] = {50, 60, 75, 99};
        static const int16_t kCaution[4] = {25, 35, 50, 75};
        // The skill was limited to 0 to 3 above, so it can index these tables.
        p->awareness = kAwareness[p->skill];
        p->caution = kCaution[p->skill];
        p->nerve = PilotNerve(p->skill, spec.morale);
        // The crew's gunners answer an attacker the more often the better the crew (a
        // chance each quarter second).
        static const int16_t kGunnery[4] = {30, 45, 60, 80};
        p->gunneryChance = kGunnery[p->skill];
        p->profile = DefaultProfileValues(spec.planeType);
        const int driver = player ? spec.playerMemberDriver : spec.memberDriver;
        StartDriver(*p, driver, now);
        p->nextRun = now + 60;
        p->delay = 60;
        p->targetSlot = -1;
        p->partner = -2;
        // RejoinAIGroup looks at this bit later, so the player's record must go without it.
        p->signals = player ? 0u : kPilotComputer;
        LoadMemberStores(spec, driver, *a);
        p->refHeading = a->heading;
        p->waypoint = 1;
        if (!player) a->autopilotMode = 0;
        if (!PlaceMember(*a, *p, sideBySide)) {
            // Too far from the player to fly: the slot is free again, the member never joins.
            *p = PilotData{};
            // The member is neither linked nor counted. Those after it keep their own k, so
            // formation slots and call signs can have gaps.
            continue;
        }
        // Has to follow PlaceMember, whose position and start point it replaces. The player's
        // aircraft stays where PlaceMember put it.
        if (!player && spec.startAltitude > 0) LineUpInTheAir(*a, *p, spec, k);
        else if (!player) StandOnTheGround(*a);  // at his place in the line, on a field at any height
        p->group = group;
        const char* missionSign = spec.callSigns ? spec.callSigns[k] : nullptr;
        // Uses the flight name set before the loop, and must come before the announcement, which
        // sends the sign.
        CopyField(p->callSign, sizeof p->callSign, MemberCallSign(group->flightName, k, missionSign));
        if (k % 2 == 1) a->flags = static_cast<int16_t>(a->flags | 0x4000);
        AnnounceMember(*a, *p, spec, group->flightName);
        // Added at the tail, so the list keeps the plan's order and the first member to join
        // becomes the leader.
        if (last) last->next = p;
        else group->members = p;
        last = p;
        ++group->size;
    }
    if (!group->members) {
        // Every member was too far away: no group.
        delete rec;
        delete group;
        return nullptr;
    }
    SetLeaderFromFirst(group);
    StartRecordFromMember(group, rec, group->members);
    group->next = g_aiGroups;
    g_aiGroups = group;
    return group;
}

// Takes a pilot out of the group and hands the lead on if he had it. Removing the last member
// frees the group, so a caller must not use its pointer afterwards without knowing that others
// remain.
void RemoveGroupMember(AIGroup* group, PilotData* pilot) {
    if (!group || !pilot) return;
    bool found = false;
    for (PilotData** p = &group->members; *p; p = &(*p)->next) {
        if (*p == pilot) {
            *p = pilot->next;
            found = true;
            break;
        }
    }
    pilot->next = nullptr;
    pilot->group = nullptr;
    // The pilot's own links are cleared even if he was not on the list, but the count falls just
    // for one that was.
    if (!found) return;
    --group->size;
    if (group->size <= 0 || !group->members) {
        FreeAIGroup(group);
        return;
    }
    if (group->leader == pilot->aircraft) SetLeaderFromFirst(group);
}

// Moving A in A, B, C gives B, C, A, and if A led, the lead passes to B. The size does not change,
// and a pilot who is not on the list changes nothing.
void MoveGroupMemberToEnd(AIGroup* group, PilotData* pilot) {
    if (!group || !pilot || group->size < 2) return;
    PilotData** p = &group->members;
    while (*p && *p != pilot) p = &(*p)->next;
    if (!*p) return;
    *p = pilot->next;
    pilot->next = nullptr;
    PilotData** end = &group->members;
    while (*end) end = &(*end)->next;
    *end = pilot;
    if (group->leader == pilot->aircraft) SetLeaderFromFirst(group);
}

void FreeAIGroup(AIGroup* group) {
    if (!group) return;
    // Done for both lists without asking, since Unlink does nothing for a group that is not there.
    Unlink(&g_aiGroups, group, &AIGroup::next);
    Unlink(&g_scenarioGroups, group, &AIGroup::nextScenario);
    // Members left behind keep flying without a group: nothing may read a freed one.
    for (PilotData* p = group->members; p;) {
        PilotData* n = p->next;
        p->group = nullptr;
        p->next = nullptr;
        p = n;
    }
    delete group->pilot;
    delete group;
}

// Frees every group of the list and empties it (FreeAIGroups).
void FreeAllAIGroups() {
    while (g_aiGroups) FreeAIGroup(g_aiGroups);
    g_scenarioGroups = nullptr;
}

namespace {

// The group number an escort order hands its part (action 39 finds the flight by it): the
// order names a flight (100 + its number) or an aircraft (its slot), whose flight is meant;
// -1 when that aircraft flies in no flight.
int16_t EscortedGroupId(int32_t who) {
    // 105 means flight 5, while 12 means the flight of the aircraft in slot 12.
    if (who >= 100) return static_cast<int16_t>(who - 100);
    const Aircraft* a = who >= 0 && who < kAircraftSlots ? g_aircraft[static_cast<size_t>(who)] : nullptr;
    const PilotData* p = a ? a->pilot : nullptr;
    return p && p->group ? static_cast<int16_t>(p->group->id) : -1;
}

}  // namespace

// Type 0 gives the whole group a new driver and makes no new group. Type 1 leaves the leader alone
// and sends the others off, type 2 sends the rear half, and type 3 sends the first member who is
// not the leader. Null is returned for type 0 and when no split was made.
AIGroup* SplitAIGroup(AIGroup* group, int driver, int type) {
    if (!group) return nullptr;
    // Cleared before the checks, so a request that cannot be met is not tried again at the next
    // step.
    group->signals = static_cast<uint16_t>(group->signals & ~kGroupSplitRequest);
    const uint32_t now = g_gameTick;
    if (type == 0) {
        StartDriver(*group->pilot, driver, now);
        if (group->splitReason == 4) group->pilot->rendezvous = EscortedGroupId(group->splitArg);
        return nullptr;
    }
    if (type < 1 || type > 3 || group->size < 2) return nullptr;
    // Which members move.
    PilotData* moving = nullptr;
    int keep = 0;
    if (type == 1) {
        keep = -1;  // all but the leader's
    } else if (type == 2) {
        // The larger half stays: of 5 members 3 stay and 2 go.
        keep = (group->size + 1) / 2;
    } else {
        for (PilotData* p = group->members; p; p = p->next)
            if (p->aircraft != group->leader) {
                moving = p;
                break;
            }
        if (!moving) return nullptr;
    }
    AIGroup* fresh = new (std::nothrow) AIGroup();
    PilotData* rec = new (std::nothrow) PilotData();
    if (!fresh || !rec) {
        delete fresh;
        delete rec;
        return nullptr;
    }
    // Raised before the copy so that both groups carry the new count. From a count of 0, group 2
    // names its first part 22 and its next one 42.
    group->splitCount = static_cast<int16_t>(group->splitCount + 20);
    *fresh = *group;
    // The copy took over the old group's links, record and members; these must be replaced, or
    // both groups would hold the same ones.
    fresh->next = fresh->nextScenario = nullptr;
    fresh->pilot = rec;
    fresh->members = nullptr;
    fresh->size = 0;
    fresh->id = static_cast<uint16_t>(group->id + group->splitCount);
    // A part of a part gets the first group as its parent: if 22 has parent 2, a group split from
    // 22 also has parent 2 and rejoins there.
    fresh->parentId = group->parentId == kRootGroup ? group->id : group->parentId;
    // Move the members.
    PilotData* stay = nullptr;
    PilotData* stayEnd = nullptr;
    PilotData* goEnd = nullptr;
    int index = 0;
    int stayCount = 0;
    // Deals the members out to two lists, each in the old order. The new group is written into
    // those who go, which the leader test below relies on.
    for (PilotData* p = group->members; p;) {
        PilotData* n = p->next;
        p->next = nullptr;
        bool go;
        if (type == 1) go = p->aircraft != group->leader;
        else if (type == 2) go = index >= keep;
        else go = p == moving;
        if (go) {
            if (goEnd) goEnd->next = p;
            else fresh->members = p;
            goEnd = p;
            p->group = fresh;
            ++fresh->size;
        } else {
            if (stayEnd) stayEnd->next = p;
            else stay = p;
            stayEnd = p;
            ++stayCount;
        }
        ++index;
        p = n;
    }
    group->members = stay;
    group->size = stayCount;
    // The lead passes on if there was no leader or if he left with the new part.
    if (!group->leader || (group->members && group->leader->pilot && group->leader->pilot->group != group))
        SetLeaderFromFirst(group);
    SetLeaderFromFirst(fresh);
    StartDriver(*rec, driver, now);
    rec->profile = group->leader ? DefaultProfileValues(group->leader->type) : nullptr;
    StartRecordFromMember(fresh, rec, fresh->members);
    if (group->splitReason == 4) rec->rendezvous = EscortedGroupId(group->splitArg);
    // Placed right behind the old group, so the walk in StepAIGroups, which reads next after the
    // split, meets the new part in the same pass.
    InsertAfter(group, fresh, &AIGroup::next, &g_aiGroups);
    // Checked first because InsertAfter would otherwise put the part at the head of a list its old
    // group is not on.
    bool onScenario = false;
    for (AIGroup* g = g_scenarioGroups; g; g = g->nextScenario) onScenario |= g == group;
    if (onScenario) InsertAfter(group, fresh, &AIGroup::nextScenario, &g_scenarioGroups);
    static const char* const kAck[5] = {"Roger.", "Understood.", "Roger that.", "Acknowledged.", "Got it."};
    const int r = group->splitReason;
    // The answer by radio is given for reasons 0 to 5, and reason 0 adds a second sentence.
    if (r >= 0 && r <= 5) {
        std::string text = kAck[GameRandom(5)];
        if (r == 0) text += "  With ya, boss!";
        SendDroneRadio(fresh->members, text);
    }
    return fresh;
}

// Hands the members back to the parent group and frees this one. The return value is the group to
// go on with: the next on the list, or the same group when its parent no longer exists.
AIGroup* RejoinAIGroup(AIGroup* group) {
    if (!group) return nullptr;
    AIGroup* root = nullptr;
    for (AIGroup* g = g_aiGroups; g; g = g->next)
        if (g != group && g->id == group->parentId) {
            root = g;
            break;
        }
    if (!root) {
        // Without a parent the request is dropped, and the group flies on as it is.
        group->signals = static_cast<uint16_t>(group->signals & ~kGroupRejoinRequest);
        return group;
    }
    for (PilotData* p = group->members; p; p = p->next) {
        if (p->signals & kPilotComputer) p->signals |= kPilotStopScanning;
        p->group = root;
    }
    // Sent while the group still has its members, as the list is emptied below.
    SendDroneRadio(group->members, "Forming up.");
    PilotData** end = &root->members;
    while (*end) end = &(*end)->next;
    *end = group->members;
    root->size += group->size;
    if (!root->leader) SetLeaderFromFirst(root);
    // Emptied before the group is freed, because FreeAIGroup would clear the links and the new
    // group of the members just moved.
    group->members = nullptr;
    group->size = 0;
    // Read before the group is deleted.
    AIGroup* after = group->next;
    FreeAIGroup(group);
    return after;
}

void StepAIGroups(uint32_t now) {
    for (AIGroup* g = g_aiGroups; g;) {
        // A group is due once now has passed nextRun; at the same tick it still waits.
        if (!(g->state & 1) || !g->pilot || g->pilot->nextRun >= now) {
            g = g->next;
            continue;
        }
        if (g->signals & kGroupLand) {
            g->signals = static_cast<uint16_t>(g->signals & ~kGroupLand);
            // SplitAIGroup also clears the split request, so a group with both bits set is split
            // once and not twice.
            SplitAIGroup(g, g->splitDriver, g->splitType);
        }
        if (g->signals & kGroupSplitRequest) SplitAIGroup(g, g->splitDriver, g->splitType);
        if (g->signals & kGroupRejoinRequest) {
            AIGroup* n = RejoinAIGroup(g);
            // If the group came back unchanged, go on to its next; otherwise it is gone and n is
            // already the next one.
            g = n == g ? g->next : n;
            continue;
        }
        // Taken after the split, so a new part is not skipped, and before the program runs, so the
        // walk does not read g afterwards.
        AIGroup* n = g->next;
        if (g->leader) SelectAircraft(g->leader);
        RunDriverProgram(g, now);
        g = n;
    }
}
