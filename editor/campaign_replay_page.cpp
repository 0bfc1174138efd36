/*
 * Shows which outcomes lead to a replay and edits what limits the replays. BuildReplayText derives
 * the outcomes from the branch's links, and LoadData uses its text to decide which controls are
 * enabled. The limit is held in m_limit until StoreData, while the bail-out branch is created and
 * cleared in the campaign at once, followed by an update of the view and a refresh of the sheet's
 * pages.
 */
#include "editor/campaign_replay_page.h"

#include "editor/campaign_next_pages.h"
#include "editor/cmp_view.h"
#include "editor/editor_globals.h"
#include "missions/campaign.h"

namespace {

const DialogResource kReplayPage{IDD_CAMPAIGN_REPLAY, "Replay", {
    {Control::Edit, IDC_REPLAY_OUTCOMES, "Outcomes requiring replay:", Style::ReadOnly | Style::MultiLine},
    {Control::Edit, IDC_REPLAY_LIMIT, "Replay limit", Style::ReadOnly},
    {Control::UpDown, IDC_REPLAY_LIMIT_SPIN, "", Style::BuddyInt},
    {Control::Static, IDC_STATIC, "until taking bail-out branch or branch of least success."},
    {Control::Edit, IDC_REPLAY_BAILOUT, "Bail-out Branch", Style::ReadOnly},
    {Control::Button, IDC_REPLAY_CREATE, "Create"},
    {Control::Button, IDC_REPLAY_EDIT, "Edit"},
    {Control::Button, IDC_REPLAY_CLEAR, "Clear"},
    {Control::CheckBox, 1257, "Keep"},
    {Control::Button, 1258, "OK"},
    {Control::Button, 1259, "Apply"},
    {Control::Button, 1260, "Cancel"},
    {Control::Button, 1261, "Help"},
}};

}  // namespace

// A larger outcome code is a worse result. The walk goes from 8 to 1 and stops at the first
// successor, since every better outcome can fall through to that one.
std::string BuildReplayText(const CCampaign& c, uint16_t branch) {
    std::string text;
    auto line = [&text](int32_t code) { text += (text.empty() ? "" : "\r\n") + CampaignOutcomeName(code); };
    // Worst first: an outcome without a successor falls through to the next worse one.
    constexpr int32_t kWorstFirst[4] = {8, 4, 2, 1};
    if (const int end = c.GetEndThreshold(branch)) {
        // Outcomes as good as the end outcome or better end the campaign.
        for (int32_t o : kWorstFirst)
            if (o > end) line(o);
        return text;
    }
    for (int32_t o : kWorstFirst) {
        // A plain or low-score link catches the whole outcome, whatever the score.
        if (c.GetLinkTarget(branch, o) || c.GetLinkTarget(branch, o + kOutcomeFallback)) break;
        // A high-score link alone leaves the low scores uncovered. With just 4 high linked, the
        // text lists 8 and 4 low, then stops.
        if (c.GetLinkTarget(branch, o + kOutcomeHighScore)) {
            line(o + kOutcomeFallback);
            break;
        }
        line(o);
    }
    return text;
}

CCampaignReplayProperties::CCampaignReplayProperties(CCampaignProperties* sheet)
    : CCampaignPage(kReplayPage, sheet, {1257, 1258, 1259, 1260, 1261}) {
    BindCommand(IDC_REPLAY_LIMIT, EN_CHANGE, &CCampaignReplayProperties::OnLimitChange);
    BindCommand(IDC_REPLAY_CREATE, BN_CLICKED, &CCampaignReplayProperties::OnCreate);
    BindCommand(IDC_REPLAY_EDIT, BN_CLICKED, &CCampaignReplayProperties::OnEdit);
    BindCommand(IDC_REPLAY_CLEAR, BN_CLICKED, &CCampaignReplayProperties::OnClear);
}

bool CCampaignReplayProperties::OnInitDialog() {
    m_limit = 0;
    // Set before the base class initialises the page, so the loaded limit meets the right range.
    CSpinButtonCtrl(this, IDC_REPLAY_LIMIT_SPIN).SetRange(1, kReplayLimitMax);
    return CCampaignPage::OnInitDialog();
}

void CCampaignReplayProperties::LoadData() {
    m_loading = true;
    const CCampaign& c = Campaign();
    m_branch = View().GetSelectedBranch();
    m_bailout = c.GetReplayBranch(m_branch);
    // A branch that names itself as its replay branch counts as having no bail-out, so Create is
    // offered instead of Edit.
    if (m_bailout == m_branch) m_bailout = 0;
    m_limit = c.GetReplayLimit(m_branch);
    m_endOutcome = c.GetEndThreshold(m_branch);
    const std::string text = BuildReplayText(c, m_branch);
    // No text means no outcome is replayed, so the limit and a new bail-out would have no use.
    const bool replays = !text.empty();
    SetDlgItemText(IDC_REPLAY_OUTCOMES, text);
    CSpinButtonCtrl(this, IDC_REPLAY_LIMIT_SPIN).SetPos(m_limit);
    SetDlgItemInt(IDC_REPLAY_LIMIT, m_limit);
    EnableDlgItem(IDC_REPLAY_LIMIT_SPIN, replays);
    SetDlgItemText(IDC_REPLAY_BAILOUT, View().GetBranchLabel(m_bailout));
    EnableDlgItem(IDC_REPLAY_CREATE, m_bailout == 0 && replays && m_endOutcome == 0);
    EnableDlgItem(IDC_REPLAY_EDIT, m_bailout != 0 && replays && m_endOutcome == 0);
    // Clear does not ask for replays: a bail-out left over after every outcome got a successor can
    // still be removed.
    EnableDlgItem(IDC_REPLAY_CLEAR, m_bailout != 0 && m_endOutcome == 0);
    m_loading = false;
}

// Only the limit waits for Apply; OnCreate and OnClear have already changed the bail-out.
void CCampaignReplayProperties::StoreData() { Campaign().SetReplayLimit(m_branch, m_limit); }

void CCampaignReplayProperties::OnLimitChange() {
    if (m_loading) return;
    const int position = CSpinButtonCtrl(this, IDC_REPLAY_LIMIT_SPIN).GetPos() & 0xFFFF;
    // Only a real change marks the page edited.
    if (position != m_limit) {
        m_limit = position;
        PageEdited();
    }
}

void CCampaignReplayProperties::OnCreate() {
    const uint16_t bail = Campaign().SetReplayBranch(m_branch, 1);
    // 0 means no branch was made, so there is nothing to show or save.
    if (bail == 0) return;
    View().AddBranchItems(bail);
    View().MarkModified();
    static_cast<CCampaignProperties*>(GetOwner())->RefreshPages();
}

void CCampaignReplayProperties::OnEdit() {
    if (m_bailout) View().SelectChildBranch(m_bailout);
}

void CCampaignReplayProperties::OnClear() {
    if (m_bailout == 0 || !AskAreYouSure()) return;
    // Copied first because LoadData overwrites m_bailout, and the view needs the number after the
    // campaign has dropped the branch.
    const uint16_t bail = m_bailout;
    Campaign().RemoveReplayBranch(m_branch);
    View().RemoveChildItem(bail);
    View().MarkModified();
    static_cast<CCampaignProperties*>(GetOwner())->RefreshPages();
}
