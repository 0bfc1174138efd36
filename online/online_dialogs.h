// The small modeless dialogs of the online screen: the arena's settings text, the After
// Action Reports, the Log Complaint form and the Page an Assistant form. (The status
// window, CStatusMessageDlg, is the front end's.)
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CArenaSettingsDlg : public CDialog {
public:
    static constexpr int kText = 1147;
    static constexpr size_t kMaxText = 40960;
    CArenaSettingsDlg();
    bool OnInitDialog() override;
    void OnOK() override { ShowWindow(SW_HIDE); }
    std::string m_strText;
};

class CAfterActionDlg : public CDialog {
public:
    static constexpr int kText = 1147, kRefresh = 1075, kSave = 1309;
    CAfterActionDlg();
    bool OnInitDialog() override;
    void OnRefresh();
    void OnCancel() override;
    void OnSave();
    // Writes the report text to the file (new, or overwritten or appended to as the
    // "File Already Exists" question answers); false when nothing was written.
    bool SaveTo(const std::string& path);
    std::string m_strText;
};

class CComplaintDlg : public CDialog {
public:
    static constexpr int kCpid = 1147, kComplaint = 1567;
    CComplaintDlg();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { ShowWindow(SW_HIDE); }
};

class CPageAssistantDlg : public CDialog {
public:
    static constexpr int kMessage = 1147;
    CPageAssistantDlg();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { ShowWindow(SW_HIDE); }
};

// Control characters (and, as signed bytes, everything from 128 up) below `below` become
// blanks.
std::string BlankControls(std::string text, int below);
