/*
 * Two pages work on the links from a branch to its successors, one link per outcome code. The Next
 * page changes the campaign at once: create and delete edit the link, update the view's tree, mark
 * the document modified and refresh the sheet's pages. The High Score page keeps four thresholds
 * in m_thresholds until StoreData, which turns plain links into high-score links or back. A
 * threshold is stored as the value of the split links, and this is how the two pages share it.
 */
#include "editor/campaign_next_pages.h"

#include <algorithm>
#include <chrono>

#include "editor/cmp_doc.h"
#include "editor/cmp_view.h"
#include "editor/editor_globals.h"
#include "missions/campaign.h"

namespace {

const DialogResource kNextPage{IDD_CAMPAIGN_NEXT, "Next", {
    {Control::ListBox, IDC_NEXT_BRANCHES, "Branches"},
    {Control::Button, IDC_NEXT_CREATE, "Create"},
    {Control::Button, IDC_NEXT_EDIT, "Edit"},
    {Control::Button, IDC_NEXT_DELETE, "Delete"},
    {Control::CheckBox, 1252, "Keep"},
    {Control::Button, 1253, "OK"},
    {Control::Button, 1254, "Apply"},
    {Control::Button, 1255, "Cancel"},
    {Control::Button, 1256, "Help"},
}};

// The edits are read-only, so the thresholds change through the spins and OnSpinStep.
const DialogResource kScorePage{IDD_CAMPAIGN_SCORE, "High Score", {
    {Control::Static, IDC_STATIC, "Points required to qualify as high score:"},
    {Control::Edit, kScoreEdits[0], "Outstanding", Style::ReadOnly},
    {Control::UpDown, kScoreSpins[0], "", Style::BuddyInt},
    {Control::Edit, kScoreEdits[1], "Success", Style::ReadOnly},
    {Control::UpDown, kScoreSpins[1], "", Style::BuddyInt},
    {Control::Edit, kScoreEdits[2], "Mixed", Style::ReadOnly},
    {Control::UpDown, kScoreSpins[2], "", Style::BuddyInt},
    {Control::Edit, kScoreEdits[3], "Failure", Style::ReadOnly},
    {Control::UpDown, kScoreSpins[3], "", Style::BuddyInt},
    {Control::Static, IDC_STATIC,
     "Set the score threshold greater than zero to enable \nhigh and low score branches for each outcome."},
    {Control::CheckBox, 1288, "Keep"},
    {Control::Button, 1289, "OK"},
    {Control::Button, 1290, "Apply"},
    {Control::Button, 1291, "Cancel"},
    {Control::Button, 1292, "Help"},
}};

// The index into this table is also the index into kScoreEdits, kScoreSpins and m_thresholds, so
// the order must stay the same in all of them.
constexpr int32_t kPlainOutcomes[4] = {1, 2, 4, 8};

}  // namespace

// The name is put together from two parts. The lowest of the bits 1, 2, 4 and 8 picks the base
// name, then a high- or low-score flag adds its suffix; a code with none of these bits has no base
// name.
std::string CampaignOutcomeName(int32_t code) {
    std::string name;
    if (code & 1) name = EditorString(11802);
    else if (code & 2) name = EditorString(11803);
    else if (code & 4) name = EditorString(11804);
    else if (code & 8) name = EditorString(11805);
    if (code & kOutcomeHighScore) name += EditorString(11806);
    else if (code & kOutcomeFallback) name += EditorString(11807);
    return name;
}

std::vector<int32_t> BuildOutcomeList(const CCampaign& c, uint16_t branch) {
    if (const int end = c.GetEndThreshold(branch)) return {end};
    std::vector<int32_t> out;
    for (int32_t o : kPlainOutcomes) {
        // One split link is enough to list both variants, so the other one shows up as a line that
        // can be created. If only outcome 2 is split, the list is 1, 2 high, 2 low, 4, 8.
        if (c.GetLinkTarget(branch, o + kOutcomeHighScore) || c.GetLinkTarget(branch, o + kOutcomeFallback)) {
            out.push_back(o + kOutcomeHighScore);
            out.push_back(o + kOutcomeFallback);
        } else {
            out.push_back(o);
        }
    }
    return out;
}

