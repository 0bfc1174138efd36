// The host's online flight: a player at a field (a ready room, country x 1000 + field) who
// asks to fly (3,5) is launched with the flight-start block (12,2) into his arena's flight;
// the players of one flight send their in-flight lines here, and each line's own position
// goes on to the others of that flight as the sender's state record. Hits they report are
// added up on the host, which shoots the victim down when they are enough; the ends they
// report end their flights, book the scores the kill boards show and move each player back
// to the ready room he flew from. A pilot's take-off launches the members of his crew who
// hold a station: each rides in the pilot's aircraft at his crew station, sees it where the
// pilot's lines put it and ends his flight when the pilot ends his.
//
// The lines of a player in flight are mode 0 lines: ESC, sequence, acknowledgement, 2-digit
// time, the 18-character own position block, kind records; the host's lines to him carry
// the same header, kind records, a space and state records. A front-end message is shorter
// than the smallest line and is taken as before.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "net/host_codec.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "net/flight_effects.h"
#include "tools/host/host_core.h"

namespace host {

namespace {

constexpr int kFlightMode = 0;
constexpr int32_t kOwnBlockSize = 18;  // mode 0
// ESC, sequence, acknowledgement, time (2), own block, checksum (3), ESC.
constexpr size_t kSmallestLine = 1 + 4 + kOwnBlockSize + 3 + 1;
// Damage that shoots an aircraft down: four hits in the middle of it, or more at its edges.
constexpr int kKillDamage = 12;

// Kinds of the players' lines.
constexpr int kUpEnd = 0;          // '!' reason
constexpr int kUpText = 5;         // short string: a typed flight command ("*r" and the tag mode)
constexpr int kUpBomb = 1;         // bomb, shell or torpedo report (the host keeps no bombs)
constexpr int kUpSightHit = 2;     // victim + 2, time: a hit in the sight (bullets not simulated)
constexpr int kUpHit = 10;         // victim + 2, severity + 4 x aspect
constexpr int kUpTimedHit = 19;    // the same with the hit-test timing option
constexpr int kUpGunFire = 12;     // guns firing
constexpr int kUpShells = 8;       // a shell fired
constexpr int kUpEcho = 11;        // byte
constexpr int kUpClockReply = 13;  // nothing
// The answer to the host's flags ('9', num2) would also be kind 14; this host sends no flags,
// so a kind 14 is always the packed point.
constexpr int kUpPackedPoint = 14;  // '/' one 5-digit word: a destroyed object or an impact
constexpr int kUpHeat = 16;         // num2 engine heat factor (0: an engine failed)
constexpr int kUpGroundKill = 18;   // two 5-digit numbers: object id, 300
constexpr int kUpImpact = 22;       // packed 3-D point: a bomb burst in the air
constexpr int kUpFlakBurst = 36;    // packed 3-D point
constexpr int kUpOwnState = 20;    // num2 control-state word
constexpr int kUpRequest = 35;     // sub-kind byte, num2 player
constexpr int kUpReply = 31;       // '@' '3' sub-kind type

// Kinds of the host's lines.
constexpr int kDownEvent = 0;        // '!' code
constexpr int kDownDestroyed = 2;    // '#'
constexpr int kDownShotDown = 3;     // '$'
constexpr int kDownCrashed = 4;      // '%'
constexpr int kDownEnd = 8;          // ')'
constexpr int kDownAmmunition = 1;    // '"' level 0..85
constexpr int kDownAcknowledge = 12;  // '-' count
constexpr int kDownClockBase = 20;   // '5'
constexpr int kDownGunFire = 25;     // ':'
constexpr int kDownGone = 27;        // '<'
constexpr int kDownQuery = 47;       // 'P'
constexpr int kDownDirectory = 51;   // 'T'

constexpr int kEventKill = 2;
constexpr int kOutcomeShotDown = 2;

void CopyField(char* to, size_t size, std::string_view from) {
    const size_t n = std::min(size - 1, from.size());
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

uint32_t HostTicks() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 60 /
                                 1000);
}

// Builds one host line's records with the stream writer into a scratch buffer.
// The writer's state is put back afterwards, so that a line being built elsewhere in the
// process is not disturbed.
class LineWriter {
public:
    LineWriter() : cursor_(g_PktWriteCursor), reserved_(g_PktReservedBlock), mode_(g_PktMode) {
        PktSetMode(kFlightMode);
        PktSetWriteBuffer(buffer_, kPktLineSize);
    }
    ~LineWriter() {
        g_PktWriteCursor = cursor_;
        g_PktReservedBlock = reserved_;
        PktSetMode(mode_);
    }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    std::string Text() const { return std::string(buffer_, static_cast<size_t>(g_PktWriteCursor.pos)); }

private:
    PktWriteCursor cursor_;
    int32_t reserved_;
    int16_t mode_;
    char buffer_[kPktLineSize];
};

// The first line and the answer to each line while the player's aircraft type is not known:
// the ammunition, the clock's start, and the question what he flies.
std::string TypeQuery() {
    LineWriter w;
    // A full load of ammunition: the host does not count rounds.
    PktPutKind(kDownAmmunition);
    PktPutByte(84);
    PktPutKind(kDownClockBase);
    PktPutKind(kDownQuery);
    PktPutByte('!' - kHostCodeBase);
    return w.Text();
}

// The mode 0 state record of the aircraft a player rides in: no type, the offsets from his
// reference position / 16 in 12 bits each (cut to -32768..32752), then bank, heading and
// pitch in 12 bits each.
void PutRiddenState(int number, int state, int32_t dx, int32_t dy, int32_t dz, int32_t heading, int32_t bank,
                    int32_t pitch) {
    const auto offset = [](int32_t d) { return static_cast<uint32_t>(std::clamp(d, -32768, 32752) / 16 + 2048); };
    const auto tenths = [](int32_t a) { return static_cast<uint32_t>(((a % 3600) + 3600) % 3600); };
    const uint32_t x = offset(dx), y = offset(dy), z = offset(dz), p = tenths(pitch);
    PktPutNumber(1, static_cast<uint32_t>(number));
    PktPutByte(0);
    PktPutByte(state);
    PktPutNumber(4, x | (y << 12) | ((z & 0xFFu) << 24));
    PktPutNumber(4, (z >> 8) | (tenths(bank) << 4) | (tenths(heading) << 16) | ((p & 15u) << 28));
    PktPutNumber(1, p >> 4);
}

}  // namespace

