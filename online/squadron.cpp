/*
 * Turns the host's squadron messages into dialogs, and what the user does in them back into
 * messages of class 7. On the way in, a CHostMessage is read field by field into a plain record,
 * and the dialog fills its controls from that record when its window opens. On the way out, a
 * button handler builds its message with one of the plain functions and passes it to
 * SendHostMessage. The information dialog keeps the record as received, so that closing it can
 * send just the differences. An upload is built in full as a list of messages before the first of
 * them is sent, so a file that fails leaves nothing half sent.
 */
#include "online/squadron.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "core/system.h"
#include "core/user.h"
#include "missions/mission.h"
#include "online/host_reader.h"
#include "online/online_room.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/base/web_address.h"
#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"

namespace {

// 5560 and 6180 are printf formats: a changed text must keep its placeholders in the same number,
// type and order, since the arguments are passed by position.
const platform::StringResource kSquadronStrings[] = {
    {5560, "Fighter: %d  Bomber: %d"},
    {5566, "Are you sure you want to disband your squad?"},
    {5567, "You must select a single player to transfer to."},
    {5809, "The mission could not be temporarily saved to disk. It has not been sent to other players."},
    {5810, "The temporary mission file could not be read in from disk."},
    {5819, "Mission Files (*.msn)|*.msn||"},
    {6180, "%s has invited you to join the %s squadron."},
    {6182, "Withdraw"},
    {6186, "Are you sure you want to leave the squadron?"},
};

// Called from several entry points, so that the text functions also work when no dialog was
// installed or opened before. The once flag makes the repeated calls free of effect, from other
// threads too.
void RegisterSquadronStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kSquadronStrings); });
}

// The five edits start read-only and OnInitDialog opens them for the CO, so a record that could
// not be read leaves a window in which nothing can be changed.
const DialogResource kSquadronInfoDialog{229, "Squadron Information", {
    {Control::Static, IDC_STATIC, "Squadron Name:"},
    {Control::Edit, CSquadronInfoDlg::kName, "", Style::ReadOnly},
    {Control::Static, IDC_STATIC, "Commanding Officer:"},
    {Control::Static, CSquadronInfoDlg::kCoLine, ""},
    {Control::Static, IDC_STATIC, "Score:"},
    {Control::Static, CSquadronInfoDlg::kScore, ""},
    {Control::Static, IDC_STATIC, "Motto:"},
    {Control::Edit, CSquadronInfoDlg::kMotto, "", Style::ReadOnly},
    {Control::Static, IDC_STATIC, "Description:"},
    {Control::Edit, CSquadronInfoDlg::kDescription, "", Style::ReadOnly | Style::MultiLine},
    {Control::Static, IDC_STATIC, "Web Page:"},
    {Control::Edit, CSquadronInfoDlg::kUrl, "", Style::ReadOnly},
    {Control::Button, CSquadronInfoDlg::kGo, "&Go"},
    {Control::Static, IDC_STATIC, "Squad Night:"},
    {Control::Edit, CSquadronInfoDlg::kNight, "", Style::ReadOnly},
    {Control::Static, IDC_STATIC, "Members:"},
    {Control::ListBox, CSquadronInfoDlg::kMembers, "", Style::MultiSelect},
    {Control::Button, CSquadronInfoDlg::kTransfer, "&Transfer Leadership"},
    {Control::Button, CSquadronInfoDlg::kExpel, "&Expel Member(s)"},
    {Control::Button, CSquadronInfoDlg::kDisband, "&Disband Squadron"},
    {Control::Button, IDOK, "Close", Style::DefaultButton},
}};