// ---- Next page ----

CCampaignNextProperties::CCampaignNextProperties(CCampaignProperties* sheet)
    : CCampaignPage(kNextPage, sheet, {1252, 1253, 1254, 1255, 1256}) {
    BindCommand(IDC_NEXT_BRANCHES, LBN_SELCHANGE, &CCampaignNextProperties::UpdateButtons);
    BindCommand(IDC_NEXT_BRANCHES, LBN_DBLCLK, &CCampaignNextProperties::OnEdit);
    BindCommand(IDC_NEXT_CREATE, BN_CLICKED, &CCampaignNextProperties::OnCreate);
    BindCommand(IDC_NEXT_EDIT, BN_CLICKED, &CCampaignNextProperties::OnEdit);
    BindCommand(IDC_NEXT_DELETE, BN_CLICKED, &CCampaignNextProperties::OnDelete);
}

// Reads m_branch and m_endOutcome, so LoadData sets both before it formats the lines.
std::string CCampaignNextProperties::FormatOutcomeEntry(int32_t code) const {
    const std::string next =
        m_endOutcome ? EditorString(11811) : View().GetBranchLabel(Campaign().GetLinkTarget(m_branch, code));
    return CampaignOutcomeName(code) + " -> " + next;
}

void CCampaignNextProperties::LoadData() {
    const CCampaign& c = Campaign();
    // The old branch number and the selected line are both taken before they are overwritten, so
    // the selection can be restored after a refresh of the same branch.
    const uint16_t before = m_branch;
    m_branch = View().GetSelectedBranch();
    m_endOutcome = c.GetEndThreshold(m_branch);
    m_entries = BuildOutcomeList(c, m_branch);
    CListBox list(this, IDC_NEXT_BRANCHES);
    const int selected = list.GetCurSel();
    list.ResetContent();
    for (int32_t code : m_entries) list.AddString(FormatOutcomeEntry(code));
    // After a Create or Delete the line stays chosen; another branch starts with none.
    if (m_branch == before && selected >= 0 && selected < list.GetCount() && !m_endOutcome) list.SetCurSel(selected);
    EnableDlgItem(IDC_NEXT_BRANCHES, m_endOutcome == 0);
    UpdateButtons();
}

// Turns the selected line into its outcome code. 0 means no selection; it is free for this because
// no listed outcome has code 0.
int32_t CCampaignNextProperties::SelectedCode() const {
    const int line = CListBox(const_cast<CCampaignNextProperties*>(this), IDC_NEXT_BRANCHES).GetCurSel();
    if (line < 0 || line >= static_cast<int>(m_entries.size())) return 0;
    return m_entries[static_cast<size_t>(line)];
}

// An outcome holds at most one successor here: Create is offered for a free line, Edit and Delete
// for a taken one. On a last mission the code is forced to 0, which disables all three.
void CCampaignNextProperties::UpdateButtons() {
    const int32_t code = m_endOutcome ? 0 : SelectedCode();
    const bool has = code != 0 && Campaign().GetLinkTarget(m_branch, code) != 0;
    EnableDlgItem(IDC_NEXT_CREATE, code != 0 && !has);
    EnableDlgItem(IDC_NEXT_EDIT, has);
    EnableDlgItem(IDC_NEXT_DELETE, has);
}

