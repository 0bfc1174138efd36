/*
 * Lets the user change his player ID and handle, with the host deciding on both. A changed text is
 * sent off and its settled flag cleared; OnHostMessage later turns the host's records and error
 * replies into the accepted or rejected methods, and g_User takes the new value only on
 * acceptance. An unchanged text settles at once without a message. OK marks the dialog as closing,
 * and CloseWhenSettled destroys the window once both flags are set; a rejection clears the mark,
 * so the user stays to try again.
 */
#include "online/user_info_dlg.h"

#include "core/user.h"
#include "online/host_reader.h"
#include "online/online_room.h"
#include "platform/ui/app.h"

namespace {

const DialogResource kUserInfoDialog{164, "Set User Information", {
    {Control::Edit, CUserInfoDlg::kPlayerId, "&Player ID:"},
    {Control::ListBox, CUserInfoDlg::kAttempted, "Attempted ID Choices:"},
    {Control::Button, CUserInfoDlg::kAssignId, "&Assign ID"},
    {Control::Button, CUserInfoDlg::kRandomId, "Use &Random ID"},
    {Control::Button, CUserInfoDlg::kDefaultId, "&Default ID"},
    {Control::Edit, CUserInfoDlg::kHandle, "Ha&ndle:"},
    {Control::Static, IDC_STATIC, "&E-Mail Addr:"},
    {Control::Static, CUserInfoDlg::kEmail, ""},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, CUserInfoDlg::kHelp, "&Help"},
}};

// Both limits hold twice, in the edit control and again when the text is read from it.
constexpr size_t kIdLength = 5;
constexpr size_t kHandleLength = 27;

// The wait for the host's answer about an ID: one raise per question, lowered by the answer.
int32_t g_IdWaits = 0;
void BeginIdWait() {
    ++g_IdWaits;
    BeginWaitCursor();
}
// Lowers all the waits at once: with Assign and then Random pressed the count is 2, and the first
// answer ends both. The second answer finds 0 and does nothing, so the cursor calls stay paired.
void EndIdWaits() {
    while (g_IdWaits > 0) {
        --g_IdWaits;
        EndWaitCursor();
    }
}

}  // namespace

CUserInfoDlg::CUserInfoDlg() : CDialog(kUserInfoDialog) {
    BindCommand(kAssignId, BN_CLICKED, &CUserInfoDlg::OnAssignId);
    BindCommand(kRandomId, BN_CLICKED, &CUserInfoDlg::OnRandomId);
    BindCommand(kDefaultId, BN_CLICKED, &CUserInfoDlg::OnDefaultId);
    BindCommand(kHelp, BN_CLICKED, &CUserInfoDlg::OnHelp);
    BindCommand(kPlayerId, EN_UPDATE, &CUserInfoDlg::OnUpdatePlayerId);
}

bool CUserInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    // Kept unchanged while the window is open, so Default ID can go back to it even after another
    // ID was accepted.
    m_strOpeningId = g_User.GetPlayerID();
    CEdit(this, kPlayerId).LimitText(static_cast<int>(kIdLength));
    CEdit(this, kHandle).LimitText(static_cast<int>(kHandleLength));
    ShowPlayerId(m_strOpeningId);
    ShowHandle(g_User.GetHandle());
    SetDlgItemText(kEmail, g_User.GetEmailHandle());
    m_bIdSettled = 1;
    m_bHandleSettled = 1;
    m_bClosing = 0;
    GotoDlgCtrl(kPlayerId);
    return true;
}

// Keeps the characters 33 to 127 and cuts afterwards, so "A B CDEF" first loses its blanks and
// then gives ABCDE.
std::string CUserInfoDlg::TrimId() const {
    std::string id;
    for (const char c : GetDlgItemText(kPlayerId)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u > 32 && u < 128) id += c;
    }
    if (id.size() > kIdLength) id.resize(kIdLength);
    return id;
}

void CUserInfoDlg::ShowPlayerId(const std::string& id) {
    // The text goes in before the button is disabled; an EN_UPDATE raised by it would otherwise
    // switch the button on again.
    SetDlgItemText(kPlayerId, id);
    EnableDlgItem(kAssignId, false);
}

void CUserInfoDlg::OnUpdatePlayerId() { EnableDlgItem(kAssignId, true); }

void CUserInfoDlg::CheckPlayerId() {
    if (m_strTypedId == g_User.GetPlayerID()) {
        m_bIdSettled = 1;
        return;
    }
    m_bIdSettled = 0;
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(2, 14)).PutByte(6).PutShortString(m_strTypedId);
    SendHostMessage(msg);
    BeginIdWait();
}

void CUserInfoDlg::OnAssignId() {
    m_strTypedId = TrimId();
    if (m_strTypedId.empty()) {
        AfxMessageBox(OnlineString(5354), MB_OK);
        OnIdRejected();
        return;
    }
    CheckPlayerId();
}

void CUserInfoDlg::OnRandomId() {
    // No ID goes with this request: the host's choice comes back in the (13,4) record, from which
    // OnHostMessage fills m_strTypedId before accepting it.
    m_bIdSettled = 0;
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(2, 14)).PutByte(7);
    SendHostMessage(msg);
    BeginIdWait();
}

