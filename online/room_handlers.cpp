// The host-message handlers every online room registers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/shell.h"
#include "gamesound/sound_entries.h"
#include "online/host_reader.h"
#include "online/known_players.h"
#include "online/online_room.h"
#include "online/player_groups.h"
#include "online/roster.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/ui/wnd.h"
#include "render/map_overlays.h"
#include "sim/model/player_slots.h"
#include "world/world_objects.h"

namespace {

// A player record: id, first number, country letter, CPID, handle, second number, text.
bool ReadPlayerRecord(HostFieldReader& r, PlayerDirEntry& e) {
    // The fields are read straight through in wire order and checked once at the end, so after a
    // false return e may be partly filled and must not be used. The two numbers and the country
    // are stored before that check, the texts after it.
    e = PlayerDirEntry{};
    e.playerId = static_cast<int16_t>(r.Num2());
    e.value1 = r.Num5();
    e.country = static_cast<char>(r.Byte());
    const std::string cpid = r.ShortString();
    const std::string handle = r.ShortString();
    e.value2 = r.Num5();
    const std::string label = r.ShortString();
    if (!r.Ok()) return false;
    // The precision cuts long text: five characters of the CPID, 28 of the handle and five of the
    // label. The size argument also keeps the copy within the field and leaves it terminated.
    std::snprintf(e.cpid, sizeof e.cpid, "%.5s", cpid.c_str());
    std::snprintf(e.handle, sizeof e.handle, "%.28s", handle.c_str());
    std::snprintf(e.label, sizeof e.label, "%.5s", label.c_str());
    return true;
}

// Countries travel as letters and are kept as numbers: subtracting 64 turns 'A', 'B' and 'C' into
// 1, 2 and 3. A record with another letter makes the list handlers ask the host for that player
// again.
bool KnownCountry(char c) { return c >= 'A' && c <= 'C'; }

// Asks the host for one player's record. Nothing waits here for the answer, so callers go on with
// what they already have.
void RequestPlayer(int16_t id) {
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(13, 5)).PutNumber(1, static_cast<uint32_t>(id));
    SendHostMessage(msg);
}

// Copies a record into g_User when it is the user's own, so the user's CPID, country and handle
// follow what the host reports. Records of other players return at the first line.
void UpdateOwnRecord(const PlayerDirEntry& e) {
    if (e.playerId != g_User.GetPlayerNumber()) return;
    g_User.SetPlayerID(e.cpid);
    g_User.SetCountry(static_cast<int16_t>(e.country - 64));
    g_User.SetHandle(e.handle);
}

// Sends the file a host asked for, line by line, in pieces of at most `piece` characters.
struct UploadKind {
    bool mission;  // (16,9) pieces as (16,10); otherwise (9,15) pieces as (9,17)
    size_t piece;
};

// Sends a start message, then the file's lines cut by UploadPieces, then an end message. The file
// is checked and opened before the start message goes out, so a file that is too large or can't be
// opened shows a message box and sends nothing to the host.
void UploadFile(const std::string& path, const std::string& fileName, UploadKind kind) {
    std::error_code ec;
    const std::string hostPath = platform::ToHostPath(path);
    const auto size = std::filesystem::file_size(hostPath, ec);
    // The size counts only when ec is clear. A file whose size can't be read falls through to the
    // message below, which names the path.
    if (!ec && size > static_cast<uintmax_t>(kUploadLimit)) {
        RoomMessageBox(OnlineString(5843), MB_ICONEXCLAMATION);
        return;
    }
    // Binary mode leaves a carriage return at the end of a line that has one. UploadPieces strips
    // it together with other trailing white space.
    std::ifstream in(hostPath, std::ios::binary);
    if (ec || !in) {
        std::string text = OnlineString(5245);
        const size_t at = text.find("%1");
        if (at != std::string::npos) text.replace(at, 2, path);
        RoomMessageBox(text, MB_ICONEXCLAMATION);
        return;
    }
    CHostMessage start;
    if (kind.mission) {
        start.Begin(0).PutMessageId(CHostMsgId(16, 9)).PutShortString(fileName);
    } else {
        start.Begin(0).PutMessageId(CHostMsgId(9, 16));
    }
    SendHostMessage(start);
    std::string line;
    while (std::getline(in, line)) {
        for (const std::string& piece : UploadPieces(line, kind.piece)) {
            CHostMessage msg;
            if (kind.mission) {
                msg.Begin(0).PutMessageId(CHostMsgId(16, 10)).PutShortString(fileName).PutByte(0).PutLongString(piece);
            } else {
                msg.Begin(0).PutMessageId(CHostMsgId(9, 17)).PutByte(0).PutShortString(piece);
            }
            SendHostMessage(msg);
        }
    }
    CHostMessage end;
    if (kind.mission) {
        // The flag byte is 0 on the pieces and 1 here, which tells the end from a piece that
        // happens to be empty. A number 0 stands where a piece has its text.
        end.Begin(0).PutMessageId(CHostMsgId(16, 10)).PutShortString(fileName).PutByte(1).PutNumber(1, 0);
    } else {
        end.Begin(0).PutMessageId(CHostMsgId(9, 17)).PutByte(1).PutNumber(1, 0);
    }
    SendHostMessage(end);
}

