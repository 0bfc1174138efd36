// Hits in a head-to-head flight cross the line both ways: the shooter's weapons write the
// victim's destroy record into the own line (the weapons' stream records), the victim's
// flight applies it to its own aircraft and answers at once, and the victim's end goes back
// as its loss and end records, which the shooter's flight reads as the opponent shot down.
// Both sides run in one process here, one after the other: a line sent by one is read by
// the other's flight through the same receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flight/mission_flight.h"
#include "flight/stream_weapon_hooks.h"
#include "net/host_codec.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
#include "testsupport/flight_rig.h"

namespace {

class H2HHitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.error.empty()) << rig.error;
        run.clock = [this] { return ++rig.now; };
        run.message = [this](const char* text, int) { said.push_back(text); };
        rig.InAir(2, 1500 * 128, 8000, 200, 0);
        g_numAircraft = 1;
        FlightModeInput in;
        in.headToHead = true;
        in.flightOptions = 1087;
        run.EnterFlight(in, rig.now);
        flight.BeginStream();
        flight.headToHeadPlayer = 12;
        flight.sendText = [this](const char* text, size_t n) { sent.emplace_back(text, n); };
        flight.readHost = [this](uint8_t* buf, size_t n) {
            const size_t k = std::min(n, host.size());
            std::copy(host.begin(), host.begin() + static_cast<std::ptrdiff_t>(k), buf);
            host.erase(0, k);
            return k;
        };
    }
    // The line as the other side would send it: written here, then read back as received.
    void Receive(const std::string& line) {
        host = line;
        run.hostDataWaiting = true;
        flight.DrainReceivedHostData();
    }
    std::string LastSent() const { return sent.empty() ? std::string() : sent.back(); }

    FlightRig rig;
    FlightRun run;
    MissionFlight flight{run};
    std::vector<std::string> said, sent;
    std::string host;
};

TEST_F(H2HHitsTest, TheShootersDestroyRecordIsAHitOnTheReceiversOwnAircraft) {
    // The shooter's weapons: its hit on the opponent goes into the line as a destroy record
    // with the opponent's health left, and the position sample sends it.
    WithStreamRecords<WeaponHooks> weapons(flight);
    weapons.PutDestroyRecord(30, 15, 9, 12, 0, 4, 0);
    weapons.SendPositionSample();
    ASSERT_EQ(sent.size(), 1u);
    const std::string line = sent[0];
    sent.clear();

    // The victim reads it: its own aircraft has 30 of 84 left, is damaged and leaks fuel,
    // and the victim answers at once (kind value 5 and the 2-digit number 1).
    Aircraft& own = *g_aircraft[0];
    ASSERT_EQ(own.hitPoints, 84);
    Receive(line);
    EXPECT_EQ(flight.linesRead, 1);
    EXPECT_EQ(own.hitPoints, 30);
    EXPECT_TRUE(own.flags & kAircraftDamaged);
    EXPECT_EQ(own.fuelLeak, 4 * 500);
    EXPECT_EQ(own.controlFactor, 12 * 1024 / 15);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(LastSent().find("&!\""), std::string::npos) << LastSent();  // '&', the 2-digit 1
    EXPECT_TRUE(run.Running());
}

TEST_F(H2HHitsTest, ARecordWithNoHealthLeftShootsTheOwnAircraftDown) {
    Aircraft& own = *g_aircraft[0];
    WithStreamRecords<WeaponHooks> weapons(flight);
    weapons.PutDestroyRecord(0, 15, 15, 15, 0, 0, 0);
    weapons.SendPositionSample();
    ASSERT_EQ(sent.size(), 1u);
    const std::string line = sent[0];
    Receive(line);
    EXPECT_EQ(own.hitPoints, 0);
    // The own aircraft's next step ends its flight as shot down.
    rig.Step(own, 2);
    EXPECT_EQ(rig.hooks.LastEndReason(), kOutcomeShotDown);
}

TEST_F(H2HHitsTest, TheVictimsEndIsTheShootersOpponentShotDown) {
    // The victim's own aircraft is shot down: its loss record ('$' with its player number)
    // and its end record (')' with the reason) go out at once.
    SelectAircraft(g_aircraft[0]);
    run.EndAircraftFlight(kOutcomeShotDown);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.outcome, kOutcomeShotDown);
    ASSERT_EQ(sent.size(), 1u);
    const std::string line = sent[0];
    EXPECT_NE(line.find(std::string(1, '$')), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(1, ')') + char(33 + kOutcomeShotDown)), std::string::npos) << line;

    // The shooter's flight reads it: the opponent's slot (player 12, seen before) is freed
    // with "shot down"; its flight ends ten seconds later, or, in a continuous battle, its
    // own aircraft starts again five seconds later and the flight goes on.
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous);
        said.clear();
        FlightRun shooterRun;
        shooterRun.clock = [this] { return ++rig.now; };
        shooterRun.message = [this](const char* text, int) { said.push_back(text); };
        FlightModeInput in;
        in.headToHead = true;
        in.flightOptions = continuous ? 1215 : 1087;
        shooterRun.EnterFlight(in, rig.now);
        MissionFlight shooter(shooterRun);
        shooter.BeginStream();
        ResetPlayerSlots();
        PlayerSlot& slot = g_PlayerSlots[0];
        slot.playerId = 12;
        slot.active = 1;
        slot.type = 2;
        std::string shooterHost = line;
        shooter.readHost = [&shooterHost](uint8_t* buf, size_t n) {
            const size_t k = std::min(n, shooterHost.size());
            std::copy(shooterHost.begin(), shooterHost.begin() + static_cast<std::ptrdiff_t>(k), buf);
            shooterHost.erase(0, k);
            return k;
        };
        shooterRun.hostDataWaiting = true;
        shooter.DrainReceivedHostData();
        EXPECT_EQ(shooter.linesRead, 1);
        EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                                [](const std::string& s) { return s.find(" shot down") != std::string::npos; }));
        EXPECT_TRUE(shooterRun.Running());
        EXPECT_EQ(shooterRun.flightEndTime, continuous ? 0u : rig.now + 600);
        EXPECT_EQ(shooterRun.restartDelay, continuous ? 300 : 0);
    }
}

// Offline and head to head the hits are resolved by the flight that fires; on line by the host.
TEST_F(H2HHitsTest, EveryFlightStartSaysWhereHitsAreResolved) {
    struct Case {
        bool connected, headToHead;
        int32_t localHits;
    };
    for (const Case c : {Case{false, true, 1}, Case{true, false, 0}, Case{false, false, 1}}) {
        g_localHits = 1 - c.localHits;
        FlightModeInput in;
        in.connected = c.connected;
        in.headToHead = c.headToHead;
        FlightRun other;
        other.EnterFlight(in, rig.now);
        EXPECT_EQ(g_localHits, c.localHits) << c.connected << c.headToHead;
    }
    g_localHits = 1;
}

}  // namespace