int HostCore::FlightOf(int sid) const {
    const auto it = m_seats.find(sid);
    return it == m_seats.end() ? 0 : it->second.arena;
}

bool HostCore::OnFlightMessage(int sid, Session& s, int cls, int kind) {
    if (cls == 3 && kind == 1 && m_seats.count(sid)) return true;  // the flight has begun
    if (cls != 3 || kind != 5) return false;
    // Only a player at a field takes off (or one placed at a field for tests); one already
    // in flight asks nothing new.
    const HostPlayer* p = PlayerOf(s);
    const bool placed = p && p->testField != 0 && s.room != 0;
    if (!(IsReadyRoomNumber(s.room) || placed) || s.arena == 0 || m_seats.count(sid)) {
        SendError(sid, 23, 2, 3, 5);
        return true;
    }
    // A crew member flies in his pilot's aircraft: the pilot's take-off launches him.
    if (const Crew* crew = p ? CrewOf(p->id) : nullptr; crew && crew->pilot != p->id) {
        SendError(sid, 23, 10, 3, 5);
        return true;
    }
    Launch(sid, s);
    LaunchCrew(sid, s);
    return true;
}

void HostCore::LaunchCrew(int pilotSid, const Session& pilot) {
    const HostPlayer* p = PlayerOf(pilot);
    const Crew* crew = p ? CrewOfPilot(p->id) : nullptr;
    const auto seat = m_seats.find(pilotSid);
    if (!crew || seat == m_seats.end()) return;
    for (size_t i = 0; i < crew->stations.size() && i < crew->seats.size(); ++i) {
        const int member = crew->stations[i].second.empty() ? 0 : FindById(crew->stations[i].second);
        const auto s = m_sessions.find(member);
        // Only a member on the ground in the pilot's arena comes along.
        if (!member || s == m_sessions.end() || s->second.phase != Phase::Online || s->second.arena != pilot.arena ||
            m_seats.count(member))
            continue;
        const Ride ride{pilotSid, crew->type, crew->seats[i], seat->second.readyRoom};
        Launch(member, s->second, &ride);
    }
}