// Reports an error about a host message: the first byte works out to 0, then come the error's
// class and kind, and last the class and kind of the message it answers, such as 16 and 9 for a
// mission file request.
void SendErrorReply(int16_t errClass, int16_t errKind, int16_t cls, int16_t kind) {
    CHostMessage msg;
    msg.Begin(0).PutByte('!' - 33).PutByte(errClass).PutByte(errKind).PutByte(cls).PutByte(kind);
    SendHostMessage(msg);
}

}  // namespace

// Cuts a line into parts of at most `piece` characters and trims white space from the end of each
// part. With a piece of 4, "abcdefghij" gives "abcd", "efgh" and "ij". The piece size must be
// above zero, or the loop makes no progress on a line with text.
std::vector<std::string> UploadPieces(const std::string& line, size_t piece) {
    std::vector<std::string> pieces;
    size_t at = 0;
    // The test comes after the body so that an empty line still yields one empty piece and reaches
    // the host as a blank line. A line of exactly 8 characters with a piece of 4 gives two pieces,
    // with no empty third.
    do {
        std::string part = line.substr(at, piece);
        at += piece;
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.pop_back();
        pieces.push_back(std::move(part));
    } while (at < line.size());
    return pieces;
}

// Accepts a bare file name. Separators and the colon would let the name point to another folder or
// drive, and "." and ".." are folders themselves.
bool IsPlainMissionFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        // The cast keeps bytes above 127 from counting as negative where char is signed. Without
        // it, names with accented letters would be refused as control characters.
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) return false;
    }
    return true;
}

