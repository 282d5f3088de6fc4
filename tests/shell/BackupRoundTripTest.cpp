// A firm's whole database through backup and restore: every table filled as the program
// fills it (Chinese text at field length, trailing blanks, NULL beside empty text, large
// integers, fractions, times, user-defined fields with their definitions), backed up and
// restored into a fresh database, over a database holding other records, and from one
// engine into the other. Every row must come back value for value, with its types.
#include "platform/db/BackupFile.h"
#include "platform/db/Connection.h"
#include "platform/db/ErrorText.h"
#include "platform/db/PageQuery.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerLinkEvents.h"
#include "platform/sys/UserFolders.h"
#include "platform/win/Wnd.h"
#include "shell/DatabaseBackup.h"
#include "shell/ServerLinkEvents.h"
#include "shared/views/RecordListView.h"
#include "tests/support/FrameLogin.h"
#include "tests/support/DatabaseTest.h"

#include <QCoreApplication>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Exactly n characters of text.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

class BackupRoundTripTest : public DatabaseTest
{
protected:
    static const std::string& Script() { return db::SchemaScript(); }
    static std::vector<std::string> SchemaTables()
    {
        std::string error;
        std::vector<std::string> tables;
        db::SqliteHandle schema = db::OpenSchemaDatabase(error);
        EXPECT_TRUE(schema && db::ListTables(schema.get(), tables, error)) << error;
        return tables;
    }

    // What a firm keeps, written through the data layer as the program writes it.
    static void Fill(CDbConnection& db)
    {
        const std::string name100 = Repeat("客", 99) + "𠀀"; // the last one outside GBK
        const std::vector<std::string> statements = {
            "alter table CustomerData add d1 VARCHAR(100)",
            "alter table CustomerData add d2 Integer",
            "alter table CustomerData add d3 Double",
            "alter table WageData add d1 Double",
            "alter table OrderData add d4 VARCHAR(100)",
            "insert into CustomizeField (KeyId, TableName, FieldName, Caption, DataType, Nullable, DefaultValue, "
            "ForeignKey, Description) values (1, 'CustomerData', 'd1', '微信号', 200, 1, '', NULL, '  '), "
            "(2, 'CustomerData', 'd2', '员工数', 3, 0, '0', NULL, NULL), "
            "(3, 'CustomerData', 'd3', '年营业额', 5, 1, NULL, NULL, NULL), "
            "(4, 'WageData', 'd1', '实发', 5, 1, NULL, '[BaseWage]*1.1', NULL), "
            "(5, 'OrderData', 'd4', '发票', 200, 1, NULL, 'select Name from PayMode', NULL)",
            "insert into CustomerClass (KeyId, ParentId, Name, ClassPath) values (1, 0, '华东', '华东/'), "
            "(2, 1, '上海', '华东/上海/')",
            "insert into CustomerData (KeyId, CustomerName, Address, ZIPCode, Contact, Phone, Fax, Comment, IsReseller, "
            "IsProvider, CustomerClass, ClassPath, Category, RegTime, LastTime, d1, d2, d3) values "
            "(1, '" + name100 + "', '南京路 1号   ', '', '张三', '021-5550001', NULL, '第一行\r\n第二行 ''引号'' \\n', 1, 0, 2, "
            "'华东/上海/', '代理商', '2024-02-29 23:59:59', '2024-03-01 00:00:00', 'wx_a  ', 9007199254740993, 0.1), "
            "(2, 'ABC', NULL, NULL, NULL, NULL, NULL, '', 0, 1, 0, '', NULL, '2023-12-31 08:00:00', NULL, '', -7, "
            "1e-300), "
            "(3, ' 前后空格 ', '', '', '', '', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, -12.5)",
            "insert into ContactData (KeyId, Name, CustomerId, CustomerName, Mobile, Email, ICQ, NetCodeClass, NetCode) "
            "values (1, '李四', 1, '" + name100 + "', '13800000000', 'li@example.com', '', 'QQ', '12345 ')",
            "insert into OrderData (KeyId, CustomerId, CustomerName, Handler, ProductName, SerialCode, Price, Carriage, "
            "FDTotal, Quantity, Bank, FDTime, Comment, d4) values "
            "(1, 1, '" + name100 + "', 'roded', '打印纸', 'SN-1', 12.5, 0, 37.5, 3, '工行', '2024-01-02 03:04:05', "
            "'加急', '是'), (2, 2, 'ABC', 'zhang', '墨盒', NULL, 19.99, 5, 24.99, 1, NULL, '2024-01-03 00:00:00', "
            "NULL, NULL)",
            "insert into PurchaseData (KeyId, CustomerId, CustomerName, StockName, Price, Carriage, FDTotal, Quantity, "
            "FDTime, Comment) values (1, 2, 'ABC', '纸张', 1000000.25, 0, 1000000.25, 1, '2024-04-05 06:07:08', ' ')",
            "insert into StockClass (KeyId, ParentId, Name, ClassPath) values (1, 0, '办公', '办公/')",
            "insert into StockChance (KeyId, CustomerId, CustomerName, StockClass, ClassPath, Name, Price, Comment) "
            "values (1, 2, 'ABC', 1, '办公/', '复印机', 3200, NULL)",
            "insert into TraceData (KeyId, CustomerId, CustomerName, Contact, Handler, Title, FDTime, FDText) values "
            "(1, 1, '" + name100 + "', '李四', 'roded', '回访', '2024-05-06 07:08:09', '" + Repeat("长文本", 2000) +
                "')",
            "insert into TrackPlan (KeyId, CustomerId, CustomerName, Contact, Handler, Title, PlanTime, Comment) "
            "values (1, 1, '" + name100 + "', '李四', 'zhang', '拜访', '2024-06-07 08:00:00', '')",
            "insert into UserData (KeyId, UserName, UserPass, Privilege) values (1, 'roded', "
            "'$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA', ''), (2, 'zhang', 'clear', '增加订单,支付工资')",
            "insert into PayMode (KeyId, Name) values (1, '现金'), (2, '转账')",
            "insert into ProductClass (KeyId, ParentId, Name, ClassPath) values (1, 0, '纸品', '纸品/')",
            "insert into ProductData (KeyId, Name, Provider, Model, Price, URL, Comment, ProductClass, ClassPath, "
            "LastTime) values (1, 'A4纸', 'ABC', '70g', 25, 'http://example.com/a4?x=1&y=2', NULL, 1, '纸品/', "
            "'2024-07-08 09:10:11')",
            "insert into ApplianceClass (KeyId, ParentId, Name, ClassPath) values (1, 0, '电脑', '电脑/')",
            "insert into Appliance (KeyId, Name, Provider, Model, SerialCode, Claimer, Comment, ApplianceClass, "
            "ClassPath) values (1, '笔记本', 'ABC', 'T14', 'S/N 9', '王五', '', 1, '电脑/')",
            "insert into WageData (KeyId, WageTerm, StaffName, Department, JobTitle, BaseWage, WageComment, d1) values "
            "(1, '2024-01', '王五', '销售部', '经理', 8000.5, '含奖金', 8800.55), "
            "(2, '2024-02', '赵六', '', NULL, 0, NULL, NULL)",
        };
        for (const std::string& sql : statements)
            ASSERT_EQ(db.Execute(sql), 1) << sql << ": " << db.m_strError;
    }

