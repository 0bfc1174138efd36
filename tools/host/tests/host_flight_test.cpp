// The host's online flight: the launch at a field, the flight of one arena, the relay of
// each player's position to the others of his flight only, the hits that shoot a player
// down, the scores kept for the kill boards, the way back to the ready room, and lines cut
// and mutated at random.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "net/host_codec.h"
#include "net/pkt_codec.h"
#include "platform/net/host_login.h"
#include "tools/host/host_core.h"
#include "tools/host/tests/host_frames.h"
#include "testsupport/temp_dir.h"
#include <fstream>

using namespace host;

namespace {

std::string Num(int sizeCode, uint32_t v) {
    char d[5];
    const int n = HostEncodeNumber(d, sizeCode, v);
    return std::string(d, static_cast<size_t>(n));
}
std::string Ch(int v) { return std::string(1, static_cast<char>(v + 33)); }

// A player's in-flight line as the game writes it: mode 0, the own position, kind records.
std::string PlayerLine(int sequence, int32_t x, int32_t y, int32_t z, int heading, const std::string& kinds) {
    static char buffer[kPktLineSize];
    PktSetMode(0);
    PktSetLink(PktLink::Online);
    PktSetWriteBuffer(buffer, kPktLineSize);
    PktBeginFrame();
    PktReserveHeader();
    const int32_t block = g_PktReservedBlock;
    std::memcpy(buffer + g_PktWriteCursor.pos, kinds.data(), kinds.size());
    g_PktWriteCursor.pos += static_cast<int32_t>(kinds.size());
    const int32_t end = g_PktWriteCursor.pos;
    g_PktWriteCursor.pos = block;
    PktPutOwnPosition(x, y, z, heading, 0, 0, 0, 0);
    g_PktWriteCursor.pos = end;
    const int32_t length = PktEndFrame(sequence, 0, 0);
    std::string line(buffer, static_cast<size_t>(length));
    PktSetWriteBuffer(g_PktOutgoingLine, kPktLineSize);
    return line;
}

std::string TypeReply(int type) { return Ch('@' - 33) + Ch('3' - 33) + Ch('!' - 33) + Ch(type); }
std::string Hit(int victim, int value) { return Ch(10) + Num(1, static_cast<uint32_t>(victim + 2)) + Num(1, static_cast<uint32_t>(value)); }
std::string EndReport(int reason) { return Ch(0) + Ch(reason); }

// What a host line holds: its kind records and its state records (player, type code, x).
struct HostLine {
    std::string records;
    struct State {
        int player = 0, typeCode = 0, state = 0;
        int32_t x = 0, y = 0, z = 0;  // without a type: the offsets
        int heading = 0, bank = 0, pitch = 0;  // without a type
    };
    std::vector<State> states;
};

struct Output {
    std::vector<Received> messages;  // front-end frames
    std::vector<HostLine> lines;     // in-flight lines
    bool carriageReturn = false;
    bool returnAfterLine = false;  // the carriage return came straight after a line's ESC
};

struct FlightHost : ::testing::Test {
    HostSettings settings;
    std::unique_ptr<HostCore> core;
    int anna = 0, bert = 0, carl = 0;

