// The connection model on both engines: the same calls, the same answers.

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <set>
#include <thread>

using dbtest::Engine;
using testsupport::TempDir;

namespace {

// Reads a field of the current row by name and turns NULL into "(null)", which keeps it apart from
// an empty text. It does not move the record set, so a caller can read several fields of one row.
std::string Text(db::Recordset& rs, const char* field)
{
    std::string v;
    bool isNull = false;
    EXPECT_TRUE(rs.GetText(rs.FindField(field), v, isNull)) << field << ": " << rs.LastError();
    return isNull ? "(null)" : v;
}

// Reads the first column of the first row as a number; besides counts, the tests also fetch single
// keys and quantities with it. The query must return a row, and a failed read leaves -1, which
// none of the expected values equals.
long long Count(const std::shared_ptr<db::Connection>& c, const std::string& sql)
{
    db::Recordset rs(c);
    EXPECT_TRUE(rs.Open(sql)) << rs.LastError();
    long long n = -1;
    bool isNull = false;
    EXPECT_TRUE(rs.GetLong(0, n, isNull)) << rs.LastError();
    return n;
}

} // namespace

// Gives each test a new database built from the delivered schema and one open connection to it.
// The tests are written once and run on both engines, so an expectation here must hold for SQLite
// and for PostgreSQL alike.
class EngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        m_connect = dbtest::MakeEngineDatabase(GetParam(), m_dir, dbtest::SchemaScript());
        // An empty string means the database could not be made. A fatal failure in SetUp keeps the
        // test body from running, so the tests may use m_conn without checking it.
        ASSERT_FALSE(m_connect.empty());
        m_conn = dbtest::OpenDatabase(m_connect);
        // OpenDatabase returns a connection object even when opening failed, so the pointer alone
        // proves nothing.
        ASSERT_TRUE(m_conn->IsOpen());
    }
    bool Server() const { return GetParam() == Engine::Server; }

    // Declared first and therefore destroyed last: the fixture's connection is released before the
    // directory that holds its file.
    TempDir m_dir;
    std::string m_connect;
    std::shared_ptr<db::Connection> m_conn;
};

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::Values(Engine::File, Engine::Server), dbtest::EngineName);