    // Every row of every table of the schema, in key order: each value with its column's
    // name and type code, NULL told apart from empty text; on the file engine also the
    // class the value is stored in, unless classes is false.
    static std::string Dump(CDbConnection& db, bool classes = true)
    {
        std::string out;
        const bool file = classes && db.m_strConnect.find("PostgreSQL") == std::string::npos;
        for (const std::string& table : SchemaTables()) {
            db::Recordset rs(db.m_pConnection);
            EXPECT_TRUE(rs.Open("select * from " + table + " order by KeyId")) << table << ": " << rs.LastError();
            std::vector<std::string> names;
            out += "== " + table + "\n";
            for (int i = 0; i < rs.FieldCount(); ++i) {
                names.push_back(*rs.FieldName(i));
                out += names.back() + ":" + std::to_string(rs.FieldType(i)) + " ";
            }
            out += "\n";
            for (; !rs.IsEOF(); rs.MoveNext()) {
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    std::string value;
                    bool isNull = false;
                    EXPECT_TRUE(rs.GetText(i, value, isNull)) << table << "." << names[i] << ": " << rs.LastError();
                    out += isNull ? std::string("<NULL>") : "[" + value + "]";
                    out += " ";
                }
                out += "\n";
            }
            if (!file || names.empty())
                continue;
            std::string typeofs;
            for (const std::string& n : names)
                typeofs += (typeofs.empty() ? "typeof(" : ", typeof(") + n + ")";
            db::Recordset types(db.m_pConnection);
            EXPECT_TRUE(types.Open("select " + typeofs + " from " + table + " order by KeyId")) << types.LastError();
            for (; !types.IsEOF(); types.MoveNext()) {
                for (int i = 0; i < types.FieldCount(); ++i) {
                    std::string value;
                    bool isNull = false;
                    types.GetText(i, value, isNull);
                    out += value + " ";
                }
                out += "\n";
            }
        }
        return out;
    }

    // Empty when the dumps agree, else the first line where they part (shortened).
    static std::string Difference(const std::string& a, const std::string& b)
    {
        if (a == b)
            return "";
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        const size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = line == std::string::npos ? 0 : line + 1;
        return "at line " + std::to_string(std::count(a.begin(), a.begin() + from, '\n') + 1) + ": " +
            text::ToUtf8Lenient(a.substr(from, 160)) + "\n vs " + text::ToUtf8Lenient(b.substr(from, 160));
    }

    // A fresh, empty database of the program's schema on the file engine or on the server.
    std::string FreshDatabase(bool server, const std::string& fileName)
    {
        std::string error;
        if (server) {
            std::string name;
            EXPECT_TRUE(PgServer::Shared()->CreateFromSchema(Script(), name, error)) << error;
            m_extraServerDbs.push_back(name);
            return PgServer::Shared()->ConnectionString(name);
        }
        EXPECT_TRUE(db::CreateDatabaseFile(m_dir.File(fileName), Script(), error)) << error;
        return "Provider=SQLite;Data Source=" + m_dir.File(fileName);
    }
    void TearDown() override
    {
        for (const std::string& name : m_extraServerDbs) {
            std::string error;
            EXPECT_TRUE(PgServer::Shared()->DropDatabase(name, error)) << error;
        }
        DatabaseTest::TearDown();
    }

    // The names in a folder, sorted.
    static std::vector<std::string> NamesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> m_extraServerDbs;
};

} // namespace

