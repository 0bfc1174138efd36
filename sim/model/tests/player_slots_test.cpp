/*
 * Checks how player slots are claimed, found, freed and sorted, and how tag lines roll over and
 * are released. The fixture puts the shared globals into a known state before each test: hooks
 * that record their calls, head to head off, the offline slot count, the clock at 1000 and a
 * freshly reset table. Claims go through a helper that sets the global clock first, because the
 * age of a slot is measured against it. The tests then read the slot table and the pointer list
 * directly, and tearing down removes the hooks again.
 */
#include "sim/model/player_slots.h"

#include <gtest/gtest.h>

#include "core/game_clock.h"
#include "sim/model/flight_globals.h"

namespace {

int g_targetClears = 0;
std::vector<int> g_erasedLines;

class PlayerSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_targetClears = 0;
        g_erasedLines.clear();
        PlayerSlotHooks hooks;
        hooks.clearTargetTables = [] { ++g_targetClears; };
        hooks.eraseTagSlot = [](int line) { g_erasedLines.push_back(line); };
        SetPlayerSlotHooks(hooks);
        g_headToHead = 0;
        g_PlayerSlotCount = kOfflinePlayerSlots;
        g_gameTick = 1000;
        ResetPlayerSlots();
    }
    void TearDown() override {
        SetPlayerSlotHooks({});
        g_headToHead = 0;
    }
    // Claims a slot for `id` at `tick`; returns the slot index, *found the result.
    static int Claim(int16_t id, uint32_t tick, int* found = nullptr) {
        g_gameTick = tick;
        int16_t v = id;
        // The argument works both ways: the player id goes in and the slot index comes back in the
        // same variable.
        int r = ClaimPlayerSlot(&v);
        if (found) *found = r;
        return v;
    }
};

TEST_F(PlayerSlotsTest, ResetLeavesEverySlotFreeAndInIndexOrder) {
    g_PlayerSlots[5].playerId = 9;
    g_PlayerSlots[5].flags = 0x41;
    g_PlayerSlots[5].smoking = 1;
    g_PlayerSlots[5].slotIndex = 0;
    ResetPlayerSlots();
    // One call comes from the reset in SetUp, one from the reset above.
    EXPECT_EQ(g_targetClears, 2);
    for (int i = 0; i < kPlayerSlotMax; ++i) {
        const PlayerSlot& s = g_PlayerSlots[i];
        EXPECT_EQ(s.playerId, -1);
        EXPECT_EQ(s.flags, kSlotNoState);
        EXPECT_EQ(s.markings, 0x43CF);
        EXPECT_EQ(s.lastShapeType, -1);
        EXPECT_EQ(s.distanceKey, 0x7FFFFFFF);
        EXPECT_EQ(s.smoking, 0);
        EXPECT_EQ(s.slotIndex, i);
        EXPECT_EQ(g_PlayerSlotList[i], &g_PlayerSlots[i]);
    }
}

// The slot claim table: each row claims (id, tick) in turn from a fresh table and expects the
// slot and whether it was found.
struct ClaimRow {
    const char* what;
    int16_t count;
    int32_t headToHead;
    std::vector<std::pair<int16_t, uint32_t>> claims;
    int expectSlot;   // of the last claim
    int expectFound;  // of the last claim
};

// GoogleTest finds this overload by argument type and prints the row's text in place of its raw
// bytes.
void PrintTo(const ClaimRow& row, std::ostream* os) { *os << row.what; }

class ClaimTable : public PlayerSlotsTest, public ::testing::WithParamInterface<ClaimRow> {};

TEST_P(ClaimTable, LastClaimLandsWhereExpected) {
    const ClaimRow& row = GetParam();
    g_PlayerSlotCount = row.count;
    g_headToHead = row.headToHead;
    int slot = -1, found = -1;
    // Each claim overwrites slot and found, so only the last one is judged.
    for (auto [id, tick] : row.claims) slot = Claim(id, tick, &found);
    EXPECT_EQ(slot, row.expectSlot) << row.what;
    EXPECT_EQ(found, row.expectFound) << row.what;
}