void HostCore::Launch(int sid, Session& s, const Ride* ride) {
    FlightSeat seat;
    seat.arena = s.arena;
    // He comes back to the room he flew from; a crew member who was elsewhere, to his
    // pilot's.
    seat.readyRoom = ride && !IsReadyRoomNumber(s.room) ? ride->readyRoom : s.room;
    const HostPlayer* p = PlayerOf(s);
    const int32_t from = ride ? ride->readyRoom : s.room;
    const int field = (IsReadyRoomNumber(from) || !p ? from : p->testField) % 1000;
    // The launch: mode, plane 0 (the player flies the aircraft he chose), the default
    // start, crew station 0, the take-off field. A crew member: the pilot's aircraft, the
    // chosen start with his crew station; the pilot's state records then say where it is.
    if (ride) {
        seat.ridesWith = ride->pilot;
        Send(sid, HostOut(12, 2).Byte(kFlightMode).Num2(ride->plane).Byte(1).Byte(ride->station).Num2(field));
    } else {
        Send(sid, HostOut(12, 2).Byte(kFlightMode).Num2(0).Byte(0).Byte(0).Num2(field));
    }
    LeaveRoom(sid);
    m_seats[sid] = seat;
    Note("session " + std::to_string(sid) + ": takes off from room " + std::to_string(seat.readyRoom) +
         " into the flight of arena " + std::to_string(seat.arena) +
         (ride ? " at crew station " + std::to_string(ride->station) + " of session " + std::to_string(ride->pilot)
               : std::string()));
    // The first line: the clock starts, the player says what he flies, and he learns the
    // players of his flight; they learn him.
    std::string records = TypeQuery();
    const auto directoryRecord = [this](int16_t id) {
        const int other = FindByPlayerId(id);
        const HostPlayer* p = other ? PlayerOf(m_sessions[other]) : nullptr;
        LineWriter w;
        PktPlayerRecord e;
        e.playerId = id;
        e.kind = static_cast<uint8_t>(p ? 'A' + p->country - 1 : '?');
        CopyField(e.cpid, sizeof e.cpid, p ? p->id : "");
        CopyField(e.handle, sizeof e.handle, p ? p->handle : "");
        PktPutPlayerRecord(e);
        return w.Text();
    };
    for (const auto& [other, o] : m_seats) {
        if (other == sid || o.arena != seat.arena) continue;
        records += directoryRecord(m_sessions[other].playerId);
        SendFlightLine(other, directoryRecord(s.playerId), {});
    }
    SendFlightLine(sid, records, {});
}