    void SetUp() override {
        settings.players.push_back(HostPlayer{"anna", "ok:a", "ANN", "Anna", 1});
        settings.players.push_back(HostPlayer{"bert", "ok:b", "BRT", "Bert", 2});
        settings.players.push_back(HostPlayer{"carl", "ok:c", "CRL", "Carl", 1});
        core = std::make_unique<HostCore>(
            settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; });
        anna = Enter("anna", "a", 1);
        bert = Enter("bert", "b", 1);
        carl = Enter("carl", "c", 2);
        for (const int sid : {anna, bert, carl}) core->TakeOutput(sid);
    }
    static CHostMessage Bare(int cls, int kind) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(static_cast<int16_t>(cls), static_cast<int16_t>(kind)));
        return m;
    }
    static std::string Version() {
        CHostMessage m = Bare(2, 13);
        m.PutShortString("310b").PutByte(1).PutShortString(kHostHandshakeAnswer);
        return Client(m);
    }
    int Enter(const char* name, const char* password, int arena) {
        const int sid = core->Open();
        core->Receive(sid, MakeLoginLine(name, password));
        core->Receive(sid, Version());
        CHostMessage choose = Bare(3, 4);
        choose.PutNumber(1, static_cast<uint32_t>(arena));
        core->Receive(sid, Client(choose));
        CHostMessage entry = Bare(2, 28);
        core->Receive(sid, Client(entry));
        core->Receive(sid, Version());
        EXPECT_EQ(core->RoomOf(sid), 1);
        core->TakeOutput(sid);
        return sid;
    }
    void Move(int sid, int room) {
        CHostMessage m = Bare(3, 2);
        m.PutNumber(3, static_cast<uint32_t>(room));
        core->Receive(sid, Client(m));
    }
    void Fly(int sid) {
        CHostMessage m = Bare(3, 5);
        core->Receive(sid, Client(m));
    }
    // Splits a session's output into front-end frames and in-flight lines; a host line has
    // a header of four characters where a frame has one sequence character.
    // The same without the host's acknowledgements of the player's own lines.
    Output TakeRelayed(int sid) {
        Output o = Take(sid, true);
        std::vector<HostLine> kept;
        for (const HostLine& l : o.lines)
            if (l.records.substr(0, 2) != Ch(12) + Ch(1) || !l.states.empty()) kept.push_back(l);
        o.lines = kept;
        return o;
    }
    Output Take(int sid, bool inFlight) {
        const std::string out = core->TakeOutput(sid);
        Output r;
        size_t at = 0;
        bool flight = inFlight;
        while (at < out.size()) {
            if (out[at] == '\r') {
                r.carriageReturn = true;
                r.returnAfterLine = at > 0 && out[at - 1] == kHostEscape;
                flight = false;
                ++at;
                continue;
            }
            const size_t close = out.find(kHostEscape, at + 1);
            EXPECT_EQ(out[at], kHostEscape);
            EXPECT_NE(close, std::string::npos);
            if (close == std::string::npos || out[at] != kHostEscape) break;
            // A front-end frame is followed by a line feed; an in-flight line is not.
            const bool lineFeed = close + 1 < out.size() && out[close + 1] == '\n';
            EXPECT_EQ(lineFeed, !flight);
            const std::string frame = out.substr(at, close + 1 - at) + "\n";
            at = close + (lineFeed ? 2 : 1);
            const uint32_t sum = HostChecksum(kHostIncomingSeed, frame.data() + 1, frame.size() - 6);
            EXPECT_EQ(HostDecodeNumber(frame.data() + frame.size() - 5, 2), static_cast<int32_t>(sum));
            if (!flight) {
                auto m = Split(frame);
                r.messages.insert(r.messages.end(), m.begin(), m.end());
                if (!m.empty() && m.back().cls == 12) flight = true;
                continue;
            }
            const std::string body = frame.substr(5, frame.size() - 5 - 5);
            HostLine line;
            const size_t space = body.find(' ');
            line.records = body.substr(0, space);
            if (space != std::string::npos) {
                const char* p = body.data() + space + 1;
                const char* end = body.data() + body.size();
                while (end - p >= 16) {
                    HostLine::State s;
                    s.player = HostDecodeNumber(p, 1);
                    s.typeCode = p[2] - 33;
                    s.state = p[3] - 33;
                    if (s.typeCode == 0) {
                        // The aircraft the player rides in: offsets and attitude.
                        const auto w = static_cast<uint32_t>(HostDecodeNumber(p + 4, 4));
                        const auto o = static_cast<uint32_t>(HostDecodeNumber(p + 9, 4));
                        s.x = (static_cast<int32_t>(w & 0xFFFu) - 2048) * 16;
                        s.y = (static_cast<int32_t>((w >> 12) & 0xFFFu) - 2048) * 16;
                        s.z = (static_cast<int32_t>(((o & 15u) << 8) | (w >> 24)) - 2048) * 16;
                        s.bank = static_cast<int>((o >> 4) & 0xFFFu);
                        s.heading = static_cast<int>((o >> 16) & 0xFFFu);
                        s.pitch = static_cast<int>((o >> 28) | ((HostDecodeNumber(p + 14, 1) & 0xFF) << 4));
                        line.states.push_back(s);
                        p += 16;
                        continue;
                    }
                    if (end - p < 24) break;
                    s.x = HostDecodeNumber(p + 4, 4);
                    s.y = HostDecodeNumber(p + 9, 4);
                    s.z = HostDecodeNumber(p + 14, 4);
                    line.states.push_back(s);
                    p += 24;
                }
                EXPECT_EQ(p, end);
            }
            r.lines.push_back(line);
        }
        return r;
    }
    // Both of arena 1 at their fields and launched, their launch output read.
    void LaunchBoth() {
        Move(anna, 1001);
        Move(bert, 2011);
        Fly(anna);
        Fly(bert);
        Take(anna, false);
        Take(bert, false);
        ASSERT_EQ(core->FlightOf(anna), 1);
        ASSERT_EQ(core->FlightOf(bert), 1);
    }
    // The player asks to fly and is refused with the error reply, staying on the ground.
    void FlyRefused(int sid, const std::string& error) {
        Fly(sid);
        Output o = Take(sid, false);
        ASSERT_EQ(o.messages.size(), 1u);
        EXPECT_EQ(o.messages[0].body, error);
        EXPECT_EQ(core->FlightOf(sid), 0);
    }
    const HostPlayer& Player(const char* name) { return *const_cast<HostSettings&>(core->Settings()).FindPlayer(name); }
};

