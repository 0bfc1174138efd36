// The Scoring page of the mission sheet: the objectives the mission is scored on, primary
// first, then secondary, then incidental, each told from the player's side, as the game's
// score table and debriefing take them from the groups' plans. Go to opens the group or
// waypoint an objective comes from. The page edits nothing.
#pragma once

#include <vector>

#include "editor/pinup_sheet.h"

inline constexpr int IDD_MISSION_SCORING = 137;
inline constexpr int IDC_SCORING_LIST = 1105;
inline constexpr int IDC_SCORING_GOTO = 1106;

// Where a line of the list leads: group -1 for a heading or " None."; waypoint -1 when
// none; target -1 none, 0 primary, 1 secondary.
struct ObjectiveLink {
    int group = -1;
    int waypoint = -1;
    int target = -1;
};

class CMissionScoringProperties : public CEditorPage {
public:
    explicit CMissionScoringProperties(CEditorSheet* sheet);

    const std::vector<ObjectiveLink>& Links() const { return m_links; }
    // Appends one line: group -1 makes the heading of priority `heading` (2, 1, 0) or, for
    // any other value, the " None." line; otherwise a target of 0 or 1 a target line, a
    // waypoint of 100 or more the landing at waypoint - 100, one of 0 or more a waypoint
    // line, and -1 for both the group's own line.
    void AddObjectiveRow(int group, int target, int waypoint, int heading);

protected:
    void LoadData() override;

private:
    void OnGoTo();
    void OnObjectiveDblClk();
    void OnObjectiveSelChange();

    int m_variation = 0;
    std::vector<ObjectiveLink> m_links;
};
