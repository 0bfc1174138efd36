/*
 * Receives host messages for an online room and sends the player's chat, commands and crew
 * requests back. Two maps, both keyed by HostMapKey, drive the receiving side: a message goes
 * first to its registered handler, then to the built-in branches for crew notices, flight
 * launches, text blocks and error replies, and an error reply is looked up in the second map. The
 * constructor fills both maps with the common entries, and a later registration under the same id
 * replaces the earlier one. Room output passes through AddRoomText, which keeps a bounded buffer
 * shared by the rooms, so the text outlives any single room.
 */
#include "online/online_room.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/error_reporter.h"
#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/notice_dialogs.h"
#include "frontend/shell.h"
#include "frontend/sound_manager.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "online/host_reader.h"
#include "online/known_players.h"
#include "online/radio_room.h"
#include "online/ready_room.h"
#include "online/roster.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/ui/wnd.h"
#include "sim/model/player_slots.h"
#include "world/world_objects.h"

// Compared with 3 in OnHostNotice, where it decides together with g_scenarioState whether a (5,9)
// notice is answered with (16,5).
int32_t g_scenarioRole = 0;

namespace {

// The function-local static is built on first use, so a factory can be installed during start-up
// whatever the order in which globals are initialised. Until then the std::function is empty and
// must be tested before it is called.
CrewDialogFactory& CrewFactory() {
    static CrewDialogFactory factory;
    return factory;
}

std::string& RoomTextBuffer() {
    static std::string text;
    return text;
}

// The room text keeps at most this much (the text window keeps less).
constexpr size_t kRoomTextKeep = 64 * 1024;

// Sends a message that consists of its id alone, for requests whose meaning needs no fields.
void SendEmpty(int16_t cls, int16_t kind) {
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(cls, kind));
    SendHostMessage(msg);
}

