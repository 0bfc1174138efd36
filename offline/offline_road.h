// The offline road around a flight from the briefing room: Fly prepares the campaign and
// leaves for the flight; entering the briefing room again after it books the flight into the
// campaign and makes the debriefing; the campaign debrief's commands go on to the next
// mission (with the promotion screen when the player's role rose), fly the mission again,
// or end the campaign with its closing screen.
//
// The briefing room calls three entry points: StartOfflineFlight from Fly,
// OnBriefingRoomEntered at the end of its entering and OnBriefingRoomLeft when it is left.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/campaign_aviators.h"
#include "offline/offline_flight.h"

// The debriefing of the last flight, as the debrief window shows it.
struct OfflineDebrief {
    bool campaign = false;
    std::vector<std::string> lines;
    DebriefFigures figures;
    // Campaign totals of the current state: victories, group victories, group losses, points.
    int32_t campaignVictories = 0, campaignGroupVictories = 0, campaignGroupLosses = 0, campaignPoints = 0;
    CampaignFlightBooking booking;
    // What the top ten board is offered: the score, whether the flight was a total failure
    // (which never enters), the mission's title.
    int32_t score = 0;
    bool totalFailure = false;
    std::string missionTitle;
};

// What the road shows: the debrief window, the campaign's closing and promotion screens.
// The program installs the windows (InstallOfflineRoadWindows); without them the road keeps
// the debriefing for OfflineRoadDebrief and shows nothing.
struct OfflineRoadScreens {
    std::function<void(const OfflineDebrief& debrief)> showDebrief;
    std::function<void()> closeDebrief;
    std::function<void(const CampaignClosingScreen& screen)> showClosing;  // modal
    // The campaign status before the next campaign mission (the mission's description and
    // its orders), shown by the briefing room, which closes it when it is left.
    std::function<void(const std::string& missionText, const std::string& ordersText)> showCampaignStatus;
};
void SetOfflineRoadScreens(OfflineRoadScreens screens);
// The program's windows: the debrief windows and the campaign end dialog.
void InstallOfflineRoadWindows();

// The prompts and the random source of the aviators (the real dialogs and rand() unless a
// test installs others; null restores them).
void SetOfflineRoadPrompts(std::function<AviatorPrompts()> prompts, AviatorRandom random);

// Fly: prepares a campaign flight, asks `ready` whether the flight can start (the room's
// checks before a flight), and marks the way back. False when no mission is briefed or the
// flight is not ready.
bool StartOfflineFlight(const std::vector<int32_t>& listedGroups, const std::function<bool()>& ready);
// End of the briefing room's entering: after a flight the way back (booking and debriefing);
// else, in a campaign, the player's own aviator.
void OnBriefingRoomEntered(const std::vector<int32_t>& listedGroups);
// The briefing room is left: the debriefing goes with it.
void OnBriefingRoomLeft();

// The debriefing made by the last way back (null when none is open).
const OfflineDebrief* OfflineRoadDebrief();

// The campaign debrief's commands. Fly Next Mission: the campaign's end when it is over,
// else the pending branch kept and the next mission briefed (promotion shown when the role
// became 2) with the campaign status over it; true when a next mission is briefed. Return to Operations Room: the branch is
// not kept; the campaign's end when it is over. End: the closing screen, the campaign freed.
bool ContinueCampaign();
void LeaveDebriefForOperations();
void EndOfflineCampaign();

// The mission the briefing room briefs: the single mission handed over, else the campaign's
// current branch mission; and the variation it is flown in (the branch's, 0 for a single
// mission).
std::string OfflineBriefingMissionFile();
int32_t OfflineBriefingVariation();

// The texts of the campaign status for the current branch's mission flown in `variation`:
// the mission's long description, and "Mission n" (the branch's place in its chain from the
// start branch) over the player group's briefing.
void ComposeCampaignStatus(const CCampaign& campaign, const CMission& mission, int32_t variation,
                           std::string* missionText, std::string* ordersText);

// The file of the campaign's current branch mission (its folder + the branch's file), ""
// when there is no campaign or branch.
std::string CampaignBranchMissionPath();