void HostCore::SendFlightLine(int sid, const std::string& records, const std::string& states) {
    const auto it = m_seats.find(sid);
    const auto session = m_sessions.find(sid);
    if (it == m_seats.end() || session == m_sessions.end()) return;
    FlightSeat& seat = it->second;
    seat.sequence = (seat.sequence + 1) % kHostSequenceModulus;
    LineWriter w;
    PktBeginFrame();
    const std::string body = records + (states.empty() ? "" : " " + states);
    if (body.size() + static_cast<size_t>(g_PktWriteCursor.pos) + kPktTrailer > static_cast<size_t>(kPktLineSize)) return;
    std::memcpy(g_PktWriteCursor.buffer + g_PktWriteCursor.pos, body.data(), body.size());
    g_PktWriteCursor.pos += static_cast<int32_t>(body.size());
    // Lines from the host carry the incoming seed, as a peer's lines do.
    const PktLink keep = g_PktLink;
    PktSetLink(PktLink::HeadToHead);
    const int32_t length = PktEndFrame(seat.sequence, seat.lastReceived, HostTicks());
    PktSetLink(keep);
    if (length <= 0) return;
    // No line end: the game's flight stops reading at the closing ESC of the line that ends
    // it, and what follows (the carriage return before the front-end messages) must come next.
    session->second.out.append(g_PktWriteCursor.buffer, static_cast<size_t>(length));
}