// The line about the CO is replaced in OnInitDialog by the one that names the sender and the
// squadron.
const DialogResource kSquadronInviteDialog{292, "Invitation to Join Squadron", {
    {Control::Static, CSquadronInviteDlg::kText, "CO has invited you to join his squadron."},
    {Control::CheckBox, CSquadronInviteDlg::kNoInvitations, "Do not show me invitations to join squadrons."},
    {Control::Button, IDOK, "Accept", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Decline"},
}};

const DialogResource kSquadronOpsDialog{293, "Squadron operations", {
    {Control::GroupBox, IDC_STATIC, "Orders", 0, 0, 0, 7, 7, 226, 56},
    {Control::Static, IDC_STATIC, "Updated by CO:", 0, 0, 0, 14, 20, 56, 9},
    {Control::Static, CSquadronOpsDlg::kOrders, "", 0, 0, 0, 72, 20, 156, 9},
    {Control::Button, CSquadronOpsDlg::kDownloadOrders, "Download", 0, 0, 0, 14, 40, 56, 14},
    {Control::Button, CSquadronOpsDlg::kDiscardOrders, "Discard", 0, 0, 0, 78, 40, 56, 14},
    {Control::Button, CSquadronOpsDlg::kUploadOrders, "Upload", 0, 0, 0, 142, 40, 56, 14},
    {Control::GroupBox, IDC_STATIC, "Briefing", 0, 0, 0, 7, 69, 226, 56},
    {Control::Static, IDC_STATIC, "Updated by CO:", 0, 0, 0, 14, 82, 56, 9},
    {Control::Static, CSquadronOpsDlg::kBriefing, "", 0, 0, 0, 72, 82, 156, 9},
    {Control::Button, CSquadronOpsDlg::kDownloadBriefing, "Download", 0, 0, 0, 14, 102, 56, 14},
    {Control::Button, CSquadronOpsDlg::kDiscardBriefing, "Discard", 0, 0, 0, 78, 102, 56, 14},
    {Control::Button, CSquadronOpsDlg::kUploadBriefing, "Upload", 0, 0, 0, 142, 102, 56, 14},
    {Control::Button, IDOK, "Close", Style::DefaultButton, 0, 0, 112, 133, 56, 14},
    {Control::Button, CSquadronOpsDlg::kHelp, "Help", 0, 0, 0, 176, 133, 56, 14},
}, 0, 240, 154};

constexpr int32_t kOpsHelpContext = 131365;

// Starts a message of class 7. The caller appends the fields in the order the host reads them, so
// the order of the Put calls is part of the format.
CHostMessage Message(int16_t kind) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(7, kind));
    return m;
}

// Takes its own copy, so that a temporary such as Message(13) can be handed on as a named object.
void SendSquadronMessage(CHostMessage m) { SendHostMessage(m); }

// The first text fills the first %s and the second the next one. The strings are registered here
// because no dialog need have been open yet.
std::string Format(UINT id, const std::string& a, const std::string& b) {
    RegisterSquadronStrings();
    return OnlineFormat(id, a.c_str(), b.c_str());
}

}  // namespace

// ---------------------------------------------------------------- information

bool ReadSquadronRecord(CHostMessage& message, SquadronRecord* out) {
    // The order of the reads is the layout of the message. They go into a local record, which is
    // moved to the caller only at the end, so a failed read never leaves a mixture of old and new
    // fields.
    HostFieldReader r(message, "CSquadronInfoDlg");
    SquadronRecord record;
    record.name = r.ShortString();
    record.coCpid = r.ShortString();
    record.coContact = r.ShortString();
    record.motto = r.ShortString();
    record.description = r.LongString();
    record.url = r.ShortString();
    record.night = r.ShortString();
    record.fighterScore = r.Num5();
    record.bomberScore = r.Num5();
    // A count of 0 skips the loop. The Ok test ends it soon after the text runs out: with a count
    // of 50 and three names present, the list does not fill up with dozens of blanks.
    const int16_t count = r.Byte();
    for (int16_t i = 0; i < count && r.Ok(); ++i) record.members.push_back(r.ShortString());
    if (!r.Done()) return false;
    *out = std::move(record);
    return true;
}

