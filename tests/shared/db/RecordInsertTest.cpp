// Inserting records: the key read back from a record-set insert, and program-numbered
// inserts that take largest + 1 inside their own transaction, so desks adding at once on
// one database file never take one key.
#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/RecordInsert.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

// Each test works on its own database file, built from the schema script in a temporary directory.
// The connection string is kept so that a test can open further connections to the same file.
// Members are destroyed in reverse order, so m_db goes before the directory that holds its file.
class RecordInsertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strConnect = dbtest::MakeDatabase(m_dir, dbtest::SchemaScript());
        ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
    }
    std::string Count(const std::string& table)
    {
        CDbRecordset rs(&m_db);
        EXPECT_EQ(rs.Open("select count(*) from " + table), 1) << rs.m_strError;
        // A null field becomes an empty text, since a std::string must not be made from a null
        // pointer.
        const char* n = rs.GetFieldStringAt(0);
        return n ? n : "";
    }
    testsupport::TempDir m_dir;
    std::string m_strConnect;
    CDbConnection m_db;
};

TEST_F(RecordInsertTest, ARecordSetInsertGivesTheStoredKeyOrNothing)
{
    // With 40 as the only stored key the next one is 41; a key derived from the number of rows
    // would be 2.
    m_db.Execute("insert into ContactData(KeyId, Name) values (40, 'x')");
    CDbRecordset rs(&m_db);
    EXPECT_EQ(InsertRecord(rs, "ContactData", [](RecordsetFields& f) { f.SetString("Name", "王五"); }), "41");
    // A value the column cannot hold stops the insert with the engine's reason.
    CDbRecordset refused(&m_db);
    EXPECT_EQ(
        InsertRecord(refused, "ContactData", [](RecordsetFields& f) { f.SetString("CustomerId", "abc"); }),
        "");
    EXPECT_FALSE(refused.m_strError.empty());
    CDbRecordset missing(&m_db);
    EXPECT_EQ(InsertRecord(missing, "NoSuchTable", [](RecordsetFields&) {}), "");
    // The rows are 40 and 41, so neither failed insert left anything behind.
    EXPECT_EQ(Count("ContactData"), "2");
}

TEST_F(RecordInsertTest, ANumberedInsertKeepsNothingWhenItFails)
{
    // Returns a callback that receives the key InsertNumbered chose and reports true only when
    // exactly that insert succeeded. The inner lambda copies the name pointer because it outlives
    // the call that made it.
    auto insertName = [this](const char* name) {
        return [this, name](int key) {
            return m_db.Execute("insert into CustomerData(KeyId, CustomerName) values (" + std::to_string(key)
                       + ", '" + name + "')")
                == 1;
        };
    };
    EXPECT_EQ(InsertNumbered(&m_db, "CustomerData", insertName("a")), 1);
    EXPECT_EQ(InsertNumbered(&m_db, "CustomerData", insertName("b")), 2);
    // What the insert wrote before it failed is rolled back with it.
    EXPECT_EQ(
        InsertNumbered(&m_db, "CustomerData", [&](int key) { return insertName("c")(key) && false; }), 0);
    // The callback would report success, so the 0 comes from InsertNumbered itself.
    EXPECT_EQ(InsertNumbered(&m_db, "NoSuchTable", [](int) { return true; }), 0);
    EXPECT_FALSE(m_db.m_strError.empty());
    EXPECT_EQ(InsertNumbered(nullptr, "CustomerData", [](int) { return true; }), 0);
    EXPECT_EQ(Count("CustomerData"), "2");
    // Key 3 was written for "c" and rolled back, so the largest key is still 2 and 2 + 1 gives 3
    // again.
    EXPECT_EQ(InsertNumbered(&m_db, "CustomerData", insertName("d")), 3);
}

TEST_F(RecordInsertTest, TwoDesksAddingAtOnceNeverTakeOneKey)
{
    constexpr int kEach = 40;
    // Each thread opens its own connection and counts into its own integer, which is read only
    // after the join. A failed open counts as all 40 inserts failing, so the checks below notice
    // it.
    auto desk = [this](const char* name, int* failures) {
        CDbConnection db;
        if (db.Open(m_strConnect) != 1) {
            *failures = kEach;
            return;
        }
        for (int i = 0; i < kEach; ++i) {
            // The callback must write through the same connection that InsertNumbered was given,
            // because the transaction guarding the key belongs to that connection.
            int key = InsertNumbered(&db, "CustomerData", [&](int k) {
                return db.Execute("insert into CustomerData(KeyId, CustomerName) values (" + std::to_string(k)
                           + ", '" + name + "')")
                    == 1;
            });
            if (key == 0)
                ++*failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread a(desk, "A", &failuresA);
    std::thread b(desk, "B", &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
    EXPECT_EQ(Count("CustomerData"), std::to_string(2 * kEach));
    CDbRecordset rs(&m_db);
    ASSERT_EQ(rs.Open("select count(*) from CustomerData where CustomerName='A'"), 1);
    // Half of the 80 rows belong to A, which leaves 40 for B. This text has to follow kEach.
    EXPECT_STREQ(rs.GetFieldStringAt(0), "40");
}
