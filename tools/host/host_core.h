// The host's logic, without sockets: sessions that receive text and have text to send.
// The transport (host_server.h) feeds what a connection received into Receive and sends
// what TakeOutput returns; a session that WantsClose is closed after its output is sent.
//
// A session: the log-in line, checked against the players file; the greeting; the version
// message (2,13); then the player is online: pings, moves between rooms (3,2), chat (1,1)
// to the room or to named players, typed commands, the player directory (13,5), ID and
// handle changes ((2,14), (0,2)), crew requests of class 5, and the exit (9,3). At the
// switchboard: the arena list (2,34), the choice of an arena (3,4) answered with its greeting,
// and the entry (2,28) with the version message, which names the arena's world (0,8). What the
// host refuses it answers with an error reply: "!", the error class and kind, the
// answered class and kind, each a one-character field.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "net/host_message.h"
#include "tools/host/host_briefing.h"
#include "tools/host/host_settings.h"

namespace host {

class HostSquadrons;

// A host message being built: the id as the host writes it (class + 38), then fields.
class HostOut {
public:
    HostOut(int cls, int kind);
    // An error reply (no id).
    static HostOut Error(int errClass, int errKind, int cls, int kind);
    HostOut& Byte(int v) { m_msg.PutByte(v); return *this; }
    // A further message id inside the same body.
    HostOut& Id(int cls, int kind) { m_msg.PutByte(cls + 38).PutByte(kind); return *this; }
    HostOut& Num2(int v) { m_msg.PutNumber(1, static_cast<uint32_t>(v)); return *this; }
    HostOut& Num3(int v) { m_msg.PutNumber(2, static_cast<uint32_t>(v)); return *this; }
    HostOut& Num4(int v) { m_msg.PutNumber(3, static_cast<uint32_t>(v)); return *this; }
    HostOut& Num5(int v) { m_msg.PutNumber(4, static_cast<uint32_t>(v)); return *this; }
    HostOut& Str(std::string_view s) { m_msg.PutShortString(s); return *this; }
    HostOut& LongStr(std::string_view s) { m_msg.PutLongString(s); return *this; }
    // The body (id and fields).
    std::string Body() const { return std::string(m_msg.GetText(), static_cast<size_t>(m_msg.GetPosition())); }

private:
    HostOut() { m_msg.Begin(1); }
    CHostMessage m_msg;
};

// A framed text as the host sends it: ESC, sequence character, body, checksum, ESC, and
// one line feed after it.
std::string FrameFromHost(std::string_view body, int sequence);

// A short string read when it lies wholly inside the message; false (nothing read) else.
bool ReadHostShortString(CHostMessage& msg, std::string& out);

// Host room numbers.
bool IsHostRoomNumber(int32_t room);

// A theater of the host: its arenas share a world.
struct HostTheater {
    std::string name, description, picture;
    std::string terrain, objects;  // the world's files
};
struct HostArena {
    int number = 0;  // 1..99
    int theater = 0;  // index into the theaters
    std::string name, description, picture;
    int maxPlayers = 0;
};
// The theaters and arenas of the sample world.
const std::vector<HostTheater>& HostTheaters();
const std::vector<HostArena>& HostArenas();

// What a player chose in a ready room: the type (-1 none yet), its bomb load and cargo.
struct ReadySetUp {
    int plane = -1;
    int bombs = 0;
    int cargo = 0;  // 1 fuel, 2 ammo, 3 supplies, 0 none
};

class HostCore {
public:
    using Log = std::function<void(const std::string&)>;
    // Password check: (password, stored hash).
    using PasswordCheck = std::function<bool(std::string_view, std::string_view)>;
    // Called after a player changed his ID or handle, to keep the file.
    using Saver = std::function<void(const HostSettings&)>;

    HostCore(HostSettings settings, PasswordCheck check, Log log = nullptr, Saver save = nullptr);

    int Open();
    void Receive(int session, std::string_view text);
    void Close(int session);
    std::string TakeOutput(int session);
    bool WantsClose(int session) const;
    // Pings every player online.
    void PingAll();
    // The clock of the scheduled scenario (host_scenarios.cpp): the host's time in seconds;
    // the first call starts the schedule. False when no scenario is scheduled.
    bool Tick(int64_t nowSeconds);
    // A scenario could not be read (the reason in the log): the host runs without one.
    bool ScenarioScheduled() const { return m_scenario != nullptr; }

