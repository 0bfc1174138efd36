#include "editor/editor_sheets.h"

#include "editor/editor_globals.h"
#include "editor/mission_countryside_page.h"
#include "editor/mission_general_page.h"
#include "editor/mission_groups_page.h"
#include "editor/mission_host_pages.h"
#include "editor/mission_scoring_page.h"
#include "editor/mission_speech_page.h"
#include "editor/mission_text_pages.h"
#include "editor/msn_view.h"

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

void CWaypointProperties::UpdateAll(int mode) {
    if (!IsOpen()) return;
    if (mode == 0) PromptApply();
    if (mode == 0 || mode == 1) ReadPages();
}
