// A database of an earlier version gets the schema's indexes when the program opens it.

#include "platform/db/BackupFile.h"
#include "platform/db/SchemaIndexes.h"
#include "shared/settings/TraceLog.h"
#include "tests/support/DatabaseTest.h"

// Sends the process-wide trace log to a file in the test's own directory, so that a test can see
// what opening a database reported. The index work happens inside CDbConnection::Open, so the
// tests damage the indexes, close, open again and then ask Plan what is left to do.
class SchemaIndexesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // Anything the base set-up traces still goes to the old path, so the file read by Trace()
        // starts without it.
        DatabaseTest::SetUp();
        m_strOldTrace = theTraceLog.GetPath();
        theTraceLog.Close();
        theTraceLog.SetPath(m_dir.File("trace.log"));
    }
    void TearDown() override
    {
        // The log outlives the test, so its old path is put back before the base class tears down.
        theTraceLog.Close();
        theTraceLog.SetPath(m_strOldTrace);
        DatabaseTest::TearDown();
    }
    // What the program would still do to the open database.
    std::vector<std::string> Plan(CDbConnection& db)
    {
        // The statements are only collected here, not run. An empty list means the indexes already
        // match the schema script.
        std::vector<std::string> statements;
        EXPECT_TRUE(db::PlanSchemaIndexes(db.m_pConnection, db::SchemaScript(), statements))
            << db.m_pConnection->LastError();
        return statements;
    }
    // The list indexes as an earlier version made them, and one older index not there at all.
    void MakeOld()
    {
        // Leaves CustomerData_LastTime without its KeyId column and the other two indexes missing.
        // The plan for this state has four statements: one DROP and three CREATEs.
        for (const char* sql : {"drop index CustomerData_LastTime", "drop index CustomerData_Handler",
                                "drop index ContactData_CustomerId",
                                "create index CustomerData_LastTime on CustomerData(LastTime, IsProvider)",
                                "insert into CustomerData(CustomerName, LastTime) values ('a', '2026-01-01 08:00:00')"})
            Exec(sql);
    }
    std::string Trace() { return testsupport::ReadFileBytes(m_dir.File("trace.log")); }

    std::string m_strOldTrace;
};

TEST_F(SchemaIndexesTest, AnOldDatabaseGetsTheListIndexesWhenOpened)
{
    MakeOld();
    // An index with the wrong columns keeps its name, so it has to be dropped before the right one
    // can be created.
    EXPECT_EQ(Plan(m_db), (std::vector<std::string>{
                              "DROP INDEX CustomerData_LastTime",
                              "CREATE INDEX CustomerData_LastTime ON CustomerData(LastTime, KeyId, IsProvider)",
                              "CREATE INDEX CustomerData_Handler ON CustomerData(Handler, LastTime, KeyId)",
                              "CREATE INDEX ContactData_CustomerId ON ContactData(CustomerId)"}));
    // The database was already open when its indexes were damaged; only a new Open brings them up
    // to date.
    m_db.Close();
    ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
    EXPECT_TRUE(Plan(m_db).empty());
    EXPECT_EQ(Trace(), "");
    EXPECT_FALSE(m_db.m_pConnection->InTransaction());
    EXPECT_EQ(Values("CustomerName", "CustomerData order by LastTime desc, KeyId desc"), "a");
}

TEST_F(SchemaIndexesTest, AServerIndexThatPlacesNullsLastIsMadeAgain)
{
    if (!OnServer())
        GTEST_SKIP() << "the file's indexes place NULLs as its orders do";
    // As made before the lists ordered NULL below every value on the server too.
    Exec("drop index CustomerData_LastTime");
    // Columns and their order equal the schema's, so the placing of NULLs is the only sign that
    // this index is out of date.
    Exec("create index CustomerData_LastTime on CustomerData(LastTime NULLS LAST, KeyId, IsProvider NULLS LAST)");
    EXPECT_EQ(Plan(m_db), (std::vector<std::string>{
                              "DROP INDEX CustomerData_LastTime",
                              "CREATE INDEX CustomerData_LastTime ON CustomerData(LastTime, KeyId, IsProvider)"}));
    m_db.Close();
    ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
    // The remade index must count as current, or each open would build it again.
    EXPECT_TRUE(Plan(m_db).empty());
}

