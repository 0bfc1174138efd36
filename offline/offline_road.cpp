/*
 * Drives the loop between briefing room, flight and debriefing. StartOfflineFlight prepares the
 * campaign and sets g_ReturningFromFlight; the next entry into the briefing room sees that mark,
 * books the flight and stores the debriefing in g_RoadDebrief. From there ContinueCampaign keeps
 * the pending branch and enters the room again, while LeaveDebriefForOperations returns without
 * keeping it. Screens, prompts and the random source are replaceable functions held in file-wide
 * variables, and a missing screen function is skipped.
 */
#include "offline/offline_road.h"

#include <cstdlib>

#include "core/system.h"
#include "offline/campaign_select.h"
#include "frontend/flight_services.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "pilots/scenario_scores.h"
#include "platform/ui/dialog.h"
#include "platform/ui/wnd.h"

namespace {

// Dialog 278: the roster of a group ran out.
const DialogResource kReplacementAviatorsDialog{278, "Replacement Aviators Needed", {
    {Control::Static, IDC_STATIC, "There are not enough aviators available for the next mission."},
    {Control::Static, 1448, ""},
    {Control::Static, IDC_STATIC,
     "You can enter the new aviator names yourself,\nor you can allow the program to assign them."},
    {Control::Button, IDOK, "Assign My Own", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Auto Assign"},
}};

// OK means the player types the replacement names, Cancel leaves them to the program;
// assignOwnReplacements turns that into true or false.
class CReplacementAviatorsDlg : public CDialog {
public:
    explicit CReplacementAviatorsDlg(std::string groupName)
        : CDialog(kReplacementAviatorsDialog), m_strGroup(std::move(groupName)) {}
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        SetDlgItemText(1448, m_strGroup);
        return true;
    }
    std::string m_strGroup;
};

// Builds the prompts from real dialogs. In both name prompts a cancelled dialog returns false and
// leaves the caller's string as it was.
AviatorPrompts ProgramAviatorPrompts() {
    AviatorPrompts p;
    p.recoverLostAviator = [] { return AfxMessageBox(5779, MB_YESNO) == IDYES; };
    p.playerName = [](std::string* name) {
        CEnterNameDlg dlg(nullptr);
        dlg.m_strName = *name;
        if (dlg.DoModal() != IDOK) return false;
        *name = dlg.m_strName;
        return true;
    };
    p.assignOwnReplacements = [](const std::string& group) {
        CReplacementAviatorsDlg dlg(group);
        return dlg.DoModal() == IDOK;
    };
    p.replacementName = [](std::string* name) {
        CAviatorNameDlg dlg;
        if (dlg.DoModal() != IDOK) return false;
        *name = dlg.m_strName;
        return true;
    };
    p.message = [](const std::string& text) { AfxMessageBox(text, MB_OK); };
    return p;
}

OfflineRoadScreens g_RoadScreens;
std::function<AviatorPrompts()> g_RoadPrompts;
AviatorRandom g_RoadRandom;
std::unique_ptr<OfflineDebrief> g_RoadDebrief;
// Index of the lost player aviator, -1 for none. OnBriefingRoomEntered sets it and
// ContinueCampaign reads it to hold back the promotion screen.
int32_t g_RoadLostAviator = -1;

// Made afresh for each use, so prompts installed in the meantime take effect. The default random
// source is masked to 0 to 32767, whatever the range of rand().
CampaignAviators RoadAviators(CCampaign& campaign) {
    return CampaignAviators(campaign, g_RoadPrompts ? g_RoadPrompts() : ProgramAviatorPrompts(),
                            g_RoadRandom ? g_RoadRandom : AviatorRandom([] { return int32_t(std::rand() & 0x7FFF); }));
}

// The window is closed before the debriefing is freed, because showDebrief was given a reference
// to it. With no debriefing open, closeDebrief is not called.
void CloseRoadDebrief() {
    if (g_RoadDebrief && g_RoadScreens.closeDebrief) g_RoadScreens.closeDebrief();
    g_RoadDebrief.reset();
}

void ShowClosing(const CampaignClosingScreen& screen) {
    if (g_RoadScreens.showClosing) g_RoadScreens.showClosing(screen);
}

// The way back from a flight: the results read, a campaign's flight booked, the debriefing.
void ComeBackFromFlight(const std::vector<int32_t>& listedGroups) {
    // The caller has already checked g_pMission, so it is dereferenced without a test.
    CMission& mission = *g_pMission;
    const MissionCore& core = *mission.GetCore();
    const DebriefResults results = CaptureDebriefResults(core.currentVariation);
    auto debrief = std::make_unique<OfflineDebrief>();
    std::string extra;
    if (g_pCampaign) {
        CampaignAviators aviators = RoadAviators(*g_pCampaign);
        debrief->booking = BookCampaignFlight(*g_pCampaign, mission, listedGroups, aviators, results,
                                              results.outcome, g_killTallies[0], g_killTallies[2]);
        debrief->campaign = true;
        // Read after the booking, as are the totals below, since choosing the next branch may have
        // built a new pending state.
        extra = CampaignDebriefExtraLine(g_pCampaign->GetReplayCount(0));
        debrief->campaignVictories = g_pCampaign->GetStateTally1(0);
        debrief->campaignGroupVictories = g_pCampaign->GetStateTally2(0);
        debrief->campaignGroupLosses = g_pCampaign->GetStateTally3(0);
        debrief->campaignPoints = g_pCampaign->GetTotalScore(0);
    }
    // Cleared so that entering the room again does not book the same flight twice.
    g_ReturningFromFlight = 0;
    debrief->figures = DebriefFiguresOf(results, core.playerGroup, g_killTallies[0], g_killTallies[1], g_killTallies[2]);
    debrief->lines = ComposeDebrief(mission, results, extra);
    debrief->score = results.score;
    // Failure and success goals can both be met; such a flight is not a total failure.
    debrief->totalFailure = results.failureGoalMet && !results.successGoalMet;
    debrief->missionTitle = !mission.GetTitle().empty() ? mission.GetTitle() : mission.GetMissionTitle();
    // Stored before it is shown, so the window's reference stays valid after this function returns
    // and OfflineRoadDebrief already finds it.
    g_RoadDebrief = std::move(debrief);
    if (g_RoadScreens.showDebrief) g_RoadScreens.showDebrief(*g_RoadDebrief);
}

}  // namespace

