/*
 * Keeps the add button in step with the edit: typing enables it, and a successful add disables it
 * again.
 */
#include "testsupport/example_dialog.h"

#include "testsupport/dialog_view.h"

CExampleDlg::CExampleDlg() : CDialog(kExampleDialog) {
  BindCommand(1006, BN_CLICKED, &CExampleDlg::OnAdd);
  BindCommand(1001, EN_UPDATE, &CExampleDlg::OnUpdateName);
}

bool CExampleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CEdit(this, 1001).LimitText(16);
  EnableDlgItem(1006, false);
  GotoDlgCtrl(1001);
  // The focus was placed here.
  return false;
}

void CExampleDlg::DoDataExchange(CDataExchange* pDX) { m_list.Attach(pDX->m_pDlgWnd, 1005); }

void CExampleDlg::OnAdd() {
  std::string name = GetDlgItemText(1001);
  // An empty name leaves the list, m_name and the button as they were.
  if (name.empty()) {
    AfxMessageBox("Enter a name first.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A name already listed, in either case, adds no row and leaves the selection alone, yet still
  // becomes m_name.
  if (ListRowOf(m_list, name) == LB_ERR) m_list.SetCurSel(m_list.AddString(name));
  m_name = name;
  EnableDlgItem(1006, false);
}

void CExampleDlg::OnUpdateName() { EnableDlgItem(1006, true); }
