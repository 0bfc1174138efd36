/*
 * Edits one campaign branch through a working copy. LoadData reads the selected branch into the
 * members and the controls, the command handlers change the members and call PageEdited, and
 * StoreData writes them back to the campaign. Removing the successors of a last mission also waits
 * for StoreData. The m_loading flag is shared state: while it is set, the text handlers ignore
 * changes the page makes to its own controls. The mission list and the variation count come from
 * files in the campaign's mission folder, so both stay empty while the campaign has no path.
 */
#include "editor/campaign_branch_page.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "editor/cmp_doc.h"
#include "editor/cmp_view.h"
#include "editor/editor_globals.h"
#include "missions/campaign.h"
#include "missions/mission.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace {

// The variation edit is read-only, so the spin beside it is how the user changes the number.
const DialogResource kBranchPage{IDD_CAMPAIGN_BRANCH, "Selected Branch", {
    {Control::Edit, IDC_BRANCH_COMMENT, "Branch Comment"},
    {Control::DropList, IDC_BRANCH_MISSION, "Mission"},
    {Control::Edit, IDC_BRANCH_VARIATION, "Variation", Style::ReadOnly},
    {Control::UpDown, IDC_BRANCH_VARIATION_SPIN, "", Style::BuddyInt},
    {Control::Button, IDC_BRANCH_OPEN_MISSION, "Open Mission"},
    {Control::Button, IDC_BRANCH_IMPORT, "Import Mission File"},
    {Control::Button, IDC_BRANCH_EDIT_PARENT, "Edit Parent"},
    // Keep stands above the group box: the box frames everything up to the closing buttons.
    {Control::CheckBox, 1262, "Keep"},
    {Control::GroupBox, IDC_STATIC, "End of campaign"},
    {Control::CheckBox, IDC_BRANCH_LAST_MISSION, "Last mission of branch if"},
    {Control::RadioButton, IDC_BRANCH_END_OUTSTANDING, "Outstanding", Style::Group},
    {Control::RadioButton, IDC_BRANCH_END_SUCCESS, "Success"},
    {Control::RadioButton, IDC_BRANCH_END_MIXED, "Not a complete success"},
    {Control::RadioButton, IDC_BRANCH_END_FAILURE, "Failure"},
    {Control::CheckBox, IDC_BRANCH_HEROIC, "Heroic farewell"},
    {Control::Button, 1263, "OK"},
    {Control::Button, 1264, "Apply"},
    {Control::Button, 1265, "Cancel"},
    {Control::Button, 1266, "Help"},
}};

// Runs parallel to kEndOutcomes: the radio at an index stands for the outcome at the same index,
// so reorder both together.
constexpr int kEndRadios[4] = {IDC_BRANCH_END_OUTSTANDING, IDC_BRANCH_END_SUCCESS, IDC_BRANCH_END_MIXED,
                               IDC_BRANCH_END_FAILURE};
constexpr int kEndOutcomes[4] = {1, 2, 4, 8};

CampaignMissionOpener g_missionOpener;

// A bail-out branch counts as a successor too, because StoreData removes it along with the links
// when the branch becomes a last mission.
bool HasAnySuccessor(const CCampaign& c, uint16_t branch) {
    for (int32_t code : kCampaignOutcomeOrder)
        if (c.GetLinkTarget(branch, code)) return true;
    return c.GetReplayBranch(branch) != 0;
}

}  // namespace

// An empty opener is allowed: OnOpenMission then does nothing.
void SetCampaignMissionOpener(CampaignMissionOpener opener) { g_missionOpener = std::move(opener); }

