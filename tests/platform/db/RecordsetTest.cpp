/*
 * Runs Recordset against real databases: values read as text, typed writes, row stepping and
 * paging. The type code and length tests need no database; the rest share a fixture that gives
 * each test its own schema and open connection. Reading goes from Open through IsEOF to GetText by
 * column index. Writing goes through AddNew or the current row, then Set calls that check each
 * value, then Update, which finds an existing row by its key. Several tests read the table back
 * through a second Recordset to see what was really stored.
 */
#include "platform/db/Recordset.h"
#include "platform/db/TypeCodes.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

using testsupport::TempDir;

// Letter case, outer spaces and a length in parentheses do not change the code. SMALLINT and
// TINYINT contain INT but have codes of their own, so a plain search for INT would get them wrong.
// DATETIME shares the code of VARCHAR.
TEST(TypeCodes, FromDeclaredTypesAndValues)
{
    struct Case
    {
        const char* declared;
        int code;
    } cases[] = {
        {"VARCHAR(100)", 202}, {" TEXT(100)", 202},  {"CHAR(10)", 202},   {"CLOB", 202},     {"LONGTEXT", 203},
        {"MEMO", 203},         {" Integer", 3},      {"INT", 3},          {"LONG", 3},       {"SMALLINT", 2},
        {"TINYINT", 17},       {"BYTE", 17},         {" Double ", 5},     {"REAL", 5},       {"FLOAT", 5},
        {"SINGLE", 4},         {"BLOB", 205},        {"DATETIME", 202},   {"NUMERIC", 5},    {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::TypeCodeFromDeclared(c.declared), c.code) << c.declared;
    // For a value without a declared type its storage class decides, with the same codes as
    // INTEGER, DOUBLE and VARCHAR. A null counts as text.
    EXPECT_EQ(db::TypeCodeFromValue(db::ClassInteger), 3);
    EXPECT_EQ(db::TypeCodeFromValue(db::ClassReal), 5);
    EXPECT_EQ(db::TypeCodeFromValue(db::ClassText), 202);
    EXPECT_EQ(db::TypeCodeFromValue(db::ClassNull), 202);
}

// A number in parentheses is a length for text types alone, so NUMERIC(10) gives 0, just like a
// type with no length. Spaces inside the parentheses are ignored.
TEST(TypeCodes, DeclaredTextLengthsCountCharacters)
{
    struct Case
    {
        const char* declared;
        int length;
    } cases[] = {{"VARCHAR(100)", 100}, {" TEXT(50)", 50}, {"CHAR( 2 )", 2}, {"varchar(19)", 19}, {"VARCHAR", 0},
                 {"LONGTEXT", 0},       {"MEMO", 0},       {"DOUBLE", 0},    {"NUMERIC(10)", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(db::DeclaredTextLength(c.declared), c.length) << c.declared;
    EXPECT_EQ(db::TextTooLong("Name", 2, "\xe4\xb8\x99\xe5\x85\xac"), ""); // two characters in six bytes
    EXPECT_NE(db::TextTooLong("Name", 2, "abc").find("Name"), std::string::npos);
    // A limit of 0 means no limit, which fits what DeclaredTextLength returns for a type without a
    // length.
    EXPECT_EQ(db::TextTooLong("Name", 0, std::string(5000, 'x')), "");
}

// Every case runs on both engines: a database file and a database on the test server.
class RecordsetTest : public ::testing::TestWithParam<dbtest::Engine>
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use m_conn without
    // checking it.
    void SetUp() override
    {
        const std::string connect = dbtest::MakeEngineDatabase(GetParam(), m_dir, dbtest::SchemaScript());
        ASSERT_FALSE(connect.empty());
        m_conn = dbtest::OpenDatabase(connect);
    }
    // Declared before m_conn, so the fixture lets go of the connection before the directory is
    // destroyed.
    TempDir m_dir;
    std::shared_ptr<db::Connection> m_conn;
};

// Turns each TEST_P below into two tests, with EngineName supplying the suffix that tells them
// apart.
INSTANTIATE_TEST_SUITE_P(Engines, RecordsetTest,
                         ::testing::Values(dbtest::Engine::File, dbtest::Engine::Server), dbtest::EngineName);

// Whole reals lose their fraction as text but keep the real type: 3.0 reads as "3" with code 5,
// while the integer 7 has code 3.
TEST_P(RecordsetTest, ValuesAsTextAndExpressionTypes)
{
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select 3.0 as a, 12.5 as b, 7 as c, 'x' as d, NULL as e, 1e20 as f, -0.25 as g"));
    const char* expected[] = {"3", "12.5", "7", "x", "", "1e+20", "-0.25"};
    const int types[] = {5, 5, 3, 202, 202, 5, 5};
    for (int i = 0; i < 7; ++i) {
        std::string v;
        bool isNull = false;
        ASSERT_TRUE(rs.GetText(i, v, isNull));
        EXPECT_EQ(v, expected[i]) << i;
        // Column e, index 4, is the one NULL in the select.
        EXPECT_EQ(isNull, i == 4);
        EXPECT_EQ(rs.FieldType(i), types[i]) << i;
    }
    // The seven columns have indexes 0 to 6, so 7 is the first one out of range: the type is -1
    // and GetText fails.
    EXPECT_EQ(rs.FieldType(7), -1);
    std::string v;
    bool isNull = false;
    EXPECT_FALSE(rs.GetText(7, v, isNull));
}

TEST_P(RecordsetTest, AddNewOnADescendingSelectReadsTheKeyBackWithoutWalkingTheTable)
{
    ASSERT_TRUE(m_conn->BeginTrans());
    // Leaves keys 1 to 2000 in the table. With descending order the select starts at 2000, so a
    // new row would not be found by going forward.
    for (int i = 1; i <= 2000; ++i)
        ASSERT_TRUE(m_conn->Execute("insert into OrderData(CustomerName, Quantity) values ('c', " + std::to_string(i) + ")"));
    ASSERT_TRUE(m_conn->CommitTrans());

    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select * from OrderData order by keyid desc"));
    ASSERT_TRUE(rs.AddNew());
    EXPECT_FALSE(rs.IsEOF());
    // Field names are found in any letter case; the column is called CustomerName.
    ASSERT_TRUE(rs.SetText(rs.FindField("customername"), "新客户"));
    ASSERT_TRUE(rs.SetText(rs.FindField("Quantity"), "12"));
    ASSERT_TRUE(rs.SetDouble(rs.FindField("Price"), 2.5));
    ASSERT_TRUE(rs.Update()) << rs.LastError();
    // One step for Open, AddNew and Update together: the new row is fetched by its key and not by
    // moving through the 2000 rows of the select.
    EXPECT_EQ(rs.RowsStepped(), 1);

    long long key = 0;
    bool isNull = true;
    ASSERT_TRUE(rs.GetLong(rs.FindField("KeyId"), key, isNull));
    // The engine assigned the key, the next one after 2000, and Update made it readable in the
    // current row.
    EXPECT_EQ(key, 2001);
    std::string v;
    ASSERT_TRUE(rs.GetText(rs.FindField("CustomerName"), v, isNull));
    EXPECT_EQ(v, "新客户");
    // The row was read again, so defaults and stored types show.
    ASSERT_TRUE(rs.GetText(rs.FindField("Quantity"), v, isNull));
    EXPECT_EQ(v, "12");
    // Comment was never set, so the row read back has to show it as null.
    ASSERT_TRUE(rs.GetText(rs.FindField("Comment"), v, isNull));
    EXPECT_TRUE(isNull);

    // The embedded engine stores numbers as numbers (the server's column types do so anyway).
    if (GetParam() != dbtest::Engine::File)
        return;
    db::Recordset check(m_conn);
    // typeof is an SQLite function, hence the return above for the server. Quantity was set from
    // the text "12" and still has to be stored as an integer.
    ASSERT_TRUE(check.Open("select typeof(Quantity), typeof(Price) from OrderData where KeyId=2001"));
    check.GetText(0, v, isNull);
    EXPECT_EQ(v, "integer");
    check.GetText(1, v, isNull);
    EXPECT_EQ(v, "real");
}

// Values are checked in the Set calls, before the database sees them. A refused value leaves the
// new row usable: the later Set calls and the Update still succeed.
TEST_P(RecordsetTest, NumberColumnsRefuseText)
{
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select * from OrderData"));
    ASSERT_TRUE(rs.AddNew());
    int quantity = rs.FindField("Quantity");
    int price = rs.FindField("Price");
    EXPECT_FALSE(rs.SetText(quantity, "twelve"));
    // The message quotes the refused value, so the user can see which entry was wrong.
    EXPECT_NE(rs.LastError().find("twelve"), std::string::npos);
    // An integer column refuses a fraction instead of rounding it, whether it arrives as text or
    // as a double.
    EXPECT_FALSE(rs.SetText(quantity, "1.5"));
    EXPECT_FALSE(rs.SetDouble(quantity, 2.5));
    // A real column takes plain decimal notation, so hexadecimal and infinity are refused, while
    // spaces around a number are dropped.
    EXPECT_FALSE(rs.SetText(price, "0x10"));
    EXPECT_FALSE(rs.SetText(price, "inf"));
    EXPECT_TRUE(rs.SetText(price, " 12.5 "));
    EXPECT_TRUE(rs.SetText(quantity, "")); // empty is no value
    EXPECT_TRUE(rs.SetLong(rs.FindField("CustomerName"), 42)); // a number in a text column is its text
    ASSERT_TRUE(rs.Update()) << rs.LastError();
    std::string v;
    bool isNull = false;
    rs.GetText(quantity, v, isNull);
    EXPECT_TRUE(isNull);
    rs.GetText(price, v, isNull);
    EXPECT_EQ(v, "12.5");
    rs.GetText(rs.FindField("CustomerName"), v, isNull);
    EXPECT_EQ(v, "42");
}

TEST_P(RecordsetTest, TextLongerThanItsColumnIsRefusedOnAddAndUpdate)
{
    // The column is added before Open, so that "select *" includes it.
    ASSERT_TRUE(m_conn->Execute("alter table CustomerData add d1 VARCHAR(3)"));
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select * from CustomerData"));
    ASSERT_TRUE(rs.AddNew());
    const int name = rs.FindField("CustomerName");
    const std::string hundred = [] {
        std::string s;
        for (int i = 0; i < 100; ++i)
            s += "丙";
        return s;
    }();
    // 100 characters plus one is over the declared length of CustomerName. The message has to name
    // both the column and the limit.
    EXPECT_FALSE(rs.SetText(name, hundred + "x"));
    EXPECT_NE(rs.LastError().find("CustomerName"), std::string::npos);
    EXPECT_NE(rs.LastError().find("100"), std::string::npos);
    // 1234 has four digits and d1 takes three characters.
    EXPECT_FALSE(rs.SetLong(rs.FindField("d1"), 1234)); // a number written as text counts too
    EXPECT_TRUE(rs.SetText(name, hundred)); // 100 characters, 200 bytes of GBK
    EXPECT_TRUE(rs.SetText(rs.FindField("d1"), "甲乙丙"));
    EXPECT_TRUE(rs.SetText(rs.FindField("Comment"), std::string(5007, 'x'))); // a memo has no limit
    ASSERT_TRUE(rs.Update()) << rs.LastError();
    // The recordset now stands on the saved row, and the limits hold for changing it just as they
    // did for the new one.
    EXPECT_FALSE(rs.SetText(rs.FindField("Phone"), std::string(101, '1')));
    EXPECT_FALSE(rs.SetText(rs.FindField("d1"), "甲乙丙丁"));
    std::string v;
    bool isNull = false;
    ASSERT_TRUE(rs.GetText(name, v, isNull));
    EXPECT_EQ(v, hundred);
}

// Two rows show that Update touches the current one alone: after MoveNext that is key 6, so the
// phones go from "1,2" to "1,99".
TEST_P(RecordsetTest, UpdateChangesTheCurrentRowByKey)
{
    ASSERT_TRUE(m_conn->Execute("insert into CustomerData(KeyId, CustomerName, Phone) values (5, 'A', '1')"));
    ASSERT_TRUE(m_conn->Execute("insert into CustomerData(KeyId, CustomerName, Phone) values (6, 'B', '2')"));
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select KeyId, Phone from CustomerData order by KeyId"));
    ASSERT_TRUE(rs.MoveNext());
    ASSERT_TRUE(rs.SetText(1, "99"));
    ASSERT_TRUE(rs.Update()) << rs.LastError();
    // A separate Recordset reads the table itself, not the values rs still holds.
    db::Recordset check(m_conn);
    ASSERT_TRUE(check.Open("select Phone from CustomerData order by KeyId"));
    std::string v, phones;
    bool isNull = false;
    for (; !check.IsEOF(); check.MoveNext()) {
        check.GetText(0, v, isNull);
        // The comma goes in front of every value but the first: "1", then ",99".
        phones += phones.empty() ? v : "," + v;
    }
    EXPECT_EQ(phones, "1,99");

    // A row deleted meanwhile is reported, never counted as updated.
    ASSERT_TRUE(m_conn->Execute("delete from CustomerData where KeyId=6"));
    // rs still stands on the deleted row, so setting the value works; the failure appears in
    // Update, when no row has that key.
    ASSERT_TRUE(rs.SetText(1, "100"));
    EXPECT_FALSE(rs.Update());
    EXPECT_NE(rs.LastError().find("不存在"), std::string::npos);

    // Without the key column a row cannot be found again.
    db::Recordset noKey(m_conn);
    ASSERT_TRUE(noKey.Open("select Phone from CustomerData"));
    // SetText succeeds here too, because the key is not needed until Update.
    ASSERT_TRUE(noKey.SetText(0, "7"));
    EXPECT_FALSE(noKey.Update());
}

// IsEmpty tells whether the query had rows at all, IsEOF whether the position is past the last
// one. Before any Open both are true.
TEST_P(RecordsetTest, StepsLazilyAndReportsTheEnd)
{
    db::Recordset never(m_conn);
    EXPECT_TRUE(never.IsEOF());
    EXPECT_TRUE(never.IsEmpty());

    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("select Name from PayMode"));
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_TRUE(rs.IsEmpty());
    EXPECT_FALSE(rs.MoveNext());

    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('a')"));
    // The same object can be opened again, and the new run sees the row just inserted.
    ASSERT_TRUE(rs.Open("select Name from PayMode"));
    EXPECT_FALSE(rs.IsEmpty());
    // Moving off the last row succeeds and arrives at the end. Moving on when already at the end
    // is what fails, as with the empty result above.
    EXPECT_TRUE(rs.MoveNext());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_FALSE(rs.IsEmpty());

    // Only one statement, and with requireSelect only one that reads.
    EXPECT_FALSE(rs.Open("select 1; delete from PayMode"));
    EXPECT_FALSE(rs.Open("delete from PayMode", true));
    EXPECT_FALSE(rs.Open("PRAGMA table_info(PayMode)", true));
    EXPECT_TRUE(rs.Open("select Name from PayMode", true));
    // The row is still there, so neither refused delete was run, not even the one behind "select
    // 1;".
    db::Recordset count(m_conn);
    ASSERT_TRUE(count.Open("select count(*) from PayMode"));
    std::string v;
    bool isNull = false;
    count.GetText(0, v, isNull);
    EXPECT_EQ(v, "1");
}

TEST_P(RecordsetTest, AClosedConnectionFailsCleanly)
{
    // Two rows, so that MoveNext still has one to fetch when the connection closes under it; the
    // failure is therefore not just the end of the rows.
    db::Recordset rs(m_conn);
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('a')"));
    ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('b')"));
    ASSERT_TRUE(rs.Open("select Name from PayMode"));
    m_conn->Close();
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_FALSE(rs.LastError().empty());
    EXPECT_FALSE(rs.Open("select 1"));
    // A Recordset without a connection can be constructed; Open reports the failure.
    db::Recordset none(nullptr);
    EXPECT_FALSE(none.Open("select 1"));
}

TEST_P(RecordsetTest, SkipStepsOverRowsAndStopsAtTheEnd)
{
    db::Recordset rs(m_conn);
    ASSERT_TRUE(rs.Open("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10) select i from n"));
    struct Case
    {
        long long n;
        const char* value; // null: at the end
    };
    // The cases run on one recordset, so the moves add up: from row 1, skips of 0, 1, 5 and 3 lead
    // to 1, 2, 7 and 10, and one more reaches the end.
    for (const Case& c : { Case { 0, "1" }, Case { 1, "2" }, Case { 5, "7" }, Case { 3, "10" }, Case { 1, nullptr } }) {
        ASSERT_TRUE(rs.Skip(c.n)) << rs.LastError();
        if (!c.value) {
            EXPECT_TRUE(rs.IsEOF());
            continue;
        }
        std::string v;
        bool isNull = false;
        ASSERT_TRUE(rs.GetText(0, v, isNull));
        EXPECT_EQ(v, c.value);
    }
    EXPECT_FALSE(rs.Skip(1)) << "nothing to move on from at the end";

    db::Recordset past(m_conn);
    ASSERT_TRUE(past.Open("select 1 union all select 2"));
    // Skipping further than the result goes still succeeds and stops at the end. RowsStepped
    // counts the two rows there were, not the five asked for.
    ASSERT_TRUE(past.Skip(5));
    EXPECT_TRUE(past.IsEOF());
    EXPECT_EQ(past.RowsStepped(), 2);
}

// Compares a page with the slow way to the same place, a full Open followed by Skip. Both must
// give the same rows, and the same name and type for the first column, also when the offset lies
// past the end.
TEST_P(RecordsetTest, OpenPageShowsTheRowsOpenAndSkipWouldWithoutSteppingPastThem)
{
    ASSERT_TRUE(m_conn->BeginTrans());
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(m_conn->Execute("insert into PayMode(Name) values ('m" + std::to_string(i % 7) + "')"));
    ASSERT_TRUE(m_conn->CommitTrans());
    // Reads up to most rows as "first/second " pairs and moves the recordset on as it goes, so
    // each one can be read this way once.
    auto rows = [](db::Recordset& rs, int most) {
        std::string out;
        for (int n = 0; n < most && !rs.IsEOF(); ++n) {
            std::string v, w;
            bool isNull = false;
            EXPECT_TRUE(rs.GetText(0, v, isNull) && rs.GetText(1, w, isNull)) << rs.LastError();
            out += v + "/" + w + " ";
            EXPECT_TRUE(rs.MoveNext()) << rs.LastError();
        }
        return out;
    };
    struct Case
    {
        const char* sql;
        bool inEngine; // a lone SELECT: the engine passes over the earlier rows
    };
    // The forms a caller may pass include a closing semicolon, a trailing comment, grouping, and a
    // with query that has its own limit of 20. At offset 19 that limit leaves a single row for the
    // page.
    const Case cases[] = {
        { "select KEYID, Name from PayMode order by Name desc, KeyId", true },
        { "select KeyId, Name from PayMode where KeyId > 3 order by KeyId desc ;", true },
        { "select Name, count(*) from PayMode group by Name order by 2 desc, 1 -- most used first", true },
        { "with m as (select * from PayMode) select KeyId as k, upper(Name) from m order by k limit 20", true },
        { "select KeyId, Name from PayMode union all select 0, 'x' order by 1 desc", false }, // column origins differ
        { "pragma table_info(PayMode)", false },
    };
    for (const Case& c : cases) {
        // The table has 30 rows: 0 and 4 fall inside the results, 19 is already past the seven
        // groups of the third query, and 100 is past every result.
        for (long long offset : { 0LL, 4LL, 19LL, 100LL }) {
            db::Recordset whole(m_conn);
            ASSERT_TRUE(whole.Open(c.sql)) << whole.LastError();
            // Skip fails on a recordset that is already at its end, so an empty result is let
            // through first.
            ASSERT_TRUE(whole.IsEOF() || whole.Skip(offset));
            db::Recordset page(m_conn);
            ASSERT_TRUE(page.OpenPage(c.sql, offset, 5)) << c.sql << ": " << page.LastError();
            EXPECT_EQ(*page.FieldName(0), *whole.FieldName(0)) << c.sql;
            EXPECT_EQ(page.FieldType(0), whole.FieldType(0)) << c.sql;
            EXPECT_EQ(rows(page, 5), rows(whole, 5)) << c.sql << " from row " << offset;
            if (c.inEngine) {
                // No more steps than the page has rows, even at offset 19. Where inEngine is false
                // the number of steps is left unchecked.
                EXPECT_LE(page.RowsStepped(), 5) << c.sql;
            }
        }
    }
    db::Recordset bad(m_conn);
    EXPECT_FALSE(bad.OpenPage("select Nope from PayMode", 0, 5));
    EXPECT_FALSE(bad.LastError().empty());
    // OpenPage refuses a second statement just as Open does.
    EXPECT_FALSE(bad.OpenPage("select 1; delete from PayMode", 0, 5));
}