TEST_F(BackupRoundTripTest, EveryValueComesBackIntoAFreshDatabaseAndOverOtherRecords)
{
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    const std::string original = Dump(m_db);
    const std::string backup = m_dir.File("firm.bak");
    ASSERT_EQ(m_db.BackupTo(backup), 1) << m_db.m_strError;

    // Into a fresh database of the same engine.
    {
        CDbConnection fresh;
        ASSERT_EQ(fresh.Open(FreshDatabase(OnServer(), "fresh.mdb")), 1) << fresh.m_strError;
        ASSERT_EQ(fresh.RestoreFrom(backup), 1) << fresh.m_strError;
        EXPECT_EQ(Difference(Dump(fresh), original), "");
    }

    // Over the live database after records were added, changed and removed, and a user
    // field was defined that the backup does not know.
    for (const char* sql : { "insert into CustomerData (KeyId, CustomerName) values (4, '新客户')",
                             "update CustomerData set Address = '改了' where KeyId = 1",
                             "delete from OrderData where KeyId = 2", "alter table CustomerData add d5 Integer",
                             "insert into CustomizeField (KeyId, TableName, FieldName, DataType) values "
                             "(6, 'CustomerData', 'd5', 3)" })
        Exec(sql);
    ASSERT_EQ(m_db.RestoreFrom(backup), 1) << m_db.m_strError;
    EXPECT_EQ(Difference(Dump(m_db), original), "");
    // New records go on being numbered past the restored ones.
    Exec("insert into TraceData (CustomerId, Title) values (1, '之后')");
    EXPECT_EQ(Column("select KeyId from TraceData order by KeyId"), "1;2");
}

TEST_F(BackupRoundTripTest, ABackupOfOneEngineRestoresIntoTheOther)
{
    if (!OnServer())
        GTEST_SKIP() << "the server run carries both engines";
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    const std::string original = Dump(m_db);

    // Server to file.
    ASSERT_EQ(m_db.BackupTo(m_dir.File("server.bak")), 1) << m_db.m_strError;
    CDbConnection file;
    ASSERT_EQ(file.Open(FreshDatabase(false, "file.mdb")), 1) << file.m_strError;
    ASSERT_EQ(file.RestoreFrom(m_dir.File("server.bak")), 1) << file.m_strError;
    const std::string onFile = Dump(file);
    EXPECT_EQ(Difference(Dump(file, false), original), "");

    // File to server.
    ASSERT_EQ(file.BackupTo(m_dir.File("file.bak")), 1) << file.m_strError;
    CDbConnection server;
    ASSERT_EQ(server.Open(FreshDatabase(true, "")), 1) << server.m_strError;
    ASSERT_EQ(server.RestoreFrom(m_dir.File("file.bak")), 1) << server.m_strError;
    EXPECT_EQ(Difference(Dump(server), original), "");

    // A file database filled on the file engine itself carries its values' classes over.
    CDbConnection native;
    ASSERT_EQ(native.Open(FreshDatabase(false, "native.mdb")), 1) << native.m_strError;
    ASSERT_NO_FATAL_FAILURE(Fill(native));
    EXPECT_EQ(Difference(Dump(native), onFile), "");
}

TEST_F(BackupRoundTripTest, ARestoreOfManyRowsComesBackRowForRow)
{
    // The rows stream through work files on disk; none of them must be lost or changed on
    // the way, batch edges included.
    const std::string rows = "'Customer ' || i, substr('" + Repeat("路", 40) + "', 1, i % 41), '021-' || i, i % 2, "
                             "case when i % 7 = 0 then null else 'x' || ((i % 1000) * 7919 % 1000) end";
    if (OnServer()) {
        std::string error;
        ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb,
                                               "insert into customerdata (keyid, customername, address, phone, "
                                               "isreseller, comment) select i, " + rows +
                                                   " from generate_series(1, 300000) as i",
                                               error))
            << error;
    } else {
        Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300000) insert into "
             "CustomerData (KeyId, CustomerName, Address, Phone, IsReseller, Comment) select i, " + rows + " from n");
    }
    auto read = [&] {
        db::Recordset rs(m_db.m_pConnection);
        EXPECT_TRUE(rs.Open("select KeyId, CustomerName, Address, Phone, IsReseller, Comment from CustomerData "
                            "order by KeyId"))
            << rs.LastError();
        std::string out;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            for (int i = 0; i < rs.FieldCount(); ++i) {
                std::string value;
                bool isNull = false;
                rs.GetText(i, value, isNull);
                out += isNull ? std::string("<NULL>|") : value + "|";
            }
            out += "\n";
        }
        return out;
    };
    const std::string saved = read();
    ASSERT_EQ(std::count(saved.begin(), saved.end(), '\n'), 300000);
    const std::string backup = m_dir.File("many.bak");
    ASSERT_EQ(m_db.BackupTo(backup), 1) << m_db.m_strError;
    Exec("delete from CustomerData where KeyId % 3 = 0");
    Exec("update CustomerData set Phone = 'changed' where KeyId % 1000 = 1");
    ASSERT_EQ(m_db.RestoreFrom(backup), 1) << m_db.m_strError;
    EXPECT_EQ(Difference(read(), saved), "");
}

