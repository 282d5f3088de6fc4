/*
 * Runs the connection, the record set and two query helpers against a database built from the
 * shared schema script. Two tests use a connection of their own, to follow its states and to see
 * what a failed open leaves in the trace log. The others start from the fixture's open connection,
 * put rows in with Execute and read them back through a record set or a helper. Results come back
 * as status numbers or counts, with the reason for a failure in m_strError, so the tests check
 * both.
 */
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/settings/TraceLog.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

using testsupport::TempDir;

// Members are destroyed in reverse order, so the connection goes before the directory its database
// was made in; keep m_db declared after m_dir.
class DbConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strConnect = dbtest::MakeDatabase(m_dir, dbtest::SchemaScript());
        // A fatal failure in SetUp keeps the test body from running, so tests can rely on an open
        // connection.
        ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
    }
    TempDir m_dir;
    std::string m_strConnect;
    CDbConnection m_db;
};

TEST(DbConnection, StatesAndTheTextsOfFailures)
{
    TempDir dir;
    std::string connect = dbtest::MakeDatabase(dir, dbtest::SchemaScript());
    CDbConnection db;
    // The state is -1 until the first Open, 1 while open, and 0 after a failed Open or a Close.
    EXPECT_EQ(db.m_nState, -1);
    int n = 7;
    EXPECT_EQ(db.Execute("delete from PayMode", &n, 1), 0);
    EXPECT_EQ(db.m_strError, "Connection Not open!\r\n");

    EXPECT_EQ(db.Open("Data Source=" + dir.File("missing.mdb")), 0);
    EXPECT_EQ(db.m_nState, 0);
    EXPECT_NE(db.m_strError.find("missing.mdb"), std::string::npos);

    ASSERT_EQ(db.Open(connect), 1);
    EXPECT_EQ(db.m_nState, 1);
    EXPECT_EQ(db.m_strConnect, connect);
    EXPECT_EQ(db.Close(), 1);
    EXPECT_EQ(db.m_nState, 0);
    // Closing again counts as success, so callers need not check the state first.
    EXPECT_EQ(db.Close(), 1);
    // After Close the engine object exists: the failure is the engine's own text.
    EXPECT_EQ(db.Execute("delete from PayMode", &n, 1), 0);
    EXPECT_FALSE(db.m_strError.empty());
    EXPECT_NE(db.m_strError, "Connection Not open!\r\n");
    // Reopened as the restore command does.
    ASSERT_EQ(db.Open(connect), 1);
    EXPECT_EQ(db.Execute("insert into PayMode(Name) values ('x')", &n, 1), 1);
    EXPECT_EQ(n, 1);
}

TEST(DbConnection, TracesFailedOpensWhenAsked)
{
    TempDir dir;
    std::string oldPath = theTraceLog.GetPath();
    theTraceLog.SetPath(dir.File("trace.log"));
    theTraceLog.Close();
    CDbConnection db;
    EXPECT_EQ(db.Open("Data Source=" + dir.File("a.mdb")), 0);
    // Tracing is off by default, so the first failed open does not even create the file.
    EXPECT_FALSE(testsupport::FileExists(dir.File("trace.log")));
    db.m_nTrace = 1;
    EXPECT_EQ(db.Open("Data Source=" + dir.File("b.mdb")), 0);
    theTraceLog.Close();
    // The whole file is compared, and the two opens name different files, so this shows that only
    // the second failure was written, followed by a line end.
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("trace.log")), db.m_strError + "\r\n");
    theTraceLog.SetPath(oldPath);
}

TEST_F(DbConnectionTest, GetMaxKeyId)
{
    // An empty table gives 0, while a failed query or a connection never opened gives -1; a caller
    // that adds one to get the next key must check for -1 first.
    EXPECT_EQ(GetMaxKeyId(&m_db, "CustomerData"), 0);
    EXPECT_EQ(GetMaxKeyId(&m_db, "NoSuchTable"), -1);
    ASSERT_EQ(m_db.Execute("insert into CustomerData(KeyId, CustomerName) values (41, 'a')"), 1);
    ASSERT_EQ(m_db.Execute("insert into CustomerData(KeyId, CustomerName) values (7, 'b')"), 1);
    // The larger key went in first, so this is the maximum and not the key of the last row
    // inserted.
    EXPECT_EQ(GetMaxKeyId(&m_db, "CustomerData"), 41);
    CDbConnection closed;
    EXPECT_EQ(GetMaxKeyId(&closed, "CustomerData"), -1);
}

TEST_F(DbConnectionTest, QueryFirstColumn)
{
    // The old text shows that the result is cleared even when the query finds no rows.
    std::string out = "old";
    EXPECT_EQ(QueryFirstColumn(&m_db, "select Name from PayMode", out), 0);
    EXPECT_EQ(out, "");
    ASSERT_EQ(m_db.Execute("insert into PayMode(Name) values ('现金')"), 1);
    // A NULL still counts as a row and leaves an empty place between two separators, so the
    // positions in the list match the rows.
    ASSERT_EQ(m_db.Execute("insert into PayMode(Name) values (NULL)"), 1);
    ASSERT_EQ(m_db.Execute("insert into PayMode(Name) values ('支票')"), 1);
    EXPECT_EQ(QueryFirstColumn(&m_db, "select Name from PayMode order by KeyId", out), 3);
    EXPECT_EQ(out, "现金;;支票");
    // Choice-list queries come from stored data: only one read-only SELECT runs.
    EXPECT_EQ(QueryFirstColumn(&m_db, "delete from PayMode", out), -1);
    EXPECT_EQ(QueryFirstColumn(&m_db, "select Name from PayMode; delete from PayMode", out), -1);
    EXPECT_EQ(QueryFirstColumn(&m_db, "select Name from Nowhere", out), -1);
    // Still three rows: neither of the refused deletes above ran, not even the one behind a valid
    // SELECT.
    EXPECT_EQ(QueryFirstColumn(&m_db, "select count(*) from PayMode", out), 1);
    EXPECT_EQ(out, "3");
}