CCampaignBranchProperties::CCampaignBranchProperties(CCampaignProperties* sheet)
    : CCampaignPage(kBranchPage, sheet, {1262, 1263, 1264, 1265, 1266}) {
    BindCommand(IDC_BRANCH_COMMENT, EN_CHANGE, &CCampaignBranchProperties::OnCommentChange);
    BindCommand(IDC_BRANCH_MISSION, CBN_SELCHANGE, &CCampaignBranchProperties::OnMissionChange);
    BindCommand(IDC_BRANCH_VARIATION, EN_CHANGE, &CCampaignBranchProperties::OnVariationChange);
    BindCommand(IDC_BRANCH_LAST_MISSION, BN_CLICKED, &CCampaignBranchProperties::OnLastMission);
    // The range form needs the four radio ids to stay consecutive, 1307 to 1310; the handler gets
    // the id that was clicked.
    BindCommandRange(IDC_BRANCH_END_OUTSTANDING, IDC_BRANCH_END_FAILURE, BN_CLICKED,
                     &CCampaignBranchProperties::OnEndOutcome);
    BindCommand(IDC_BRANCH_HEROIC, BN_CLICKED, &CCampaignBranchProperties::OnHeroic);
    BindCommand(IDC_BRANCH_OPEN_MISSION, BN_CLICKED, &CCampaignBranchProperties::OnOpenMission);
    BindCommand(IDC_BRANCH_EDIT_PARENT, BN_CLICKED, &CCampaignBranchProperties::OnEditParent);
    BindCommand(IDC_BRANCH_IMPORT, BN_CLICKED, &CCampaignBranchProperties::OnImport);
}

// The members are filled before the helpers run, because FillMissionList selects by m_missionFile,
// UpdateVariationSpin checks m_variation and UpdateEndControls reads m_endOutcome and m_heroic.
void CCampaignBranchProperties::LoadData() {
    m_loading = true;
    // The campaign's folder, by the rule the game's campaign rooms read it with (taken anew:
    // a new campaign has one from its first save on).
    const std::string path = View().GetCmpDoc()->GetKeptPath();
    // An empty folder name is the sign for "not saved yet"; FillMissionList and
    // UpdateVariationSpin test for it before they touch the disk.
    m_missionDir = path.empty() ? std::string() : CampaignMissionDir(path) + "/";
    const CCampaign& c = Campaign();
    m_branch = View().GetSelectedBranch();
    m_missionFile = c.GetBranchMissionFile(m_branch);
    m_missionTitle = c.GetBranchMissionTitle(m_branch);
    // Zero-based here and in the campaign, one-based on the page. A negative stored value becomes
    // 0, the first variation.
    m_variation = std::max(0, c.GetBranchVariation(m_branch));
    m_comment = c.GetBranchName(m_branch);  // the limit holds for typing
    m_endOutcome = c.GetEndThreshold(m_branch);
    // Only an exact match counts as heroic; other flag values read as false, and StoreData then
    // writes 0x100 in their place.
    m_heroic = c.GetBranchEndFlags(m_branch) == kBranchHeroEnding;
    FillMissionList();
    UpdateVariationSpin();
    CheckDlgButton(IDC_BRANCH_LAST_MISSION, m_endOutcome ? BST_CHECKED : BST_UNCHECKED);
    UpdateEndControls();
    CEdit(this, IDC_BRANCH_COMMENT).LimitText(kBranchCommentLimit);
    SetDlgItemText(IDC_BRANCH_COMMENT, m_comment);
    EnableDlgItem(IDC_BRANCH_OPEN_MISSION, !m_missionFile.empty());
    EnableDlgItem(IDC_BRANCH_EDIT_PARENT, View().HasParentBranch());
    m_loading = false;
}