TEST_F(FlightHost, OnlyAPlayerAtAFieldTakesOffAndOneArenasPlayersFlyTogether) {
    // In the club: refused.
    FlyRefused(anna, ErrorBody(23, 2, 3, 5));
    Output o;

    // At field 1 of country A: the launch with the field, then the first line asks what
    // she flies and starts the clock.
    Move(anna, 1001);
    Take(anna, false);
    Fly(anna);
    o = Take(anna, false);
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0].cls, 12);
    EXPECT_EQ(o.messages[0].kind, 2);
    // Mode 0, plane 0, flags 0, station 0, field 1.
    EXPECT_EQ(o.messages[0].body.substr(2), Ch(0) + Num(1, 0) + Ch(0) + Ch(0) + Num(1, 1));
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0].records, Ch(1) + Ch(84) + Ch(20) + Ch('P' - 33) + "!");
    EXPECT_EQ(core->RoomOf(anna), 0);
    EXPECT_EQ(core->FlightOf(anna), 1);
    // Asked again in flight: refused (the refusal is not sent into the flight).
    Fly(anna);
    EXPECT_EQ(core->FlightOf(anna), 1);

    // Bert at his field joins her flight: each learns the other's directory record.
    Move(bert, 2011);
    Take(bert, false);
    Fly(bert);
    o = Take(bert, false);
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_NE(o.lines[0].records.find("ANN"), std::string::npos);
    Output a = Take(anna, true);
    ASSERT_EQ(a.lines.size(), 1u);
    EXPECT_EQ(a.lines[0].records.substr(0, 2), Ch('T' - 33) + Ch(1));
    EXPECT_NE(a.lines[0].records.find("BRT"), std::string::npos);
    // A field of the other arena is another flight.
    Move(carl, 1002);
    Fly(carl);
    EXPECT_EQ(core->FlightOf(carl), 2);
    EXPECT_EQ(Take(anna, true).lines.size(), 0u);
}

TEST_F(FlightHost, EachPositionGoesToTheOthersOfTheFlightOnly) {
    LaunchBoth();
    Move(carl, 1002);
    Fly(carl);
    Take(carl, false);
    // Before the type is known nothing is relayed, and her line is answered with the
    // acknowledgement and the question again; with it, her state record goes to bert.
    core->Receive(anna, PlayerLine(1, 500000, 600000, 7000, 900, ""));
    EXPECT_TRUE(Take(bert, true).lines.empty());
    Output own = Take(anna, true);
    ASSERT_EQ(own.lines.size(), 1u);
    EXPECT_EQ(own.lines[0].records, Ch(12) + Ch(1) + Ch(1) + Ch(84) + Ch(20) + Ch('P' - 33) + "!");
    core->Receive(anna, PlayerLine(3, 500100, 600200, 7100, 900, TypeReply(5)));
    Output b = Take(bert, true);
    ASSERT_EQ(b.lines.size(), 1u);
    ASSERT_EQ(b.lines[0].states.size(), 1u);
    const HostLine::State& s = b.lines[0].states[0];
    EXPECT_EQ(s.player, core->PlayerIdOf(anna));
    EXPECT_EQ(s.typeCode, 6);
    EXPECT_EQ(s.state % 5 + 1, 1);  // her country
    EXPECT_EQ(s.x, 500100);
    EXPECT_EQ(s.y, 600200);
    EXPECT_EQ(s.z, 7100);
    // Not back to her (she has only the acknowledgement), not to the other arena's flight.
    own = Take(anna, true);
    ASSERT_EQ(own.lines.size(), 1u);
    EXPECT_EQ(own.lines[0].records, Ch(12) + Ch(1));
    EXPECT_TRUE(own.lines[0].states.empty());
    EXPECT_TRUE(Take(carl, true).lines.empty());

    // Carl leaves his flight; a line-shaped frame from a player outside every flight is a front-end message that
    // the host refuses; nothing reaches the flight.
    core->Receive(carl, PlayerLine(5, 1, 2, 3, 0, EndReport(7)));
    ASSERT_EQ(core->FlightOf(carl), 0);
    Take(carl, true);
    core->Receive(carl, PlayerLine(6, 1, 2, 3, 0, TypeReply(3)));
    Take(carl, true);
    EXPECT_TRUE(TakeRelayed(bert).lines.empty());
    EXPECT_TRUE(TakeRelayed(anna).lines.empty());
}

