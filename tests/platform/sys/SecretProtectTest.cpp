#include "platform/sys/SecretProtect.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class SecretProtectTest : public ::testing::Test
{
protected:
    void SetUp() override { sys::SetSecretKeyPathForTesting(m_dir.File("cfg/Quorvel/Brindo/secret.key")); }
    void TearDown() override { sys::SetSecretKeyPathForTesting(""); }
    testsupport::TempDir m_dir;
};

TEST_F(SecretProtectTest, RoundTripsWithPrivateKeyAndNoClearText)
{
    for (std::string secret : { std::string(), std::string("roded"), std::string("\xC3\xDC\xC2\xEB pass") }) {
        std::string stored;
        ASSERT_TRUE(sys::ProtectSecret(secret, stored));
        EXPECT_EQ(stored.rfind("prot1:", 0), 0u);
        if (!secret.empty()) {
            EXPECT_EQ(stored.find(secret), std::string::npos);
        }
        std::string back;
        ASSERT_TRUE(sys::UnprotectSecret(stored, back));
        EXPECT_EQ(back, secret);
    }
    struct stat st {};
    ASSERT_EQ(::stat(sys::SecretKeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SecretProtectTest, LegacyClearValueIsReadAsItStands)
{
    std::string back;
    ASSERT_TRUE(sys::UnprotectSecret("plain", back));
    EXPECT_EQ(back, "plain");
}

TEST_F(SecretProtectTest, TamperedOrForeignValuesAreRefused)
{
    std::string stored;
    ASSERT_TRUE(sys::ProtectSecret("secret", stored));
    std::string tampered = stored;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    std::string back = "unchanged";
    EXPECT_FALSE(sys::UnprotectSecret(tampered, back));
    EXPECT_FALSE(sys::UnprotectSecret("prot1:!!notbase64", back));
    EXPECT_FALSE(sys::UnprotectSecret("prot1:", back));

    // Another user's key cannot open it.
    sys::SetSecretKeyPathForTesting(m_dir.File("other/secret.key"));
    std::string dummy;
    ASSERT_TRUE(sys::ProtectSecret("x", dummy));
    EXPECT_FALSE(sys::UnprotectSecret(stored, back));
    EXPECT_EQ(back, "unchanged");
}

TEST_F(SecretProtectTest, KeyReadableByOthersIsNotUsed)
{
    std::string stored;
    ASSERT_TRUE(sys::ProtectSecret("secret", stored));
    ASSERT_EQ(::chmod(sys::SecretKeyPath().c_str(), 0644), 0);
    std::string back;
    EXPECT_FALSE(sys::UnprotectSecret(stored, back));
    EXPECT_FALSE(sys::ProtectSecret("again", stored));
}

} // namespace
