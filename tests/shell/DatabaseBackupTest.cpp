// Backup and restore of the whole database from the file menu: a consistent copy while
// another connection writes, private and never over an existing file; restores only from
// a database of this system, and the data follows the restored file; roded alone.
#include "shell/DatabaseBackup.h"

#include "platform/db/BackupFile.h"
#include "platform/text/Gbk.h"
#include "platform/win/Wnd.h"
#include "shell/PopupProgress.h"
#include "shared/db/DbRecordset.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pages of a backup file's table trees, read and damaged in its bytes as a copy taken
// during a write, or a write that never reached the disk, leaves them.
class TablePages
{
public:
    explicit TablePages(const std::string& path)
        : m_strPath(path)
        , m_bytes(testsupport::ReadFileBytes(path))
    {
        m_nPageSize = Byte(16) << 8 | Byte(17);
    }
    void Save() const { testsupport::WriteFileBytes(m_strPath, m_bytes); }

    // The root of a table whose rows fill more than one page: an interior page, as the
    // damage below needs.
    static long long InteriorRoot(const std::string& path, const std::string& table)
    {
        CDbConnection file;
        EXPECT_EQ(file.Open("Provider=SQLite;Data Source=" + path), 1) << file.m_strError;
        std::string root;
        EXPECT_EQ(QueryFirstColumn(&file, "select rootpage from sqlite_master where name = '" + table + "'", root), 1);
        return std::atoll(root.c_str());
    }
    bool IsInterior(long long page) const { return Byte(Header(page)) == 0x05; }
    int Cells(long long page) const { return Byte(Header(page) + 3) << 8 | Byte(Header(page) + 4); }
    long long Child(long long page, int cell) const { return Read4(CellAt(page, cell)); }
    void SetRightChild(long long page, long long child) { Write4(Header(page) + 8, child); }
    // The page loses its last child: the one before it takes its place as the right child,
    // and the cell's bytes count as fragments, so the tree is sound but one leaf short.
    void DetachLastChild(long long page)
    {
        const int last = Cells(page) - 1;
        const size_t cell = CellAt(page, last);
        size_t size = 4;
        while (Byte(cell + size++) & 0x80) {
        }
        SetRightChild(page, Child(page, last));
        m_bytes[Header(page) + 3] = static_cast<char>(last >> 8);
        m_bytes[Header(page) + 4] = static_cast<char>(last);
        m_bytes[Header(page) + 7] = static_cast<char>(Byte(Header(page) + 7) + size);
    }

private:
    unsigned Byte(size_t at) const { return static_cast<unsigned char>(m_bytes.at(at)); }
    size_t Header(long long page) const { return (page - 1) * m_nPageSize + (page == 1 ? 100 : 0); }
    size_t CellAt(long long page, int cell) const
    {
        const size_t pointer = Header(page) + 12 + 2 * cell;
        return (page - 1) * m_nPageSize + (Byte(pointer) << 8 | Byte(pointer + 1));
    }
    long long Read4(size_t at) const { return Byte(at) << 24 | Byte(at + 1) << 16 | Byte(at + 2) << 8 | Byte(at + 3); }
    void Write4(size_t at, long long value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }

    std::string m_strPath;
    std::string m_bytes;
    size_t m_nPageSize = 0;
};

