/*
 * Fills a list box with one line per group and turns its clicks and buttons into calls on the
 * view, which holds the current group. LoadData rebuilds the list from the mission and from the
 * view's current variation and group, then decides which buttons can be used. The page keeps no
 * selection of its own, so each command acts on what the view has selected.
 */
#include "editor/mission_groups_page.h"

#include "editor/frame_status.h"
#include "editor/msn_view.h"
#include "missions/mission.h"

namespace {

const DialogResource kGroupsPage{IDD_MISSION_GROUPS, "Groups", {
    {Control::ListBox, IDC_GROUPS_LIST, ""},
    {Control::Button, IDC_GROUPS_NEW, "New"},
    {Control::Button, IDC_GROUPS_PROPERTIES, "Properties..."},
    {Control::Button, IDC_GROUPS_DELETE, "Delete"},
    {Control::CheckBox, 1020, "Keep"},
    {Control::Button, 1021, "OK"},
    {Control::Button, 1022, "Apply"},
    {Control::Button, 1023, "Cancel"},
    {Control::Button, 1024, "Help"},
}};

}  // namespace

CMissionGroupProperties::CMissionGroupProperties(CEditorSheet* sheet)
    : CEditorPage(kGroupsPage, sheet, {1020, 1021, 1022, 1023, 1024}) {
    BindCommand(IDC_GROUPS_LIST, LBN_SELCHANGE, &CMissionGroupProperties::OnGroupSelChange);
    BindCommand(IDC_GROUPS_LIST, LBN_DBLCLK, &CMissionGroupProperties::OnGroupDblClk);
    BindCommand(IDC_GROUPS_NEW, BN_CLICKED, &CMissionGroupProperties::OnNewGroup);
    BindCommand(IDC_GROUPS_DELETE, BN_CLICKED, &CMissionGroupProperties::OnDeleteGroup);
    BindCommand(IDC_GROUPS_PROPERTIES, BN_CLICKED, &CMissionGroupProperties::OnGroupProperties);
}

void CMissionGroupProperties::LoadData() {
    const CMission& m = *GetMission();
    const CMsnView* view = GetOwner()->GetView();
    const int variation = view->GetCurrentVariation();
    const int count = m.GetCore()->groupCount;
    CListBox list(this, IDC_GROUPS_LIST);
    list.ResetContent();
    // Lines go in by group number, so a line's index serves as the group number in SetCurSel below
    // and in OnGroupSelChange.
    for (int g = 0; g < count; ++g) list.AddString(GroupListText(m, g, variation));
    const int current = view->GetCurrentGroup();
    if (current >= 0) list.SetCurSel(current);
    const bool writable = !m.IsReadOnly();
    EnableDlgItem(IDC_GROUPS_NEW, count < kEditorMaxGroups && writable);
    EnableDlgItem(IDC_GROUPS_PROPERTIES, current >= 0);
    // Delete needs at least two groups, so the last one cannot be removed from here.
    EnableDlgItem(IDC_GROUPS_DELETE, current >= 0 && count > 1 && writable);
}

void CMissionGroupProperties::OnGroupSelChange() {
    const int selected = CListBox(this, IDC_GROUPS_LIST).GetCurSel();
    // GetCurSel gives -1 when no line is selected; the view then keeps its group.
    if (selected >= 0) GetOwner()->GetView()->SelectGroup(selected);
}

void CMissionGroupProperties::OnGroupDblClk() {
    // The clicked line is selected first, because the properties open for the view's current
    // group.
    OnGroupSelChange();
    OnGroupProperties();
}

void CMissionGroupProperties::OnNewGroup() { GetOwner()->GetView()->NewGroup(-1); }
void CMissionGroupProperties::OnDeleteGroup() { GetOwner()->GetView()->DeleteGroup(); }
void CMissionGroupProperties::OnGroupProperties() { GetOwner()->GetView()->ShowGroupProperties(); }
