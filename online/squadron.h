// The squadron dialogs: "Squadron Information" (the host's record (7,10): the CO edits the
// name, motto, description, web page and squad night, expels members, hands the lead on or
// disbands; a member withdraws), "Invitation to Join Squadron" (the answer to another
// squadron's CO) and "Squadron operations" of the headquarters (7,14), through which the CO
// uploads, and every member downloads, the squadron's orders and its briefing mission.
// What the dialogs read and send is made by the plain functions below; the dialogs show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/host_message.h"
#include "platform/ui/dialog.h"

// ---- Squadron Information ----
struct SquadronRecord {
    std::string name, coCpid, coContact, motto, description, url, night;
    int32_t fighterScore = 0, bomberScore = 0;
    std::vector<std::string> members;  // as the host listed them
};
// A whole (7,10) from its read position; false (out untouched) when it is cut short.
bool ReadSquadronRecord(CHostMessage& message, SquadronRecord* out);
// The member list's rows: the CO first, then every other member.
std::vector<std::string> SquadronMemberRows(const SquadronRecord& record);

// The texts the CO can change, in the order Close compares them (field codes 1 to 5).
struct SquadronTexts {
    std::string name, motto, description, url, night;
};
SquadronTexts TextsOfRecord(const SquadronRecord& record);
// Close: one (7,12) per changed text, in field order.
std::vector<CHostMessage> SquadronChangeMessages(const SquadronTexts& received, const SquadronTexts& now);
// Expel Member(s): (7,3) with the count and the CPIDs (at most 84 of them).
inline constexpr size_t kMaxExpelled = 84;
CHostMessage SquadronExpelMessage(const std::vector<std::string>& cpids);

class CSquadronInfoDlg : public CDialog {
public:
    static constexpr int kName = 1147, kMembers = 1251, kTransfer = 1252, kExpel = 1253, kDisband = 1254,
                         kMotto = 1255, kDescription = 1256, kUrl = 1257, kCoLine = 1259, kNight = 1260,
                         kScore = 1261, kGo = 1265;
    explicit CSquadronInfoDlg(CHostMessage record);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { DestroyWindow(); }
    void OnDisband();
    void OnExpel();
    void OnTransfer();
    void OnGo();
    const SquadronRecord& Record() const { return m_record; }
    bool UserIsCo() const { return m_bUserIsCo; }

private:
    CHostMessage m_message;
    SquadronRecord m_record;
    std::string m_strCoCpid;
    bool m_bUserIsCo = false;
};

// ---- Invitation to Join Squadron ----
class CSquadronInviteDlg : public CDialog {
public:
    static constexpr int kText = 1506, kNoInvitations = 1470;
    CSquadronInviteDlg();
    void SetTexts(const std::string& fromCpid, const std::string& squadron);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void WriteAutoDecline();
    std::string m_strFrom, m_strSquadron;
};
// The invitation's line: "<CPID> has invited you to join the <squadron> squadron."
std::string SquadronInvitationText(const std::string& fromCpid, const std::string& squadron);

// ---- Squadron operations ----
struct SquadronOps {
    bool userIsCo = false;
    std::string orders, briefing;  // what the host says of each ("": none)
};
// A whole (7,14) from its read position; false when it is cut short.
bool ReadSquadronOps(CHostMessage& message, const std::string& userCpid, SquadronOps* out);

// An upload as it goes to the host: the messages from (7,16) to the closing (7,17), or the
// string that says why nothing goes (0: none).
struct SquadronUpload {
    UINT error = 0;
    int loadError = 0;  // the mission reader's error number with string 5800
    std::vector<CHostMessage> messages;
};
// Orders: a text file of at most 2048 bytes, each line in pieces of 79 characters.
inline constexpr size_t kOrdersPiece = 79;
SquadronUpload OrdersUpload(const std::string& hostPath, const std::string& fileName);
// A briefing: the mission file loaded, written in its plain form to tempFile and sent from
// there, each line whole so that the members' copy is the same file.
SquadronUpload BriefingUpload(const std::string& missionPath, const std::string& fileName, const std::string& tempFile);

class CSquadronOpsDlg : public CDialog {
public:
    static constexpr int kOrders = 1147, kBriefing = 1507, kDownloadOrders = 1508, kDownloadBriefing = 1509,
                         kDiscardOrders = 1510, kUploadOrders = 1511, kUploadBriefing = 1512,
                         kDiscardBriefing = 1513, kHelp = 1514;
    CSquadronOpsDlg();
    ~CSquadronOpsDlg() override;
    void Set(const SquadronOps& ops) { m_ops = ops; }
    bool OnInitDialog() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }
    bool DestroyWindow() override;
    void OnDownload(int kind);
    void OnDiscard(int kind);
    void OnUploadOrders();
    void OnUploadBriefing();
    bool Exists() const { return m_bWindowExists != 0; }
    const SquadronOps& Ops() const { return m_ops; }

private:
    // An upload replaces the old text: it is discarded first when there is one.
    void DiscardBeforeUpload(int kind);
    SquadronOps m_ops;
    int32_t m_bWindowExists = 0;
};

// The windows of (7,10) and the invitation's question, installed by the program's online
// rooms.
void InstallSquadronDialogs();