namespace room_handlers {

// Replaces the known player for each record in the message with a new item. g_KnownPlayers owns
// the items while the rows hold plain pointers to them, so the two must change together. If a
// record is cut short the handler stops, and the records before it stay applied.
void OnHostRoomPlayers(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostRoomPlayers");
    const int16_t count = r.Byte();
    if (!r.Done()) return;
    for (int i = 0; i < count; ++i) {
        PlayerDirEntry e;
        if (!ReadPlayerRecord(r, e)) {
            r.Done();
            return;
        }
        if (!KnownCountry(e.country)) RequestPlayer(e.playerId);
        // The list's row goes before the item it refers to.
        const bool shown = g_pPlayerRows && g_pPlayerRows->LookupItem(e.playerId);
        // Erasing the map entry deletes the old item. A row still pointing to it would be left
        // dangling, so the row goes first and is added again for the new item.
        if (shown) g_pPlayerRows->RemovePlayer(e.playerId);
        g_KnownPlayers.erase(e.playerId);
        auto item = std::make_unique<CPlayerItem>(e);
        CPlayerItem* raw = item.get();
        g_KnownPlayers[e.playerId] = std::move(item);
        if (shown) g_pPlayerRows->AddItem(raw);
    }
}

// Updates known players in place, so their rows keep valid pointers and need no replacing. Players
// not in g_KnownPlayers are skipped, though one with an unfamiliar country letter is still asked
// for.
void OnHostPlayerChanged(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostPlayerChanged");
    const int16_t count = r.Byte();
    if (!r.Done()) return;
    bool sort = false;
    for (int i = 0; i < count; ++i) {
        PlayerDirEntry e;
        if (!ReadPlayerRecord(r, e)) {
            r.Done();
            // Leaves the loop instead of returning, so that changes from the records already read
            // still get their sort below.
            break;
        }
        if (!KnownCountry(e.country)) RequestPlayer(e.playerId);
        const auto it = g_KnownPlayers.find(e.playerId);
        if (it == g_KnownPlayers.end()) continue;
        it->second->SetEntry(e);
        if (g_pPlayerRows && g_pPlayerRows->LookupItem(e.playerId)) sort = true;
        UpdateOwnRecord(e);
    }
    // One sort after the loop serves the whole message. The flag is set only where g_pPlayerRows
    // was found non-null, which is why it isn't tested again here.
    if (sort) g_pPlayerRows->Sort();
}

// Handles a single record with no count before it. Unlike OnHostPlayerChanged it redraws the
// player's row without sorting the list, and it doesn't ask again about an unfamiliar country.
void OnHostPlayerUpdate(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostPlayerUpdate");
    PlayerDirEntry e;
    if (!ReadPlayerRecord(r, e)) {
        r.Done();
        return;
    }
    const auto it = g_KnownPlayers.find(e.playerId);
    if (it == g_KnownPlayers.end()) return;
    it->second->SetEntry(e);
    if (g_pPlayerRows) g_pPlayerRows->RedrawPlayer(e.playerId);
    UpdateOwnRecord(e);
}

void OnHostPlayerLeft(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostPlayerLeft");
    const int16_t id = static_cast<int16_t>(r.Num2());
    if (!r.Done()) return;
    PDIR_Remove(id);
}

// Shows a player in the list, creating a placeholder from the bare id when the player is unknown
// and asking the host for the full record. The message is ignored while the list is missing or not
// shown.
void OnHostPlayerEntry(CHostMessage message) {
    if (!g_pPlayerRows || !g_pPlayerRows->IsShown()) return;
    HostFieldReader r(message, "CRoom::OnHostPlayerEntry");
    const int16_t id = static_cast<int16_t>(r.Num2());
    if (!r.Done()) return;
    // The state is optional: without it the status stays as it is.
    const bool hasState = r.Left() >= 1;
    // The -33 is a filler: apply looks at the state only when hasState is true.
    const int16_t state = hasState ? r.Byte() : int16_t{-33};
    const auto apply = [&](CPlayerItem& item) {
        // Bit 0 and bit 1 are separate flags, and bits 2 and 3 form a value from 0 to 3. A state
        // of 13, binary 1101, passes 1, 0 and 3.
        if (hasState) item.SetStatusFlags(state & 1, (state >> 1) & 1, (state >> 2) & 3);
    };
    const auto it = g_KnownPlayers.find(id);
    if (it != g_KnownPlayers.end()) {
        apply(*it->second);
        if (!g_pPlayerRows->LookupItem(id)) {
            g_pPlayerRows->AddItem(it->second.get());
        } else {
            g_pPlayerRows->RedrawPlayer(id);
        }
    } else {
        auto item = std::make_unique<CPlayerItem>(id);
        // The plain pointer is taken before the move, because the map owns the item afterwards and
        // `item` is empty.
        CPlayerItem* raw = item.get();
        g_KnownPlayers[id] = std::move(item);
        g_pPlayerRows->AddItem(raw);
        RequestPlayer(id);
        apply(*raw);
    }
    UpdateRoomCrowdMusic();
}

// Takes away the row alone. The player stays in g_KnownPlayers, so later chat lines can still find
// the handle.
void OnHostPlayerRemoved(CHostMessage message) {
    if (!g_pPlayerRows || !g_pPlayerRows->IsShown()) return;
    HostFieldReader r(message, "CRoom::OnHostPlayerRemoved");
    const int16_t id = static_cast<int16_t>(r.Num2());
    if (!r.Done()) return;
    g_pPlayerRows->RemovePlayer(id);
    UpdateRoomCrowdMusic();
}

void OnHostRoster(CHostMessage message) {
    CRoom* room = CurrentOnlineRoom();
    if (!room) return;
    if (CRosterWnd* wnd = room->GetRosterWnd()) {
        // A requested reply first clears the old grid. Dropping the flag at once lets further
        // messages of the same reply add to the grid instead of clearing it again.
        if (room->IsRosterRequested()) {
            wnd->m_grid.ResetContent();
            room->SetRosterRequested(false);
            wnd->ShowWindow(SW_SHOW);
        }
        wnd->FillFromReply(message);
        return;
    }
    // With no window yet, one is created only for a requested reply whose text is exactly 4 long.
    // This message itself isn't passed to FillFromReply; later ones reach the new window through
    // the branch above.
    if (!room->IsRosterRequested() || message.GetTextLength() != 4) return;
    auto wnd = std::make_unique<CRosterWnd>();
    wnd->Create(nullptr);
    room->SetRosterWnd(std::move(wnd));
    room->SetRosterRequested(false);
}

void OnHostVersion(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostVersion");
    const std::string version = r.ShortString();
    if (!r.Done()) return;
    g_User.SetHostVersion(version);
}

void OnHostChatLine(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostChatLine");
    const int16_t sender = static_cast<int16_t>(r.Num2());
    const int16_t count = r.Byte();
    if (!r.Done()) return;
    // The listed numbers are not used but must be read to reach the text behind them. Testing Ok
    // ends the loop early on a short message.
    for (int i = 0; i < count && r.Ok(); ++i) r.Num2();
    const std::string text = r.ShortString();
    if (!r.Done()) return;
    const auto it = g_KnownPlayers.find(sender);
    const std::string name = it != g_KnownPlayers.end() ? it->second->GetHandle() : "??";
    char line[512];
    // With a handle of Ann, "/me waves" becomes "* Ann waves"; the 4 skips "/me ". Other text gets
    // a word from the string table that depends on whether the count was zero. Lines too long for
    // the buffer are cut.
    if (text.rfind("/me ", 0) == 0) {
        std::snprintf(line, sizeof line, "\r\n* %s %s", name.c_str(), text.c_str() + 4);
    } else {
        std::snprintf(line, sizeof line, "\r\n%s %s: %s", name.c_str(), OnlineString(count != 0 ? 5518 : 5517).c_str(),
                      text.c_str());
    }
    AddRoomText(line);
}

void OnHostCountry(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostCountry");
    const int16_t country = r.Byte();
    if (!r.Done()) return;
    g_User.SetCountry(country);
    // The country is stored in every state, but in scenario state 2 no line is shown. The number
    // passed to the text is the letter's code, 66 or 'B' for country 2.
    if (g_scenarioState == 2) return;
    char line[256];
    std::snprintf(line, sizeof line, OnlineString(5516).c_str(), 64 + country);
    AddRoomText("\r\n" + std::string(line));
}

void OnHostLagLimits(CHostMessage message) {
    // 55 words: the 54 limits and the report flags in the last byte.
    HostFieldReader r(message, "CRoom::OnHostLagLimits");
    int16_t words[55] = {};
    int n = 0;
    words[n++] = r.Byte();
    words[n++] = static_cast<int16_t>(r.Num2());
    words[n++] = r.Byte();
    // These 51 words with the three before and the one after fill the array exactly. The first,
    // third and last values are single bytes on the wire, so changing a count here shifts what
    // follows and must be matched by the array size.
    for (int i = 0; i < 7 + 21 + 2 + 21; ++i) words[n++] = static_cast<int16_t>(r.Num2());
    words[n++] = r.Byte();
    if (!r.Done()) return;
    if (CMainFrame* frame = GetMainFrame()) frame->SetLagLimits(words);
}

void OnHostPing(CHostMessage) {
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(9, 6));
    SendHostMessage(msg);
}

