/*
 * Fills the dialog's empty text fields when it opens, with a single space where no host version is
 * known.
 */
#include "frontend/about_dlg.h"

#include "core/user.h"
#include "platform/base/string_table.h"

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadString(6128));
    SetDlgItemText(1465, LoadString(6128));
    SetDlgItemText(1229, LoadString(6124));
    const std::string host = g_User.GetHostVersion();
    SetDlgItemText(1230, host.empty() ? " " : host);
    return true;
}
