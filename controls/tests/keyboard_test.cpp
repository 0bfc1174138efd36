/*
 * Feeds raw key events through the keyboard path and checks the typed character, the key number,
 * the modifiers and the table of held keys. Live keys wait in one queue and film playback keys in
 * a separate ring, and processing takes from the ring while the film feed is on. The state is
 * global, so the fixture resets it around every test and then turns flight keys on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/keyboard.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        KbdResetAll();
        KbdFlightKeysOn();
    }
    void TearDown() override { KbdResetAll(); }
    // Feeds "+n" (press) and "-n" (release) and returns what KbdProcessKey gives for each:
    // the character and the key number.
    std::vector<std::pair<int, int>> Stream(const std::vector<int>& events) {
        // AddKey takes 2 for a press and 1 for a release. The whole stream is queued before any of
        // it is processed.
        for (int e : events) g_Keyboard.AddKey(static_cast<uint32_t>(e < 0 ? -e : e), e < 0 ? 1 : 2);
        std::vector<std::pair<int, int>> out;
        while (KbdKeysPending()) {
            uint16_t key = 0;
            const uint16_t ch = KbdProcessKey(&key);
            out.emplace_back(ch, key);
        }
        return out;
    }
};

TEST_F(KeyboardTest, ScriptedKeyStreams) {
    struct Case {
        const char* name;
        std::vector<int> events;
        std::vector<std::pair<int, int>> out;
        uint16_t modifiers;  // g_KeyModifiers afterwards
    };
    // A release yields 0, 0, yet it still updates the modifiers. Ctrl turns a letter into its
    // place in the alphabet, so C types 3.
    const Case cases[] = {
        {"letter", {30, -30}, {{'a', 30}, {0, 0}}, 0},
        {"shift letter", {42, 30, -30, -42}, {{0, 42}, {'A', 30}, {0, 0}, {0, 0}}, 0},
        {"auto-repeat", {17, 17, 17, -17}, {{'w', 17}, {'w', 17}, {'w', 17}, {0, 0}}, 0},
        // With both Shifts held, releasing one turns Shift off.
        {"both shifts", {42, 54, -54, 30}, {{0, 42}, {0, 54}, {0, 0}, {'a', 30}}, 0},
        {"ctrl letter", {29, 46}, {{0, 29}, {3, 46}}, 0x0200},
        {"alt held", {56}, {{0, 56}}, 0x0400},
        {"function key types nothing", {59, 72, 57}, {{0, 59}, {0, 72}, {' ', 57}}, 0},
        {"shift digit", {54, 3}, {{0, 54}, {'@', 3}}, 0x0100},
    };
    for (const Case& c : cases) {
        // Some cases end with Ctrl, Alt or Shift still down, which would carry over into the next
        // one.
        KbdResetAll();
        KbdFlightKeysOn();
        EXPECT_EQ(Stream(c.events), c.out) << c.name;
        EXPECT_EQ(g_KeyModifiers, c.modifiers) << c.name;
    }
}

TEST_F(KeyboardTest, KeyStateFollowsPressesAndReleases) {
    Stream({72, 75});
    EXPECT_EQ(g_KeyState[72], kKeyHeldKeyboard);
    EXPECT_EQ(g_KeyState[75], kKeyHeldKeyboard);
    Stream({-72});
    EXPECT_EQ(g_KeyState[72], 0);
    EXPECT_NE(g_KeyState[75], 0);
}

TEST_F(KeyboardTest, QueueModeOffDrainsWithoutEffect) {
    g_Keyboard.AddKey(30, 2);
    KbdSetQueueMode(0);
    uint32_t v = 0;
    // The event is taken out of the queue and its key stored in v, but the return value reports no
    // event. Below, key starts at 7 so that reading 0 proves it was written.
    EXPECT_EQ(KbdReadQueue(&v), kNoKeyEvent);
    EXPECT_EQ(v, 30u);
    EXPECT_EQ(g_Keyboard.GetCount(), 0);
    uint16_t key = 7;
    EXPECT_EQ(KbdProcessKey(&key), 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(g_KeyState[30], 0);
}

TEST_F(KeyboardTest, FilmRingFeedsKeysAndDiscardsLiveOnes) {
    // A key's state is a mask of the sources holding it; here key 72 has two.
    g_KeyState[72] = kKeyHeldKeyboard | kKeyHeldMacro;
    g_KeyState[160] = kKeyHeldJoystick;
    EXPECT_EQ(KbdSetRingMode(1), 0);
    // Switching the feed on releases every key from every source.
    EXPECT_EQ(g_KeyState[72], 0);
    EXPECT_EQ(g_KeyState[160], 0);
    // Keys 2 to 11 are pushed in turn, so the first one out is 2, which types '1'.
    for (int i = 0; i < 21; ++i) KbdPushRing(1, static_cast<int16_t>(2 + i % 10));
    EXPECT_EQ(KbdRingCount(), 20);  // the 21st key is lost
    g_Keyboard.AddKey(30, 2);       // the player's own key during the film
    EXPECT_EQ(KbdCountPending(), 20);
    uint16_t key = 0;
    EXPECT_EQ(KbdProcessKey(&key), '1');
    EXPECT_EQ(key, 2);
    EXPECT_EQ(g_Keyboard.GetCount(), 0);
    EXPECT_EQ(KbdRingIdle(), 0);
    // Nineteen film keys are still waiting here, and turning flight keys off discards them.
    KbdFlightKeysOff();
    EXPECT_EQ(KbdRingCount(), 0);
    EXPECT_EQ(KbdRingIdle(), 1);
    EXPECT_EQ(KbdPopRing(), kNoKeyEvent);
}

TEST_F(KeyboardTest, RingWrapsAfterTheTwentiethEntry) {
    // With room for 20, the second round starts at the sixteenth entry and crosses the end after
    // five. Adding the round to the values makes an entry left from an earlier round show up as
    // wrong.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 15; ++i) KbdPushRing(0, static_cast<int16_t>(i + round));
        for (int i = 0; i < 15; ++i) EXPECT_EQ(KbdPopRing(), static_cast<uint32_t>(i + round));
    }
    EXPECT_EQ(KbdRingCount(), 0);
}

}  // namespace