void SetOfflineRoadScreens(OfflineRoadScreens screens) { g_RoadScreens = std::move(screens); }

void SetOfflineRoadPrompts(std::function<AviatorPrompts()> prompts, AviatorRandom random) {
    g_RoadPrompts = std::move(prompts);
    g_RoadRandom = std::move(random);
}

// Any missing piece (campaign, branch, file name or folder) gives "", so a folder without a file
// is never returned as a path.
std::string CampaignBranchMissionPath() {
    if (!g_pCampaign) return {};
    const uint16_t branch = g_pCampaign->GetCurrentBranch(0);
    const std::string file = branch ? g_pCampaign->GetBranchMissionFile(branch) : std::string();
    if (file.empty() || g_CampaignMissionDir.empty()) return {};
    return g_CampaignMissionDir + "\\" + file;
}

// A single mission handed over wins even while a campaign exists; OfflineBriefingVariation applies
// the same rule, so file and variation belong together.
std::string OfflineBriefingMissionFile() {
    return !g_BriefingMissionFile.empty() || !g_pCampaign ? g_BriefingMissionFile : CampaignBranchMissionPath();
}

int32_t OfflineBriefingVariation() {
    if (g_pCampaign == nullptr || !g_BriefingMissionFile.empty()) return 0;
    const int32_t v = g_pCampaign->GetBranchVariation(g_pCampaign->GetCurrentBranch(0));
    return v > 0 ? v : 0;
}

// The campaign is prepared before `ready` is asked. If that says no, the debriefing stays open and
// the way back is not marked, so the next entry into the room books nothing. An empty `ready`
// counts as yes.
bool StartOfflineFlight(const std::vector<int32_t>& listedGroups, const std::function<bool()>& ready) {
    if (!g_pMission || !g_pMissionCore) return false;
    if (g_pCampaign) {
        CampaignAviators aviators = RoadAviators(*g_pCampaign);
        PrepareCampaignFlight(*g_pCampaign, *g_pMission, listedGroups, aviators);
    }
    if (ready && !ready()) return false;
    CloseRoadDebrief();
    g_ReturningFromFlight = 1;
    return true;
}