TEST_P(EngineTest, ValuesRoundTripWithTheirTypesAndTheSchemasNames)
{
    // GBK text, a character only GB18030's four-byte form holds, an empty text apart from NULL.
    const std::string name = "\xB1\xB1\xBE\xA9\xB9\xAB\xCB\xBE Co";
    const std::string rare = "\x95\x32\x82\x36"; // U+20000 in GB18030
    db::Recordset rs(m_conn);
    // The condition matches no row but still delivers the columns, which is all AddNew needs to
    // start a row.
    ASSERT_TRUE(rs.Open("select * from CustomerData where 1=0"));
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.SetText(rs.FindField("CustomerName"), name));
    ASSERT_TRUE(rs.SetText(rs.FindField("Address"), rare));
    ASSERT_TRUE(rs.SetText(rs.FindField("Phone"), ""));
    // Nine thousand million does not fit in 32 bits (at most 2147483647), so the whole path must
    // carry 64-bit numbers.
    ASSERT_TRUE(rs.SetLong(rs.FindField("CustomerClass"), 9000000000LL));
    ASSERT_TRUE(rs.SetText(rs.FindField("Comment"), std::string(5000, 'x')));
    ASSERT_TRUE(rs.Update()) << rs.LastError();

    // Reads through a second record set, so the values come from the database and not from what
    // the first one still holds.
    db::Recordset back(m_conn);
    ASSERT_TRUE(back.Open("select * from CustomerData"));
    EXPECT_EQ(Text(back, "CustomerName"), name);
    EXPECT_EQ(Text(back, "Address"), rare);
    // Phone was set to an empty text and Mobile was never set; the two must stay distinct on both
    // engines.
    EXPECT_EQ(Text(back, "Phone"), "");
    EXPECT_EQ(Text(back, "Mobile"), "(null)");
    EXPECT_EQ(Text(back, "CustomerClass"), "9000000000");
    EXPECT_EQ(Text(back, "IsReseller"), "0"); // the default
    EXPECT_EQ(Text(back, "Comment").size(), 5000u);
    // Names as the schema writes them; codes as the declarations give them.
    EXPECT_EQ(*back.FieldName(0), "KeyId");
    // PostgreSQL folds unquoted names to lower case, so the schema's spelling has to be restored
    // there. The lookup ignores case, and the name returned is the declared one.
    EXPECT_EQ(*back.FieldName(back.FindField("zipcode")), "ZIPCode");
    EXPECT_EQ(back.FieldType(back.FindField("KeyId")), 3);
    EXPECT_EQ(back.FieldType(back.FindField("CustomerName")), 202);
    // Comment and CustomerName both hold text but report different codes, 203 and 202, so the code
    // follows the declaration and not the stored value.
    EXPECT_EQ(back.FieldType(back.FindField("Comment")), 203);
    EXPECT_EQ(back.FieldType(back.FindField("RegTime")), 202);

    db::Recordset order(m_conn);
    ASSERT_TRUE(order.Open("select * from OrderData where 1=0"));
    ASSERT_TRUE(order.AddNew());
    ASSERT_TRUE(order.SetDouble(order.FindField("Price"), 12.5));
    ASSERT_TRUE(order.SetDouble(order.FindField("FDTotal"), 3));
    // Text offered to a number column is converted with its blanks removed: " 0.1 " reads back as
    // "0.1".
    ASSERT_TRUE(order.SetText(order.FindField("Carriage"), " 0.1 "));
    ASSERT_TRUE(order.Update()) << order.LastError();
    // After Update the record set stands on the row it has just added, so the stored values can be
    // read without a new query.
    EXPECT_EQ(Text(order, "Price"), "12.5");
    // A whole number in a floating column reads as "3", without a decimal part, on either engine.
    EXPECT_EQ(Text(order, "FDTotal"), "3");
    EXPECT_EQ(Text(order, "Carriage"), "0.1");
    EXPECT_EQ(order.FieldType(order.FindField("Price")), 5);

    // Expressions take their value's class.
    db::Recordset expr(m_conn);
    // These columns have no declaration to take a type from, so count(*) must report 3, the
    // maximum of a floating column 5 and a text literal 202.
    ASSERT_TRUE(expr.Open("select count(*) as n, max(Price) as m, 'x' as t from OrderData"));
    EXPECT_EQ(Text(expr, "n"), "1");
    EXPECT_EQ(Text(expr, "m"), "12.5");
    EXPECT_EQ(expr.FieldType(0), 3);
    EXPECT_EQ(expr.FieldType(1), 5);
    EXPECT_EQ(expr.FieldType(2), 202);
}

TEST_P(EngineTest, TextComparesWithoutRegardToCase)
{
    ASSERT_TRUE(m_conn->Execute("insert into CustomerData(CustomerName) values ('Acme 100%')"));
    ASSERT_TRUE(m_conn->Execute("insert into CustomerData(CustomerName) values ('acme 1000')"));
    // With = the percent sign is an ordinary character, so the second row does not match.
    EXPECT_EQ(Count(m_conn, "select count(*) from CustomerData where CustomerName = 'ACME 100%'"), 1);
    EXPECT_EQ(Count(m_conn, "select count(*) from CustomerData where CustomerName like '%CME%'"), 2);
    EXPECT_EQ(Count(m_conn, "select count(*) from CustomerData where CustomerName like '%100\\%' escape '\\'"), 1);
    // Sorting folds case too: both rows side by side whatever their case.
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select CustomerName from CustomerData order by CustomerName"));
    // With case folded, the two names first differ at '%' against '0', and the percent sign is
    // expected to sort first.
    EXPECT_EQ(Text(rs, "CustomerName"), "Acme 100%");
}

