/*
 * Shows the campaign's branch graph as a tree and turns clicks, drags and menu commands into
 * selection changes and campaign edits. The pane passes the tree's notifications to the view,
 * which keeps the selected item and its branch id as a pair for the sheet to work on. When the
 * selection moves, pending page edits are settled first, then the pair changes, then the pages are
 * updated. Items carry their branch id as item data, and one branch may have several items when
 * several ways lead to it. Changes made here go straight into the campaign and mark the document
 * modified.
 */
#include "editor/cmp_view.h"

#include <cstdio>
#include <vector>

#include "editor/cmp_doc.h"
#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "editor/saved_state_dlgs.h"
#include "missions/campaign.h"
#include "platform/ui/app.h"

namespace {

const DialogResource kTreePane{0, "", {
    {Control::Tree, IDC_CAMPAIGN_TREE, ""},
}, DialogStyle::Child};

// The tag letters of the outcomes 1, 2, 4, 8, and of the start branches 1, 2, 3.
constexpr unsigned kOutcomeTags[4] = {11914, 11915, 11916, 11917};
constexpr unsigned kStartTags[3] = {11911, 11912, 11913};

// Whether a branch's successor for `code` would clash with a link it has: the code itself,
// or for a plain outcome its high- and low-score split, and for a split link the plain one.
// An outcome has either one plain successor or a split, never both, or one of them could
// never be reached.
bool OutcomeTaken(const CCampaign& c, uint16_t branch, int32_t code) {
    // Clearing the two score bits leaves the plain outcome. For code 34, the high-score half of
    // outcome 2, plain is 2: a link at 34 or 2 blocks it, while one at 66 does not, since both
    // halves may exist together.
    const int32_t plain = code & ~(kOutcomeHighScore | kOutcomeFallback);
    if (c.GetLinkTarget(branch, code) || (code != plain && c.GetLinkTarget(branch, plain))) return true;
    return code == plain &&
           (c.GetLinkTarget(branch, plain + kOutcomeHighScore) || c.GetLinkTarget(branch, plain + kOutcomeFallback));
}

// The aviators a new saved state gets: for each of the seven aviator blocks the names A1 to Z9.
constexpr int kRosterBlocks = 7;

}  // namespace

// ---- CCmpTreePane ----

CCmpTreePane::CCmpTreePane(CCmpView* view) : CDialog(kTreePane, view), m_view(view) {
    BindCommand(IDC_CAMPAIGN_TREE, TVN_SELCHANGED, &CCmpTreePane::OnSelChanged);
    BindCommand(IDC_CAMPAIGN_TREE, NM_RCLICK, &CCmpTreePane::OnRightClick);
    BindCommand(IDC_CAMPAIGN_TREE, TVN_BEGINDRAG, &CCmpTreePane::OnBeginDrag);
    BindCommand(IDC_CAMPAIGN_TREE, TVN_ENDDRAG, &CCmpTreePane::OnEndDrag);
}

void CCmpTreePane::OnSelChanged(Notification& n) { m_view->OnTreeSelChanged(n.item); }
void CCmpTreePane::OnRightClick(Notification& n) { m_view->OnTreeRightClick(n.item); }
// The result carries the view's answer back to the tree: 0 lets the drag go on, 1 refuses it.
void CCmpTreePane::OnBeginDrag(Notification& n) { n.result = m_view->OnTreeBeginDrag(n.item) ? 0 : 1; }
void CCmpTreePane::OnEndDrag(Notification& n) { m_view->OnTreeEndDrag(n.item); }

// ---- CCmpView ----

CCmpView::CCmpView() : m_sheet(this) {
    m_sheet.CreatePages();
    BindCommand(static_cast<int>(ID_CAMPAIGN_PROPERTIES), [this] { ShowProperties(); });
    BindCommand(static_cast<int>(ID_SAVED_STATE_ADD), [this] { OnAddSavedState(); });
    BindCommand(static_cast<int>(ID_SAVED_STATE_REMOVE), [this] { OnRemoveSavedState(); });
    // The file commands a campaign window has, which the frame keeps for mission windows.
    for (UINT id : {UINT(ID_FILE_CLOSE), ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_CAMPAIGN_PROPERTIES, ID_SAVED_STATE_ADD,
                    ID_SAVED_STATE_REMOVE})
        BindUpdate(static_cast<int>(id), &CCmpView::OnUpdateCampaign);
}

