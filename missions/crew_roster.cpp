/*
 * Builds the table of groups and planes flown in a mission and matches campaign aviators to the
 * planes by their posts. BuildFromCampaign reads the mission through CrewRosterMission, which
 * CMissionCrewSource implements for a real mission, and writes back to both sides: call signs to
 * the mission, posts and assignments to the campaign. During the flight, losses arrive as aircraft
 * slots, are turned into labels and find their roster plane by its call sign. The free functions
 * at the end work on the shared g_pCrewRoster, which may be null.
 */
#include "missions/crew_roster.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "missions/campaign.h"
#include "missions/mission.h"
#include "platform/base/string_table.h"
#include "aircraft/aircraft_types.h"

// With no roster here, RecordAircraftLoss, CloseGroupOutcomes and MarkRosterGroup do nothing.
CCrewRoster* g_pCrewRoster = nullptr;

namespace {

// The aircraft catalogue's station list. A type outside the catalogue (a random type not
// yet drawn, or a damaged value) has no list: it is not the catalogue's fallback type.
bool CatalogueStations(int planeType, std::vector<uint8_t>* stations) {
    if (planeType < 0 || planeType >= kPlaneTypeCount) return false;
    // A briefing reads the crews before any flight has loaded the catalogue.
    std::string error;
    if (!PlaneCatalogueLoaded() && LoadBuiltInPlaneCatalogue(&error) != 0) return false;
    const PlaneTypeEntry& entry = GetPlaneTypeEntry(planeType);
    // False here also leaves the caller's list untouched; CrewCountOfType then gives the plane no
    // crew place.
    if (!entry.hasCrewStations) return false;
    *stations = entry.crewStations;
    return true;
}

// Never left empty by SetCrewStationListSource, which puts the catalogue back when given an empty
// function.
CrewStationListFn g_stationSource = CatalogueStations;
AircraftLabelFn g_labelSource;

// String ids of the station names by code 1..20.
constexpr uint32_t kStationNameIds[kCrewStationCodes] = {
    5734, 5736, 5737, 5738, 5739, 5740, 5741, 5742, 5743, 5735,
    5752, 5745, 5746, 5747, 5744, 5748, 5749, 5750, 5751, 5753};

constexpr platform::StringResource kCrewStrings[] = {
    {5734, "Pilot"}, {5735, "CoPlt"}, {5736, "Obs"},   {5737, "Nav"},   {5738, "Tail"},
    {5739, "Upper"}, {5740, "Chin"},  {5741, "Ball"},  {5742, "LWst"},  {5743, "RWst"},
    {5744, "Lower"}, {5745, "Upper"}, {5746, "Nose"},  {5747, "Lower"}, {5748, "Drivr"},
    {5749, "Gunnr"}, {5750, "Upper"}, {5751, "Hull"},  {5752, "Pass"},  {5753, "Bmbdr"},
};

// Station codes after which a plane has no crew place the roster fills: an observer or a
// passenger in the first position means the type carries no pilot of its own.
constexpr uint8_t kStationObserver = 2;
// Compared with the first station only; the same code later in the list has no effect.
constexpr uint8_t kStationPassenger = 11;

// First id of an aviator block; false for a block that has no ids (negative, or beyond
// 32 bits).
bool BlockStart(int block, int32_t* first) {
    if (block < 0) return false;
    // Worked out in 64 bits so that a large block number cannot overflow before the check. The
    // last id of the block must fit as well, because callers add up to kAviatorsPerBlock - 1 to
    // the first.
    int64_t base = static_cast<int64_t>(block) * kAviatorsPerBlock;
    if (base + kAviatorsPerBlock - 1 > INT32_MAX) return false;
    *first = static_cast<int32_t>(base);
    return true;
}

// The known aviators of a block, in id order up to the first id the campaign does not know.
std::vector<int32_t> KnownAviators(const CCampaign& campaign, int block) {
    // Stays empty for a block without ids, so callers can loop over the result without checking
    // the block themselves.
    std::vector<int32_t> ids;
    int32_t first;
    if (!BlockStart(block, &first)) return ids;
    for (int n = 0; n < kAviatorsPerBlock && campaign.HasAviator(first + n); ++n) {
        ids.push_back(first + n);
    }
    return ids;
}

// The answer is 0 or 1, however many stations the type has: the roster fills one place in each
// plane, the one at station 0.
int CrewCountOfType(int planeType) {
    std::vector<uint8_t> stations;
    if (!g_stationSource || !g_stationSource(planeType, &stations) || stations.empty()) return 0;
    if (stations[0] == kStationObserver || stations[0] == kStationPassenger) return 0;
    return 1;
}

// "%3s%d": the group code right-aligned in three characters and the plane's number from 1.
std::string DefaultCallSign(const std::string& code, int plane) {
    // At most 40 characters of the code and 11 of the number fit the buffer with its terminator.
    // Code "A" and plane 0 give "  A1".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%3s%d", code.substr(0, 40).c_str(), plane + 1);
    return buffer;
}

// Moves the player's aviator to the player's place (group P, plane 0, station 0) by
// exchanging each part of the post with whoever holds the place.
void MovePlayerToPlace(CCampaign& campaign, int block, int32_t player, int P) {
    // Read before the loop below, which also changes the player's own post; all exchanges must
    // compare with the post he started from.
    int ag = campaign.GetAviatorGroup(player);
    int ap = campaign.GetAviatorPlane(player);
    int as = campaign.GetAviatorStation(player);
    if (ag == P && ap == 0 && as == 0) return;
    std::vector<int32_t> known = KnownAviators(campaign, block);
    // The player is found by a scan of the whole block; he takes part even when he lies
    // behind a gap in the ids.
    if (std::find(known.begin(), known.end(), player) == known.end()) known.push_back(player);
    if (ag < 0 || ap < 0 || as < 0) {
        // A player without a post has nothing to exchange: he takes the place, and whoever
        // held it is left without a post (the exchange part by part would instead hand the
        // place to every aviator without a post).
        for (int32_t id : known) {
            if (id != player && campaign.GetAviatorGroup(id) == P &&
                campaign.GetAviatorPlane(id) == 0 && campaign.GetAviatorStation(id) == 0) {
                // Clearing the holder first keeps two aviators from sharing the place once the
                // player has it.
                campaign.ClearAviatorPost(id, false);
            }
        }
        campaign.SetAviatorGroup(player, P);
        campaign.SetAviatorPlane(player, 0);
        campaign.SetAviatorStation(player, 0);
        return;
    }
    // Group, plane and station are exchanged separately for everyone in the list. With the player
    // at group 2, plane 1, station 0 and P = 0, he gets (0, 0, 0) and the former holder (2, 1, 0).
    // An aviator at (5, 1, 0) moves too, to (5, 0, 0), since planes 0 and 1 change places in every
    // group. Two aviators with different posts still have different ones afterwards.
    for (int32_t id : known) {
        int g = campaign.GetAviatorGroup(id);
        int p = campaign.GetAviatorPlane(id);
        int s = campaign.GetAviatorStation(id);
        if (P != ag) {
            if (g == ag) g = P;
            else if (g == P) g = ag;
        }
        if (ap != 0) {
            if (p == ap) p = 0;
            else if (p == 0) p = ap;
        }
        if (as != 0) {
            if (s == as) s = 0;
            else if (s == 0) s = as;
        }
        campaign.SetAviatorGroup(id, g);
        campaign.SetAviatorPlane(id, p);
        campaign.SetAviatorStation(id, s);
    }
}

}  // namespace