std::vector<std::string> SquadronMemberRows(const SquadronRecord& record) {
    // The CO takes row 0 even when the host does not list him among the members, and OnExpel
    // relies on that. With CO ANN and members BOB, ANN, CAT the rows are ANN, BOB, CAT.
    std::vector<std::string> rows{record.coCpid};
    for (const std::string& member : record.members)
        if (member != record.coCpid) rows.push_back(member);
    return rows;
}

SquadronTexts TextsOfRecord(const SquadronRecord& record) {
    return SquadronTexts{record.name, record.motto, record.description, record.url, record.night};
}

std::vector<CHostMessage> SquadronChangeMessages(const SquadronTexts& received, const SquadronTexts& now) {
    // The place in this table is the field code less one, so moving an entry changes which field
    // the host is told about.
    const std::string SquadronTexts::*fields[5] = {&SquadronTexts::name, &SquadronTexts::motto,
                                                   &SquadronTexts::description, &SquadronTexts::url,
                                                   &SquadronTexts::night};
    std::vector<CHostMessage> out;
    for (int i = 0; i < 5; ++i) {
        // The comparison is exact, so a change of case or a single space counts. If the motto and
        // the squad night differ, two messages go out, with codes 2 and 5; a text that was cleared
        // is sent as an empty string.
        if (received.*fields[i] == now.*fields[i]) continue;
        CHostMessage m = Message(12);
        m.PutByte(i + 1).PutLongString(now.*fields[i]);
        out.push_back(m);
    }
    return out;
}

CHostMessage SquadronExpelMessage(const std::vector<std::string>& cpids) {
    // The count byte is taken after the cap, so it agrees with the names that follow: 90 names
    // give a count of 84 and the first 84 names.
    const size_t count = std::min(cpids.size(), kMaxExpelled);
    CHostMessage m = Message(3);
    m.PutByte(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) m.PutShortString(cpids[i]);
    return m;
}

// Only stores the message; it is read in OnInitDialog, when there are controls to fill. Until then
// Record() is empty and UserIsCo() is false.
CSquadronInfoDlg::CSquadronInfoDlg(CHostMessage record) : CDialog(kSquadronInfoDialog), m_message(record) {
    BindCommand(kDisband, BN_CLICKED, &CSquadronInfoDlg::OnDisband);
    BindCommand(kExpel, BN_CLICKED, &CSquadronInfoDlg::OnExpel);
    BindCommand(kTransfer, BN_CLICKED, &CSquadronInfoDlg::OnTransfer);
    BindCommand(kGo, BN_CLICKED, &CSquadronInfoDlg::OnGo);
}

bool CSquadronInfoDlg::OnInitDialog() {
    RegisterSquadronStrings();
    CDialog::OnInitDialog();
    CenterWindow();
    // A record cut short shows what arrived whole: nothing, and no one leads it.
    ReadSquadronRecord(m_message, &m_record);
    m_strCoCpid = m_record.coCpid;
    SetDlgItemText(kCoLine, m_record.coCpid + " (" + m_record.coContact + ")");
    char score[64];
    // The format comes from the string table and must take two integers. A longer translation is
    // cut at 63 characters, not written past the buffer.
    std::snprintf(score, sizeof score, OnlineString(5560).c_str(), m_record.fighterScore, m_record.bomberScore);
    SetDlgItemText(kScore, score);
    CListBox members(this, kMembers);
    for (const std::string& row : SquadronMemberRows(m_record)) members.AddString(row);
    // An empty CO counts as no CO. Without that test a record that failed to read would match a
    // user whose own id is still empty, and would open the edits to him.
    m_bUserIsCo = !m_strCoCpid.empty() && g_User.GetPlayerID() == m_strCoCpid;
    const struct {
        int id;
        int limit;
        const std::string* text;
    } edits[5] = {{kName, 32, &m_record.name},
                  {kMotto, 60, &m_record.motto},
                  {kDescription, 255, &m_record.description},
                  {kUrl, 84, &m_record.url},
                  {kNight, 84, &m_record.night}};
    for (const auto& e : edits) {
        CEdit edit(this, e.id);
        edit.LimitText(e.limit);
        SetDlgItemText(e.id, *e.text);
        if (m_bUserIsCo) edit.SetReadOnly(false);
    }
    // Members share the CO's disband button under the caption "Withdraw"; OnDisband uses the same
    // flag to pick the question and the message that fit.
    if (!m_bUserIsCo) {
        SetDlgItemText(kDisband, OnlineString(6182));
        ShowDlgItem(kTransfer, false);
        ShowDlgItem(kExpel, false);
    }
    // False is the Windows answer of a dialog that has set the focus itself; true would let the
    // system move it to the first control.
    GotoDlgCtrl(IDOK);
    return false;
}