void CCmpView::OnUpdateCampaign(CCmdUI& state) { state.Enable(true); }

CCmpView::~CCmpView() {
    // Done in the destructor body, while the pane and the view's other members still exist.
    if (m_sheet.IsWindow()) m_sheet.DestroyWindow();
}

CCmpDoc* CCmpView::GetCmpDoc() const { return static_cast<CCmpDoc*>(GetDocument()); }
CCampaign& CCmpView::Campaign() const { return GetCmpDoc()->GetCampaign(); }

// Without a pane this is a control attached to nothing, so callers that need items test the pane
// or the selected item first.
CTreeCtrl CCmpView::Tree() const { return m_pane ? m_pane->Tree() : CTreeCtrl(); }

void CCmpView::MarkModified() { GetCmpDoc()->SetModifiedFlag(true); }

// Start branches take a fixed tag; others are tagged by the link that leads to them from the
// branch GetBranchLink names. If that link has code 34, the second outcome matches with its
// high-score code, giving "[S+] ". The tag does not depend on the tree item, so a branch shown in
// several places reads the same in each. With no link found the tag stays a blank.
std::string CCmpView::GetBranchLabel(uint16_t b) const {
    if (b == 0) return EditorString(11810);
    const CCampaign& c = Campaign();
    std::string tag = " ", sign;
    if (b >= 1 && b <= 3) {
        tag = EditorString(kStartTags[b - 1]);
    } else if (const uint16_t p = c.GetBranchLink(b)) {
        bool found = false;
        for (int i = 0; i < 4 && !found; ++i) {
            const int32_t o = 1 << i;
            const int32_t codes[3] = {o, o + kOutcomeHighScore, o + kOutcomeFallback};
            for (int k = 0; k < 3 && !found; ++k)
                if (c.GetLinkTarget(p, codes[k]) == b) {
                    tag = EditorString(kOutcomeTags[i]);
                    sign = k == 0 ? "" : EditorString(k == 1 ? 11920 : 11919);
                    found = true;
                }
        }
        // The bail-out tag is a last resort: an outcome link to the same branch wins.
        if (!found && c.GetReplayBranch(p) == b) tag = EditorString(11918);
    }
    std::string label = "[" + tag + sign + "] ";
    const std::string mission = c.GetBranchMissionFile(b);
    if (mission.empty()) {
        label += EditorString(11809);
    } else {
        char number[32];
        // Variations are stored from 0 and shown from 1, so a stored 2 reads ";  3".
        std::snprintf(number, sizeof number, ";  %d", c.GetBranchVariation(b) + 1);
        label += mission + number;
    }
    const std::string comment = c.GetBranchName(b);
    if (!comment.empty()) label += "  (" + comment + ")";
    return label;
}

HTREEITEM CCmpView::InsertBranchItem(uint16_t branch, HTREEITEM parent) {
    CTreeCtrl tree = Tree();
    const HTREEITEM item = tree.InsertItem(GetBranchLabel(branch), parent ? parent : TVI_ROOT, TVI_LAST);
    tree.SetItemData(item, branch);
    // The parent is opened after the insert, when it has a child to show.
    if (parent) tree.Expand(parent, true);
    tree.Expand(item, true);
    // Finds the selection again after a rebuild, by branch id because the old handles are gone. If
    // the branch has several items, the one inserted last stays selected.
    if (branch == m_selectedBranch) {
        tree.SelectItem(item);
        m_selectedItem = item;
    }
    return item;
}

// A branch and, below it, the subtrees of its successors in the editor's order and of its
// bail-out branch. A branch already on the path above is not entered again: the walk ends
// even on a graph that leads back into itself.
void CCmpView::InsertBranchChildren(uint16_t branch, HTREEITEM parent, std::vector<uint8_t>& onPath) {
    const CCampaign& c = Campaign();
    if (!c.HasBranch(branch) || onPath[branch]) return;
    const HTREEITEM item = InsertBranchItem(branch, parent);
    onPath[branch] = 1;
    for (int32_t code : kCampaignOutcomeOrder)
        if (const uint16_t next = c.GetLinkTarget(branch, code)) InsertBranchChildren(next, item, onPath);
    const uint16_t bail = c.GetReplayBranch(branch);
    if (bail != 0 && bail != branch) InsertBranchChildren(bail, item, onPath);
    // Cleared on the way out, so the mark covers just the path above, and a branch reached by two
    // ways gets an item under both.
    onPath[branch] = 0;
}

