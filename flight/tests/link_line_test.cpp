#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "core/game_clock.h"
#include "core/matrix.h"
#include "core/user.h"
#include "missions/mission.h"
#include "flight/flight_run.h"
#include "flight/mission_flight.h"
#include "flight/stream_weapon_hooks.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "net/player_directory.h"
#include "render/object_shapes.h"
#include "sim/weapons/weapons.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "testsupport/flight_rig.h"
#include "testsupport/two_sided_mission.h"

namespace {

// The player's aircraft in the air, a flight run with the flight's seams, and the lines
// they send kept.
struct LinkFixture : ::testing::Test {
    FlightRig rig;
    FlightRun run;
    MissionFlight flight{run};
    uint32_t now = 1000;
    std::vector<std::string> sent, said;
    std::string host;  // what the host sends, read by the drain

    void SetUp() override {
        rig.NewFlight(now);
        rig.InAir(0, 1500 * 128, 8000, 170, 0);
        g_numAircraft = 1;
        run.clock = [this] { return ++now; };
        run.message = [this](const char* t, int) { said.emplace_back(t); };
        flight.sendText = [this](const char* t, size_t n) { sent.emplace_back(t, n); };
        flight.readHost = [this](uint8_t* buf, size_t n) {
            const size_t k = std::min(n, host.size());
            std::copy(host.begin(), host.begin() + static_cast<std::ptrdiff_t>(k), buf);
            host.erase(0, k);
            return k;
        };
    }
    void Enter(bool connected, bool h2h) {
        FlightModeInput in;
        in.connected = connected;
        in.headToHead = h2h;
        run.EnterFlight(in, now);
        flight.BeginStream();
    }
};

// The only weapon in flight: a torpedo 70000 behind the aircraft, heading 3599, whose run
// ends now.
BombRecord& TorpedoAtItsRunsEnd(const Aircraft& own, uint32_t now) {
    ResetWeaponTables();
    BombRecord& b = g_bombs[0];
    b = BombRecord{};
    b.kind = 18;
    b.x = b.impactX = own.posX - 70000;
    b.y = b.impactY = own.posY + 123;
    b.heading = 3599;
    b.explodeTick = static_cast<int32_t>(now);
    return b;
}

}  // namespace

// Head to head: the first line goes out ten seconds in, then one every 15 ticks, each a
// whole line from ESC to ESC.
TEST_F(LinkFixture, HeadToHeadSendsItsStatePaced) {
    Enter(false, true);
    for (int t = 0; t < 599; ++t) run.FlightTick();
    EXPECT_TRUE(sent.empty());
    for (int t = 0; t < 61; ++t) run.FlightTick();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_LE(sent.size(), 5u);
    for (const std::string& line : sent) {
        ASSERT_GT(line.size(), 10u);
        EXPECT_EQ(line.front(), '\x1b');
        EXPECT_EQ(line.back(), '\x1b');
    }
}

// Head to head: every line the flight sends reads back whole on the other side, also those
// an own state record sends at once (as the gear moving sends it, through the program's
// flight hooks; before the first paced line and after it): each passes its checksum and no
// record of it is refused.
TEST_F(LinkFixture, HeadToHeadLinesWithOwnStateRecordsReadBackWhole) {
    Enter(false, true);
    FlightRunHooks hooks(run);
    for (int t = 0; t < 900; ++t) {
        if (t == 1 || t == 100 || t == 700 || t == 703) hooks.SendOwnStateRecord();
        run.FlightTick();
    }
    ASSERT_GE(sent.size(), 10u);
    const int32_t dropped = g_PktStream.droppedRecords;
    for (size_t i = 0; i < sent.size(); ++i) {
        const std::string& line = sent[i];
        ASSERT_GT(line.size(), 2u);
        ASSERT_EQ(line.front(), '\x1b');
        ASSERT_EQ(line.back(), '\x1b');
        EXPECT_EQ(PktVerifyLine(line.data() + 1, static_cast<int32_t>(line.size() - 2)), 1) << "line " << i;
        PktDispatchLine();
        EXPECT_EQ(g_PktStream.droppedRecords, dropped) << "line " << i << " of " << sent.size() << ": " << line.substr(1);
    }
}

