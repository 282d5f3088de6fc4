#include "shell/AccountFile.h"
#include "shell/LoginCheck.h"

#include "platform/db/Connection.h"
#include "platform/sys/AppPath.h"
#include "platform/sys/PasswordHash.h"
#include "platform/sys/SecretProtect.h"
#include "shared/db/DbConnection.h"
#include "shared/settings/IniDocument.h"
#include "tests/platform/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::SetProgramDirForTesting(m_dir.Path());
        sys::SetSecretKeyPathForTesting(m_dir.File("key/secret.key"));
        ::mkdir(m_dir.File("data").c_str(), 0755);
        std::string hash;
        ASSERT_TRUE(sys::HashPassword("roded", hash));
        ASSERT_EQ(m_db.Open(dbtest::MakeDatabase(m_dir, dbtest::SchemaScript())), 1) << m_db.m_strError;
        // Rows through the connection: its SQL text is in the program's encoding.
        for (const std::string& sql : {
                 "INSERT INTO UserData(KeyId, UserName, UserPass, Privilege) VALUES (1, 'roded', '" + hash + "', '')",
                 std::string("INSERT INTO UserData(KeyId, UserName, UserPass, Privilege) VALUES (2, 'zhang', 'Pw1', '添加订单,发放工资')"),
                 std::string("INSERT INTO UserData(KeyId, UserName, UserPass, Privilege) VALUES (3, 'nopass', NULL, NULL)"),
                 std::string("INSERT INTO UserData(KeyId, UserName, UserPass, Privilege) VALUES (4, 'OBrien', 'x', '发放')") })
            ASSERT_EQ(m_db.Execute(sql), 1) << m_db.m_strError;
    }
    void TearDown() override
    {
        sys::SetProgramDirForTesting("");
        sys::SetSecretKeyPathForTesting("");
    }
    testsupport::TempDir m_dir;
    CDbConnection m_db;
};

} // namespace

TEST_F(LoginTest, CheckTable)
{
    struct Case
    {
        const char* typed;
        const char* password;
        LoginResult::Code code;
        const char* message;
        const char* sessionName;
        const char* privilege;
    };
    const Case cases[] = {
        { "nobody", "x", LoginResult::NoSuchUser, "无效的用户名", "", "" },
        { "", "", LoginResult::NoSuchUser, "无效的用户名", "", "" },
        { "roded", "Roded", LoginResult::WrongPassword, "密码错误", "", "" },
        { "roded", "", LoginResult::WrongPassword, "密码错误", "", "" },
        { "roded", "roded", LoginResult::Ok, "", "roded", "" },
        // The lookup follows the database's text comparison; the session keeps the stored name.
        { "RODED", "roded", LoginResult::Ok, "", "roded", "" },
        { "zhang", "pw1", LoginResult::WrongPassword, "密码错误", "", "" },
        { "zhang", "Pw1", LoginResult::Ok, "", "zhang", "添加订单,发放工资" },
        { "nopass", "", LoginResult::Ok, "", "nopass", "" },
        { "nopass", "x", LoginResult::WrongPassword, "密码错误", "", "" },
        { "O'Brien", "x", LoginResult::Ok, "", "OBrien", "发放" },
        { "' or ''='", "x", LoginResult::NoSuchUser, "无效的用户名", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + "/" + c.password);
        LoginResult r = CheckLogin(&m_db, c.typed, c.password);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.userName, c.sessionName);
        EXPECT_EQ(r.privilege, c.privilege);
    }
}

TEST_F(LoginTest, QueryFailureShowsErrorAndSql)
{
    ASSERT_EQ(m_db.Execute("drop table UserData"), 1);
    LoginResult r = CheckLogin(&m_db, "roded", "roded");
    EXPECT_EQ(r.code, LoginResult::QueryFailed);
    EXPECT_NE(r.message.find("\r\nSelect * from UserData where UserName='roded'"), std::string::npos) << r.message;
}

TEST_F(LoginTest, AccountFileAfterEachLogin)
{
    // Remembered: stored protected, read back only with SavePass 1.
    ASSERT_EQ(SaveAccountSettings("zhang", "Pw1", true, "添加订单"), 1);
    CIniDocument doc;
    ASSERT_EQ(doc.Load(AccountFilePath()), 1);
    EXPECT_STREQ(doc.GetString(".", "UserName"), "zhang");
    EXPECT_TRUE(sys::IsProtectedSecret(doc.GetString(".", "UserPass")));
    EXPECT_STREQ(doc.GetString(".", "SavePass"), "1");
    EXPECT_STREQ(doc.GetString(".", "Privilege"), "添加订单");
    struct stat st {};
    ASSERT_EQ(::stat(m_dir.File("data/account.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "a file that may hold a secret is private";
    AccountSettings shown = LoadAccountSettings();
    EXPECT_EQ(shown.userName, "zhang");
    EXPECT_EQ(shown.password, "Pw1");
    EXPECT_EQ(shown.savePass, 1);

    // Unticked: the remembered password is erased, also for the next user.
    ASSERT_EQ(SaveAccountSettings("roded", "roded", false, ""), 1);
    doc.Clear();
    ASSERT_EQ(doc.Load(AccountFilePath()), 1);
    EXPECT_STREQ(doc.GetString(".", "UserName"), "roded");
    EXPECT_STREQ(doc.GetString(".", "UserPass"), "");
    EXPECT_STREQ(doc.GetString(".", "SavePass"), "0");
    shown = LoadAccountSettings();
    EXPECT_EQ(shown.password, "");
    EXPECT_EQ(shown.savePass, 0);
}

TEST_F(LoginTest, AccountFileLegacyAndMissing)
{
    AccountSettings none = LoadAccountSettings();
    EXPECT_EQ(none.userName, "");
    EXPECT_EQ(none.savePass, 0);

    // An older file with a clear password: read as it stands, but only with SavePass 1.
    testsupport::WriteFileBytes(m_dir.File("data/account.ini"), "[.]\r\nUserName=zhang\r\nUserPass=Pw1\r\nSavePass=1\r\n");
    EXPECT_EQ(LoadAccountSettings().password, "Pw1");
    testsupport::WriteFileBytes(m_dir.File("data/account.ini"), "[.]\r\nUserName=zhang\r\nUserPass=Pw1\r\nSavePass=0\r\n");
    EXPECT_EQ(LoadAccountSettings().password, "");
}
