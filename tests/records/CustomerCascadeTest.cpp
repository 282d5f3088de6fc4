// A customer goes with everything recorded about it, or nothing goes.
#include "records/CustomerCascade.h"

#include "tests/support/DatabaseTest.h"

// Checks that deleting a customer through customerdb::DeleteWithRelated also removes its rows in
// six related tables, and that one refused delete undoes the whole. SetUp gives customers 1 and 2
// one row per table, so Counts, which reads the related tables first and CustomerData last, starts
// at seven twos and drops to seven ones.
class CustomerCascadeTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec("insert into CustomerData(KeyId, CustomerName) values (1, 'a'), (2, 'b')");
        for (const char* table : { "ContactData", "TrackPlan", "TraceData", "OrderData", "StockChance", "PurchaseData" })
            Exec(std::string("insert into ") + table + "(CustomerId) values (1), (2)");
    }
    std::string Counts()
    {
        std::string out;
        for (const char* table :
             { "ContactData", "TrackPlan", "TraceData", "OrderData", "StockChance", "PurchaseData", "CustomerData" })
            out += Column(std::string("select count(*) from ") + table) + " ";
        return out;
    }
};

TEST_F(CustomerCascadeTest, RemovesTheCustomerWithItsRecordsOnly)
{
    ASSERT_EQ(customerdb::DeleteWithRelated(&m_db, 1), 1) << m_db.m_strError;
    EXPECT_EQ(Counts(), "1 1 1 1 1 1 1 ");
    EXPECT_EQ(Column("select CustomerName from CustomerData"), "b");
}

TEST_F(CustomerCascadeTest, AFailureLeavesEverythingInPlace)
{
    // TraceData sits among the related tables, so refusing its delete makes the call fail partway;
    // seven twos afterwards show that no partial delete stayed.
    RefuseWrites("refuse", "delete", "TraceData", "", "traces are kept");
    EXPECT_EQ(customerdb::DeleteWithRelated(&m_db, 1), 0);
    EXPECT_NE(m_db.m_strError.find("traces are kept"), std::string::npos) << m_db.m_strError;
    EXPECT_EQ(Counts(), "2 2 2 2 2 2 2 ");
}
