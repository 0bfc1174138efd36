// The mission data model: construction, the editing operations on groups, variations and
// waypoints, the text, facility, tower-warning and speech accessors and the force tables.
#include "missions/mission.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <utility>

#include "missions/line_cipher.h"
#include "world/world_objects.h"
#include "missions/mission_world.h"
#include "missions/plane_type_access.h"

// The accessors at the end of the file read this mission and test it for null first, so flight
// code may call them while no mission is set.
CMission* g_pMission = nullptr;
MissionCore* g_pMissionCore = nullptr;

namespace {

// While no function is installed, ShowMissionMessage writes to standard error instead, so a
// message raised early in start-up still comes out somewhere.
MissionMessageFn g_messageBox;

// Forces 1..8: default plane type and nationality; index 0 for any other force.
struct ForceDefaults {
    int planeType;
    int nationality;
};
// Indexed by the force number itself, with entry 0 serving a side without a valid force. Force 2
// reads {6, 3}: plane type 6, nationality 3. Entries 1..8 each name a type listed in kForceTypes
// and a nationality IsNationalityAllowed accepts for that force, so a change in one table has to
// be checked against the others.
constexpr ForceDefaults kForceDefaults[9] = {
    {9, 0}, {2, 0}, {6, 3}, {2, 0}, {3, 5}, {15, 0}, {14, 3}, {22, 0}, {23, 4},
};

// The plane types each force may fly (types with capability 0x4000 are filtered out on
// top of this).
const std::vector<int> kForceTypes[8] = {
    {2, 5, 8, 9, 10, 11, 12, 21, 25, 26, 30, 32, 34, 36, 45, 46, 47, 48, 49, 51},
    {4, 6, 7, 9, 29, 30, 32, 34, 39, 41, 42, 43, 44, 50, 52, 56},
    {2, 5, 8, 9, 10, 11, 12, 18, 21, 26, 30, 32, 34, 36, 37, 40, 45, 46, 47, 48, 53, 54},
    {3, 9, 21, 24, 28, 30, 32, 34, 38, 57, 58, 59, 60, 61},
    {9, 15, 16, 27, 34},
    {9, 14, 17, 34},
    {2, 9, 12, 18, 21, 22, 30, 32, 34},
    {9, 21, 23, 25, 30, 34, 49},
};

// The allowance table: 62 rows (plane types) of 8 words (forces 1..8).
struct AllowanceTable {
    std::array<std::array<uint8_t, 8>, kPlaneTypeTotal> rows{};
    AllowanceTable() {
        for (int force = 0; force < 8; ++force) {
            for (int type : kForceTypes[force]) {
                // Type 2 in the first list, for example, sets rows[2][0]. The subscripts are not
                // checked, so a type added to kForceTypes must stay below kPlaneTypeTotal; the
                // highest one listed is 61.
                rows[type][force] = 1;
            }
        }
    }
};
// Its constructor reads kForceTypes, so it has to be defined after that table: objects of one
// source file are initialised in the order of their definitions, and the other way round it would
// read vectors not yet constructed.
const AllowanceTable kAllowance;

// With {a, b, c, d}, first 1 and last 3 the result is {a, d, b, c}. The insert operations use it
// to bring an unused slot from behind the used ones to the insertion point. Nothing happens when
// first equals last or last lies outside the vector, so appending needs no special case.
template <typename T>
void RotateRight(std::vector<T>& v, size_t first, size_t last) {
    // Moves v[last] to first, shifting first..last-1 up by one.
    if (first < last && last < v.size()) {
        std::rotate(v.begin() + first, v.begin() + last, v.begin() + last + 1);
    }
}

// The inverse of RotateRight: {a, b, c, d} with first 1 and last 3 becomes {a, c, d, b}. The
// delete operations use it to push the removed element behind the used ones, where it stays
// allocated for later use; the vector never shrinks.
template <typename T>
void RotateLeft(std::vector<T>& v, size_t first, size_t last) {
    // Moves v[first] to last, shifting first+1..last down by one.
    if (first < last && last < v.size()) {
        std::rotate(v.begin() + first, v.begin() + first + 1, v.begin() + last + 1);
    }
}

// ListEntry returns a reference, so its answer for an index out of range needs an object that
// outlives the call.
const std::string kEmpty;

}  // namespace

void SetMissionMessageBox(MissionMessageFn show) {
    g_messageBox = std::move(show);
}

void ShowMissionMessage(const std::string& text) {
    if (g_messageBox) {
        g_messageBox(text);
    } else {
        std::cerr << text << '\n';
    }
}

// ---------------------------------------------------------------------------------------
// Records

namespace {
// Gives the plan's header fields a number, so that they can be handled in a loop. The position in
// the table is the word's index: word 2 is planeCount and word 3 planeType, so reordering the
// entries changes the meaning of every index used by callers.
int32_t GroupPlan::*const kPlanHeaderWords[20] = {
    &GroupPlan::planBits,      &GroupPlan::groupBits,      &GroupPlan::planeCount,
    &GroupPlan::planeType,     &GroupPlan::formation,      &GroupPlan::fuel,
    &GroupPlan::bombs,         &GroupPlan::baseAirfield,   &GroupPlan::recoveryAirfield,
    &GroupPlan::detectFrom,    &GroupPlan::detectTo,       &GroupPlan::approxMiles,
    &GroupPlan::morale,        &GroupPlan::attentiveness,  &GroupPlan::skill,
    &GroupPlan::earliestTime,  &GroupPlan::earliestSpread, &GroupPlan::priority,
    &GroupPlan::recoveryPriority, &GroupPlan::deactivation,
};
// The same numbering for a target, again fixed by position: word 0 is objectType, and words 6 to 8
// are the coordinates.
int32_t GroupTarget::*const kTargetWords[9] = {
    &GroupTarget::objectType, &GroupTarget::objectId, &GroupTarget::facilityKind,
    &GroupTarget::facilityNumber, &GroupTarget::regionRadius, &GroupTarget::priority,
    &GroupTarget::x, &GroupTarget::y, &GroupTarget::z,
};
}  // namespace