TEST_F(FlightHost, HitsShootAPlayerDownAndTheScoresGoToTheBoards) {
    LaunchBoth();
    const int16_t annaId = core->PlayerIdOf(anna);
    // Carl, in the other arena's flight, cannot hit her.
    Move(carl, 1002);
    Fly(carl);
    for (int i = 0; i < 8; ++i) core->Receive(carl, PlayerLine(i, 1, 1, 1, 0, Hit(annaId, 0)));
    EXPECT_EQ(core->FlightOf(anna), 1);
    // Three hits on her edges and three in her middle: 3 + 9 = 12 shoots her down.
    for (int i = 0; i < 3; ++i) core->Receive(bert, PlayerLine(i, 1, 1, 1, 0, Hit(annaId, 2 + 4 * i)));
    EXPECT_EQ(core->FlightOf(anna), 1);
    core->Receive(bert, PlayerLine(5, 1, 1, 1, 0, Hit(annaId, 0) + Hit(annaId, 4)));
    EXPECT_EQ(core->FlightOf(anna), 1);
    core->Receive(bert, PlayerLine(7, 1, 1, 1, 0, Hit(annaId, 8)));
    EXPECT_EQ(core->FlightOf(anna), 0);

    // Her aircraft breaks up, her flight ends shot down, and she is back at her field.
    Output a = TakeRelayed(anna);
    ASSERT_GE(a.lines.size(), 2u);
    EXPECT_EQ(a.lines[a.lines.size() - 2].records.substr(0, 1), Ch(2));
    EXPECT_EQ(a.lines.back().records, Ch(8) + Ch(2));
    EXPECT_TRUE(a.carriageReturn);
    EXPECT_TRUE(a.returnAfterLine);
    ASSERT_FALSE(a.messages.empty());
    bool moved = false;
    for (const Received& m : a.messages) moved = moved || (m.cls == 3 && m.kind == 2 && m.body.substr(2) == Num(3, 1001));
    EXPECT_TRUE(moved);
    EXPECT_EQ(core->RoomOf(anna), 1001);
    // Bert hears of his kill and sees her shot down.
    Output b = TakeRelayed(bert);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[0].records, Ch(0) + Ch(2));
    EXPECT_EQ(b.lines[1].records, Ch(3) + Num(1, static_cast<uint32_t>(annaId)));
    EXPECT_EQ(Player("bert").kills, 1);
    EXPECT_EQ(Player("bert").fighterScore, 1);
    EXPECT_EQ(Player("anna").lost, 1);
    EXPECT_EQ(Player("anna").missions, 1);

    // He lands: his flight ends with his outcome and he is back at his field.
    core->Receive(bert, PlayerLine(9, 1, 1, 1, 0, EndReport(7)));
    b = Take(bert, true);
    ASSERT_FALSE(b.lines.empty());
    EXPECT_EQ(b.lines.back().records, Ch(8) + Ch(7));
    EXPECT_EQ(core->RoomOf(bert), 2011);
    EXPECT_EQ(Player("bert").missions, 1);
    EXPECT_EQ(Player("bert").lost, 0);

    // The fighter board ranks him first with his kill.
    CHostMessage ask = Bare(2, 5);
    core->Receive(bert, Client(ask));
    const std::vector<Received> board = Split(core->TakeOutput(bert));
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].body.substr(2, 13), Num(3, 1) + Num(3, 1) + Ch('B') + Ch(3) + "BRT");
}