// Grows a database file of 64 KiB pages past 1 GiB without writing the new pages: all of
// them free, named by one free-list trunk page, except the page of the engine's lock bytes
// at 1 GiB, which belongs to nothing.
void GrowPastLockBytePage(const std::string& path)
{
    constexpr long long kPageSize = 65536, kLockPage = (1LL << 30) / kPageSize + 1, kPages = kLockPage + 15;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    unsigned char header[100] = {};
    ASSERT_EQ(::pread(fd, header, sizeof header, 0), 100);
    auto get4 = [](const unsigned char* at) { return static_cast<long long>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]; };
    auto put4 = [](unsigned char* at, long long value) {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    };
    ASSERT_EQ(header[16] << 8 | header[17], 1); // 65536
    ASSERT_EQ(get4(header + 36), 0); // no free pages yet
    const long long trunk = get4(header + 28) + 1;
    std::vector<unsigned char> list(kPageSize);
    long long leaves = 0;
    for (long long page = trunk + 1; page <= kPages; ++page)
        if (page != kLockPage)
            put4(&list[8 + 4 * leaves++], page);
    put4(&list[4], leaves);
    put4(header + 28, kPages);
    put4(header + 32, trunk);
    put4(header + 36, 1 + leaves);
    EXPECT_EQ(::pwrite(fd, list.data(), list.size(), (trunk - 1) * kPageSize), kPageSize);
    EXPECT_EQ(::pwrite(fd, header, sizeof header, 0), 100);
    EXPECT_EQ(::ftruncate(fd, kPages * kPageSize), 0);
    ::close(fd);
}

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

    // Runs statements on a backup file itself, past the program's checks: a crafted backup.
    void Craft(const std::string& path, const std::vector<std::string>& statements)
    {
        CDbConnection file;
        ASSERT_EQ(file.Open("Provider=SQLite;Data Source=" + path), 1) << file.m_strError;
        for (const std::string& sql : statements)
            ASSERT_EQ(file.Execute(sql), 1) << sql << ": " << file.m_strError;
    }
    // The restore of each file is refused and the live data stay as they were.
    // The first line of a message, where a refused restore says "打开备份文件失败" and the next
    // line why.
    static std::string FirstLine(const std::string& message) { return message.substr(0, message.find("\r\n")); }
    void ExpectRefused(const std::vector<std::string>& names, const std::string& message, const char* why = "")
    {
        for (const std::string& name : names) {
            m_chosen = m_dir.File(name);
            m_messages.clear();
            backup::Restore(&m_owner, m_db, "roded");
            ASSERT_EQ(m_messages.size(), 1u) << name;
            EXPECT_EQ(FirstLine(m_messages[0]), message) << name;
            EXPECT_NE(m_messages[0].find(why), std::string::npos) << name << ": " << m_messages[0];
            EXPECT_EQ(m_messages[0].find("恢复失败"), std::string::npos) << m_messages[0]; // said once
            EXPECT_EQ(Count(m_db, "CustomerData"), "3") << name;
            EXPECT_EQ(Count(m_db, "OrderData"), "1") << name;
        }
    }
    // Entries of the test folder.
    std::set<std::string> Entries()
    {
        std::set<std::string> names;
        DIR* dir = opendir(m_dir.Path().c_str());
        while (dirent* e = dir ? readdir(dir) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        if (dir)
            closedir(dir);
        return names;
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
        EXPECT_FALSE(backup::Restore(&m_owner, m_db, "roded")) << name;
        ASSERT_EQ(m_messages.size(), 1u) << name;
        EXPECT_EQ(FirstLine(m_messages[0]), "打开备份文件失败") << name;
        EXPECT_EQ(Count(m_db, "CustomerData"), "4") << name;
    }

    // The copy holds one customer fewer; the open connection shows it afterwards.
    m_chosen = m_dir.File("good.bak");
    m_messages.clear();
    EXPECT_TRUE(backup::Restore(&m_owner, m_db, "roded"));
    EXPECT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + m_chosen });
    EXPECT_EQ(m_db.m_nState, 1);
    EXPECT_EQ(Count(m_db, "CustomerData"), "3");
    EXPECT_EQ(Column("select CustomerName from CustomerData order by KeyId"), "A;B;C");
    ASSERT_FALSE(m_dialogs.empty());
    EXPECT_TRUE(m_dialogs.back().open);
}

