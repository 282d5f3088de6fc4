/*
 * Protects secrets with a key file, reads them back, and checks when the key must be refused. A
 * protected value carries the prot1: prefix, and a value without it is returned as it stands. The
 * key path is shared by the whole process, so the tests redirect it before calling anything that
 * could create or read a key. The later tests change the modes, the owner or the environment
 * around that path and expect failure, or a different default path.
 */
#include "platform/sys/SecretProtect.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test its own key path in a fresh temporary folder. TearDown sets the path again while
// m_dir still exists, as members are destroyed only after it.
class SecretProtectTest : public ::testing::Test
{
protected:
    void SetUp() override { sys::SetSecretKeyPathForTesting(m_dir.File("cfg/Quorvel/Brindo/secret.key")); }
    void TearDown() override { sys::SetSecretKeyPathForTesting(""); }
    testsupport::TempDir m_dir;
};

TEST_F(SecretProtectTest, RoundTripsWithPrivateKeyAndNoClearText)
{
    // The last secret starts with bytes that are not valid UTF-8, so the round trip must keep
    // bytes, not text.
    for (std::string secret : { std::string(), std::string("roded"), std::string("\xC3\xDC\xC2\xEB pass") }) {
        std::string stored;
        ASSERT_TRUE(sys::ProtectSecret(secret, stored));
        EXPECT_EQ(stored.rfind("prot1:", 0), 0u);
        // find("") returns 0 on every string, so the empty secret would fail this check.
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
    // Always yields a different character: 'A' becomes 'B', anything else becomes 'A'.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    std::string back = "unchanged";
    EXPECT_FALSE(sys::UnprotectSecret(tampered, back));
    EXPECT_FALSE(sys::UnprotectSecret("prot1:!!notbase64", back));
    EXPECT_FALSE(sys::UnprotectSecret("prot1:", back));

    // Another user's key cannot open it.
    sys::SetSecretKeyPathForTesting(m_dir.File("other/secret.key"));
    std::string dummy;
    // Creates a key at the new path, so the next call fails on a different key and not on an
    // absent one.
    ASSERT_TRUE(sys::ProtectSecret("x", dummy));
    EXPECT_FALSE(sys::UnprotectSecret(stored, back));
    // None of the four failed calls wrote to the output.
    EXPECT_EQ(back, "unchanged");
}

TEST_F(SecretProtectTest, KeyReadableByOthersIsNotUsed)
{
    std::string stored;
    ASSERT_TRUE(sys::ProtectSecret("secret", stored));
    ASSERT_EQ(::chmod(sys::SecretKeyPath().c_str(), 0644), 0);
    std::string back;
    EXPECT_FALSE(sys::UnprotectSecret(stored, back));
    // Protecting fails as well: the exposed key is neither used nor silently replaced.
    EXPECT_FALSE(sys::ProtectSecret("again", stored));
}

TEST(SecretKeyPathTest, WithoutHomeTheAccountsHomeIsUsedNeverTmp)
{
    sys::SetSecretKeyPathForTesting("");
    testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    testsupport::ScopedEnv home("HOME", nullptr);
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(sys::SecretKeyPath(), std::string(account->pw_dir) + "/.config/Quorvel/Brindo/secret.key");
    // A relative HOME counts as unset, so the path does not depend on the working directory.
    testsupport::ScopedEnv relative("HOME", "relative/home");
    EXPECT_EQ(sys::SecretKeyPath(), std::string(account->pw_dir) + "/.config/Quorvel/Brindo/secret.key");
    testsupport::ScopedEnv set("HOME", "/home/someone");
    EXPECT_EQ(sys::SecretKeyPath(), "/home/someone/.config/Quorvel/Brindo/secret.key");
}

TEST_F(SecretProtectTest, AKeyFolderOthersMayWriteOrOwnIsRefused)
{
    std::string stored;
    ASSERT_TRUE(sys::ProtectSecret("secret", stored));
    const std::string folder = m_dir.File("cfg/Quorvel/Brindo");
    std::string back;
    std::string error;
    // Each mode lets someone besides the owner write: 0777 group and others, 0775 the group only,
    // 0703 others only.
    for (mode_t mode : {0777, 0775, 0703}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        EXPECT_FALSE(sys::ProtectSecret("again", back, &error));
        EXPECT_NE(error.find("other users may write"), std::string::npos) << error;
        EXPECT_NE(error.find(folder), std::string::npos) << error;
        EXPECT_FALSE(sys::UnprotectSecret(stored, back));
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0); // readable by others is fine: the key file is not
    ASSERT_TRUE(sys::UnprotectSecret(stored, back));
    EXPECT_EQ(back, "secret");

    // A folder of another user: as root hand ours away, otherwise use a system folder.
    std::string foreign = m_dir.File("foreign");
    // Root owns /usr/share on a usual system, so it would not be foreign to root, while an
    // ordinary user cannot give a folder away.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    } else {
        foreign = "/usr/share";
    }
    sys::SetSecretKeyPathForTesting(foreign + "/secret.key");
    EXPECT_FALSE(sys::ProtectSecret("again", back, &error));
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
    EXPECT_FALSE(testsupport::FileExists(foreign + "/secret.key"));
}

} // namespace