void OnHostSlotCount(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostSlotCount");
    const int16_t n = r.Byte();
    if (!r.Done()) return;
    // Two is added before the limits apply: 5 gives 12, 30 gives 32 and 100 gives 86.
    g_PlayerSlotCount = static_cast<int16_t>(std::clamp(n + 2, 12, 86));
}

void OnHostScenarioState(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostScenarioState");
    const int16_t state = r.Byte();
    const int16_t role = r.Byte();
    if (!r.Done()) return;
    g_scenarioState = state;
    g_scenarioRole = role;
    // Entering or repeating state 2 sets the step back to 1. Other states leave the step as it
    // was.
    if (state == 2) g_scenarioStep = 1;
}

void OnHostTakeoffOverride(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostTakeoffOverride");
    // Separate declarators are evaluated from left to right, which keeps the reads in wire order.
    // Moving the reads into the call's argument list would lose that guarantee.
    const int32_t x = r.Num5(), y = r.Num5(), z = r.Num5(), heading = r.Num5(), field = r.Num5();
    if (!r.Done()) return;
    if (g_scenarioState == 2)
        g_User.SetTakeoffOverride(x, y, z, static_cast<int16_t>(heading), static_cast<int16_t>(field));
}

void OnHostTimeValue(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostTimeValue");
    const int16_t seconds = r.Byte();
    if (!r.Done()) return;
    SRS_SetVoiceTimeLimit(seconds * 60);
}