TEST_F(BackupRoundTripTest, ACutBackupIsRefusedAndTheDataStay)
{
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    ASSERT_EQ(m_db.BackupTo(m_dir.File("whole.bak")), 1) << m_db.m_strError;
    Exec("insert into CustomerData (KeyId, CustomerName) values (4, '新客户')");
    const std::string live = Dump(m_db);
    const std::string bytes = testsupport::ReadFileBytes(m_dir.File("whole.bak"));
    ASSERT_GT(bytes.size(), 8192u);
    // A copy broken off at any point: in the header, after the first page, midway, one
    // page or one byte short.
    for (size_t size : { size_t(0), size_t(100), size_t(4096), bytes.size() / 2, bytes.size() - 4096, bytes.size() - 1 }) {
        testsupport::WriteFileBytes(m_dir.File("cut.bak"), bytes.substr(0, size));
        EXPECT_EQ(m_db.RestoreFrom(m_dir.File("cut.bak")), 0) << size;
        EXPECT_FALSE(m_db.m_strError.empty()) << size;
        EXPECT_EQ(Difference(Dump(m_db), live), "") << size;
    }
}

TEST_F(BackupRoundTripTest, ARestoreKilledMidwayLeavesTheOldOrTheNewWhole)
{
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    // Enough rows that the restore takes a while.
    Exec("insert into TraceData (KeyId, Title, FDText) select KeyId + 100, Title, FDText from TraceData");
    for (int i = 0; i < 9; ++i)
        Exec("insert into TraceData (KeyId, Title, FDText) select KeyId + " + std::to_string(1000 << i) +
             ", Title, FDText from TraceData where KeyId >= 100");
    const std::string backup = m_dir.File("firm.bak");
    ASSERT_EQ(m_db.BackupTo(backup), 1) << m_db.m_strError;
    const std::string saved = Dump(m_db);
    Exec("delete from TraceData where KeyId > 200");
    Exec("update CustomerData set CustomerName = '改名' where KeyId = 2");
    const std::string changed = Dump(m_db);
    m_db.Close();

    const bool finished = testsupport::KillAtGrowingDelays(
        30000,
        [&] {
            CDbConnection own;
            return own.Open(m_strConnect) == 1 && own.RestoreFrom(backup) == 1 ? 0 : 1;
        },
        [&](int delayMs, int exitCode) {
            EXPECT_LE(exitCode, 0) << "a restore that ended by itself succeeded";
            CDbConnection after;
            if (after.Open(m_strConnect) != 1) {
                ADD_FAILURE() << after.m_strError;
                return false;
            }
            const std::string now = Dump(after);
            EXPECT_TRUE(now == changed || now == saved)
                << "killed after " << delayMs << " ms: " << Difference(now, changed);
            if (now == saved && exitCode < 0) {
                // Whole already: start again from the changed data.
                EXPECT_EQ(after.Execute("delete from TraceData where KeyId > 200"), 1);
                EXPECT_EQ(after.Execute("update CustomerData set CustomerName = '改名' where KeyId = 2"), 1);
            }
            return !HasFailure();
        });
    EXPECT_TRUE(finished);
    ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
}