TEST_F(DatabaseBackupTest, RestoreTakesOnlyAWholeBackup)
{
    Exec("insert into OrderData (KeyId, CustomerName) values (1, 'A')");
    for (int i = 10; i < 400; ++i)
        Exec("insert into TraceData (KeyId, FDText) values (" + std::to_string(i) + ", '" + std::string(200, 'x') + "')");
    m_chosen = m_dir.File("good.bak");
    backup::Backup(&m_owner, m_db, "roded");
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + m_chosen });

    // A database with only the customer and user tables would take every other table with it.
    std::string error;
    ASSERT_TRUE(db::CreateDatabaseFile(m_dir.File("two.bak"),
                                       "create table CustomerData (KeyId integer primary key, CustomerName text);"
                                       "create table UserData (KeyId integer primary key, UserName text);",
                                       error))
        << error;
    // A third of the pages overwritten: the header still reads as a database.
    std::string bytes = testsupport::ReadFileBytes(m_chosen);
    ASSERT_GT(bytes.size(), 30000u);
    for (size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i)
        bytes[i] = static_cast<char>(i * 7);
    testsupport::WriteFileBytes(m_dir.File("damaged.bak"), bytes);
    ExpectRefused({ "two.bak" }, "打开备份文件失败", "缺少数据表");
    ExpectRefused({ "damaged.bak" }, "打开备份文件失败", "备份文件已损坏");
}

TEST_F(DatabaseBackupTest, ABackupThatLostAPageIsRefusedAndTheDataStay)
{
    // Enough customers for a tree of many leaves under one root.
    Exec("insert into OrderData (KeyId, CustomerName) values (1, 'A')");
    for (int from = 4; from < 3004; from += 500) {
        std::string values;
        for (int key = from; key < from + 500; ++key)
            values += (values.empty() ? "(" : ",(") + std::to_string(key) + ", 'Customer " + std::to_string(key) + "')";
        Exec("insert into CustomerData (KeyId, CustomerName) values " + values);
    }
    m_chosen = m_dir.File("good.bak");
    backup::Backup(&m_owner, m_db, "roded");
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + m_chosen });
    Exec("delete from CustomerData where KeyId > 3");
    // A table the restore never reads, with a tree of its own.
    Craft(m_chosen, { "create table Extra (x)",
                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
                      "insert into Extra select hex(randomblob(40)) from n" });
    const long long customers = TablePages::InteriorRoot(m_chosen, "CustomerData");
    const long long extra = TablePages::InteriorRoot(m_chosen, "Extra");
    const struct
    {
        const char* name;
        std::function<void(TablePages&)> damage;
        const char* found;
    } cases[] = {
        // The rows of one leaf would be gone, and every table still passes its own check.
        { "detached.bak", [&](TablePages& p) { p.DetachLastChild(customers); }, "未被使用" },
        // The other table's tree takes a leaf of the customers' for its own.
        { "shared.bak", [&](TablePages& p) { p.SetRightChild(extra, p.Child(customers, 0)); }, "被使用了两次" },
    };
    for (const auto& c : cases) {
        testsupport::WriteFileBytes(m_dir.File(c.name), testsupport::ReadFileBytes(m_chosen));
        TablePages pages(m_dir.File(c.name));
        ASSERT_TRUE(pages.IsInterior(customers) && pages.IsInterior(extra) && pages.Cells(customers) > 10);
        c.damage(pages);
        pages.Save();
        std::string error;
        EXPECT_FALSE(db::CheckBackupFile(m_dir.File(c.name), error)) << c.name;
        EXPECT_NE(error.find("备份文件已损坏"), std::string::npos) << text::ToUtf8Lenient(error);
        EXPECT_NE(error.find(c.found), std::string::npos) << text::ToUtf8Lenient(error);
    }
    ExpectRefused({ "detached.bak", "shared.bak" }, "打开备份文件失败", "备份文件已损坏");
    // Undamaged, the same file restores every customer.
    m_chosen = m_dir.File("good.bak");
    m_messages.clear();
    backup::Restore(&m_owner, m_db, "roded");
    EXPECT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + m_chosen });
    EXPECT_EQ(Count(m_db, "CustomerData"), "3003");
}