void SetCrewStationListSource(CrewStationListFn source) {
    // Passing an empty function restores the built-in catalogue.
    g_stationSource = source ? std::move(source) : CrewStationListFn(CatalogueStations);
}
// While this is empty, RecordAircraftLoss cannot match a slot to a plane and records nothing.
void SetAircraftLabelSource(AircraftLabelFn source) { g_labelSource = std::move(source); }

void RegisterCrewRosterStrings() {
    // The strings are registered on the first call only, whichever thread makes it, so callers may
    // call this as often as they like.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kCrewStrings); });
}

CCrewEntry* CCrewGroup::Plane(int plane) {
    // Planes from planeCount on do not take part in the mission and are refused like an index
    // outside the array.
    return (plane >= 0 && plane < planeCount) ? &planes[plane] : nullptr;
}

const CCrewEntry* CCrewGroup::Plane(int plane) const {
    return (plane >= 0 && plane < planeCount) ? &planes[plane] : nullptr;
}

const CCrewGroup* CCrewRoster::Group(int group) const {
    // The accessors below all go through this check, so an unknown group reads as a neutral value
    // and a write to it is dropped.
    return (group >= 0 && group < groupCount_) ? &groups_[group] : nullptr;
}

CCrewGroup* CCrewRoster::Group(int group) {
    return (group >= 0 && group < groupCount_) ? &groups_[group] : nullptr;
}

