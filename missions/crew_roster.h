// The crew roster of a campaign mission: for every group of the mission the plane type,
// the planes, and for each plane the campaign aviator who flies it, with the plane's kills
// and how its flight ended. Building it ties the mission's call signs to the campaign's
// aviators: every aviator of the player's side gets a post and an assignment text, the
// player's own aviator moves to the player's place, and aviators without a place lose
// their posts. The flight records losses and kills in it; the briefing room, the group
// roster and the duty roster read and change it. The module also names the crew stations.
//
// The roster reads the mission through CrewRosterMission, the few things it needs of a
// mission, so that it depends neither on the mission file code nor on the flight model.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCampaign;
class CMission;

constexpr int kCrewRosterGroups = 20;
constexpr int kCrewRosterPlanes = 10;
constexpr int kCrewStationCodes = 20;
constexpr int kDefaultRosterPlaneType = 9;  // the type a group index out of range reads as

// String resources of the crew station names, by station code 1..20.
constexpr uint32_t IDS_CREW_STATION_PILOT = 5734;

// What the roster reads and writes of the briefed mission (the current variation's plans).
class CrewRosterMission {
public:
    virtual ~CrewRosterMission() = default;
    virtual int GetPlayerGroup() const = 0;
    virtual int GetGroupCount() const = 0;
    virtual int GetCurrentVariation() const = 0;
    virtual int GetGroupSide(int group) const = 0;         // group info word 0
    virtual int GetGroupNationality(int group) const = 0;  // group info word 1: aviator block
    virtual int GetPlaneCount(int group, int variation) const = 0;  // plan word 2
    virtual int GetPlaneType(int group, int variation) const = 0;   // plan word 3
    virtual std::string GetGroupCode(int group) const = 0;
    virtual std::string GetCallSign(int group, int variation, int plane) const = 0;
    virtual void SetCallSign(int group, int variation, int plane, const std::string& sign) = 0;
};

// The crew station list of an aircraft type: codes 1..20, one per crew position in order;
// false when the type has no list. The aircraft catalogue answers it unless another source
// is installed (null restores the catalogue).
using CrewStationListFn = std::function<bool(int planeType, std::vector<uint8_t>* stations)>;
void SetCrewStationListSource(CrewStationListFn source);

// The label of an aircraft slot as the other players see it (its player directory short
// name, the call sign its member flies under); installed by the mission's flight
// (MissionFlight). Without one no aircraft is found.
using AircraftLabelFn = std::function<std::string(int slot)>;
void SetAircraftLabelSource(AircraftLabelFn source);

// CrewRosterMission over a CMission (its current variation).
class CMissionCrewSource : public CrewRosterMission {
public:
    explicit CMissionCrewSource(CMission& mission) : mission_(mission) {}
    int GetPlayerGroup() const override;
    int GetGroupCount() const override;
    int GetCurrentVariation() const override;
    int GetGroupSide(int group) const override;
    int GetGroupNationality(int group) const override;
    int GetPlaneCount(int group, int variation) const override;
    int GetPlaneType(int group, int variation) const override;
    std::string GetGroupCode(int group) const override;
    std::string GetCallSign(int group, int variation, int plane) const override;
    void SetCallSign(int group, int variation, int plane, const std::string& sign) override;

private:
    CMission& mission_;
};

struct CCrewEntry {
    int32_t crewMember = -1;  // aviator id of crew place 0; -1 none
    int32_t crewCount = 0;    // crew places of the plane (0 or 1)
    int32_t kills = 0;
    int32_t outcome = -1;     // end reason of the plane's flight; -1 while open
    std::string callSign;     // the call sign the plane flies under

    void Increment() { ++kills; }
};

struct CCrewGroup {
    int32_t planeType = kDefaultRosterPlaneType;
    int32_t crewCount = 0;
    int32_t flag = 0;
    std::array<CCrewEntry, kCrewRosterPlanes> planes{};
    int32_t planeCount = 0;
    int32_t side = 0;  // the mission group's side, for telling own-side kills

    int GetPlaneCount() const { return planeCount; }
    void SetFlag() { flag = 1; }
    CCrewEntry* Plane(int plane);
    const CCrewEntry* Plane(int plane) const;
};

class CCrewRoster {
public:
    CCrewRoster() = default;

    // Fills a new roster from the mission and the campaign's current state (see the file
    // comment). The call signs of planes without one are stored into the mission.
    static std::unique_ptr<CCrewRoster> BuildFromCampaign(CrewRosterMission& mission,
                                                          CCampaign& campaign);

    int GetGroupCount() const { return groupCount_; }
    int GetPlaneType(int group) const;
    int GetCrewCount(int group) const;
    int GetPlaneCount(int group) const;
    int GetGroupFlag(int group) const;
    void SetGroupFlag(int group);
    int GetCrewMember(int group, int plane, int place) const;
    void SetCrewMember(int group, int plane, int place, int32_t aviator);
    int GetPlaneKills(int group, int plane) const;
    void AddPlaneKill(int group, int plane);
    int GetPlaneOutcome(int group, int plane) const;
    void SetPlaneOutcome(int group, int plane, int value);
    void RecordOutcome(int victimGroup, int victimPlane, int killerGroup, int killerPlane,
                       int reason);
    int GetPlayerAviator() const { return playerAviator_; }
    // The call sign of a plane; "" out of range.
    std::string GetPlaneCallSign(int group, int plane) const;
    // Gives the planes of a mission read again for its flight the call signs the roster
    // knows them by, where the mission names none, so that the flight's losses find them.
    void StoreCallSigns(CrewRosterMission& mission) const;
    // The plane flying under a label: (group, plane), -1 when none. In each group the first
    // plane counts; a later group's match replaces an earlier one.
    void FindPlaneByLabel(const std::string& label, int* group, int* plane) const;
    int GetGroupSide(int group) const;

private:
    const CCrewGroup* Group(int group) const;
    CCrewGroup* Group(int group);

    std::array<CCrewGroup, kCrewRosterGroups> groups_{};
    int32_t groupCount_ = 0;
    int32_t playerAviator_ = -1;
};

// The current roster, or null outside campaign missions. Its owner (the briefing room)
// frees it.
extern CCrewRoster* g_pCrewRoster;

// Records the end of an aircraft's flight in the current roster: the victim's outcome and,
// unless the killer is on the victim's side, a kill for the killer's plane.
void RecordAircraftLoss(int victimSlot, int killerSlot, int reason);
// Every plane of the group whose flight is still open gets `value`.
void CloseGroupOutcomes(int group, int value);
void MarkRosterGroup(int group);
// Tally 1 of the current campaign's current state, -1 without a campaign.
int GetCampaignTally();
// Short name of crew station code index + 1 ("Pilot", "Obs", ...); "" outside 0..19.
std::string GetCrewStationName(int index);
// Registers the default texts of the crew station names (safe to call more than once).
void RegisterCrewRosterStrings();