// The cast to unsigned char matters here and in the helpers below: the cctype functions are
// undefined for negative values, which a plain char holds for accented letters on many platforms.
std::string TrimRight(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

std::string Trim(std::string s) {
    s = TrimRight(std::move(s));
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// With a start position of 0, rfind can match only at the beginning, so the rest of the string is
// not searched.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One row gives the error id, the string to show and where it goes: kErrorBox opens a message box,
// kErrorToText writes to the text window. Several ids may share a string, as (29,0) to (29,4) do
// with 5334.
struct CommonError {
    int16_t cls, kind;
    UINT stringId, flags;
};
// The error replies every online room shows.
const CommonError kCommonErrors[] = {
    {21, 1, 5225, kErrorBox},   {23, 0, 5239, kErrorBox},    {23, 1, 5235, kErrorToText},
    {23, 2, 5320, kErrorToText}, {23, 3, 5321, kErrorToText}, {23, 4, 5328, kErrorToText},
    {23, 5, 5329, kErrorToText}, {23, 6, 5330, kErrorToText}, {23, 7, 5322, kErrorBox},
    {23, 8, 5323, kErrorBox},    {23, 9, 5331, kErrorBox},    {23, 10, 5332, kErrorBox},
    {23, 14, 5324, kErrorToText}, {23, 13, 5333, kErrorToText}, {26, 0, 5227, kErrorBox},
    {26, 1, 5228, kErrorBox},    {26, 2, 5226, kErrorBox},    {26, 3, 5229, kErrorBox},
    {26, 4, 5230, kErrorBox},    {26, 5, 5231, kErrorBox},    {26, 6, 5232, kErrorBox},
    {26, 7, 5233, kErrorBox},    {26, 8, 5234, kErrorBox},    {26, 11, 5325, kErrorBox},
    {26, 12, 5326, kErrorBox},   {26, 16, 5335, kErrorBox},   {26, 9, 5419, kErrorBox},
    {26, 29, 5539, kErrorBox},   {26, 28, 5538, kErrorBox},   {27, 0, 5327, kErrorBox},
    {28, 0, 5236, kErrorBox},    {29, 0, 5334, kErrorBox},    {29, 1, 5334, kErrorBox},
    {29, 2, 5334, kErrorBox},    {29, 3, 5334, kErrorBox},    {29, 4, 5334, kErrorBox},
};

}  // namespace

std::string OnlineString(UINT id) { return ::LoadString(static_cast<uint32_t>(id)); }

void SetCrewDialogFactory(CrewDialogFactory factory) { CrewFactory() = std::move(factory); }

// For example (16,7) gives 16 * 256 + 7 = 4103. Keys stay distinct as long as the kind is within 0
// to 255; a kind of 256 would collide with kind 0 of the next class.
int32_t HostMapKey(const CHostMsgId& id) { return id.GetClass() * 256 + id.GetKind(); }

// The cast gives null both when no online room is current and when the current one is not a CRoom,
// so callers must test the result.
CRoom* CurrentOnlineRoom() { return dynamic_cast<CRoom*>(g_pOnlineRoom); }

void AddRoomText(const std::string& text) {
    std::string& buffer = RoomTextBuffer();
    buffer += text;
    // Drops the oldest bytes from the front so that exactly kRoomTextKeep remain. The cut ignores
    // line ends, so the buffer may begin in the middle of a line.
    if (buffer.size() > kRoomTextKeep) buffer.erase(0, buffer.size() - kRoomTextKeep);
    if (g_pCaptureLog) {
        std::fwrite(text.data(), 1, text.size(), g_pCaptureLog);
        std::fflush(g_pCaptureLog);
    }
    // A room without a text window only captures.
    const CRoom* room = CurrentOnlineRoom();
    // With no current room the all -1 rectangle is used, which counts as hidden: the text is still
    // buffered and captured but not appended to the screen.
    const RECT& r = room ? room->m_rcTextWindow : RECT{-1, -1, -1, -1};
    const bool hidden = r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1;
    if (g_pOnlineScreen && !hidden) g_pOnlineScreen->AppendText(text);
}
const std::string& RoomText() { return RoomTextBuffer(); }
void ClearRoomText() { RoomTextBuffer().clear(); }

// kErrorToText is this code's own routing mark. It is removed because Windows would read the same
// bit, 0x2000, as the MB_TASKMODAL style.
int RoomMessageBox(const std::string& text, UINT flags, UINT helpId) {
    return AfxMessageBox(text, flags & ~kErrorToText, helpId);
}

// ---------------------------------------------------------------- the room

CRoom::CRoom() {
    // Any rectangle other than all -1 counts as a visible text window in AddRoomText, so a room
    // that sets no rectangle of its own still shows its text.
    m_rcTextWindow = RECT{999, 999, 999, 999};
    m_nPrevRoomNumber = 0;
    m_pPrevRoom = nullptr;
    // Registration calls virtual methods, but during this constructor they resolve to CRoom's own
    // versions. A derived constructor runs afterwards and can replace a common entry by
    // registering the same id again.
    RegisterCommonHandlers();
    RegisterCommonErrors();
}

CRoom::~CRoom() {
    // Cleared before the windows close, so that code run by their destruction no longer finds this
    // room through CurrentOnlineRoom. The comparison keeps a newer room's pointer intact when an
    // older room is deleted late.
    if (g_pOnlineRoom == this) g_pOnlineRoom = nullptr;
    CloseWindows();
}

// Ids listed here bypass the built-in branches of OnHostMessage, because the handler map is
// consulted first. (3,3) and (3,4) share one handler.
void CRoom::RegisterCommonHandlers() {
    using namespace room_handlers;
    const struct {
        int16_t cls, kind;
        HostMessageHandler handler;
    } table[] = {
        {13, 1, OnHostRoomPlayers},   {13, 2, OnHostPlayerChanged}, {13, 4, OnHostPlayerUpdate},
        {13, 3, OnHostPlayerLeft},    {2, 7, OnHostPlayerEntry},    {2, 17, OnHostPlayerRemoved},
        {2, 6, OnHostRoster},         {2, 28, OnHostVersion},       {1, 2, OnHostChatLine},
        {0, 0, OnHostCountry},        {0, 7, OnHostLagLimits},      {9, 6, OnHostPing},
        {0, 10, OnHostSlotCount},     {0, 11, OnHostScenarioState}, {16, 8, OnHostTakeoffOverride},
        {1, 7, OnHostTimeValue},      {16, 9, OnHostMissionFileRequest}, {9, 15, OnHostUploadRequest},
        {3, 2, OnHostMoveToRoom},     {3, 3, OnHostArenaMove},      {3, 4, OnHostArenaMove},
        {2, 9, OnHostPlayerInfo},     {2, 8, OnHostPlayerScore},    {2, 0, OnHostAirfieldList},
        {7, 4, OnHostSquadronMembers}, {7, 10, OnHostSquadronInfo}, {16, 7, OnHostScenarioDebriefMsg},
        {7, 0, OnHostSquadronInvitation},
    };
    for (const auto& row : table) RegisterHandler(CHostMsgId(row.cls, row.kind), row.handler);
}

void CRoom::RegisterCommonErrors() {
    for (const CommonError& e : kCommonErrors) RegisterErrorMessage(CHostMsgId(e.cls, e.kind), e.stringId, e.flags, 0);
}

void CRoom::RegisterHandler(const CHostMsgId& id, HostMessageHandler handler) {
    // Assigning through the index operator adds the entry or overwrites the old one, including a
    // forward registered for the same id.
    m_HostHandlers[HostMapKey(id)] = HostHandlerEntry{handler, 0};
}

// The null handler is what marks an entry as a forward. OnHostMessage still treats the id as
// found, so a forward also keeps the message from the class 5 and class 12 branches.
void CRoom::RegisterForward(const CHostMsgId& id, UINT windowMessage) {
    m_HostHandlers[HostMapKey(id)] = HostHandlerEntry{nullptr, windowMessage};
}

const HostHandlerEntry* CRoom::FindHandler(const CHostMsgId& id) const {
    const auto it = m_HostHandlers.find(HostMapKey(id));
    return it == m_HostHandlers.end() ? nullptr : &it->second;
}

// Builds a fresh entry, so a callback or ready text registered earlier for this id is lost.
void CRoom::RegisterErrorMessage(const CHostMsgId& id, UINT stringId, UINT flags, UINT helpId) {
    HostErrorEntry e;
    e.flags = flags;
    e.stringId = stringId;
    e.helpId = helpId;
    m_HostErrors[HostMapKey(id)] = e;
}

void CRoom::RegisterErrorText(const CHostMsgId& id, const std::string& text, UINT flags, UINT helpId) {
    HostErrorEntry e;
    e.text = text;
    // Marks the text as given even when it is empty; without it ShowHostError would load the
    // string of stringId instead.
    e.hasText = true;
    e.flags = flags;
    e.helpId = helpId;
    m_HostErrors[HostMapKey(id)] = e;
}

// The flags and strings stay at their defaults because ShowHostError hands the whole reply to the
// callback and returns.
void CRoom::RegisterErrorCallback(const CHostMsgId& id, HostErrorCallback callback) {
    HostErrorEntry e;
    e.callback = callback;
    m_HostErrors[HostMapKey(id)] = e;
}

// The order of the tests is the priority: registered handler, class 5, class 12, then the first
// character. A body that matches none of them is ignored without a log line.
void CRoom::OnHostMessage(CHostMessage message) {
    // A body has at least its two id characters.
    if (message.GetTextLength() < 2) {
        LogDroppedHostMessage("CRoom::OnHostMessage");
        return;
    }
    // The id is read from the start, which leaves the read position just after it, where handlers
    // expect it.
    message.SetPosition(0);
    CHostMsgId id;
    message.GetMessageId(id);
    if (const HostHandlerEntry* entry = FindHandler(id)) {
        if (entry->handler) {
            entry->handler(message);
        } else {
            // No room of the program registers a forward; a view that takes one is not
            // part of the program, so such a message is logged.
            LogDroppedHostMessage("CRoom::OnHostMessage forward");
        }
        return;
    }
    if (id.GetClass() == 5) {
        // OnHostNotice reads the id again itself, so the message is rewound.
        message.SetPosition(0);
        OnHostNotice(message);
        return;
    }
    if (id.GetClass() == 12) {
        OnFlightLaunch(message);
        return;
    }
    const char first = message.GetText()[0];
    if (first == ',') {
        OnTextBlock(message);
        return;
    }
    if (first == '!') {
        // The reply carries two ids: the error and the request it answers. Both are needed for the
        // fallback text of an unregistered error.
        HostErrorReply reply;
        if (!ReadHostErrorReply(message, reply, HostErrorForm::FourFields)) {
            LogDroppedHostMessage("CRoom::OnHostMessage error reply");
            return;
        }
        ShowHostError(reply.error, reply.answered);
    }
}

void CRoom::OnTextBlock(CHostMessage& message) {
    // Skips the leading comma. What follows is a run of short strings, each followed by one byte,
    // ended by an empty string.
    message.SetPosition(1);
    HostFieldReader r(message, "CRoom::OnHostMessage text block");
    std::string collected;
    for (;;) {
        std::string line = r.ShortString();
        if (!r.Ok() || line.empty()) break;
        // The line end moves from the back to the front: "abc\n" is stored as "\r\nabc", matching
        // the other room texts, which start on a new line.
        if (line.back() == '\n') line.pop_back();
        collected += "\r\n" + line;
        // The byte after the line is consumed only to reach the next string; its value is not
        // used. The line has already been collected, so it is shown even if this byte is missing.
        r.Byte();
        if (!r.Ok()) break;
    }
    // What came before a broken field is shown; the rest is dropped with a log line.
    if (!r.Ok()) LogDroppedHostMessage("CRoom::OnHostMessage text block");
    if (!collected.empty()) AddRoomText(collected);
}

void CRoom::OnFlightLaunch(CHostMessage& message) {
    message.SetPosition(0);
    int16_t cls = 0, kind = 0;
    // The id is read as two plain numbers because kind is tested below, after the host input has
    // been rebuilt.
    message.GetByte(cls).GetByte(kind);
    // The launch text and what still waits in the host input become the host input.
    std::string text(message.GetText() + 2, static_cast<size_t>(message.GetTextLength() - 2));
    // Counts the unread bytes: with 100 bytes of input and the read pointer at offset 40, 60 are
    // waiting. They are copied into the separate string first because the buffer they lie in is
    // about to be overwritten.
    const int32_t waiting = static_cast<int32_t>(g_HostInput + g_HostInputLength - g_HostInputPtr);
    if (waiting > 0 && g_HostInputPtr >= g_HostInput) text.append(g_HostInputPtr, static_cast<size_t>(waiting));
    if (text.size() > static_cast<size_t>(kHostInputSize)) text.resize(kHostInputSize);
    std::copy(text.begin(), text.end(), g_HostInput);
    g_HostInput[text.size()] = '\0';
    g_HostInputPtr = g_HostInput;
    g_HostInputLength = static_cast<int32_t>(text.size());
    // The packet cursor must describe the same buffer and length as the host input pointers, since
    // both are views of the text just stored.
    g_PktReadCursor.line = g_HostInput;
    g_PktReadCursor.pos = 0;
    g_PktReadCursor.end = g_HostInputLength;
    g_offlineSim = 0;
    // Other kinds stop here, with the input loaded but no flight started and the room still open.
    if (kind != 2) return;
    // A result of 1 means no flight: the player is told and stays in the room. This must be
    // checked before Leave, which destroys the room's windows.
    if (PktOnFlightStart() == 1) {
        RoomMessageBox(OnlineString(5319), MB_ICONEXCLAMATION);
        return;
    }
    GetSound().StopMusic();
    g_GuideDlg.Close();
    Leave();
    // Empties the host input after the flight start has had it, so the launch text is not read a
    // second time.
    g_HostInputPtr = g_HostInput;
    g_HostInput[0] = '\0';
    g_HostInputLength = 0;
    g_User.CheckFlightWindowArt();
    LeaveToDocument(5);
}

void CRoom::ShowHostError(const CHostMsgId& error, const CHostMsgId& answered) {
    // A refused request ends its wait as an answer does.
    EndMoveWait();
    const auto it = m_HostErrors.find(HostMapKey(error));
    if (it == m_HostErrors.end()) {
        // An error without an entry is still reported, with the class and kind of both the error
        // and the request it answered.
        AddRoomText(OnlineFormat(5514, error.GetClass(), error.GetKind(), answered.GetClass(), answered.GetKind()));
        return;
    }
    const HostErrorEntry& e = it->second;
    // A callback takes precedence over text and flags.
    if (e.callback) {
        e.callback(error, answered);
        return;
    }
    const std::string text = e.hasText ? e.text : OnlineString(e.stringId);
    if (e.flags & kErrorToText) {
        AddRoomText("\r\n" + text);
        return;
    }
    RoomMessageBox(text, e.flags, e.helpId);
}

// New windows go to the front, which is where LatestOwnedWindow looks.
void CRoom::AddOwnedWindow(std::unique_ptr<CWnd> window) { m_OwnedWindows.push_front(std::move(window)); }

void CRoom::SetRosterWnd(std::unique_ptr<CRosterWnd> wnd) { m_pRosterWnd = std::move(wnd); }

void CRoom::CloseWindows() {
    m_pRosterWnd.reset();
    while (!m_OwnedWindows.empty()) {
        // The window is taken out of the list before it is destroyed, so code that runs during
        // DestroyWindow sees a list without it. The object itself is freed at the end of this
        // pass.
        std::unique_ptr<CWnd> wnd = std::move(m_OwnedWindows.front());
        m_OwnedWindows.pop_front();
        if (wnd) wnd->DestroyWindow();
    }
    m_pCrewDlg.reset();
}

void CRoom::Leave() {
    // The windows owned by the room go before the base class leaves it. A second call, as from the
    // destructor, finds nothing left to close.
    CloseWindows();
    CBaseRoom::Leave();
}

// ---------------------------------------------------------------- the chat line

void CRoom::ParseChatLine(std::string line) {
    // Without the trim, "/exit " would miss the exact comparisons below and go to the host as an
    // ordinary command.
    line = TrimRight(std::move(line));
    const auto eq = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return line == w; });
    };
    if (eq({"/exit", "/exi", "/ex", "/e"})) {
        SendEmpty(9, 3);
        return;
    }
    if (eq({"/fly", "/fl"})) {
        // In scenario state 2 the request is sent only at step 4; in any other state the step does
        // not matter.
        if (!(g_scenarioState == 2 && g_scenarioStep != 4)) SendEmpty(3, 5);
        return;
    }
    // Short forms must match exactly while longer ones match by prefix, so "/delay" is accepted
    // but "/dx" goes on to the host. "/va" and "/ve" need their second letter, since "/v" alone
    // means the variance report.
    const bool delay = eq({"/d", "/de"}) || StartsWith(line, "/del");
    const bool variance = eq({"/v"}) || StartsWith(line, "/va");
    if (delay || variance) {
        CMainFrame* frame = GetMainFrame();
        // "/del" reports the receive side and "/va" the send side. Without a main frame a default
        // LagStats is shown.
        const LagStats s = frame ? (delay ? frame->GetReceiveLagStats() : frame->GetSendLagStats()) : LagStats{};
        AddRoomText("\r\n" + OnlineFormat(delay ? 10010 : 10188, s.mean, s.samples));
        AddRoomText("\r\n" + OnlineFormat(10011, s.lowest, s.highest));
        return;
    }
    if (StartsWith(line, "/ve")) {
        if (g_pConferenceView) g_pConferenceView->PostCommand(57664);
        return;
    }
    if (StartsWith(line, "/com") || StartsWith(line, "/asst")) {
        // The Log Complaint and Page an Assistant forms of the view's two buttons.
        if (g_pConferenceView) g_pConferenceView->PostCommand(StartsWith(line, "/com") ? 5 : 6);
        return;
    }
    if (StartsWith(line, "/go")) {
        GoToField(line);
        return;
    }
    if (eq({"/r"}) || StartsWith(line, "/ro")) {
        // There is no return here: the flag notes that the player asked for the roster, and the
        // line itself goes on to the host as a command.
        if (CRoom* room = CurrentOnlineRoom()) room->SetRosterRequested(true);
    }
    // "/tune" with a channel number is a command for the host like any other; "/tune"
    // alone leaves the radio room.
    if (StartsWith(line, "/tune")) {
        const std::string rest = Trim(line.substr(5));
        // A digit, or a sign followed by a digit, counts as a channel number: "/tune 5" and "/tune
        // -3" do, "/tune" and "/tune abc" do not.
        const bool number = !rest.empty() && (std::isdigit(static_cast<unsigned char>(rest[0])) ||
                                              (rest.size() > 1 && (rest[0] == '-' || rest[0] == '+') &&
                                               std::isdigit(static_cast<unsigned char>(rest[1]))));
        // Outside the radio room a "/tune" without a number is not handled here and is sent to the
        // host.
        if (!number && g_pCurrentRoom && g_pCurrentRoom == CBaseRoom::FindRoom("radioroom")) {
            RadioRoomExit();
            return;
        }
    }
    // "/me" lines are chat although they start with a slash, and they keep the prefix. An empty
    // line is not chat and falls through to the command message.
    if ((!line.empty() && line[0] != '/') || StartsWith(line, "/me")) {
        SendChat(line);
        return;
    }
    CHostMessage msg;
    msg.Begin(0).PutByte(21).PutShortString(line);
    SendHostMessage(msg);
}