// Anna flies a B-17 (type 10) from field 1 with bert in her crew at the co-pilot's
// station (kind 2, the aircraft's crew station 1).
struct CrewFlight : FlightHost {
    void Send(int sid, CHostMsgId id, const std::function<void(CHostMessage&)>& fill) {
        CHostMessage m;
        m.Begin(0).PutMessageId(id);
        fill(m);
        core->Receive(sid, Client(m));
    }
    void SetUp() override {
        FlightHost::SetUp();
        Move(anna, 1001);
        Move(bert, 2011);
        Send(anna, CHostMsgId(0, 3), [](CHostMessage& m) { m.PutNumber(1, 11); });
        Send(anna, CHostMsgId(5, 6), [](CHostMessage& m) { m.PutShortString("BRT").PutByte(84); });
        Send(bert, CHostMsgId(5, 9), [](CHostMessage& m) { m.PutShortString("ANN").PutByte(2); });
        const HostCore::Crew* crew = core->CrewOfPilot("ANN");
        ASSERT_TRUE(crew);
        ASSERT_EQ(crew->stations.at(0), std::make_pair(2, std::string("BRT")));
        ASSERT_EQ(crew->seats.at(0), 1);
        Take(anna, false);
        Take(bert, false);
    }
};

TEST_F(CrewFlight, ThePilotsTakeOffLaunchesHisCrewAtTheirStations) {
    // Bert's own take-off: refused while he is in anna's crew.
    FlyRefused(bert, ErrorBody(23, 10, 3, 5));
    Output o;

    // Hers launches both; his block: mode 0, her plane (type + 1), the chosen start, his
    // station, her field.
    Fly(anna);
    EXPECT_EQ(core->FlightOf(anna), 1);
    EXPECT_EQ(core->FlightOf(bert), 1);
    EXPECT_EQ(core->RoomOf(bert), 0);
    Take(anna, false);
    o = Take(bert, false);
    ASSERT_FALSE(o.messages.empty());
    EXPECT_EQ(o.messages[0].cls, 12);
    EXPECT_EQ(o.messages[0].body.substr(2), Ch(0) + Num(1, 11) + Ch(1) + Ch(1) + Num(1, 1));

    // Her position goes to him as the aircraft he rides in: no type, offsets from where he
    // was in his line that the host acknowledges; his own goes to nobody.
    core->Receive(bert, PlayerLine(4, 500000, 600000, 7000, 900, TypeReply(10)));
    core->Receive(anna, PlayerLine(1, 500320, 599520, 7160, 1800, TypeReply(10)));
    EXPECT_TRUE(TakeRelayed(anna).lines.empty());
    Output b = TakeRelayed(bert);
    ASSERT_EQ(b.lines.size(), 1u);
    ASSERT_EQ(b.lines[0].states.size(), 1u);
    const HostLine::State& s = b.lines[0].states[0];
    EXPECT_EQ(s.player, core->PlayerIdOf(anna));
    EXPECT_EQ(s.typeCode, 0);
    EXPECT_EQ(s.x, 320);
    EXPECT_EQ(s.y, -480);
    EXPECT_EQ(s.z, 160);
    EXPECT_EQ(s.heading, 1800);
    // Farther than the record reaches: cut to its range, and he closes up as he follows.
    core->Receive(anna, PlayerLine(2, 560000, 560000, 7000, 1800, ""));
    b = TakeRelayed(bert);
    ASSERT_EQ(b.lines.size(), 1u);
    ASSERT_EQ(b.lines[0].states.size(), 1u);
    EXPECT_EQ(b.lines[0].states[0].x, 32752);
    EXPECT_EQ(b.lines[0].states[0].y, -32768);
    // Carl, on the ground in the other arena, gets no line.
    EXPECT_TRUE(Take(carl, false).lines.empty());

    // She ends her flight: his ends with hers, and each is back in his ready room.
    core->Receive(anna, PlayerLine(3, 500320, 599520, 7160, 1800, EndReport(7)));
    EXPECT_EQ(core->FlightOf(bert), 0);
    b = Take(bert, true);
    ASSERT_FALSE(b.lines.empty());
    EXPECT_EQ(b.lines.back().records, Ch(8) + Ch(7));
    EXPECT_EQ(core->RoomOf(anna), 1001);
    EXPECT_EQ(core->RoomOf(bert), 2011);
}

