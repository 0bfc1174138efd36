/*
 * Builds the rows of the two rosters and carries out the changes to them: posting, expelling and
 * adding aviators. A post is recorded twice, in the campaign's aviator record and in the crew
 * roster's slot for group, plane and station, and both must change together or the two lists
 * disagree. Posting and expelling test their refusals before writing, so a refused act leaves both
 * records as they were.
 */
#include "offline/rosters.h"

#include <cstdio>
#include <mutex>

#include "offline/campaign_aviators.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "platform/base/string_table.h"

namespace {

const platform::StringResource kRosterStrings[] = {
    {5775, "*MIA*"},
    {5776, "*POW*"},
    {5777, "*deceased*"},
};

// The flag is static, so the defaults are registered once however often a list is rebuilt.
void RegisterRosterStrings() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterDefaultStrings(kRosterStrings);
        RegisterAviatorStrings();
    });
}

bool RosterLost(int32_t status) { return status >= kAviatorMissing && status <= kAviatorDeceased; }

// An index out of range, such as -1, gives role 0, so callers testing for role 2 do not refuse on
// its account.
int32_t RosterGroupRole(const CMission& mission, int32_t m) {
    const MissionCore& core = *mission.GetCore();
    return m >= 0 && m < core.groupCount && size_t(m) < core.groups.size() ? core.groups[size_t(m)].playerRole : 0;
}

}  // namespace

std::vector<DutyRosterRow> DutyRosterRows(const CCampaign& campaign, int32_t g, int32_t selectedRow) {
    RegisterRosterStrings();
    std::vector<DutyRosterRow> rows;
    for (int32_t i = 0; i < kAviatorsPerBlock && g >= 0; ++i) {
        const int32_t id = g * kAviatorsPerBlock + i;
        // The first id without a record ends the list, so row i is always index i of the block.
        if (!campaign.HasAviator(id)) break;
        const int32_t status = campaign.GetAviatorStatus(id);
        DutyRosterRow row;
        row.id = id;
        const std::string fate = status == kAviatorMissing    ? ::LoadString(5775)
                                 : status == kAviatorPrisoner ? ::LoadString(5776)
                                 : status == kAviatorDeceased ? ::LoadString(5777)
                                                              : campaign.GetAviatorAssignment(id);
        row.text = campaign.GetAviatorName(campaign.GetAviatorNameIndex(id)) + "\t" +
                   std::to_string(campaign.GetAviatorMissions(id)) + "\t" +
                   std::to_string(campaign.GetAviatorVictories(id)) + "\t" +
                   std::to_string(campaign.GetAviatorStrikes(id)) + "\t" + fate;
        // Order matters: a lost aviator keeps the lost colour even when his row is selected, and
        // selection outranks the free and posted colours.
        if (RosterLost(status)) row.colour = kRosterColourLost;
        else if (i == selectedRow) row.colour = kRosterColourSelected;
        else if (campaign.GetAviatorGroup(id) < 0) row.colour = kRosterColourFree;
        else row.colour = kRosterColourPosted;
        rows.push_back(row);
    }
    return rows;
}

bool AviatorCanTakePost(const CCampaign& campaign, int32_t id) {
    return campaign.HasAviator(id) && campaign.GetAviatorStatus(id) == kAviatorAvailable &&
           campaign.GetAviatorGroup(id) < 0;
}

RosterAct AssignAviatorToGroup(CCampaign& campaign, CCrewRoster& roster, const CMission& mission, int32_t m,
                               int32_t aviator, int32_t selectedPlane) {
    if (RosterGroupRole(mission, m) == 2) return RosterAct::Beep;  // the group fills its posts itself
    if (!AviatorCanTakePost(campaign, aviator)) return RosterAct::Beep;
    if (roster.GetCrewCount(m) < 1) return RosterAct::Beep;
    int32_t plane = -1;
    // Station 0 is the pilot's post. With plane 2 selected but taken, plane 0 taken and plane 1
    // empty, this leaves -1 and the loop below stops at plane 1.
    if (selectedPlane >= 0 && selectedPlane < roster.GetPlaneCount(m) && roster.GetCrewMember(m, selectedPlane, 0) < 0)
        plane = selectedPlane;
    for (int32_t k = 0; plane < 0 && k < roster.GetPlaneCount(m); ++k)
        if (roster.GetCrewMember(m, k, 0) < 0) plane = k;
    if (plane < 0) return RosterAct::Beep;  // every post is taken
    roster.SetCrewMember(m, plane, 0, aviator);
    campaign.SetAviatorPost(aviator, m, plane, 0,
                            mission.GetCallSign(m, mission.GetCore()->currentVariation, plane));
    return RosterAct::Done;
}