    // For tests and the log.
    int32_t RoomOf(int session) const;
    int16_t PlayerIdOf(int session) const;
    bool IsOnline(int session) const;
    const HostSettings& Settings() const { return m_settings; }
    // The arena whose flight the player flies in; 0 while he is on the ground.
    int FlightOf(int session) const;

    // Where a player's aircraft is while he flies (world units), as the flight's stream
    // reports it; the radar shows it, and a player on the ground stands at his field.
    void SetPlayerPosition(int session, int32_t x, int32_t y, bool flying);
    // The airfields of an arena (loaded from its world on first use).
    struct Field {
        int number = 0;
        std::string name;
        int32_t x = 0, y = 0;  // map units (world / 16)
        int heading = 0;       // degrees
        int country = 0;
        int status = 0;        // 0 open, 1 closed, 2 damaged
        int fuel = 84, ammunition = 84, maintenance = 84;
    };
    std::vector<Field>& FieldsOf(int arena);
    // A crew: its pilot, aircraft (type + 1) and stations with their members.
    struct Crew {
        std::string pilot;
        int type = 0;
        std::vector<std::pair<int, std::string>> stations;  // kind, member CPID
        std::vector<int> seats;  // each station's crew station in the aircraft (the pilot's is 0)
        std::vector<std::string> unassigned;
        std::map<std::string, int> requests;  // join requests waiting: requester, kind
    };
    const Crew* CrewOfPilot(const std::string& cpid) const;
    // The briefing whose room this is; null when none runs there.
    const HostBriefing* BriefingInRoom(int32_t room) const;

    static constexpr size_t kMaxPending = 16384;
    // The player directory size the entry announces.
    static constexpr int kDirectorySize = 200;

private:
    enum class Phase { Login, Greeted, Online, Closing };
    struct Session {
        Phase phase = Phase::Login;
        std::string in, out;
        std::string name;  // log-in name
        int16_t playerId = 0;
        int32_t room = 0;  // 0: in no host room
        int sequence = 0;
        bool entered = false;  // the entry (13,0) with the player's own record was sent
        int arena = 0;         // the arena the host accepted; 0: at the switchboard
        bool wantsEntry = false;  // (2,28) asked to enter the accepted arena
        ReadySetUp ready;         // the aircraft and load chosen in a ready room
    };

