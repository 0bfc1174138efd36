/*
 * Supplies the pages of the three sheets and decides how the group and waypoint sheets refresh.
 * MakePages allocates the pages in list order and hands them to CEditorSheet, each with the sheet
 * as its owner. The group and waypoint sheets cancel themselves when the view has no current
 * group, since their pages read and write that group. The waypoint sheet also settles pending
 * edits before its pages read again in mode 0.
 */
#include "editor/editor_sheets.h"

#include "editor/editor_globals.h"
#include "editor/group_pages.h"
#include "editor/mission_countryside_page.h"
#include "editor/mission_general_page.h"
#include "editor/mission_groups_page.h"
#include "editor/mission_host_pages.h"
#include "editor/mission_scoring_page.h"
#include "editor/mission_speech_page.h"
#include "editor/mission_text_pages.h"
#include "editor/msn_view.h"
#include "editor/waypoint_pages.h"

CMissionProperties::CMissionProperties(CMsnView* view)
    : CEditorSheet(kStrMissionSheet, view, kSheetMission, kStrMissionPrompt) {}

std::vector<CEditorPage*> CMissionProperties::MakePages() {
    return {new CMissionGeneralProperties(this), new CMissionTextProperties(this), new CMissionBriefingProperties(this),
            new CMissionGroupProperties(this), new CMissionCountrysideProperties(this),
            new CMissionScoringProperties(this), new CMissionFeedbackProperties(this),
            // The mission's own host settings and scenario limits, after the seven pages.
            new CMissionAdvancedProperties(this), new CMissionCustomProperties(this),
            new CMissionRangeProperties(this)};
}

CGroupProperties::CGroupProperties(CMsnView* view)
    : CEditorSheet(kStrGroupSheet, view, kSheetGroup, kStrGroupPrompt) {}

std::vector<CEditorPage*> CGroupProperties::MakePages() {
    return {new CGroupGeneralProperties(this), new CGroupCrewProperties(this), new CGroupStartProperties(this),
            new CGroupFlightplanProperties(this), new CGroupTargetProperties(this), new CGroupEndProperties(this)};
}

void CGroupProperties::UpdateAll() {
    if (!IsOpen()) return;
    if (GetView() && GetView()->GetCurrentGroup() < 0) {
        OnSheetCancel();
        return;
    }
    CEditorSheet::UpdateAll();
}

CWaypointProperties::CWaypointProperties(CMsnView* view)
    : CEditorSheet(kStrWaypointSheet, view, kSheetWaypoint, kStrWaypointPrompt) {}

std::vector<CEditorPage*> CWaypointProperties::MakePages() {
    auto* general = new CWaypointGeneralProperties(this);
    // The details page takes the general page's pointer, so general is created first. It must also
    // stay first in the list: UpdateAll casts Pages()[0] to it without a check.
    return {general, new CWaypointDetailsProperties(this, general)};
}

void CWaypointProperties::UpdateAll(int mode) {
    if (!IsOpen()) return;
    if (GetView() && GetView()->GetCurrentGroup() < 0) {
        OnSheetCancel();
        return;
    }
    if (mode == 0) {
        // Edits the user kept are in the mission now, dropped ones only in the page's copy:
        // either way the copy is read again.
        const bool pending = SetModified(-1);
        // The pending state is taken before this call, because afterwards the edits are settled
        // and it would no longer tell whether there had been any.
        PromptApply();
        if (pending && !Pages().empty()) static_cast<CWaypointGeneralProperties*>(Pages()[0])->LoadFlightPlan();
    }
    if (mode == 0 || mode == 1) ReadPages();
}