TEST_P(EngineTest, AddNewReadsTheKeyBackAndExplicitKeysMoveTheNumbering)
{
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select KeyId, Name from PayMode where 1=0"));
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.SetText(1, "cash"));
    ASSERT_TRUE(rs.Update()) << rs.LastError();
    // The key was never set. Update has to fetch the number the database gave and put it into the
    // current row.
    EXPECT_EQ(Text(rs, "KeyId"), "1");
    // A key the program numbers (largest + 1, or any number) is kept ...
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.SetLong(0, 50));
    ASSERT_TRUE(rs.SetText(1, "card"));
    ASSERT_TRUE(rs.Update()) << rs.LastError();
    EXPECT_EQ(Text(rs, "KeyId"), "50");
    // ... and the database numbers the next row after it, also for an explicit NULL.
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(KeyId, Name) values (NULL, 'bank')"));
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.SetText(1, "cheque"));
    ASSERT_TRUE(rs.Update()) << rs.LastError();
    // The full sequence is 1 given by the database, 50 by the program, 51 for the explicit NULL
    // and 52 here. A PostgreSQL sequence does not notice keys written by hand, so without extra
    // care the row after 50 would have received 2.
    EXPECT_EQ(Text(rs, "KeyId"), "52");
    EXPECT_EQ(Count(m_conn, "select KeyId from PayMode where Name = 'bank'"), 51);
    // A clash fails loudly with the engine-independent text.
    ASSERT_FALSE(m_conn->Execute("insert into PayMode(KeyId, Name) values (50, 'again')"));
    // Each engine words a duplicate key in its own way; callers get one common text to show or
    // test for.
    EXPECT_NE(m_conn->LastError().find("记录重复"), std::string::npos) << m_conn->LastError();
}

TEST_P(EngineTest, UpdateByKeyIdAndAffectedRows)
{
    for (const char* n : {"a", "b", "c"})
        ASSERT_TRUE(m_conn->Execute(std::string("insert into PayMode(Name) values ('") + n + "')"));
    db::Recordset rs(m_conn);
    // 'B' finds the row stored as 'b'. Once the name is "bee" the row no longer meets this
    // condition, so the update must address it by KeyId and not by repeating the query.
    ASSERT_TRUE(rs.Open("select * from PayMode where Name = 'B'"));
    ASSERT_TRUE(rs.SetText(rs.FindField("Name"), "bee"));
    ASSERT_TRUE(rs.Update()) << rs.LastError();
    EXPECT_EQ(Text(rs, "Name"), "bee");
    EXPECT_EQ(Count(m_conn, "select count(*) from PayMode where Name = 'bee'"), 1);
    // The row went meanwhile: the update says so.
    ASSERT_TRUE(m_conn->Execute("delete from PayMode where Name = 'bee'"));
    ASSERT_TRUE(rs.SetText(rs.FindField("Name"), "gone"));
    // An update that reaches no row is not an SQL error. The affected count has to be checked, or
    // the user's edit would vanish without a word.
    EXPECT_FALSE(rs.Update());
    long long affected = 0;
    ASSERT_TRUE(m_conn->Execute("update PayMode set Name = Name || '!'", &affected));
    // Three rows were inserted and one deleted, so a and c remain.
    EXPECT_EQ(affected, 2);
}

TEST_P(EngineTest, TextIsRefusedInNumberColumnsOnEveryPath)
{
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select * from OrderData where 1=0"));
    ASSERT_TRUE(rs.AddNew());
    // A record set checks the value when it is set, before Update. This new row is never completed
    // and adds nothing to the count at the end.
    EXPECT_FALSE(rs.SetText(rs.FindField("Quantity"), "many"));
    EXPECT_FALSE(rs.SetDouble(rs.FindField("Quantity"), 1.5));

    db::Command cmd(m_conn);
    // Both engines take ? as the placeholder, though PostgreSQL's own form is $1, $2. Parameters
    // are numbered from 1, unlike the fields of a record set, which start at 0.
    ASSERT_TRUE(cmd.Prepare("insert into OrderData(Quantity, Price) values (?, ?)"));
    ASSERT_EQ(cmd.ParameterCount(), 2);
    // Binding accepts the text; the refusal comes from Execute, once the value meets the
    // whole-number column.
    ASSERT_TRUE(cmd.BindText(1, "many"));
    cmd.BindLong(2, 1);
    EXPECT_FALSE(cmd.Execute());
    EXPECT_FALSE(cmd.LastError().empty());
    // The statement stays ready: a number given as text is a number.
    ASSERT_TRUE(cmd.BindText(1, "12"));
    ASSERT_TRUE(cmd.BindDouble(2, 2.5));
    EXPECT_TRUE(cmd.Execute()) << cmd.LastError();

    for (const char* sql : {"insert into OrderData(Quantity) values ('many')", "insert into OrderData(Price) values ('')",
                            "update OrderData set Quantity = 'x'"}) {
        EXPECT_FALSE(m_conn->Execute(sql)) << sql;
        EXPECT_NE(m_conn->LastError().find("类型不匹配"), std::string::npos) << sql << ": " << m_conn->LastError();
    }
    // The bound 12 and 2.5 made the one row that exists, so none of the refused paths wrote
    // anything.
    EXPECT_EQ(Count(m_conn, "select count(*) from OrderData"), 1);
    EXPECT_EQ(Count(m_conn, "select Quantity from OrderData"), 12);
}

