// The pattern every dialog follows, kept small: the resource declared as data, the
// handlers bound by control id and notification in the constructor, MFC-shaped access by
// id in the handlers. A name typed into 1001 is added to the list 1005 by "&Add"; the
// button is enabled only while the edit has changed since the last add.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

inline const DialogResource kExampleDialog{900, "Example Names", {
    {Control::Edit, 1001, "&Name:"},
    {Control::ListBox, 1005, "Names added:"},
    {Control::Button, 1006, "&Add", Style::Disabled},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

class CExampleDlg : public CDialog {
 public:
  CExampleDlg();
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  void OnAdd();
  void OnUpdateName();

  std::string m_name;  // the last name added
  CListBox m_list;
};
