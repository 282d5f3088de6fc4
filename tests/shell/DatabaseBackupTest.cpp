// Backup and restore of the whole database from the file menu: a consistent copy while
// another connection writes, private and never over an existing file; restores only from
// a database of this system, and the data follows the restored file; roded alone.
#include "shell/DatabaseBackup.h"

#include "platform/win/Wnd.h"
#include "shared/db/DbRecordset.h"
#include "tests/support/DatabaseTest.h"

#include <sys/stat.h>

namespace {

class DatabaseBackupTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
        Exec("insert into CustomerData (KeyId, CustomerName) values (1, 'A'), (2, 'B'), (3, 'C')");
        Exec("insert into UserData (KeyId, UserName) values (1, 'roded')");
        m_hooks->fileDialog = [this](const win::FileDialogRequest& r) -> std::optional<std::string> {
            m_dialogs.push_back(r);
            if (m_chosen.empty())
                return std::nullopt;
            return m_chosen;
        };
    }
    std::string Count(CDbConnection& db, const std::string& table)
    {
        std::string out;
        EXPECT_GE(QueryFirstColumn(&db, "select count(*) from " + table, out), 0) << db.m_strError;
        return out;
    }

    CWnd m_owner;
    std::string m_chosen;
    std::vector<win::FileDialogRequest> m_dialogs;
};

} // namespace

TEST_F(DatabaseBackupTest, BackupIsConsistentPrivateAndNeverReplacesAFile)
{
    // Another connection holds an open write transaction while the copy runs.
    CDbConnection other;
    ASSERT_EQ(other.Open(m_db.m_strConnect), 1) << other.m_strError;
    ASSERT_EQ(other.BeginTrans(), 1);
    ASSERT_EQ(other.Execute("insert into CustomerData (KeyId, CustomerName) values (4, 'uncommitted')"), 1)
        << other.m_strError;

    m_chosen = m_dir.File("copy.bak");
    backup::Backup(&m_owner, m_db, "roded");
    other.RollbackTrans();
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + m_chosen });
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_FALSE(m_dialogs[0].open);
    EXPECT_EQ(m_dialogs[0].defaultExt, ".bak");
    EXPECT_EQ(m_dialogs[0].filter, backup::kFilter);

    struct stat st {};
    ASSERT_EQ(::stat(m_chosen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    CDbConnection copy;
    ASSERT_EQ(copy.Open("Provider=SQLite;Data Source=" + m_chosen), 1) << copy.m_strError;
    CDbRecordset check(&copy);
    ASSERT_EQ(check.Open("pragma integrity_check"), 1) << check.m_strError;
    const char* verdict = check.GetFieldStringAt(0);
    EXPECT_STREQ(verdict ? verdict : "", "ok");
    check.Close();
    EXPECT_EQ(Count(copy, "CustomerData"), "3");

    // A second backup to the same name is refused and the first copy is left as it was.
    const std::string before = testsupport::ReadFileBytes(m_chosen);
    m_messages.clear();
    backup::Backup(&m_owner, m_db, "roded");
    EXPECT_EQ(m_messages, std::vector<std::string> { "备份失败,目标文件可能已经存在!" });
    EXPECT_EQ(testsupport::ReadFileBytes(m_chosen), before);
}

TEST_F(DatabaseBackupTest, OnlyRodedWithAFileDatabaseAndCancelSaysNothing)
{
    m_chosen = m_dir.File("x.bak");
    for (const char* user : { "Roded", "zhang", "" }) {
        m_messages.clear();
        backup::Backup(&m_owner, m_db, user);
        backup::Restore(&m_owner, m_db, user);
        EXPECT_EQ(m_messages, (std::vector<std::string> { "只有用户roded具有此权力", "只有用户roded具有此权力" }))
            << user;
    }
    EXPECT_TRUE(m_dialogs.empty());

    const std::string connect = m_db.m_strConnect;
    m_db.m_strConnect = "Provider=SQLite;Data Sauce=x";
    m_messages.clear();
    backup::Backup(&m_owner, m_db, "roded");
    backup::Restore(&m_owner, m_db, "roded");
    EXPECT_EQ(m_messages, (std::vector<std::string> { "此版本暂时仅支持MDB数据备份", "此版本暂时仅支持MDB数据的恢复" }));
    m_db.m_strConnect = connect;

    m_chosen.clear();
    m_messages.clear();
    backup::Backup(&m_owner, m_db, "roded");
    backup::Restore(&m_owner, m_db, "roded");
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_dialogs.size(), 2u);
}

TEST_F(DatabaseBackupTest, RestoreTakesOnlyASystemDatabaseAndTheDataFollows)
{
    m_chosen = m_dir.File("good.bak");
    backup::Backup(&m_owner, m_db, "roded");
    Exec("insert into CustomerData (KeyId, CustomerName) values (4, 'D')");

    // A text file and a database of some other program are refused; nothing changes.
    testsupport::WriteFileBytes(m_dir.File("text.bak"), "not a database\r\n");
    std::string error;
    ASSERT_TRUE(db::CreateDatabaseFile(m_dir.File("foreign.bak"), "create table Other (x);", error)) << error;
    for (const char* name : { "text.bak", "foreign.bak", "missing.bak" }) {
        m_chosen = m_dir.File(name);
        m_messages.clear();
        backup::Restore(&m_owner, m_db, "roded");
        EXPECT_EQ(m_messages, std::vector<std::string> { "打开备份文件失败" }) << name;
        EXPECT_EQ(Count(m_db, "CustomerData"), "4") << name;
    }

    // The copy holds one customer fewer; the open connection shows it afterwards.
    m_chosen = m_dir.File("good.bak");
    m_messages.clear();
    backup::Restore(&m_owner, m_db, "roded");
    EXPECT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + m_chosen });
    EXPECT_EQ(m_db.m_nState, 1);
    EXPECT_EQ(Count(m_db, "CustomerData"), "3");
    EXPECT_EQ(Column("select CustomerName from CustomerData order by KeyId"), "A;B;C");
    ASSERT_FALSE(m_dialogs.empty());
    EXPECT_TRUE(m_dialogs.back().open);
}