void OnHostMissionFileRequest(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostMissionFileRequest");
    const std::string name = r.ShortString();
    if (!r.Done()) return;
    // Only a plain file name inside the mission folder is sent, never a link out of it.
    const std::string path = g_System.GetDir(6) + "\\" + name;
    std::error_code ec;
    // A file that doesn't exist counts as no link here, because the error goes to ec and the
    // result is false. It then goes on to UploadFile, which tells the user that it can't be
    // opened.
    const bool link = !name.empty() && std::filesystem::is_symlink(platform::ToHostPath(path), ec);
    if (!IsPlainMissionFileName(name) || link) {
        g_ErrorReporter.WriteLog("CRoom::OnHostMissionFileRequest: refused file name\r\n");
        SendErrorReply(27, 0, 16, 9);
        return;
    }
    UploadFile(path, name, UploadKind{true, 79});
}

void OnHostUploadRequest(CHostMessage) {
    UploadFile(g_System.GetDir(1) + "\\daily.ban", "daily.ban", UploadKind{false, 71});
}

namespace {

// The map is built at first use, so a factory can be registered during start-up regardless of the
// order in which the program's globals are initialised.
std::map<int32_t, HostWindowFactory>& WindowFactories() {
    static std::map<int32_t, HostWindowFactory> factories;
    return factories;
}

SquadronInviteQuestion& InviteQuestion() {
    static SquadronInviteQuestion question;
    return question;
}

// Looks up the factory registered for a message id and gives the window it makes to the current
// room, which then owns it. With no factory, an empty one or no room, the message is logged as
// dropped. A factory that returns null opens nothing and logs nothing.
void OpenHostWindow(const CHostMsgId& id, CHostMessage message, const char* where) {
    const auto it = WindowFactories().find(HostMapKey(id));
    CRoom* room = CurrentOnlineRoom();
    if (it == WindowFactories().end() || !it->second || !room) {
        LogDroppedHostMessage(where);
        return;
    }
    if (std::unique_ptr<CWnd> wnd = it->second(message)) room->AddOwnedWindow(std::move(wnd));
}

}  // namespace

}  // namespace room_handlers

// Registering a second factory for an id replaces the first. OpenHostWindow treats an empty
// function like a missing one.
void SetHostWindowFactory(const CHostMsgId& id, HostWindowFactory factory) {
    room_handlers::WindowFactories()[HostMapKey(id)] = std::move(factory);
}

void SetSquadronInviteQuestion(SquadronInviteQuestion question) { room_handlers::InviteQuestion() = std::move(question); }

