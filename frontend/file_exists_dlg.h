// The "File Already Exists" question asked before a text file is written over: Append,
// Overwrite or Cancel.
#pragma once

#include "platform/ui/dialog.h"

inline constexpr int kFileExistsAppend = 1134;
inline constexpr int kFileExistsOverwrite = 1120;

inline const DialogResource kFileExistsDialog{183, "File Already Exists", {
    {Control::Static, 1315, "File Already Exists\r\n", Style::Centre},
    {Control::Button, kFileExistsAppend, "&Append", Style::DefaultButton},
    {Control::Button, kFileExistsOverwrite, "&Overwrite"},
    {Control::Button, IDCANCEL, "&Cancel"},
}};

// DoModal ends with 1134 (Append), 1120 (Overwrite) or IDCANCEL.
class CFileExistsDlg : public CDialog {
public:
    explicit CFileExistsDlg(CWnd* parent = nullptr);
    void OnAppend() { EndDialog(kFileExistsAppend); }
    void OnOverwrite() { EndDialog(kFileExistsOverwrite); }
};