void CRoom::SendChat(const std::string& line) {
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(1, 1));
    // When this is false g_pPlayerRows is known to be non-null, which the else branch relies on.
    const bool toRoom = !g_pPlayerRows || g_pPlayerRows->AllGroupSelected() || GetHelpContext() == 138;
    if (toRoom) {
        // A recipient count of zero addresses the message to everyone rather than to listed
        // players.
        msg.PutByte(0);
    } else {
        std::vector<int16_t> selected = g_pPlayerRows->SelectedIds();
        // The cut comes before the player's own number is removed, so 90 selected rows may leave
        // 84 recipients if the player is among the first 85.
        if (selected.size() > 85) selected.resize(85);
        const int16_t self = static_cast<int16_t>(g_User.GetPlayerNumber());
        std::vector<int16_t> to;
        // Recipients are listed in reverse order of selection, without the player.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            if (*it != self) to.push_back(*it);
        if (to.empty()) {
            // Nothing is sent without a recipient. The text differs for an empty selection (5513)
            // and for a selection holding only the player (5512).
            AddRoomText(OnlineFormat(selected.empty() ? 5513 : 5512, g_User.GetHandle().c_str(), line.c_str()));
            return;
        }
        msg.PutByte(static_cast<int32_t>(to.size()));
        for (int16_t id : to) msg.PutNumber(1, static_cast<uint32_t>(id));
    }
    msg.PutShortString(line);
    SendHostMessage(msg);
}

