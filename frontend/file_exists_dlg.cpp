/*
 * Each button ends the modal loop with its own id, which AskFileOpenMode turns into an fopen mode;
 * any other result gives null, so the caller must not write.
 */
#include "frontend/file_exists_dlg.h"

#include "platform/base/files.h"

CFileExistsDlg::CFileExistsDlg(CWnd* parent) : CDialog(kFileExistsDialog, parent) {
    BindCommand(kFileExistsAppend, BN_CLICKED, &CFileExistsDlg::OnAppend);
    BindCommand(kFileExistsOverwrite, BN_CLICKED, &CFileExistsDlg::OnOverwrite);
}

const char* AskFileOpenMode(CWnd* owner, const std::string& path) {
    if (!platform::HostPathExists(path)) return "wb";
    CFileExistsDlg dlg(owner);
    switch (dlg.DoModal()) {
        case kFileExistsOverwrite: return "wb";
        case kFileExistsAppend: return "ab";
        default: return nullptr;
    }
}