void OnBriefingRoomEntered(const std::vector<int32_t>& listedGroups) {
    if (!g_pMission || !g_pMissionCore) return;  // nothing was briefed: the way back waits
    if (g_ReturningFromFlight) {
        ComeBackFromFlight(listedGroups);
        return;
    }
    // Reset before the campaign test, so that an index from an earlier campaign or mission does
    // not linger.
    g_RoadLostAviator = -1;
    if (!g_pCampaign) return;
    const MissionCore& core = *g_pMissionCore;
    // A mission without a valid player group has no nationality to set up aviators with.
    if (core.playerGroup < 0 || size_t(core.playerGroup) >= core.groups.size()) return;
    CampaignAviators aviators = RoadAviators(*g_pCampaign);
    aviators.SetUpAviators(core.groups[size_t(core.playerGroup)].nationality,
                           g_System.GetProfile().GetProfileString("Campaign", "PlayerName", ""));
    g_RoadLostAviator = aviators.LostPlayerAviator();
}

void OnBriefingRoomLeft() { CloseRoadDebrief(); }

void ComposeCampaignStatus(const CCampaign& campaign, const CMission& mission, int32_t variation,
                           std::string* missionText, std::string* ordersText) {
    *missionText = mission.GetLongDescription();
    *ordersText = CampaignOrdersHeading(CampaignMissionNumber(campaign, campaign.GetCurrentBranch(0))) +
                  mission.GetGroupBriefing(mission.GetCore()->playerGroup, variation);
}

const OfflineDebrief* OfflineRoadDebrief() { return g_RoadDebrief.get(); }
// Returns true only when the briefing room is current again with a mission loaded. A current
// branch of 0 means the campaign is over: it is ended and the player goes to the operations room.
bool ContinueCampaign() {
    if (!g_pCampaign) return false;
    if (g_pCampaign->GetCurrentBranch(0) == 0) {
        EndOfflineCampaign();
        if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("operations");
        return false;
    }
    // Committed before the room is entered again, because the mission to brief is looked up from
    // the campaign's current branch.
    g_pCampaign->CommitNextBranch(true);
    CloseRoadDebrief();
    // Copied now, since entering the room again may replace the mission and g_pMissionCore with
    // it.
    const int32_t oldRole = g_pMissionCore ? g_pMissionCore->missionRole : 0;
    // The next branch's mission, briefed by entering the room again (the campaign stays).
    if (CBaseRoom* room = g_pOfflineRoom) {
        // g_ReturningFromFlight is 0 by now, so this entry looks for a lost aviator instead of
        // booking a flight; that result is used for the promotion below.
        room->Leave();
        room->Enter();
    }
    // The entry may have loaded no mission or ended in another room; then neither promotion nor
    // status is shown.
    if (!g_pMissionCore || g_pCurrentRoom != CBaseRoom::FindRoom("briefing")) return false;
    if (CampaignShowsPromotion(g_RoadLostAviator >= 0, oldRole, g_pMissionCore->missionRole))
        ShowClosing({"promoteX.dib", 1});
    if (g_RoadScreens.showCampaignStatus && g_pMission) {
        std::string missionText, ordersText;
        ComposeCampaignStatus(*g_pCampaign, *g_pMission, g_pMissionCore->currentVariation, &missionText, &ordersText);
        g_RoadScreens.showCampaignStatus(missionText, ordersText);
    }
    return true;
}

// The pending branch is not committed here. Only a campaign whose current branch is 0 is ended;
// otherwise it stays loaded.
void LeaveDebriefForOperations() {
    CloseRoadDebrief();
    if (g_pCampaign && g_pCampaign->GetCurrentBranch(0) == 0) EndOfflineCampaign();
    if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("operations");
}

// Drops the uncommitted result first, so the end of war and the end flags are read from the kept
// state. The closing is chosen and shown while the campaign still exists, and freeing it comes
// last.
void EndOfflineCampaign() {
    if (!g_pCampaign) return;
    g_pCampaign->CommitNextBranch(false);
    const uint16_t branch = g_pCampaign->GetCurrentBranch(0);
    ShowClosing(ChooseCampaignClosing(g_pCampaign->IsEndOfWar() != 0, g_TheaterIndex, g_CampaignDeathFlag != 0,
                                      g_pCampaign->GetBranchEndFlags(branch)));
    FreeOfflineCampaign();
}