TEST_P(EngineTest, NestedTransactionsAndAFailedStatementInside)
{
    ASSERT_TRUE(m_conn->BeginTrans());
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('outer')"));
    ASSERT_TRUE(m_conn->BeginTrans());
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('inner')"));
    // Ends the inner level alone: 'inner' is gone, while 'outer' stays pending with key 1.
    ASSERT_TRUE(m_conn->RollbackTrans());
    // A refused statement leaves the transaction usable, as an import relies on.
    EXPECT_FALSE(m_conn->Execute("insert into PayMode(KeyId, Name) values (1, 'clash')"));
    // PostgreSQL rejects further statements in a transaction after one has failed, unless it rolls
    // back to a savepoint. The layer must do that around a failing statement, or this insert would
    // be refused too.
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('after')"));
    ASSERT_TRUE(m_conn->CommitTrans());
    EXPECT_FALSE(m_conn->InTransaction());
    EXPECT_FALSE(m_conn->CommitTrans());
    // The two rows are 'outer' and 'after'.
    EXPECT_EQ(Count(m_conn, "select count(*) from PayMode"), 2);
    EXPECT_EQ(Count(m_conn, "select count(*) from PayMode where Name = 'inner'"), 0);
}

TEST_P(EngineTest, PagesAndSkipsReadOnlyTheRowsTheyShow)
{
    db::Command cmd(m_conn);
    // One transaction around the thousand inserts saves a commit for each row.
    ASSERT_TRUE(m_conn->BeginTrans());
    ASSERT_TRUE(cmd.Prepare("insert into ContactData(Name, CustomerId) values (?, ?)"));
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_TRUE(cmd.BindText(1, "n" + std::to_string(i)));
        cmd.BindLong(2, i);
        ASSERT_TRUE(cmd.Execute()) << cmd.LastError();
    }
    ASSERT_TRUE(m_conn->CommitTrans());

    db::Recordset page(m_conn);
    // Passes over 500 rows and reads at most 10. In descending order the customers 1000 to 501 are
    // passed over, so the page runs from 500 down to 491.
    ASSERT_TRUE(page.OpenPage("select * from ContactData order by CustomerId desc", 500, 10));
    EXPECT_EQ(Text(page, "CustomerId"), "500");
    EXPECT_EQ(*page.FieldName(page.FindField("customerid")), "CustomerId");
    int rows = 0;
    for (; !page.IsEOF(); page.MoveNext())
        ++rows;
    EXPECT_EQ(rows, 10);
    // Ten, not 510: the rows in front of the page must not be fetched and thrown away by the
    // record set.
    EXPECT_EQ(page.RowsStepped(), 10);

    // A record set opened while another reads, as a dialog opens over a list.
    db::Recordset all(m_conn);
    ASSERT_TRUE(all.Open("select * from ContactData order by KeyId"));
    // Open already stands on the first row, so 899 steps lead to row 900.
    ASSERT_TRUE(all.Skip(899));
    EXPECT_EQ(Text(all, "Name"), "n900");
    // Opens, edits and updates on the same connection while the first record set is halfway
    // through its rows. Neither may disturb the other's position.
    db::Recordset one(m_conn);
    ASSERT_TRUE(one.Open("select * from ContactData where KeyId = 3"));
    EXPECT_EQ(Text(one, "Name"), "n3");
    ASSERT_TRUE(one.SetText(one.FindField("Name"), "three"));
    ASSERT_TRUE(one.Update()) << one.LastError();
    ASSERT_TRUE(all.MoveNext());
    EXPECT_EQ(Text(all, "Name"), "n901");
    // Only 99 rows follow n901, so the skip runs off the end. That counts as success and leaves
    // the record set at EOF.
    ASSERT_TRUE(all.Skip(1000));
    EXPECT_TRUE(all.IsEOF());
    // Stays at the table's 1000 rows; the surplus of the last skip is not counted.
    EXPECT_EQ(all.RowsStepped(), 1000);
}