void CRoom::GoToField(const std::string& line) {
    // The command has no effect in scenario state 2.
    if (g_scenarioState == 2) return;
    std::string name;
    // ParseChatLine has already trimmed the end, so a blank here means that a name follows.
    // Without one the loop lists the fields instead of moving to one.
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) name = Trim(line.substr(blank));
    const bool named = blank != std::string::npos;
    const int country = g_User.GetCountry();
    // The first and next calls share one iteration, which ends on 0 or any negative number.
    for (int32_t n = ODT_FirstAirfield(); n != 0 && n != -3; n = ODT_NextAirfield()) {
        if (n < 0) break;
        if (ODT_GetObjectCountry(ODT_GetAirfieldObject(n)) != country) continue;
        const char* fieldName = ODT_GetAirfieldName(n);
        const std::string field = fieldName ? fieldName : "";
        if (!named) {
            AddRoomText("\r\n" + field);
        } else if (EqualsNoCase(field, name)) {
            // Ends the walk at the first field of the player's country whose name matches,
            // ignoring case.
            GoToReadyRoom(static_cast<int16_t>(n));
            return;
        }
    }
    // Reached with a name only when no field matched.
    if (named) AddRoomText("\r\n" + OnlineString(5321));
}

// ---------------------------------------------------------------- crew notices