namespace {

// A small file system of its own (tmpfs) under the folder, for as long as it lives; empty
// Path() when this process may not mount one.
class SmallDisk
{
public:
    SmallDisk(const std::string& dir, int kib)
        : m_strDir(dir)
    {
        ::mkdir(dir.c_str(), 0700);
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0700";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            m_bMounted = true;
    }
    ~SmallDisk()
    {
        if (m_bMounted)
            ::umount2(m_strDir.c_str(), MNT_DETACH);
    }
    std::string Path() const { return m_bMounted ? m_strDir + "/" : std::string(); }
    // Takes all the room that is left.
    void Fill() const
    {
        std::string block(4096, 'x');
        const int fd = ::open((m_strDir + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        for (size_t n = 512; fd >= 0 && n > 0; n /= 2)
            while (::write(fd, block.data(), n) > 0) {
            }
        if (fd >= 0)
            ::close(fd);
    }
    void Free() const { ::unlink((m_strDir + "/filler").c_str()); }

private:
    std::string m_strDir;
    bool m_bMounted = false;
};

// A USB stick's file system (exFAT, through FUSE on a loop device), which has neither
// unnamed files nor hard links, mounted under the folder for as long as it lives; empty
// Path() when this machine cannot (not root, no loop device, or the exFAT tools missing).
class UsbStick
{
public:
    explicit UsbStick(const std::string& dir)
        : m_strDir(dir)
    {
        const std::string image = dir + ".img";
        ::mkdir(dir.c_str(), 0700);
        if (std::system(("truncate -s 16M '" + image + "' && mkfs.exfat '" + image + "' >/dev/null 2>&1").c_str()) != 0)
            return;
        FILE* out = ::popen(("losetup -f --show '" + image + "' 2>/dev/null").c_str(), "r");
        char device[64] = {};
        if (!out)
            return;
        const bool got = std::fgets(device, sizeof device, out) != nullptr;
        ::pclose(out);
        m_strDevice = got ? std::string(device, std::strcspn(device, "\n")) : std::string();
        if (!m_strDevice.empty()
            && std::system(("mount.exfat-fuse '" + m_strDevice + "' '" + dir + "' >/dev/null 2>&1").c_str()) == 0)
            m_bMounted = true;
    }
    ~UsbStick()
    {
        if (m_bMounted)
            std::system(("umount '" + m_strDir + "'").c_str());
        if (!m_strDevice.empty())
            std::system(("losetup -d '" + m_strDevice + "'").c_str());
    }
    std::string Path() const { return m_bMounted ? m_strDir + "/" : std::string(); }

private:
    std::string m_strDir, m_strDevice;
    bool m_bMounted = false;
};

} // namespace

TEST_F(BackupRoundTripTest, ABackupGoesOntoAUsbStickWholeAndNeverOverAFile)
{
    UsbStick stick(m_dir.File("stick"));
    if (stick.Path().empty())
        GTEST_SKIP() << "no exFAT file system can be mounted here";
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    const std::string original = Dump(m_db);
    const std::string target = stick.Path() + "客户备份.bak";
    ASSERT_EQ(m_db.BackupTo(target), 1) << text::ToUtf8Lenient(m_db.m_strError);
    // Nothing else is left on the stick.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + stick.Path() + "' | wc -l)\" = 1").c_str()), 0);
    // Never over a file: the first backup stays as it was.
    const std::string first = testsupport::ReadFileBytes(target);
    Exec("delete from CustomerData");
    EXPECT_EQ(m_db.BackupTo(target), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(target), first);
    EXPECT_EQ(std::system(("test \"$(ls -A '" + stick.Path() + "' | wc -l)\" = 1").c_str()), 0);
    // And it restores whole.
    ASSERT_EQ(m_db.RestoreFrom(target), 1) << text::ToUtf8Lenient(m_db.m_strError);
    EXPECT_EQ(Difference(Dump(m_db), original), "");
}

namespace {

// A child process running work, killed and reaped when the object goes unless it was before.
class Child
{
public:
    explicit Child(const std::function<int()>& work)
        : m_pid(::fork())
    {
        if (m_pid == 0)
            ::_exit(work());
    }
    ~Child() { Kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return m_pid > 0; }
    void Stop() const { ::kill(m_pid, SIGSTOP); }
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

private:
    pid_t m_pid;
};

} // namespace

TEST_F(BackupRoundTripTest, ABackupOnAUsbStickRemovesOnlyItsOwnLeftovers)
{
    UsbStick stick(m_dir.File("stick"));
    if (stick.Path().empty())
        GTEST_SKIP() << "no exFAT file system can be mounted here";
    // Enough rows that the copy onto the stick, which holds 16 MB, takes a while.
    ASSERT_NO_FATAL_FAILURE(FillTraces(12000));
    testsupport::ScopedEnv cache("XDG_CACHE_HOME", m_dir.File("cache").c_str());
    // The user's files, named like a broken-off copy, some of them of the very backup's name.
    const std::map<std::string, std::string> users = {
        { "thesis.incomplete-draft1", "第三章" },
        { "photos.incomplete-family", std::string("\x89PNG\r\n\x1a\n", 8) },
        { "crm.bak.incomplete-draft1", "提纲" },
        { "crm.bak.incomplete-abc123", std::string("SQLite format 3\0", 16) + std::string(4080, '\0') },
        { "crm.bak.incomplete-abc12", "" },
        { "crm.bak.incomplete-abc1234", "" },
        { "old-crm.bak.incomplete-abc123", "" },
    };
    for (const auto& [name, bytes] : users)
        testsupport::WriteFileBytes(stick.Path() + name, bytes);
    // Empty under the very pattern is what a kill between the copy's creation and its first
    // bytes leaves: nothing is lost by taking it.
    testsupport::WriteFileBytes(stick.Path() + "crm.bak.incomplete-Zz9zz9", "");
    const std::string target = stick.Path() + "crm.bak";
    auto copiesOf = [&](const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& name : NamesIn(stick.Path()))
            if (name.rfind(prefix, 0) == 0 && !users.count(name))
                found.push_back(name);
        return found;
    };

