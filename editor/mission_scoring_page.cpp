/*
 * Lists the mission's objectives under three priority headings and leads from a line to the group
 * or waypoint behind it. LoadData walks the priorities from primary to incidental and, within
 * each, the plans of all groups in the view's current variation. AddObjectiveRow adds a line of
 * text and its entry in m_links together, so a list index is also an index into m_links. OnGoTo
 * uses that entry to select in the view and open the matching properties; the page stores nothing
 * in the mission.
 */
#include "editor/mission_scoring_page.h"

#include <mutex>

#include "core/message_format.h"
#include "editor/msn_view.h"
#include "missions/mission.h"
#include "missions/mission_objectives.h"
#include "platform/base/string_table.h"

namespace {

const DialogResource kScoringPage{IDD_MISSION_SCORING, "Scoring", {
    {Control::ListBox, IDC_SCORING_LIST, ""},
    {Control::Button, IDC_SCORING_GOTO, "Go to"},
    {Control::CheckBox, 1045, "Keep"},
    {Control::Button, 1046, "OK"},
    {Control::Button, 1047, "Apply"},
    {Control::Button, 1048, "Cancel"},
    {Control::Button, 1049, "Help"},
}};

const platform::StringResource kScoringStrings[] = {
    {20418, "PRIMARY OBJECTIVES:"},
    {20419, "SECONDARY OBJECTIVES:"},
    {20420, "INCIDENTAL:"},
    {20421, " None."},
    {20422, " %s is resupplied by %s."},
    {20423, " %s is captured by %s."},
    {20424, " %s is destroyed by %s."},
    {20425, " %s is not destroyed by %s."},
    {20426, " %s lands."},
    {20427, " %s does not land."},
    {20428, " %s reaches waypoint %d."},
    {20429, " %s misses waypoint %d."},
    {20430, " %s is killed."},
    {20431, " %s survives."},
    {20448, " %s is not resupplied by %s."},
    {20449, " %s is not captured by %s."},
};

std::string ScoringText(unsigned id) {
    static std::once_flag once;
    // The default texts are registered once per run, before the first lookup, however often the
    // page is opened.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kScoringStrings); });
    return LoadString(id);
}

constexpr unsigned kHeading[3] = {20420, 20419, 20418};  // by priority

// Whether a group fights on the player's side; the player's group is group 0 when the
// mission names none of its groups.
bool IsFriendly(const MissionCore& core, int group) {
    int player = core.playerGroup;
    if (player < 0 || player >= core.groupCount) player = 0;
    return core.groups[static_cast<size_t>(group)].side == core.groups[static_cast<size_t>(player)].side;
}

}  // namespace

CMissionScoringProperties::CMissionScoringProperties(CEditorSheet* sheet)
    : CEditorPage(kScoringPage, sheet, {1045, 1046, 1047, 1048, 1049}) {
    BindCommand(IDC_SCORING_GOTO, BN_CLICKED, &CMissionScoringProperties::OnGoTo);
    BindCommand(IDC_SCORING_LIST, LBN_DBLCLK, &CMissionScoringProperties::OnObjectiveDblClk);
    BindCommand(IDC_SCORING_LIST, LBN_SELCHANGE, &CMissionScoringProperties::OnObjectiveSelChange);
}

// The arguments choose the kind of line. A negative group gives a heading for 0..2 and " None."
// otherwise; then target 0 or 1 wins over any waypoint. A waypoint of 100 or more means a landing
// at that number less 100, so 104 links to waypoint 4, and with neither target nor waypoint the
// line is about survival.
void CMissionScoringProperties::AddObjectiveRow(int group, int target, int waypoint, int heading) {
    const CMission& m = *GetMission();
    std::string text;
    ObjectiveLink link;
    if (group < 0) {
        text = ScoringText(heading >= 0 && heading <= 2 ? kHeading[heading] : 20421);
    } else {
        const MissionCore& core = *m.GetCore();
        const bool friendly = IsFriendly(core, group);
        const std::string name = m.GetGroupName(group);
        link.group = group;
        if (target == 0 || target == 1) {
            const GroupPlan* plan = core.Plan(group, m_variation);
            const int32_t bits = plan ? plan->groupBits : 0;
            // Each objective is worded as the player's side wants it: a friendly group's target is
            // destroyed, another side's is not. Bit 2 is tested before bit 4, so resupply wins if
            // both are set, and a group without a plan gets the "destroyed" wording.
            const unsigned id = (bits & 2) ? (friendly ? 20422 : 20448)
                              : (bits & 4) ? (friendly ? 20423 : 20449)
                                           : (friendly ? 20424 : 20425);
            text = FormatPrintf(ScoringText(id), {ObjectiveTargetName(m, group, m_variation, target), name});
            link.target = target;
        } else if (waypoint >= 100) {
            text = FormatPrintf(ScoringText(friendly ? 20426 : 20427), {name});
            link.waypoint = waypoint - 100;
        } else if (waypoint >= 0) {
            text = FormatPrintf(ScoringText(friendly ? 20428 : 20429), {name, int64_t{waypoint}});
            link.waypoint = waypoint;
        } else {
            text = FormatPrintf(ScoringText(friendly ? 20431 : 20430), {name});
        }
    }
    CListBox(this, IDC_SCORING_LIST).AddString(text);
    // Headings and " None." lines get a link too; without one, every later line would lead to the
    // wrong objective.
    m_links.push_back(link);
}

