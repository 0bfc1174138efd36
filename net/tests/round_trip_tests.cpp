// Two sides of a head-to-head flight in one process: side A writes its own records into
// lines through the codec, side B reads them into its opponent slot and moves that slot
// between lines by dead reckoning. The slot must follow A's aircraft.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "net/tests/stream_fixture.h"
#include "sim/model/flight_model.h"

namespace streamtest {
namespace {

// The flight model's dead reckoning of the other aircraft, called directly as the drawing
// step of the game calls it once per frame.
namespace seam {
using ::AdvanceRemoteAircraft;
using ::UpdateRemoteAircraft;
}  // namespace seam

class RoundTripTest : public StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        g_headToHead = 1;
        PktSetLink(PktLink::HeadToHead);
        PktSetMode(0);
        g_PlayerSlotCount = 1;
    }

    // Side A's aircraft: a straight, climbing line (fine units per tick).
    static constexpr int32_t kX0 = 160000, kY0 = 80000, kZ0 = 32000;
    static constexpr int32_t kVx = 40, kVy = -16, kVz = 2;
    static int32_t TrueX(uint32_t t) { return kX0 + kVx * static_cast<int32_t>(t); }
    static int32_t TrueY(uint32_t t) { return kY0 + kVy * static_cast<int32_t>(t); }
    static int32_t TrueZ(uint32_t t) { return kZ0 + kVz * static_cast<int32_t>(t); }

    // Side A's line at tick t: its control-state record, the separator and its state record.
    std::string SideALine(uint32_t t, int controls) {
        g_gameTick = t;
        PktBeginFrame();
        PktPutOwnStateRecord({0, controls, 0, 0});
        PktPutSeparator();
        PktPutObjectState(1, 3 + 1, 5, TrueX(t), TrueY(t), TrueZ(t), 900, 0, 0, 1 | 4, 0,
                          kVx * 60, kVy * 60, kVz * 60);
        const int32_t n = PktEndFrame(static_cast<int>(t / 15 % 85), 0, t);
        EXPECT_GT(n, 2);
        return std::string(g_PktOutgoingLine + 1, static_cast<size_t>(n - 2));
    }
    // Side B receives a line at tick t.
    void SideBReceives(const std::string& line, uint32_t t) {
        g_gameTick = t;
        ASSERT_EQ(PktVerifyLine(line.data(), static_cast<int32_t>(line.size())), 1);
        PktDispatchLine();
    }
};

TEST_F(RoundTripTest, OpponentSlotFollowsTheSender) {
    int32_t worst = 0;
    int32_t warmUp = 0;
    for (uint32_t t = 0; t <= 1200; ++t) {
        if (t % 15 == 0) SideBReceives(SideALine(t, t < 600 ? 0x3 : 0x5), t);
        g_gameTick = t;
        seam::UpdateRemoteAircraft();
        const PlayerSlot& s = g_PlayerSlots[0];
        ASSERT_EQ(s.active, 1);
        const int32_t err = std::max({std::abs(s.x - TrueX(t)), std::abs(s.y - TrueY(t)),
                                      std::abs(s.z - TrueZ(t))});
        // The first record is taken without speeds, so the slot starts one interval behind;
        // the corrections close that gap while the interval ring fills (five lines).
        if (t < 105) warmUp = std::max(warmUp, err);
        else worst = std::max(worst, err);
    }
    EXPECT_LE(warmUp, 15 * kVx);
    // Then dead reckoning on the rates keeps it on A's line up to rounding.
    EXPECT_LE(worst, 2);
    const PlayerSlot& s = g_PlayerSlots[0];
    EXPECT_EQ(s.type, 3);
    EXPECT_EQ(s.heading, 900);
    EXPECT_EQ(s.velocityX, kVx * 60);
    EXPECT_EQ(s.correctionPeriod, 15);
    // A's control-state record reached the slot too.
    EXPECT_EQ(s.markings & 0x3FFF, 0x3C5);
    EXPECT_EQ(BadPackets(), 0);
}

TEST_F(RoundTripTest, LateAndJitteredLinesAreSmoothedOntoTheTrack) {
    // Lines arrive 0..6 ticks late, in order; between them the slot runs on its rates.
    const uint32_t lateness[] = {0, 3, 6, 1, 4, 2, 5};
    std::string pending;
    uint32_t due = 0;
    int32_t worst = 0;
    for (uint32_t t = 0; t <= 1200; ++t) {
        if (t % 15 == 0) {
            pending = SideALine(t, 0x1);
            due = t + lateness[(t / 15) % 7];
        }
        if (!pending.empty() && t == due) {
            SideBReceives(pending, t);
            pending.clear();
        }
        g_gameTick = t;
        seam::UpdateRemoteAircraft();
        if (t >= 120) {
            const PlayerSlot& s = g_PlayerSlots[0];
            worst = std::max(worst, std::abs(s.x - TrueX(t)));
        }
    }
    // A line read late carries A's position of when it was sent: the slot lies at most the
    // largest lateness times the speed behind, and the corrections pull it back.
    EXPECT_LE(worst, 6 * kVx + 2);
}

TEST_F(RoundTripTest, SilentOpponentGoesStale) {
    SideBReceives(SideALine(0, 0), 0);
    g_gameTick = 601;
    seam::UpdateRemoteAircraft();
    EXPECT_EQ(g_PlayerSlots[0].flags & kSlotNoState, kSlotNoState);
    // The next line brings it back where A is now, at once.
    SideBReceives(SideALine(900, 0), 900);
    const PlayerSlot& s = g_PlayerSlots[0];
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.flags & kSlotNoState, 0);
    EXPECT_EQ(s.x, TrueX(900));
    EXPECT_EQ(s.corrX, 0);
}

}  // namespace
}  // namespace streamtest
