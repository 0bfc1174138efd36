/*
 * Lays out and runs four small dialogs between the player and the host. The settings and report
 * dialogs show m_strText, which must be set before the window is created because OnInitDialog
 * copies it into the control. The complaint and page forms work the other way: OnOK hides the
 * window, blanks control characters in the typed text and sends it as one host message.
 */
#include "online/online_dialogs.h"

#include <cstdio>

#include "frontend/file_exists_dlg.h"
#include "net/host_message.h"
#include "online/online_room.h"
#include "platform/base/files.h"
#include "platform/ui/common_dialogs.h"

namespace {

const DialogResource kArenaSettingsDialog{307, "Arena Settings", {
    {Control::Edit, CArenaSettingsDlg::kText, "", Style::ReadOnly | Style::MultiLine},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
}};

const DialogResource kAfterActionDialog{245, "After Action Reports", {
    {Control::Edit, CAfterActionDlg::kText, "", Style::ReadOnly | Style::MultiLine},
    {Control::Button, IDCANCEL, "&Close"},
    {Control::Button, CAfterActionDlg::kRefresh, "&Refresh"},
    {Control::Button, CAfterActionDlg::kSave, "&Save..."},
}};

const DialogResource kComplaintDialog{302, "Log Complaint", {
    {Control::Static, IDC_STATIC, "Abuse of the complaint form may lead to the loss of your account."},
    {Control::Edit, CComplaintDlg::kCpid, "Player ID:"},
    {Control::Edit, CComplaintDlg::kComplaint, "Complaint:", Style::MultiLine},
    {Control::Button, IDOK, "File Complaint", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

const DialogResource kPageAssistantDialog{306, "Page an Assistant", {
    {Control::Edit, CPageAssistantDlg::kMessage, "Message for Assistant:"},
    {Control::Button, IDOK, "Send Page", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

}  // namespace

// The cast makes the test independent of whether plain char is signed: byte 0xE9 counts as -23 and
// becomes a blank. Each character is replaced one for one, so the length stays the same.
std::string BlankControls(std::string text, int below) {
    for (char& c : text)
        if (static_cast<signed char>(c) < below) c = ' ';
    return text;
}

CArenaSettingsDlg::CArenaSettingsDlg() : CDialog(kArenaSettingsDialog) {}

bool CArenaSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The text can pass kMaxText by its last line, because the club checks the size before it adds
    // a line; the rest is cut here.
    SetDlgItemText(kText, m_strText.substr(0, kMaxText));
    return true;
}

CAfterActionDlg::CAfterActionDlg() : CDialog(kAfterActionDialog) {
    BindCommand(kRefresh, BN_CLICKED, &CAfterActionDlg::OnRefresh);
    BindCommand(kSave, BN_CLICKED, &CAfterActionDlg::OnSave);
}

bool CAfterActionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kText, m_strText);
    return true;
}

// Asks the host with (2,30) and (2,31) and leaves the text on show as it is.
void CAfterActionDlg::OnRefresh() {
    for (int16_t kind : {30, 31}) {
        CHostMessage msg;
        msg.Begin(0).PutMessageId(CHostMsgId(2, kind));
        SendHostMessage(msg);
    }
}

void CAfterActionDlg::OnCancel() {
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(2, 30));
    SendHostMessage(msg);
    ShowWindow(SW_HIDE);
    EndDialog(IDCANCEL);
}

// A null mode means the file is not to be written, and nothing is opened. The mode comes from the
// player's answer, so it must be asked for before fopen, which could already empty the file.
bool CAfterActionDlg::SaveTo(const std::string& path) {
    const char* mode = AskFileOpenMode(this, path);
    if (!mode) return false;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    const std::string text = GetDlgItemText(kText);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write; a failure while the
    // last data is flushed counts as well.
    return std::fclose(f) == 0 && ok;
}

void CAfterActionDlg::OnSave() {
    CFileDialog dlg(false, "txt", "afteract.txt", OFN_HIDEREADONLY, OnlineString(5840), this);
    if (dlg.DoModal() != IDOK) return;
    SaveTo(dlg.GetPathName());
}

CComplaintDlg::CComplaintDlg() : CDialog(kComplaintDialog) {}

bool CComplaintDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    GotoDlgCtrl(kCpid);
    CEdit(this, kCpid).SetSel(0, -1);
    CenterWindow();
    // False tells the dialog manager to leave the focus where GotoDlgCtrl put it.
    return false;
}

void CComplaintDlg::OnOK() {
    ShowWindow(SW_HIDE);
    // 33 also covers the blank itself, which stays a blank, so the result equals that of 32.
    const std::string complaint = BlankControls(GetDlgItemText(kComplaint), 33);
    // At most 5 characters of the ID are sent: "1234567" goes out as "12345".
    std::string cpid = GetDlgItemText(kCpid).substr(0, 5);
    cpid = BlankControls(cpid, 32);
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(9, 13)).PutShortString(cpid).PutLongString(complaint);
    SendHostMessage(msg);
}

CPageAssistantDlg::CPageAssistantDlg() : CDialog(kPageAssistantDialog) {}

bool CPageAssistantDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Holds typing to 30 characters, as the page travels in a short string.
    CEdit(this, kMessage).LimitText(30);
    GotoDlgCtrl(kMessage);
    CEdit(this, kMessage).SetSel(0, -1);
    CenterWindow();
    return false;
}

void CPageAssistantDlg::OnOK() {
    ShowWindow(SW_HIDE);
    const std::string message = BlankControls(GetDlgItemText(kMessage), 32);
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(9, 14)).PutShortString(message);
    SendHostMessage(msg);
}