int CCrewRoster::GetPlaneType(int group) const {
    const CCrewGroup* g = Group(group);
    return g ? g->planeType : kDefaultRosterPlaneType;
}

int CCrewRoster::GetCrewCount(int group) const {
    const CCrewGroup* g = Group(group);
    return g ? g->crewCount : 0;
}

int CCrewRoster::GetPlaneCount(int group) const {
    const CCrewGroup* g = Group(group);
    return g ? g->GetPlaneCount() : 0;
}

int CCrewRoster::GetGroupFlag(int group) const {
    const CCrewGroup* g = Group(group);
    return g ? g->flag : 0;
}

void CCrewRoster::SetGroupFlag(int group) {
    if (CCrewGroup* g = Group(group)) g->SetFlag();
}

int CCrewRoster::GetGroupSide(int group) const {
    const CCrewGroup* g = Group(group);
    return g ? g->side : 0;
}

int CCrewRoster::GetCrewMember(int group, int plane, int place) const {
    const CCrewGroup* g = Group(group);
    const CCrewEntry* e = g ? g->Plane(plane) : nullptr;
    // An entry holds a single crew member; the place is only checked against crewCount. -1
    // therefore means no such place or nobody in it.
    return (e && place >= 0 && place < e->crewCount) ? e->crewMember : -1;
}

void CCrewRoster::SetCrewMember(int group, int plane, int place, int32_t aviator) {
    CCrewGroup* g = Group(group);
    CCrewEntry* e = g ? g->Plane(plane) : nullptr;
    if (e && place >= 0 && place < e->crewCount) e->crewMember = aviator;
}

int CCrewRoster::GetPlaneKills(int group, int plane) const {
    const CCrewGroup* g = Group(group);
    const CCrewEntry* e = g ? g->Plane(plane) : nullptr;
    return e ? e->kills : 0;
}

void CCrewRoster::AddPlaneKill(int group, int plane) {
    CCrewGroup* g = Group(group);
    if (CCrewEntry* e = g ? g->Plane(plane) : nullptr) e->Increment();
}

int CCrewRoster::GetPlaneOutcome(int group, int plane) const {
    const CCrewGroup* g = Group(group);
    const CCrewEntry* e = g ? g->Plane(plane) : nullptr;
    // -1 stands both for a plane that does not exist and for one whose outcome is still open.
    return e ? e->outcome : -1;
}

void CCrewRoster::SetPlaneOutcome(int group, int plane, int value) {
    CCrewGroup* g = Group(group);
    if (CCrewEntry* e = g ? g->Plane(plane) : nullptr) e->outcome = value;
}

std::string CCrewRoster::GetPlaneCallSign(int group, int plane) const {
    const CCrewGroup* g = Group(group);
    const CCrewEntry* e = g ? g->Plane(plane) : nullptr;
    return e ? e->callSign : std::string();
}

void CCrewRoster::StoreCallSigns(CrewRosterMission& mission) const {
    const int v = mission.GetCurrentVariation();
    // The roster and the mission may differ in their number of groups, so only the groups that
    // both have are visited.
    const int groups = std::min(groupCount_, mission.GetGroupCount());
    for (int g = 0; g < groups; ++g)
        for (int p = 0; p < GetPlaneCount(g); ++p)
            if (mission.GetCallSign(g, v, p).empty() && !GetPlaneCallSign(g, p).empty())
                mission.SetCallSign(g, v, p, GetPlaneCallSign(g, p));
}

void CCrewRoster::RecordOutcome(int victimGroup, int victimPlane, int killerGroup,
                                int killerPlane, int reason) {
    // A negative group leaves out that half: a loss without a known killer still gets its outcome,
    // and a kill counts even when the victim is not in the roster.
    if (victimGroup >= 0) SetPlaneOutcome(victimGroup, victimPlane, reason);
    if (killerGroup >= 0) AddPlaneKill(killerGroup, killerPlane);
}

void CCrewRoster::FindPlaneByLabel(const std::string& label, int* group, int* plane) const {
    *group = -1;
    *plane = -1;
    // The comparison is exact, including the spaces that pad a short group code. When nothing
    // matches, both results stay -1.
    for (int g = 0; g < groupCount_; ++g) {
        for (int p = 0; p < groups_[g].planeCount; ++p) {
            if (groups_[g].planes[p].callSign == label) {
                *group = g;
                *plane = p;
                break;
            }
        }
    }
}

