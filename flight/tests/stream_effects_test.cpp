// The in-flight stream acts on the flight that runs it: MissionFlight installs the flight's
// stream effects and feeds received text through the stream's pump and line receiver, so
// kinds read from the line end the flight and show messages; once the flight is gone the
// stream acts on nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flight/mission_flight.h"
#include "net/flight_effects.h"
#include "net/host_codec.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"

namespace {

class StreamEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.error.empty()) << rig.error;
        run.clock = [this] { return ++rig.now; };
        run.message = [this](const char* text, int kind) { said.push_back(std::to_string(kind) + " " + text); };
        rig.InAir(0, 300 * 128, 6000, 200, 0);
        g_numAircraft = 1;
    }
    void Enter(bool connected, bool headToHead) {
        FlightModeInput in;
        in.missionLoaded = true;
        in.connected = connected;
        in.headToHead = headToHead;
        run.EnterFlight(in, rig.now);
    }

    FlightRig rig;
    FlightRun run;
    std::vector<std::string> said;
};

TEST_F(StreamEffectsTest, ALoopedBackEndOfFlightKindEndsTheFlight) {
    Enter(false, false);
    MissionFlight flight(run);
    flight.BeginStream();
    ASSERT_TRUE(run.Running());
    PktPutKind(')' - 33);  // the end of the flight, with its outcome
    PktPutByte(4);
    flight.LoopBackOfflineLine();
    EXPECT_EQ(flight.linesRead, 1);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.outcome, 4);
}

TEST_F(StreamEffectsTest, TheStreamReachesTheFlightOnlyWhileItLives) {
    Enter(false, false);
    {
        MissionFlight flight(run);
        Effects().ShowMessage("Bogey at six", 2);
        EXPECT_EQ(said, std::vector<std::string>{"2 Bogey at six"});
        EXPECT_EQ(Effects().OwnAircraft().z, g_aircraft[0]->altitude * 64 / 312);
        Effects().SetFlightEndTime(rig.now + 600, false);
        EXPECT_EQ(run.flightEndTime, rig.now + 600);
    }
    // The flight gone: the stream's defaults, which touch no flight.
    Effects().EndFlight(3);
    Effects().ShowMessage("nobody", 0);
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(said.size(), 1u);
}

// Host text goes through the stream's pump to its line receiver: a line that fails its
// check (here too short to carry one) is counted and, except head to head, shown.
TEST_F(StreamEffectsTest, ReceivedTextGoesThroughThePumpToTheLineReceiver) {
    struct Case {
        bool connected, headToHead;
        bool shown;
    };
    for (const Case c : {Case{true, false, true}, Case{false, true, false}}) {
        said.clear();
        Enter(c.connected, c.headToHead);
        MissionFlight flight(run);
        flight.BeginStream();
        std::string host = std::string(1, kHostEscape) + "abc" + std::string(1, kHostEscape);
        flight.readHost = [&host](uint8_t* buf, size_t n) {
            const size_t k = std::min(n, host.size());
            std::copy(host.begin(), host.begin() + static_cast<std::ptrdiff_t>(k), buf);
            host.erase(0, k);
            return k;
        };
        run.hostDataWaiting = true;
        flight.DrainReceivedHostData();
        EXPECT_TRUE(host.empty());
        EXPECT_FALSE(run.hostDataWaiting);
        EXPECT_EQ(g_PktReceiverStats.rejectedLines, 1);
        EXPECT_EQ(flight.linesRead, 0);
        EXPECT_EQ(std::count(said.begin(), said.end(), "0 CHECKSUM REJECTED"), c.shown ? 1 : 0) << c.headToHead;
        EXPECT_TRUE(run.Running());
    }
}

}  // namespace