TEST_F(DbConnectionTest, RecordsetGettersOnValuesNullsAndErrors)
{
    ASSERT_EQ(m_db.Execute("insert into OrderData(KeyId, CustomerName, Price, Quantity, Comment) "
                           "values (1, 'Lee''s', 12.5, 3, NULL)"),
              1);
    CDbRecordset rs;
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_TRUE(rs.IsEmpty());
    // Close gives 0 on a record set that was never opened, but 1 once it has been open, even when
    // repeated, as the end of this test shows.
    EXPECT_EQ(rs.Close(), 0);
    rs.m_pConnection = m_db.m_pConnection;
    ASSERT_EQ(rs.Open("select KeyId, CustomerName, Price, Quantity, Comment, FDTime, Price*2 as Twice from OrderData"), 1);
    // Field names are matched without regard to case.
    EXPECT_STREQ(rs.GetFieldString("customername"), "Lee's");
    EXPECT_STREQ(rs.GetFieldStringAt(2), "12.5");
    EXPECT_STREQ(rs.GetFieldString("Twice"), "25");
    // A NULL value comes back as a null pointer, so it must be tested before it goes into a
    // std::string, as the next statement does. An unknown field gives a null pointer too, but also
    // sets m_strError. The number getters turn NULL into 0.
    EXPECT_EQ(rs.GetFieldString("Comment"), nullptr);
    std::string assigned = rs.GetFieldString("Comment") ? rs.GetFieldString("Comment") : "";
    EXPECT_EQ(assigned, "");
    EXPECT_EQ(rs.GetFieldString("NoSuchField"), nullptr);
    EXPECT_FALSE(rs.m_strError.empty());
    EXPECT_EQ(rs.GetFieldLong("Quantity"), 3);
    EXPECT_EQ(rs.GetFieldLong("Comment"), 0);
    EXPECT_DOUBLE_EQ(rs.GetFieldDouble("Price"), 12.5);
    EXPECT_DOUBLE_EQ(rs.GetFieldDouble("Quantity"), 3.0);
    EXPECT_DOUBLE_EQ(rs.GetFieldDouble("Comment"), 0.0);
    EXPECT_EQ(rs.GetFieldCount(), 7);
    EXPECT_STREQ(rs.GetFieldName(1), "CustomerName");
    EXPECT_EQ(rs.GetFieldName(7), nullptr);
    // In the order of the select list; the computed Twice has the same type as Price.
    const int types[] = {3, 202, 5, 3, 203, 202, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rs.GetFieldType(i), types[i]) << i;
    EXPECT_EQ(rs.GetFieldType(7), -1);
    EXPECT_FALSE(rs.IsEOF());
    // MoveNext gives 0 when it steps past the last row, here the only one; after that the getters
    // have no row to read.
    EXPECT_EQ(rs.MoveNext(), 0);
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldStringAt(0), nullptr);
    EXPECT_EQ(rs.Close(), 1);
    EXPECT_EQ(rs.Close(), 1);
    EXPECT_TRUE(rs.IsEOF());

    CDbRecordset bad(&m_db);
    EXPECT_EQ(bad.Open("select * from Nowhere"), 0);
    EXPECT_NE(bad.m_strError.find("Nowhere"), std::string::npos);
}

TEST_F(DbConnectionTest, AddNewSettersAndUpdateReadTheKeyBack)
{
    // Key 9 is taken in advance, so the key read back after Update must be 10, although the test
    // never sets KeyId.
    ASSERT_EQ(m_db.Execute("insert into CustomizeField(KeyId, TableName) values (9, 'OrderData')"), 1);
    CDbRecordset rs(&m_db);
    ASSERT_EQ(rs.Open("select * from CustomizeField order by keyid desc"), 1);
    ASSERT_EQ(rs.AddNew(), 1);
    EXPECT_EQ(rs.SetFieldString("TableName", "OrderData"), 1);
    EXPECT_EQ(rs.SetFieldString("FieldName", "d2"), 1);
    EXPECT_EQ(rs.SetFieldLong("DataType", 200), 1);
    EXPECT_EQ(rs.SetFieldLong("Nullable", 1), 1);
    // A value that does not suit its field and a field that does not exist are both refused with
    // 0, and neither keeps the Update below from succeeding.
    EXPECT_EQ(rs.SetFieldString("Nullable", "yes"), 0);
    EXPECT_EQ(rs.SetFieldDouble("NoSuchField", 1), 0);
    ASSERT_EQ(rs.Update(), 1) << rs.m_strError;
    EXPECT_STREQ(rs.GetFieldString("Keyid"), "10");
    EXPECT_EQ(rs.GetFieldLong("DataType"), 200);

    // Changing the row just written.
    EXPECT_EQ(rs.SetFieldString("Caption", "备注"), 1);
    ASSERT_EQ(rs.Update(), 1) << rs.m_strError;
    std::string out;
    EXPECT_EQ(QueryFirstColumn(&m_db, "select Caption from CustomizeField where KeyId=10", out), 1);
    EXPECT_EQ(out, "备注");
}
