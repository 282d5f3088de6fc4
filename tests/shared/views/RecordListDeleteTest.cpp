// The skeleton's delete when a view keeps its rows instead of reloading the page: the
// deleted rows leave the grid bottom-first, a refused one stays, nothing is re-read.
#include "shared/views/RecordListView.h"

#include "tests/support/DatabaseTest.h"

#include <QCoreApplication>

namespace {

class KeptRowsView : public CRecordListView
{
public:
    KeptRowsView()
    {
        m_desc.table = "ContactData";
        m_desc.columns = { { "KeyId", "编号" }, { "Name", "联系人" } };
        m_desc.orderBy = " order by keyid desc";
        m_desc.widthKey = "KeptRowsView";
        m_desc.reloadAfterDelete = false;
    }
};

} // namespace

class RecordListDeleteTest : public DatabaseTest
{
protected:
    void TearDown() override
    {
        m_view.DestroyWindow();
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    std::string Keys()
    {
        std::string out;
        CGridCtrl& grid = m_view.GetGrid();
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += (row > 1 ? ";" : "") + grid.GetItemText(row, 0);
        return out;
    }
    CWnd m_frame;
    KeptRowsView m_view;
};

TEST_F(RecordListDeleteTest, DeletedRowsLeaveTheGridWithoutAReload)
{
    Exec("insert into ContactData(KeyId, Name) values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
    RefuseWrites("refuse", "delete", "ContactData", "old.KeyId=2", "contact 2 is locked");
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr, 0));
    m_view.m_pConnection = &m_db;
    ASSERT_TRUE(m_view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &m_frame, 0));
    ASSERT_EQ(Keys(), "4;3;2;1");
    // Written after the load: a reload would show it.
    Exec("insert into ContactData(KeyId, Name) values (9, 'new')");

    m_view.GetGrid().SetSelectedRange(2, 1, 4, 1); // keys 3, 2, 1
    m_answers = { IDOK, IDNO }; // confirm; stop at the refused key 2
    m_view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
    EXPECT_EQ(Keys(), "4;3;2");
    EXPECT_EQ(Column("select KeyId from ContactData order by KeyId"), "2;3;4;9");

    m_view.GetGrid().SetSelectedRange(1, 1, 2, 1); // keys 4, 3
    m_answers = { IDOK };
    m_view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
    EXPECT_EQ(Keys(), "2");
    EXPECT_EQ(Column("select KeyId from ContactData order by KeyId"), "2;9");
}
