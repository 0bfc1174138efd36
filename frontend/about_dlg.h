// The About box: the product title, the program's version and the version of the host
// last connected to.
#pragma once

#include "platform/ui/dialog.h"

inline const DialogResource kAboutDialog{100, "About", {
    {Control::Static, 1465, ""},
    {Control::Static, IDC_STATIC, "FE Version:"},
    {Control::Static, 1229, ""},
    {Control::Static, IDC_STATIC, "Last Connected Host:"},
    {Control::Static, 1230, ""},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
}};

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(kAboutDialog, parent) {}
    bool OnInitDialog() override;
};
