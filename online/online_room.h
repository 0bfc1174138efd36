// The base of every online room: the tables that map host messages to their handlers and
// host error replies to what the player sees, the dispatch of one received message, the
// chat line's parser and the crew notices.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "frontend/online_link.h"
#include "frontend/room.h"
#include "net/host_message.h"

class CRoom;

// A handler of one host message: the message by value, its read position after the id.
using HostMessageHandler = void (*)(CHostMessage message);
// A handler of one error reply: the error id and the id of the message it answers.
using HostErrorCallback = void (*)(CHostMsgId error, CHostMsgId answered);

struct HostHandlerEntry {
    HostMessageHandler handler = nullptr;
    UINT windowMessage = 0;  // sent to the conference view when there is no handler
};

struct HostErrorEntry {
    std::string text;  // empty: the string of stringId
    bool hasText = false;
    UINT flags = 0;
    UINT stringId = 0;
    UINT helpId = 0;
    HostErrorCallback callback = nullptr;
};

// Message-box flags of an error entry; kErrorToText shows the text in the text window.
inline constexpr UINT kErrorBox = 0x30;
inline constexpr UINT kErrorToText = 0x2000;

// The key of a message id in the tables: class x 256 + kind.
int32_t HostMapKey(const CHostMsgId& id);

// The crew dialog as the room sees it. The crew Part installs a factory; until one is
// installed the crew messages the dialog would take are logged and dropped.
class ICrewDialog {
public:
    virtual ~ICrewDialog() = default;
    virtual void Hide() = 0;
    virtual void ShowNormal() = 0;
    virtual bool IsShown() const = 0;
    virtual void ClearPositions() = 0;
    virtual bool IsPilot() const = 0;  // the player is the pilot of the crew shown
    virtual bool IsOwnCrew() const = 0;
    virtual int FindPosition(const std::string& cpid) const = 0;
    virtual void SetPilotText(const std::string& cpid) = 0;
    virtual void OnCrewMessage(CHostMessage message) = 0;
};
using CrewDialogFactory = std::function<std::unique_ptr<ICrewDialog>()>;
void SetCrewDialogFactory(CrewDialogFactory factory);

class CRoom : public CBaseRoom, public IOnlineRoom {
public:
    CRoom();
    ~CRoom() override;

    // --- CBaseRoom ---
    void Leave() override;

    // --- IOnlineRoom ---
    void OnKey(CWnd&, UINT, WPARAM, LPARAM) override {}
    int32_t GetRoomNumber() const override { return CBaseRoom::GetRoomNumber(); }
    void HideHotSpotTips() override { CBaseRoom::HideHotSpotTips(); }
    void BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) override { CBaseRoom::BuildPopupMenu(wnd, menu); }
    bool OnCmdMsg(UINT id) override { return CBaseRoom::OnCmdMsg(id); }

    // --- own operations ---
    virtual bool AcceptRoomNumber(int /*number*/) { return false; }
    virtual void RegisterForward(const CHostMsgId& id, UINT windowMessage);
    virtual void RegisterHandler(const CHostMsgId& id, HostMessageHandler handler);
    virtual void OnHostMessage(CHostMessage message);
    virtual void RegisterErrorMessage(const CHostMsgId& id, UINT stringId, UINT flags, UINT helpId);
    virtual void RegisterErrorText(const CHostMsgId& id, const std::string& text, UINT flags, UINT helpId);
    virtual void RegisterErrorCallback(const CHostMsgId& id, HostErrorCallback callback);
    virtual void ShowHostError(const CHostMsgId& error, const CHostMsgId& answered);
    virtual void ParseChatLine(std::string line);

    // Class 5: the crew notices.
    void OnHostNotice(CHostMessage message);
    // Crew commands of the popup menus.
    void OnCrewSelf();
    void OnJoinCrew(const std::string& pilotCpid);
    void OnInviteToCrew(const std::string& playerCpid);

    void AddOwnedWindow(std::unique_ptr<CWnd> window);
    void SetRosterRequested(bool requested) { m_bRosterRequested = requested ? 1 : 0; }
    bool IsRosterRequested() const { return m_bRosterRequested != 0; }
    ICrewDialog* GetCrewDialog() const { return m_pCrewDlg.get(); }
    void SetCrewDialog(std::unique_ptr<ICrewDialog> dialog) { m_pCrewDlg = std::move(dialog); }
    std::unique_ptr<ICrewDialog> TakeCrewDialog() { return std::move(m_pCrewDlg); }
    size_t OwnedWindowCount() const { return m_OwnedWindows.size(); }
    const HostHandlerEntry* FindHandler(const CHostMsgId& id) const;

    int32_t m_bRosterRequested = 0;
    RECT m_rcComplaintButton{};
    RECT m_rcPageButton{};

protected:
    void RegisterCommonHandlers();
    void RegisterCommonErrors();
    // The "/go" command.
    void GoToField(const std::string& line);
    void SendChat(const std::string& line);

private:
    void OnFlightLaunch(CHostMessage& message);
    void OnTextBlock(CHostMessage& message);
    void CloseWindows();

    std::unique_ptr<ICrewDialog> m_pCrewDlg;
    std::map<int32_t, HostHandlerEntry> m_HostHandlers;
    std::map<int32_t, HostErrorEntry> m_HostErrors;
    std::list<std::unique_ptr<CWnd>> m_OwnedWindows;
};

// The current online room (g_pOnlineRoom as a CRoom), or null.
CRoom* CurrentOnlineRoom();

// Values the host sets while the player is online.
extern int32_t g_scenarioRole;
extern int32_t g_VoiceTimeLimit;  // ticks of 1/60 s

// The text window's one output path: appended to the room text (and the capture file).
void AddRoomText(const std::string& text);
// What the room text holds (the text window shows it; tests read it).
const std::string& RoomText();
void ClearRoomText();
// A text of the string table (empty when it has none).
std::string OnlineString(UINT id);
// A room message box with the text of a string id (or a ready text); returns the answer.
int RoomMessageBox(const std::string& text, UINT flags, UINT helpId = 0);

// The common handlers (registered by every online room).
namespace room_handlers {
void OnHostRoomPlayers(CHostMessage message);
void OnHostPlayerChanged(CHostMessage message);
void OnHostPlayerUpdate(CHostMessage message);
void OnHostPlayerLeft(CHostMessage message);
void OnHostPlayerEntry(CHostMessage message);
void OnHostPlayerRemoved(CHostMessage message);
void OnHostRoster(CHostMessage message);
void OnHostVersion(CHostMessage message);
void OnHostAirfieldList(CHostMessage message);
void OnHostChatLine(CHostMessage message);
void OnHostCountry(CHostMessage message);
void OnHostLagLimits(CHostMessage message);
void OnHostPing(CHostMessage message);
void OnHostSlotCount(CHostMessage message);
void OnHostScenarioState(CHostMessage message);
void OnHostTakeoffOverride(CHostMessage message);
void OnHostTimeValue(CHostMessage message);
void OnHostMissionFileRequest(CHostMessage message);
void OnHostUploadRequest(CHostMessage message);
}  // namespace room_handlers

// The upload limit of a file the host asks for (the size its message states).
inline constexpr long kUploadLimit = 2048;
// Whether a name the host gives is a plain file name inside the mission folder.
bool IsPlainMissionFileName(const std::string& name);
// Plain decimal text of a value.
std::string IntToText(int32_t value);