// An index out of range is clamped, not refused: -1 reaches planBits and 25 reaches deactivation.
// A caller that writes through the reference must therefore keep to 0..19 itself, or it changes
// the first or last word.
int32_t& PlanHeaderWord(GroupPlan& plan, int index) {
    return plan.*kPlanHeaderWords[std::clamp(index, 0, 19)];
}
int32_t PlanHeaderWord(const GroupPlan& plan, int index) {
    return plan.*kPlanHeaderWords[std::clamp(index, 0, 19)];
}
int32_t& TargetWord(GroupTarget& target, int index) {
    return target.*kTargetWords[std::clamp(index, 0, 8)];
}
int32_t TargetWord(const GroupTarget& target, int index) {
    return target.*kTargetWords[std::clamp(index, 0, 8)];
}

// Looks up by what is stored, not by what is in use, so slots beyond groupCount and variationCount
// are found too; the code that sets up new slots relies on that. The pointer is good only until
// the group list or that group's plan list is resized.
GroupPlan* MissionCore::Plan(int group, int variation) {
    if (group < 0 || group >= static_cast<int>(groups.size())) {
        return nullptr;
    }
    auto& plans = groups[group].plans;
    if (variation < 0 || variation >= static_cast<int>(plans.size())) {
        return nullptr;
    }
    return &plans[variation];
}

// The cast only lets both versions share one lookup, which changes nothing; the result is const
// again for the caller.
const GroupPlan* MissionCore::Plan(int group, int variation) const {
    return const_cast<MissionCore*>(this)->Plan(group, variation);
}

// ---------------------------------------------------------------------------------------
// Construction

CMission::CMission() {
    RegisterMissionStrings();
    try {
        // GrowGroups builds on these values: from capacity 0 it makes the first four groups, and
        // gives each as many plans as variationCapacity says. The text block of that one variation
        // must exist beforehand, because GrowGroups only resizes the blocks it finds.
        m_core.groupCapacity = 0;
        m_core.variationCapacity = 1;
        m_variationTexts.resize(1);
        if (GrowGroups() != 0) {
            ShowMissionMessage("could not alloc memory");
        }
        m_core.towerWarnings.assign(16, 0);
        m_core.towerWarningCapacity = 16;
        m_core.towerWarningCount = 0;
        // Draws a write key from the clock, so a new mission is enciphered unless SetEncryption(0)
        // is called afterwards.
        SetEncryption(1);
        m_enciphered = 1;
        Reset();
    } catch (const std::bad_alloc&) {
        ShowMissionMessage("could not alloc memory(m)");
    }
}

CMission::~CMission() {
    // Closes an output file still open when the mission goes away. Code that closes m_out itself
    // has to clear the pointer, or the file would be closed twice here.
    if (m_out) {
        std::fclose(m_out);
    }
}

void CMission::Reset() {
    // The player's group is set before AddGroup, because InitGroup gives side 1 to the player's
    // own group and copies the player's side for any other. With both numbers at 0, the added
    // group becomes slot 0, the player's group, on side 1. Capacities already grown are kept for
    // reuse.
    m_core.playerGroup = 0;
    m_core.groupCount = 0;
    AddGroup(-1);
    m_core.variationCount = 1;
    m_core.missionRole = 2;
    if (!m_core.groups.empty()) {
        // The player's own group starts with role 3, while InitGroup leaves 0 in every group it
        // sets up; hence this comes after AddGroup.
        m_core.groups[0].playerRole = 3;
    }
    m_core.hostOptions &= static_cast<uint8_t>(~kHostOwnSettings);
}

// Exchanges the contents member by member, without copying texts or plans. The output file and the
// write key are not exchanged and stay with their objects. A new data member that belongs to the
// mission's content has to be added here, or it stays behind with the old object.
void CMission::SwapContents(CMission& other) {
    std::swap(m_facilities, other.m_facilities);
    std::swap(m_speech, other.m_speech);
    std::swap(m_title, other.m_title);
    std::swap(m_shortDescription, other.m_shortDescription);
    std::swap(m_longDescription, other.m_longDescription);
    std::swap(m_debriefDescription, other.m_debriefDescription);
    std::swap(m_variationTexts, other.m_variationTexts);
    std::swap(m_groupCodes, other.m_groupCodes);
    std::swap(m_groupNames, other.m_groupNames);
    std::swap(m_groupInsignia, other.m_groupInsignia);
    std::swap(m_core, other.m_core);  // the core keeps its address; its contents move
    std::swap(m_readKey, other.m_readKey);
    std::swap(m_fileVersion, other.m_fileVersion);
    std::swap(m_pointOfView, other.m_pointOfView);
    std::swap(m_readOnly, other.m_readOnly);
    std::swap(m_onlineBriefing, other.m_onlineBriefing);
    std::swap(m_ownHostSettings, other.m_ownHostSettings);
    std::swap(m_whatIf, other.m_whatIf);
    std::swap(m_flag15, other.m_flag15);
    std::swap(m_totalTurnOutLimit, other.m_totalTurnOutLimit);
    std::swap(m_defensiveAdvantageLimit, other.m_defensiveAdvantageLimit);
    std::swap(m_defensiveLivesLimit, other.m_defensiveLivesLimit);
    std::swap(m_offensiveBomberLimit, other.m_offensiveBomberLimit);
}

// ---------------------------------------------------------------------------------------
// Growing and initialising

void CMission::NewVariationTexts(VariationTexts* texts) const {
    // Sized by the capacity and not by the groups in use, so every group slot can be subscripted
    // directly in these lists. GrowGroups keeps up that rule when the capacity rises.
    size_t slots = static_cast<size_t>(m_core.groupCapacity);
    texts->notes.assign(slots, {});
    texts->comments.assign(slots, {});
    texts->callSigns.assign(slots, {});
    texts->primaryNames.assign(slots, "");
    texts->secondaryNames.assign(slots, "");
    for (auto& set : texts->defenses) {
        set.clear();
    }
}