void CCmpView::RebuildTree() {
    CTreeCtrl tree = Tree();
    if (!m_pane) return;
    tree.DeleteAllItems();
    // The old handle died with the items. InsertBranchItem sets a new one if the walk meets the
    // selected branch, so 0 after the loop means that it was not met.
    m_selectedItem = 0;
    std::vector<uint8_t> onPath(0x10000, 0);
    for (uint16_t b = 1; b <= 3; ++b) InsertBranchChildren(b, 0, onPath);
    if (m_selectedItem == 0) {
        // Pending edits are settled while m_selectedBranch still names the branch they were made
        // for. The first build also comes this way, because the selected id is then 0 and no item
        // matches it.
        m_sheet.PromptApply();
        m_selectedItem = tree.GetRootItem();
        m_selectedBranch = static_cast<uint16_t>(tree.GetItemData(m_selectedItem));
        tree.SelectItem(m_selectedItem);
    }
    m_sheet.UpdateAll();
}

void CCmpView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    if (!m_pane && IsWindow()) {
        m_pane = std::make_unique<CCmpTreePane>(this);
        // A pane that could not be created is dropped again, so LayOut and RebuildTree see no pane
        // and return early.
        if (!m_pane->Create(this)) m_pane.reset();
        else m_pane->ShowWindow(SW_SHOW);
    }
    LayOut();
    if (CFrameWnd* frame = GetCmpDoc()->GetFrame()) frame->SetWindowText(Campaign().GetTitle());
    RebuildTree();
}

void CCmpView::LayOut() {
    if (!m_pane || !m_pane->IsWindow()) return;
    // The client rectangle starts at 0,0, so the same one places the pane in the view and the tree
    // in the pane.
    RECT c{};
    GetClientRect(&c);
    m_pane->MoveWindow(c);
    if (CControl* tree = m_pane->GetDlgItem(IDC_CAMPAIGN_TREE)) tree->MoveWindow(c);
}

LRESULT CCmpView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A size message may come before the pane exists; LayOut then does nothing, and
    // OnInitialUpdate lays out later.
    if (msg == WM_SIZE) LayOut();
    return CView::WindowProc(msg, wParam, lParam);
}

// Changes the item and the branch id together, with 0 for no item. It neither settles pending
// edits nor updates the pages: callers run PromptApply before it and UpdateAll after their last
// change.
void CCmpView::SelectItem(HTREEITEM item) {
    Tree().SelectItem(item);
    m_selectedItem = item;
    m_selectedBranch = item ? static_cast<uint16_t>(Tree().GetItemData(item)) : 0;
}

void CCmpView::OnTreeSelChanged(HTREEITEM item) {
    // The pending edit belongs to the branch shown so far: settled first.
    m_sheet.PromptApply();
    // Must follow the prompt: an apply relabels m_selectedItem, which has to be the old item until
    // then.
    SelectItem(item);
    m_sheet.UpdateAll();
}

void CCmpView::OnTreeRightClick(HTREEITEM item) {
    // A click beside the items leaves the selection alone, and the sheet opens for the branch
    // already selected.
    if (item && item != m_selectedItem) OnTreeSelChanged(item);
    ShowProperties();
}

bool CCmpView::HasParentBranch() { return m_selectedItem && Tree().GetParentItem(m_selectedItem) != 0; }

uint16_t CCmpView::SelectParentBranch() {
    if (const HTREEITEM parent = m_selectedItem ? Tree().GetParentItem(m_selectedItem) : 0) {
        m_sheet.PromptApply();
        SelectItem(parent);
    }
    // Runs even when there is no parent to go to; the returned id is then the unchanged selection.
    m_sheet.UpdateAll();
    return m_selectedBranch;
}

HTREEITEM CCmpView::ChildItemOf(HTREEITEM parent, uint16_t branch) const {
    CTreeCtrl tree = Tree();
    // Looks at direct children and not further down, since the same branch may also have items
    // deeper in the tree.
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemData(child) == branch) return child;
    return 0;
}