TEST_P(EngineTest, ColumnTypesChangeOnlyWhenEveryValueConverts)
{
    ASSERT_TRUE(m_conn->Execute("alter table PayMode add d1 VARCHAR(50)"));
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name, d1) values ('a', '12')"));
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name, d1) values ('b', '')"));
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name, d1) values ('c', 'Abc')"));
    // The added text column compares without regard to case and keeps its name's case.
    EXPECT_EQ(Count(m_conn, "select count(*) from PayMode where d1 = 'ABC'"), 1);
    EXPECT_FALSE(m_conn->Execute("alter table PayMode alter column d1 INTEGER"));
    // Rows b and c both hold text that is no number, but the empty one converts to NULL. The value
    // to blame is therefore 'Abc', and the change goes through once its row is deleted.
    EXPECT_NE(m_conn->LastError().find("Abc"), std::string::npos) << m_conn->LastError();
    ASSERT_TRUE(m_conn->Execute("delete from PayMode where Name = 'c'"));
    ASSERT_TRUE(m_conn->Execute("alter table PayMode alter column d1 INTEGER")) << m_conn->LastError();
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select * from PayMode order by KeyId"));
    EXPECT_EQ(rs.FieldType(rs.FindField("d1")), 3);
    EXPECT_EQ(Text(rs, "d1"), "12");
    rs.MoveNext();
    // The empty text of row b became NULL in the change.
    EXPECT_EQ(Text(rs, "d1"), "(null)");
    EXPECT_FALSE(m_conn->Execute("insert into PayMode(d1) values ('x')"));
    EXPECT_FALSE(m_conn->Execute("alter table PayMode alter column KeyId VARCHAR(10)"));

    // The program reads a table's columns through the pragma on either engine.
    db::Recordset info(m_conn);
    ASSERT_TRUE(info.Open("PRAGMA table_info(PayMode)")) << info.LastError();
    std::vector<std::string> names;
    for (; !info.IsEOF(); info.MoveNext()) {
        std::string v;
        bool isNull = false;
        ASSERT_TRUE(info.GetText(1, v, isNull));
        names.push_back(v);
    }
    // Compares order and spelling too: the added column comes last, and the names keep the
    // schema's letter case.
    EXPECT_EQ(names, (std::vector<std::string>{"KeyId", "Name", "d1"}));

    // Other DDL runs as written (the embedded engine drops no table while a query reads).
    rs.Close();
    info.Close();
    for (const char* sql : {"create index PayMode_Name on PayMode(Name)", "alter table PayMode drop column d1",
                            "create table Extra (KeyId INTEGER PRIMARY KEY, Note VARCHAR(20) COLLATE NOCASE)",
                            "alter table Extra rename to Extra2", "drop table Extra2"})
        EXPECT_TRUE(m_conn->Execute(sql)) << sql << ": " << m_conn->LastError();
    // The list above dropped d1, so a query that names it has to fail.
    EXPECT_FALSE(m_conn->Execute("select d1 from PayMode"));
}

TEST_P(EngineTest, ColumnChangesReachQuotedAndChineseNames)
{
    // The program's text is GBK: "沒" ends in the byte of "]", "淺" in that of "\".
    ASSERT_TRUE(m_conn->Execute("create table [客户 资料] (KeyId INTEGER PRIMARY KEY, 名称 VARCHAR(20))"))
        << m_conn->LastError();
    // The line break, the double blank and the closing semicolon test the statement parser, and
    // the bracketed name tests its reading of two-byte characters. A byte-wise search for "]"
    // would stop inside the first character and cut the name short.
    ASSERT_TRUE(m_conn->Execute("ALTER TABLE [客户 资料]\n  ADD COLUMN [沒有]  VARCHAR(100) ; ")) << m_conn->LastError();
    ASSERT_TRUE(m_conn->Execute("alter table [客户 资料] add \"淺數\" Integer DEFAULT 0;")) << m_conn->LastError();
    ASSERT_TRUE(m_conn->Execute("insert into \"客户 资料\"(\"沒有\") values ('Abc')"));
    // The added columns follow the schema's rules: text without regard to case, numbers only.
    EXPECT_EQ(Count(m_conn, "select count(*) from \"客户 资料\" where \"沒有\" = 'aBC' and \"淺數\" = 0"), 1);
    EXPECT_FALSE(m_conn->Execute("update \"客户 资料\" set \"淺數\" = 'x'"));
    // The one row still holds 'Abc', so the change is refused. After the update to ' 12 ' the same
    // change succeeds and stores the number 12.
    EXPECT_FALSE(m_conn->Execute("alter table [客户 资料] alter column [沒有]  Integer"));
    EXPECT_NE(m_conn->LastError().find("Abc"), std::string::npos) << m_conn->LastError();
    ASSERT_TRUE(m_conn->Execute("update \"客户 资料\" set \"沒有\" = ' 12 '"));
    ASSERT_TRUE(m_conn->Execute("alter table [客户 资料] alter column [沒有]  Integer ;")) << m_conn->LastError();
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select * from \"客户 资料\""));
    EXPECT_EQ(rs.FieldType(rs.FindField("沒有")), 3);
    EXPECT_EQ(Text(rs, "沒有"), "12");
}

