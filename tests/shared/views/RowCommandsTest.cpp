// The multi-row walk: a failing row asks whether to go on; Yes goes on, No stops.
#include "shared/views/RowCommands.h"

#include "tests/support/DatabaseTest.h"

// Walks three order keys through a delete that the database refuses for key 2, once for each
// answer to the question. The count returned and the rows left behind show how far the walk got.
class RowCommandsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec("insert into OrderData(KeyId) values (1), (2), (3)");
        RefuseWrites("refuse", "delete", "OrderData", "old.KeyId=2", "order 2 is locked");
    }
};

TEST_F(RowCommandsTest, AFailureInTheMiddleAsksWhetherToGoOn)
{
    for (int answer : { IDYES, IDNO }) {
        // Key 2 cannot be deleted, so it stays and only its neighbours are put back for the next
        // answer.
        Exec("delete from OrderData where KeyId<>2");
        Exec("insert into OrderData(KeyId) values (1), (3)");
        m_messages.clear();
        m_answers = { answer };
        // Bottom-up, as the grid's selection is walked.
        int done = rowcmd::ForEachKey(nullptr, &m_db, { 3, 2, 1 },
                                      [&](int key) { return rowcmd::DeleteByKey(&m_db, "OrderData", key); });
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(OnlyInTrace(m_messages[0], "order 2 is locked")) << m_messages[0];
        // 13 bytes: four for the line breaks, eight for four two-byte GBK characters and one for
        // the question mark.
        EXPECT_EQ(m_messages[0].substr(m_messages[0].size() - 13), "\r\n\r\n是否继续?");
        if (answer == IDYES) {
            // Keys 3 and 1 are counted; the refused key is not.
            EXPECT_EQ(done, 2);
            EXPECT_EQ(Column("select KeyId from OrderData order by KeyId"), "2");
        } else {
            // Only key 3 is done, as the walk stops before key 1.
            EXPECT_EQ(done, 1);
            EXPECT_EQ(Column("select KeyId from OrderData order by KeyId"), "1;2");
        }
    }
}