void CCmpView::SelectChildBranch(uint16_t branch) {
    if (!m_selectedItem) return;
    if (const HTREEITEM child = ChildItemOf(m_selectedItem, branch)) {
        m_sheet.PromptApply();
        SelectItem(child);
        m_sheet.UpdateAll();
    }
}

void CCmpView::RefreshSelectedLabel() {
    if (m_selectedItem) {
        CTreeCtrl tree = Tree();
        tree.SetItemText(m_selectedItem, GetBranchLabel(m_selectedBranch));
        // An apply can change the links below the branch too (a high and low split): the
        // tags of its children follow.
        for (HTREEITEM child = tree.GetChildItem(m_selectedItem); child; child = tree.GetNextSiblingItem(child))
            tree.SetItemText(child, GetBranchLabel(static_cast<uint16_t>(tree.GetItemData(child))));
    }
    m_sheet.UpdateAll();
}

void CCmpView::AddBranchItems(uint16_t branch) {
    if (!m_selectedItem) return;
    std::vector<uint8_t> onPath(0x10000, 0);
    // The branches above keep the walk from coming back up.
    CTreeCtrl tree = Tree();
    // The climb starts at the selected item itself. With 7 selected below 4 below 1, the marks are
    // set for 7, 4 and 1. The mask keeps the item data within the 0x10000 marks.
    for (HTREEITEM at = m_selectedItem; at; at = tree.GetParentItem(at)) onPath[tree.GetItemData(at) & 0xFFFF] = 1;
    InsertBranchChildren(branch, m_selectedItem, onPath);
}

void CCmpView::RemoveChildItem(uint16_t branch) {
    if (!m_selectedItem) return;
    // Takes the item and those below it out of the tree; the campaign's links are not touched
    // here.
    if (const HTREEITEM child = ChildItemOf(m_selectedItem, branch)) Tree().DeleteItem(child);
}

// ---- Dragging a copy ----

bool CCmpView::OnTreeBeginDrag(HTREEITEM item) {
    // The drop takes its source from the selection, so the item under the cursor has to be
    // selected first.
    if (item != m_selectedItem) OnTreeSelChanged(item);
    // Ids 1 to 3 are the start branches, which have no parent link for a copy to repeat.
    m_dragging = m_selectedBranch > 3;
    if (m_dragging) SetCursor(LoadStandardCursor(IDC_UPARROW));
    return m_dragging;
}