namespace room_handlers {

void OnHostPlayerInfo(CHostMessage message) {
    OpenHostWindow(CHostMsgId(2, 9), message, "CRoom::OnHostPlayerInfo (no dialog)");
}

void OnHostPlayerScore(CHostMessage message) {
    OpenHostWindow(CHostMsgId(2, 8), message, "CRoom::OnHostPlayerScore (no dialog)");
}

void OnHostSquadronInfo(CHostMessage message) {
    OpenHostWindow(CHostMsgId(7, 10), message, "CRoom::OnHostSquadronInfo (no dialog)");
}

void OnHostScenarioDebriefMsg(CHostMessage message) {
    OpenHostWindow(CHostMsgId(16, 7), message, "CRoom::OnHostScenarioDebriefMsg (no window)");
}

void OnHostSquadronMembers(CHostMessage message) {
    if (g_pGroupList) g_pGroupList->UpdateSquadronGroup(message);
}

void OnHostSquadronInvitation(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostSquadronInvitation");
    const std::string from = r.ShortString();
    const std::string squadron = r.ShortString();
    if (!r.Done()) return;
    // A player already in a squadron, or one who asked not to be shown them, declines at once.
    const bool inSquadron = std::any_of(g_groups.begin(), g_groups.end(),
                                        [](const auto& entry) { return entry.second && entry.second->m_isSquadron; });
    const bool autoDecline =
        inSquadron || g_System.GetProfile().GetProfileInt("Skyrend", "AutoDeclineSquadrons", 0) != 0;
    // The order of these tests matters: the question is put to the user only when nothing declines
    // automatically and a question has been set. Calling an empty std::function would throw.
    const bool accept = !autoDecline && InviteQuestion() && InviteQuestion()(from, squadron);
    CHostMessage answer;
    // Kind 2 accepts and kind 1 declines. An answer goes out in either case, naming the player who
    // invited.
    answer.Begin(0).PutMessageId(CHostMsgId(7, accept ? 2 : 1)).PutShortString(from);
    SendHostMessage(answer);
    // The line tells the user about an invitation that was declined without asking. A user who was
    // asked and said no gets no line.
    if (!accept && (autoDecline || !InviteQuestion())) {
        char line[512];
        std::snprintf(line, sizeof line, OnlineString(6181).c_str(), from.c_str(), squadron.c_str());
        AddRoomText(line);
    }
}

void OnHostAirfieldList(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostAirfieldList");
    const int32_t count = r.Num2();
    if (!r.Done()) return;
    struct Field {
        int32_t number, fuel, ammunition, maintenance, value;
        std::string name;
    };
    // The whole list is read before anything changes: a short list changes nothing.
    std::vector<Field> fields;
    for (int32_t i = 0; i < count; ++i) {
        Field f;
        f.number = r.Num2();
        f.fuel = r.Byte();
        f.ammunition = r.Byte();
        f.maintenance = r.Byte();
        f.value = r.Num5();
        f.name = r.ShortString();
        if (!r.Ok()) break;
        fields.push_back(std::move(f));
    }
    if (!r.Done()) return;
    MapObjectList& table = g_MapObjects;
    // A table of another length is started afresh. With the same length the entries are updated in
    // place, so an airfield without a known position keeps the coordinates it had.
    if (table.built && table.entries.size() != fields.size()) table = MapObjectList{};
    table.entries.resize(fields.size());
    table.built = true;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        MapObject& o = table.entries[i];
        o.number = f.number;
        if (const FineUnits* pos = ODT_GetAirfieldPosition(f.number)) {
            o.x = pos[0];
            o.y = pos[1];
            o.z = pos[2];
        }
        o.fuel = f.fuel;
        o.ammunition = f.ammunition;
        o.maintenance = f.maintenance;
        // One number packs two values: the low four bits are the owner and the next four the
        // status. A value of 35 gives status 2 and owner 3.
        o.status = (f.value / 16) % 16;
        o.owner = f.value % 16;
        std::string name = f.name;
        // An empty name means the one already known for the airfield is used. A name from the host
        // is stored instead, so later lists can leave it out.
        if (name.empty()) {
            const char* known = ODT_GetAirfieldName(f.number);
            name = known ? known : "";
        } else {
            ODT_SetAirfieldName(f.number, name.c_str());
        }
        ODT_SetObjectCountry(ODT_GetAirfieldObject(f.number), o.owner);
        static const char* const kPrefix[] = {"N:", "A:", "B:", "C:"};
        // A negative value gives a negative remainder, so both ends are tested before the owner
        // indexes the prefixes. With the 13-character cut the label is at most 15 characters:
        // owner 2 and "Northern Airfield" give "B:Northern Airf".
        o.name = std::string(o.owner >= 0 && o.owner <= 3 ? kPrefix[o.owner] : "?:") + name.substr(0, 13);
        o.flags = ODT_GetAirfieldFlags(f.number);
        o.kind = 1;
        o.drawn = 0;
    }
    g_MapOwnCountry = static_cast<int16_t>(64 + g_User.GetCountry());
}

}  // namespace room_handlers
