// The base of every online room: the tables that map host messages to their handlers and
// host error replies to what the player sees, the dispatch of one received message, the
// chat line's parser and the crew notices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/online_link.h"
#include "frontend/room.h"
#include "net/host_message.h"

class CRoom;
class CRosterWnd;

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

// The windows the host's answers open ((2,9) player information, (2,8) player score, (7,10)
// squadron information, (16,7) scenario debriefing): each is made from the message by the
// part of the program that owns it. Until one is installed its message is logged and dropped.
// The program installs the player information and score windows (InstallPlayerDialogs)
// the scenario debriefing (InstallScenarioDebrief) and the squadron information
// (InstallSquadronDialogs).
using HostWindowFactory = std::function<std::unique_ptr<CWnd>(CHostMessage)>;
void SetHostWindowFactory(const CHostMsgId& id, HostWindowFactory factory);
// The squadron invitation's question (Accept: true); until one is installed the invitation
// is declined. The program installs the invitation dialog (InstallSquadronDialogs).
using SquadronInviteQuestion = std::function<bool(const std::string& from, const std::string& squadron)>;
void SetSquadronInviteQuestion(SquadronInviteQuestion question);

class CRoom : public CBaseRoom, public IOnlineRoom {
public:
    CRoom();
    ~CRoom() override;

    // --- CBaseRoom ---
    void Leave() override;
    // Places, shows and hides the view's children, scales the hot spots and loads the
    // picture (the layout of the online screen).
    void Enter() override;
    void OnDraw() override;
    void FadeOut() override;
    void FadeIn() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags) override;
    bool OnSetCursor(POINT pt) override;
    void RequestRoom(int number) override;
    void GoBack() override;
    void GoToRoom(std::string name) override;

    // --- IOnlineRoom ---
    void OnKey(CWnd& wnd, UINT msg, WPARAM key, LPARAM flags) override;
    int32_t GetRoomNumber() const override { return CBaseRoom::GetRoomNumber(); }
    void HideHotSpotTips() override { CBaseRoom::HideHotSpotTips(); }
    void BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) override;
    bool OnCmdMsg(UINT id) override;

    // --- own operations ---
    // The room chosen by name: asks the host for a numbered room, else switches to it.
    virtual void MoveHere(const std::string& name);
    void SetPreviousRoomAndNumber(int number, CBaseRoom* room) {
        m_nPrevRoomNumber = number;
        m_pPrevRoom = room;
    }
    int GetPreviousRoomNumber() const { return m_nPrevRoomNumber; }
    // Command 32779: the text window over the whole screen, or back below the picture.
    void OnToggleTextWindow();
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
    // Crew commands of the popup menus: "View Crewing Information" (the rooms whose menus
    // offer it send it here), then the player list's join and invitation.
    static constexpr UINT kCmdCrewSelf = 32805;
    void OnCrewSelf();
    void OnJoinCrew(const std::string& pilotCpid);
    void OnInviteToCrew(const std::string& playerCpid);

    void AddOwnedWindow(std::unique_ptr<CWnd> window);
    void SetRosterRequested(bool requested) { m_bRosterRequested = requested ? 1 : 0; }
    bool IsRosterRequested() const { return m_bRosterRequested != 0; }
    CRosterWnd* GetRosterWnd() const { return m_pRosterWnd.get(); }
    void SetRosterWnd(std::unique_ptr<CRosterWnd> wnd);
    ICrewDialog* GetCrewDialog() const { return m_pCrewDlg.get(); }
    void SetCrewDialog(std::unique_ptr<ICrewDialog> dialog) { m_pCrewDlg = std::move(dialog); }
    std::unique_ptr<ICrewDialog> TakeCrewDialog() { return std::move(m_pCrewDlg); }
    size_t OwnedWindowCount() const { return m_OwnedWindows.size(); }
    CWnd* LatestOwnedWindow() const { return m_OwnedWindows.empty() ? nullptr : m_OwnedWindows.front().get(); }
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

    std::unique_ptr<CRosterWnd> m_pRosterWnd;
    std::unique_ptr<ICrewDialog> m_pCrewDlg;
    std::map<int32_t, HostHandlerEntry> m_HostHandlers;
    std::map<int32_t, HostErrorEntry> m_HostErrors;
    std::list<std::unique_ptr<CWnd>> m_OwnedWindows;
};

