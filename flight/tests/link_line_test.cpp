#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_clock.h"
#include "flight/mission_flight.h"
#include "net/pkt_codec.h"
#include "sim/flight_model.h"
#include "testsupport/flight_rig.h"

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

// Online: a line every 60 ticks carrying the own position block; the host silent for
// 7200 ticks ends the flight with outcome 11.
TEST_F(LinkFixture, OnlineSendsLinesAndTimesOut) {
    Enter(true, false);
    for (int t = 0; t < 240; ++t) run.FlightTick();
    EXPECT_GE(sent.size(), 4u);
    EXPECT_LE(sent.size(), 5u);
    EXPECT_EQ(flight.samples.Size(), static_cast<int>(std::min<size_t>(sent.size(), 8)));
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
