/*
 * Checks the schema script in two ways: loaded directly into a fresh SQLite file, and through the
 * brindo-initdb tool. The fixture tests query the tables for keys, defaults and text comparison.
 * The InitDb tests run the tool as a child process, open the database it made, read the first user
 * back and then run the same command again. On a file the second run succeeds and changes nothing;
 * on a server it fails and the data stays. Both find the tool relative to BRINDO_APP_DIR, or to
 * build/app under the working directory.
 */
#include "platform/sys/PasswordHash.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "tests/platform/db/DbTestUtil.h"
#include "tests/support/PgServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using testsupport::TempDir;

class SchemaTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running on a closed connection.
    void SetUp() override { ASSERT_EQ(m_db.Open(dbtest::MakeDatabase(m_dir, dbtest::SchemaScript())), 1); }
    // Gives the first column of all rows joined by semicolons, so keys 1 and 2 read "1;2". Only a
    // negative result counts as a failed query.
    std::string Column(const std::string& sql)
    {
        std::string out;
        EXPECT_GE(QueryFirstColumn(&m_db, sql, out), 0) << m_db.m_strError;
        return out;
    }
    TempDir m_dir;
    CDbConnection m_db;
};

TEST_F(SchemaTest, EveryTableHasAnIntegerKey)
{
    // The list is kept by hand, so a new table is checked only once it is added here.
    for (const char* table : {"CustomerData", "CustomerClass", "ContactData", "OrderData", "PurchaseData", "StockChance",
                              "StockClass", "TraceData", "TrackPlan", "UserData", "CustomizeField", "PayMode",
                              "Appliance", "ApplianceClass", "ProductData", "ProductClass", "WageData"}) {
        // SQLite numbers a row by itself only when its single key column is declared exactly
        // INTEGER, which is why the type's text is compared.
        EXPECT_EQ(Column(std::string("select type from pragma_table_info('") + table + "') where pk=1"), "INTEGER")
            << table;
        // An empty table gives 0, so largest + 1 starts the keys at 1.
        EXPECT_EQ(GetMaxKeyId(&m_db, table), 0) << table;
    }
    // Program-numbered keys clash loudly instead of silently.
    ASSERT_EQ(m_db.Execute("insert into CustomerData(KeyId, CustomerName) values (1, 'a')"), 1);
    EXPECT_EQ(m_db.Execute("insert into CustomerData(KeyId, CustomerName) values (1, 'b')"), 0);
}

TEST_F(SchemaTest, FlagsDefaultToZeroTextIgnoresCaseAndMonthsCompareAsText)
{
    // The two times lie one second apart on either side of the month's end, so each must match its
    // own month's prefix alone.
    ASSERT_EQ(m_db.Execute("insert into CustomerData(KeyId, CustomerName, RegTime) values (1, 'ACME', '2024-01-31 23:59:59')"), 1);
    ASSERT_EQ(m_db.Execute("insert into CustomerData(KeyId, CustomerName, RegTime) values (2, 'b', '2024-02-01 00:00:00')"), 1);
    // Neither insert names the flags. Had they been left NULL, both comparisons would fail and no
    // key would come back.
    EXPECT_EQ(Column("select KeyId from CustomerData where IsProvider<1 and IsReseller=0 order by KeyId"), "1;2");
    EXPECT_EQ(Column("select KeyId from CustomerData where CustomerName='acme'"), "1");
    EXPECT_EQ(Column("select KeyId from CustomerData where RegTime like '2024-01%'"), "1");
    EXPECT_EQ(Column("select KeyId from CustomerData where RegTime like '2024-02%'"), "2");
}

TEST(InitDb, CreatesTheProgramDatabaseOnceWithAHashedPassword)
{
    TempDir dir;
    const char* appDir = std::getenv("BRINDO_APP_DIR");
    std::string tool = std::string(appDir ? appDir : "build/app") + "/../tools/brindo-initdb";
    std::string schema = dbtest::SchemaPath();
    std::string target = dir.File("brindo.mdb");
    // The password reaches the tool through the environment of this one command, and the quotes
    // keep paths with blanks whole.
    std::string cmd = "BRINDO_INITIAL_PASSWORD='s3cret' '" + tool + "' '" + schema + "' '" + target + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    CDbConnection db;
    ASSERT_EQ(db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + target), 1) << db.m_strError;
    std::string pass;
    ASSERT_EQ(QueryFirstColumn(&db, "select UserPass from UserData where UserName='roded'", pass), 1);
    // The stored text starts with the Argon2id marker, so it is an encoded hash and not the
    // password itself.
    EXPECT_EQ(pass.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(sys::VerifyPassword(pass, "s3cret"));
    EXPECT_FALSE(sys::VerifyPassword(pass, "roded"));
    // Closed before the bytes are read, so this connection cannot alter the file between the two
    // readings.
    db.Close();

    // A second run keeps the existing file (and its data) as it is.
    std::string before = testsupport::ReadFileBytes(target);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(target), before);
}

TEST(InitDb, CreatesTheProgramDatabaseOnAServerOnce)
{
    PgServer* server = PgServer::Shared();
    // Without a running server this test fails with the reason; it is not skipped.
    ASSERT_TRUE(server->IsUp()) << server->Reason();
    const char* appDir = std::getenv("BRINDO_APP_DIR");
    std::string tool = std::string(appDir ? appDir : "build/app") + "/../tools/brindo-initdb";
    const std::string connect = server->ConnectionString("initdb_server");
    // The connection string stands where the other test passes a file path. It needs its quotes
    // because the shell would end the command at the first semicolon.
    std::string cmd = "BRINDO_INITIAL_PASSWORD='s3cret' '" + tool + "' '" + dbtest::SchemaPath() + "' '" + connect +
                      "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    CDbConnection db;
    ASSERT_EQ(db.Open(connect), 1) << db.m_strError;
    std::string pass;
    ASSERT_EQ(QueryFirstColumn(&db, "select UserPass from UserData where UserName='roded'", pass), 1) << db.m_strError;
    EXPECT_TRUE(sys::VerifyPassword(pass, "s3cret"));
    std::string rights;
    ASSERT_EQ(QueryFirstColumn(&db, "select Privilege from UserData where UserName='roded'", rights), 1);
    EXPECT_EQ(rights, "添加订单,发放工资");
    // This row marks the first database: it would be gone if the second run made the tables anew.
    ASSERT_EQ(db.Execute("insert into CustomerData(CustomerName) values ('kept')"), 1) << db.m_strError;

    // A second run is refused by the server and replaces nothing.
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::string names;
    ASSERT_EQ(QueryFirstColumn(&db, "select CustomerName from CustomerData", names), 1) << db.m_strError;
    EXPECT_EQ(names, "kept");
}