// Head to head: the shell and torpedo reports the weapons write go to the other player, who
// reads each whole and the own state record after it in place: no record of a line is refused.
TEST_F(LinkFixture, HeadToHeadShellAndTorpedoReportsReadBackWhole) {
    WithStreamRecords<WeaponHooks> weapons(flight);
    SetWeaponHooks(&weapons);
    Enter(false, true);
    Aircraft& own = *g_aircraft[0];
    own.climbRate = 0;
    own.groundSpeed = 64 * 10;
    for (int t = 0; t < 700; ++t) {
        if (t == 610 || t == 640) {
            ResetWeaponTables();
            EXPECT_EQ(FireShell(own, now), 1);
        }
        if (t == 650) {
            ExplodeBomb(TorpedoAtItsRunsEnd(own, now), now);
        }
        run.FlightTick();
    }
    SetWeaponHooks(nullptr);
    ASSERT_GE(sent.size(), 4u);
    const int32_t dropped = g_PktStream.droppedRecords;
    int reports = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        const std::string& line = sent[i];
        ASSERT_EQ(PktVerifyLine(line.data() + 1, static_cast<int32_t>(line.size() - 2)), 1) << "line " << i;
        reports += line.find('"') != std::string::npos;
        PktDispatchLine();
        EXPECT_EQ(g_PktStream.droppedRecords, dropped) << "line " << i << ": " << line.substr(1);
    }
    EXPECT_GE(reports, 2);
}

// Head to head: a name asked for a player the directory does not hold (the message line
// names the plane it speaks of by its slot) sends no request to the other player: there is
// no host to answer it, and the other side reads the request's kind as a slot state one
// character longer, so the line lost its state record ("BAD PACKET(2) 60 35" with a player
// number whose first digit is ']').
TEST_F(LinkFixture, HeadToHeadLinesCarryNoDirectoryRequest) {
    PDIR_Init(2);
    PlayerDirEntry own;
    own.playerId = 5120;
    PDIR_Add(own);
    flight.headToHeadPlayer = 5120;
    Enter(false, true);
    for (int t = 0; t < 700; ++t) {
        if (t == 1 || t == 650) {
            char id[kPdirCpidTextSize] = {};
            EXPECT_EQ(PDIR_GetCPID(1, id), 0);
        }
        run.FlightTick();
    }
    ASSERT_GE(sent.size(), 4u);
    const int32_t dropped = g_PktStream.droppedRecords;
    for (size_t i = 0; i < sent.size(); ++i) {
        const std::string& line = sent[i];
        ASSERT_EQ(PktVerifyLine(line.data() + 1, static_cast<int32_t>(line.size() - 2)), 1) << "line " << i;
        PktDispatchLine();
        EXPECT_EQ(g_PktStream.droppedRecords, dropped) << "line " << i << ": " << line.substr(1);
    }
    PDIR_Init(0);
}

// Online: a line every 60 ticks carrying the own position block; the host silent for
// 7200 ticks ends the flight with outcome 11.
TEST_F(LinkFixture, OnlineSendsLinesAndTimesOut) {
    Enter(true, false);
    for (int t = 0; t < 240; ++t) run.FlightTick();
    EXPECT_GE(sent.size(), 4u);
    EXPECT_LE(sent.size(), 5u);
    // Each line's own position is kept with its sequence, for the host's acknowledgement.
    EXPECT_EQ(static_cast<size_t>(g_PktStream.ringTail - g_PktStream.ringHead), sent.size());
    while (run.Running() && now < 1000 + 7300) run.FlightTick();
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.outcome, kOutcomeHostSilent);
}

// Online, the host echoing the own line back means the host is gone: outcome 11.
TEST_F(LinkFixture, OwnLineEchoedEndsTheFlight) {
    Enter(true, false);
    for (int t = 0; t < 61 && sent.empty(); ++t) run.FlightTick();
    ASSERT_FALSE(sent.empty());
    host = sent.back();
    run.hostDataWaiting = true;
    for (int t = 0; t < 5 && run.Running(); ++t) run.FlightTick();
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.outcome, kOutcomeHostSilent);
}

// Online, the player's record starts at waypoint 1 with his group's fields; a local flight
// without a mission starts from the user's take-off position.
TEST_F(LinkFixture, StartsByMode) {
    CMission m;
    testsupport::BuildTwoSidedMission(m, 8);
    m.GetCore()->Plan(0, 0)->baseAirfield = 3;
    m.GetCore()->Plan(0, 0)->recoveryAirfield = 0;
    g_pMissionCore = m.GetCore();
    Enter(true, false);
    flight.EnterFlightByMode(now);
    Aircraft& own = *g_aircraft[0];
    ASSERT_NE(own.pilot, nullptr);
    EXPECT_EQ(own.pilot->waypoint, 1);
    EXPECT_EQ(own.pilot->homeField, 3);
    EXPECT_EQ(own.pilot->destField, 3);
    g_pMissionCore = nullptr;

    Enter(false, true);
    g_User.SetTakeoffOverride(9000, 9000, 3000, 0, 1);
    flight.EnterFlightByMode(now);
    EXPECT_EQ(own.restartX, 9000);
    EXPECT_GT(own.altitude, 2900 * 78);
    g_User.ClearTakeoffOverride();
}