// Writes the whole working copy, then prunes the tree if the branch now ends the campaign. With an
// end outcome of 0 the successors are left alone.
void CCampaignBranchProperties::StoreData() {
    CCampaign& c = Campaign();
    c.SetBranchMissionFile(m_branch, m_missionFile);
    c.SetBranchMissionTitle(m_branch, m_missionTitle);
    c.SetBranchVariation(m_branch, m_variation);
    c.SetBranchName(m_branch, m_comment);
    c.SetEndThreshold(m_branch, m_endOutcome);
    c.SetBranchEndFlags(m_branch, m_heroic ? kBranchHeroEnding : 0x100);
    if (m_endOutcome == 0) return;
    // A last mission has no successors: they go with everything below them.
    for (int32_t code : kCampaignOutcomeOrder) {
        // The target is read before the link goes, since the view still needs its number to remove
        // the item.
        if (const uint16_t next = c.GetLinkTarget(m_branch, code)) {
            c.RemoveLink(m_branch, code);
            View().RemoveChildItem(next);
        }
    }
    if (const uint16_t bail = c.GetReplayBranch(m_branch)) {
        c.RemoveReplayBranch(m_branch);
        View().RemoveChildItem(bail);
    }
}

// Rebuilds the list from the folder. The list lines and m_missionFiles must keep the same order,
// because OnMissionChange uses the line number as an index into the vector.
void CCampaignBranchProperties::FillMissionList() {
    m_missionFiles.clear();
    CComboBox list(this, IDC_BRANCH_MISSION);
    list.ResetContent();
    if (!m_missionDir.empty()) {
        // The error_code overloads keep a missing or unreadable folder from throwing; the loop
        // then does not run and the list stays empty.
        std::error_code ec;
        for (std::filesystem::directory_iterator it(platform::ToHostPath(m_missionDir), ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The length test keeps the substr start in range and also drops a file named just
            // ".msn".
            if (it->is_regular_file(ec) && name.size() > 4 &&
                platform::EqualNoCase(name.substr(name.size() - 4), ".msn"))
                m_missionFiles.push_back(name);
        }
        // The order the folder gives is the file system's; sorted, the list reads the same on
        // every machine.
        std::sort(m_missionFiles.begin(), m_missionFiles.end());
    }
    // The match ignores case, and the first one wins. If the branch's file is not in the folder,
    // -1 leaves the list without a selection while m_missionFile keeps its name.
    int selected = -1;
    for (size_t i = 0; i < m_missionFiles.size(); ++i) {
        list.AddString(m_missionFiles[i]);
        if (selected < 0 && platform::EqualNoCase(m_missionFiles[i], m_missionFile)) selected = static_cast<int>(i);
    }
    list.SetCurSel(selected);
}

// Loads the mission to learn how many variations it has, then fits m_variation and the spin to
// that count.
int CCampaignBranchProperties::UpdateVariationSpin() {
    int count = 0;
    if (!m_missionFile.empty() && !m_missionDir.empty()) {
        CMission mission;
        if (mission.Load(m_missionDir + m_missionFile, 0) == 0) count = mission.GetCore()->variationCount;
    }
    // Valid values are 0 to count - 1. With variation 2 and a mission of 2 variations, 2 >= 2
    // resets it to 0 and the page shows 1.
    if (m_variation >= count) m_variation = 0;
    CSpinButtonCtrl spin(this, IDC_BRANCH_VARIATION_SPIN);
    // The old flag is restored rather than cleared because LoadData calls this in the middle of
    // its own loading. Cleared here, the later SetDlgItemText of the comment could reach
    // OnCommentChange and mark the page edited.
    const bool was = m_loading;
    m_loading = true;
    // With a count of 0 the range is still 1 to 1, which keeps the shown position valid while the
    // spin is disabled.
    spin.SetRange(1, std::max(1, count));
    spin.SetPos(m_variation + 1);
    SetDlgItemInt(IDC_BRANCH_VARIATION, m_variation + 1);
    m_loading = was;
    EnableDlgItem(IDC_BRANCH_VARIATION_SPIN, count > 0);
    return count;
}

// Derives the radios and the heroic box from m_endOutcome. At 0 no radio matches, so all four are
// cleared and disabled.
void CCampaignBranchProperties::UpdateEndControls() {
    for (int i = 0; i < 4; ++i) {
        CheckDlgButton(kEndRadios[i], m_endOutcome == kEndOutcomes[i] ? BST_CHECKED : BST_UNCHECKED);
        EnableDlgItem(kEndRadios[i], m_endOutcome != 0);
    }
    // Only the box is cleared when a heroic ending does not apply; m_heroic keeps its value, so
    // the tick returns once the box is enabled again.
    const bool heroic = m_endOutcome != 0 && !Campaign().IsEndOfWar();
    CheckDlgButton(IDC_BRANCH_HEROIC, heroic && m_heroic ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_BRANCH_HEROIC, heroic);
}

void CCampaignBranchProperties::OnMissionChange() {
    const int index = CComboBox(this, IDC_BRANCH_MISSION).GetCurSel();
    // GetCurSel gives a negative index when no line is chosen.
    if (index < 0 || index >= static_cast<int>(m_missionFiles.size())) return;
    m_missionFile = m_missionFiles[static_cast<size_t>(index)];
    CMission mission;
    if (mission.Load(m_missionDir + m_missionFile, 0) == 0) m_missionTitle = mission.GetMissionTitle();
    // A variation number belongs to one mission, so a newly chosen mission starts at its first.
    m_variation = 0;
    UpdateVariationSpin();
    EnableDlgItem(IDC_BRANCH_OPEN_MISSION, true);
    PageEdited();
}

void CCampaignBranchProperties::OnVariationChange() {
    if (m_loading) return;
    const int position = CSpinButtonCtrl(this, IDC_BRANCH_VARIATION_SPIN).GetPos();
    // Comparing with the one-based value in use keeps a notification without a real change from
    // marking the page edited.
    if (position > 0 && position != m_variation + 1) {
        m_variation = position - 1;
        PageEdited();
    }
}

// Asks for confirmation only if there are successors to lose. Nothing is removed yet: that happens
// in StoreData.
void CCampaignBranchProperties::OnLastMission() {
    if (IsDlgButtonChecked(IDC_BRANCH_LAST_MISSION) == BST_CHECKED) {
        if (!HasAnySuccessor(Campaign(), m_branch) || AskAreYouSure()) {
            // Outcome 2, the Success radio, is the starting choice; UpdateEndControls below checks
            // it and enables the group.
            m_endOutcome = 2;
        } else {
            CheckDlgButton(IDC_BRANCH_LAST_MISSION, BST_UNCHECKED);
        }
    } else {
        m_endOutcome = 0;
    }
    UpdateEndControls();
    PageEdited();
}

void CCampaignBranchProperties::OnEndOutcome(UINT id) {
    // For example, id 1309 is at index 2 and gives outcome 4.
    for (int i = 0; i < 4; ++i)
        if (static_cast<int>(id) == kEndRadios[i]) m_endOutcome = kEndOutcomes[i];
    PageEdited();
}

void CCampaignBranchProperties::OnHeroic() {
    m_heroic = IsDlgButtonChecked(IDC_BRANCH_HEROIC) == BST_CHECKED;
    PageEdited();
}

void CCampaignBranchProperties::OnCommentChange() {
    // Without this test, LoadData filling the edit would count as typing.
    if (m_loading) return;
    m_comment = GetDlgItemText(IDC_BRANCH_COMMENT);
    PageEdited();
}

void CCampaignBranchProperties::OnOpenMission() {
    // The mission opened is the one chosen on the page, which may not have been applied to the
    // branch yet.
    if (m_missionFile.empty() || !g_missionOpener) return;
    g_missionOpener(m_missionDir + m_missionFile, m_variation);
}

void CCampaignBranchProperties::OnEditParent() { View().SelectParentBranch(); }

// Reads the folder again, so mission files put there since the last load appear. The branch's own
// values do not change, hence no PageEdited.
void CCampaignBranchProperties::OnImport() { FillMissionList(); }