// Adds a successor for the selected outcome directly in the campaign, without waiting for Apply.
void CCampaignNextProperties::OnCreate() {
    const int32_t code = m_endOutcome ? 0 : SelectedCode();
    if (code == 0) return;
    CCampaign& c = Campaign();
    if (c.GetLinkTarget(m_branch, code)) return;
    // Both links of a high and low split hold the outcome's threshold.
    int32_t value = 0;
    // Swapping the high flag for the low one, or the reverse, gives the code of the sibling link.
    // If 2 high holds 5000, creating 2 low starts with 5000 as well; a plain outcome starts with
    // 0.
    if (code & kOutcomeHighScore) value = c.GetLinkValue(m_branch, code - kOutcomeHighScore + kOutcomeFallback);
    else if (code & kOutcomeFallback) value = c.GetLinkValue(m_branch, code - kOutcomeFallback + kOutcomeHighScore);
    if (value < 0) value = 0;  // no such link
    const uint16_t next = c.AddLink(m_branch, code, value);
    // Neither value is a branch number: both mean no link was made, so the view and the modified
    // mark are left as they are.
    if (next == 0 || next == kCampaignLinksFull) return;
    View().AddBranchItems(next);
    View().MarkModified();
    static_cast<CCampaignProperties*>(GetOwner())->RefreshPages();
}

// A double click on the list also comes here, past the disabled Edit button, so the target is
// checked again.
void CCampaignNextProperties::OnEdit() {
    const int32_t code = m_endOutcome ? 0 : SelectedCode();
    if (const uint16_t next = code ? Campaign().GetLinkTarget(m_branch, code) : 0) View().SelectChildBranch(next);
}

void CCampaignNextProperties::OnDelete() {
    const int32_t code = m_endOutcome ? 0 : SelectedCode();
    // Kept in a local because the link can no longer supply the number once it is removed, and the
    // view needs it afterwards.
    const uint16_t next = code ? Campaign().GetLinkTarget(m_branch, code) : 0;
    if (next == 0 || !AskAreYouSure()) return;
    Campaign().RemoveLink(m_branch, code);
    View().RemoveChildItem(next);
    View().MarkModified();
    static_cast<CCampaignProperties*>(GetOwner())->RefreshPages();
}

// ---- High Score page ----

int ScoreSpinStep(int64_t heldMs) { return heldMs >= 3000 ? 10000 : heldMs >= 2000 ? 1000 : 100; }

CCampaignScoreProperties::CCampaignScoreProperties(CCampaignProperties* sheet)
    : CCampaignPage(kScorePage, sheet, {1288, 1289, 1290, 1291, 1292}) {
    // The edit ids are not in array order: kScoreEdits[1] is the lowest, 1297, and kScoreEdits[0]
    // the highest, 1303. Spin ids lie between them, and OnThresholdChange skips ids that are not
    // edits.
    BindCommandRange(kScoreEdits[1], kScoreEdits[0], EN_CHANGE, &CCampaignScoreProperties::OnThresholdChange);
    for (int spin : kScoreSpins) BindCommand(spin, UDN_DELTAPOS, &CCampaignScoreProperties::OnSpinStep);
}

// Replaces the spin's own step with one that grows while the arrow is held. It leaves m_thresholds
// alone; OnThresholdChange picks up the new position.
void CCampaignScoreProperties::OnSpinStep(Notification& n) {
    // A step that follows the last one of the same spin closely belongs to one held press.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    // Another spin, or a pause of more than 250 ms, starts a new press, and the step falls back to
    // 100.
    if (n.idFrom != m_heldSpin || now - m_lastStep > 250) {
        m_heldSpin = n.idFrom;
        m_heldSince = now;
    }
    m_lastStep = now;
    // Worked out in 64 bits and clamped before narrowing. At 28000, after three seconds, one step
    // up gives 38000, which is cut to 30000.
    const int64_t want = int64_t(n.pos) + int64_t(n.delta) * ScoreSpinStep(now - m_heldSince);
    CSpinButtonCtrl spin(this, n.idFrom);
    spin.SetPos(static_cast<int>(std::clamp<int64_t>(want, 0, kScoreThresholdMax)));
    for (size_t i = 0; i < 4; ++i)
        if (kScoreSpins[i] == n.idFrom) SetDlgItemInt(kScoreEdits[i], spin.GetPos());
    // A nonzero result stops the control from adding its own delta on top.
    n.result = 1;  // the step is taken here
}

