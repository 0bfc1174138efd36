/*
 * Carries a campaign across one flight and supplies the choices that depend on how it ended.
 * PrepareCampaignFlight fills the global crew roster before the flight, and BookCampaignFlight
 * uses that roster to settle the branch and the aviators, then deletes it, so the two belong in
 * that order around a flight. The booking also leaves the death flag in a global for the closing
 * screen chosen later. The remaining functions decide from their arguments alone which screen,
 * text line or figures to show.
 */
#include "offline/offline_flight.h"

#include <mutex>

#include "offline/campaign_aviators.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "platform/base/string_table.h"

// Rewritten as 0 or 1 by each booking; EndOfflineCampaign reads it long after the booking itself
// is gone.
int32_t g_CampaignDeathFlag = 0;

namespace {

const platform::StringResource kOfflineFlightStrings[] = {
    {5634, "  Please try again."},
    {5635, "  Proceed to next mission."},
};

void RegisterOfflineFlightStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kOfflineFlightStrings); });
}

// A group outside the results counts as 0, so a playerGroup of -1 is harmless; `record` is not
// checked and must be a valid index.
int32_t RecordCount(const DebriefResults& r, int32_t group, int32_t record) {
    if (group < 0 || size_t(group) >= r.goals.size()) return 0;
    return r.goals[size_t(group)][size_t(record)].count;
}

}  // namespace

bool CampaignDeathFlag(const MissionCore& core, int32_t outcome) {
    const GroupPlan* plan = core.Plan(core.playerGroup, core.currentVariation);
    return plan && plan->priority == 0 && AviatorFateOfEndCode(outcome) == kAviatorDeceased;
}

// The order decides between conditions that hold together: a war that ends in theater 3 with the
// death flag set still gives "warend_X.dib".
CampaignClosingScreen ChooseCampaignClosing(bool endOfWar, int32_t theaterIndex, bool deathFlag,
                                            int32_t branchEndFlags) {
    if (endOfWar) return {"warend_X.dib", 3};
    if (theaterIndex == 3 && deathFlag) return {"cmpK___X.dib", 2};
    if (branchEndFlags == kBranchHeroEnding) return {"cmpheroX.dib", 3};
    return {"cmpend_X.dib", 2};
}

// A rise from 1 to 2 shows the screen; staying at 2, or rising from 0 to 1, does not.
bool CampaignShowsPromotion(bool lostAviatorFound, int32_t oldRole, int32_t newRole) {
    return !lostAviatorFound && newRole > oldRole && newRole == 2;
}

std::string CampaignDebriefExtraLine(int32_t replayCount) {
    RegisterOfflineFlightStrings();
    return ::LoadString(replayCount > 0 ? 5634 : 5635);
}

DebriefFigures DebriefFiguresOf(const DebriefResults& r, int32_t playerGroup, int32_t playerVictories,
                                int32_t playerAssists, int32_t groupVictories) {
    DebriefFigures f;
    f.playerVictories = playerVictories;
    f.playerAssists = playerAssists;
    f.groupVictories = groupVictories;
    f.groupLosses = RecordCount(r, playerGroup, 39);
    for (int t = 0; t < 2; ++t) {
        // Each of the two records adds at most 1 whatever its count: counts of 5 and 0 give
        // targetsHit 1, so both target figures stay within 0 to 2.
        f.targetsHit += RecordCount(r, playerGroup, 32 + t) > 0 ? 1 : 0;
        f.targetsDestroyed += RecordCount(r, playerGroup, 34 + t) > 0 ? 1 : 0;
    }
    return f;
}

void PrepareCampaignFlight(CCampaign& campaign, CMission& mission, const std::vector<int32_t>& listedGroups,
                           CampaignAviators& aviators) {
    campaign.CommitNextBranch(false);
    // A roster left by a Fly that `ready` refused is used again. The global owns the released
    // pointer until BookCampaignFlight deletes it.
    if (!g_pCrewRoster) {
        CMissionCrewSource source(mission);
        g_pCrewRoster = CCrewRoster::BuildFromCampaign(source, campaign).release();
    }
    aviators.AssignCrewPostsAllGroups(*g_pCrewRoster, mission, listedGroups);
}

CampaignFlightBooking BookCampaignFlight(CCampaign& campaign, CMission& mission,
                                         const std::vector<int32_t>& listedGroups, CampaignAviators& aviators,
                                         const DebriefResults& results, int32_t outcome,
                                         int32_t playerVictories, int32_t groupVictories) {
    CampaignFlightBooking b;
    const MissionCore& core = *mission.GetCore();
    b.outcomeCode = DebriefOutcomeCode(results.failureGoalMet, results.successGoalMet);
    const int32_t losses = RecordCount(results, core.playerGroup, 39);
    b.movedOn = campaign.ChooseNextBranch(uint32_t(b.outcomeCode), results.score, playerVictories, groupVictories,
                                          losses) == 1;
    // The player flies the first plane of his group: its end is the flight's own, unless the
    // flight recorded another.
    if (g_pCrewRoster && g_pCrewRoster->GetPlaneOutcome(core.playerGroup, 0) < 0)
        g_pCrewRoster->SetPlaneOutcome(core.playerGroup, 0, outcome);
    // Needs the branch choice above and the plane outcome just set, and must come before the
    // roster is deleted.
    if (b.movedOn && g_pCrewRoster) aviators.UpdateAviatorRecords(*g_pCrewRoster, mission, listedGroups);
    delete g_pCrewRoster;
    g_pCrewRoster = nullptr;
    b.deathFlag = CampaignDeathFlag(core, outcome);
    g_CampaignDeathFlag = b.deathFlag ? 1 : 0;
    return b;
}