TEST_F(CrewFlight, AMemberWhoLeftTheCrewIsNotLaunchedAndFliesAlone) {
    Send(bert, CHostMsgId(5, 5), [](CHostMessage& m) { m.PutShortString("BRT"); });
    Fly(anna);
    EXPECT_EQ(core->FlightOf(anna), 1);
    EXPECT_EQ(core->FlightOf(bert), 0);
    Take(bert, false);
    Fly(bert);
    Output o = Take(bert, false);
    ASSERT_FALSE(o.messages.empty());
    EXPECT_EQ(o.messages[0].body.substr(2), Ch(0) + Num(1, 0) + Ch(0) + Ch(0) + Num(1, 11));
}

TEST_F(CrewFlight, AMemberWhoEndsHisRideLeavesThePilotFlying) {
    Fly(anna);
    core->Receive(bert, PlayerLine(4, 500000, 600000, 7000, 900, EndReport(0)));
    EXPECT_EQ(core->FlightOf(bert), 0);
    EXPECT_EQ(core->FlightOf(anna), 1);
    EXPECT_EQ(core->RoomOf(bert), 2011);
}

TEST_F(FlightHost, APlayerWhoLeavesInFlightIsGoneForTheOthers) {
    LaunchBoth();
    const int16_t annaId = core->PlayerIdOf(anna);
    core->Close(anna);
    Output b = Take(bert, true);
    ASSERT_EQ(b.lines.size(), 1u);
    EXPECT_EQ(b.lines[0].records, Ch(27) + Num(1, static_cast<uint32_t>(annaId)));
    // Pings go to players on the ground only: his in-flight input stays lines.
    core->PingAll();
    EXPECT_TRUE(core->TakeOutput(bert).empty());
}

// Every cut of a line and seeded mutations of it (their checksums made right, so that they
// reach the flight's reader) never fault the host, and the flight goes on afterwards.
TEST_F(FlightHost, TruncatedAndMutatedLinesNeverFaultTheHost) {
    LaunchBoth();
    const int16_t bertId = core->PlayerIdOf(bert);
    const std::string line =
        PlayerLine(3, 500100, 600200, 7100, 900, TypeReply(5) + Hit(bertId, 1) + Ch(12) + Ch(20) + Num(1, 960) + Ch(35) +
                                                     Ch(5) + Num(1, 9) + Ch(11) + Ch(4));
    const auto reframe = [](std::string body) {
        // body: the line between its ESCs without the checksum.
        std::string text = std::string(1, kHostEscape) + body;
        char d[3];
        HostEncodeNumber(d, 2, HostChecksum(kHostOutgoingSeed, text.data() + 1, text.size() - 1));
        text.append(d, 3);
        text += kHostEscape;
        return text;
    };
    const std::string inner = line.substr(1, line.size() - 5);
    for (size_t n = 0; n <= inner.size(); ++n) {
        core->Receive(anna, reframe(inner.substr(0, n)));
        core->TakeOutput(bert);
    }
    std::mt19937 rng(6262);
    for (int round = 0; round < 400; ++round) {
        std::string m = inner;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % m.size();
            // Any character but the frame's ESC.
            m[at] = static_cast<char>(33 + rng() % 94);
        }
        core->Receive(anna, reframe(m));
        if (core->FlightOf(anna) == 0) {
            Move(anna, 1001);
            Fly(anna);
        }
        core->TakeOutput(anna);
        core->TakeOutput(bert);
    }
    // Still one flight, still relaying.
    if (core->FlightOf(anna) == 0) {
        Move(anna, 1001);
        Fly(anna);
    }
    if (core->FlightOf(bert) == 0) {
        Move(bert, 2011);
        Fly(bert);
    }
    core->TakeOutput(anna);
    core->TakeOutput(bert);
    core->Receive(anna, PlayerLine(3, 500100, 600200, 7100, 900, TypeReply(5)));
    const Output b = Take(bert, true);
    ASSERT_FALSE(b.lines.empty());
    ASSERT_FALSE(b.lines.back().states.empty());
    EXPECT_EQ(b.lines.back().states[0].x, 500100);
}

}  // namespace