TEST_F(DatabaseBackupTest, PagesNoTreeHoldsBelongToAWholeBackupToo)
{
    m_chosen = m_dir.File("good.bak");
    backup::Backup(&m_owner, m_db, "roded");
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + m_chosen });
    const std::string good = testsupport::ReadFileBytes(m_chosen);
    auto number = [](const std::string& path, const std::string& sql) {
        CDbConnection file;
        EXPECT_EQ(file.Open("Provider=SQLite;Data Source=" + path), 1) << file.m_strError;
        std::string out;
        EXPECT_EQ(QueryFirstColumn(&file, sql, out), 1) << sql << ": " << file.m_strError;
        return std::atoll(out.c_str());
    };
    // Free pages, which an incremental auto-vacuum file keeps, and its pointer-map pages,
    // many of them with small pages.
    const std::string vacuum = m_dir.File("vacuum.bak");
    testsupport::WriteFileBytes(vacuum, good);
    Craft(vacuum, { "pragma page_size = 512", "pragma auto_vacuum = incremental", "vacuum", "create table Scratch (x)",
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                    "insert into Scratch select hex(randomblob(40)) from n",
                    "drop table Scratch" });
    EXPECT_GT(number(vacuum, "select * from pragma_freelist_count"), 100);
    EXPECT_GT(number(vacuum, "select * from pragma_page_count"), 5 * (512 / 5 + 1));
    // A file past 1 GiB holds the page of the engine's lock bytes.
    const std::string large = m_dir.File("large.bak");
    testsupport::WriteFileBytes(large, good);
    Craft(large, { "pragma page_size = 65536", "vacuum" });
    ASSERT_NO_FATAL_FAILURE(GrowPastLockBytePage(large));

    for (const std::string& path : { vacuum, large }) {
        Exec("delete from CustomerData where KeyId > 1");
        m_chosen = path;
        m_messages.clear();
        backup::Restore(&m_owner, m_db, "roded");
        EXPECT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + path });
        EXPECT_EQ(Count(m_db, "CustomerData"), "3") << path;
    }
}

TEST_F(DatabaseBackupTest, RestoreTakesRowsAndNeverCodeFromTheFile)
{
    Exec("insert into OrderData (KeyId, CustomerName) values (1, 'A')");
    Exec("update UserData set UserPass = 'old' where KeyId = 1");
    Exec("alter table CustomerData add d3 Integer");
    Exec("update CustomerData set d3 = 7 where KeyId = 2");
    m_chosen = m_dir.File("crafted.bak");
    backup::Backup(&m_owner, m_db, "roded");
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + m_chosen });
    // A trigger that sets the password back after every change, an index whose text
    // carries a second statement, a table and a column the program does not know.
    Craft(m_chosen, { "create trigger keep after update on UserData begin update UserData set UserPass = 'planted'; end",
                      "create index evil on CustomerData(CustomerName)",
                      "pragma writable_schema = on",
                      "update sqlite_master set sql = 'CREATE INDEX evil ON CustomerData(CustomerName); "
                      "CREATE TABLE planted (x INTEGER)' where name = 'evil'",
                      "pragma writable_schema = off",
                      "create table Extra (x)",
                      "insert into Extra values (1)",
                      "alter table CustomerData add Hidden text",
                      "create view Everyone as select * from UserData" });

    m_messages.clear();
    backup::Restore(&m_owner, m_db, "roded");
    ASSERT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + m_chosen });
    EXPECT_EQ(Values("CustomerName, d3", "CustomerData where KeyId = 2"), "B|7");
    EXPECT_EQ(Count(m_db, "OrderData"), "1");
    Exec("update UserData set UserPass = 'new' where KeyId = 1");
    EXPECT_EQ(Column("select UserPass from UserData"), "new");
    for (const char* sql : { "select * from planted", "select * from Extra", "select * from Everyone",
                             "select Hidden from CustomerData" }) {
        CDbRecordset rs(&m_db);
        EXPECT_NE(rs.Open(sql), 1) << sql;
    }
}