void CRoom::OnHostNotice(CHostMessage message) {
    message.SetPosition(0);
    if (message.IsMessage(CHostMsgId(5, 5))) {
        HostFieldReader r(message, "CRoom::OnHostNotice (5,5)");
        const std::string cpid = r.ShortString();
        // Without a crew dialog there is nothing to close, so the notice is dropped and the plane
        // and bombs are not sent again.
        if (!r.Done() || !m_pCrewDlg) return;
        // Read before the dialog is hidden and its positions cleared, because the choice of text
        // depends on the crew as it was.
        const bool pilot = m_pCrewDlg->IsPilot();
        m_pCrewDlg->Hide();
        m_pCrewDlg->ClearPositions();
        if (cpid == g_User.GetPlayerID()) {
            RoomMessageBox(OnlineString(pilot ? 5444 : 5459), MB_OK);
        } else {
            RoomMessageBox(OnlineString(5489), MB_OK);
        }
        SendPlaneAndBombs();
        return;
    }
    if (message.IsMessage(CHostMsgId(5, 6))) {
        HostFieldReader r(message, "CRoom::OnHostNotice (5,6)");
        const std::string cpid = r.ShortString();
        const int16_t position = r.Byte();
        if (!r.Done()) return;
        // The box waits for the player's answer, so the crew dialog is tested afterwards rather
        // than before.
        const int answer = RoomMessageBox(OnlineFormat(5490, cpid.c_str()), MB_YESNO | MB_ICONQUESTION);
        CHostMessage reply;
        if (answer == IDYES) {
            if (m_pCrewDlg) m_pCrewDlg->SetPilotText(cpid);
            // Acceptance (5,9) returns the position from the invitation; refusal (5,10) needs only
            // the player's id.
            reply.Begin(0).PutMessageId(CHostMsgId(5, 9)).PutShortString(cpid).PutByte(position);
        } else {
            reply.Begin(0).PutMessageId(CHostMsgId(5, 10)).PutShortString(cpid);
        }
        SendHostMessage(reply);
        return;
    }
    // The other end of the refusal above: an invited player declined.
    if (message.IsMessage(CHostMsgId(5, 10))) {
        HostFieldReader r(message, "CRoom::OnHostNotice (5,10)");
        const std::string cpid = r.ShortString();
        if (!r.Done()) return;
        RoomMessageBox(OnlineFormat(5491, cpid.c_str()), MB_OK);
        return;
    }
    if (message.IsMessage(CHostMsgId(5, 9))) {
        // An acceptance needs an answer only in scenario state 2 with role 3; otherwise it is
        // consumed silently.
        if (g_scenarioState == 2 && g_scenarioRole == 3) SendEmpty(16, 5);
        return;
    }
    // Remaining class 5 notices belong to the dialog, which is created on the first of them and
    // shown again on later ones.
    if (!m_pCrewDlg) {
        if (CrewFactory()) m_pCrewDlg = CrewFactory()();
        if (!m_pCrewDlg) {
            LogDroppedHostMessage("CRoom::OnHostNotice (no crew dialog)");
            return;
        }
    } else {
        m_pCrewDlg->ShowNormal();
    }
    // The IsMessage tests may have moved the read position, so the dialog gets the message from
    // its start.
    message.SetPosition(0);
    m_pCrewDlg->OnCrewMessage(message);
}

void CRoom::OnCrewSelf() {
    // Sends the same (5,3) request as OnJoinCrew, with the player's own id in place of the
    // pilot's.
    if (m_pCrewDlg) m_pCrewDlg->SetPilotText(g_User.GetPlayerID());
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(5, 3)).PutShortString(g_User.GetPlayerID());
    SendHostMessage(msg);
}

void CRoom::OnJoinCrew(const std::string& pilotCpid) {
    if (m_pCrewDlg) m_pCrewDlg->SetPilotText(pilotCpid);
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(5, 3)).PutShortString(pilotCpid);
    SendHostMessage(msg);
}

void CRoom::OnInviteToCrew(const std::string& playerCpid) {
    if (m_pCrewDlg) m_pCrewDlg->SetPilotText(g_User.GetPlayerID());
    CHostMessage msg;
    // The fields match what OnHostNotice reads from a (5,6) notice: a player id, then a position
    // byte, here 84.
    msg.Begin(0).PutMessageId(CHostMsgId(5, 6)).PutShortString(playerCpid).PutByte(84);
    SendHostMessage(msg);
}
