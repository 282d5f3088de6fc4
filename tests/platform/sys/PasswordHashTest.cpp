/*
 * Checks that a stored hash accepts only the exact password it was made from, and that a stored
 * value that is no hash is compared as clear text, whole and case-sensitive.
 */
#include "platform/sys/PasswordHash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, HashesVerifyAndSaltDiffers)
{
    std::string a, b;
    ASSERT_TRUE(sys::HashPassword("roded", a));
    ASSERT_TRUE(sys::HashPassword("roded", b));
    EXPECT_EQ(a.rfind("$argon2id$", 0), 0u);
    // Both hashes come from the same password, so only a salt that differs per call can make them
    // unequal.
    EXPECT_NE(a, b);
    EXPECT_TRUE(sys::IsPasswordHash(a));
    EXPECT_TRUE(sys::VerifyPassword(a, "roded"));
    EXPECT_TRUE(sys::VerifyPassword(b, "roded"));
    EXPECT_FALSE(sys::VerifyPassword(a, "Roded"));
    EXPECT_FALSE(sys::VerifyPassword(a, ""));

    std::string gbk;
    ASSERT_TRUE(sys::HashPassword("密码123", gbk));
    EXPECT_TRUE(sys::VerifyPassword(gbk, "密码123"));
    EXPECT_FALSE(sys::VerifyPassword(gbk, "密码12"));
    // The hash prefix alone is not enough: a malformed remainder verifies as false.
    EXPECT_FALSE(sys::VerifyPassword("$argon2id$broken", "x"));
}

TEST(PasswordHash, LegacyClearValuesCompareWhole)
{
    EXPECT_FALSE(sys::IsPasswordHash("roded"));
    EXPECT_TRUE(sys::VerifyPassword("roded", "roded"));
    EXPECT_FALSE(sys::VerifyPassword("roded", "rodeD"));
    EXPECT_FALSE(sys::VerifyPassword("roded", "rode"));
    EXPECT_FALSE(sys::VerifyPassword("roded", "roded "));
    EXPECT_TRUE(sys::VerifyPassword("", ""));
    EXPECT_FALSE(sys::VerifyPassword("", "x"));
}