TEST_F(DatabaseBackupTest, RestoreFromTheOpenDatabaseIsRefusedAtOnce)
{
    if (OnServer())
        GTEST_SKIP() << "a server database is no file";
    m_chosen = m_dir.File("brindo.mdb");
    const auto start = std::chrono::steady_clock::now();
    backup::Restore(&m_owner, m_db, "roded");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(m_messages, std::vector<std::string> { "不能从正在使用的数据库恢复" });
    EXPECT_EQ(Count(m_db, "CustomerData"), "3");
}

TEST_F(DatabaseBackupTest, ServerBackupIsWrittenFromTheProgramsSchema)
{
    if (!OnServer())
        GTEST_SKIP() << "the file engine copies its own file";
    // Any desk's role may change a comment; the one that names the column's type must not
    // reach the backup's table definition.
    std::string error;
    ASSERT_TRUE(PgServer::Shared()->ExecIn(
        m_strServerDb,
        "comment on column customerdata.comment is E'brindo:Comment\\tLONGTEXT); "
        "CREATE TRIGGER planted AFTER INSERT ON CustomerData BEGIN DELETE FROM CustomerData; END; "
        "CREATE TABLE x (y'",
        error))
        << error;
    m_chosen = m_dir.File("server.bak");
    backup::Backup(&m_owner, m_db, "roded");
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + m_chosen });
    CDbConnection file;
    ASSERT_EQ(file.Open("Provider=SQLite;Data Source=" + m_chosen), 1) << file.m_strError;
    std::string out;
    EXPECT_GE(QueryFirstColumn(&file, "select count(*) from sqlite_master where type not in ('table', 'index')", out), 0);
    EXPECT_EQ(out, "0");
    EXPECT_EQ(Count(file, "CustomerData"), "3");
}

TEST_F(DatabaseBackupTest, ABackupKilledMidwayLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(FillTraces(30000));
    std::string error;
    const std::set<std::string> before = Entries();
    const std::string target = m_dir.File("killed.bak");
    const bool finished = testsupport::KillAtGrowingDelays(
        20000,
        [&] {
            CDbConnection own;
            return own.Open(m_strConnect) == 1 && own.BackupTo(target) == 1 ? 0 : 1;
        },
        [&](int delayMs, int) {
            std::set<std::string> after = Entries();
            if (after.erase("killed.bak")) {
                // Only ever the whole file.
                EXPECT_TRUE(backup::IsSystemDatabase(target, error)) << delayMs << ": " << error;
                ::unlink(target.c_str());
            }
            EXPECT_EQ(after, before) << "killed after " << delayMs << " ms";
            return !HasFailure();
        });
    EXPECT_TRUE(finished);
}