std::unique_ptr<CCrewRoster> CCrewRoster::BuildFromCampaign(CrewRosterMission& mission,
                                                            CCampaign& campaign) {
    // The steps depend on their order: the player takes his place before posts are matched with
    // planes, old assignments go before new ones are made, and posts are cleared last, going by
    // who still has no assignment.
    auto roster = std::make_unique<CCrewRoster>();
    const int missionGroups = std::max(0, mission.GetGroupCount());
    const int v = mission.GetCurrentVariation();
    const int P = mission.GetPlayerGroup();
    // Without a valid player group no aviator is moved and no assignment or post is cleared; the
    // groups are still built.
    const bool playerValid = P >= 0 && P < missionGroups;

    // 1-2. The player's aviator: the first of the player group's block in the player's
    // flight; he moves to the player's place.
    if (playerValid) {
        const int block = mission.GetGroupNationality(P);
        int32_t first;
        if (BlockStart(block, &first)) {
            // Looks at every id of the block, without stopping at a gap as KnownAviators does; the
            // lowest id with the status is taken.
            for (int n = 0; n < kAviatorsPerBlock; ++n) {
                if (campaign.GetAviatorStatus(first + n) == kAviatorInPlayerFlight) {
                    roster->playerAviator_ = first + n;
                    break;
                }
            }
        }
        if (roster->playerAviator_ >= 0) {
            MovePlayerToPlace(campaign, block, roster->playerAviator_, P);
        }
    }

    // 3-4. The aviator blocks of the player's side lose their assignments.
    std::vector<int> blocks;
    if (playerValid) {
        const int side = mission.GetGroupSide(P);
        // Groups of one side often share a block, so each is noted once, and the list never grows
        // beyond kCrewRosterGroups entries.
        for (int g = 0; g < missionGroups && blocks.size() < kCrewRosterGroups; ++g) {
            if (mission.GetGroupSide(g) != side) continue;
            int block = mission.GetGroupNationality(g);
            if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) {
                blocks.push_back(block);
            }
        }
    }
    for (int block : blocks) {
        // An empty assignment is what marks an aviator without a place in the last step, so those
        // left from an earlier mission must go first.
        for (int32_t id : KnownAviators(campaign, block)) campaign.SetAviatorAssignment(id, "");
    }

    // 5. The groups and their planes.
    roster->groupCount_ = std::min(missionGroups, kCrewRosterGroups);
    for (int r = 0; r < roster->groupCount_; ++r) {
        CCrewGroup& group = roster->groups_[r];
        group = CCrewGroup{};
        group.side = mission.GetGroupSide(r);
        group.planeType = mission.GetPlaneType(r, v);
        group.crewCount = CrewCountOfType(group.planeType);
        // A negative count becomes 0 and a large one is cut to the size of the planes array.
        group.planeCount = std::clamp(mission.GetPlaneCount(r, v), 0, kCrewRosterPlanes);
        const std::vector<int32_t> known = KnownAviators(campaign, mission.GetGroupNationality(r));
        for (int p = 0; p < group.planeCount; ++p) {
            CCrewEntry& entry = group.planes[p];
            std::string sign = mission.GetCallSign(r, v, p);
            if (sign.empty()) {
                sign = DefaultCallSign(mission.GetGroupCode(r), p);
                // The made-up sign is stored in the mission as well, so that it and the roster
                // call the plane by the same name.
                mission.SetCallSign(r, v, p, sign);
            }
            entry.callSign = sign;
            entry.crewCount = group.crewCount;
            for (int k = 0; k < entry.crewCount; ++k) {
                // When several aviators hold the same post, the lowest id gets the place. The
                // others receive no assignment here and, if their block is of the player's side,
                // lose their posts at the end.
                for (int32_t id : known) {
                    if (campaign.GetAviatorGroup(id) == r && campaign.GetAviatorPlane(id) == p &&
                        campaign.GetAviatorStation(id) == k) {
                        entry.crewMember = id;
                        // The sign cannot be empty at this point, because a default was put in
                        // above, so having an assignment is proof of having a place.
                        campaign.SetAviatorAssignment(id, sign);
                        break;
                    }
                }
            }
            entry.kills = 0;
            // Marks the outcome as open until a loss is recorded or CloseGroupOutcomes settles it.
            entry.outcome = -1;
        }
        group.flag = 0;
    }

    // 6. Aviators of the player's side who got no place lose their posts.
    for (int block : blocks) {
        for (int32_t id : KnownAviators(campaign, block)) {
            if (campaign.GetAviatorAssignment(id).empty()) campaign.ClearAviatorPost(id, true);
        }
    }
    return roster;
}

