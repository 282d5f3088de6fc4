/*
 * Runs the connection layer against real SQLite files: refusing foreign files, parsing connection
 * strings, executing statements, rewriting columns, nesting transactions, backing up, creating
 * files and picking a source through a hook. Tests that touch the disk make their own TempDir, so
 * no file passes from one test to the next. The usual path is a script turned into brindo.mdb by
 * MakeDatabase, its connection string handed to OpenDatabase, writes sent through Execute, and
 * results read back with Scalar through a new record set. Where a test needs a state the layer
 * would not write itself, it edits the file with plain sqlite3 calls and closes that handle before
 * the layer opens the file.
 */
#include "platform/db/Connection.h"
#include "platform/db/DataLink.h"
#include "platform/db/Recordset.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sys/stat.h>

using testsupport::TempDir;

namespace {

// Gives the first column of the first row as text. NULL comes back as "<null>", while a query
// without rows gives an empty string, the same as a stored empty text, so callers that must tell
// those apart select a count instead. A failure is recorded with the SQL in the message, and the
// function still returns.
std::string Scalar(const std::shared_ptr<db::Connection>& c, const std::string& sql)
{
    db::Recordset rs(c);
    EXPECT_TRUE(rs.Open(sql)) << rs.LastError() << " in " << sql;
    std::string v;
    bool isNull = false;
    if (!rs.IsEOF()) {
        EXPECT_TRUE(rs.GetText(0, v, isNull)) << rs.LastError();
    }
    return isNull ? "<null>" : v;
}

} // namespace

TEST(Connection, RefusesWhatIsNotItsOwnDatabase)
{
    TempDir dir;
    testsupport::WriteFileBytes(dir.File("notes.txt"), "just some text\r\n");
    // Builds 64 zero bytes with the 15 characters of the Jet signature at offsets 4 to 18. The
    // length stays 64, because 15 bytes replace 15, and the signature is what earns this file the
    // "Access" message instead of the general one.
    std::string access(64, '\0');
    access.replace(4, 15, "Standard Jet DB");
    testsupport::WriteFileBytes(dir.File("old.mdb"), access);
    // SQLite itself takes a zero-length file for a valid empty database, so this case fails to
    // open only if the layer checks the content itself.
    testsupport::WriteFileBytes(dir.File("empty.mdb"), "");
    struct Case
    {
        std::string connect;
        std::string expected; // part of the message
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.File("missing.mdb"), "找不到数据库文件"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.File("notes.txt"), "不是数据库文件"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.File("old.mdb"), "Access"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.File("empty.mdb"), "不是数据库文件"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.Path(), "不是数据库文件"},
        {"Provider=SQLOLEDB;Data Source=server", "不支持的数据提供程序"},
        {"Provider=SQLite", "Data Source"},
    };
    // A new Connection for each case keeps a message left by an earlier case from satisfying the
    // check.
    for (const Case& c : cases) {
        db::Connection conn;
        EXPECT_FALSE(conn.Open(c.connect)) << c.connect;
        EXPECT_NE(conn.LastError().find(c.expected), std::string::npos) << c.connect << " -> " << conn.LastError();
        EXPECT_FALSE(conn.IsOpen());
    }
    // Opening never creates a file.
    EXPECT_FALSE(testsupport::FileExists(dir.File("missing.mdb")));
    // The refused Access file must come through byte for byte, so the check may read it but not
    // write a header or journal into it.
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("old.mdb")), access);
}

TEST(Connection, OpensTheDefaultStringAndBackslashPathsWithJournalDelete)
{
    TempDir dir;
    dbtest::MakeDatabase(dir, dbtest::SchemaScript());
    // On a POSIX system a backslash is an ordinary file name character, so this path finds the
    // file only if the layer turns backslashes into slashes.
    std::string withBackslashes = dir.File("brindo.mdb");
    for (char& ch : withBackslashes)
        if (ch == '/')
            ch = '\\';
    // The second string varies what the parser must tolerate at once: spaces around keys and
    // values, keys in other letter case, a quoted path and a trailing key that plays no part in
    // finding the file.
    for (const std::string& connect :
         {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + withBackslashes,
          " provider = SQLite ; DATA SOURCE = \"" + dir.File("brindo.mdb") + "\" ; Persist Security Info=False"}) {
        auto c = dbtest::OpenDatabase(connect);
        EXPECT_EQ(Scalar(c, "PRAGMA journal_mode"), "delete");
        // Opening alone does not prove the right file was reached; a count on a schema table does,
        // and a new database has no users yet.
        EXPECT_EQ(Scalar(c, "select count(*) from UserData"), "0");
    }
}

