/*
 * Runs the login code against a database built afresh for each test. SetUp redirects the program
 * directory and the secret key into a temporary directory and inserts four users. The tests then
 * go from the inside out: the check itself, the account file that remembers the last user, and the
 * dialog that joins both and sets the rights text. Dialogs and message boxes are answered by
 * hooks, so nothing waits for a user. The rights text, the trace log and the path overrides belong
 * to the process, so tests put them back.
 */
#include "shell/AccountFile.h"
#include "shell/LoginCheck.h"

#include "platform/db/Connection.h"
#include "platform/sys/AppPath.h"
#include "platform/sys/PasswordHash.h"
#include "platform/sys/SecretProtect.h"
#include "shared/db/DbConnection.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TraceLog.h"
#include "tests/platform/db/DbTestUtil.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <sys/stat.h>

namespace {

// The four rows cover the stored forms of a password: a hash, clear text and NULL. The row OBrien,
// stored without an apostrophe, is there for names typed with one.
class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::SetProgramDirForTesting(m_dir.Path());
        // The key sits in the temporary directory too, so passwords protected by a test are tied
        // to this fixture and not to a key of the person running it.
        sys::SetSecretKeyPathForTesting(m_dir.File("key/secret.key"));
        ::mkdir(m_dir.File("data").c_str(), 0755);
        // Hashing is slow on purpose; one hash serves every test of the run.
        static const std::string hash = [] {
            std::string h;
            sys::HashPassword("roded", h);
            return h;
        }();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // overrides above are taken back either way.
        ASSERT_FALSE(hash.empty());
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
        // These settings outlive the fixture object, so they are reset before m_dir is destroyed;
        // otherwise later tests would work with paths into a directory of this one.
        sys::SetProgramDirForTesting("");
        sys::SetSecretKeyPathForTesting("");
    }
    // Declared before m_db and therefore destroyed after it: the connection goes first, then the
    // directory its database was made in.
    testsupport::TempDir m_dir;
    CDbConnection m_db;
};

} // namespace