    // Another backup of that name is running, stopped halfway through its copy onto the stick.
    Child running([&] {
        CDbConnection own;
        return own.Open(m_strConnect) == 1 && own.BackupTo(target) == 1 ? 0 : 1;
    });
    ASSERT_TRUE(running.Started());
    std::string copy;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         copy.empty() && std::chrono::steady_clock::now() < until;) {
        struct stat st {};
        for (const std::string& name : copiesOf("crm.bak.incomplete-"))
            if (::stat((stick.Path() + name).c_str(), &st) == 0 && st.st_size > 0)
                copy = name;
        if (copy.empty())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    running.Stop();
    ASSERT_FALSE(copy.empty()) << "the other backup's copy never showed on the stick";
    ASSERT_FALSE(testsupport::FileExists(target)) << "the other backup ended before it could be stopped";

    // This desk's backup leaves the running copy alone.
    ASSERT_EQ(m_db.BackupTo(target), 1) << text::ToUtf8Lenient(m_db.m_strError);
    EXPECT_EQ(copiesOf("crm.bak.incomplete-"), std::vector<std::string> { copy });
    // Killed, it leaves its copy behind; a backup of another name leaves that too.
    running.Kill();
    ASSERT_EQ(m_db.BackupTo(stick.Path() + "other.bak"), 1) << text::ToUtf8Lenient(m_db.m_strError);
    EXPECT_EQ(copiesOf("crm.bak.incomplete-"), std::vector<std::string> { copy });
    // The next backup of that name takes it away.
    ::unlink(target.c_str());
    ASSERT_EQ(m_db.BackupTo(target), 1) << text::ToUtf8Lenient(m_db.m_strError);
    EXPECT_EQ(copiesOf("crm.bak.incomplete-"), std::vector<std::string> {});
    // Nothing of the user's was touched.
    std::vector<std::string> expected = { "crm.bak", "other.bak" };
    for (const auto& [name, bytes] : users) {
        expected.push_back(name);
        EXPECT_EQ(testsupport::ReadFileBytes(stick.Path() + name), bytes) << name;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(stick.Path()), expected);
}

TEST_F(BackupRoundTripTest, ABackupKilledOnAUsbStickLeavesNoDatabaseThere)
{
    UsbStick stick(m_dir.File("stick"));
    if (stick.Path().empty())
        GTEST_SKIP() << "no exFAT file system can be mounted here (needs root, a loop device, exfatprogs and "
                        "exfat-fuse)";
    // Enough rows that the copy onto the stick, which holds 16 MB, takes a while.
    ASSERT_NO_FATAL_FAILURE(FillTraces(12000));
    std::string error;
    // A work folder of this test's own, which no other test's backup uses meanwhile.
    testsupport::ScopedEnv cache("XDG_CACHE_HOME", m_dir.File("cache").c_str());
    auto onStick = [&] { return NamesIn(stick.Path()); };
    const std::string target = stick.Path() + "killed.bak";
    int leftovers = 0;
    const bool finished = testsupport::KillAtGrowingDelays(
        20000,
        [&] {
            CDbConnection own;
            return own.Open(m_strConnect) == 1 && own.BackupTo(target) == 1 ? 0 : 1;
        },
        [&](int delayMs, int) {
            for (const std::string& name : onStick()) {
                const std::string path = stick.Path() + name;
                if (name == "killed.bak") {
                    // Only ever the whole file.
                    EXPECT_TRUE(db::CheckBackupFile(path, error)) << delayMs << ": " << error;
                    ::unlink(path.c_str());
                } else {
                    // A copy broken off is named so and opens as no database until it is whole.
                    EXPECT_EQ(name.rfind("killed.bak.incomplete-", 0), 0u) << name;
                    EXPECT_TRUE(!db::CheckDatabaseFile(path, error) || db::CheckBackupFile(path, error)) << name;
                    ++leftovers;
                }
            }
            return !HasFailure();
        });
    EXPECT_TRUE(finished);
    // The next backup of that name takes whatever the kills left there away. Only a kill in
    // the last instant, the copy whole and not yet named, leaves a whole backup, which no
    // longer carries the mark of a copy broken off and stays.
    ::unlink(target.c_str());
    ASSERT_EQ(m_db.BackupTo(target), 1) << text::ToUtf8Lenient(m_db.m_strError);
    for (const std::string& name : onStick())
        EXPECT_TRUE(name == "killed.bak" || db::CheckBackupFile(stick.Path() + name, error))
            << name << " stayed of " << leftovers << " left by kills";
    // And so does every backup with the work files killed runs left in the program's folder.
    std::vector<std::string> work;
    for (const auto& e : std::filesystem::directory_iterator(sys::UserWorkFolder()))
        if (e.path().filename().string().rfind("copy-", 0) == 0)
            work.push_back(e.path().filename().string());
    EXPECT_TRUE(work.empty()) << work.size() << " work files left";
}

TEST_F(BackupRoundTripTest, ABackupOntoAFullDiskSaysSoAndLeavesNothing)
{
    SmallDisk disk(m_dir.File("disk"), 64);
    if (disk.Path().empty())
        GTEST_SKIP() << "no small file system can be mounted here";
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    const std::string target = disk.Path() + "firm.bak";
    EXPECT_EQ(m_db.BackupTo(target), 0);
    EXPECT_NE(m_db.m_strError.find("备份失败"), std::string::npos) << text::ToUtf8Lenient(m_db.m_strError);
    struct stat st {};
    EXPECT_NE(::stat(target.c_str(), &st), 0);
}

TEST_F(BackupRoundTripTest, TheBackupCommandSaysWhyItFailed)
{
    SmallDisk full(m_dir.File("full"), 64);
    SmallDisk readOnly(m_dir.File("ro"), 64);
    if (full.Path().empty() || ::mount(nullptr, readOnly.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "no small or read-only file system can be mounted here";
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    testsupport::WriteFileBytes(m_dir.File("taken.bak"), "someone's file");
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    const struct
    {
        std::string path;
        const char* message;
    } cases[] = {
        { m_dir.File("missing/firm.bak"), "备份失败,目标文件夹不存在!" },
        { readOnly.Path() + "firm.bak", "备份失败,不能写入目标文件夹!" },
        { full.Path() + "firm.bak", "备份失败,磁盘空间不足!" },
        { m_dir.File("taken.bak"), "备份失败,目标文件可能已经存在!" },
    };
    for (const auto& c : cases) {
        m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return c.path; };
        m_messages.clear();
        backup::Backup(&owner, m_db, "roded");
        EXPECT_EQ(m_messages, std::vector<std::string> { c.message }) << c.path;
    }
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("taken.bak")), "someone's file");
    struct stat st {};
    EXPECT_NE(::stat((full.Path() + "firm.bak").c_str(), &st), 0);
}