namespace {

const MissionGroupInfo* GroupInfo(const CMission& mission, int group) {
    const MissionCore* core = mission.GetCore();
    // The count and the vector's size are both checked, as the mission's stated number of groups
    // need not match the entries present.
    if (group < 0 || group >= core->groupCount || group >= static_cast<int>(core->groups.size())) {
        return nullptr;
    }
    return &core->groups[group];
}

}  // namespace

// This and the getters that follow dereference the core directly, so the mission must have one.
int CMissionCrewSource::GetPlayerGroup() const { return mission_.GetCore()->playerGroup; }
int CMissionCrewSource::GetGroupCount() const { return mission_.GetCore()->groupCount; }
int CMissionCrewSource::GetCurrentVariation() const {
    return mission_.GetCore()->currentVariation;
}
int CMissionCrewSource::GetGroupSide(int group) const {
    const MissionGroupInfo* info = GroupInfo(mission_, group);
    return info ? info->side : 0;
}
int CMissionCrewSource::GetGroupNationality(int group) const {
    const MissionGroupInfo* info = GroupInfo(mission_, group);
    // -1 for an unknown group is a block that BlockStart refuses, so such a group finds no
    // aviators.
    return info ? info->nationality : -1;
}
int CMissionCrewSource::GetPlaneCount(int group, int variation) const {
    const GroupPlan* plan = mission_.GetCore()->Plan(group, variation);
    return plan ? plan->planeCount : 0;
}
int CMissionCrewSource::GetPlaneType(int group, int variation) const {
    const GroupPlan* plan = mission_.GetCore()->Plan(group, variation);
    // A group without a plan in this variation has no planes and reports the default type, the
    // same answer the roster gives for an unknown group.
    return plan ? plan->planeType : kDefaultRosterPlaneType;
}
std::string CMissionCrewSource::GetGroupCode(int group) const {
    return mission_.GetGroupCode(group);
}
std::string CMissionCrewSource::GetCallSign(int group, int variation, int plane) const {
    return mission_.GetCallSign(group, variation, plane);
}
void CMissionCrewSource::SetCallSign(int group, int variation, int plane,
                                     const std::string& sign) {
    mission_.SetCallSign(group, variation, plane, sign);
}

void RecordAircraftLoss(int victimSlot, int killerSlot, int reason) {
    if (!g_pCrewRoster) return;
    // Each pair stays at -1 unless its label is found, and RecordOutcome leaves out a pair whose
    // group is negative.
    int vg = -1, vp = -1, kg = -1, kp = -1;
    if (g_labelSource) {
        g_pCrewRoster->FindPlaneByLabel(g_labelSource(victimSlot), &vg, &vp);
        // A negative killer slot means that no aircraft caused the loss.
        if (killerSlot >= 0) g_pCrewRoster->FindPlaneByLabel(g_labelSource(killerSlot), &kg, &kp);
    }
    // A kill by an aircraft of the victim's own side counts for nobody.
    if (vg >= 0 && kg >= 0 && g_pCrewRoster->GetGroupSide(vg) == g_pCrewRoster->GetGroupSide(kg)) {
        // Only the killer is dropped; the victim's outcome is still recorded with the reason.
        kg = -1;
    }
    g_pCrewRoster->RecordOutcome(vg, vp, kg, kp, reason);
}

void CloseGroupOutcomes(int group, int value) {
    if (!g_pCrewRoster) return;
    for (int p = 0; p < g_pCrewRoster->GetPlaneCount(group); ++p) {
        // Outcomes already recorded are kept, so this belongs after the group's losses have been
        // reported.
        if (g_pCrewRoster->GetPlaneOutcome(group, p) == -1) {
            g_pCrewRoster->SetPlaneOutcome(group, p, value);
        }
    }
}

void MarkRosterGroup(int group) {
    if (g_pCrewRoster) g_pCrewRoster->SetGroupFlag(group);
}

// -1 tells a missing campaign from a tally of 0.
int GetCampaignTally() { return g_pCampaign ? g_pCampaign->GetStateTally1(0) : -1; }

// The index counts from 0 while station codes count from 1, so code 2 is index 1 and gives string
// 5736, "Obs". An index outside the table gives an empty name.
std::string GetCrewStationName(int index) {
    if (index < 0 || index >= kCrewStationCodes) return std::string();
    // Registered before the lookup so that the built-in names are there even if no one else has
    // asked for them.
    RegisterCrewRosterStrings();
    return LoadString(kStationNameIds[index]);
}