bool HostCore::OnFlightLine(int sid, const std::string& frame) {
    if (frame.size() < kSmallestLine) return false;
    const auto it = m_seats.find(sid);
    if (it == m_seats.end()) return false;
    FlightSeat& seat = it->second;
    const int arena = seat.arena;
    const int16_t self = m_sessions[sid].playerId;
    // The line between its ESCs, without the checksum (checked by Receive).
    PktSetMode(kFlightMode);
    PktSetReadLine(frame.data() + 1, static_cast<int32_t>(frame.size() - 1 - 4));
    const int sequence = PktGetByte();
    PktGetByte();  // the acknowledgement of our lines
    PktGetNumber(1);
    // Five-digit words may exceed the signed range: taken unsigned.
    const auto u1 = static_cast<uint32_t>(PktGetNumber(4)), u2 = static_cast<uint32_t>(PktGetNumber(4)),
               u3 = static_cast<uint32_t>(PktGetNumber(4));
    const int32_t pitch = PktGetNumber(2);
    if (sequence < 0 || pitch < 0) {
        Note("session " + std::to_string(sid) + ": broken flight line dropped");
        return true;
    }
    seat.lastReceived = sequence;
    seat.x = static_cast<int32_t>(u1 & 0xFFFFFFu);
    seat.y = static_cast<int32_t>((u1 >> 24) | ((u2 & 0xFFFFu) << 8));
    seat.z = static_cast<int32_t>((u2 >> 16) | ((u3 & 0xFFu) << 16));
    seat.heading = static_cast<int16_t>((u3 >> 8) & 0xFFFu);
    seat.bank = static_cast<int16_t>((u3 >> 20) & 0xFFFu);
    seat.pitch = static_cast<int16_t>(pitch % 3600);
    seat.placed = true;

    // The kind records: what is known is taken; at the first unknown kind the rest of the
    // line is left (its length is not known here).
    std::vector<std::pair<int16_t, int>> hits;
    int ended = -1;
    bool firing = false;
    while (PktReadLeft() > 0) {
        const int kind = PktGetByte();
        if (kind == ' ' - kHostCodeBase) break;
        const auto need = [](int n) { return PktReadLeft() >= n; };
        if (kind == kUpEnd && need(1)) {
            ended = PktGetByte();
        } else if ((kind == kUpHit || kind == kUpTimedHit) && need(4)) {
            const int32_t victim = PktGetNumber(1) - 2;
            const int32_t value = PktGetNumber(1);
            if (victim >= 0 && value >= 0) hits.emplace_back(static_cast<int16_t>(victim), value);
        } else if (kind == kUpSightHit && need(4)) {
            const int32_t victim = PktGetNumber(1) - 2;
            PktGetNumber(1);
            // As a hit at the aircraft's edge.
            if (victim >= 0) hits.emplace_back(static_cast<int16_t>(victim), 2);
        } else if (kind == kUpBomb) {
            if (PktReadBombReport(nullptr)) break;
        } else if (kind == kUpGunFire) {
            firing = true;
        } else if (kind == kUpShells || kind == kUpClockReply) {
        } else if (kind == kUpEcho && need(1)) {
            PktGetByte();
        } else if (kind == kUpText && need(1)) {
            const char* text = nullptr;
            int32_t length = 0;
            if (PktGetString(&text, &length)) break;
        } else if ((kind == kUpHeat || kind == kUpOwnState) && need(2)) {
            PktGetNumber(1);
        } else if (kind == kUpPackedPoint && need(5)) {
            PktReadPackedPoint(nullptr, nullptr, nullptr, nullptr);
        } else if (kind == kUpGroundKill && need(10)) {
            PktReadTwoNumbers(nullptr, nullptr);
        } else if ((kind == kUpImpact || kind == kUpFlakBurst) && need(6)) {
            PktReadPackedPoint3(nullptr, nullptr, nullptr);
        } else if (kind == kUpRequest && need(3)) {
            PktGetByte();
            PktGetNumber(1);
        } else if (kind == kUpReply && need(3)) {
            const int what = PktGetByte();
            const int sub = PktGetByte();
            const int type = PktGetByte();
            if (what == '3' - kHostCodeBase && (sub == '!' - kHostCodeBase || sub == '#' - kHostCodeBase) && type >= 0 &&
                type < 62)
                seat.type = static_cast<int16_t>(type);
        } else {
            if (kind != seat.lastUnknownKind)
                Note("session " + std::to_string(sid) + ": flight line read up to kind " + std::to_string(kind) + ": " +
                     frame.substr(1, frame.size() - 2));
            seat.lastUnknownKind = kind;
            break;
        }
    }

    // Each line is acknowledged (the player's link check counts the acknowledgements); the
    // query goes with it until the player has said what he flies (the launch's first line
    // may be lost: the game empties its input as the flight starts).
    {
        std::string answer;
        {
            LineWriter w;
            PktPutKind(kDownAcknowledge);
            PktPutByte(1);
            answer = w.Text();
        }
        if (seat.type < 0) answer += TypeQuery();
        SendFlightLine(sid, answer, {});
    }

    // The sender's state record and gun fire go to the others of his flight. A crew member's
    // aircraft is his pilot's: his guns fire from it and it has no state of his own. The
    // pilot's riders get his state without a type, as offsets from where each of them was
    // in the line the host acknowledges to him.
    const int pilot = seat.ridesWith;
    const auto pilotSession = m_sessions.find(pilot);
    const int16_t shooter = pilot && pilotSession != m_sessions.end() ? pilotSession->second.playerId : self;
    std::string state, fire;
    const HostPlayer* p = PlayerOf(m_sessions[sid]);
    const int country = p ? std::clamp(p->country, 1, 3) : 1;
    if (seat.type >= 0 && !pilot) {
        LineWriter w;
        PktPutObjectState(self, seat.type + 1, country - 1, seat.x, seat.y, seat.z, seat.heading, seat.bank,
                          seat.pitch, 1, 0, 0, 0, 0);
        state = w.Text();
    }
    if (firing) {
        LineWriter w;
        PktPutKind(kDownGunFire);
        PktPutNumber(1, static_cast<uint32_t>(shooter));
        fire = w.Text();
    }
    if (!state.empty() || !fire.empty()) {
        for (const auto& [other, o] : m_seats) {
            if (other == sid || o.arena != arena) continue;
            if (o.ridesWith == sid && !pilot) {
                if (!o.placed) continue;
                LineWriter w;
                PutRiddenState(self, country - 1, seat.x - o.x, seat.y - o.y, seat.z - o.z, seat.heading, seat.bank,
                                  seat.pitch);
                SendFlightLine(other, fire, w.Text());
            } else if (other != pilot) {
                SendFlightLine(other, fire, state);
            }
        }
    }
    for (const auto& [victim, value] : hits) HitReported(sid, victim, value);
    if (ended >= 0 && m_seats.count(sid)) EndFlightOf(sid, ended);
    return true;
}

