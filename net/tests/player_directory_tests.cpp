// The player directory: entries kept sorted by id, replaced by id, refused when full, and
// unknown ids answered by a placeholder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/player_directory.h"

namespace {

PlayerDirEntry Entry(int16_t id, const char* cpid) {
    PlayerDirEntry e;
    e.playerId = id;
    e.value1 = id * 10;
    snprintf(e.cpid, sizeof e.cpid, "%s", cpid);
    snprintf(e.handle, sizeof e.handle, "handle %s", cpid);
    return e;
}

std::vector<int> Ids() {
    std::vector<int> ids;
    PlayerDirEntry r;
    for (int ok = PDIR_GetFirst(&r); ok; ok = PDIR_GetNext(&r)) ids.push_back(r.playerId);
    return ids;
}

struct PlayerDirectoryTest : ::testing::Test {
    void TearDown() override { PDIR_Init(0); }
};

}  // namespace

TEST_F(PlayerDirectoryTest, NotInitialisedRefusesEverything) {
    PDIR_Init(0);
    EXPECT_EQ(PDIR_Add(Entry(1, "ONE")), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirNotReady);
    EXPECT_EQ(PDIR_Remove(1), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirNotReady);
    EXPECT_EQ(PDIR_GetLastError(), kPdirOk);  // reading the code clears it
    PlayerDirEntry r;
    EXPECT_EQ(PDIR_GetFirst(&r), 0);
    EXPECT_EQ(PDIR_Init(-5), 1);
    EXPECT_EQ(PDIR_GetCapacity(), 0);
}

TEST_F(PlayerDirectoryTest, AddReplaceRemoveAndFull) {
    ASSERT_EQ(PDIR_Init(3), 1);
    EXPECT_EQ(PDIR_Add(Entry(30, "C")), 1);
    EXPECT_EQ(PDIR_Add(Entry(-2, "A")), 1);
    EXPECT_EQ(PDIR_Add(Entry(7, "B")), 1);
    EXPECT_EQ(Ids(), (std::vector<int>{-2, 7, 30}));
    // Full: a new id is refused, a known one replaced.
    EXPECT_EQ(PDIR_Add(Entry(8, "X")), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirFull);
    EXPECT_EQ(PDIR_Add(Entry(7, "BB")), 1);
    EXPECT_EQ(PDIR_GetLastError(), kPdirReplaced);
    char cpid[6];
    EXPECT_EQ(PDIR_GetCPID(7, cpid), 1);
    EXPECT_STREQ(cpid, "BB");
    // Removing frees the entry for the next id; update only touches a known id.
    EXPECT_EQ(PDIR_Remove(-2), 1);
    EXPECT_EQ(PDIR_Remove(-2), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirNotFound);
    EXPECT_EQ(PDIR_Update(Entry(8, "Y")), 0);
    EXPECT_EQ(PDIR_Add(Entry(8, "Y")), 1);
    EXPECT_EQ(Ids(), (std::vector<int>{7, 8, 30}));
    EXPECT_EQ(PDIR_Update(Entry(30, "Z")), 1);
    EXPECT_EQ(PDIR_GetCount(), 3);
    EXPECT_EQ(PDIR_Clear(), 1);
    EXPECT_EQ(PDIR_GetCount(), 0);
    EXPECT_EQ(PDIR_Add(Entry(1, "N")), 1);
}

TEST_F(PlayerDirectoryTest, UnknownIdsGetAPlaceholder) {
    ASSERT_EQ(PDIR_Init(4), 1);
    PDIR_Add(Entry(5, "FIVE"));
    const PlayerDirEntry* e = nullptr;
    EXPECT_EQ(PDIR_GetEntry(5, &e), 1);
    EXPECT_STREQ(e->handle, "handle FIVE");
    EXPECT_EQ(e->value1, 50);
    EXPECT_EQ(PDIR_GetEntry(12345, &e), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirNotFound);
    EXPECT_STREQ(e->cpid, "12345");
    EXPECT_STREQ(e->handle, "Unknown User");
    EXPECT_STREQ(e->label, "12345");
    char cpid[kPdirCpidTextSize];
    EXPECT_EQ(PDIR_GetCPID(-1, cpid), 0);
    EXPECT_STREQ(cpid, "-1");
    EXPECT_EQ(PDIR_GetCPID(-32768, cpid), 0);
    EXPECT_STREQ(cpid, "-32768");  // a negative id fits whole
}

// An iteration ends at the last entry, and any addition or removal ends it early.
TEST_F(PlayerDirectoryTest, IterationEnds) {
    ASSERT_EQ(PDIR_Init(4), 1);
    PlayerDirEntry r;
    EXPECT_EQ(PDIR_GetFirst(&r), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirEnd);
    PDIR_Add(Entry(1, "A"));
    PDIR_Add(Entry(2, "B"));
    EXPECT_EQ(PDIR_GetFirst(&r), 1);
    EXPECT_STREQ(r.cpid, "A");
    PDIR_Add(Entry(3, "C"));
    EXPECT_EQ(PDIR_GetNext(&r), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirNoIteration);
    EXPECT_EQ(PDIR_GetFirst(&r), 1);
    EXPECT_EQ(PDIR_GetNext(&r), 1);
    EXPECT_EQ(PDIR_GetNext(&r), 1);
    EXPECT_EQ(PDIR_GetNext(&r), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirEnd);
    EXPECT_EQ(PDIR_GetNext(&r), 0);
    EXPECT_EQ(PDIR_GetLastError(), kPdirNoIteration);
}