void CUserInfoDlg::OnDefaultId() {
    ShowPlayerId(m_strOpeningId);
    m_strTypedId = m_strOpeningId;
    CheckPlayerId();
}

void CUserInfoDlg::OnHelp() { WinHelp(131236); }

std::string CUserInfoDlg::GetHandleText() const {
    std::string handle = GetDlgItemText(kHandle);
    if (handle.size() > kHandleLength) handle.resize(kHandleLength);
    return handle;
}

void CUserInfoDlg::ShowHandle(const std::string& handle) { SetDlgItemText(kHandle, handle); }

void CUserInfoDlg::SendHandle() {
    m_strPendingHandle = GetHandleText();
    if (m_strPendingHandle == g_User.GetHandle()) {
        m_bHandleSettled = 1;
        return;
    }
    m_bHandleSettled = 0;
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(0, 2)).PutShortString(m_strPendingHandle);
    SendHostMessage(msg);
}

void CUserInfoDlg::OnOK() {
    // Set before the two checks, because OnAssignId clears it again when the ID is empty.
    m_bClosing = 1;
    SendHandle();
    OnAssignId();
    if (IsWindow()) CloseWhenSettled();
}

void CUserInfoDlg::CloseWhenSettled() {
    if (m_bClosing && m_bIdSettled && m_bHandleSettled) {
        EndIdWaits();
        DestroyWindow();
    } else {
        GotoDlgCtrl(IDOK);
    }
}

void CUserInfoDlg::OnIdAccepted() {
    EndIdWaits();
    g_User.SetPlayerID(m_strTypedId);
    ShowPlayerId(m_strTypedId);
    m_bIdSettled = 1;
    // Comes last, since it may destroy the window.
    CloseWhenSettled();
}

void CUserInfoDlg::OnIdRejected() {
    EndIdWaits();
    m_bClosing = 0;
    // The window cannot close until an ID settles; pressing OK with the restored ID does that at
    // once in CheckPlayerId.
    m_bIdSettled = 0;
    CListBox(this, kAttempted).AddString(m_strTypedId);
    ShowPlayerId(g_User.GetPlayerID());
    GotoDlgCtrl(kPlayerId);
}

void CUserInfoDlg::OnHandleAccepted() {
    g_User.SetHandle(m_strPendingHandle);
    ShowHandle(m_strPendingHandle);
    m_bHandleSettled = 1;
    CloseWhenSettled();
}

void CUserInfoDlg::OnHandleRejected() {
    m_bClosing = 0;
    m_bHandleSettled = 0;
    ShowHandle(g_User.GetHandle());
    GotoDlgCtrl(kHandle);
}

bool CUserInfoDlg::OnHostMessage(CHostMessage message) {
    RestoreWaitCursor();
    message.SetPosition(0);
    const int16_t own = static_cast<int16_t>(g_User.GetPlayerNumber());
    if (message.IsMessage(CHostMsgId(13, 4))) {
        HostFieldReader r(message, "CUserInfoDlg::OnHostMessage (13,4)");
        const int32_t player = r.Num2();
        r.Num5();
        r.Byte();
        const std::string id = r.ShortString();
        if (!r.Done()) return false;
        // Every player's record comes as (13,4): only the user's own settles his ID.
        if (player == own) {
            m_strTypedId = id;
            OnIdAccepted();
        }
        // The records return false even when they were used; true is kept for the error replies
        // answered with a box below.
        return false;
    }
    message.SetPosition(0);
    if (message.IsMessage(CHostMsgId(13, 2))) {
        HostFieldReader r(message, "CUserInfoDlg::OnHostMessage (13,2)");
        const int16_t count = r.Byte();
        for (int16_t i = 0; i < count && r.Ok(); ++i) {
            const int32_t player = r.Num2();
            r.Num5();
            r.Byte();
            r.ShortString();
            const std::string handle = r.ShortString();
            r.Num5();
            r.ShortString();
            // The whole entry is read before it is passed over, because the next one begins where
            // it ends.
            if (!r.Ok() || player != own) continue;
            if (handle == m_strPendingHandle && !m_bHandleSettled) OnHandleAccepted();
            else if (handle != g_User.GetHandle() && IsWindow()) ShowHandle(handle);
            // Accepting the handle may have closed the window, and then there is nothing left to
            // show.
            if (!IsWindow()) break;
        }
        r.Done();
        return false;
    }
    message.SetPosition(0);
    if (message.GetTextLength() < 1 || message.GetText()[0] != '!') return false;
    HostErrorReply reply;
    if (!ReadHostErrorReply(message, reply, HostErrorForm::FourFields)) return false;
    const int cls = reply.error.GetClass(), kind = reply.error.GetKind();
    // These two kinds and (26,10) below refuse the ID, while (23,14) refuses the handle.
    if (cls == 23 && (kind == 12 || kind == 11)) {
        AfxMessageBox(OnlineString(5359), MB_OK);
        OnIdRejected();
        return true;
    }
    if (cls == 26 && kind == 10) {
        AfxMessageBox(OnlineString(5360), MB_OK);
        OnIdRejected();
        return true;
    }
    if (cls == 23 && kind == 14) {
        AfxMessageBox(OnlineString(5361), MB_OK);
        OnHandleRejected();
        return true;
    }
    return false;
}