TEST_F(SchemaIndexesTest, ACurrentDatabaseIsLeftAloneEvenWhileAnotherDeskWrites)
{
    EXPECT_TRUE(Plan(m_db).empty());
    // Another desk holds the customers against writers: an open that tried to change
    // anything would wait and fail.
    CDbConnection other;
    ASSERT_EQ(other.Open(m_strConnect), 1);
    // The lock lasts as long as this transaction, so it is still held while m_db opens again
    // below.
    ASSERT_TRUE(other.m_pConnection->BeginTrans());
    ASSERT_TRUE(other.m_pConnection->LockTableForKeys("CustomerData")) << other.m_pConnection->LastError();
    m_db.Close();
    ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
    // A successful open alone proves little, since an index failure is only traced and does not
    // stop the open.
    EXPECT_EQ(Trace(), "");
    EXPECT_TRUE(other.m_pConnection->RollbackTrans());
}

TEST_F(SchemaIndexesTest, ADeskWithoutTheRightToMakeIndexesOpensAndSaysSoInTheTrace)
{
    if (!OnServer())
        GTEST_SKIP() << "a database file has no roles";
    MakeOld();
    PgServer* server = PgServer::Shared();
    // PostgreSQL roles belong to the whole server, not to one database, so the database's name
    // keeps this one distinct.
    const std::string role = "desk_" + m_strServerDb;
    std::string error;
    ASSERT_TRUE(server->Exec("CREATE ROLE " + role + " LOGIN PASSWORD 'desk-pw'", error)) << error;
    // Rights to rows and sequences are enough for daily work, but creating or dropping an index
    // takes ownership of the table.
    ASSERT_TRUE(server->ExecIn(m_strServerDb,
                               "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + role +
                                   "; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + role,
                               error))
        << error;
    std::string connect = m_strConnect;
    // Replaces everything from the user name to the end of the string, so the user and password
    // must be its last parts.
    connect.replace(connect.find(";User ID="), std::string::npos, ";User ID=" + role + ";Password=desk-pw");
    {
        // The inner block closes this desk's connection before its role is dropped.
        CDbConnection desk;
        ASSERT_EQ(desk.Open(connect), 1) << desk.m_strError;
        EXPECT_EQ(Trace().rfind("数据库的索引没有更新: ", 0), 0u) << Trace();
        // All four statements are still due, so the DROP at the head of the plan did not take
        // effect without its CREATE.
        EXPECT_EQ(Plan(desk).size(), 4u); // nothing half done
        EXPECT_FALSE(desk.m_pConnection->InTransaction());
        // The lists read and write as before.
        EXPECT_EQ(desk.Execute("update CustomerData set Handler = 'h'"), 1) << desk.m_strError;
        CDbRecordset rs(&desk);
        ASSERT_EQ(rs.Open("select CustomerName from CustomerData order by LastTime desc, KeyId desc"), 1)
            << rs.m_strError;
        EXPECT_STREQ(rs.GetFieldStringAt(0), "a");
    }
    // DROP ROLE is refused while grants still name the role, and DROP OWNED clears them only in
    // the database it runs in.
    ASSERT_TRUE(server->ExecIn(m_strServerDb, "DROP OWNED BY " + role, error)) << error;
    EXPECT_TRUE(server->Exec("DROP ROLE " + role, error)) << error;
}

TEST_F(SchemaIndexesTest, AnIndexWhoseColumnTheDatabaseLacksLeavesTheOthersMade)
{
    MakeOld();
    Exec("drop index CustomerData_LastTime");
    // MakeOld has already dropped the index on Handler; SQLite refuses to drop a column that an
    // index uses.
    Exec("alter table CustomerData drop column Handler");
    m_db.Close();
    ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
    // Three indexes were due, with Handler's between the other two. Only that one remains, so its
    // failure undid neither the index before it nor stopped the one after.
    EXPECT_EQ(Plan(m_db), (std::vector<std::string>{
                              "CREATE INDEX CustomerData_Handler ON CustomerData(Handler, LastTime, KeyId)"}));
    EXPECT_EQ(Trace().rfind("数据库的索引没有更新: ", 0), 0u) << Trace();
    EXPECT_FALSE(m_db.m_pConnection->InTransaction());
}

TEST_F(SchemaIndexesTest, ADatabaseWithoutTheLoginTableIsNotTheProgramsAndIsLeftAsItIs)
{
    MakeOld();
    const std::vector<std::string> before = Plan(m_db);
    Exec("drop table UserData");
    // The indexes are as old as before, yet nothing is planned once UserData is gone.
    EXPECT_TRUE(Plan(m_db).empty());
    m_db.Close();
    ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
    EXPECT_EQ(Trace(), "");
    Exec("create table UserData (KeyId integer primary key, UserName varchar(50))");
    // With the table back the plan equals the earlier one, so the open in between changed no
    // index.
    EXPECT_EQ(Plan(m_db), before);
}
