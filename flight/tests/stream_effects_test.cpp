// The in-flight stream acts on the flight that runs it: MissionFlight installs the flight's
// stream effects, so kinds read from the line end the flight, show messages and mark the
// world; once the flight is gone the stream acts on nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flight/mission_flight.h"
#include "net/flight_effects.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"

namespace {

std::vector<std::string> g_streamLines;
void CaptureStreamLine(const char* text, int kind) { g_streamLines.push_back(std::to_string(kind) + " " + text); }

class StreamEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.error.empty()) << rig.error;
        g_streamLines.clear();
        SetAddMessageLineHandler(CaptureStreamLine);
        run.clock = [this] { return ++rig.now; };
        run.message = [](const char*, int) {};
        rig.InAir(0, 300 * 128, 6000, 200, 0);
        g_numAircraft = 1;
        FlightModeInput in;
        in.missionLoaded = true;
        run.EnterFlight(in, rig.now);
    }
    void TearDown() override { SetAddMessageLineHandler(nullptr); }

    FlightRig rig;
    FlightRun run;
};

TEST_F(StreamEffectsTest, ALoopedBackEndOfFlightKindEndsTheFlight) {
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
    {
        MissionFlight flight(run);
        Effects().ShowMessage("Bogey at six", 2);
        ASSERT_EQ(g_streamLines.size(), 1u);
        EXPECT_EQ(g_streamLines[0], "2 Bogey at six");
        EXPECT_EQ(Effects().OwnAircraft().z, g_aircraft[0]->altitude * 64 / 312);
        Effects().SetFlightEndTime(rig.now + 600, false);
        EXPECT_EQ(run.flightEndTime, rig.now + 600);
    }
    // The flight gone: the stream's defaults, which touch no flight.
    Effects().EndFlight(3);
    Effects().ShowMessage("nobody", 0);
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(g_streamLines.size(), 1u);
}

}  // namespace
