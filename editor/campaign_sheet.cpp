/*
 * Runs the property sheet of a campaign window and the page that edits the campaign's texts and
 * flags. The page works on its own copies: LoadData fills them and the controls, the control
 * handlers change the copies and report the edit, and StoreData writes them to the campaign. The
 * campaign is reached through the sheet that owns the page and the view behind it. The length and
 * problem figures take another path: a recursive walk over the stored links from branches 1 to 3,
 * run when the page becomes active.
 */
#include "editor/campaign_sheet.h"

#include <algorithm>
#include <vector>

#include "editor/campaign_branch_page.h"
#include "editor/campaign_next_pages.h"
#include "editor/campaign_replay_page.h"
#include "editor/cmp_doc.h"
#include "editor/cmp_view.h"
#include "editor/editor_globals.h"
#include "missions/campaign.h"

namespace {

const DialogResource kGeneralPage{IDD_CAMPAIGN_GENERAL, "General", {
    {Control::Edit, IDC_CAMPAIGN_TITLE, "Campaign Title"},
    {Control::Edit, IDC_CAMPAIGN_DESCRIPTION, "Campaign Description"},
    {Control::Edit, IDC_CAMPAIGN_SHORTEST, "Length:", Style::ReadOnly},
    {Control::Edit, IDC_CAMPAIGN_LONGEST, "to", Style::ReadOnly},
    {Control::Static, IDC_STATIC, "missions"},
    {Control::Edit, IDC_CAMPAIGN_NO_MISSION, "Branches with no associated mission file:", Style::ReadOnly},
    {Control::Edit, IDC_CAMPAIGN_NO_BRANCHES, "Branches with no branches:", Style::ReadOnly},
    {Control::CheckBox, IDC_CAMPAIGN_END_OF_WAR, "End of campaign is end of war"},
    {Control::CheckBox, IDC_CAMPAIGN_ENCRYPT, "Encrypt"},
    {Control::CheckBox, 1248, "Keep"},
    {Control::Button, 1247, "OK"},
    {Control::Button, 1249, "Apply"},
    {Control::Button, 1250, "Cancel"},
    {Control::Button, 1251, "Help"},
}};

// One branch of the statistics walk at depth d; a branch already on the walk's path is not
// walked again.
void CountBranchProblems(const CCampaign& c, int depth, uint16_t branch, CampaignStatistics& s,
                         std::vector<uint8_t>& onPath) {
    // A link to a missing branch or back onto the path adds nothing to the figures, not even a
    // length. The mark is cleared on the way out, so a branch reached by two ways is walked and
    // counted on both.
    if (!c.HasBranch(branch) || onPath[branch]) return;
    if (c.GetBranchMissionFile(branch).empty()) ++s.noMission;
    std::vector<uint16_t> next;
    for (int32_t code : kCampaignOutcomeOrder)
        if (const uint16_t n = c.GetLinkTarget(branch, code)) next.push_back(n);
    const bool ends = c.GetEndThreshold(branch) != 0;
    if (!ends && next.empty()) ++s.noBranches;
    // A nonzero end threshold closes the way here even when links follow. Leaving branches 2 and 3
    // aside, with 1 leading to 4 and 6, 4 leading to 5, an end at 6 and no links from 5, the ends
    // lie at depths 3 and 2: longest is 3 and shortest 2.
    if (ends || next.empty()) {
        s.shortest = std::min(s.shortest, depth);
        s.longest = std::max(s.longest, depth);
        return;
    }
    // Added after the end test, so a bail-out branch alone does not keep a branch from counting as
    // an end.
    const uint16_t bail = c.GetReplayBranch(branch);
    if (bail != 0 && bail != branch) next.push_back(bail);
    onPath[branch] = 1;
    for (uint16_t n : next) CountBranchProblems(c, depth + 1, n, s, onPath);
    onPath[branch] = 0;
}

}  // namespace

CampaignStatistics CountCampaignStatistics(const CCampaign& campaign) {
    CampaignStatistics s;
    // One mark for each possible 16-bit id, so a branch id can index it without a range check.
    std::vector<uint8_t> onPath(0x10000, 0);
    // Depth starts at 1 because the start branch itself counts as a mission. With none of the
    // three present, shortest stays 32767 and longest 0.
    for (uint16_t b = 1; b <= 3; ++b) CountBranchProblems(campaign, 1, b, s, onPath);
    return s;
}

// ---- CCampaignProperties ----

CCampaignProperties::CCampaignProperties(CCmpView* view)
    : CEditorSheet(11800, static_cast<CWnd*>(view), kSheetCampaign, 11801), m_pCampaignView(view) {
    // The strings must be registered before EditorString looks up the title.
    RegisterCampaignEditorStrings();
    SetWindowText(EditorString(11800));
}