void HostCore::HitReported(int sid, int16_t victimId, int value) {
    const auto shooter = m_seats.find(sid);
    const int victim = FindByPlayerId(victimId);
    const auto target = m_seats.find(victim);
    // Only a hit on a player of the shooter's own flight counts.
    if (shooter == m_seats.end() || target == m_seats.end() || victim == sid ||
        target->second.arena != shooter->second.arena)
        return;
    Note("session " + std::to_string(sid) + ": hit on player " + std::to_string(victimId));
    const int severity = value & 3;
    target->second.damage += severity == 0 ? 3 : severity == 1 ? 2 : 1;
    if (target->second.damage < kKillDamage) return;
    if (HostPlayer* p = PlayerOf(m_sessions[sid])) {
        ++p->kills;
        ++p->fighterScore;
    }
    {
        LineWriter w;
        PktPutKind(kDownEvent);
        PktPutByte(kEventKill);
        SendFlightLine(sid, w.Text(), {});
    }
    Note("session " + std::to_string(sid) + ": shot down player " + std::to_string(victimId));
    // The victim's aircraft breaks up and his flight ends shot down.
    {
        LineWriter w;
        PktPutKind(kDownDestroyed);
        PktPutDestroyRecord(0, 0, 1, 1, 1, 1, 0);
        SendFlightLine(victim, w.Text(), {});
    }
    EndFlightOf(victim, kOutcomeShotDown);
}

void HostCore::DropFromFlight(int sid) {
    const auto it = m_seats.find(sid);
    if (it == m_seats.end()) return;
    const int arena = it->second.arena;
    m_seats.erase(it);
    std::vector<int> riders;
    for (const auto& [other, o] : m_seats)
        if (o.ridesWith == sid) riders.push_back(other);
    for (const int r : riders) EndFlightOf(r, 0);
    LineWriter w;
    PktPutKind(kDownGone);
    PktPutNumber(1, static_cast<uint32_t>(m_sessions[sid].playerId));
    const std::string gone = w.Text();
    for (const auto& [other, o] : m_seats)
        if (o.arena == arena) SendFlightLine(other, gone, {});
}

void HostCore::EndFlightOf(int sid, int outcome) {
    const auto it = m_seats.find(sid);
    if (it == m_seats.end()) return;
    const FlightSeat seat = it->second;
    Session& s = m_sessions[sid];
    const int16_t self = s.playerId;
    {
        LineWriter w;
        PktPutKind(kDownEnd);
        PktPutByte(std::clamp(outcome, 0, 84));
        SendFlightLine(sid, w.Text(), {});
    }
    m_seats.erase(it);
    // The pilot's crew ends the flight with him.
    std::vector<int> riders;
    for (const auto& [other, o] : m_seats)
        if (o.ridesWith == sid) riders.push_back(other);
    for (const int r : riders) EndFlightOf(r, outcome);
    if (HostPlayer* p = PlayerOf(s)) {
        ++p->missions;
        if (outcome == kOutcomeShotDown || outcome == 1 || outcome == 3 || outcome == 4) ++p->lost;
    }
    Save();
    // The others see him go: shot down, crashed or just gone.
    {
        LineWriter w;
        PktPutKind(outcome == kOutcomeShotDown ? kDownShotDown
                   : (outcome == 1 || outcome == 3 || outcome == 4) ? kDownCrashed
                                                                    : kDownGone);
        PktPutNumber(1, static_cast<uint32_t>(self));
        const std::string gone = w.Text();
        for (const auto& [other, o] : m_seats)
            if (o.arena == seat.arena) SendFlightLine(other, gone, {});
    }
    // Back on the ground: a carriage return marks the front-end messages after the flight,
    // and the first of them moves him to his ready room.
    s.out += '\r';
    MoveTo(sid, seat.readyRoom);
}

}  // namespace host