TEST_F(BackupRoundTripTest, ARestoreOntoAFullDiskLeavesTheOldDataWhole)
{
    if (OnServer())
        GTEST_SKIP() << "the server keeps its own files";
    SmallDisk disk(m_dir.File("disk"), 2048);
    if (disk.Path().empty())
        GTEST_SKIP() << "no small file system can be mounted here";
    // The live database on the small disk, the backup (larger) beside the test's files.
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    for (int i = 0; i < 6; ++i)
        Exec("insert into TraceData (Title, FDText) select Title, FDText from TraceData");
    const std::string backup = m_dir.File("firm.bak");
    ASSERT_EQ(m_db.BackupTo(backup), 1) << m_db.m_strError;
    Exec("delete from TraceData where KeyId > 1");
    Exec("vacuum");
    const std::string live = disk.Path() + "brindo.mdb";
    ASSERT_EQ(m_db.BackupTo(live), 1) << m_db.m_strError;
    CDbConnection db;
    ASSERT_EQ(db.Open("Provider=SQLite;Data Source=" + live), 1) << db.m_strError;
    const std::string before = Dump(db);
    disk.Fill();

    EXPECT_EQ(db.RestoreFrom(backup), 0);
    EXPECT_FALSE(db.m_strError.empty());
    EXPECT_EQ(Difference(Dump(db), before), "");
    disk.Free();
    db.Close();
    ASSERT_EQ(db.Open("Provider=SQLite;Data Source=" + live), 1) << db.m_strError;
    EXPECT_EQ(Difference(Dump(db), before), "");
    // With room again, the same restore goes through.
    EXPECT_EQ(db.RestoreFrom(backup), 1) << db.m_strError;
}

TEST_F(BackupRoundTripTest, ARestoreWhoseServerLinkDropsLeavesTheOldDataWhole)
{
    if (!OnServer())
        GTEST_SKIP() << "a file has no link to lose";
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    const std::string backup = m_dir.File("firm.bak");
    ASSERT_EQ(m_db.BackupTo(backup), 1) << m_db.m_strError;
    const std::string saved = Dump(m_db);
    Exec("insert into CustomerData (KeyId, CustomerName) values (4, '新客户')");
    Exec("update OrderData set Price = 1 where KeyId = 1");
    const std::string live = Dump(m_db);
    // The link ends halfway: once the old tables are gone and the new ones made.
    std::string error;
    ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb,
                                           "create function cut_link() returns event_trigger language plpgsql as "
                                           "$f$ begin perform pg_terminate_backend(pg_backend_pid()); end $f$; "
                                           "create event trigger cut_link on ddl_command_end when tag in "
                                           "('CREATE INDEX') execute function cut_link()",
                                           error))
        << error;
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return backup; };
    backup::Restore(&owner, m_db, "roded");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("恢复失败: 与数据库服务器的连接中断，本次操作没有保存", 0), 0u)
        << text::ToUtf8Lenient(m_messages[0]);
    ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb, "drop event trigger cut_link", error)) << error;
    EXPECT_EQ(Difference(Dump(m_db), live), "");

    // The same connection goes on, and the restore goes through once the link holds.
    m_messages.clear();
    backup::Restore(&owner, m_db, "roded");
    EXPECT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + backup });
    EXPECT_EQ(Difference(Dump(m_db), saved), "");
}

TEST_F(BackupRoundTripTest, ARestoreReachesADeskThatShowsAListPage)
{
    ASSERT_NO_FATAL_FAILURE(Fill(m_db));
    const std::string backup = m_dir.File("firm.bak");
    ASSERT_EQ(m_db.BackupTo(backup), 1) << m_db.m_strError;
    Exec("update CustomerData set CustomerName = '改名' where KeyId = 2");
    // A user-defined field the backup does not have.
    Exec("alter table CustomerData add d5 Integer");
    // Another desk shows the first page of the customers, one row of three, with every column.
    CDbConnection other;
    ASSERT_EQ(other.Open(m_strConnect), 1) << other.m_strError;
    db::PageQuery page(other.m_pConnection);
    page.SetStatement("*", "CustomerData", {}, "order by KeyId");
    ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 2)) << page.LastError();
    ASSERT_EQ(page.RowCount(), 2);
    EXPECT_EQ(page.Text(1, 1), "改名");

    ASSERT_EQ(m_db.RestoreFrom(backup), 1) << m_db.m_strError;
    // Its next page and its page read again show the restored rows.
    ASSERT_TRUE(page.Load(db::PageQuery::From::After, 0, 2)) << page.LastError();
    ASSERT_EQ(page.RowCount(), 1);
    EXPECT_EQ(page.Text(0, 0), "3");
    ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 2)) << page.LastError();
    EXPECT_EQ(page.Text(1, 1), "ABC");
}

TEST_F(BackupRoundTripTest, TheFileMenuRestoresUnderAnOpenListAndTheNextListShowsIt)
{
    Exec("insert into UserData (KeyId, UserName, UserPass) values (1, 'roded', 'roded')");
    Exec("insert into CustomerClass values (1, 0, 'A', '/A')");
    Exec("insert into CustomerData (KeyId, CustomerName, ClassPath, IsProvider, LastTime) values "
         "(1, 'A', '/A/', 0, '2024-01-01'), (2, 'B', '/A/', 0, '2024-01-02'), (3, 'C', '/A/', 0, '2024-01-03')");
    auto frame = testsupport::StartFrameAs(m_hooks, "roded", "roded");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->m_strUserName, "roded");
    auto shownKeys = [&] {
        frame->RunCommand(32773);
        auto* view = dynamic_cast<CRecordListView*>(frame->m_wndViewHolder.GetView());
        std::string keys;
        for (int row = 1; view && row < view->GetGrid().GetRowCount(); ++row)
            keys += (row > 1 ? ";" : "") + view->GetGrid().GetItemText(row, 0);
        return keys;
    };
    ASSERT_EQ(shownKeys(), "3;2;1");
    const std::string backup = m_dir.File("客户 备份.bak");
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return backup; };
    m_messages.clear();
    frame->RunCommand(32842);
    ASSERT_EQ(m_messages, std::vector<std::string> { "备份成功\r\n" + backup });

    // Another desk removes a customer and adds one while the list stays open here.
    Exec("delete from CustomerData where KeyId = 2");
    Exec("insert into CustomerData (KeyId, CustomerName, ClassPath, IsProvider, LastTime) values "
         "(4, 'D', '/A/', 0, '2024-01-04')");
    ASSERT_EQ(shownKeys(), "4;3;1");
    m_messages.clear();
    frame->RunCommand(32843);
    EXPECT_EQ(m_messages, std::vector<std::string> { "数据恢复成功\r\n" + backup });
    EXPECT_EQ(shownKeys(), "3;2;1");
    EXPECT_EQ(Column("select CustomerName from CustomerData order by KeyId"), "A;B;C");
    frame.reset();
}