// Test names come from the row index, since GoogleTest does not accept the spaces and punctuation
// of the row texts in a name.
INSTANTIATE_TEST_SUITE_P(
    Claims, ClaimTable,
    ::testing::Values(
        ClaimRow{"first claim takes the first never-updated slot", 42, 0, {{7, 10}}, 0, 0},
        ClaimRow{"a second player takes the next", 42, 0, {{7, 10}, {8, 11}}, 1, 0},
        ClaimRow{"a known player is found again", 42, 0, {{7, 10}, {8, 11}, {7, 12}}, 0, 1},
        ClaimRow{"head to head: any claim is slot 0, found", 42, 1, {{7, 10}, {8, 11}}, 0, 1},
        ClaimRow{"head to head: even the first claim", 86, 1, {{99, 10}}, 0, 1},
        ClaimRow{"count 1: the one slot is reused", 1, 0, {{7, 10}, {8, 11}}, 0, 0}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(PlayerSlotsTest, Count42NeverClaimsFindsOrScansSlot42) {
    g_PlayerSlots[42].playerId = 77;  // a stale record beyond the count
    EXPECT_EQ(FindPlayerSlot(77), -1);
    // 60 new players compete for 42 slots, so the last 18 claims must take over used slots; slots
    // 42 and 43 have to stay as they were.
    for (int16_t id = 0; id < 60; ++id) {
        int slot = Claim(static_cast<int16_t>(100 + id), 2000 + id);
        EXPECT_LT(slot, 42);
    }
    EXPECT_EQ(g_PlayerSlots[42].playerId, 77);
    EXPECT_EQ(g_PlayerSlots[43].playerId, -1);
}

TEST_F(PlayerSlotsTest, LeastRecentlyUpdatedSlotIsTakenOver) {
    g_PlayerSlotCount = 3;
    Claim(1, 10);
    Claim(2, 20);
    Claim(3, 30);
    Claim(1, 40);  // refreshes slot 0
    int found = -1;
    // The slots were last updated at ticks 40, 20 and 30, so index 1 goes.
    EXPECT_EQ(Claim(4, 50, &found), 1);  // slot of player 2 is the oldest
    EXPECT_EQ(found, 0);
    EXPECT_EQ(FindPlayerSlot(2), -1);
    EXPECT_EQ(g_PlayerSlots[1].markings, 0x43CF);
}

TEST_F(PlayerSlotsTest, SmokeSurvives240TicksOfSilenceButNot241) {
    struct Row { uint32_t silence; int32_t smoking; };
    for (Row row : {Row{239, 1}, Row{240, 1}, Row{241, 0}}) {
        // A fresh table for each row; the silence runs from the claim at tick 1000, so smoke is
        // kept at 1240 and gone at 1241.
        ResetPlayerSlots();
        int slot = Claim(5, 1000);
        g_PlayerSlots[slot].smoking = 1;
        int found = -1;
        EXPECT_EQ(Claim(5, 1000 + row.silence, &found), slot);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(g_PlayerSlots[slot].smoking, row.smoking) << "silence " << row.silence;
    }
}

TEST_F(PlayerSlotsTest, TwoNewPlayersInTheTickEverySlotWasUpdatedShareTheLastSlot) {
    g_PlayerSlotCount = 4;
    // With all four slots stamped 500 none is older than the clock, and the claim falls to index
    // 3. Player 10 pushes out player 4, then player 11 pushes out player 10.
    for (int16_t id = 1; id <= 4; ++id) Claim(id, 500);
    int found = -1;
    EXPECT_EQ(Claim(10, 500, &found), 3);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(Claim(11, 500, &found), 3);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(FindPlayerSlot(10), -1);
    EXPECT_EQ(FindPlayerSlot(11), 3);
    EXPECT_EQ(FindPlayerSlot(4), -1);
}

TEST_F(PlayerSlotsTest, NewClaimClearsTheTakenSlotsEventsButFreeKeepsPositionAndType) {
    int slot = Claim(9, 100);
    PlayerSlot& s = g_PlayerSlots[slot];
    s.type = 36;
    s.x = 1234;
    s.smoking = 1;
    s.active = 1;
    s.destroyedTick = 90;
    s.burningUntil = 400;
    s.tagRange = 55;
    // Freeing gives up the id and the event ticks but leaves smoke, position, type and tag range;
    // smoke and puff tick go at the next claim.
    FreePlayerSlot(slot);
    EXPECT_EQ(FindPlayerSlot(9), -1);
    EXPECT_EQ(s.type, 36);
    EXPECT_EQ(s.x, 1234);
    EXPECT_EQ(s.smoking, 1);
    EXPECT_EQ(s.tagRange, 55);
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(s.destroyedTick, 0);
    EXPECT_EQ(s.burningUntil, 0);
    EXPECT_TRUE(s.flags & kSlotNoState);
    EXPECT_EQ(s.distanceKey, 0x7FFFFFFF);
    // The freed slot (lastUpdate 0) is the first one another player takes.
    s.nextPuffTick = 7;
    int found = -1;
    EXPECT_EQ(Claim(12, 200, &found), slot);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(s.smoking, 0);
    EXPECT_EQ(s.nextPuffTick, 0);
    EXPECT_EQ(s.type, 36);
    FreePlayerSlot(-1);   // out of range: nothing
    FreePlayerSlot(86);
}

TEST_F(PlayerSlotsTest, SortPutsNearestFirstAndKeepsEqualKeysInOrder) {
    g_PlayerSlotCount = 5;
    // Equal keys keep index order: 10 at 1 and 4, 50 at 0 and 2, then the largest key at 3.
    const int32_t keys[5] = {50, 10, 50, 0x7FFFFFFF, 10};
    for (int i = 0; i < 5; ++i) g_PlayerSlots[i].distanceKey = keys[i];
    g_PlayerSlots[5].distanceKey = 0;  // beyond the count: not sorted in
    SortPlaneList();
    const int expect[5] = {1, 4, 0, 2, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_PlayerSlotList[i], &g_PlayerSlots[expect[i]]) << i;
    EXPECT_EQ(g_PlayerSlotList[5], &g_PlayerSlots[5]);
}

TEST_F(PlayerSlotsTest, TagLinesRollOverAndReleaseTheFirstMatch) {
    for (TagLine& t : g_TagLines) t = {-1, -1, 0};
    g_TagLines[2].current = 7;
    g_TagLines[5].current = 7;
    ReleasePlayerTag(7, 1);
    EXPECT_EQ(g_TagLines[2].current, -1);
    EXPECT_EQ(g_TagLines[2].previous, -1);
    EXPECT_EQ(g_TagLines[5].current, 7);
    EXPECT_EQ(g_erasedLines, std::vector<int>{2});
    // With 0 as the second argument the erase hook is not called again.
    ReleasePlayerTag(7, 0);
    EXPECT_EQ(g_erasedLines.size(), 1u);
    g_TagLines[1].current = 3;
    BeginTagFrame();
    EXPECT_EQ(g_TagLines[1].previous, 3);
    EXPECT_EQ(g_TagLines[1].current, -1);
}

}  // namespace
