// The name table, the file list and the sample cache.
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Checks how sounds are found by name and how sample data enters and leaves the cache under a byte
// budget. Loading fills the cache as far as the budget goes; a later play of an absent sample
// throws out others, chosen by age and only while their playCount is zero. The tests set ages
// directly in g_lib.sounds after loading and before the play that forces the choice.
class CacheTest : public LibraryTest {};

TEST(NameHash, MixesTheFourBytes) {
    EXPECT_EQ(nameHash("ABCD"), 2);
    EXPECT_EQ(nameHash("\0\0\0\0"), 0);
    EXPECT_EQ(nameHash("\x01\0\0\0"), 2);
    // A zero first byte does not end the name: all four bytes are hashed, so the 0x0F behind it
    // still counts.
    EXPECT_EQ(nameHash("\0\x0F\0\0"), 15);
}

TEST(SizeClass, CountsOctalDigits) {
    // The pairs sit on the edges of a digit count: 63 is octal 77, two digits, and 64 is octal
    // 100, three. 32768 and 262143 are octal 100000 and 777777, the smallest and largest of six
    // digits. Size 0 has class 0.
    const std::pair<uint32_t, uint16_t> cases[] = {{0, 0}, {1, 1}, {7, 1}, {8, 2}, {63, 2}, {64, 3}, {32768, 6}, {262143, 6}};
    for (const auto& [size, digits] : cases) {
        EXPECT_EQ(sizeClass(size), digits) << size;
    }
}

TEST_F(CacheTest, WithABudgetSamplesAreReadWhileTheTotalStaysBelowIt) {
    ASSERT_NE(Start(1000), 0u);
    // 400, 400 and 400 bytes: the third would reach 1200.
    void* file = Load({Sample("AAAA", testsupport::Level(1, 200)), Sample("BBBB", testsupport::Level(2, 200)),
                       Sample("CCCC", testsupport::Level(3, 200))});
    ASSERT_NE(file, nullptr);
    EXPECT_NE(g_lib.sounds[0]->data, nullptr);
    EXPECT_NE(g_lib.sounds[1]->data, nullptr);
    EXPECT_EQ(g_lib.sounds[2]->data, nullptr);
    EXPECT_EQ(g_lib.cacheUsed, 800u);

    // Playing the third throws out the sample of the lowest age, the first.
    g_lib.sounds[1]->age = 5;
    const long code = Play("CCCC");
    ASSERT_NE(code, 0);
    EXPECT_EQ(g_lib.sounds[0]->data, nullptr);
    EXPECT_NE(g_lib.sounds[1]->data, nullptr);
    EXPECT_NE(g_lib.sounds[2]->data, nullptr);
    EXPECT_EQ(g_lib.cacheUsed, 800u);
    // The loaded sample aged: largest class 3 - its class 3 + age 0 + 1.
    EXPECT_EQ(g_lib.sounds[2]->age, 1);
    EXPECT_EQ(Left(1)[0], 3);
}

TEST_F(CacheTest, AgesAboveTheLimitAreHalvedEverywhere) {
    // A budget of 500 holds only one of the two 400-byte samples, so BBBB is still absent when it
    // is played.
    ASSERT_NE(Start(500), 0u);
    void* file = Load({Sample("AAAA", testsupport::Level(1, 200)), Sample("BBBB", testsupport::Level(2, 200))});
    ASSERT_NE(file, nullptr);
    g_lib.sounds[0]->age = 100;
    g_lib.sounds[1]->age = 127;
    ASSERT_NE(Play("BBBB"), 0);  // needs AAAA's room: 127 + 1 = 128 halves every age
    EXPECT_EQ(g_lib.sounds[1]->age, 64);
    EXPECT_EQ(g_lib.sounds[0]->data, nullptr);
    // The age belongs to the master record, not to its data: AAAA has lost its block, yet its 100
    // is halved to 50 with the rest.
    EXPECT_EQ(g_lib.sounds[0]->age, 50);
}