TEST_F(BackupRoundTripTest, ARestoreRightAfterAServerRestartTellsTheLinkWasLostOnlyOnceItHasEnded)
{
    if (!OnServer())
        GTEST_SKIP() << "a file has no link to lose";
    Exec("insert into UserData (KeyId, UserName, UserPass) values (1, 'roded', 'roded')");
    // Large enough that the restore shows its progress window and lets the queue through.
    std::string error;
    ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb,
                                           "insert into tracedata (keyid, title, fdtext) select i, 't' || i, "
                                           "repeat(md5(i::text), 100) from generate_series(1, 2000) as i",
                                           error))
        << error;
    const std::string backup = m_dir.File("firm.bak");
    ASSERT_EQ(m_db.BackupTo(backup), 1) << m_db.m_strError;
    ASSERT_GE(std::filesystem::file_size(backup), 4u << 20);
    InstallServerLinkEvents();
    struct Uninstall
    {
        ~Uninstall() { db::SetServerLinkEvents({}); }
    } uninstall;
    auto frame = testsupport::StartFrameAs(m_hooks, "roded", "roded");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->m_strUserName, "roded");
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return backup; };
    // Each box as it opens, and whether a transaction was open on the frame's link then.
    std::vector<std::pair<std::string, bool>> boxes;
    m_hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        boxes.emplace_back(r.text, frame->m_Connection.m_pConnection->InTransaction());
        return IDOK;
    };
    ASSERT_TRUE(PgServer::Shared()->Restart(error)) << error;

    frame->RunCommand(32843);
    const std::pair<std::string, bool> done { "数据恢复成功\r\n" + backup, false };
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, bool>> { done }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, bool>> { done, { kLinkRestoredText, false } }));
    EXPECT_EQ(Column("select count(*) from TraceData"), "2000");
    frame.reset();
}

TEST_F(BackupRoundTripTest, ARestoreThatTheDatabaseFailsSaysWhyAsTheBackupDoes)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    Exec("insert into CustomerData (KeyId, CustomerName) values (1, 'A')");
    const std::string backup = m_dir.File("firm.bak");
    ASSERT_EQ(m_db.BackupTo(backup), 1) << m_db.m_strError;
    std::string chosen;
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return chosen; };
    std::string error;
    if (OnServer()) {
        // The server is down: both commands say it cannot be reached, in the same words.
        ASSERT_TRUE(PgServer::Shared()->Stop(error)) << error;
        chosen = m_dir.File("again.bak");
        backup::Backup(&owner, m_db, "roded");
        chosen = backup;
        backup::Restore(&owner, m_db, "roded");
        ASSERT_TRUE(PgServer::Shared()->StartAgain(error)) << error;
        ASSERT_EQ(m_messages.size(), 2u);
        const std::string kBackup = "备份失败: ", kRestore = "恢复失败: ";
        ASSERT_EQ(m_messages[0].substr(0, kBackup.size()), kBackup) << text::ToUtf8Lenient(m_messages[0]);
        ASSERT_EQ(m_messages[1].substr(0, kRestore.size()), kRestore) << text::ToUtf8Lenient(m_messages[1]);
        // The server's own words after the reason may differ with the moment the link was found gone.
        const std::string why = m_messages[1].substr(kRestore.size());
        EXPECT_TRUE(db::IsServerUnreachable(why)) << text::ToUtf8Lenient(why);
        EXPECT_EQ(db::ReadEngineFailure(m_messages[0].substr(kBackup.size())).reason, db::ReadEngineFailure(why).reason);
        // The statement and the engine's words are kept for whoever looks into it.
        EXPECT_NE(Trace().find("restore from " + backup + "\r\n" + m_messages[1]), std::string::npos)
            << text::ToUtf8Lenient(Trace());
    } else {
        // Another desk holds the file: it cannot be copied, as the command has always said.
        CDbConnection other;
        ASSERT_EQ(other.Open(m_strConnect), 1) << other.m_strError;
        ASSERT_EQ(other.BeginTrans(), 1);
        ASSERT_EQ(other.Execute("insert into CustomerData (KeyId, CustomerName) values (2, 'B')"), 1);
        m_db.m_pConnection->SetBusyTimeout(100);
        chosen = backup;
        backup::Restore(&owner, m_db, "roded");
        other.RollbackTrans();
        EXPECT_EQ(m_messages, std::vector<std::string> { "复制文件失败!" });
        EXPECT_NE(Trace().find("restore from " + backup + "\r\n" + m_db.m_strError), std::string::npos)
            << text::ToUtf8Lenient(Trace());
    }
    EXPECT_EQ(Column("select CustomerName from CustomerData order by KeyId"), "A");
}
