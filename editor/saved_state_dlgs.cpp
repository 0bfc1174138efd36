/*
 * Runs two dialogs over a campaign's saved states: one takes a name of limited length, the other
 * collects states to delete. Opening the second copies the state ids into m_ids, with a flag for
 * each at the same index in m_marked. Remove only sets a flag and refills the list; OnOK then
 * walks the flags and deletes, so the campaign stays unchanged until OK.
 */
#include "editor/saved_state_dlgs.h"

#include "missions/campaign.h"

namespace {

const DialogResource kAddDialog{IDD_ADD_SAVED_STATE, "Add Saved State", {
    {Control::Edit, IDC_SAVED_STATE_NAME, "Name"},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
    {Control::Button, 1312, "Help"},
}};

const DialogResource kRemoveDialog{IDD_REMOVE_SAVED_STATE, "Remove Saved State", {
    {Control::ListBox, IDC_SAVED_STATE_LIST, "Saved States"},
    {Control::Button, IDC_SAVED_STATE_REMOVE, "Remove"},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
    {Control::Button, 1314, "Help"},
}};

}  // namespace

CAddSavedStateDlg::CAddSavedStateDlg(CWnd* parent) : CDialog(kAddDialog, parent) {
    BindCommand(1312, BN_CLICKED, &CAddSavedStateDlg::OnHelp);
}

bool CAddSavedStateDlg::OnInitDialog() {
    CEdit(this, IDC_SAVED_STATE_NAME).LimitText(kSavedStateNameLimit);
    return CDialog::OnInitDialog();
}

void CAddSavedStateDlg::DoDataExchange(CDataExchange* pDX) {
    // The transfer comes first because the length check tests the value m_name has just received.
    DDX_Text(pDX, IDC_SAVED_STATE_NAME, m_name);
    DDV_MaxChars(pDX, m_name, kSavedStateNameLimit);
}

void CAddSavedStateDlg::OnHelp() { WinHelp(0x20000 + IDD_ADD_SAVED_STATE); }

CRemoveSavedStateDlg::CRemoveSavedStateDlg(CWnd* parent) : CDialog(kRemoveDialog, parent) {
    BindCommand(IDC_SAVED_STATE_LIST, LBN_SELCHANGE, &CRemoveSavedStateDlg::OnSelect);
    BindCommand(IDC_SAVED_STATE_LIST, LBN_DBLCLK, &CRemoveSavedStateDlg::OnDoubleClick);
    BindCommand(IDC_SAVED_STATE_REMOVE, BN_CLICKED, &CRemoveSavedStateDlg::OnRemove);
    BindCommand(1314, BN_CLICKED, &CRemoveSavedStateDlg::OnHelp);
}

bool CRemoveSavedStateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_ids.clear();
    m_marked.clear();
    // Id 0 ends the walk. Without a campaign m_ids stays empty, so neither FillList nor OnOK
    // reaches the null pointer.
    if (m_pCampaign)
        for (uint16_t id = m_pCampaign->FirstSavedState(); id != 0; id = m_pCampaign->NextSavedState(id)) {
            m_ids.push_back(id);
            m_marked.push_back(false);
        }
    FillList();
    return true;
}

void CRemoveSavedStateDlg::FillList() {
    CListBox list(this, IDC_SAVED_STATE_LIST);
    list.ResetContent();
    // Refilling shifts the line numbers, so the old selection is dropped and another Remove does
    // nothing until a line is chosen.
    m_selected = -1;
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (!m_marked[i]) list.AddString(m_pCampaign->GetSavedStateName(m_ids[i]));
}

void CRemoveSavedStateDlg::OnSelect() { m_selected = CListBox(this, IDC_SAVED_STATE_LIST).GetCurSel(); }

void CRemoveSavedStateDlg::OnDoubleClick() {
    OnSelect();
    OnRemove();
}

void CRemoveSavedStateDlg::OnRemove() {
    if (m_selected < 0) return;
    // Line n shows the n-th state not yet marked.
    int line = 0;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_marked[i]) continue;
        // With ids 5, 7, 9 and 7 already marked, the lines are 5 and 9; selection 1 skips 7 and
        // marks 9.
        if (line++ == m_selected) {
            m_marked[i] = true;
            break;
        }
    }
    FillList();
}

void CRemoveSavedStateDlg::OnOK() {
    int deleted = 0;
    // Only a result of 0 counts as a deletion; with nothing marked, OK ends like Cancel.
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_marked[i] && m_pCampaign->DeleteSavedState(m_ids[i]) == 0) ++deleted;
    EndDialog(deleted > 0 ? IDOK : IDCANCEL);
}

void CRemoveSavedStateDlg::OnHelp() { WinHelp(0x20000 + IDD_REMOVE_SAVED_STATE); }