TEST_F(CacheTest, PlayingSamplesAreNeverThrownOut) {
    ASSERT_NE(Start(500), 0u);
    // The loop bit keeps the copy sounding, so AAAA's playCount stays 1 and the cache finds
    // nothing it may throw out for BBBB.
    auto looping = Sample("AAAA", testsupport::Level(1, 200), 0x80 | 10);
    void* file = Load({looping, Sample("BBBB", testsupport::Level(2, 200))});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("AAAA"), 0);
    EXPECT_EQ(g_lib.sounds[0]->playCount, 1);
    EXPECT_EQ(Play("BBBB"), 0);
    EXPECT_TRUE(Logged("loadIntoCache: Could not reduce cache."));
    EXPECT_EQ(Left(1)[0], 1);
}

TEST_F(CacheTest, ASampleLargerThanTheBudgetNeverPlays) {
    ASSERT_NE(Start(100), 0u);
    // 100 samples of two bytes are 200 bytes, twice the whole budget, so emptying the cache could
    // not help.
    void* file = Load({Sample("BIG ", testsupport::Level(1, 100))});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Play("BIG "), 0);
    EXPECT_TRUE(Logged("loadIntoCache: sound too big, increase cacheSize!"));
    EXPECT_EQ(Play("BIG "), 0);
}

TEST_F(CacheTest, CompressedSamplesCostTheirDecodedSize) {
    ASSERT_NE(Start(100000), 0u);
    void* file = Load({testsupport::AdpcmSound("ADPC", testsupport::Level(700, 3000), 1, 2)});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(g_lib.cacheUsed, 0u);
    ASSERT_NE(Play("ADPC"), 0);
    // 3000 mono samples decode to 6000 bytes of 16-bit PCM; the charge follows that size, not the
    // stored one.
    EXPECT_EQ(g_lib.cacheUsed, 6000u);
    Snd* r = g_lib.sounds[0];
    // 4000 frames run past the 3000 of the sound, so no copy is playing from the block when it is
    // freed.
    clock_.Step(4000);
    dataFree(r);
    EXPECT_EQ(g_lib.cacheUsed, 0u);
}

TEST_F(CacheTest, FreeingTheFirstFileRenumbersTheSecond) {
    ASSERT_NE(Start(), 0u);
    void* first = Load({Sample("AAAA", {1}), Sample("SAME", {2})}, "first.qtb");
    void* second = Load({Sample("SAME", {3}), Sample("DDDD", {4})}, "second.qtb");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A null file finds the one loaded last; a file's handle finds its own.
    EXPECT_EQ(getNameSnd("SAME", nullptr, 0), g_lib.sounds[2]);
    EXPECT_EQ(getNameSnd("SAME", static_cast<QTBinfo*>(first), 0), g_lib.sounds[1]);

    // Started before the first file goes, so a playing copy holds the old index 3 of DDDD while
    // the masters move down.
    const long playing = Play("DDDD", second);
    ASSERT_NE(playing, 0);
    QELT_freeQTB(first);
    // The first file's two records leave, so the second file's move from 2 and 3 to 0 and 1.
    EXPECT_EQ(g_lib.soundCount, 2);
    EXPECT_EQ(static_cast<QTBinfo*>(second)->firstIndex, 0);
    EXPECT_EQ(g_lib.sounds[0]->soundIndex, 0);
    EXPECT_EQ(NameValue(g_lib.sounds[1]->name), NameValue("DDDD"));
    EXPECT_EQ(getNameSnd("SAME", static_cast<QTBinfo*>(second), 0), g_lib.sounds[0]);
    EXPECT_EQ(getNameSnd("AAAA", nullptr, 0), nullptr);
    // The playing copy follows its master: its end still finds it.
    EXPECT_EQ(g_lib.sounds[1]->playCount, 1);
    clock_.Step(10);
    EXPECT_EQ(g_lib.sounds[1]->playCount, 0);
    EXPECT_EQ(QELT_status(playing), QELT_STATUS_FREE);
    // The freed file's handle is refused from now on.
    EXPECT_EQ(Play("AAAA", first), 0);
}

TEST_F(CacheTest, WithoutABudgetACompressedSampleIsReadAtItsFirstPlay) {
    ASSERT_NE(Start(0), 0u);
    void* file = Load({testsupport::AdpcmSound("ADPC", testsupport::Level(700, 100), 1, 2)});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("ADPC"), 0);
    // A budget of 0 does not stop the accounting: 100 samples of two bytes are still counted.
    EXPECT_EQ(g_lib.cacheUsed, 200u);
}

}  // namespace
}  // namespace quelto::testing