void CMissionScoringProperties::LoadData() {
    const CMission& m = *GetMission();
    const MissionCore& core = *m.GetCore();
    // Set before any line is added, because AddObjectiveRow reads the plans of this variation.
    m_variation = GetOwner()->GetView()->GetCurrentVariation();
    m_links.clear();
    CListBox(this, IDC_SCORING_LIST).ResetContent();
    EnableDlgItem(IDC_SCORING_GOTO, false);
    for (int p = 2; p >= 0; --p) {
        AddObjectiveRow(-1, -1, -1, p);
        // The count just after the heading; if it is unchanged after all groups, the section is
        // empty and gets its " None." line.
        const size_t heading = m_links.size();
        // In an online briefing no group is visited, so all three sections read " None.".
        for (int g = 0; g < core.groupCount && !m.IsOnlineBriefing(); ++g) {
            const GroupPlan* plan = core.Plan(g, m_variation);
            if (!plan) continue;
            if (SurvivalPriority(*plan) == p) AddObjectiveRow(g, -1, -1, 0);
            // Starts at waypoint 1 and stops at the first one that is not scored.
            for (int w = 1; IsScoredWaypoint(*plan, w); ++w) {
                if (plan->waypoints[static_cast<size_t>(w)].priority == p) AddObjectiveRow(g, -1, w, 0);
                // Each target once, after the waypoint whose attack scores it.
                for (int t = 0; t < 2; ++t)
                    if (TargetApproach(*plan, t) == w && TargetWord(t == 0 ? plan->primary : plan->secondary, 5) == p)
                        AddObjectiveRow(g, t, -1, 0);
            }
            for (int t = 0; t < 2; ++t) {
                const int at = TargetApproach(*plan, t);
                // Catches targets whose approach waypoint the loop above did not cover. The test
                // excludes scored waypoints, so a target is not listed twice; a negative approach
                // lists nothing.
                if (at >= 0 && !IsScoredWaypoint(*plan, at) &&
                    TargetWord(t == 0 ? plan->primary : plan->secondary, 5) == p)
                    AddObjectiveRow(g, t, -1, 0);
            }
            // The landing is passed as 100 plus the last waypoint's index, 104 for five waypoints.
            // Without the count test, an empty plan would give 99, which AddObjectiveRow reads as
            // an ordinary waypoint.
            if (plan->waypointCount > 0 && LandingPriority(*plan) == p)
                AddObjectiveRow(g, -1, 100 + plan->waypointCount - 1, 0);
        }
        if (m_links.size() == heading) AddObjectiveRow(-1, -1, -1, -1);
    }
}

void CMissionScoringProperties::OnObjectiveSelChange() {
    const int line = CListBox(this, IDC_SCORING_LIST).GetCurSel();
    // Headings and " None." lines have no group, so "Go to" stays disabled on them.
    EnableDlgItem(IDC_SCORING_GOTO, line >= 0 && static_cast<size_t>(line) < m_links.size() &&
                                        m_links[static_cast<size_t>(line)].group >= 0);
}

void CMissionScoringProperties::OnObjectiveDblClk() { OnGoTo(); }

void CMissionScoringProperties::OnGoTo() {
    const int line = CListBox(this, IDC_SCORING_LIST).GetCurSel();
    if (line < 0 || static_cast<size_t>(line) >= m_links.size()) return;
    // Taken as a copy, so it stays valid even if selecting in the view rebuilds m_links.
    const ObjectiveLink link = m_links[static_cast<size_t>(line)];
    // A double click can arrive here from a heading, which the disabled button alone would not
    // prevent.
    if (link.group < 0) {
        EnableDlgItem(IDC_SCORING_GOTO, false);
        return;
    }
    EnableDlgItem(IDC_SCORING_GOTO, true);
    CMsnView* view = GetOwner()->GetView();
    // The group is selected before the waypoint, since a waypoint number counts within its group.
    if (view->GetCurrentGroup() != link.group) view->SelectGroup(link.group);
    // Waypoint and landing lines open the waypoint; target and survival lines open the group.
    if (link.target < 0 && link.waypoint >= 0) {
        if (view->GetCurrentWaypoint() != link.waypoint) view->SelectWaypoint(link.waypoint);
        view->ShowWaypointProperties();
    } else {
        view->ShowGroupProperties();
    }
}
