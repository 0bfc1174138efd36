/*
 * Checks a checked allocator by swapping the two allocation functions beneath it and watching the
 * returned block, the reserve flag and the message text. That state is global, so the fixture
 * resets it around its tests and takes its own functions out again. Functions that return null
 * stand for exhausted memory: a first failure gives null and a message line, a second ends the
 * process and is therefore run in a child process.
 */
#include "core/checked_alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Shows up as the second number in the failure message, as in (7, 42); a null source gives 0
// there.
int32_t g_errorNumber = 42;
int32_t* ErrorSource() { return &g_errorNumber; }

class MallocCheckTest : public ::testing::Test {
protected:
    void SetUp() override { core::ResetMallocCheck(); }
    void TearDown() override {
        core::SetMallocCheckAllocator({}, {});
        core::ResetMallocCheck();
    }
    static void RunOutOfMemory() {
        core::SetMallocCheckAllocator([](size_t, size_t) -> void* { return nullptr; },
                                      [](size_t) -> void* { return nullptr; });
    }
};

TEST_F(MallocCheckTest, ReturnsZeroFilledMemory) {
    auto* block = static_cast<unsigned char*>(MallocCheck(1000, 1, ErrorSource));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 0) << i;
    FreeCheck(block);
    FreeCheck(nullptr);
    EXPECT_TRUE(core::HasMallocReserve());
    EXPECT_STREQ(MallocCheckMessage(), "");
}

TEST_F(MallocCheckTest, FallsBackToPlainAllocationAndZeroesIt) {
    core::SetMallocCheckAllocator([](size_t, size_t) -> void* { return nullptr; },
                                  [](size_t size) -> void* {
                                      void* p = std::malloc(size);
                                      // The fill makes this block visibly dirty, so zeros in it
                                      // can only come from MallocCheck itself.
                                      std::memset(p, 0xAB, size);
                                      return p;
                                  });
    auto* block = static_cast<unsigned char*>(MallocCheck(64, 1, ErrorSource));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0) << i;
    FreeCheck(block);
    EXPECT_TRUE(core::HasMallocReserve());
}

TEST_F(MallocCheckTest, SizeOfZeroOrLessReturnsNullWithoutTouchingTheReserve) {
    // One good allocation comes first, so that the reserve is there before memory runs out.
    FreeCheck(MallocCheck(8, 0, ErrorSource));
    ASSERT_TRUE(core::HasMallocReserve());
    RunOutOfMemory();
    EXPECT_EQ(MallocCheck(0, 0, ErrorSource), nullptr);
    EXPECT_EQ(MallocCheck(-5, 0, ErrorSource), nullptr);
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(MallocCheck(-2147483647 - 1, 0, nullptr), nullptr);
    EXPECT_TRUE(core::HasMallocReserve());
    EXPECT_STREQ(MallocCheckMessage(), "");
}

TEST_F(MallocCheckTest, FirstFailureCostsTheReserveAndLeavesALine) {
    FreeCheck(MallocCheck(8, 0, ErrorSource));
    RunOutOfMemory();
    EXPECT_EQ(MallocCheck(100, 7, ErrorSource), nullptr);
    EXPECT_FALSE(core::HasMallocReserve());
    EXPECT_EQ(std::string(MallocCheckMessage()), "MallocCheck failed on allocation of 100 (7, 42)\n");
}

TEST_F(MallocCheckTest, SecondFailureEndsTheProgram) {
    // Only exit code 1 passes; 3, 4 and 5 tell which step went wrong.
    EXPECT_EXIT(
        {
            RunOutOfMemory();
            if (MallocCheck(100, 7, ErrorSource) != nullptr) std::exit(3);
            if (core::HasMallocReserve()) std::exit(4);
            MallocCheck(200, 8, nullptr);
            std::exit(5);  // not reached
        },
        ::testing::ExitedWithCode(1), "MallocCheck failed on allocation of 200 \\(8, 0\\)");
}

TEST(MemorySize, IsFixed) { EXPECT_EQ(GetMemorySize(), 16000000); }

}  // namespace