void CCmpView::OnTreeEndDrag(HTREEITEM target) {
    // The drag state and the cursor are reset before the early returns, so a drop that comes to
    // nothing still ends the drag.
    const bool dragging = m_dragging;
    m_dragging = false;
    SetCursor(LoadStandardCursor(IDC_ARROW));
    if (!dragging || !target || target == m_selectedItem) return;
    CTreeCtrl tree = Tree();
    // Source and parent are read now because selecting the target below replaces the selection.
    // The parent comes from the tree item, so a branch with several parents is copied by the link
    // it was dragged from.
    const uint16_t dragged = m_selectedBranch;
    const HTREEITEM parentItem = tree.GetParentItem(m_selectedItem);
    if (!parentItem) return;
    const uint16_t parent = static_cast<uint16_t>(tree.GetItemData(parentItem));
    const uint16_t onto = static_cast<uint16_t>(tree.GetItemData(target));
    if (IsInBranchSubtree(Campaign(), dragged, onto)) {
        AfxMessageBox(EditorString(11813), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Settled before the copy is made, so applied edits of the dragged branch are carried into it.
    m_sheet.PromptApply();
    // AddBranchItems and ChildItemOf work below the selected target. If the copy is refused, the
    // target stays selected; otherwise the new branch is selected in the end.
    SelectItem(target);
    const uint16_t copy = DropBranch(dragged, parent, onto);
    if (copy != 0) {
        MarkModified();
        AddBranchItems(copy);
        if (const HTREEITEM item = ChildItemOf(target, copy)) SelectItem(item);
    }
    m_sheet.UpdateAll();
}

uint16_t CCmpView::DropBranch(uint16_t dragged, uint16_t parent, uint16_t target) {
    const CCampaign& c = Campaign();
    // The subtree test is repeated here because this method can be called without a drag. A target
    // inside the dragged subtree would let the walk meet the copies it is making. The tree and the
    // modified flag are left to the caller.
    if (!c.HasBranch(dragged) || !c.HasBranch(target) || IsInBranchSubtree(c, dragged, target)) return 0;
    std::vector<uint8_t> copied(0x10000, 0);
    return CopyBranchBelow(dragged, parent, target, copied);
}

// One branch of the copy, then the branches below it; each branch of the dragged subtree is
// copied once, however many ways lead to it.
uint16_t CCmpView::CopyBranchBelow(uint16_t d, uint16_t p, uint16_t t, std::vector<uint8_t>& copied) {
    CCampaign& c = Campaign();
    if (copied[d]) return 0;
    // The link that leads from p to d decides where the copy goes. If p reaches d by 34, the copy
    // is added to t under 34 with the same link value. The first matching code wins, and the
    // bail-out link counts only when no outcome matches.
    int32_t code = 0;
    for (int32_t k : kCampaignOutcomeOrder)
        if (c.GetLinkTarget(p, k) == d) {
            code = k;
            break;
        }
    if (code == 0 && c.GetReplayBranch(p) == d && d != p) code = kCampaignBailoutCode;
    if (code == 0) return 0;
    uint16_t n = 0;
    if (code == kCampaignBailoutCode) {
        // A branch has a single bail-out slot, so one in use refuses the copy. Otherwise the call
        // makes the new branch and returns its id, with the replay limit taken from p.
        if (c.GetReplayBranch(t) != 0) return 0;
        n = c.SetReplayBranch(t, c.GetReplayLimit(p));
    } else {
        if (OutcomeTaken(c, t, code)) return 0;
        n = c.AddLink(t, code, c.GetLinkValue(p, code));
        // The full marker becomes 0, so one test below covers both kinds of failure.
        if (n == kCampaignLinksFull) n = 0;
    }
    if (n == 0) return 0;
    // Marked once the new branch exists and before the walk goes down, so a further link to d does
    // not make a second copy.
    copied[d] = 1;
    c.SetEndThreshold(n, c.GetEndThreshold(d));
    c.SetBranchEndFlags(n, c.GetBranchEndFlags(d));
    c.SetBranchMissionFile(n, c.GetBranchMissionFile(d));
    c.SetBranchMissionTitle(n, c.GetBranchMissionTitle(d));
    c.SetBranchName(n, c.GetBranchName(d));
    c.SetBranchVariation(n, c.GetBranchVariation(d));
    // One level down, d becomes the parent whose link is looked up and n the target that receives
    // it. A child that cannot be added is left out, and the walk goes on with the next one.
    for (int32_t k : kCampaignOutcomeOrder)
        if (const uint16_t child = c.GetLinkTarget(d, k)) CopyBranchBelow(child, d, n, copied);
    const uint16_t bail = c.GetReplayBranch(d);
    if (bail != 0 && bail != d) CopyBranchBelow(bail, d, n, copied);
    return n;
}

// ---- Saved states ----

void CCmpView::OnAddSavedState() {
    CAddSavedStateDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK) return;
    CCampaign& c = Campaign();
    const uint16_t state = c.AddSavedState(true);
    // Returning before the wait cursor is set keeps its begin and end calls paired.
    if (state == 0) return;
    BeginWaitCursor();
    c.SetSavedStateName(state, dlg.m_name);
    c.SetCurrentBranch(0, m_selectedBranch);
    // Seven blocks of 26 letters by 9 digits make 1638 names. A name already known in its block is
    // reused through its index; one that can be neither found nor added is skipped.
    for (int block = 0; block < kRosterBlocks; ++block)
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            for (char digit = '1'; digit <= '9'; ++digit) {
                const std::string name{letter, digit};
                int32_t index = c.FindAviatorName(block, name);
                if (index < 0) index = c.AddAviatorName(block, name, -1);
                if (index >= 0) c.AddAviator(index);
            }
    // The new state is the one just filled: it takes the current state's branch and roster
    // under the name it was given.
    c.ReplaceSavedState(state, c.GetSavedStateName(state));
    MarkModified();
    EndWaitCursor();
}

void CCmpView::OnRemoveSavedState() {
    CRemoveSavedStateDlg dlg(nullptr);
    // The dialog works on the campaign itself, so the pointer must be set before it runs. The
    // document is marked modified only when it closes with OK.
    dlg.m_pCampaign = &Campaign();
    if (dlg.DoModal() == IDOK) MarkModified();
}