// The current online room (g_pOnlineRoom as a CRoom), or null.
CRoom* CurrentOnlineRoom();

// Values the host sets while the player is online.
extern int32_t g_scenarioRole;

// The text window's one output path: appended to the room text (and the capture file).
void AddRoomText(const std::string& text);
// What the room text holds (the text window shows it; tests read it).
const std::string& RoomText();
void ClearRoomText();
// A text of the string table (empty when it has none).
std::string OnlineString(UINT id);
// A string of the table with its fields filled in (at most 1,023 characters).
template <typename... Args>
std::string OnlineFormat(UINT id, Args... args) {
    const std::string format = OnlineString(id);
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format.c_str(), args...);
    return buffer;
}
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
void OnHostMoveToRoom(CHostMessage message);
void OnHostPlayerInfo(CHostMessage message);
void OnHostPlayerScore(CHostMessage message);
void OnHostSquadronMembers(CHostMessage message);
void OnHostSquadronInfo(CHostMessage message);
void OnHostScenarioDebriefMsg(CHostMessage message);
void OnHostSquadronInvitation(CHostMessage message);
void OnHostArenaMove(CHostMessage message);
}  // namespace room_handlers

// The ready room of a field of the player's country: the crew dialog moves along.
void GoToReadyRoom(int16_t field);
// The host rooms of the ready rooms: country x 1000 + field.
inline bool IsReadyRoomNumber(int32_t number) { return number >= 1000 && number <= 4000; }

// The front end's layout measures, from the main window's font.
extern int32_t g_ChatLineHeight;
extern int32_t g_PlayerRowHeight;
// The layout last applied to the view's children: player list, group list, text window,
// chat line, complaint button, page button.
extern RECT g_LastLayout[6];

// What the room layout needs of the online document and view (installed by them).
struct OnlineScreen {
    virtual ~OnlineScreen() = default;
    virtual bool ControlsCreated() const = 0;
    virtual void SetControlsCreated() = 0;
    virtual bool IsPictureMode() const = 0;
    virtual void SetPictureMode(bool on) = 0;
    virtual void GoToRoom(const std::string& name) = 0;
    // The view's client area.
    virtual RECT ClientRect() const = 0;
    // Creates the children at the rectangles (first online room of the document).
    virtual void CreateControls(const RECT rects[6], bool fullText) = 0;
    // Moves a child (0..5 in g_LastLayout's order), shows or hides it.
    virtual void PlaceControl(int which, const RECT& rect, bool show) = 0;
    // The chat line's own key handling; a character into the chat line.
    virtual void ChatKeyDown(UINT key) = 0;
    virtual void ChatKeyUp(UINT key) = 0;
    virtual void ChatChar(UINT ch) = 0;
    virtual void ClearText() = 0;
    virtual void AppendText(const std::string& text) = 0;
};
extern OnlineScreen* g_pOnlineScreen;

// The default layout of a picture of w x h in a view client area of cw x ch.
struct OnlineLayout {
    RECT screen, complaint, page, chatLine, textWindow, playerList, groupList;
};
OnlineLayout ComputeDefaultLayout(int32_t w, int32_t h, int32_t cw, int32_t ch);

// The wait cursor of a room request: ended by the host's answer or refusal.
void EndMoveWait();
// Set after a flight: the first room entered asks for the player's own score.
extern int32_t g_PostFlightScorePending;

// The upload limit of a file the host asks for (the size its message states).
inline constexpr long kUploadLimit = 2048;
// A line of a text file sent to the host, in pieces of at most `piece` characters, each
// without its trailing blanks (an empty line is one empty piece).
std::vector<std::string> UploadPieces(const std::string& line, size_t piece);
// Whether a name the host gives is a plain file name inside the mission folder.
bool IsPlainMissionFileName(const std::string& name);