// Each row calls CheckLogin once and compares all four fields of the result. A refusal must leave
// name and rights empty, so a caller cannot pick up data of a user who was not let in.
TEST_F(LoginTest, CheckTable)
{
    struct Case
    {
        const char* typed;
        const char* password;
        LoginResult::Code code;
        const char* message;
        // The name as the table stores it, which can differ from the typed one: RODED gives roded,
        // and O'Brien gives OBrien.
        const char* sessionName;
        const char* privilege;
    };
    // Passwords are case-sensitive in both stored forms: Roded fails against the hash and pw1
    // fails against the clear Pw1. A NULL password matches only an empty entry. The last row shows
    // that quotes in a typed name stay data and do not change the condition of the query.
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

// A failed lookup says why in Chinese; the statement and the engine's words go to the trace.
TEST_F(LoginTest, QueryFailureSaysWhyAndTracesTheStatement)
{
    // The trace log is one global object, so its path is kept here and restored at the end. Close
    // comes before each SetPath so that no file stays open under the former path.
    const std::string oldTrace = theTraceLog.GetPath();
    theTraceLog.Close();
    theTraceLog.SetPath(m_dir.File("trace.log"));
    struct Case
    {
        const char* name;
        std::string connect; // empty: the fixture's database, its table dropped
        const char* message;
    };
    testsupport::TempDir serverDir;
    // The null test comes first because building a std::string from a null pointer is undefined.
    const bool onServer = std::getenv("BRINDO_TEST_ENGINE") && std::string(std::getenv("BRINDO_TEST_ENGINE")) == "postgresql";
    std::vector<Case> cases = { { "no table", "", "数据库未能完成这项操作（详细情况已记入 trace.log）。" } };
    // The server's run also logs in while the server is down.
    if (onServer)
        cases.push_back({ "server down", dbtest::MakeEngineDatabase(dbtest::Engine::Server, serverDir, dbtest::SchemaScript(), "login"),
                          "无法连接数据库服务器，请检查网络，并确认数据库服务器已经启动。" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDbConnection server;
        CDbConnection* db = &m_db;
        std::string error;
        if (c.connect.empty()) {
            // The connection stays open and only the table is gone, so the failure arises in the
            // lookup statement itself.
            ASSERT_EQ(m_db.Execute("drop table UserData"), 1);
        } else {
            // The connection is opened while the server still runs and the server is stopped
            // afterwards. That way the login meets a lost server, not a connection that never
            // opened.
            ASSERT_EQ(server.Open(c.connect), 1) << server.m_strError;
            ASSERT_TRUE(PgServer::Shared()->Stop(error)) << error;
            db = &server;
        }
        LoginResult r = CheckLogin(db, "roded", "roded");
        if (!c.connect.empty()) {
            // Restarted before the result is examined, because the shared server is also used by
            // other tests.
            ASSERT_TRUE(PgServer::Shared()->StartAgain(error)) << error;
        }
        EXPECT_EQ(r.code, LoginResult::QueryFailed);
        EXPECT_EQ(r.message, c.message);
        // The user sees only the Chinese text, so the trace must hold the complete statement,
        // ended by CR LF, for whoever looks into the failure.
        EXPECT_NE(testsupport::ReadFileBytes(m_dir.File("trace.log")).find("Select * from UserData where UserName='roded'\r\n"),
                  std::string::npos);
    }
    theTraceLog.Close();
    theTraceLog.SetPath(oldTrace);
}

// Saves twice into the same file and reads it back in two ways: raw through CIniDocument, to see
// what is stored, and through LoadAccountSettings, to see what the dialog would get.
TEST_F(LoginTest, AccountFileAfterEachLogin)
{
    // Remembered: stored protected, read back only with SavePass 1.
    ASSERT_EQ(SaveAccountSettings("zhang", "Pw1", true, "添加订单"), 1);
    CIniDocument doc;
    ASSERT_EQ(doc.Load(AccountFilePath()), 1);
    EXPECT_STREQ(doc.GetString(".", "UserName"), "zhang");
    // The raw value must be in protected form, while LoadAccountSettings below returns the clear
    // password from the same entry.
    EXPECT_TRUE(sys::IsProtectedSecret(doc.GetString(".", "UserPass")));
    EXPECT_STREQ(doc.GetString(".", "SavePass"), "1");
    EXPECT_STREQ(doc.GetString(".", "Privilege"), "添加订单");
    struct stat st {};
    ASSERT_EQ(::stat(m_dir.File("data/account.ini").c_str(), &st), 0);
    // 077 selects the permission bits of group and others. Mode 0600 gives 0 and passes; 0644
    // gives 044 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << "a file that may hold a secret is private";
    AccountSettings shown = LoadAccountSettings();
    EXPECT_EQ(shown.userName, "zhang");
    EXPECT_EQ(shown.password, "Pw1");
    EXPECT_EQ(shown.savePass, 1);

    // Unticked: the remembered password is erased, also for the next user.
    ASSERT_EQ(SaveAccountSettings("roded", "roded", false, ""), 1);
    // Cleared before reloading, so no value from the first save can satisfy the checks that
    // follow.
    doc.Clear();
    ASSERT_EQ(doc.Load(AccountFilePath()), 1);
    EXPECT_STREQ(doc.GetString(".", "UserName"), "roded");
    // The key must still exist with an empty value; a missing key yields a null pointer, which
    // EXPECT_STREQ tells apart from an empty string.
    EXPECT_STREQ(doc.GetString(".", "UserPass"), "");
    EXPECT_STREQ(doc.GetString(".", "SavePass"), "0");
    shown = LoadAccountSettings();
    EXPECT_EQ(shown.password, "");
    EXPECT_EQ(shown.savePass, 0);
}

TEST_F(LoginTest, AccountFileLegacyAndMissing)
{
    // No account file exists yet, and loading must give empty defaults instead of failing.
    AccountSettings none = LoadAccountSettings();
    EXPECT_EQ(none.userName, "");
    EXPECT_EQ(none.savePass, 0);

    // An older file with a clear password: read as it stands, but only with SavePass 1.
    testsupport::WriteFileBytes(m_dir.File("data/account.ini"), "[.]\r\nUserName=zhang\r\nUserPass=Pw1\r\nSavePass=1\r\n");
    EXPECT_EQ(LoadAccountSettings().password, "Pw1");
    testsupport::WriteFileBytes(m_dir.File("data/account.ini"), "[.]\r\nUserName=zhang\r\nUserPass=Pw1\r\nSavePass=0\r\n");
    // The two files differ only in SavePass, so the flag alone decides whether the stored password
    // is handed out.
    EXPECT_EQ(LoadAccountSettings().password, "");
}

#include "platform/win/Hooks.h"
#include "shared/settings/Privilege.h"
#include "shell/LoginDlg.h"

namespace {

// What one run of the dialog left behind. The shown fields are read before anything is typed, so
// they tell what the account file had supplied.
struct DialogRun
{
    INT_PTR result = 0;
    std::vector<std::string> messages;
    std::string userName;
    std::string shownUser, shownPass;
    UINT shownSave = 0;
};

// Runs the login dialog, typing into it through the modal hook.
DialogRun RunLogin(CDbConnection* db, const std::string& user, const std::string& pass, bool save)
{
    DialogRun run;
    // Declared after run, whose fields the lambdas write by reference, so the hooks are gone
    // before run goes out of scope.
    win::ScopedHooks hooks;
    hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        run.messages.push_back(r.text);
        return IDOK;
    };
    // Takes the place of the modal loop: it reads the initial fields, types the new ones and calls
    // OnOK directly. A successful OnOK decides the result, so DoModal returns IDOK although the
    // hook returns IDCANCEL.
    hooks->modalDialog = [&](CDialog& dialog) {
        run.shownUser = dialog.GetDlgItemText(CLoginDlg::kUserEdit);
        run.shownPass = dialog.GetDlgItemText(CLoginDlg::kPassEdit);
        run.shownSave = dialog.IsDlgButtonChecked(CLoginDlg::kSaveCheck);
        dialog.SetDlgItemText(CLoginDlg::kUserEdit, user);
        dialog.SetDlgItemText(CLoginDlg::kPassEdit, pass);
        dialog.CheckDlgButton(CLoginDlg::kSaveCheck, save ? 1 : 0);
        dialog.OnOK();
        return IDCANCEL; // when OnOK refused, the dialog stays open until cancelled
    };
    CLoginDlg dlg;
    dlg.m_pConnection = db;
    run.result = dlg.DoModal();
    run.userName = dlg.m_strUserName;
    return run;
}

} // namespace

// The four runs share one account file and depend on their order: a refusal writes nothing, zhang
// is remembered, OBrien logs in without saving, and the last dialog shows that the password is
// gone.
TEST_F(LoginTest, DialogChecksShowsMessagesAndKeepsRights)
{
    SetPrivilegeText("");
    DialogRun wrong = RunLogin(&m_db, "zhang", "bad", true);
    EXPECT_EQ(wrong.result, IDCANCEL);
    EXPECT_EQ(wrong.messages, (std::vector<std::string> { "密码错误" }));
    EXPECT_FALSE(testsupport::FileExists(m_dir.File("data/account.ini"))) << "nothing written on a refusal";

    DialogRun ok = RunLogin(&m_db, "zhang", "Pw1", true);
    EXPECT_EQ(ok.result, IDOK);
    EXPECT_TRUE(ok.messages.empty());
    EXPECT_EQ(ok.userName, "zhang");
    EXPECT_EQ(GetPrivilegeText(), "添加订单,发放工资");

    // The next dialog shows the remembered name and password.
    DialogRun next = RunLogin(&m_db, "O'Brien", "x", false);
    EXPECT_EQ(next.shownUser, "zhang");
    EXPECT_EQ(next.shownPass, "Pw1");
    EXPECT_EQ(next.shownSave, 1u);
    EXPECT_EQ(next.userName, "OBrien");
    EXPECT_EQ(GetPrivilegeText(), "发放") << "a new login replaces the rights";
    DialogRun after = RunLogin(&m_db, "nobody", "", false);
    EXPECT_EQ(after.shownPass, "") << "another user's login erased the remembered password";
    EXPECT_EQ(after.messages, (std::vector<std::string> { "无效的用户名" }));
}

// Rights are searched as text inside the user's rights string, so separators do not matter and a
// longer word containing the right also grants it. A match starting in the middle of a character
// does not count, yet the search continues: the last row still finds the real word behind such a
// false match.
TEST_F(LoginTest, CheckPrivilegeTable)
{
    struct Case
    {
        const char* rights;
        const char* right;
        int granted;
    };
    const Case cases[] = {
        { "添加订单,发放工资", "发放工资", 1 },
        { "发放工资 添加订单", "添加订单", 1 },
        { "x发放工资x", "发放工资", 1 },
        { "发放", "发放工资", 0 },
        { "", "发放工资", 0 },
        { "发放工资", "", 0 },
        // The bytes of 发放工资 from the middle of one character to the middle of another.
        { "姆⒎殴ぷ是", "发放工资", 0 },
        { "姆⒎殴ぷ是发放工资", "发放工资", 1 },
    };
    for (const Case& c : cases) {
        SetPrivilegeText(c.rights);
        std::vector<std::string> messages;
        win::ScopedHooks hooks;
        hooks->messageBox = [&](const win::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        };
        EXPECT_EQ(CheckPrivilege(c.right), c.granted) << c.rights << " / " << c.right;
        // A refusal shows exactly one message and a granted right shows none, so callers need no
        // message of their own.
        EXPECT_EQ(messages.size(), c.granted ? 0u : 1u);
        // Guards the index below when the size check has already failed, since EXPECT does not
        // stop the test.
        if (!c.granted && !messages.empty()) {
            EXPECT_EQ(messages[0], "权限不足");
        }
    }
    SetPrivilegeText("");
}
