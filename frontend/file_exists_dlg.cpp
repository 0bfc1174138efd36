#include "frontend/file_exists_dlg.h"

CFileExistsDlg::CFileExistsDlg(CWnd* parent) : CDialog(kFileExistsDialog, parent) {
    BindCommand(kFileExistsAppend, BN_CLICKED, &CFileExistsDlg::OnAppend);
    BindCommand(kFileExistsOverwrite, BN_CLICKED, &CFileExistsDlg::OnOverwrite);
}