void CSquadronInfoDlg::OnOK() {
    if (m_bUserIsCo) {
        // The texts are read before DestroyWindow, as they go with the controls. The comparison is
        // with the record as it arrived, so closing without an edit sends nothing.
        const SquadronTexts now{GetDlgItemText(kName), GetDlgItemText(kMotto), GetDlgItemText(kDescription),
                                GetDlgItemText(kUrl), GetDlgItemText(kNight)};
        for (CHostMessage& m : SquadronChangeMessages(TextsOfRecord(m_record), now)) SendHostMessage(m);
    }
    DestroyWindow();
}

void CSquadronInfoDlg::OnDisband() {
    // The CO is asked 5566 and sends (7,7); a member is asked 6186 and sends (7,5). Any answer but
    // Yes leaves the window open and sends nothing.
    const UINT question = m_bUserIsCo ? 5566 : 6186;
    if (AfxMessageBox(OnlineString(question), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    SendSquadronMessage(Message(m_bUserIsCo ? 7 : 5));
    DestroyWindow();
}

void CSquadronInfoDlg::OnExpel() {
    // The button is hidden from members, but the handler keeps the rule by itself as well.
    if (!m_bUserIsCo) return;
    CListBox members(this, kMembers);
    // The first row is the CO himself: he disbands the squadron, he is not expelled from it.
    std::vector<int> rows;
    // The cap is the same as in SquadronExpelMessage, so the rows removed below are exactly those
    // whose names were sent.
    for (const int row : members.GetSelItems())
        if (row > 0 && rows.size() < kMaxExpelled) rows.push_back(row);
    if (rows.empty()) return;
    std::vector<std::string> cpids;
    // All names are fetched before any row is deleted, while the row numbers still hold.
    for (const int row : rows) cpids.push_back(members.GetText(row));
    SendSquadronMessage(SquadronExpelMessage(cpids));
    // Deletes from the back so that the rows still to go keep their numbers. With rows 2 and 5,
    // taking 2 first would move the old row 5 to 4. The list is changed at once, without waiting
    // for the host.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) members.DeleteString(*it);
}

void CSquadronInfoDlg::OnTransfer() {
    CListBox members(this, kMembers);
    const std::vector<int> rows = members.GetSelItems();
    // No selection and several selected rows end alike: the box is shown, nothing is sent and the
    // window stays open for another try.
    if (rows.size() != 1) {
        AfxMessageBox(OnlineString(5567), MB_OK);
        return;
    }
    CHostMessage m = Message(11);
    m.PutShortString(members.GetText(rows.front()));
    SendSquadronMessage(m);
    DestroyWindow();
}

// Opens the text as it stands in the edit, so the CO can try a new address before closing sends
// it.
void CSquadronInfoDlg::OnGo() { platform::OpenWebAddress(GetDlgItemText(kUrl)); }

// ---------------------------------------------------------------- invitation

std::string SquadronInvitationText(const std::string& fromCpid, const std::string& squadron) {
    return Format(6180, fromCpid, squadron);
}

CSquadronInviteDlg::CSquadronInviteDlg() : CDialog(kSquadronInviteDialog) {}

// Must come before DoModal, because OnInitDialog builds the invitation's line from these two
// strings.
void CSquadronInviteDlg::SetTexts(const std::string& fromCpid, const std::string& squadron) {
    m_strFrom = fromCpid;
    m_strSquadron = squadron;
}

bool CSquadronInviteDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    // With no stored value the default 0 leaves the box unchecked.
    const int autoDecline = g_System.GetProfile().GetProfileInt("Skyrend", "AutoDeclineSquadrons", 0);
    CheckDlgButton(kNoInvitations, autoDecline != 0 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kText, SquadronInvitationText(m_strFrom, m_strSquadron));
    return true;
}

// Both answers store the box, so a player can decline this invitation and turn off later ones in
// one step. It has to run before EndDialog, while the control can still be asked.
void CSquadronInviteDlg::WriteAutoDecline() {
    g_System.GetProfile().WriteProfileInt("Skyrend", "AutoDeclineSquadrons",
                                          IsDlgButtonChecked(kNoInvitations) == BST_CHECKED ? 1 : 0);
}

void CSquadronInviteDlg::OnOK() {
    WriteAutoDecline();
    EndDialog(IDOK);
}

void CSquadronInviteDlg::OnCancel() {
    WriteAutoDecline();
    EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------- operations

bool ReadSquadronOps(CHostMessage& message, const std::string& userCpid, SquadronOps* out) {
    HostFieldReader r(message, "CHeadquarters::OnHostSquadronOps");
    // The CO's id is not kept; it serves only to find out whether this user leads the squadron. An
    // empty id makes nobody the CO.
    const std::string co = r.ShortString();
    SquadronOps ops;
    ops.orders = r.ShortString();
    ops.briefing = r.ShortString();
    if (!r.Done()) return false;
    ops.userIsCo = !co.empty() && co == userCpid;
    *out = std::move(ops);
    return true;
}

namespace {

// The kind is 0 for the orders and 1 for the briefing, in the upload, download and discard
// messages alike.
CHostMessage UploadStart(int kind, const std::string& fileName) {
    CHostMessage m = Message(16);
    m.PutByte(kind).PutShortString(fileName);
    return m;
}

// The second byte tells a line (0) from the end (1). A blank line of the file is therefore sent as
// an empty text with 0 and does not close the upload.
CHostMessage UploadLine(int kind, const std::string& line) {
    CHostMessage m = Message(17);
    m.PutByte(kind).PutByte(0).PutLongString(line);
    return m;
}

CHostMessage UploadEnd(int kind) {
    CHostMessage m = Message(17);
    m.PutByte(kind).PutByte(1).PutLongString("");
    return m;
}

}  // namespace

SquadronUpload OrdersUpload(const std::string& hostPath, const std::string& fileName) {
    SquadronUpload upload;
    std::error_code ec;
    const auto size = std::filesystem::file_size(hostPath, ec);
    // The error code is tested first because file_size returns the largest value when it fails; a
    // missing file would otherwise be called too long. A file of exactly kUploadLimit bytes still
    // goes, one byte more gives 5843.
    if (!ec && size > static_cast<uintmax_t>(kUploadLimit)) {
        upload.error = 5843;
        return upload;
    }
    std::ifstream in(hostPath, std::ios::binary);
    if (ec || !in) {
        upload.error = 5810;
        return upload;
    }
    upload.messages.push_back(UploadStart(0, fileName));
    std::string line;
    // Each piece becomes a (7,17) of its own. The file is opened as binary, so a '\r' before the
    // line end is still in the text handed to UploadPieces.
    while (std::getline(in, line))
        for (const std::string& piece : UploadPieces(line, kOrdersPiece)) upload.messages.push_back(UploadLine(0, piece));
    upload.messages.push_back(UploadEnd(0));
    return upload;
}

SquadronUpload BriefingUpload(const std::string& missionPath, const std::string& fileName, const std::string& tempFile) {
    SquadronUpload upload;
    {
        // The block ends the mission's life before the saved copy is opened, so nothing of it is
        // held while the file is read and sent.
        CMission mission;
        mission.SetEncryption(0);
        const int loaded = mission.Load(missionPath, 0);
        // The reader's own number travels beside 5800, so the dialog can show the user which load
        // error it was.
        if (loaded != kMissionOk) {
            upload.error = 5800;
            upload.loadError = loaded;
            return upload;
        }
        if (mission.Save(tempFile, 1) != kMissionOk) {
            upload.error = 5809;
            return upload;
        }
    }
    std::ifstream in(tempFile, std::ios::binary);
    if (!in) {
        std::remove(tempFile.c_str());
        upload.error = 5810;
        return upload;
    }
    upload.messages.push_back(UploadStart(1, fileName));
    std::string line;
    while (std::getline(in, line)) {
        // Lines travel without their ends: "abc\r\n" goes as "abc". Blank lines are sent too,
        // which keeps the line count of the copy.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        CHostMessage m = UploadLine(1, line);
        // A line too long for one message cannot arrive whole: nothing is sent.
        if (m.Failed()) {
            // The start message is dropped as well, since a start with no end would leave the host
            // waiting. The break, unlike a return, still reaches the lines that close and remove
            // the temporary file.
            upload.messages.clear();
            upload.error = 5810;
            break;
        }
        upload.messages.push_back(m);
    }
    // The stream is closed first because Windows does not delete a file that is still open.
    in.close();
    std::remove(tempFile.c_str());
    if (upload.error == 0) upload.messages.push_back(UploadEnd(1));
    return upload;
}

CSquadronOpsDlg::CSquadronOpsDlg() : CDialog(kSquadronOpsDialog) {
    BindCommand(kDownloadOrders, [this] { OnDownload(0); });
    BindCommand(kDownloadBriefing, [this] { OnDownload(1); });
    BindCommand(kDiscardOrders, [this] { OnDiscard(0); });
    BindCommand(kDiscardBriefing, [this] { OnDiscard(1); });
    BindCommand(kUploadOrders, BN_CLICKED, &CSquadronOpsDlg::OnUploadOrders);
    BindCommand(kUploadBriefing, BN_CLICKED, &CSquadronOpsDlg::OnUploadBriefing);
    BindCommand(kHelp, [this] { WinHelp(kOpsHelpContext); });
}

// Closes an open window here, while the members of this class still exist for whatever the closing
// calls.
CSquadronOpsDlg::~CSquadronOpsDlg() {
    if (IsWindow()) DestroyWindow();
}

bool CSquadronOpsDlg::OnInitDialog() {
    RegisterSquadronStrings();
    CDialog::OnInitDialog();
    // Set here and cleared in DestroyWindow, so Exists() follows the window and not the object.
    // Set() must be called before the window is made, as only this method fills the controls.
    m_bWindowExists = 1;
    CenterWindow();
    SetDlgItemText(kOrders, m_ops.orders);
    SetDlgItemText(kBriefing, m_ops.briefing);
    if (!m_ops.userIsCo) {
        for (const int id : {kDiscardOrders, kDiscardBriefing, kUploadOrders, kUploadBriefing}) ShowDlgItem(id, false);
    }
    // An empty text means there is nothing to fetch or remove. Upload stays enabled, so the CO can
    // send the first one.
    if (m_ops.orders.empty()) {
        EnableDlgItem(kDiscardOrders, false);
        EnableDlgItem(kDownloadOrders, false);
    }
    if (m_ops.briefing.empty()) {
        EnableDlgItem(kDiscardBriefing, false);
        EnableDlgItem(kDownloadBriefing, false);
    }
    GotoDlgCtrl(IDOK);
    return false;
}

bool CSquadronOpsDlg::DestroyWindow() {
    // The flag is cleared before the window test, so Exists() is false even when the window has
    // already gone. A second call then returns false without reaching the base class.
    m_bWindowExists = 0;
    if (!IsWindow()) return false;
    return CDialog::DestroyWindow();
}

void CSquadronOpsDlg::OnDownload(int kind) {
    CHostMessage m = Message(15);
    m.PutByte(kind);
    SendSquadronMessage(m);
}

void CSquadronOpsDlg::OnDiscard(int kind) {
    CHostMessage m = Message(18);
    // A second message id, (7,13), rides behind the kind in the same body. DiscardBeforeUpload
    // leaves it out, since the upload handlers send (7,13) themselves when they finish.
    m.PutByte(kind).PutMessageId(CHostMsgId(7, 13));
    SendSquadronMessage(m);
}

void CSquadronOpsDlg::DiscardBeforeUpload(int kind) {
    if ((kind == 0 ? m_ops.orders : m_ops.briefing).empty()) return;
    CHostMessage discard = Message(18);
    discard.PutByte(kind);
    SendSquadronMessage(discard);
}

void CSquadronOpsDlg::OnUploadOrders() {
    DiscardBeforeUpload(0);
    CFileDialog dialog(true, "", "", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, OnlineString(5840), this);
    if (dialog.DoModal() == IDOK) {
        SquadronUpload upload = OrdersUpload(platform::ToHostPath(dialog.GetPathName()), dialog.GetFileName());
        if (upload.error != 0) AfxMessageBox(OnlineString(upload.error), MB_OK | MB_ICONEXCLAMATION);
        for (CHostMessage& m : upload.messages) SendHostMessage(m);
    }
    // Goes out on every path, after a cancel or an error too, because the discard has by then
    // already been sent.
    SendSquadronMessage(Message(13));
}

void CSquadronOpsDlg::OnUploadBriefing() {
    DiscardBeforeUpload(1);
    CFileDialog dialog(true, "msn", "", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, OnlineString(5819), this);
    dialog.m_initialDir = platform::ToHostPath(g_System.GetDir(kDirMissions));
    if (dialog.DoModal() == IDOK) {
        const std::string temp = platform::ToHostPath(g_System.GetDir(kDirTemp) + "\\online.msn");
        SquadronUpload upload = BriefingUpload(platform::ToHostPath(dialog.GetPathName()), dialog.GetFileName(), temp);
        if (upload.error == 5800) {
            char text[16];
            // Load error 7 adds "  #7" to the message. The longest number, -2147483648, makes 14
            // characters and the closing zero, which fits in 16.
            std::snprintf(text, sizeof text, "  #%d", upload.loadError);
            AfxMessageBox(OnlineString(5800) + text, MB_OK);
        } else if (upload.error != 0) {
            AfxMessageBox(OnlineString(upload.error), MB_OK);
        }
        // After an error the list is empty, so this loop sends nothing and needs no test of its
        // own.
        for (CHostMessage& m : upload.messages) SendHostMessage(m);
    }
    SendSquadronMessage(Message(13));
}

// ---------------------------------------------------------------- the program's hooks

void InstallSquadronDialogs() {
    RegisterSquadronStrings();
    // The caller owns the window it gets. If Create fails, the dialog is freed here and the caller
    // receives null.
    SetHostWindowFactory(CHostMsgId(7, 10), [](CHostMessage m) -> std::unique_ptr<CWnd> {
        auto dlg = std::make_unique<CSquadronInfoDlg>(m);
        if (!dlg->Create(nullptr)) return nullptr;
        return dlg;
    });
    // Runs modally, so the answer is ready on return. Only Accept gives true; both Decline and
    // closing through OnCancel give false.
    SetSquadronInviteQuestion([](const std::string& from, const std::string& squadron) {
        CSquadronInviteDlg dlg;
        dlg.SetTexts(from, squadron);
        return dlg.DoModal() == IDOK;
    });
}