// Adds four group slots, for instance 4 to 8, and returns 1 without changing anything when that
// would pass kMaxMissionGroups. All lists indexed by group grow together: the texts of each
// variation, codes, names, insignia and the groups themselves. groupCount is left alone, as the
// new slots are only room.
int CMission::GrowGroups() {
    if (m_core.groupCapacity + 4 > kMaxMissionGroups) {
        return 1;
    }
    try {
        int first = m_core.groupCapacity;
        int capacity = first + 4;
        for (auto& texts : m_variationTexts) {
            texts.notes.resize(capacity);
            texts.comments.resize(capacity);
            texts.callSigns.resize(capacity);
            texts.primaryNames.resize(capacity);
            texts.secondaryNames.resize(capacity);
        }
        m_groupCodes.resize(capacity);
        m_groupNames.resize(capacity);
        m_groupInsignia.resize(capacity);
        m_core.groups.resize(capacity);
        // Raised before the loops below, because InitGroup and the waypoint text setters reject
        // any group at or above the capacity.
        m_core.groupCapacity = capacity;
        for (int g = first; g < capacity; ++g) {
            InitGroup(g);
        }
        // A second pass, after all new groups have their side: InitGroupPlan derives the plane
        // type and the base airfield from it.
        for (int g = first; g < capacity; ++g) {
            auto& plans = m_core.groups[g].plans;
            plans.assign(static_cast<size_t>(m_core.variationCapacity), GroupPlan{});
            for (int v = 0; v < m_core.variationCapacity; ++v) {
                InitNewPlan(g, v);
            }
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

// A freshly grown plan: defaults, room for 8 waypoints, a start and an end.
void CMission::InitNewPlan(int group, int variation) {
    GroupPlan& plan = m_core.groups[group].plans[variation];
    InitGroupPlan(group, variation);
    plan.waypoints.assign(8, MissionWaypoint{});
    // Has to be set before the loop: InitWaypoint stores the waypoint's texts through setters that
    // check against this capacity and would refuse them otherwise.
    plan.waypointCapacity = 8;
    for (int w = 0; w < 8; ++w) {
        InitWaypoint(group, variation, w);
    }
    // Eight slots are allocated but only two are in use, the start and the end. The other six are
    // room for InsertWaypoint.
    plan.waypointCount = 2;
    plan.waypoints[0].action = kActionStart;
    plan.waypoints[1].action = kActionEnd;
}

// Adds room for one variation: a text block and one more plan in every group slot, used or not.
// Returns 1 at the limit or when memory runs out. variationCount stays as it is; AddVariation
// raises it once the new slot is filled.
int CMission::GrowVariations() {
    if (m_core.variationCapacity + 1 > kMaxMissionVariations) {
        return 1;
    }
    try {
        VariationTexts texts;
        NewVariationTexts(&texts);
        m_variationTexts.push_back(std::move(texts));
        int v = m_core.variationCapacity;
        // As with the groups, the capacity goes up before InitNewPlan, whose text setters check
        // the variation against it.
        m_core.variationCapacity = v + 1;
        for (int g = 0; g < m_core.groupCapacity; ++g) {
            m_core.groups[g].plans.resize(static_cast<size_t>(v + 1));
            InitNewPlan(g, v);
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

// Adds eight waypoint slots to one plan and returns 1 for an unknown plan, at the limit or when
// memory runs out. Only the waypoint vector is reallocated, so a caller's GroupPlan pointer stays
// valid, but references to single waypoints do not.
int CMission::GrowWaypoints(int group, int variation) {
    GroupPlan* plan = m_core.Plan(group, variation);
    if (!plan || plan->waypointCapacity + 8 > kMaxPlanWaypoints) {
        return 1;
    }
    try {
        int first = plan->waypointCapacity;
        plan->waypoints.resize(static_cast<size_t>(first + 8));
        plan->waypointCapacity = first + 8;
        // Runs upward because each new waypoint takes altitude and speed from the one before it;
        // the values of slot first - 1 are thus carried through all eight.
        for (int w = first; w < first + 8; ++w) {
            InitWaypoint(group, variation, w);
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

void CMission::InitGroup(int group) {
    if (group < 0 || group >= m_core.groupCapacity) {
        return;
    }
    MissionGroupInfo& info = m_core.groups[group];
    // Side 1 holds for the player's own group, and for a player index outside the slots. Every
    // other group starts on the player's side, so the player's group must have its side before the
    // others are initialised.
    int side = 1;
    if (group != m_core.playerGroup && m_core.playerGroup >= 0 &&
        m_core.playerGroup < m_core.groupCapacity) {
        side = m_core.groups[m_core.playerGroup].side;
    }
    info.side = side;
    // sideForce has one entry per side, so side 1 reads entry 0. A side outside 1..3 gives force
    // 0, which selects the fallback row of kForceDefaults.
    int force = (side >= 1 && side <= 3) ? m_core.sideForce[side - 1] : 0;
    info.nationality = DefaultNationalityForForce(force);
    info.interceptPreference = 0;
    info.associatedGroup = 0;
    info.playerPlace = 0;
    info.playerRole = 0;
    // Identity, code and name come from the slot number: slot 3 gets identity 13, code "3" and
    // "New Group 3". AddGroup therefore runs this again once an inserted group has reached its
    // final slot.
    info.identity = group + 10;
    m_groupCodes[group] = std::to_string(group);
    m_groupNames[group] = "New Group " + std::to_string(group);
    m_groupInsignia[group].clear();
}

// Resets the header words and both targets of a plan to defaults. The group's side must be set
// beforehand, since the plane type and the base airfield follow from it. The waypoint slots are
// left as they are; only the count goes to 2, and the caller sets up the first two waypoints.
void CMission::InitGroupPlan(int group, int variation) {
    GroupPlan* plan = m_core.Plan(group, variation);
    if (!plan) {
        return;
    }
    int side = m_core.groups[group].side;
    int force = (side >= 1 && side <= 3) ? m_core.sideForce[side - 1] : 0;
    plan->planBits = 0;
    plan->groupBits = 0;
    plan->planeCount = 1;
    plan->planeType = DefaultPlaneForForce(force);
    plan->formation = 2;
    plan->fuel = 100;
    plan->bombs = 0;
    // The first airfield (ascending number) of the group's side.
    plan->baseAirfield = 0;
    // Walks the airfields with the world's first and next calls. The count bounds the walk, and a
    // negative number ends it early. When no airfield belongs to the side, baseAirfield stays 0.
    int32_t count = WorldFacilityCount(kFamilyAirfield);
    int32_t number = WorldFirstFacility(kFamilyAirfield);
    for (int32_t i = 0; i < count && number >= 0; ++i) {
        int32_t object = WorldFacilityObject(kFamilyAirfield, number);
        if (ODT_GetObjectCountry(object) == side) {
            plan->baseAirfield = number;
            break;
        }
        number = WorldNextFacility(kFamilyAirfield);
    }
    plan->recoveryAirfield = 0;
    plan->detectFrom = 0;
    plan->detectTo = 0;
    plan->approxMiles = 0;
    plan->morale = 2;
    plan->attentiveness = 2;
    plan->skill = 1;
    plan->earliestTime = 0;
    plan->earliestSpread = 0;
    plan->priority = 0;
    plan->recoveryPriority = 0;
    plan->deactivation = 0;
    plan->primary = GroupTarget{};
    plan->secondary = GroupTarget{};
    plan->waypointCount = 2;
}

// Resets a waypoint slot, used or not. Waypoint 0 starts with altitude and speed 0 and every later
// one copies its predecessor, so when several are initialised the lower index has to come first.
void CMission::InitWaypoint(int group, int variation, int waypoint) {
    GroupPlan* plan = m_core.Plan(group, variation);
    if (!plan || waypoint < 0 || waypoint >= static_cast<int>(plan->waypoints.size())) {
        return;
    }
    MissionWaypoint& wp = plan->waypoints[waypoint];
    wp.x = kNewWaypointPosition;
    wp.y = kNewWaypointPosition;
    if (waypoint == 0) {
        wp.altitude = 0;
        wp.speed = 0;
    } else {
        wp.altitude = plan->waypoints[waypoint - 1].altitude;
        wp.speed = plan->waypoints[waypoint - 1].speed;
    }
    wp.action = 0;
    wp.priority = 0;
    wp.mode = 0;
    wp.arg = 0;
    // Storing an empty text also lengthens the list up to this waypoint and wipes what an earlier
    // use of the slot left there.
    SetWaypointComment(group, variation, waypoint, "");
    SetWaypointNote(group, variation, waypoint, "");
}

// ---------------------------------------------------------------------------------------
// Editing

int CMission::IsBadIndex(int group, int variation, int waypoint) const {
    // Returns 1 for a bad index, 0 for a good one. The test is against the capacities, so
    // allocated slots that are not in use pass; the initialising code needs that, and an operation
    // meant only for used items has to compare with the counts as well. Callers without a waypoint
    // pass 0.
    if (group < 0 || group >= m_core.groupCapacity) {
        return 1;
    }
    if (variation < 0 || variation >= m_core.variationCapacity) {
        return 1;
    }
    const GroupPlan* plan = m_core.Plan(group, variation);
    if (!plan || waypoint < 0 || waypoint >= plan->waypointCapacity) {
        return 1;
    }
    return 0;
}

// Appends a group, or inserts one when index lies in 0..count-1; -1 and count itself both append.
// The free slot behind the used groups is initialised and turned into place. With three groups,
// the player in 2 and an insertion at 1, old groups 1 and 2 become 2 and 3, the player's index
// becomes 3 and a partner number 1 becomes 2.
int CMission::AddGroup(int index) {
    if (m_core.groupCount >= m_core.groupCapacity && GrowGroups() != 0) {
        return kMissionNoSpace;
    }
    int count = m_core.groupCount;
    InitGroup(count);
    // A re-used slot starts without the texts of the group that had it before.
    for (auto& texts : m_variationTexts) {
        texts.notes[count].clear();
        texts.comments[count].clear();
        texts.callSigns[count].clear();
        texts.primaryNames[count].clear();
        texts.secondaryNames[count].clear();
    }
    int slot = count;
    if (index >= 0 && index < count) {
        // Adjusted before InitGroup(index) below, which takes the side from the player's group.
        // With the old number, an insertion at the player's place would make the new group pass
        // for the player's own and get side 1.
        if (m_core.playerGroup >= index && count > 0) {
            m_core.playerGroup += 1;
        }
        // Each list indexed by group gets the same rotation. A list left out would attach its
        // entries to the wrong groups from here on.
        for (auto& texts : m_variationTexts) {
            RotateRight(texts.notes, index, count);
            RotateRight(texts.comments, index, count);
            RotateRight(texts.callSigns, index, count);
            RotateRight(texts.primaryNames, index, count);
            RotateRight(texts.secondaryNames, index, count);
        }
        RotateRight(m_groupCodes, index, count);
        RotateRight(m_groupNames, index, count);
        RotateRight(m_groupInsignia, index, count);
        RotateRight(m_core.groups, index, count);
        // The slot was initialised as number count and has moved to index, so its code and name
        // are derived anew.
        InitGroup(index);
        slot = index;
    }
    // Raised before RenumberPartners, whose loop ends at groupCount; otherwise the group that
    // moved into the last slot would keep its old partner number.
    m_core.groupCount = count + 1;
    if (slot != count) {
        // Partners at or after the new group moved up by one.
        RenumberPartners(slot, [index](int32_t partner) { return partner >= index ? partner + 1 : partner; });
    }
    // Sets up the plans of the variations in use. Waypoint 0 goes before waypoint 1, which copies
    // its altitude and speed, and the actions come after InitWaypoint because that clears them.
    for (int v = 0; v < m_core.variationCount; ++v) {
        GroupPlan* plan = m_core.Plan(slot, v);
        if (!plan) {
            continue;
        }
        InitGroupPlan(slot, v);
        plan->waypointCount = 2;
        InitWaypoint(slot, v, 0);
        plan->waypoints[0].action = kActionStart;
        InitWaypoint(slot, v, 1);
        plan->waypoints[1].action = kActionEnd;
    }
    return kMissionOk;
}

// Maps the escort partner of every group in use but `skip`, and the partner kept in its
// escort waypoints, through `map`.
void CMission::RenumberPartners(int skip, const std::function<int32_t(int32_t)>& map) {
    for (int g = 0; g < m_core.groupCount; ++g) {
        if (g == skip) {
            continue;
        }
        MissionGroupInfo& info = m_core.groups[g];
        info.associatedGroup = map(info.associatedGroup);
        // Covers every allocated plan and not only the variations in use; the partner number
        // belongs to the group, the waypoint argument to each plan.
        for (GroupPlan& plan : info.plans) {
            // Bounds the count by the slots really stored, so a negative or too large
            // waypointCount cannot lead the loop outside the vector.
            int n = std::clamp(plan.waypointCount, 0, static_cast<int>(plan.waypoints.size()));
            for (int w = 0; w < n; ++w) {
                MissionWaypoint& wp = plan.waypoints[w];
                // Only the actions between these two constants keep a group number in arg; for
                // other actions the value must not be renumbered. The test relies on the escort
                // actions having consecutive values.
                if (wp.action >= kActionWaitForEscort && wp.action <= kActionReleaseEscort) {
                    wp.arg = map(wp.arg);
                }
            }
        }
    }
}

int CMission::DeleteGroup(int index) {
    // IsBadIndex checks against the capacity, so the second test is needed to refuse slots that
    // are allocated but hold no group.
    if (IsBadIndex(index, 0, 0) || index >= m_core.groupCount) {
        return kMissionBadIndex;
    }
    // A mission keeps at least one group: a file written without any could not be read back.
    if (m_core.groupCount <= 1) {
        return kMissionBadIndex;
    }
    int last = m_core.groupCount - 1;
    // Keeps the player's index on the same group when an earlier one goes. If the player's own
    // group is deleted, the group before it takes over; for group 0 the index stays 0 and the next
    // group moves into it.
    if (index < m_core.playerGroup || (index == m_core.playerGroup && m_core.playerGroup > 0)) {
        m_core.playerGroup -= 1;
    }
    for (auto& texts : m_variationTexts) {
        // The removed group's texts end up in the freed last slot; AddGroup clears them when it
        // uses that slot again.
        RotateLeft(texts.notes, index, last);
        RotateLeft(texts.comments, index, last);
        RotateLeft(texts.callSigns, index, last);
        texts.primaryNames.erase(texts.primaryNames.begin() + index);
        texts.primaryNames.push_back("");
        texts.secondaryNames.erase(texts.secondaryNames.begin() + index);
        texts.secondaryNames.push_back("");
    }
    // Erasing and appending an empty entry keeps the length equal to the capacity, which InitGroup
    // needs because it subscripts these lists directly.
    for (auto* list : {&m_groupCodes, &m_groupNames, &m_groupInsignia}) {
        list->erase(list->begin() + index);
        list->push_back("");
    }
    RotateLeft(m_core.groups, index, last);
    m_core.groupCount -= 1;
    // Partners after the deleted group move down by one; a group whose partner was the
    // deleted one has none left.
    RenumberPartners(-1, [index](int32_t partner) {
        return partner == index ? -1 : (partner > index ? partner - 1 : partner);
    });
    return kMissionOk;
}

// Adds a copy of variation source, or of the last one for -1. The copy is built in the first
// unused slot and then turned to index; any index outside 0..oldCount-1 leaves it at the end.
// source is numbered as before the insertion: with three variations, source 2 and index 0, the
// copy of 2 becomes 0 and the original becomes 3.
int CMission::AddVariation(int source, int index) {
    if (m_core.variationCount >= m_core.variationCapacity && GrowVariations() != 0) {
        return kMissionNoSpace;
    }
    int oldCount = m_core.variationCount;
    int src = source == -1 ? oldCount - 1 : source;
    if (src < 0 || src >= oldCount) {
        return kMissionBadIndex;
    }
    int slot = oldCount;
    // These references are taken only after GrowVariations, since its push_back may move the whole
    // list.
    VariationTexts& from = m_variationTexts[src];
    VariationTexts& to = m_variationTexts[slot];
    for (auto& set : to.defenses) {
        set.clear();  // a new variation starts with empty defense lists
    }
    for (int g = 0; g < m_core.groupCount; ++g) {
        GroupPlan* srcPlan = m_core.Plan(g, src);
        GroupPlan* newPlan = m_core.Plan(g, slot);
        if (!srcPlan || !newPlan) {
            continue;
        }
        // A plan's capacity grows in steps of eight: for a source with 20 waypoints, a slot with
        // room for 8 grows to 16 and then 24. Should this fail, variationCount has not been raised
        // yet, so the partly filled slot stays unused.
        while (newPlan->waypointCapacity < srcPlan->waypointCount) {
            if (GrowWaypoints(g, slot) != 0) {
                return kMissionNoSpace;
            }
        }
        // The whole-plan assignment below would also replace the waypoint vector and its capacity
        // with the source's. The slot's own vector is put aside and restored, so the room it has
        // already grown is kept and the capacity still matches the vector's size.
        std::vector<MissionWaypoint> ownWaypoints = std::move(newPlan->waypoints);
        int ownCapacity = newPlan->waypointCapacity;
        *newPlan = *srcPlan;
        newPlan->waypoints = std::move(ownWaypoints);
        newPlan->waypointCapacity = ownCapacity;
        // The loop above made ownCapacity at least as large as the source's count, so the clamp
        // only turns a negative count into 0.
        int n = std::clamp(srcPlan->waypointCount, 0, ownCapacity);
        std::copy(srcPlan->waypoints.begin(), srcPlan->waypoints.begin() + n, newPlan->waypoints.begin());
        to.comments[g] = from.comments[g];
        to.notes[g] = from.notes[g];
        to.primaryNames[g] = from.primaryNames[g];
        to.secondaryNames[g] = from.secondaryNames[g];
        const auto& signs = from.callSigns[g];
        // Call signs are taken only for planes the plan has: with planeCount 4 and six stored
        // signs, four are copied; with two stored signs, both.
        size_t planes = static_cast<size_t>(std::max(0, srcPlan->planeCount));
        to.callSigns[g].assign(signs.begin(), signs.begin() + std::min(planes, signs.size()));
    }
    if (index >= 0 && index < oldCount) {
        // Goes through all allocated groups, so that plan number and text block number name the
        // same variation in every slot.
        for (int g = 0; g < m_core.groupCapacity; ++g) {
            RotateRight(m_core.groups[g].plans, index, slot);
        }
        RotateRight(m_variationTexts, index, slot);
    }
    m_core.variationCount = oldCount + 1;
    return kMissionOk;
}

// Turns the deleted variation behind the used ones in the text blocks and in each group's plans.
// Nothing is freed: the slot keeps its old contents until AddVariation takes it, copies a source
// over the plans and empties the defense lists.
int CMission::DeleteVariation(int index) {
    if (IsBadIndex(0, index, 0) || index >= m_core.variationCount) {
        return kMissionBadIndex;
    }
    // Likewise at least one variation stays.
    if (m_core.variationCount <= 1) {
        return kMissionBadIndex;
    }
    int last = m_core.variationCount - 1;
    RotateLeft(m_variationTexts, index, last);
    for (int g = 0; g < m_core.groupCapacity; ++g) {
        RotateLeft(m_core.groups[g].plans, index, last);
    }
    m_core.variationCount -= 1;
    return kMissionOk;
}

// Puts a new waypoint before the one at index, or behind the last when index equals the count. It
// gets the altitude and speed of its predecessor, no action and the new-waypoint position. A
// pointer or index to a later waypoint is out of date afterwards.
int CMission::InsertWaypoint(int group, int variation, int index) {
    // Tests the waypoint before the insertion point, because index itself may equal the capacity
    // in a full plan: with 8 of 8 slots used, index 8 is valid and slot 7 is the one checked.
    if (IsBadIndex(group, variation, index == 0 ? 0 : index - 1)) {
        return kMissionBadIndex;
    }
    GroupPlan* plan = m_core.Plan(group, variation);
    // Only inside the route or right behind its last waypoint: a new waypoint never
    // leaves a gap of unused slots in the route.
    if (index < 0 || index > plan->waypointCount) {
        return kMissionBadIndex;
    }
    if (plan->waypointCount + 1 > plan->waypointCapacity && GrowWaypoints(group, variation) != 0) {
        return kMissionNoSpace;
    }
    VariationTexts& texts = m_variationTexts[variation];
    // The text lists may be shorter than the route, since texts are stored on demand. They are
    // first filled up to index, so that the insertion point exists and later texts move along with
    // their waypoints.
    for (auto* list : {&texts.notes[group], &texts.comments[group]}) {
        if (static_cast<int>(list->size()) < index) {
            list->resize(index);
        }
        list->insert(list->begin() + index, "");
    }
    int count = plan->waypointCount;
    // Brings the unused slot behind the route to index: with count 3 and index 1, slot 3 moves to
    // 1 and old 1 and 2 move to 2 and 3. Its fields still hold old values, hence the assignments
    // that follow.
    RotateRight(plan->waypoints, index, count);
    MissionWaypoint& wp = plan->waypoints[index];
    wp.x = kNewWaypointPosition;
    wp.y = kNewWaypointPosition;
    wp.altitude = index > 0 ? plan->waypoints[index - 1].altitude : 0;
    wp.speed = index > 0 ? plan->waypoints[index - 1].speed : 0;
    wp.action = 0;
    wp.priority = 0;
    wp.mode = 0;
    wp.arg = 0;
    plan->waypointCount = count + 1;
    return kMissionOk;
}

int CMission::DeleteWaypoint(int group, int variation, int index) {
    if (IsBadIndex(group, variation, index)) {
        return kMissionBadIndex;
    }
    GroupPlan* plan = m_core.Plan(group, variation);
    // Only waypoints in use, and never the ending point.
    if (index >= plan->waypointCount - 1) {
        return kMissionBadIndex;
    }
    VariationTexts& texts = m_variationTexts[variation];
    // A list that ends before index holds no text for this waypoint or any later one, so nothing
    // has to move in it.
    for (auto* list : {&texts.notes[group], &texts.comments[group]}) {
        if (index < static_cast<int>(list->size())) {
            list->erase(list->begin() + index);
        }
    }
    RotateLeft(plan->waypoints, index, plan->waypointCount - 1);
    plan->waypointCount -= 1;
    return kMissionOk;
}

// ---------------------------------------------------------------------------------------
// Texts

namespace {

// Makes short lists readable: an entry never stored reads as an empty text, so lists need not be
// as long as the range their indexes may take.
const std::string& ListEntry(const std::vector<std::string>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return kEmpty;
    }
    return list[index];
}

// Lengthens the list when needed: storing at index 5 in a list of two gives six entries, with 2 to
// 4 empty. Only the upper end is handled, so callers must have ruled out a negative index.
void StoreEntry(std::vector<std::string>& list, int index, const std::string& text) {
    if (index >= static_cast<int>(list.size())) {
        list.resize(static_cast<size_t>(index) + 1);
    }
    list[index] = text;
}

}  // namespace

// One text of a group's list; the index must name a group slot.
int CMission::SetGroupText(std::vector<std::string>& list, int group, const std::string& text) {
    // The bound is the capacity, so StoreEntry cannot lengthen a list past the number of group
    // slots.
    if (group < 0 || group >= m_core.groupCapacity) {
        return kMissionBadIndex;
    }
    StoreEntry(list, group, text);
    return kMissionOk;
}

std::string CMission::GetGroupName(int group) const {
    return ListEntry(m_groupNames, group);
}
int CMission::SetGroupName(int group, const std::string& text) {
    return SetGroupText(m_groupNames, group, text);
}
std::string CMission::GetGroupCode(int group) const {
    return ListEntry(m_groupCodes, group);
}
int CMission::SetGroupCode(int group, const std::string& text) {
    return SetGroupText(m_groupCodes, group, text);
}
std::string CMission::GetGroupInsignia(int group) const {
    return ListEntry(m_groupInsignia, group);
}
int CMission::SetGroupInsignia(int group, const std::string& text) {
    return SetGroupText(m_groupInsignia, group, text);
}

// A plane without a stored sign, or with a number outside the list, reads as an empty text; only
// group and variation are checked here, and ListEntry covers the plane.
std::string CMission::GetCallSign(int group, int variation, int plane) const {
    if (IsBadIndex(group, variation, 0)) {
        return "";
    }
    return ListEntry(m_variationTexts[variation].callSigns[group], plane);
}
// Unlike the getter it limits the plane number, because StoreEntry would lengthen the list to fit
// any index. The plan's planeCount is not consulted, so signs may be stored before the planes are
// added.
int CMission::SetCallSign(int group, int variation, int plane, const std::string& text) {
    if (IsBadIndex(group, variation, 0) || plane < 0 || plane >= kMaxGroupPlanes) {
        return kMissionBadIndex;
    }
    StoreEntry(m_variationTexts[variation].callSigns[group], plane, text);
    return kMissionOk;
}
// A waypoint's text of one of the per-variation lists (comments or notes).
std::string CMission::GetWaypointText(WaypointTexts list, int group, int variation, int waypoint) const {
    if (IsBadIndex(group, variation, waypoint)) {
        return "";
    }
    // The member pointer picks the comment or note list of the variation, so both kinds of text
    // share one set of index checks.
    return ListEntry((m_variationTexts[variation].*list)[group], waypoint);
}
int CMission::SetWaypointText(WaypointTexts list, int group, int variation, int waypoint, const std::string& text) {
    if (IsBadIndex(group, variation, waypoint)) {
        return kMissionBadIndex;
    }
    StoreEntry((m_variationTexts[variation].*list)[group], waypoint, text);
    return kMissionOk;
}
std::string CMission::GetWaypointComment(int group, int variation, int waypoint) const {
    return GetWaypointText(&VariationTexts::comments, group, variation, waypoint);
}
int CMission::SetWaypointComment(int group, int variation, int waypoint, const std::string& text) {
    return SetWaypointText(&VariationTexts::comments, group, variation, waypoint, text);
}
std::string CMission::GetWaypointNote(int group, int variation, int waypoint) const {
    return GetWaypointText(&VariationTexts::notes, group, variation, waypoint);
}
int CMission::SetWaypointNote(int group, int variation, int waypoint, const std::string& text) {
    return SetWaypointText(&VariationTexts::notes, group, variation, waypoint, text);
}
// Target 0 is the primary and 1 the secondary. The names are kept in the variation's text block by
// group, apart from the GroupTarget data in the plan, so changing a target does not change its
// name.
std::string CMission::GetTargetName(int group, int variation, int target) const {
    if (IsBadIndex(group, variation, 0) || target < 0 || target > 1) {
        return "";
    }
    const VariationTexts& texts = m_variationTexts[variation];
    return ListEntry(target == 0 ? texts.primaryNames : texts.secondaryNames, group);
}
int CMission::SetTargetName(int group, int variation, int target, const std::string& text) {
    if (IsBadIndex(group, variation, 0) || target < 0 || target > 1) {
        return kMissionBadIndex;
    }
    VariationTexts& texts = m_variationTexts[variation];
    StoreEntry(target == 0 ? texts.primaryNames : texts.secondaryNames, group, text);
    return kMissionOk;
}

// ---------------------------------------------------------------------------------------
// Flags, keys and limits

void CMission::SetEncryption(int on) {
    // Each call with a non-zero argument draws a new key in 1..63, also when encryption was
    // already on. Key 0 means plain text.
    m_writeKey = on ? NewLineCipherKey() : 0;
}

// Packs the version into the low bits, two flags into 14 and 15, the write key into 16..23, the
// point of view into 24..27 and further flags into 28..31. With key 5, point of view 2 and no
// optional flag set, the word is 0x22050000 plus the version. The version must stay below bit 14,
// or it would run into the flags.
uint32_t CMission::BuildFlagsWord() const {
    uint32_t word = kMissionFileVersion;
    if (m_whatIf) word |= 1u << 14;
    if (m_flag15) word |= 1u << 15;
    word |= (m_writeKey & 0xFFu) << 16;
    // The mask keeps the value within its four bits; without it a larger one would spill into the
    // flags from bit 28 on.
    word |= (static_cast<uint32_t>(m_pointOfView) & 0xFu) << 24;
    if (m_onlineBriefing) word |= 1u << 28;
    word |= 1u << 29;  // every file written is marked enciphered (key 0 means plain)
    if (m_readOnly) word |= 1u << 30;
    if (m_ownHostSettings) word |= 1u << 31;
    return word;
}

// Any pointer may be null when the caller does not want that limit. The return value is the
// scenario number, not a status.
int CMission::GetScenarioLimits(int32_t* totalTurnOut, int32_t* defensiveAdvantage,
                                int32_t* defensiveLives, int32_t* offensiveBombers) const {
    if (totalTurnOut) *totalTurnOut = m_totalTurnOutLimit;
    if (defensiveAdvantage) *defensiveAdvantage = m_defensiveAdvantageLimit;
    if (defensiveLives) *defensiveLives = m_defensiveLivesLimit;
    if (offensiveBombers) *offensiveBombers = m_offensiveBomberLimit;
    return m_scenario;
}

int CMission::SetScenarioLimits(int32_t totalTurnOut, int32_t defensiveAdvantage,
                                int32_t defensiveLives, int32_t offensiveBombers) {
    m_totalTurnOutLimit = totalTurnOut;
    m_defensiveAdvantageLimit = defensiveAdvantage;
    m_defensiveLivesLimit = defensiveLives;
    m_offensiveBomberLimit = offensiveBombers;
    return m_scenario;
}

// ---------------------------------------------------------------------------------------
// Facilities

int CMission::KindIndex(int kind) {
    switch (kind) {
        case kFacilityAirfield: return 0;
        case kFacilityFactory: return 1;
        case kFacilityDepot: return 2;
        case kFacilityCity: return 3;
        case kFacilityPlaneFactory: return 4;
        default: return -1;
    }
}

std::string CMission::LookupFacilityName(int kind, int32_t number) const {
    int k = KindIndex(kind);
    if (k < 0) {
        return "";
    }
    // Uses find and not the subscript operator, which would create an empty entry for each number
    // merely asked about.
    auto it = m_facilities[k].names.find(number);
    return it == m_facilities[k].names.end() ? "" : it->second;
}

// Replaces a name already stored for the number. The return value is 0 for an unknown kind too,
// although nothing is stored then.
int CMission::StoreFacilityName(int kind, int32_t number, const std::string& text) {
    int k = KindIndex(kind);
    if (k >= 0) {
        m_facilities[k].names[number] = text;
    }
    return 0;
}

int32_t CMission::GetFacilitySide(int kind, int32_t number) const {
    int k = KindIndex(kind);
    if (k < 0) {
        return 0xFFFF;
    }
    auto it = m_facilities[k].sides.find(number);
    if (it == m_facilities[k].sides.end()) {
        return 0xFFFF;
    }
    // Sides are stored as signed 16-bit values and returned unsigned: 2 comes back as 2, while -1
    // comes back as 0xFFFF, the same answer as for a facility without an entry.
    return static_cast<uint16_t>(it->second);
}

int CMission::SetFacilitySide(int kind, int32_t number, int32_t side) {
    int k = KindIndex(kind);
    if (k >= 0) {
        m_facilities[k].sides[number] = static_cast<int16_t>(side);
    }
    return 0;
}

int CMission::IsInDefenseList(int kind, int32_t number, int variation) const {
    int k = KindIndex(kind);
    // Compares with the variations in use, not with the capacity, so the list of a slot freed by
    // DeleteVariation cannot be read.
    if (k < 0 || variation < 0 || variation >= m_core.variationCount) {
        return 0;
    }
    return m_variationTexts[variation].defenses[k].count(number) ? 1 : 0;
}

int CMission::SetInDefenseList(int kind, int32_t number, int variation, int on) {
    int k = KindIndex(kind);
    if (k < 0 || variation < 0 || variation >= m_core.variationCount) {
        return kMissionBadFacility;
    }
    // The lists are sets, so adding a number twice or removing one that is not there changes
    // nothing.
    auto& set = m_variationTexts[variation].defenses[k];
    if (on) {
        set.insert(number);
    } else {
        set.erase(number);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Tower warnings

int CMission::HasTowerWarning(int32_t value) const {
    int n = std::min(m_core.towerWarningCount, static_cast<int32_t>(m_core.towerWarnings.size()));
    for (int i = 0; i < n; ++i) {
        if (m_core.towerWarnings[i] == value) {
            return 1;
        }
    }
    return 0;
}

// Adds or removes a warning value. Removal writes 0 into the slot and leaves the count, which
// therefore tells how far the slots have been used and not how many warnings there are. Adding a
// value already present changes nothing and returns 0.
int CMission::SetTowerWarning(int32_t value, int on) {
    auto& slots = m_core.towerWarnings;
    int n = std::min(m_core.towerWarningCount, static_cast<int32_t>(slots.size()));
    if (!on) {
        // Goes on after a match, so a value that occurs twice is removed completely.
        for (int i = 0; i < n; ++i) {
            if (slots[i] == value) {
                slots[i] = 0;
            }
        }
        return 0;
    }
    if (value == 0 || HasTowerWarning(value)) {
        return 0;  // 0 marks a free slot: it is never a warning of its own
    }
    // Slots freed by a removal are filled first, so repeated adding and removing does not make the
    // list grow.
    for (int i = 0; i < n; ++i) {
        if (slots[i] == 0) {
            slots[i] = value;
            return 0;
        }
    }
    // Reached only when no slot within the count is free. With 16 of 16 in use, n + 1 is 17 and
    // the list grows to 32 zeroed slots; the capacity is raised only after the resize has
    // succeeded.
    if (n + 1 > m_core.towerWarningCapacity) {
        if (m_core.towerWarningCapacity + 16 > kMaxTowerWarnings) {
            return kMissionNoSpace;
        }
        try {
            slots.resize(static_cast<size_t>(m_core.towerWarningCapacity) + 16, 0);
        } catch (const std::bad_alloc&) {
            return kMissionNoSpace;
        }
        m_core.towerWarningCapacity += 16;
    }
    slots[n] = value;
    m_core.towerWarningCount = n + 1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Speech

namespace {
// The limit of 9 on the variant keeps the keys event * 10 + variant unique: event 3, variant 4 is
// key 34, and the highest key is 209. A variant of 10 would collide with variant 0 of the next
// event.
bool SpeechIndexOk(int event, int variant) {
    return event >= 0 && event <= 20 && variant >= 0 && variant <= 9;
}
}  // namespace

std::string CMission::GetSpeechPhrase(int event, int variant) const {
    if (!SpeechIndexOk(event, variant)) {
        return "";
    }
    auto it = m_speech.find(event * 10 + variant);
    return it == m_speech.end() ? "" : it->second;
}

// Tells a phrase stored as empty text from one never stored, which GetSpeechPhrase returns alike.
int CMission::HasSpeechPhrase(int event, int variant) const {
    if (!SpeechIndexOk(event, variant)) {
        return 0;
    }
    return m_speech.count(event * 10 + variant) ? 1 : 0;
}

// Returns the key under which the phrase is stored, or -1 for a bad index. An empty text is stored
// like any other; ClearSpeechPhrase is what removes an entry.
int CMission::SetSpeechPhrase(int event, int variant, const std::string& text) {
    if (!SpeechIndexOk(event, variant)) {
        return -1;
    }
    int key = event * 10 + variant;
    m_speech[key] = text;
    return key;
}

int CMission::ClearSpeechPhrase(int event, int variant) {
    // Both arguments negative clears all phrases and returns how many there were. With only one
    // negative, the index check below refuses the call with -1.
    if (event < 0 && variant < 0) {
        int n = static_cast<int>(m_speech.size());
        m_speech.clear();
        return n;
    }
    if (!SpeechIndexOk(event, variant)) {
        return -1;
    }
    return m_speech.erase(event * 10 + variant) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Force tables

int CMission::DefaultPlaneForForce(int force) {
    // Any force outside 1..8 reads row 0, so a side without a force still gets a plane type, 9,
    // which is in the list of every force.
    return kForceDefaults[(force >= 1 && force <= 8) ? force : 0].planeType;
}

int CMission::DefaultNationalityForForce(int force) {
    return kForceDefaults[(force >= 1 && force <= 8) ? force : 0].nationality;
}

// Must go on accepting the nationality kForceDefaults gives each force, since InitGroup assigns
// that without asking here. A force outside 1..8 allows none.
int CMission::IsNationalityAllowed(int force, int nationality) {
    switch (force) {
        case 1: return nationality == 0 || nationality == 1 || nationality == 2;
        case 2: return nationality == 3 || nationality == 6;
        case 3:
        case 5: return nationality == 0 || nationality == 1;
        case 4: return nationality == 5;
        case 6: return nationality == 3;
        case 7: return nationality == 0;
        case 8: return nationality == 4;
        default: return 0;
    }
}

int CMission::IsPlaneAllowed(int force, int planeType) {
    if (planeType < 0) {
        // A negative type names no particular plane; the answer then depends on the force alone
        // and is yes for forces 1 to 4.
        return force >= 1 && force <= 4;
    }
    if (planeType >= kPlaneTypeTotal || force < 1 || force > 8) {
        return 0;
    }
    // Columns start at 0 and forces at 1, so force 5 reads column 4. For type 15 that entry is
    // set, as the fifth list contains it.
    if (!kAllowance.rows[planeType][force - 1]) {
        return 0;
    }
    // The table alone does not decide: the capability bit is looked up on each call, so a listed
    // type that carries it is still refused.
    return (MissionPlaneCapabilities(planeType) & 0x4000u) ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// Flight-code accessors

std::string MissionGroupCode(int group) {
    // These two free functions spare the flight code the test for a current mission; without one
    // they return an empty text, as the mission itself does for a bad index.
    return g_pMission ? g_pMission->GetGroupCode(group) : "";
}

std::string MissionCallSign(int group, int variation, int plane) {
    return g_pMission ? g_pMission->GetCallSign(group, variation, plane) : "";
}