std::vector<CEditorPage*> CCampaignProperties::MakePages() {
    return {new CCampaignGeneralProperties(this), new CCampaignBranchProperties(this),
            new CCampaignNextProperties(this), new CCampaignScoreProperties(this),
            new CCampaignReplayProperties(this)};
}

// The label is built from the branch's links, mission file, variation and name, which an apply may
// have changed. The call also updates the sheet's pages.
void CCampaignProperties::AfterApply() { m_pCampaignView->RefreshSelectedLabel(); }

void CCampaignProperties::MarkDocumentModified() { m_pCampaignView->MarkModified(); }

// ---- CCampaignPage ----

CCampaignPage::CCampaignPage(const DialogResource& resource, CCampaignProperties* sheet, EditorPageButtons buttons)
    : CEditorPage(resource, sheet, buttons) {}

// The cast holds because the constructor accepts no other kind of owner than a
// CCampaignProperties.
CCmpView& CCampaignPage::View() const {
    return *static_cast<CCampaignProperties*>(GetOwner())->GetCampaignView();
}

CCampaign& CCampaignPage::Campaign() const { return View().Campaign(); }

// ---- General page ----

CCampaignGeneralProperties::CCampaignGeneralProperties(CCampaignProperties* sheet)
    : CCampaignPage(kGeneralPage, sheet, {1248, 1247, 1249, 1250, 1251}) {
    BindCommand(IDC_CAMPAIGN_TITLE, EN_CHANGE, &CCampaignGeneralProperties::OnTitleChange);
    BindCommand(IDC_CAMPAIGN_DESCRIPTION, EN_CHANGE, &CCampaignGeneralProperties::OnDescriptionChange);
    BindCommand(IDC_CAMPAIGN_END_OF_WAR, BN_CLICKED, &CCampaignGeneralProperties::OnEndOfWar);
    BindCommand(IDC_CAMPAIGN_ENCRYPT, BN_CLICKED, &CCampaignGeneralProperties::OnEncrypt);
}

void CCampaignGeneralProperties::LoadData() {
    const CCampaign& c = Campaign();
    // The limits hold for typing: a longer text from the file is shown and kept whole.
    m_title = c.GetTitle();
    m_description = c.GetDescription();
    m_endOfWar = c.IsEndOfWar() != 0;
    m_encrypt = c.IsEnciphered();
    CEdit(this, IDC_CAMPAIGN_TITLE).LimitText(kCampaignTitleLimit);
    CEdit(this, IDC_CAMPAIGN_DESCRIPTION).LimitText(kCampaignDescriptionLimit);
    SetDlgItemText(IDC_CAMPAIGN_TITLE, m_title);
    SetDlgItemText(IDC_CAMPAIGN_DESCRIPTION, m_description);
    CheckDlgButton(IDC_CAMPAIGN_END_OF_WAR, m_endOfWar ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CAMPAIGN_ENCRYPT, m_encrypt ? BST_CHECKED : BST_UNCHECKED);
}

void CCampaignGeneralProperties::StoreData() {
    CCampaign& c = Campaign();
    c.SetTitle(m_title);
    c.SetDescription(m_description);
    c.SetEndOfWar(m_endOfWar);
    // A key is kept while the box stays on: a new one only when encryption is switched on.
    if (m_encrypt != c.IsEnciphered()) c.SetCipherKey(m_encrypt);
}

bool CCampaignGeneralProperties::OnSetActive() {
    CCampaignPage::OnSetActive();
    ShowStatistics();
    return true;
}

void CCampaignGeneralProperties::ShowStatistics() {
    if (!IsInitialised()) return;
    // Counted from the campaign itself, so edits still pending on a page are not in the figures.
    m_statistics = CountCampaignStatistics(Campaign());
    SetDlgItemInt(IDC_CAMPAIGN_SHORTEST, m_statistics.shortest);
    SetDlgItemInt(IDC_CAMPAIGN_LONGEST, m_statistics.longest);
    SetDlgItemInt(IDC_CAMPAIGN_NO_MISSION, m_statistics.noMission);
    SetDlgItemInt(IDC_CAMPAIGN_NO_BRANCHES, m_statistics.noBranches);
}

void CCampaignGeneralProperties::OnTitleChange() {
    m_title = GetDlgItemText(IDC_CAMPAIGN_TITLE);
    PageEdited();
}

void CCampaignGeneralProperties::OnDescriptionChange() {
    m_description = GetDlgItemText(IDC_CAMPAIGN_DESCRIPTION);
    PageEdited();
}

void CCampaignGeneralProperties::OnEndOfWar() {
    m_endOfWar = IsDlgButtonChecked(IDC_CAMPAIGN_END_OF_WAR) == BST_CHECKED;
    PageEdited();
}

void CCampaignGeneralProperties::OnEncrypt() {
    // Flips the copy instead of reading the box, so the two must start out equal; LoadData sets
    // the box from m_encrypt for that.
    m_encrypt = !m_encrypt;
    PageEdited();
}