TEST_P(EngineTest, BackupRestoresWholeAndForeignSourcesAreRefused)
{
    // Adds a column the schema script does not know. Backup and restore must therefore follow the
    // live table and not the delivered schema.
    ASSERT_TRUE(m_conn->Execute("alter table PayMode add d2 DOUBLE"));
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(KeyId, Name, d2) values (7, '\xD6\xD0\xCE\xC4', 2.5)"));
    ASSERT_TRUE(m_conn->Execute("insert into UserData(UserName) values ('roded')"));
    const std::string backup = m_dir.File("backup.mdb");
    ASSERT_TRUE(m_conn->BackupTo(backup)) << m_conn->LastError();
    EXPECT_FALSE(m_conn->BackupTo(backup)); // never over an existing file
    struct stat info;
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    {
        // Whatever the engine, the backup opens as a database file, with the schema's rules.
        auto file = dbtest::OpenDatabase("Provider=SQLite;Data Source=" + backup);
        EXPECT_EQ(Count(file, "select count(*) from PayMode where Name = '\xD6\xD0\xCE\xC4' and d2 = 2.5"), 1);
        EXPECT_EQ(Count(file, "select count(*) from UserData where UserName = 'RODED'"), 1);
        // The added d2 must keep its numbers-only rule in the copy too, not just its values.
        EXPECT_FALSE(file->Execute("insert into PayMode(d2) values ('x')"));
        db::Recordset rs(file);
        ASSERT_TRUE(rs.Open("select * from CustomerData"));
        EXPECT_EQ(*rs.FieldName(rs.FindField("zipcode")), "ZIPCode");
        EXPECT_EQ(rs.FieldType(rs.FindField("Comment")), 203);
    }

    ASSERT_TRUE(m_conn->Execute("delete from PayMode"));
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('later')"));
    // Restoring replaces and does not merge: the row 'later', written after the backup, has to
    // disappear.
    ASSERT_TRUE(m_conn->RestoreFrom(backup)) << m_conn->LastError();
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select * from PayMode"));
    EXPECT_EQ(Text(rs, "KeyId"), "7");
    EXPECT_EQ(Text(rs, "Name"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(Text(rs, "d2"), "2.5");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(Count(m_conn, "select count(*) from UserData where UserName = 'RODED'"), 1);
    // Numbering goes on after the restored keys.
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('next')"));
    // Key 7 came back with the data, so the next number is 8. On PostgreSQL this requires the
    // sequence to be set again after the copy.
    EXPECT_EQ(Count(m_conn, "select KeyId from PayMode where Name = 'next'"), 8);

    // A database file of something else replaces nothing, on either engine.
    std::string error;
    // A sound database file that opens without trouble but holds none of the program's tables, so
    // a test of the file format alone would let it through.
    ASSERT_TRUE(db::CreateDatabaseFile(m_dir.File("other.mdb"), "CREATE TABLE Notes (KeyId INTEGER PRIMARY KEY);", error));
    EXPECT_FALSE(m_conn->RestoreFrom(m_dir.File("other.mdb")));
    EXPECT_NE(m_conn->LastError().find("缺少数据表"), std::string::npos) << m_conn->LastError();
    // Still the restored row and 'next'; the refusal came before anything was replaced.
    EXPECT_EQ(Count(m_conn, "select count(*) from PayMode"), 2);
}

// Two threads add rows to one table, one choosing its keys itself and the other leaving them to
// the database. Both ways must work side by side without a duplicate key or a failed insert.
TEST_P(EngineTest, TwoDesksInsertingAtOnceNeverCollide)
{
    constexpr int kEach = 100;
    // Written by both threads, hence atomic. The threads just count failures, and the main thread
    // judges the sum after both have joined.
    std::atomic<int> failures{0};
    auto desk = [&](bool programNumbers) {
        // Each thread opens its own connection, so the two meet at the database as separate
        // programs would.
        auto c = std::make_shared<db::Connection>();
        if (!c->Open(m_connect)) {
            ++failures;
            return;
        }
        // Waits up to 30 seconds for a lock, so ordinary waiting for the other thread does not
        // count as a failure.
        c->SetBusyTimeout(30000);
        for (int i = 0; i < kEach; ++i) {
            bool ok;
            if (programNumbers) {
                // The program's own numbering: largest + 1 under the table lock.
                ok = c->BeginTrans() && c->LockTableForKeys("TraceData");
                // The maximum is read after the lock is taken. Read before it, the number could be
                // used by the other thread in the meantime and the insert would clash.
                long long next = 0;
                if (ok) {
                    db::Recordset rs(c);
                    bool isNull = false;
                    ok = rs.Open("select max(KeyId) from TraceData") && rs.GetLong(0, next, isNull);
                }
                ok = ok && c->Execute("insert into TraceData(KeyId, Title) values (" + std::to_string(next + 1) + ", 'p')");
                // A step that failed rolls the transaction back and leaves ok false. Without the
                // rollback the table lock would stay held and the other thread would run into its
                // timeout.
                ok = ok ? c->CommitTrans() : (c->RollbackTrans(), false);
            } else {
                db::Recordset rs(c);
                ok = rs.Open("select * from TraceData where 1=0") && rs.AddNew() && rs.SetText(rs.FindField("Title"), "d") &&
                     rs.Update();
            }
            if (!ok)
                ++failures;
        }
    };
    std::thread a(desk, true), b(desk, false);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // Both threads' 100 rows must be there, 200 in total.
    EXPECT_EQ(Count(m_conn, "select count(*) from TraceData"), 2 * kEach);
    EXPECT_EQ(Count(m_conn, "select count(distinct KeyId) from TraceData"), 2 * kEach);
}

TEST_P(EngineTest, AReadingQueryCannotWrite)
{
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('a')"));
    db::Recordset rs(m_conn);
    for (const char* sql : {"with d as (delete from PayMode returning KeyId) select * from d",
                            "select setval('paymode_keyid_seq', 100)", "PRAGMA table_info(PayMode)"})
        EXPECT_FALSE(rs.Open(sql, true)) << sql;
    EXPECT_EQ(Count(m_conn, "select count(*) from PayMode"), 1);
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('b')"));
    // Key 2 follows key 1 directly. Had setval taken effect on PostgreSQL, the next key would have
    // been 101.
    EXPECT_EQ(Count(m_conn, "select max(KeyId) from PayMode"), 2);
}

// The counterpart to the refusals above: writing words inside a literal, a quoted name or a
// comment must not make a query count as a write. In the third case the line break ends the
// comment, and the select after it belongs to the statement.
TEST_P(EngineTest, ReadingWithStatementsAreQueriesWhateverTheirQuotesHold)
{
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('update')"));
    for (const char* sql : {"with x as (select 'update' as w) select * from x",
                            "with \"delete\" as (select Name from PayMode) select * from \"delete\"",
                            "with x as (select Name from PayMode) -- insert later\nselect * from x"}) {
        db::Recordset rs(m_conn);
        ASSERT_TRUE(rs.Open(sql, true)) << sql << ": " << rs.LastError();
        EXPECT_FALSE(rs.IsEOF()) << sql;
    }
}

TEST_P(EngineTest, LocksHoldOtherDesksUntilTheTransactionEnds)
{
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('a')"));
    auto other = dbtest::OpenDatabase(m_connect);
    // A short wait of 200 ms: the blocked writes below are meant to give up, and a long timeout
    // would only slow the test.
    other->SetBusyTimeout(200);
    // A lock lasts until its transaction ends, so outside a transaction it would protect nothing
    // and is refused.
    EXPECT_FALSE(m_conn->LockTableForKeys("PayMode")); // only inside a transaction
    ASSERT_TRUE(m_conn->BeginTrans());
    ASSERT_TRUE(m_conn->LockTableForKeys("PayMode")) << m_conn->LastError();
    EXPECT_FALSE(other->Execute("insert into PayMode(Name) values ('b')"));
    // The waiting desk gets the program's own "locked" text whichever engine gave up.
    EXPECT_NE(other->LastError().find("已锁定"), std::string::npos) << other->LastError();
    EXPECT_EQ(Count(other, "select count(*) from PayMode"), 1); // reading goes on
    ASSERT_TRUE(m_conn->CommitTrans());
    EXPECT_TRUE(other->Execute("insert into PayMode(Name) values ('b')")) << other->LastError();

    ASSERT_TRUE(m_conn->BeginTrans());
    // The row lock differs from the table lock above in what it names: one row, found by its key
    // column and value. It too stops the other desk's update of that row.
    ASSERT_TRUE(m_conn->LockRow("PayMode", "KeyId", 1)) << m_conn->LastError();
    EXPECT_FALSE(other->Execute("update PayMode set Name = 'x' where KeyId = 1"));
    // A rollback frees the lock as a commit does, and the other desk's same update then goes
    // through.
    ASSERT_TRUE(m_conn->RollbackTrans());
    EXPECT_TRUE(other->Execute("update PayMode set Name = 'x' where KeyId = 1")) << other->LastError();
}

// Checks how opening and creating a server database fail, which has no counterpart for files, so
// it stands outside the two-engine fixture and needs the test server to be up.
TEST(ServerEngine, OpenFailuresSayWhyWithoutThePassword)
{
    PgServer* server = PgServer::Shared();
    ASSERT_TRUE(server->IsUp()) << server->Reason();
    TempDir dir;
    const std::string good = dbtest::MakeEngineDatabase(Engine::Server, dir, dbtest::SchemaScript(), "open");
    ASSERT_FALSE(good.empty());
    db::Connection c;
    const std::string wrongPassword = "Provider=PostgreSQL;Host=" + server->SocketDir() + ";Port=" +
                                      std::to_string(server->Port()) + ";Database=x;User ID=" + server->User() +
                                      ";Password=WrongSecret42";
    EXPECT_FALSE(c.Open(wrongPassword));
    EXPECT_NE(c.LastError().find("密码错误"), std::string::npos) << c.LastError();
    // Messages reach the user's screen, so neither the password that was tried nor the server's
    // real one may appear in them.
    EXPECT_EQ(c.LastError().find("WrongSecret42"), std::string::npos);
    EXPECT_EQ(c.LastError().find(server->Password()), std::string::npos);

    // The host is a path to a socket directory that does not exist, so no server can answer and
    // the message is about the connection rather than the login.
    EXPECT_FALSE(c.Open("Provider=PostgreSQL;Host=" + dir.File("nowhere") + ";Database=x;User ID=u;Password=p"));
    EXPECT_NE(c.LastError().find("无法连接数据库服务器"), std::string::npos) << c.LastError();
    EXPECT_FALSE(c.Open("provider=postgresql;data source=" + server->SocketDir()));
    // The server is named but no database is, so the message names the missing key.
    EXPECT_NE(c.LastError().find("Database"), std::string::npos) << c.LastError();

    // Keys without regard to case, Data Source as the host, a quoted value.
    std::string mixed = "PROVIDER=PostgreSQL;Data Source='" + server->SocketDir() + "';PORT=" + std::to_string(server->Port()) +
                        ";database=\"" + good.substr(good.find("Database=") + 9, good.find(";User") - good.find("Database=") - 9) +
                        "\";user id=" + server->User() + ";PASSWORD=" + server->Password();
    // All the parts are right and only their spelling varies, so this must connect just as the
    // plain string does.
    EXPECT_TRUE(c.Open(mixed)) << c.LastError();

    // A database that exists is never created over.
    std::string error;
    // Cuts the name out of the good string: "Database=" has 9 characters, and the name ends at
    // ";User". From "Database=open_77_3;User" that leaves open_77_3. It relies on the user key
    // coming directly after the database.
    const std::string name = good.substr(good.find("Database=") + 9, good.find(";User") - good.find("Database=") - 9);
    EXPECT_FALSE(db::CreateServerDatabase(server->ConnectionString(name), dbtest::SchemaScript(), error));
    EXPECT_FALSE(error.empty());
    // A script that fails leaves no database behind.
    EXPECT_FALSE(db::CreateServerDatabase(server->ConnectionString("broken_db"), "CREATE TABLE A (KeyId INTEGER PRIMARY KEY); nonsense;", error));
    // The first statement of the script is valid and the second fails, so the database already
    // existed by then. That it cannot be opened shows it was dropped again.
    EXPECT_FALSE(c.Open(server->ConnectionString("broken_db")));
}
