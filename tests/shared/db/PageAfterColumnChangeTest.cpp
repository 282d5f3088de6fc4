// A desk showing a list while another desk changes the list's table: a user-defined column
// retyped in the definition editor, added, or the whole table replaced by a restore. The
// shown list's next page and its page read again must show the table as it is now, on the
// file and on the server (where a statement prepared before the change is refused).
#include "platform/db/PageQuery.h"
#include "tests/support/DatabaseTest.h"

namespace {

class PageAfterColumnChangeTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec("alter table WageData add d1 VARCHAR(100)");
        Exec("insert into WageData (KeyId, WageTerm, StaffName, d1) values (1, '2024-01', '王五', '12'), "
             "(2, '2024-01', '赵六', '7.5'), (3, '2024-02', '王五', NULL)");
        ASSERT_EQ(m_other.Open(m_strConnect), 1) << m_other.m_strError;
    }
    CDbConnection m_other; // the desk that shows the list
};

} // namespace

TEST_F(PageAfterColumnChangeTest, AShownListReadsOnAfterAnotherDeskChangesItsColumns)
{
    for (const char* columns : { "KeyId,StaffName,d1", "*" }) {
        SCOPED_TRACE(columns);
        db::PageQuery page(m_other.m_pConnection);
        page.SetStatement(columns, "WageData", "WageTerm='2024-01'", "order by KeyId");
        ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 1)) << page.LastError();
        ASSERT_TRUE(page.Load(db::PageQuery::From::After, 0, 1)) << page.LastError();
        ASSERT_TRUE(page.Load(db::PageQuery::From::Before, 0, 1)) << page.LastError();
        const int d1 = page.FieldCount() - 1; // the last column either way

        // The other desk retypes the user-defined column as the definition editor does.
        Exec("alter table WageData alter column d1 Double");
        ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 1)) << page.LastError();
        ASSERT_EQ(page.RowCount(), 1);
        EXPECT_EQ(page.Text(0, d1), "12");
        ASSERT_TRUE(page.Load(db::PageQuery::From::After, 0, 1)) << page.LastError();
        ASSERT_EQ(page.RowCount(), 1);
        EXPECT_EQ(page.Text(0, d1), "7.5");
        ASSERT_TRUE(page.Load(db::PageQuery::From::Before, 0, 1)) << page.LastError();
        ASSERT_EQ(page.RowCount(), 1);
        EXPECT_EQ(page.Text(0, 0), "1");
        Exec("alter table WageData alter column d1 VARCHAR(100)");
    }
}
