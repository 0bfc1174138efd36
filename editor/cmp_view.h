// The view of a campaign window: the tree of the campaign's branches (each item one branch,
// below it the branches that follow each outcome and its bail-out branch), the selected
// branch the campaign sheet edits, the copy of a branch with its subtree by dragging it onto
// another branch, and the Saved States menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/campaign_sheet.h"
#include "platform/ui/dialog.h"
#include "platform/ui/doc_view.h"

class CCmpDoc;
class CCampaign;
class CCmpView;

// Commands of the campaign window's menu.
inline constexpr UINT ID_CAMPAIGN_PROPERTIES = 32824;
inline constexpr UINT ID_SAVED_STATE_ADD = 32826;
inline constexpr UINT ID_SAVED_STATE_REMOVE = 32827;
// The tree control of the view's pane.
inline constexpr int IDC_CAMPAIGN_TREE = 1000;

// The control area that fills the view: the tree control alone.
class CCmpTreePane : public CDialog {
public:
    explicit CCmpTreePane(CCmpView* view);
    CTreeCtrl Tree() { return CTreeCtrl(this, IDC_CAMPAIGN_TREE); }

private:
    void OnSelChanged(Notification& n);
    void OnRightClick(Notification& n);
    void OnBeginDrag(Notification& n);
    void OnEndDrag(Notification& n);
    CCmpView* m_view;
};

class CCmpView : public CView {
public:
    CCmpView();
    ~CCmpView() override;

    CCmpDoc* GetCmpDoc() const;
    CCampaign& Campaign() const;
    CCampaignProperties& Sheet() { return m_sheet; }
    CCmpTreePane* Pane() const { return m_pane.get(); }

    // The tree label of a branch: "[tag] mission;  variation  (comment)".
    std::string GetBranchLabel(uint16_t branch) const;
    uint16_t GetSelectedBranch() const { return m_selectedBranch; }
    bool HasParentBranch();
    // Selects the selected item's parent item; the sheet refreshes. Returns the selected branch.
    uint16_t SelectParentBranch();
    // Selects the selected item's child item that shows `branch`.
    void SelectChildBranch(uint16_t branch);
    // The selected item's label computed again; the sheet refreshes.
    void RefreshSelectedLabel();
    // The subtree of `branch` inserted under the selected item.
    void AddBranchItems(uint16_t branch);
    // The selected item's child item that shows `branch` removed.
    void RemoveChildItem(uint16_t branch);
    // Every item made again from the campaign (start branch 1 selected when none is).
    void RebuildTree();
    void MarkModified();

    // Copies the branch `dragged` (whose parent is `parent`) with its subtree below
    // `target`, by the link that leads from the parent to it: the new branch's id, or 0 when
    // the parent has no such link, the target's slot is taken or full, or the target lies
    // in the dragged branch's own subtree. The dragged branch stays where it was.
    uint16_t DropBranch(uint16_t dragged, uint16_t parent, uint16_t target);

    // The tree's notifications (through its pane).
    void OnTreeSelChanged(HTREEITEM item);
    void OnTreeRightClick(HTREEITEM item);
    // True when the drag may go on (a branch below the start branches is selected).
    bool OnTreeBeginDrag(HTREEITEM item);
    void OnTreeEndDrag(HTREEITEM target);
    bool IsDragging() const { return m_dragging; }

    // Saved States > Add and Remove; Campaign Properties.
    void OnAddSavedState();
    void OnRemoveSavedState();
    void ShowProperties() { m_sheet.Show(false); }

    // Puts the campaign's title into the frame's title and builds the tree.
    void OnInitialUpdate() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CTreeCtrl Tree() const;
    void OnUpdateCampaign(CCmdUI& state);
    HTREEITEM InsertBranchItem(uint16_t branch, HTREEITEM parent);
    void InsertBranchChildren(uint16_t branch, HTREEITEM parent, std::vector<uint8_t>& onPath);
    HTREEITEM ChildItemOf(HTREEITEM parent, uint16_t branch) const;
    void SelectItem(HTREEITEM item);
    uint16_t CopyBranchBelow(uint16_t dragged, uint16_t parent, uint16_t target, std::vector<uint8_t>& copied);
    void LayOut();

    CCampaignProperties m_sheet;
    HTREEITEM m_selectedItem = 0;
    uint16_t m_selectedBranch = 0;
    bool m_dragging = false;
    std::unique_ptr<CCmpTreePane> m_pane;
};