    void OnLine(int sid, Session& s, const std::string& line);
    void OnFrame(int sid, Session& s, const std::string& body);
    void OnCommand(int sid, Session& s, const std::string& line);
    void Send(int sid, const HostOut& msg);
    // The version message's fields checked; false after the error reply.
    bool VersionAccepted(int sid, CHostMessage& msg);
    void SendArenaList(int sid);
    void EnterArena(int sid, Session& s);
    // The arena settings text: (9,16), a (9,17) per line, a last (9,17) that ends it.
    void SendArenaSettings(int sid, const Session& s);
    void SendError(int sid, int ec, int ek, int cls, int kind);
    void MoveTo(int sid, int32_t room);
    void LeaveRoom(int sid);
    void SendRecord(int sid, int cls, int kind, int16_t ofPlayer, bool withCount);
    HostOut& PutRecord(HostOut& m, int16_t player);
    void BroadcastRecord(int sid);
    int FindByPlayerId(int16_t id) const;
    int FindById(const std::string& cpid) const;
    HostPlayer* PlayerOf(const Session& s);
    void Refuse(int sid, Session& s, const std::string& why);
    // The score boards, the roster, the directory's searches and the radio channels
    // (host_boards.cpp): true when the message or typed line was one of theirs.
    bool OnBoardMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg);
    bool OnBoardCommand(int sid, Session& s, const std::string& line);
    // The ready rooms (host_ready.cpp): the move into one, the type mask and availability,
    // the aircraft, its bomb load and cargo; true when the message was one of theirs.
    bool OnReadyMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg);
    void SendRoster(int sid);
    // The arenas' airfields, the radar, the strategic and after-action reports and the
    // mission assignments (host_fields.cpp); the crews (host_crews.cpp): true when the
    // message was theirs.
    bool OnFieldMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg);
    bool OnCrewMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg);
    // The squadrons (host_squadrons.cpp): a message of class 7; true when it was theirs.
    bool OnSquadronMessage(int sid, Session& s, int kind, CHostMessage& msg);
    // The player leaves any crew he is in (he left the arena or the ready rooms).
    void LeaveCrews(int sid);
    bool PlayerPosition(int sid, int32_t* x, int32_t* y) const;
    Crew* CrewOf(const std::string& cpid);
    void SendCrewState(int sid, const Crew& crew);
    void SendCrewUpdate(const Crew& crew, int code, const std::string& member);
    // The online flight (host_flight.cpp): the launch on (3,5) at a field, the in-flight
    // lines of the players of one arena's flight relayed between them, their hits and
    // ends, and the way back to the field's ready room.
    struct FlightSeat {
        int arena = 0;
        int32_t readyRoom = 0;
        int16_t type = -1;  // the aircraft type, once the player's line has told it
        int sequence = 0;   // the host's line counter towards the player
        int lastReceived = 0;  // the player's last line's sequence character
        int damage = 0;
        int lastUnknownKind = -1;  // the last kind the host could not read on (logged once)
        bool placed = false;  // a position has come
        int32_t x = 0, y = 0, z = 0;
        int16_t heading = 0, bank = 0, pitch = 0;
        int ridesWith = 0;  // the pilot's session while the player rides in his aircraft
    };
    bool OnFlightMessage(int sid, Session& s, int cls, int kind);
    // A frame of a player in flight: his in-flight line (false when it is too short to be
    // one, so that it is taken as a front-end message).
    bool OnFlightLine(int sid, const std::string& frame);
    // The launch of a player into his arena's flight; a crew member rides in his pilot's
    // aircraft at his crew station.
    struct Ride {
        int pilot = 0;  // session
        int plane = 0;  // the pilot's aircraft type + 1
        int station = 0;
        int32_t readyRoom = 0;  // the pilot's ready room
    };
    void Launch(int sid, Session& s, const Ride* ride = nullptr);
    // The crew of a pilot who takes off, each member at a station launched with him.
    void LaunchCrew(int pilotSid, const Session& pilot);
    void SendFlightLine(int sid, const std::string& records, const std::string& states);
    void EndFlightOf(int sid, int outcome);
    // A player who leaves the service in flight: the others see him gone.
    void DropFromFlight(int sid);
    void HitReported(int sid, int16_t victim, int value);
    std::map<int, FlightSeat> m_seats;
    // The scheduled scenario (host_scenarios.cpp): its messages of class 16, and the
    // committed state told on the arena's entry.
    struct ScenarioRun;
    void ScheduleScenario();
    bool OnScenarioMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg);
    void SendScenarioState(int sid);
    void StartScenario();
    void LaunchScenarioPilot(int sid);
    void SendScenarioDebrief();
    // A player who flies in the scenario (a pilot's or gunner's place taken, before the
    // start): his briefing is his group's, open to the group's other players and given
    // the scenario's mission (null: no mission, or no such player).
    bool FliesInScenario(int sid) const;
    const std::vector<std::string>* ScenarioMission() const;
    std::shared_ptr<ScenarioRun> m_scenario;
    int64_t m_now = 0;  // the last Tick's time
    // The briefings (host_briefing.cpp): the list, a new briefing, join questions and
    // answers, the officer's commands and the relay of his mission; true when the message
    // was theirs. BriefingLeft follows a player out of a briefing's room.
    bool OnBriefingMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg);
    void BriefingLeft(int sid, int32_t room);
    void EnterBriefing(int sid, HostBriefing& b);
    void SendToBriefing(const HostBriefing& b, const HostOut& msg, int except);
    HostBriefing* BriefingByNumber(int number);
    std::map<int32_t, HostBriefing> m_briefings;  // by room
    int m_nextBriefing = 1;
    void Note(const std::string& text) const;
    void Save();

    HostSettings m_settings;
    PasswordCheck m_check;
    Log m_log;
    Saver m_save;
    std::map<int, Session> m_sessions;
    int m_nextSession = 1;
    struct Position {
        int32_t x = 0, y = 0;
        bool flying = false;
    };
    std::map<int, Position> m_positions;
    std::map<int, int> m_planes;  // session, the chosen plane + 1
    std::map<int, std::vector<Field>> m_fields;  // by arena
    std::vector<Crew> m_crews;
    std::shared_ptr<HostSquadrons> m_squadrons;  // read on the first squadron message
    int16_t m_nextPlayerId = 1;
};

}  // namespace host