bool CCampaignScoreProperties::OnInitDialog() {
    m_thresholds = {};
    // The ranges are set before the base class initialises the page, so loaded positions meet the
    // full 0 to 30000 range.
    for (int spin : kScoreSpins) CSpinButtonCtrl(this, spin).SetRange(0, kScoreThresholdMax);
    return CCampaignPage::OnInitDialog();
}

void CCampaignScoreProperties::LoadData() {
    m_loading = true;
    const CCampaign& c = Campaign();
    m_branch = View().GetSelectedBranch();
    for (size_t i = 0; i < 4; ++i) {
        const int32_t o = kPlainOutcomes[i];
        const int high = c.GetLinkValue(m_branch, o + kOutcomeHighScore);
        const int low = c.GetLinkValue(m_branch, o + kOutcomeFallback);
        // Values of 0 or below count as no threshold. The high link is asked first and the low one
        // fills in: high -1 and low 5000 give 5000.
        m_thresholds[i] = high > 0 ? high : (low > 0 ? low : 0);
        CSpinButtonCtrl(this, kScoreSpins[i]).SetPos(m_thresholds[i]);
        SetDlgItemInt(kScoreEdits[i], m_thresholds[i]);
    }
    m_loading = false;
}

void CCampaignScoreProperties::OnThresholdChange(UINT id) {
    if (m_loading) return;
    for (size_t i = 0; i < 4; ++i) {
        if (static_cast<int>(id) != kScoreEdits[i]) continue;
        // The mask keeps the low 16 bits, which hold the position; the maximum of 30000 fits in
        // them.
        const int position = CSpinButtonCtrl(this, kScoreSpins[i]).GetPos() & 0xFFFF;
        if (position != m_thresholds[i]) {
            m_thresholds[i] = position;
            PageEdited();
        }
    }
}

// Makes the links fit the thresholds. Since the value lives in the links, an outcome without any
// link stores nothing.
void CCampaignScoreProperties::StoreData() {
    CCampaign& c = Campaign();
    for (size_t i = 0; i < 4; ++i) {
        const int32_t o = kPlainOutcomes[i];
        const int t = m_thresholds[i];
        // Setting 5000 on an outcome with just a plain link turns that link into the high-score
        // one, so its successor and everything below it stay. The conversion comes first, so that
        // the new high link receives the value too.
        if (t > 0) {
            // (A file may hold a plain and a split link at once: the plain one is then left.)
            if (c.GetLinkTarget(m_branch, o) && !c.GetLinkTarget(m_branch, o + kOutcomeHighScore))
                c.SetLinkOutcome(m_branch, o, o + kOutcomeHighScore);
            if (c.GetLinkTarget(m_branch, o + kOutcomeHighScore)) c.SetLinkValue(m_branch, o + kOutcomeHighScore, t);
            if (c.GetLinkTarget(m_branch, o + kOutcomeFallback)) c.SetLinkValue(m_branch, o + kOutcomeFallback, t);
        } else {
            // Back at 0 the split is undone: the low-score successor is removed with its item, and
            // the high-score link becomes the plain one, unless a plain link already exists.
            if (const uint16_t low = c.GetLinkTarget(m_branch, o + kOutcomeFallback)) {
                c.RemoveLink(m_branch, o + kOutcomeFallback);
                View().RemoveChildItem(low);
            }
            if (c.GetLinkTarget(m_branch, o + kOutcomeHighScore) && !c.GetLinkTarget(m_branch, o))
                c.SetLinkOutcome(m_branch, o + kOutcomeHighScore, o);
        }
    }
}