TEST(Connection, AnotherProgramsDatabaseKeepsItsJournalMode)
{
    TempDir dir;
    const std::string path = dir.File("other.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // WAL mode is recorded in the database file itself, so it outlives this handle and the next
    // connection finds it.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; CREATE TABLE notes(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    {
        auto c = dbtest::OpenDatabase("Provider=SQLite;Data Source=" + path);
        // The file holds just a notes table and none of the program's own, so its mode has to be
        // left alone.
        EXPECT_EQ(Scalar(c, "PRAGMA journal_mode"), "wal");
    }
    // The program's own database file is kept in one file, whatever mode it was left in.
    dbtest::MakeDatabase(dir, dbtest::SchemaScript());
    ASSERT_EQ(sqlite3_open(dir.File("brindo.mdb").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    // SQLite can leave WAL mode only when no other connection has the file open. Without this
    // close, the switch back to "delete" in the next open could not succeed.
    sqlite3_close(raw);
    auto c = dbtest::OpenDatabase("Provider=SQLite;Data Source=" + dir.File("brindo.mdb"));
    EXPECT_EQ(Scalar(c, "PRAGMA journal_mode"), "delete");
}

// Covers the value forms in turn: a bare value keeps its backslashes, single quotes protect a
// semicolon, a doubled quote inside quotes stands for one quote, and blanks around a bare value
// and empty trailing segments are dropped. So "say ""hi"".db" in quotes reads as say "hi".db. A
// missing Provider leaves the field empty and is no parse error.
TEST(Connection, ParsesConnectionStrings)
{
    struct Case
    {
        const char* connect;
        const char* provider;
        const char* source;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\a\\b.mdb", "Microsoft.Jet.OLEDB.4.0", "C:\\a\\b.mdb"},
        {"data source='x;y.db';provider=SQLite", "SQLite", "x;y.db"},
        {"Data Source=\"say \"\"hi\"\".db\"", "", "say \"hi\".db"},
        {"Data Source=  /tmp/客户.mdb  ;;", "", "/tmp/客户.mdb"},
    };
    for (const Case& c : cases) {
        db::ConnectionTarget t;
        std::string error;
        EXPECT_TRUE(db::ParseConnectionString(c.connect, t, &error)) << c.connect << error;
        EXPECT_EQ(t.provider, c.provider);
        EXPECT_EQ(t.dataSource, c.source);
    }
    // A chosen file's string reads back to the same file, whatever its name holds.
    for (std::string path : {"/tmp/plain.mdb", "/tmp/a;b \"c\".mdb", " /tmp/lead.mdb"}) {
        db::ConnectionTarget t;
        // Each path would break if written bare: the semicolon would end the value, the quotes
        // could be taken for delimiters and the leading blank would be trimmed. The null error
        // pointer shows that callers may decline the message.
        ASSERT_TRUE(db::ParseConnectionString(db::ConnectionStringForFile(path), t, nullptr));
        EXPECT_EQ(t.dataSource, path);
    }
}

TEST(Connection, ExecuteCountsRowsRunsOneStatementAndKeepsGbkText)
{
    TempDir dir;
    auto c = dbtest::OpenDatabase(dbtest::MakeDatabase(dir, dbtest::SchemaScript()));
    // Starts at -1 so that a count of 0 can be told from a variable that was never written.
    long long n = -1;
    EXPECT_TRUE(c->Execute("insert into PayMode(Name) values ('现金')", &n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(c->Execute("insert into PayMode(Name) values ('银行转账')", &n));
    EXPECT_TRUE(c->Execute("update PayMode set Name=Name || '!'", &n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(c->Execute("create table Extra(KeyId INTEGER PRIMARY KEY)", &n));
    // SQLite's own change counter still holds the 2 of the update after a CREATE TABLE, so Execute
    // must report 0 for statements that change no rows rather than pass that counter on.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Scalar(c, "select Name from PayMode where KeyId=1"), "现金!");

    // A second statement never runs, whatever precedes it.
    EXPECT_FALSE(c->Execute("delete from PayMode where KeyId=1; drop table PayMode", &n));
    // The count is still 2, so the delete in front of the semicolon did not run either: the text
    // is refused as a whole before its first statement takes effect.
    EXPECT_EQ(Scalar(c, "select count(*) from PayMode"), "2");
    // What follows the semicolon here is just a comment, which does not count as a second
    // statement.
    EXPECT_TRUE(c->Execute("delete from PayMode where KeyId=1; -- note", &n)) << c->LastError();
    EXPECT_EQ(n, 1);

    // Bytes that are not GBK are an error, never stored as something else.
    EXPECT_FALSE(c->Execute("insert into PayMode(Name) values ('\x81\x20')", &n));
    // 0x81 opens a two-byte GBK character, but 0x20 lies below the range of second bytes, so the
    // insert above has no valid text to store.
    EXPECT_FALSE(c->LastError().empty());
    EXPECT_FALSE(c->Execute("insert into NoSuchTable values (1)", &n));
    // The engine's detail must survive into the message, here the name of the table that does not
    // exist.
    EXPECT_NE(c->LastError().find("NoSuchTable"), std::string::npos);
}

TEST(Connection, StoredTextWithoutAGbkFormIsAnError)
{
    TempDir dir;
    std::string connect = dbtest::MakeDatabase(dir, dbtest::SchemaScript());
    sqlite3* raw = nullptr;
    // The layer refuses text it cannot convert, so the damaged row has to be written past it with
    // a direct handle.
    ASSERT_EQ(sqlite3_open(dir.File("brindo.mdb").c_str(), &raw), SQLITE_OK);
    // Bytes that are no UTF-8 at all (written by another program); an emoji, by contrast,
    // has a form in the program's encoding.
    ASSERT_EQ(sqlite3_exec(raw, "insert into PayMode(Name) values ('bad \xFF\xFE');"
                                "insert into PayMode(Name) values ('smile \xF0\x9F\x98\x80');", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    auto c = dbtest::OpenDatabase(connect);
    db::Recordset rs(c);
    // Descending keys put the convertible emoji row (KeyId 2) first and the damaged row (KeyId 1)
    // second, so v already holds text when the failing read comes.
    ASSERT_TRUE(rs.Open("select Name from PayMode order by KeyId desc"));
    std::string v;
    bool isNull = false;
    ASSERT_TRUE(rs.GetText(0, v, isNull));
    // U+1F600 lies 62976 places past U+10000, where the GB18030 four-byte form starts at 90 30 81
    // 30. 62976 = 4*12600 + 9*1260 + 123*10 + 6, which gives 0x94, 0x39, 0xFC and 0x36.
    EXPECT_EQ(v, "smile \x94\x39\xFC\x36");
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_FALSE(rs.GetText(0, v, isNull));
    // A failed read must clear v. If the smile text stayed, a caller that skips the return value
    // would show the previous row's name for this one.
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(rs.LastError().empty());
}

TEST(Connection, AlterColumnRebuildsTheTableKeepingDataOrderAndIndexes)
{
    TempDir dir;
    // The four d1 values cover the conversion cases: digits, empty text, NULL and digits with
    // blanks around them. Name carries a collation and an index, and Tail a CHECK, which the table
    // rebuild must handle.
    auto c = dbtest::OpenDatabase(dbtest::MakeDatabase(
        dir, "create table T(KeyId INTEGER PRIMARY KEY, Name VARCHAR(50) COLLATE NOCASE, d1 VARCHAR(100) COLLATE "
             "NOCASE, Tail DOUBLE CHECK (typeof(Tail) IN ('integer','real','null')));"
             "create index T_Name on T(Name);"
             "insert into T values (1,'Ann','12',1.5);"
             "insert into T values (2,'Bob','',2);"
             "insert into T values (3,'Cy',NULL,3);"
             "insert into T values (4,'Di',' 7 ',4);"));
    // SQLite has no ALTER COLUMN, so the layer has to recognise this statement and carry it out
    // itself, double blank included.
    ASSERT_TRUE(c->Execute("alter table T alter column d1  Integer")) << c->LastError();
    // '12' becomes 12, the empty text becomes NULL, NULL stays NULL and ' 7 ' becomes 7. Turning
    // empty text into NULL belongs to the column change; a plain write of '' to a number column is
    // refused.
    EXPECT_EQ(Scalar(c, "select group_concat(ifnull(d1,'-') || ':' || typeof(d1), ',') from T order by KeyId"),
              "12:integer,-:null,-:null,7:integer");
    {
        db::Recordset rs(c);
        ASSERT_TRUE(rs.Open("select * from T"));
        // The count and the positions show that the retyped column kept its place between Name and
        // Tail, on which code that addresses fields by index depends.
        ASSERT_EQ(rs.FieldCount(), 4);
        EXPECT_EQ(*rs.FieldName(2), "d1");
        EXPECT_EQ(rs.FieldType(2), 3);
        EXPECT_EQ(*rs.FieldName(3), "Tail");
    }
    // Dropping a table in SQLite drops its indexes with it, so a rebuild has to create them again
    // on the new table.
    EXPECT_EQ(Scalar(c, "select count(*) from sqlite_master where type='index' and name='T_Name'"), "1");
    EXPECT_EQ(Scalar(c, "select Name from T where Name='ann'"), "Ann"); // other columns keep their rules
    // The retyped column holds numbers only from now on.
    EXPECT_FALSE(c->Execute("update T set d1='x' where KeyId=1"));
    // The message carries the column's name, so the user can tell which field to correct.
    EXPECT_EQ(c->LastError(), "类型不匹配：数值列 d1 只能存入数字。");

    // Back to text: numbers become their shortest text and compare without regard to case.
    ASSERT_TRUE(c->Execute("alter table T alter column Tail VARCHAR(100)")) << c->LastError();
    // Tail is a DOUBLE, so the 2 is stored as 2.0 and a plain cast to text would give "2.0". The
    // change has to produce "2".
    EXPECT_EQ(Scalar(c, "select group_concat(Tail, ',') from T order by KeyId"), "1.5,2,3,4");
    // This update also shows that the old CHECK on Tail is gone; it allowed numbers and NULL and
    // would refuse 'Abc'.
    ASSERT_TRUE(c->Execute("update T set Tail='Abc' where KeyId=1"));
    EXPECT_EQ(Scalar(c, "select KeyId from T where Tail='aBC'"), "1");

    // A value that does not convert refuses the change and leaves everything as it was.
    EXPECT_FALSE(c->Execute("alter table T alter column Tail Double "));
    // The message quotes the value that stopped the change, which lets the user find the row.
    EXPECT_NE(c->LastError().find("Abc"), std::string::npos) << c->LastError();
    db::Recordset rs(c);
    ASSERT_TRUE(rs.Open("select Tail from T where KeyId=1"));
    EXPECT_EQ(rs.FieldType(0), 202);
    std::string v;
    bool isNull = false;
    EXPECT_TRUE(rs.GetText(0, v, isNull));
    EXPECT_EQ(v, "Abc");
    // The open query is closed before the next column changes, so their refusals cannot be put
    // down to a table that is still being read.
    rs.Close();
    // The refused change must also end whatever transaction it ran in; one left open would swallow
    // later writes until someone committed.
    EXPECT_FALSE(c->InTransaction());
    EXPECT_FALSE(c->Execute("alter table T alter column Missing Integer"));
    // The key column exists and the new type is valid, yet KeyId may not be retyped, as rows are
    // found by it.
    EXPECT_FALSE(c->Execute("alter table T alter column KeyId VARCHAR(10)"));
}

TEST(Connection, AddedTextColumnsCompareWithoutCaseAndDropColumnWorks)
{
    TempDir dir;
    auto c = dbtest::OpenDatabase(dbtest::MakeDatabase(dir, dbtest::SchemaScript()));
    // The irregular blanks are part of the test: the statement must still be recognised so that
    // the new column gets the case-insensitive rule.
    ASSERT_TRUE(c->Execute("alter table OrderData add  d1  VARCHAR(100)")) << c->LastError();
    ASSERT_TRUE(c->Execute("alter table OrderData add  d2  Integer")) << c->LastError();
    ASSERT_TRUE(c->Execute("insert into OrderData(d1, d2) values ('Abc', 5)"));
    EXPECT_EQ(Scalar(c, "select d2 from OrderData where d1='aBc'"), "5");
    // An added number column takes numbers only, as the schema's own columns do.
    ASSERT_TRUE(c->Execute("alter table OrderData add column [d3] DOUBLE DEFAULT 0")) << c->LastError();
    EXPECT_FALSE(c->Execute("update OrderData set d2='five'"));
    EXPECT_EQ(c->LastError(), "类型不匹配：数值列 d2 只能存入数字。");
    // An empty text is no number on a write, although a column change turns existing empty texts
    // into NULL.
    EXPECT_FALSE(c->Execute("update OrderData set d3=''"));
    ASSERT_TRUE(c->Execute("update OrderData set d2='6', d3='2.5'"));
    // The typeof values prove a real conversion: '6' is stored as the integer 6 and '2.5' as a
    // real, not as text that merely looks numeric.
    EXPECT_EQ(Scalar(c, "select typeof(d2) || d2 || typeof(d3) || d3 from OrderData"), "integer6real2.5");
    ASSERT_TRUE(c->Execute("alter table OrderData drop column d1")) << c->LastError();
    EXPECT_EQ(Scalar(c, "select count(*) from pragma_table_info('OrderData') where name='d1'"), "0");
}

TEST(Connection, NumberColumnsOfTheSchemaRefuseTextOnEveryWritePath)
{
    TempDir dir;
    auto c = dbtest::OpenDatabase(dbtest::MakeDatabase(dir, dbtest::SchemaScript()));
    // Four ways to miss a number: empty text, letters, digits with a trailing word, and a fraction
    // offered to a whole-number column.
    const char* refused[] = {
        "insert into CustomerData(CustomerName, IsProvider) values ('a', '')",
        "insert into CustomerData(CustomerName, IsProvider) values ('a', 'abc')",
        "insert into OrderData(Price) values ('12 yuan')",
        "insert into OrderData(Quantity) values (1.5)",
    };
    for (const char* sql : refused) {
        EXPECT_FALSE(c->Execute(sql)) << sql;
        // Position 0 means the message must begin with this phrase; the column's name follows it
        // and differs from case to case.
        EXPECT_EQ(c->LastError().find("类型不匹配：数值列 "), 0u) << c->LastError();
    }
    // Blanks around digits are accepted, and the value is stored as the number 1, as the
    // comparison further down shows.
    ASSERT_TRUE(c->Execute("insert into CustomerData(CustomerName, IsProvider) values ('b', ' 1 ')")) << c->LastError();
    ASSERT_TRUE(c->Execute("insert into OrderData(Price, Quantity) values ('12.5', '3')")) << c->LastError();
    EXPECT_EQ(Scalar(c, "select count(*) from CustomerData where IsProvider=1"), "1");
    EXPECT_EQ(Scalar(c, "select typeof(Price) || typeof(Quantity) from OrderData"), "realinteger");
}

TEST(Connection, TransactionsNestAndRollBack)
{
    TempDir dir;
    auto c = dbtest::OpenDatabase(dbtest::MakeDatabase(dir, dbtest::SchemaScript()));
    // With no transaction open, commit and rollback report failure instead of passing silently, so
    // an unbalanced call shows up.
    EXPECT_FALSE(c->CommitTrans());
    EXPECT_FALSE(c->RollbackTrans());
    ASSERT_TRUE(c->BeginTrans());
    ASSERT_TRUE(c->Execute("insert into PayMode(Name) values ('a')"));
    ASSERT_TRUE(c->RollbackTrans());
    EXPECT_EQ(Scalar(c, "select count(*) from PayMode"), "0");

    ASSERT_TRUE(c->BeginTrans());
    ASSERT_TRUE(c->Execute("insert into PayMode(Name) values ('outer')"));
    // SQLite refuses a BEGIN inside a transaction, so the inner level has to be built by other
    // means, such as a savepoint.
    ASSERT_TRUE(c->BeginTrans());
    ASSERT_TRUE(c->Execute("insert into PayMode(Name) values ('inner')"));
    ASSERT_TRUE(c->RollbackTrans());
    // Rolling back the inner level undoes 'inner' alone; the outer level is still open and its
    // commit keeps 'outer'.
    EXPECT_TRUE(c->InTransaction());
    ASSERT_TRUE(c->CommitTrans());
    EXPECT_FALSE(c->InTransaction());
    EXPECT_EQ(Scalar(c, "select group_concat(Name) from PayMode"), "outer");
}

TEST(Connection, BackupAndRestoreCopyTheWholeDatabase)
{
    TempDir dir;
    auto c = dbtest::OpenDatabase(dbtest::MakeDatabase(dir, dbtest::SchemaScript()));
    ASSERT_TRUE(c->Execute("insert into PayMode(Name) values ('before')"));
    // The copy holds the login table: private to its owner whatever the umask.
    mode_t mask = umask(0);
    bool backedUp = c->BackupTo(dir.File("copy.bak"));
    // The mask belongs to the whole process, so it is put back before the first ASSERT. An ASSERT
    // that fails returns at once and would leave later tests creating files under mask 0.
    umask(mask);
    ASSERT_TRUE(backedUp) << c->LastError();
    struct stat st {};
    ASSERT_EQ(stat(dir.File("copy.bak").c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type. With umask 0 nothing else
    // narrows the mode, so 0600 must come from the backup code.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(c->BackupTo(dir.File("copy.bak"))); // never over an existing file
    // Changes the live data after the copy, so the restore below has a visible effect.
    ASSERT_TRUE(c->Execute("update PayMode set Name='after'"));

    testsupport::WriteFileBytes(dir.File("bad.bak"), "not a database");
    EXPECT_FALSE(c->RestoreFrom(dir.File("bad.bak")));
    // The refused restore must leave the open connection on its old data, not on a half-replaced
    // file.
    EXPECT_EQ(Scalar(c, "select Name from PayMode"), "after");

    ASSERT_TRUE(c->RestoreFrom(dir.File("copy.bak"))) << c->LastError();
    EXPECT_EQ(Scalar(c, "select Name from PayMode"), "before");
    // The backup is a database of its own.
    auto copy = dbtest::OpenDatabase("Data Source=" + dir.File("copy.bak"));
    EXPECT_EQ(Scalar(copy, "select Name from PayMode"), "before");
}

TEST(Connection, CreateDatabaseFileNeverReplacesAndLeavesNothingOnFailure)
{
    TempDir dir;
    std::string error;
    testsupport::WriteFileBytes(dir.File("exists.mdb"), "data");
    EXPECT_FALSE(db::CreateDatabaseFile(dir.File("exists.mdb"), dbtest::SchemaScript(), error));
    // The existing bytes are compared as well, since a call that reports failure could still have
    // truncated the file.
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("exists.mdb")), "data");
    mode_t mask = umask(0);
    bool created = db::CreateDatabaseFile(dir.File("new.mdb"), dbtest::SchemaScript(), error);
    umask(mask);
    ASSERT_TRUE(created) << error;
    struct stat st {};
    ASSERT_EQ(stat(dir.File("new.mdb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(db::CreateDatabaseFile(dir.File("broken.mdb"), "create table (", error));
    EXPECT_FALSE(testsupport::FileExists(dir.File("broken.mdb")));
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    // The two are exists.mdb and new.mdb. Counting directory entries also catches a journal or
    // partly built file under a name the test does not know.
    EXPECT_EQ(files, 2); // no temporary file left behind
}

TEST(DataLink, ChoosesAFileOrAServerThroughTheHook)
{
    // A marker value: after no hook and after a cancelled choice, the caller's string must still
    // read the same.
    std::string connect = "unchanged";
    db::SetChooseDataSourceHook(nullptr);
    EXPECT_FALSE(db::PromptDataSource(connect));
    db::SetChooseDataSourceHook([](db::DataSourceChoice&) { return false; });
    EXPECT_FALSE(db::PromptDataSource(connect));
    EXPECT_EQ(connect, "unchanged");
    db::SetChooseDataSourceHook([](db::DataSourceChoice& choice) {
        choice.path = "D:\\数据\\brindo.mdb";
        return true;
    });
    EXPECT_TRUE(db::PromptDataSource(connect));
    db::ConnectionTarget t;
    // Parses the result instead of comparing the whole string, so the test does not depend on how
    // the path is quoted.
    ASSERT_TRUE(db::ParseConnectionString(connect, t, nullptr));
    EXPECT_EQ(t.dataSource, "D:\\数据\\brindo.mdb");
    // A server without a host or a database names nothing to open.
    db::SetChooseDataSourceHook([](db::DataSourceChoice& choice) {
        choice.server = true;
        choice.database = "brindo";
        return true;
    });
    EXPECT_FALSE(db::PromptDataSource(connect));
    // The hook is set through a free function and outlives the test, so it is cleared to keep
    // later tests from being answered by this lambda.
    db::SetChooseDataSourceHook(nullptr);
}