RosterAct ExpelPilot(CCampaign& campaign, CCrewRoster& roster, const CMission& mission, int32_t m, int32_t plane) {
    const int32_t aviator = roster.GetCrewMember(m, plane, 0);
    if (aviator < 0) return RosterAct::Nothing;
    if (RosterGroupRole(mission, m) == 2 || campaign.GetAviatorStatus(aviator) >= kAviatorInPlayerFlight)
        return RosterAct::Beep;
    campaign.ClearAviatorPost(aviator, true);
    roster.SetCrewMember(m, plane, 0, -1);
    return RosterAct::Done;
}

RosterAct ExpelAviator(CCampaign& campaign, CCrewRoster& roster, const CMission& mission, int32_t aviator) {
    const int32_t m = campaign.GetAviatorGroup(aviator), plane = campaign.GetAviatorPlane(aviator);
    if (m < 0 || plane < 0) return RosterAct::Nothing;
    if (campaign.GetAviatorStatus(aviator) >= kAviatorInPlayerFlight) return RosterAct::Beep;
    // Read before the post is cleared, since the slot to empty is found from it.
    const int32_t station = campaign.GetAviatorStation(aviator);
    campaign.ClearAviatorPost(aviator, true);
    // Empties the slot only if it still names this aviator, so one held by somebody else is left
    // alone.
    if (roster.GetCrewMember(m, plane, station) == aviator) roster.SetCrewMember(m, plane, station, -1);
    (void)mission;
    return RosterAct::Done;
}

int32_t AddRosterAviator(CCampaign& campaign, int32_t g, const std::string& name, std::string* refusal) {
    RegisterRosterStrings();
    refusal->clear();
    if (name.empty() || g < 0) return -1;
    int32_t index = campaign.FindAviatorName(g, name);
    if (index < 0) index = campaign.AddAviatorName(g, name, -1);
    if (index < 0) return -1;
    // Goes by name index until one of three things happens: a lost man of that name returns to
    // duty under his old id, one not lost is refused, or a free id is reached and a new aviator
    // added. A full block without the name gives -1 with an empty refusal.
    for (int32_t i = 0; i < kAviatorsPerBlock; ++i) {
        const int32_t id = g * kAviatorsPerBlock + i;
        if (!campaign.HasAviator(id)) return campaign.AddAviator(index);
        if (campaign.GetAviatorNameIndex(id) != index) continue;
        if (RosterLost(campaign.GetAviatorStatus(id))) {
            campaign.SetAviatorStatus(id, kAviatorAvailable);
            return id;
        }
        std::string text = ::LoadString(5791);
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
        *refusal = text;
        return -1;
    }
    return -1;
}

std::string RosterPlaneLabel(const CMission& mission, int32_t m, int32_t plane) {
    std::string sign = mission.GetCallSign(m, mission.GetCore()->currentVariation, plane);
    if (!sign.empty()) return sign;
    // The code is cut to 40 characters, which with a number of at most 11 and the terminator fits
    // in 64. Code AB and plane 0 give " AB1", as the code is padded to three.
    char text[64];
    std::snprintf(text, sizeof text, "%3s%d", mission.GetGroupCode(m).substr(0, 40).c_str(), plane + 1);
    return text;
}

std::vector<std::string> GroupRosterRows(const CCampaign& campaign, const CCrewRoster& roster,
                                         const CMission& mission, int32_t m) {
    std::vector<std::string> rows;
    for (int32_t k = 0; k < roster.GetPlaneCount(m); ++k) {
        // An empty post still gets a row, with nothing after the tab, so row k stays plane k.
        const int32_t a = roster.GetCrewMember(m, k, 0);
        rows.push_back(RosterPlaneLabel(mission, m, k) + "\t" +
                       (a >= 0 ? campaign.GetAviatorName(campaign.GetAviatorNameIndex(a)) : std::string()));
    }
    return rows;
}