// The attitude sent: the airframe's, wrapped into 0..3599, unless the player has started and
// mans a flexible gun; then the heading and pitch of his aim.
TEST_F(LinkFixture, SentAttitudeIsTheGunnersAimAtAFlexibleGun) {
    Aircraft& a = *g_aircraft[0];
    a.heading = 1200;
    a.bank = -100;
    a.pitch = -50;
    const int16_t level[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
    std::copy(level, level + 9, a.cameraOrient);
    g_weaponSettings.viewScaleX = 256;
    g_weaponSettings.gunnerAimX = -256;  // 45 degrees round from the nose
    g_weaponSettings.gunnerAimY = 0;
    struct Case { int32_t started, gunner; int16_t heading, bank, pitch; } cases[] = {
        {0, 0, 1200, 3500, 3550}, {1, 0, 1200, 3500, 3550}, {0, 1, 1200, 3500, 3550}, {1, 1, 450, 3500, 0},
    };
    for (const Case& c : cases) {
        a.weaponState.playerStarted = c.started;
        a.weaponState.inGunnerStation = c.gunner;
        int16_t h = -1, b = -1, p = -1;
        SentAttitude(a, &h, &b, &p);
        EXPECT_NEAR(h, c.heading, 1) << c.started << c.gunner;
        EXPECT_EQ(b, c.bank) << c.started << c.gunner;
        EXPECT_NEAR(p, c.pitch, 1) << c.started << c.gunner;
    }
    g_weaponSettings = WeaponSettings{};
}

// A gunner's line carries his aim: its own position block is the one an airframe flying
// the aim's heading and pitch would send, and not the one of his own airframe.
TEST_F(LinkFixture, AGunnersLineCarriesTheAimNotTheAirframe) {
    Enter(true, false);
    Aircraft& a = *g_aircraft[0];
    a.bank = 0;
    a.pitch = 0;
    const int16_t level[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
    std::copy(level, level + 9, a.cameraOrient);
    g_weaponSettings.viewScaleX = 256;
    g_weaponSettings.gunnerAimX = -256;  // 45 degrees round from the nose, level
    g_weaponSettings.gunnerAimY = 0;
    const int32_t block = g_PktReservedBlock;
    ASSERT_GE(block, 0);
    const auto positionBlock = [&](int16_t heading, int16_t pitch, bool gunner) {
        a.heading = heading;
        a.pitch = pitch;
        a.weaponState.playerStarted = gunner;
        a.weaponState.inGunnerStation = gunner;
        sent.clear();
        flight.SendOwnFlightLine();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? std::string() : sent.back().substr(static_cast<size_t>(block), static_cast<size_t>(g_PktReservedSize));
    };
    const std::string gunner = positionBlock(1200, 0, true);
    EXPECT_EQ(gunner, positionBlock(450, 0, false));
    EXPECT_NE(gunner, positionBlock(1200, 0, false));
    g_weaponSettings = WeaponSettings{};
}

// "Noisy outgoing line" comes when the host acknowledged fewer than half of the lines sent
// (its '-' records), checked after more than 180 lines; the count then starts again.
TEST_F(LinkFixture, NoisyOutgoingLineBelowHalfTheLinesAcknowledged) {
    const std::string warning = "Noisy outgoing line consider redialing";
    for (int acknowledged : {90, 91}) {
        Enter(true, false);
        said.clear();
        // Two acknowledgement records, as the host's lines bring them.
        const int16_t mode = g_PktMode;
        PktSetMode(2);
        const std::string records = std::string("!-") + static_cast<char>(33 + acknowledged / 2) + "-" +
                                    static_cast<char>(33 + acknowledged - acknowledged / 2);
        PktSetReadLine(records.data(), static_cast<int32_t>(records.size()));
        PktDispatchLine();
        PktSetMode(mode);
        ASSERT_EQ(g_PktStream.ackCounter, acknowledged);
        for (int i = 0; i < 180; ++i) flight.SendOwnFlightLine();
        EXPECT_TRUE(std::find(said.begin(), said.end(), warning) == said.end());
        flight.SendOwnFlightLine();  // the 181st line: the check
        EXPECT_EQ(std::find(said.begin(), said.end(), warning) != said.end(), acknowledged < 91) << acknowledged;
        EXPECT_EQ(flight.link.ackPercent, acknowledged * 100 / 181);
        EXPECT_EQ(g_PktStream.ackCounter, 0);
        EXPECT_EQ(flight.link.sent, 0);
    }
}

namespace {

// A line as the host writes it (mode 0, the host's seed): its kind records, nothing else;
// ack is the sequence of the player's line it acknowledges.
std::string HostLine(const std::string& records, int ack = 0) {
    static char buffer[kPktLineSize];
    const PktWriteCursor keep = g_PktWriteCursor;
    const PktLink link = g_PktLink;
    PktSetLink(PktLink::HeadToHead);
    PktSetWriteBuffer(buffer, kPktLineSize);
    PktBeginFrame();
    std::memcpy(buffer + g_PktWriteCursor.pos, records.data(), records.size());
    g_PktWriteCursor.pos += static_cast<int32_t>(records.size());
    const int32_t length = PktEndFrame(1, ack, 0);
    g_PktWriteCursor = keep;
    PktSetLink(link);
    return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

// Online the flight ends when the host has been silent for two minutes, counted from the
// last line it sent: a host that keeps sending keeps the flight going.
TEST_F(LinkFixture, OnlineTheHostsLinesKeepTheFlightGoing) {
    Enter(true, false);
    for (int t = 0; t < 9000; ++t) {
        if (t % 600 == 0) {
            host += HostLine("'");
            run.hostDataWaiting = true;
        }
        run.FlightTick();
        ASSERT_TRUE(run.Running()) << t;
    }
    EXPECT_GE(flight.linesRead, 15);
    // Silent from now on: the flight ends as the host not responding.
    for (int t = 0; t < 7300 && run.Running(); ++t) run.FlightTick();
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.outcome, 11);
}

// The host's end of the flight (')') is followed by the front end's messages after it; what
// the flight had taken of them goes back for the front end.
TEST_F(LinkFixture, OnlineTheTextAfterTheEndingLineGoesBackToTheFrontEnd) {
    Enter(true, false);
    std::string returned;
    flight.returnHost = [&returned](const char* text, size_t n) { returned.append(text, n); };
    const std::string after = "\r\x1b!Bc!!&5,\x1b\n";
    host = HostLine(std::string(1, ')') + char(33 + 7)) + after;
    run.hostDataWaiting = true;
    run.FlightTick();
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.outcome, 7);
    EXPECT_EQ(returned + host, after);
}

// The host gives an online flight its ammunition: the gauge of the own aircraft shows it (the
// trigger refuses with an empty gauge).
TEST_F(LinkFixture, OnlineTheHostsAmmunitionLevelFillsTheGauge) {
    Enter(true, false);
    SelectAircraft(g_aircraft[0]);
    g_aircraft[0]->ammoRounds = 0;
    host = HostLine(std::string(1, '"') + char(33 + 84));
    run.hostDataWaiting = true;
    run.FlightTick();
    EXPECT_EQ(flight.linesRead, 1);
    EXPECT_EQ(g_aircraft[0]->ammoRounds, 84);
}

namespace {

// The records of one host line written by the stream writer (a state record, say).
template <class Write>
std::string Written(Write write) {
    static char buffer[kPktLineSize];
    const PktWriteCursor keep = g_PktWriteCursor;
    PktSetWriteBuffer(buffer, kPktLineSize);
    write();
    const std::string text(buffer, static_cast<size_t>(g_PktWriteCursor.pos));
    g_PktWriteCursor = keep;
    return text;
}

// The hit records (kind 10: victim + 2, severity + 4 x aspect) of the lines sent, by their
// kind records (after the header and the own position block, before the checksum).
int HitRecordsOn(const std::vector<std::string>& lines, int16_t victim) {
    const std::string hit = std::string(1, char(33 + 10)) + char(33 + (victim + 2) / 85) + char(33 + (victim + 2) % 85);
    constexpr size_t kHead = 1 + 4 + 18, kTail = 3 + 1;
    int n = 0;
    for (const std::string& line : lines) {
        if (line.size() <= kHead + kTail) continue;
        const std::string records = line.substr(kHead, line.size() - kHead - kTail);
        for (size_t at = records.find(hit); at != std::string::npos; at = records.find(hit, at + 1)) ++n;
    }
    return n;
}

}  // namespace

// Online the host resolves the hits: the player's guns fire at another player's aircraft the
// host's lines placed ahead of him, and every hit goes into his next line for the host, one
// after the other while he keeps firing (the host shoots an aircraft down after several).
TEST_F(LinkFixture, OnlineTheOwnGunsHitAnotherPlayersAircraftAndTellTheHost) {
    WithWeapons<RecordingFlightHooks> hooks;
    WithStreamRecords<WeaponHooks> weapons(flight);
    constexpr int kType = 2;
    struct Installed {
        Installed(FlightHooks& flightHooks, WeaponHooks& weaponHooks, FlightHooks& after) : after(after) {
            SetFlightHooks(&flightHooks);
            SetWeaponHooks(&weaponHooks);
        }
        ~Installed() {
            g_PktStart = start;
            g_ObjectShapes[kType].reset();
            SetPlaneShape(kType, nullptr);
            SetWeaponHooks(nullptr);
            SetFlightHooks(&after);
        }
        FlightHooks& after;
        const PktStartParameters start = g_PktStart;
    } installed(hooks, weapons, rig.hooks);
    // The launch: mode 0, the player's own plane, the default start, field 1.
    const std::string start = std::string(1, '!') + "!!" + "!" + "!" + "!\"";
    PktSetReadLine(start.data(), static_cast<int32_t>(start.size()));
    ASSERT_EQ(PktOnFlightStart(), 0);
    Enter(true, false);
    // The own aircraft, typed after the flight start as the flight makes it.
    Aircraft& own = rig.InAir(0, 1500 * 128, 8000, 170, 0);
    g_numAircraft = 1;
    SelectAircraft(&own);
    ASSERT_TRUE(own.weaponState.hasGuns);
    ASSERT_TRUE(own.weaponState.localBullets);

    // Player 1 (the host's first player: the number is the host's, not a slot of this
    // flight) in a P-51D, a type whose shape no one has loaded yet (an aircraft 11 metres
    // from its middle to its farthest point): the host relays his state record.
    {
        auto shape = std::make_unique<ObjectShape>();
        auto level = std::make_unique<ShapeLevel>();
        level->points = {ShapePoint{11 * 26, 0, 0}, ShapePoint{-11 * 26, 0, 0}};
        shape->levels.push_back(std::move(level));
        shape->levelCount = 1;
        g_ObjectShapes[kType] = std::move(shape);
        SetPlaneShape(kType, nullptr);
    }
    constexpr int16_t kOther = 1;
    const auto z = [](const Aircraft& a) { return static_cast<int32_t>(static_cast<int64_t>(a.altitude) * 64 / 312); };
    host = HostLine("' " + Written([&] {
        PktPutObjectState(kOther, kType + 1, 1, own.fineX + 2400, own.fineY, z(own), own.heading, 0, 0, 1, 0, 0, 0, 0);
    }));
    run.hostDataWaiting = true;
    run.FlightTick();
    const int slot = FindPlayerSlot(kOther);
    ASSERT_GE(slot, 0);
    PlayerSlot& other = g_PlayerSlots[static_cast<size_t>(slot)];
    ASSERT_TRUE(other.active);
    EXPECT_EQ(other.size, GetPlaneTypeSize(kType) / 24);
    EXPECT_GT(other.size, 0);

    // Ten seconds of fire with him held ahead on the gun line, the trigger held down.
    sent.clear();
    for (int t = 0; t < 600; ++t) {
        int16_t v[3] = {16000, 0, 0};
        RotateShortVector(&v[0], &v[1], &v[2], own.viewOrient);
        other.x = own.fineX + v[0] * 2400 / 16000;
        other.y = own.fineY + v[1] * 2400 / 16000;
        other.z = z(own) + v[2] * 2400 / 16000;
        other.velocityX = other.velocityY = other.velocityZ = 0;
        other.corrX = other.corrY = other.corrZ = 0;
        own.weaponState.firingUntil = static_cast<int32_t>(now) + 60;
        // The host keeps the flight going.
        if (t % 60 == 0) {
            host += HostLine("'");
            run.hostDataWaiting = true;
        }
        run.FlightTick();
        ASSERT_TRUE(run.Running()) << t;
    }
    // At least the hits a kill takes.
    EXPECT_GE(HitRecordsOn(sent, kOther), 4);
}

// Online as crew in another player's aircraft: the launch chose the start and a crew
// station, and the host's state records of the pilot's aircraft (without a type, as offsets
// from where the own aircraft was in the line the host acknowledges) carry the own
// aircraft with it: it stands where the pilot's lines put it, and moves as it moves.
TEST_F(LinkFixture, OnlineACrewMembersAircraftFollowsThePilotsRecords) {
    const PktStartParameters keep = g_PktStart;
    // The launch: mode 0, plane 11 (type 10), the chosen start with crew station 1, field 1.
    const std::string start = std::string("!!,") + "\"" + "\"" + "!\"";
    PktSetReadLine(start.data(), static_cast<int32_t>(start.size()));
    ASSERT_EQ(PktOnFlightStart(), 0);
    EXPECT_EQ(g_PktStart.crewStation, 1);
    EXPECT_EQ(g_PktStart.selectedPlane, 10);
    Enter(true, false);
    Aircraft& own = rig.InAir(0, 1500 * 128, 8000, 170, 0);
    g_numAircraft = 1;
    SelectAircraft(&own);
    // His line, and where it said he was.
    for (int t = 0; t < 120 && sent.empty(); ++t) run.FlightTick();
    ASSERT_FALSE(sent.empty());
    const int sequence = sent.back()[1] - 33;
    const PktPositionSample* at = nullptr;
    for (const PktPositionSample& e : g_PktStream.ring)
        if (e.sequence == sequence && (e.x != 0 || e.y != 0)) at = &e;
    ASSERT_TRUE(at);
    const int32_t sentX = at->x, sentY = at->y, sentZ = at->z;

    // Anna's B-17, player 7, 320 units east and 480 south of him, heading 180 degrees.
    constexpr int16_t kPilot = 7;
    // The host's record of it: no type, the offsets / 16 and the attitude in 12 bits each.
    const auto ridden = [&](int32_t dx, int32_t dy, int32_t dz, int heading) {
        const auto u = [](int32_t d) { return static_cast<uint32_t>(d / 16 + 2048); };
        return HostLine("' " + Written([&] {
                            PktPutNumber(1, kPilot);
                            PktPutByte(0);
                            PktPutByte(0);
                            PktPutNumber(4, u(dx) | (u(dy) << 12) | ((u(dz) & 0xFFu) << 24));
                            PktPutNumber(4, (u(dz) >> 8) | (static_cast<uint32_t>(heading) << 16));
                            PktPutNumber(1, 0);
                        }),
                        sequence);
    };
    host = ridden(320, -480, 160, 1800);
    run.hostDataWaiting = true;
    run.FlightTick();
    const int slot = FindPlayerSlot(kPilot);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(g_followPlayerSlot, slot);
    EXPECT_EQ(g_RiddenAircraft, slot);
    EXPECT_EQ(own.fineX, sentX + 320);
    EXPECT_EQ(own.fineY, sentY - 480);
    EXPECT_EQ(own.posX, (sentX + 320) >> 4);
    EXPECT_EQ(own.heading, 1800);

    // Her next records move her 1600 units east in a second and a half and hold her there:
    // he moves with her and stands where she stops.
    int32_t midway = 0;
    for (int t = 0; t < 240; ++t) {
        if (t % 30 == 0) {
            host += ridden(320 + 1600 * std::min(t + 30, 90) / 90, -480, 160, 1800);
            run.hostDataWaiting = true;
        }
        run.FlightTick();
        if (t == 45) midway = own.fineX;
    }
    EXPECT_GT(midway, sentX + 320 + 400);
    EXPECT_LT(midway, sentX + 1920);
    EXPECT_NEAR(own.fineX, sentX + 1920, 16);
    EXPECT_NEAR(own.fineY, sentY - 480, 16);
    EXPECT_NEAR(static_cast<int32_t>(static_cast<int64_t>(own.altitude) * 64 / 312), sentZ + 160, 16);
    g_PktStart = keep;
}

// Online another player's guns are seen and heard: the host relays his gun fire (kind ':'
// naming only the shooter) and the flight makes his pilot's tracers from where his aircraft
// is and keeps his gun sound going; the long record fires the station and the angles it
// gives. The host's gun settings (kind '?') set the own guns.
TEST_F(LinkFixture, OnlineAnotherPlayersGunFireIsSeenAndHeard) {
    Enter(true, false);
    Aircraft& own = *g_aircraft[0];
    SelectAircraft(&own);
    constexpr int16_t kOther = 7;
    constexpr int kType = 10;  // a B-17: pilot's guns and flexible stations
    const auto z = [](const Aircraft& a) { return static_cast<int32_t>(static_cast<int64_t>(a.altitude) * 64 / 312); };
    host = HostLine("' " + Written([&] {
        PktPutObjectState(kOther, kType + 1, 1, own.fineX + 3200, own.fineY + 800, z(own), 900, 0, 0, 1, 0, 0, 0, 0);
    }));
    run.hostDataWaiting = true;
    run.FlightTick();
    const int slot = FindPlayerSlot(kOther);
    ASSERT_GE(slot, 0);
    const PlayerSlot& other = g_PlayerSlots[static_cast<size_t>(slot)];
    ASSERT_TRUE(other.active);

    const auto fire = [&](const std::string& record) {
        ClearTracers();
        host = HostLine(record);
        run.hostDataWaiting = true;
        run.FlightTick();
    };
    const std::string shooter{char(33 + kOther / 85), char(33 + kOther % 85)};
    fire(":" + shooter);
    ASSERT_GE(g_tracers.count, 1);
    // The tracers leave from his aircraft (world units x 16), not from the own one.
    const TracerEntry& t = g_tracers.entries[static_cast<size_t>(g_tracers.read)];
    EXPECT_LT(std::abs(t.x - other.coarseX * 16), 16 * 64);
    EXPECT_LT(std::abs(t.y - other.coarseY * 16), 16 * 64);
    EXPECT_GT(std::abs(t.x - own.fineX), 16 * 100);
    EXPECT_GT(other.soundUntil, static_cast<int32_t>(g_gameTick));
    bool kept = false;
    for (const RemoteGunFire& r : g_remoteGunFire) kept |= r.repeat > 0 && r.shooter == slot && r.station == 0;
    EXPECT_TRUE(kept);
    // The frame's projectile step fires the remembered burst again, every 15 ticks, three times.
    const uint32_t fired = g_gameTick;
    std::vector<int32_t> repeats;
    for (uint32_t t = fired; t <= fired + 90; ++t) {
        ClearTracers();
        RepeatRemoteGunFire(t);
        if (g_tracers.count > 0) repeats.push_back(static_cast<int32_t>(t - fired));
    }
    EXPECT_EQ(repeats, (std::vector<int32_t>{15, 30, 45}));

    // The long form: player 0 first, then the shooter, his station and the angles.
    fire(":" + std::string("!!") + shooter + char(33 + 1) + char(33 + (2 << 3 | 1)));
    EXPECT_EQ(g_tracers.count, 1);
    kept = false;
    for (const RemoteGunFire& r : g_remoteGunFire)
        kept |= r.repeat > 0 && r.shooter == slot && r.station == 1 && r.azimuth == 900 && r.elevation == 450;
    EXPECT_TRUE(kept);

    // A shooter the flight has no aircraft for shows nothing.
    fire(":" + std::string{char(33), char(33 + 60)});
    EXPECT_EQ(g_tracers.count, 0);

    // The host's gun settings: muzzle speed, bullet life and hit radius of the own guns.
    fire("?" + std::string{char(33 + 900 / 85), char(33 + 900 % 85)} + char(33 + 20) + char(33 + 5));
    EXPECT_EQ(own.weaponState.muzzleSpeed, 900);
    EXPECT_EQ(g_bulletLife, 80);
    EXPECT_EQ(g_hitRadiusFactor, 5);
}

// Online the engine's heat factor and the weapons' records (a flak burst near the aircraft)
// go into the line the host receives, each read back whole by the stream's readers.
TEST_F(LinkFixture, OnlineTheEngineHeatAndAFlakBurstGoIntoTheLine) {
    WithStreamRecords<WeaponHooks> weapons(flight);
    SetWeaponHooks(&weapons);
    Enter(true, false);
    const Aircraft& own = *g_aircraft[0];
    sent.clear();
    FlightRunHooks(run).SendHeatFactor(900);
    FlakBurst(own.posX + 100, own.posY - 200, own.altitude * 4 / 312 + 48);
    while (sent.empty() && now < 1200) run.FlightTick();
    SetWeaponHooks(nullptr);
    ASSERT_FALSE(sent.empty());
    constexpr size_t kHead = 1 + 4 + 18, kTail = 3 + 1;
    const std::string records = sent[0].substr(kHead, sent[0].size() - kHead - kTail);
    PktSetReadLine(records.data(), static_cast<int32_t>(records.size()));
    EXPECT_EQ(PktGetByte(), kPktKind16);
    EXPECT_EQ(PktGetNumber(1), 900);
    EXPECT_EQ(PktGetByte(), 36);
    int32_t dx = 0, dy = 0, dz = 0;
    ASSERT_EQ(PktReadPackedPoint3(&dx, &dy, &dz), 0);
    EXPECT_EQ(dx, 100);
    EXPECT_EQ(dy, -200);
    EXPECT_EQ(dz, 48);
}

// Online a bomb's report goes into the line whole: each part's type and its characters are
// written, so the host reads the record to its end and the next record starts in place.
TEST_F(LinkFixture, OnlineABombReportReadsBackWhole) {
    WithStreamRecords<WeaponHooks> weapons(flight);
    SetWeaponHooks(&weapons);
    Enter(true, false);
    Aircraft& own = *g_aircraft[0];
    // Runs write, puts another record after what it wrote and reads both back: the report
    // whole into r, then the next record in place with nothing left over.
    const auto readBack = [](const std::function<void()>& write, PktBombReport* r) {
        const int32_t start = g_PktWriteCursor.pos;
        write();
        PktPutKind(kPktKind16);
        PktPutNumber(1, 77);
        PktSetReadLine(g_PktWriteCursor.buffer + start, g_PktWriteCursor.pos - start);
        g_PktWriteCursor.pos = start;
        const bool ok = PktGetByte() == 1 && PktReadBombReport(r) == 0;
        return ok && PktGetByte() == kPktKind16 && PktGetNumber(1) == 77 && PktReadLeft() == 0;
    };
    struct {
        int16_t climb, speed;
        int32_t altitude;
        bool torpedo;
    } cases[] = {{0, 64 * 100, 312 * 400, false},        {-32768, 32767, 312 * 3000, false},
                 {32767, -32768, 312 * 10, false},       {-640, 64 * 250, 312 * 9000, false},
                 {0, 64 * 120, 312 * 30, true}};
    for (const auto& c : cases) {
        ResetWeaponTables();
        own.climbRate = c.climb;
        own.groundSpeed = c.speed;
        own.altitude = c.altitude;
        own.handling = static_cast<decltype(own.handling)>(c.torpedo ? own.handling | kHandlingTorpedo
                                                                      : own.handling & ~kHandlingTorpedo);
        own.altLoad = c.torpedo ? 1 : 0;
        PktBombReport r;
        ASSERT_TRUE(readBack([&] { ReleaseBombs(own, 1, now); }, &r)) << c.climb;
        ASSERT_EQ(r.count, c.torpedo ? 1 : 2);
        EXPECT_EQ(r.parts[0].type, 0);
        EXPECT_EQ(r.parts[0].v[0], c.climb / 64 + 2048);
        EXPECT_EQ(r.parts[0].v[1], c.speed / 64 + 2048);
        EXPECT_EQ(r.parts[0].v[2], 1);
        if (!c.torpedo) {
            const BombRecord& b = g_bombs[0];
            EXPECT_EQ(r.parts[1].type, 1);
            EXPECT_EQ(r.parts[1].v[0], b.impactX);
            EXPECT_EQ(r.parts[1].v[1], b.impactY);
            EXPECT_EQ(r.parts[1].v[2], b.impactZ);
            EXPECT_EQ(r.parts[1].v[3], 1);
            EXPECT_GE(r.parts[1].v[4], 0);
        }
    }

    // A shell, and a torpedo's run to its end: the parts after the first are read in place too.
    own.handling = static_cast<decltype(own.handling)>(own.handling & ~kHandlingTorpedo);
    own.climbRate = 0;
    own.groundSpeed = 64 * 10;
    ResetWeaponTables();
    PktBombReport r;
    ASSERT_TRUE(readBack([&] { EXPECT_EQ(FireShell(own, now), 1); }, &r));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.parts[0].type, 0);
    EXPECT_EQ(r.parts[1].type, 1);
    BombRecord& b = TorpedoAtItsRunsEnd(own, now);
    ASSERT_TRUE(readBack([&] { ExplodeBomb(b, now); }, &r));
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.parts[0].type, 4);
    EXPECT_EQ(r.parts[0].v[0], own.posX - 70000);
    EXPECT_EQ(r.parts[0].v[1], own.posY + 123);
    EXPECT_EQ(r.parts[0].v[2], 0);
    EXPECT_EQ(r.parts[0].v[3], 3599);
    SetWeaponHooks(nullptr);
}