namespace {

// A player placed at a field for tests takes off from his club at that field and comes back
// to the club; the players file keeps the placement.
TEST_F(FlightHost, APlayerPlacedAtAFieldTakesOffFromHisRoomAndComesBackToIt) {
    HostSettings placed = core->Settings();
    placed.FindPlayer("carl")->testField = 1004;
    core = std::make_unique<HostCore>(
        placed, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; });
    carl = Enter("carl", "c", 2);
    anna = Enter("anna", "a", 2);
    Fly(anna);  // not placed: refused in the club
    EXPECT_EQ(core->FlightOf(anna), 0);
    Fly(carl);
    const Output o = Take(carl, false);
    ASSERT_FALSE(o.messages.empty());
    EXPECT_EQ(o.messages.back().cls, 12);
    EXPECT_EQ(o.messages.back().body.substr(2), Ch(0) + Num(1, 0) + Ch(0) + Ch(0) + Num(1, 4));
    core->Receive(carl, PlayerLine(1, 1, 1, 1, 0, EndReport(7)));
    EXPECT_EQ(core->RoomOf(carl), 1);

    testsupport::TempDir folder;
    const std::string file = (folder.path() / "host.ini").string();
    ASSERT_TRUE(SaveHostSettings(file, placed));
    HostSettings back;
    std::string error;
    ASSERT_TRUE(LoadHostSettings(file, back, &error)) << error;
    EXPECT_EQ(back.FindPlayer("carl")->testField, 1004);
    EXPECT_EQ(back.FindPlayer("anna")->testField, 0);
    std::ofstream(file, std::ios::app) << "field = 4000\n";
    EXPECT_FALSE(LoadHostSettings(file, back, &error));
}

}  // namespace

namespace {

// A flight whose bullets are not simulated reports what stands in its sight: each report
// counts as a hit at the edge, twelve shoot the target down.
// What else a flight writes into its line before a hit (engine heat, a destroyed ground
// object with its place, a bomb's report and its impact, a flak burst) is read past: the hits
// after it count.
TEST_F(FlightHost, TheFlightsOtherRecordsBeforeAHitAreReadPast) {
    LaunchBoth();
    const int16_t annaId = core->PlayerIdOf(anna);
    static char buffer[kPktLineSize];
    PktSetWriteBuffer(buffer, kPktLineSize);
    PktPutKind16(900);
    PktPutKind(18);
    PktPutTwoNumbers(4711, 300);
    ASSERT_TRUE(PktPutPackedPoint(1, 5, 120, -300));
    PktPutKind(22);
    ASSERT_TRUE(PktPutPackedPoint3(40, 50, 60));
    PktPutKind(36);
    ASSERT_TRUE(PktPutPackedPoint3(-2000, 16000, 500));
    // A bomb on a damageable object: its release, impact and target parts.
    PktPutKind(1);
    PktPutNumber(1, 3);
    PktPutByte(0);
    for (const uint32_t v : {2048u, 2050u, 1u}) PktPutNumber(1, v);
    PktPutByte(1);
    for (const int32_t v : {-70000, 123, 1}) PktPutNumber(4, static_cast<uint32_t>(v));
    PktPutByte(1);
    PktPutByte(12);
    PktPutByte(2);
    PktPutByte(17);
    PktPutNumber(4, 4711);
    PktPutByte(12);
    const std::string others(buffer, static_cast<size_t>(g_PktWriteCursor.pos));
    PktSetWriteBuffer(g_PktOutgoingLine, kPktLineSize);
    // Four hits in her middle shoot her down.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(core->FlightOf(anna), 1) << i;
        core->Receive(bert, PlayerLine(i, 1, 1, 1, 0, others + Hit(annaId, 0)));
    }
    EXPECT_EQ(core->FlightOf(anna), 0);
}

TEST_F(FlightHost, SightHitsShootDownToo) {
    LaunchBoth();
    const int16_t annaId = core->PlayerIdOf(anna);
    const std::string sight = Ch(2) + Num(1, static_cast<uint32_t>(annaId + 2)) + Num(1, 17);
    for (int i = 0; i < 11; ++i) core->Receive(bert, PlayerLine(i, 1, 1, 1, 0, sight));
    EXPECT_EQ(core->FlightOf(anna), 1);
    // The typed tag mode ("*r" and its letter) before it in the line is read past.
    core->Receive(bert, PlayerLine(11, 1, 1, 1, 0, Ch(5) + Ch(3) + "*ru" + sight + Ch(12)));
    EXPECT_EQ(core->FlightOf(anna), 0);
    EXPECT_EQ(Player("bert").kills, 1);
}

}  // namespace
