// The "File Already Exists" question asked before a text file is written over: Append,
// Overwrite or Cancel.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

inline constexpr int kFileExistsAppend = 1134;
inline constexpr int kFileExistsOverwrite = 1120;

// Template 183, 187 x 51 dialog units, font 8 "MS SystemEx" (drawn with the sans face).
inline const DialogResource kFileExistsDialog{183, "File Already Exists", {
    {Control::Static, 1315, "File Already Exists\r\n", Style::Centre, 0, 0, 26, 9, 133, 11},
    {Control::Button, kFileExistsAppend, "&Append", Style::DefaultButton, 0, 0, 9, 31, 50, 15},
    {Control::Button, kFileExistsOverwrite, "&Overwrite", 0, 0, 0, 67, 31, 50, 14},
    {Control::Button, IDCANCEL, "&Cancel", 0, 0, 0, 125, 31, 50, 14},
}, 0, 187, 51, "MS SystemEx", 8};

// DoModal ends with 1134 (Append), 1120 (Overwrite) or IDCANCEL.
class CFileExistsDlg : public CDialog {
public:
    explicit CFileExistsDlg(CWnd* parent = nullptr);
    void OnAppend() { EndDialog(kFileExistsAppend); }
    void OnOverwrite() { EndDialog(kFileExistsOverwrite); }
};

// The fopen mode for writing a file the user chose: "wb" for a new file; for an existing one
// "wb" or "ab" as the "File Already Exists" dialog answers, null when it is cancelled.
const char* AskFileOpenMode(CWnd* owner, const std::string& path);