TEST_F(DatabaseBackupTest, ARestoreNeverWorksOutTheFilesExpressions)
{
    // Each expression below takes a good part of a second for one row; computed for each of
    // the 24 customers, once in a check and once more in a restore, it took minutes.
    for (int i = 4; i <= 24; ++i)
        Exec("insert into CustomerData (KeyId, CustomerName) values (" + std::to_string(i) + ", 'C" + std::to_string(i) + "')");
    const std::string costly =
        "length(replace(replace(replace(hex(zeroblob(2000000)), ''0'', ''00''), ''0'', ''00''), ''0'', ''00''))";
    m_chosen = m_dir.File("plain.bak");
    backup::Backup(&m_owner, m_db, "roded");
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + m_chosen });
    auto restore = [&](const std::string& name) {
        m_chosen = m_dir.File(name);
        m_messages.clear();
        const auto start = std::chrono::steady_clock::now();
        backup::Restore(&m_owner, m_db, "roded");
        return std::chrono::steady_clock::now() - start;
    };
    const auto plain = restore("plain.bak");
    ASSERT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + m_chosen });
    const auto limit = testsupport::TimeLimit(std::chrono::milliseconds(1500)) + 3 * plain;

    // The schema's text rewritten past the engine, so nothing is computed while crafting.
    const std::string endOfTable = "substr(sql, 1, length(sql) - 1) || ";
    const struct
    {
        const char* name;
        std::string rewrite; // of sqlite_master
        const char* message;
    } cases[] = {
        { "index", "update sqlite_master set sql = 'CREATE INDEX costly ON CustomerData((" + costly +
                       " + length(CustomerName)))' where name = 'costly'",
          "数据恢复成功\r\n" },
        { "partial", "update sqlite_master set sql = 'CREATE INDEX costly ON CustomerData(CustomerName) WHERE " +
                         costly + " > 0' where name = 'costly'",
          "数据恢复成功\r\n" },
        { "check", "update sqlite_master set sql = " + endOfTable + "', CHECK (" + costly +
                       " > 0))' where name = 'CustomerData'",
          "数据恢复成功\r\n" },
        // The quick check would work out a computed column of every row: such a file is refused.
        { "computed", "update sqlite_master set sql = " + endOfTable + "', Hidden AS (" + costly +
                          ") NOT NULL)' where name = 'CustomerData'",
          "打开备份文件失败" },
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.name) + ".bak";
        testsupport::WriteFileBytes(m_dir.File(name), testsupport::ReadFileBytes(m_dir.File("plain.bak")));
        Craft(m_dir.File(name), { "create index costly on CustomerData(CustomerName)", "pragma writable_schema = on",
                                  c.rewrite, "pragma writable_schema = off" });
        Exec("delete from CustomerData where KeyId > 20");
        const auto took = restore(name);
        const std::string message = c.message + (std::string(c.message).back() == '\n' ? m_chosen : std::string());
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        EXPECT_EQ(FirstLine(m_messages[0]), FirstLine(message)) << c.name;
        EXPECT_LT(took, limit) << c.name;
        EXPECT_EQ(Count(m_db, "CustomerData"), message == "打开备份文件失败" ? "20" : "24") << c.name;
    }
}

TEST_F(DatabaseBackupTest, ALargeRestoreShowsHowFarItIsAndItsCancelChangesNothing)
{
    const std::string fill = OnServer()
        ? "insert into tracedata (keyid, fdtext) select g, repeat(md5(g::text), 60) from generate_series(10, 3000) g"
        : "with recursive n(i) as (select 10 union all select i + 1 from n where i < 3000) "
          "insert into TraceData (KeyId, FDText) select i, hex(randomblob(960)) from n";
    std::string error;
    if (OnServer())
        ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb, fill, error)) << error;
    else
        Exec(fill);
    m_chosen = m_dir.File("large.bak");
    backup::Backup(&m_owner, m_db, "roded");
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + m_chosen });
    ASSERT_GE(testsupport::ReadFileBytes(m_chosen).size(), 4u << 20);
    Exec("delete from TraceData");

    // What the windows show while the restore lets messages through; the first time its
    // Cancel is pressed.
    std::vector<QString> captions;
    bool cancel = true;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->windowTitle().contains(text::ToQString("正在恢复数据")))
                continue;
            captions.push_back(w->windowTitle());
            if (cancel)
                CWnd::FromHandle(w)->SendMessage(WM_COMMAND, CPopupProgress::kCancelId, 0); // its Cancel button
        }
    });
    look.start();
    m_messages.clear();
    EXPECT_FALSE(backup::Restore(&m_owner, m_db, "roded"));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(captions.empty());
    EXPECT_EQ(Count(m_db, "TraceData"), "0");

    cancel = false;
    captions.clear();
    m_messages.clear();
    EXPECT_TRUE(backup::Restore(&m_owner, m_db, "roded"));
    EXPECT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + m_chosen });
    EXPECT_FALSE(captions.empty());
    EXPECT_EQ(Count(m_db, "TraceData"), "2991");
}
