/*
 * Runs the host's side of the player protocol on text alone: the caller opens a session per
 * connection, feeds received text to Receive, sends what TakeOutput returns and closes when
 * WantsClose says so. Receive cuts the text into one log-in line and then checksummed frames, and
 * OnFrame either answers a message itself or offers it to the briefing, field, crew, flight and
 * other handlers in a fixed order. A session goes from log-in to greeted to online, and from there
 * through arena choice and entry into rooms. All handlers share the session map and the settings,
 * and reach players through Send, which numbers and frames each message.
 */
#include "tools/host/host_core.h"

#include <algorithm>
#include <utility>

#include "net/host_codec.h"
#include "platform/net/host_login.h"

namespace host {

namespace {

constexpr size_t kMaxLoginLine = 512;
constexpr int kRecordsPerMessage = 40;

// A received body's id as the program writes it (class + 22); a command line has the
// one-character field 21 in place of the id.
struct ClientId {
    // A class or kind below zero means that the character lay below the code range. OnFrame drops
    // such an id before anything is dispatched on it.
    int cls = 0, kind = 0;
};

}  // namespace

// Replies carry their class 16 higher than received messages do: class 4 arrives as code 26 and
// leaves as code 42. The kind is the same both ways.
HostOut::HostOut(int cls, int kind) {
    m_msg.Begin(1);
    m_msg.PutByte(cls + 38).PutByte(kind);
}

// The code base is taken off first because PutByte works in codes, so that a plain '!' stands
// where a message's class would be. The first pair is the error, the second the message it
// answers.
HostOut HostOut::Error(int errClass, int errKind, int cls, int kind) {
    HostOut m;
    m.m_msg.PutByte('!' - kHostCodeBase).PutByte(errClass).PutByte(errKind).PutByte(cls).PutByte(kind);
    return m;
}

// The checksum covers the sequence character and the body but not the leading escape. A body of 2
// characters gives a frame of 9: escape, sequence, 2 of body, 3 of checksum, escape and newline.
// The seed is the one for host to player; Receive checks the other direction with its own seed.
std::string FrameFromHost(std::string_view body, int sequence) {
    std::string text;
    text += kHostEscape;
    text += static_cast<char>(sequence + kHostCodeBase);
    text += body;
    char digits[3];
    HostEncodeNumber(digits, 2, HostChecksum(kHostIncomingSeed, text.data() + 1, text.size() - 1));
    text.append(digits, 3);
    text += kHostEscape;
    text += '\n';
    return text;
}

// The length character is tested before anything is read, so a failed call leaves the read
// position where it was. With 5 characters left, a length of 4 is the longest accepted, since the
// length itself takes one.
bool ReadHostShortString(CHostMessage& msg, std::string& out) {
    const int32_t left = msg.GetTextLength() - msg.GetPosition();
    if (left < 1) return false;
    const int n = static_cast<unsigned char>(msg.GetText()[msg.GetPosition()]) - kHostCodeBase;
    if (n < 0 || n + 1 > left) return false;
    msg.GetShortString(out);
    return true;
}

// The last range is the briefing rooms. OnFrame never gets as far as this test with one of them,
// because OnBriefingMessage has already answered the move.
bool IsHostRoomNumber(int32_t room) {
    return (room >= 1 && room <= 10) || (room >= 100 && room <= 103) || IsReadyRoomNumber(room) ||
           (room >= 5000 && room <= 9999) || (room >= 10000 && room <= 99999);
}

// The order matters: an arena's second value is an index into this list and is used without a
// range check, so a new theater goes at the end and an arena may name only an entry that exists.
const std::vector<HostTheater>& HostTheaters() {
    static const std::vector<HostTheater> theaters{
        {"Europe", "The Channel coast, England and northern France", "terhteur.dib", "terhteur.btf",
         "terhteur.odt"},
        {"Pacific", "The southern Solomon Islands around Guadalcanal", "terhtpac.dib", "terhtpac.btf", "terhtpac.odt"},
    };
    return theaters;
}

// Number 0 must stay unused. A session with arena 0 has chosen none, and the arena list fills its
// empty places with 0.
const std::vector<HostArena>& HostArenas() {
    static const std::vector<HostArena> arenas{
        {1, 0, "Channel", "Fighters and bombers over the Channel", "terhteur.dib", 64},
        {2, 1, "Solomons", "Carriers and islands of the Solomons", "terhtpac.dib", 64},
    };
    return arenas;
}

namespace {
const HostArena* FindArena(int number) {
    for (const HostArena& a : HostArenas())
        if (a.number == number) return &a;
    return nullptr;
}
}  // namespace

HostCore::HostCore(HostSettings settings, PasswordCheck check, Log log, Saver save)
    : m_settings(std::move(settings)), m_check(std::move(check)), m_log(std::move(log)), m_save(std::move(save)) {
    ScheduleScenario();
}

void HostCore::Note(const std::string& text) const {
    if (m_log) m_log(text);
}

void HostCore::Save() {
    if (m_save) m_save(m_settings);
}

// Session numbers count upwards and are not reused after Close. Lookups such as FindByPlayerId
// return 0 for nobody, so 0 must not become a session.
int HostCore::Open() {
    const int sid = m_nextSession++;
    m_sessions[sid] = Session{};
    return sid;
}

// The session is erased only after crews, flight and room have been left, because LeaveRoom still
// needs its room and player number to tell the others and to hand on a briefing he led. Closing an
// unknown session does nothing.
void HostCore::Close(int sid) {
    const auto it = m_sessions.find(sid);
    if (it == m_sessions.end()) return;
    LeaveCrews(sid);
    DropFromFlight(sid);
    LeaveRoom(sid);
    m_sessions.erase(it);
    m_positions.erase(sid);
    m_planes.erase(sid);
}

// Hands over the pending text and leaves the buffer empty, so the caller must keep whatever it
// could not send yet. It also works for a closing session, whose last text is the reason for its
// refusal.
std::string HostCore::TakeOutput(int sid) {
    const auto it = m_sessions.find(sid);
    if (it == m_sessions.end()) return {};
    return std::exchange(it->second.out, {});
}

// An unknown session counts as one to close. Take the output before closing, or the player never
// sees why he was refused.
bool HostCore::WantsClose(int sid) const {
    const auto it = m_sessions.find(sid);
    return it == m_sessions.end() || it->second.phase == Phase::Closing;
}

// Tells an unknown session (-1) from one that is in no room (0).
int32_t HostCore::RoomOf(int sid) const {
    const auto it = m_sessions.find(sid);
    return it == m_sessions.end() ? -1 : it->second.room;
}

int16_t HostCore::PlayerIdOf(int sid) const {
    const auto it = m_sessions.find(sid);
    return it == m_sessions.end() ? int16_t{0} : it->second.playerId;
}

bool HostCore::IsOnline(int sid) const {
    const auto it = m_sessions.find(sid);
    return it != m_sessions.end() && it->second.phase == Phase::Online;
}

void HostCore::PingAll() {
    for (auto& [sid, s] : m_sessions)
        if (s.phase == Phase::Online) Send(sid, HostOut(9, 6));
}

// The sequence number is advanced only for a message that is really queued, so the player sees no
// gap for those skipped during flight. Skipped messages are lost, not kept for later, and that
// includes the pings of PingAll.
void HostCore::Send(int sid, const HostOut& msg) {
    const auto it = m_sessions.find(sid);
    if (it == m_sessions.end()) return;
    // A player in flight reads in-flight lines only.
    if (m_seats.count(sid)) return;
    Session& s = it->second;
    s.sequence = (s.sequence + 1) % kHostSequenceModulus;
    s.out += FrameFromHost(msg.Body(), s.sequence);
}

void HostCore::SendError(int sid, int ec, int ek, int cls, int kind) { Send(sid, HostOut::Error(ec, ek, cls, kind)); }

// The reason goes out as a plain line, without frame or sequence number, because during log-in
// both sides still talk in lines. Once the phase is Closing, Receive ignores further text.
void HostCore::Refuse(int sid, Session& s, const std::string& why) {
    Note("session " + std::to_string(sid) + ": " + why);
    s.out += why + "\n";
    s.phase = Phase::Closing;
}

// The lookup goes by the log-in name, which stays fixed for the session, while CPID and handle can
// be changed by the player himself.
HostPlayer* HostCore::PlayerOf(const Session& s) { return m_settings.FindPlayer(s.name); }

void HostCore::Receive(int sid, std::string_view text) {
    auto it = m_sessions.find(sid);
    if (it == m_sessions.end() || it->second.phase == Phase::Closing) return;
    Session& s = it->second;
    s.in.append(text);
    // The limit is tested before any message is taken out, so it also counts complete frames that
    // arrived in one piece. The caller has to pass text in portions below it.
    if (s.in.size() > kMaxPending) {
        Refuse(sid, s, "Too much text without a complete message.");
        return;
    }
    // Each pass takes one line or frame and then looks at the phase again, since a log-in line can
    // be followed in the same buffer by frames. An incomplete rest stays in the buffer for the
    // next call.
    for (;;) {
        if (s.phase == Phase::Closing || s.in.empty()) return;
        if (s.phase == Phase::Login) {
            const size_t nl = s.in.find('\n');
            if (nl == std::string::npos) {
                if (s.in.size() > kMaxLoginLine) Refuse(sid, s, "Log-in refused: the log-in line is too long.");
                return;
            }
            std::string line = s.in.substr(0, nl);
            s.in.erase(0, nl + 1);
            OnLine(sid, s, line);
            continue;
        }
        if (s.in[0] != kHostEscape) {
            // Anything before a frame is dropped up to the next escape character.
            const size_t esc = s.in.find(kHostEscape);
            Note("session " + std::to_string(sid) + ": unframed text dropped");
            s.in.erase(0, esc == std::string::npos ? s.in.size() : esc);
            continue;
        }
        const size_t close = s.in.find(kHostEscape, 1);
        if (close == std::string::npos) return;
        const std::string frame = s.in.substr(0, close + 1);
        s.in.erase(0, close + 1);
        // ESC, sequence, body (at least the id), three checksum characters, ESC.
        if (frame.size() < 1 + 1 + 3 + 1) {
            Note("session " + std::to_string(sid) + ": short frame dropped");
            continue;
        }
        // The last four characters are the checksum and the closing escape. In a frame of 8
        // characters bodyEnd is 4: the sum runs over positions 1 to 3, the body is positions 2 and
        // 3, and the checksum starts at 4.
        const size_t bodyEnd = frame.size() - 4;
        const uint32_t sum = HostChecksum(kHostOutgoingSeed, frame.data() + 1, bodyEnd - 1);
        if (HostDecodeNumber(frame.data() + bodyEnd, 2) != static_cast<int32_t>(sum)) {
            Note("session " + std::to_string(sid) + ": frame with a bad checksum dropped");
            continue;
        }
        // The flight code sees the whole frame first; only what it does not take is read as a
        // message, stripped of escape, sequence and checksum.
        if (!OnFlightLine(sid, frame)) OnFrame(sid, s, frame.substr(2, bodyEnd - 2));
        // The session may be gone or closing after a frame.
        it = m_sessions.find(sid);
        if (it == m_sessions.end()) return;
    }
}

void HostCore::OnLine(int sid, Session& s, const std::string& line) {
    std::string name, password;
    if (!ParseLoginLine(line, name, password)) {
        Refuse(sid, s, "Log-in refused: expected a log-in line.");
        return;
    }
    HostPlayer* player = m_settings.FindPlayer(name);
    // The same answer for an unknown name and a wrong password.
    if (!player || player->password.empty() || !m_check || !m_check(password, player->password)) {
        Refuse(sid, s, "Log-in refused: unknown player or wrong password.");
        return;
    }
    // A session that is already closing does not count, so a player can return while his old
    // connection is being wound up. One that is merely greeted does count.
    for (const auto& [other, o] : m_sessions) {
        if (other != sid && o.name == name && o.phase != Phase::Closing) {
            Refuse(sid, s, "Log-in refused: that player is already online.");
            return;
        }
    }
    s.name = name;
    s.phase = Phase::Greeted;
    Note("session " + std::to_string(sid) + ": " + name + " logged in");
    Send(sid, HostOut(9, 1).Str(m_settings.greeting).Str(m_settings.handshake));
}

// A player who is no longer online still gets a complete record, with '?' as country and empty
// names, so that the record count sent before it stays right. Otherwise the country is a letter: 1
// is A, 3 is C.
HostOut& HostCore::PutRecord(HostOut& m, int16_t player) {
    const int sid = FindByPlayerId(player);
    const HostPlayer* p = sid ? PlayerOf(m_sessions[sid]) : nullptr;
    m.Num2(player).Num5(0);
    m.Byte(p ? 'A' + p->country - 1 : '?');
    m.Str(p ? p->id : "").Str(p ? p->handle : "").Num5(0).Str("");
    return m;
}

int HostCore::FindByPlayerId(int16_t id) const {
    for (const auto& [sid, s] : m_sessions)
        if (s.phase == Phase::Online && s.playerId == id) return sid;
    return 0;
}

int HostCore::FindById(const std::string& cpid) const {
    for (const auto& [sid, s] : m_sessions) {
        if (s.phase != Phase::Online) continue;
        const HostPlayer* p = const_cast<HostCore*>(this)->m_settings.FindPlayer(s.name);
        if (p && p->id == cpid) return sid;
    }
    return 0;
}

// The player himself is told wherever he is, the others only when they share his room. Room 0 is
// excluded because it means no room, not a common one.
void HostCore::BroadcastRecord(int sid) {
    const Session& s = m_sessions[sid];
    for (const auto& [other, o] : m_sessions) {
        if (o.phase != Phase::Online || (other != sid && (o.room != s.room || s.room == 0))) continue;
        HostOut m(13, 2);
        m.Byte(1);
        PutRecord(m, s.playerId);
        Send(other, m);
    }
}

void HostCore::LeaveRoom(int sid) {
    Session& s = m_sessions[sid];
    if (s.room == 0) return;
    const int32_t old = s.room;
    // The room is cleared before anyone is told. BriefingLeft may announce a new officer to
    // everybody in the room, and the leaver must no longer count as one of them.
    s.room = 0;
    for (const auto& [other, o] : m_sessions)
        if (other != sid && o.phase == Phase::Online && o.room == old) Send(other, HostOut(2, 17).Num2(s.playerId));
    if (IsBriefingRoomNumber(old)) BriefingLeft(sid, old);
}

// Leaves the old room first, then tells the player the room, the records of those present and
// their presence, and last tells the others about him. Moving into the room he is already in
// therefore shows as leaving and returning.
void HostCore::MoveTo(int sid, int32_t room) {
    LeaveRoom(sid);
    Session& s = m_sessions[sid];
    if (!s.entered) {
        // The first move enters the player: the directory's size and his own record.
        s.entered = true;
        HostOut entry(13, 0);
        entry.Num2(kDirectorySize).Id(13, 1).Byte(1);
        PutRecord(entry, s.playerId);
        Send(sid, entry);
    }
    s.room = room;
    Send(sid, HostOut(3, 2).Num4(room));
    // The player's own room is already set, so he is in this list too. With 85 present the records
    // go out as messages of 40, 40 and 5, and all of them precede the (2,7) lines that refer to
    // those players.
    std::vector<int16_t> present;
    for (const auto& [other, o] : m_sessions)
        if (o.phase == Phase::Online && o.room == room) present.push_back(o.playerId);
    for (size_t at = 0; at < present.size(); at += kRecordsPerMessage) {
        const size_t n = std::min<size_t>(kRecordsPerMessage, present.size() - at);
        HostOut m(13, 1);
        m.Byte(static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) PutRecord(m, present[at + i]);
        Send(sid, m);
    }
    for (const int16_t id : present) Send(sid, HostOut(2, 7).Num2(id).Byte(0));
    for (const auto& [other, o] : m_sessions) {
        if (other == sid || o.phase != Phase::Online || o.room != room) continue;
        HostOut m(13, 1);
        m.Byte(1);
        PutRecord(m, s.playerId);
        Send(other, m);
        Send(other, HostOut(2, 7).Num2(s.playerId).Byte(0));
    }
}

void HostCore::OnFrame(int sid, Session& s, const std::string& body) {
    // An empty body must be caught here, because the next test reads its first character. A lone
    // '!' is the one body of a single character that is let through.
    if (body.size() < 2 && !(body.size() == 1 && body[0] == '!')) {
        Note("session " + std::to_string(sid) + ": short message dropped");
        return;
    }
    // An error from the player is only noted. Nothing is sent back, so errors cannot go to and
    // fro.
    if (body[0] == '!') {
        Note("session " + std::to_string(sid) + ": error reply from the player");
        return;
    }
    CHostMessage msg;
    msg.FromText(body);
    const int first = static_cast<unsigned char>(body[0]) - kHostCodeBase;
    if (first == 21) {
        msg.SetPosition(1);
        std::string line;
        // The length character and the field code take two places, so a command of 5 characters
        // needs a body of at least 7.
        if (msg.GetTextLength() < 2 || static_cast<unsigned char>(body[1]) - kHostCodeBase > msg.GetTextLength() - 2) {
            Note("session " + std::to_string(sid) + ": short command dropped");
            return;
        }
        msg.GetShortString(line);
        // Before the player is online a command is discarded without an answer.
        if (s.phase == Phase::Online) OnCommand(sid, s, line);
        return;
    }
    const ClientId id{first - CHostMsgId::kClassOffset, static_cast<unsigned char>(body[1]) - kHostCodeBase};
    // An id below the codes answers nothing: its refusal would carry control characters.
    if (id.cls < 0 || id.kind < 0) {
        Note("session " + std::to_string(sid) + ": message with a broken id dropped");
        return;
    }
    msg.SetPosition(2);
    const auto left = [&] { return msg.GetTextLength() - msg.GetPosition(); };
    const auto shortString = [&](std::string& out) { return ReadHostShortString(msg, out); };
    const auto byte = [&](int16_t& v) {
        if (left() < 1) return false;
        msg.GetByte(v);
        return true;
    };
    // The code is one less than the number of characters: 1 reads what Num2 writes, 3 what Num4
    // writes. A negative result means that no valid number could be read.
    const auto number = [&](int code, int32_t& v) {
        v = msg.GetNumber(code);
        return v >= 0;
    };
    const auto dropped = [&] { Note("session " + std::to_string(sid) + ": malformed message dropped"); };

    // The version message answers each greeting, and its effect depends on the state. The first
    // one puts the player online and gives him a number, one after (2,28) takes him into the
    // chosen arena, and one without that request brings the arena list.
    if (id.cls == 2 && id.kind == 13 && (s.phase == Phase::Greeted || s.phase == Phase::Online)) {
        if (!VersionAccepted(sid, msg)) return;
        if (s.phase == Phase::Greeted) {
            s.phase = Phase::Online;
            s.playerId = m_nextPlayerId;
            // The number after 7000 is 1, so this step never yields 0.
            m_nextPlayerId = static_cast<int16_t>(m_nextPlayerId % 7000 + 1);
            Send(sid, HostOut(2, 24));
        } else if (s.wantsEntry) {
            EnterArena(sid, s);
        } else {
            // A greeting answered without a chosen arena: the list again.
            SendArenaList(sid);
        }
        return;
    }
    if (s.phase == Phase::Greeted) {
        if (!(id.cls == 9 && id.kind == 6)) dropped();
        return;
    }
    if (s.phase != Phase::Online) return;

    if (id.cls == 9 && id.kind == 6) return;  // the answer to a ping
    if (id.cls == 2 && id.kind == 34) {
        SendArenaList(sid);
        return;
    }
    if (id.cls == 2 && id.kind == 26) return;  // the arena records were read
    if (id.cls == 3 && id.kind == 4) {
        int32_t chosen = 0;
        if (!number(1, chosen)) return dropped();
        if (!FindArena(chosen)) return SendError(sid, 24, 0, 3, 4);
        LeaveRoom(sid);
        s.arena = chosen;
        // An earlier wish to enter is void once another arena is chosen. The order is (3,4), the
        // new greeting, (2,28) and then the version message; (2,28) sent before the choice has no
        // effect.
        s.wantsEntry = false;
        Send(sid, HostOut(3, 4));
        Send(sid, HostOut(9, 1).Str(m_settings.greeting).Str(m_settings.handshake));
        return;
    }
    if (id.cls == 2 && id.kind == 28) {
        if (s.arena == 0) return SendError(sid, 9, 8, 2, 28);
        s.wantsEntry = true;
        return;
    }
    // The first handler to return true ends the matter. One that returns false must leave the read
    // position as it found it, because the next reads from there; OnBriefingMessage sets it back
    // after looking at the room number.
    if (OnBriefingMessage(sid, s, id.cls, id.kind, msg)) return;
    // The field's state refuses a move to its ready room before the ready room takes it.
    if (OnScenarioMessage(sid, s, id.cls, id.kind, msg)) return;
    if (OnFieldMessage(sid, s, id.cls, id.kind, msg)) return;
    if (OnReadyMessage(sid, s, id.cls, id.kind, msg)) return;
    if (id.cls == 3 && id.kind == 2) {
        int32_t room = 0;
        if (!number(3, room)) return dropped();
        if (!IsHostRoomNumber(room)) return SendError(sid, 23, 2, 3, 2);
        MoveTo(sid, room);
        return;
    }
    if (id.cls == 9 && id.kind == 3) {
        // Back to the switchboard: out of the arena, greeted again, and the arena list
        // follows the version message.
        LeaveRoom(sid);
        s.arena = 0;
        s.entered = false;
        s.wantsEntry = false;
        Send(sid, HostOut(3, 3));
        Send(sid, HostOut(9, 1).Str(m_settings.greeting).Str(m_settings.handshake));
        return;
    }
    if (id.cls == 9 && id.kind == 15) {
        SendArenaSettings(sid, s);
        return;
    }
    if (id.cls == 9 && id.kind == 12) {
        std::string line;
        int32_t length = 0;
        if (!number(1, length) || length > left()) return dropped();
        line.assign(msg.GetText() + msg.GetPosition(), static_cast<size_t>(length));
        Note("session " + std::to_string(sid) + ": disconnection report: " + line);
        return;
    }
    if ((id.cls == 0 && id.kind == 9) || (id.cls == 1 && id.kind == 6)) {
        // The player's language and voice setting: taken, nothing to answer.
        int16_t value = 0;
        if (!byte(value)) return dropped();
        return;
    }
    if (id.cls == 0 && id.kind == 0) {
        int16_t country = 0;
        if (!byte(country)) return dropped();
        HostPlayer* p = PlayerOf(s);
        if (country < 1 || country > 3) return SendError(sid, 23, 1, 0, 0);
        if (p->country == country) return SendError(sid, 21, 1, 0, 0);
        p->country = country;
        Save();
        Send(sid, HostOut(0, 0).Byte(country));
        BroadcastRecord(sid);
        return;
    }
    if (id.cls == 1 && id.kind == 1) {
        int16_t count = 0;
        if (!byte(count) || count < 0 || count > 85) return dropped();
        std::vector<int16_t> to;
        for (int i = 0; i < count; ++i) {
            int32_t v = 0;
            if (!number(1, v)) return dropped();
            to.push_back(static_cast<int16_t>(v));
        }
        std::string text;
        if (!shortString(text)) return dropped();
        HostOut line(1, 2);
        line.Num2(s.playerId).Byte(count);
        // The line repeats the whole list of addressees as it was sent, including numbers that
        // belong to nobody online.
        for (const int16_t r : to) line.Num2(r);
        line.Str(text);
        if (count == 0) {
            for (const auto& [other, o] : m_sessions)
                if (o.phase == Phase::Online && o.room == s.room) Send(other, line);
        } else {
            // The sender gets his own line back even when he did not name himself, and the set
            // keeps a number given twice from delivering it twice.
            std::set<int> targets{sid};
            for (const int16_t r : to)
                if (const int t = FindByPlayerId(r)) targets.insert(t);
            for (const int t : targets) Send(t, line);
        }
        return;
    }
    if (id.cls == 13 && id.kind == 5) {
        int32_t who = 0;
        if (!number(1, who)) return dropped();
        if (!FindByPlayerId(static_cast<int16_t>(who))) return;
        HostOut m(13, 4);
        PutRecord(m, static_cast<int16_t>(who));
        Send(sid, m);
        return;
    }
    if (id.cls == 0 && id.kind == 2) {
        std::string handle;
        if (!shortString(handle)) return dropped();
        bool taken = false;
        for (const HostPlayer& p : m_settings.players)
            if (p.name != s.name && p.handle == handle) taken = true;
        if (!IsValidHandle(handle) || taken) return SendError(sid, 23, 14, 0, 2);
        PlayerOf(s)->handle = handle;
        Save();
        BroadcastRecord(sid);
        return;
    }
    if (id.cls == 2 && id.kind == 14) {
        int16_t what = 0;
        if (!byte(what)) return dropped();
        std::string wanted;
        if (what == 6) {
            if (!shortString(wanted)) return dropped();
            if (!IsValidPlayerId(wanted)) return SendError(sid, 23, 12, 2, 14);
        } else if (what == 7) {
            // The search begins at the player's number: player 12 gets P12, or P13 if that is
            // taken, and P0 follows P9999. His own present CPID counts as taken too, so he gets a
            // different one. The loop ends only when a number is free.
            for (int n = s.playerId;; ++n) {
                wanted = "P" + std::to_string(n % 10000);
                bool used = false;
                for (const HostPlayer& p : m_settings.players) used = used || p.id == wanted;
                if (!used) break;
            }
        } else {
            return dropped();
        }
        for (const HostPlayer& p : m_settings.players)
            if (p.name != s.name && p.id == wanted) return SendError(sid, 26, 10, 2, 14);
        PlayerOf(s)->id = wanted;
        Save();
        // The player gets his new record twice: here as the answer to his request, and again from
        // BroadcastRecord as a change.
        HostOut accepted(13, 4);
        PutRecord(accepted, s.playerId);
        Send(sid, accepted);
        BroadcastRecord(sid);
        return;
    }
    if (OnCrewMessage(sid, s, id.cls, id.kind, msg)) return;
    if (id.cls == 5 && (id.kind == 6 || id.kind == 10)) {
        std::string cpid;
        int16_t position = 0;
        if (!shortString(cpid) || (id.kind == 6 && !byte(position))) return dropped();
        // A crew position is relayed as one character: one of the printable codes only.
        if (position < 0 || position > 90) return dropped();
        const int target = FindById(cpid);
        if (!target) return SendError(sid, 23, 4, 5, id.kind);
        // The recipient is told who sent the message, so the addressee's CPID is replaced by the
        // sender's.
        const std::string own = PlayerOf(s)->id;
        if (id.kind == 6) {
            Send(target, HostOut(5, 6).Str(own).Byte(position));
        } else {
            Send(target, HostOut(5, 10).Str(own));
        }
        return;
    }
    if (id.cls == 7 && OnSquadronMessage(sid, s, id.kind, msg)) return;
    if (OnFlightMessage(sid, s, id.cls, id.kind)) return;
    if (OnBoardMessage(sid, s, id.cls, id.kind, msg)) return;
    Note("session " + std::to_string(sid) + ": message (" + std::to_string(id.cls) + "," + std::to_string(id.kind) +
         ") refused");
    SendError(sid, 23, 13, id.cls, id.kind);
}

// A failure leaves the phase unchanged, so the player may send the message again. The terrain byte
// is read only to reach the handshake behind it. When both handshake and version differ, the
// handshake error is the one sent.
bool HostCore::VersionAccepted(int sid, CHostMessage& msg) {
    msg.SetPosition(2);
    std::string version, handshake;
    const auto shortString = [&](std::string& out) { return ReadHostShortString(msg, out); };
    int16_t terrain = 0;
    bool ok = shortString(version);
    if (ok && msg.GetPosition() < msg.GetTextLength()) msg.GetByte(terrain);
    else ok = false;
    if (!ok || !shortString(handshake)) {
        Note("session " + std::to_string(sid) + ": malformed message dropped");
        return false;
    }
    if (handshake != m_settings.handshake) {
        SendError(sid, 23, 9, 2, 13);
        return false;
    }
    if (version != m_settings.version) {
        SendError(sid, 23, 7, 2, 13);
        return false;
    }
    return true;
}

void HostCore::SendArenaList(int sid) {
    const auto& theaters = HostTheaters();
    HostOut list(2, 33);
    list.Num2(static_cast<int>(theaters.size()));
    for (size_t t = 0; t < theaters.size(); ++t) {
        list.Str(theaters[t].picture);
        int listed = 0;
        for (const HostArena& a : HostArenas()) {
            if (a.theater != static_cast<int>(t) || listed == 16) continue;
            list.Num3(a.number);
            ++listed;
        }
        // Each theater has exactly 16 places, the unused ones filled with 0: Europe sends arena 1
        // and fifteen zeros. A theater's arenas beyond the sixteenth are left out here but still
        // appear in the records below.
        for (; listed < 16; ++listed) list.Num3(0);
        list.Str(theaters[t].name + "::" + theaters[t].description);
    }
    Send(sid, list);
    HostOut records(2, 24);
    records.Num2(static_cast<int>(HostArenas().size()));
    for (const HostArena& a : HostArenas()) {
        int players = 0;
        for (const auto& [other, o] : m_sessions)
            if (o.phase == Phase::Online && o.arena == a.number && o.entered) ++players;
        records.Num2(a.number).Str(a.picture).Num2(players).Num2(a.maxPlayers).Byte(1);
        records.Str(a.name + "::" + a.description);
    }
    Send(sid, records);
}

void HostCore::SendArenaSettings(int sid, const Session& s) {
    const HostArena* arena = FindArena(s.arena);
    std::vector<std::string> lines;
    if (!arena) {
        lines.push_back("You are not in an arena.");
    } else {
        const HostTheater& theater = HostTheaters()[static_cast<size_t>(arena->theater)];
        int players = 0;
        for (const auto& [other, o] : m_sessions)
            if (o.phase == Phase::Online && o.arena == arena->number && o.entered) ++players;
        lines.push_back("Arena: " + arena->name + " (" + theater.name + ")");
        lines.push_back(arena->description);
        lines.push_back("Pilots in the arena: " + std::to_string(players) + " of " + std::to_string(arena->maxPlayers));
        lines.push_back("World: " + theater.terrain + ", " + theater.objects);
        lines.push_back("Officers clubs 1 to 10; headquarters of countries A, B and C.");
        lines.push_back("Realism and views: as each pilot sets them.");
    }
    Send(sid, HostOut(9, 16));
    // Lines are cut to 84 characters. The leading 0 says that more follow, and the empty line with
    // 1 closes the list, so it must come last.
    for (const std::string& line : lines) Send(sid, HostOut(9, 17).Byte(0).Str(line.substr(0, 84)));
    Send(sid, HostOut(9, 17).Byte(1).Str(""));
}

void HostCore::EnterArena(int sid, Session& s) {
    const HostArena* arena = FindArena(s.arena);
    if (!arena) return SendError(sid, 9, 8, 2, 28);
    s.wantsEntry = false;
    // Set before MoveTo, which would otherwise send the directory entry a second time. The entry,
    // the world's files, the voice limit and the scenario's state all go out ahead of the move to
    // room 1.
    s.entered = true;
    HostOut entry(13, 0);
    entry.Num2(kDirectorySize).Id(13, 1).Byte(1);
    PutRecord(entry, s.playerId);
    Send(sid, entry);
    const HostTheater& theater = HostTheaters()[static_cast<size_t>(arena->theater)];
    // Versions of 0 are not compared: the host names the files, the player's own copy is used.
    Send(sid, HostOut(0, 8).Str(theater.terrain).Num5(0).Num5(0).Str(theater.objects).Num5(0).Num5(0));
    // The longest voice transmission in the arena.
    Send(sid, HostOut(1, 7).Byte(m_settings.voiceSeconds));
    SendScenarioState(sid);
    MoveTo(sid, 1);
}

void HostCore::OnCommand(int sid, Session& s, const std::string& line) {
    if (OnBoardCommand(sid, s, line)) return;
    // A command has no class and kind of its own, so the error names (0,0) in their place.
    SendError(sid, 23, 13, 0, 0);
}

}  // namespace host
