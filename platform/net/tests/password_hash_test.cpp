/*
 * Checks that a stored hash accepts its own password, refuses others, and that malformed stored
 * words are refused.
 */
#include <gtest/gtest.h>

#include "platform/net/password_hash.h"

TEST(PasswordHash, VerifiesOnlyTheSamePasswordAndNeverStoresIt) {
    const std::string stored = net::HashPassword("hunter2");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("hunter2"), std::string::npos);
    EXPECT_TRUE(net::VerifyPassword("hunter2", stored));
    EXPECT_FALSE(net::VerifyPassword("hunter3", stored));
    EXPECT_FALSE(net::VerifyPassword("", stored));
    // Two hashes of one password differ (their salts do).
    EXPECT_NE(net::HashPassword("hunter2"), stored);
    // Among these: another scheme, zero or non-numeric iterations, a salt that is not hex, and a
    // two-byte hash.
    for (const char* broken : {"", "pbkdf2-sha256", "md5:1:00:00", "pbkdf2-sha256:0:00:00", "pbkdf2-sha256:x:00:00",
                               "pbkdf2-sha256:10:zz:00", "pbkdf2-sha256:10:00:0011"})
        EXPECT_FALSE(net::VerifyPassword("hunter2", broken)) << broken;
}
