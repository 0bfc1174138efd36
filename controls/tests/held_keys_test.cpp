/*
 * Polls the held-command tracker as a flight does and checks what comes out at the far end. A test
 * names the command numbers that are down in one poll; the tracker passes them to the flight
 * command handler, whose effects are read back from the view, the aircraft, the keyboard stick
 * globals and the captured message lines. Releases are never sent: a command counts as let go when
 * a later poll leaves it out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flight/flight_commands.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"

namespace {

std::vector<std::string> g_heldKeyLines;
void HeldKeyCapture(const char* text, int) { g_heldKeyLines.emplace_back(text); }

struct HeldKeySeams : FlightCommandSeams {
    int art = 0;
    void SelectCockpitArtView() override { ++art; }
};

class HeldKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_heldKeyLines.clear();
        SetAddMessageLineHandler(HeldKeyCapture);
        cmd.SetSeams(&seams);
        cmd.held.command = [this](int c, int r) { cmd.HandleFlightKey(c, r); };
        for (int c = 1; c < HeldCommands::kCommands; ++c)
            cmd.held.repeats[static_cast<size_t>(c)] = FlightCommands::HeldCommandRepeats(c);
        g_keyStickMode = g_keyStickRoll = g_keyStickPitch = 0;
    }
    void TearDown() override {
        SetAddMessageLineHandler(nullptr);
        g_keyStickMode = g_keyStickRoll = g_keyStickPitch = 0;
    }
    // One poll with these held commands down.
    void Poll(const std::vector<int>& down) {
        for (int c : down) cmd.held.Held(c);
        cmd.held.EndFrame();
    }
    // Members are destroyed in reverse order, so cmd must stay last: it holds a pointer to seams.
    FlightRig rig;
    HeldKeySeams seams;
    FlightCommands cmd;
};

TEST_F(HeldKeysTest, ViewTablesFromTheHeldViewKeys) {
    rig.InAir(0, 1000 * 128, 5000);
    struct Case {
        std::vector<int> held;
        int set, direction;
    };
    // Command 2 gives set 1 and command 3 set 2, with 3 winning when both are down. For the
    // direction, 6 alone gives 3, adding 4 gives 4 and adding 5 gives 5; with 4 and 5 both down, 4
    // wins. Commands 75, 84, 88 and 91 give set and direction in one: 75 equals {6, 4}.
    const Case cases[] = {
        {{6, 4}, 0, 4},     {{6, 4, 5}, 0, 4}, {{6, 5}, 0, 5}, {{6}, 0, 3},    {{1}, 0, 0},  {{}, 0, 0},
        {{4}, 0, 1},        {{5}, 0, 2},       {{1, 4}, 0, 7}, {{1, 5}, 0, 8}, {{2}, 1, 0},  {{2, 1}, 1, 6},
        {{3, 6}, 2, 3},     {{2, 3, 6}, 2, 3}, {{75}, 0, 4},   {{91}, 2, 4},   {{88}, 1, 8}, {{84}, 2, 3},
    };
    for (const Case& c : cases) {
        Poll({});
        Poll({});
        Poll(c.held);
        // The empty case presses 6 and lets it go, so its 0, 0 is reached through a real release.
        if (c.held.empty()) Poll({6}), Poll({});
        EXPECT_EQ(cmd.view.viewSet, c.set) << ::testing::PrintToString(c.held);
        EXPECT_EQ(cmd.view.viewDirection, c.direction) << ::testing::PrintToString(c.held);
    }
    // Releasing a view key recomputes the view from the keys still held.
    Poll({6, 4});
    Poll({6});
    EXPECT_EQ(cmd.view.viewDirection, 3);
}

TEST_F(HeldKeysTest, BrakesHeldAndReleased) {
    Aircraft& a = rig.InAir(0, 0, 0);
    a.brakes = 0;
    Poll({12});
    EXPECT_EQ(a.brakes, 1);
    a.brakesMsgTick = 77;
    Poll({});
    EXPECT_EQ(a.brakes, 0);
    EXPECT_EQ(a.brakesMsgTick, 0);
    ASSERT_FALSE(g_heldKeyLines.empty());
    EXPECT_EQ(g_heldKeyLines.back(), "Brakes off.");
}

TEST_F(HeldKeysTest, KeyboardStickMovesWhileHeldAndSpringsBack) {
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    a.stickRoll = a.stickPitch = 0;
    Poll({kKeyStickBack});
    EXPECT_EQ(g_keyStickMode, 2);
    EXPECT_EQ(g_keyStickPitch, kKeyStickStep);
    // Forty polls bring both axes to their stops, and the equalities show that further polls add
    // nothing.
    for (int i = 0; i < 40; ++i) Poll({kKeyStickBack, kKeyStickLeft});
    EXPECT_EQ(g_keyStickPitch, kKeyStickFull);
    EXPECT_EQ(g_keyStickRoll, -kKeyStickFull);
    Poll({kKeyStickBack});
    EXPECT_EQ(g_keyStickRoll, 0);
    EXPECT_EQ(g_keyStickPitch, kKeyStickFull);
    Poll({});
    EXPECT_EQ(g_keyStickPitch, 0);
    // A gunner's keys do not move the pilot's stick.
    a.crewStation = 1;
    Poll({kKeyStickForward});
    EXPECT_EQ(g_keyStickPitch, 0);
}

TEST_F(HeldKeysTest, OtherActionsRunOnPressAndTriggerRepeats) {
    Aircraft& a = rig.InAir(0, 1000 * 128, 5000);
    // The first poll moves the lever from 100 to 113; the second, with 42 still down, leaves it
    // there.
    a.throttleLever = 100;
    Poll({42});
    Poll({42});
    EXPECT_EQ(a.throttleLever, 113);  // one-shot: once per press
    Poll({});
    Poll({94});
    EXPECT_TRUE(cmd.view.keyShift);
    Poll({});
    EXPECT_FALSE(cmd.view.keyShift);
    EXPECT_TRUE(FlightCommands::HeldCommandRepeats(18));
    EXPECT_FALSE(FlightCommands::HeldCommandRepeats(42));
}

}  // namespace
