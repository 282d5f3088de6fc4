// The list skeleton on a real database and real widgets: a list without paging buttons
// shows every row, a page at a time, as the user reaches the end of the grid.
#include "shared/views/RecordListView.h"

#include "tests/support/DatabaseTest.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

class PlainList : public CRecordListView
{
public:
    explicit PlainList(bool pagingButtons)
    {
        m_desc.table = "CustomerData";
        m_desc.columns = { { "KeyId", "编号" }, { "CustomerName", "客户名称" } };
        m_desc.orderBy = " order by KeyId";
        m_desc.widthKey = "PlainList";
        if (pagingButtons)
            m_desc.buttons = { { "上一页", ID_LIST_PREVPAGE, 60 }, { "下一页", ID_LIST_NEXTPAGE, 60 } };
    }
};

class RecordListPagingTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 500), nullptr, 0));
        Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1501) "
             "insert into CustomerData (KeyId, CustomerName) select i, 'C' || i from n");
    }
    void TearDown() override
    {
        m_view.reset();
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    void Open(bool pagingButtons)
    {
        m_view = std::make_unique<PlainList>(pagingButtons);
        m_view->m_pConnection = &m_db;
        ASSERT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
        QApplication::processEvents();
    }
    int Rows() { return m_view->GetGrid().GetRowCount() - 1; }
    // The user drags the scroll bar to its end.
    void ScrollToEnd()
    {
        auto* area = qobject_cast<QAbstractScrollArea*>(m_view->GetGrid().GetCellWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        QApplication::processEvents();
        area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    }

    CWnd m_frame;
    std::unique_ptr<PlainList> m_view;
};

} // namespace

TEST_F(RecordListPagingTest, WithoutPagingButtonsTheEndOfTheGridBringsTheNextPage)
{
    Open(false);
    EXPECT_EQ(Rows(), 200);
    ScrollToEnd();
    EXPECT_EQ(Rows(), 400);
    EXPECT_EQ(m_view->GetGrid().GetItemText(201, 0), "201");
    while (Rows() < 1501) {
        int before = Rows();
        ScrollToEnd();
        ASSERT_GT(Rows(), before) << "stuck at " << before;
    }
    // Every row shown: further scrolling runs no statement and shows no message.
    Exec("drop table CustomerData");
    ScrollToEnd();
    EXPECT_EQ(Rows(), 1501);
    EXPECT_EQ(m_view->GetGrid().GetItemText(1501, 1), "C1501");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(RecordListPagingTest, TheKeysReachTheEndAsScrollingDoes)
{
    Open(false);
    m_view->GetGrid().SetFocusCell(2, 1);
    auto* area = m_view->GetGrid().GetCellWidget()->parentWidget();
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Rows(), 400);
}

TEST_F(RecordListPagingTest, ListsWithPagingButtonsKeepTheirPages)
{
    Open(true);
    ScrollToEnd();
    EXPECT_EQ(Rows(), 200);
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_NEXTPAGE, 0);
    EXPECT_EQ(Rows(), 200);
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 0), "201");
}


// A page that cannot be read is reported, and the rows shown stay those of the page the list
// is on: they never pass for the page asked for.
TEST_F(RecordListPagingTest, APageThatCannotBeReadIsReportedAndShowsNoOtherPagesRows)
{
    Open(true);
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_NEXTPAGE, 0);
    ASSERT_EQ(m_view->GetGrid().GetItemText(1, 0), "201");
    Exec("drop table CustomerData");
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_PREVPAGE, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "CustomerData")) << m_messages[0];
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 0), "201") << "still the second page, still called so";
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_NEXTPAGE, 0);
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 0), "201");
}

TEST_F(RecordListPagingTest, APageThatCannotBeReadIsReportedAndTheNextTryReadsIt)
{
    // 下页 while the rows cannot be read (here a column went missing; in life a server
    // that went down): the page shown stays the page the list is on, so once the rows can
    // be read again 下页 brings the page after it, not the one after that.
    Open(true);
    Exec("alter table CustomerData drop column CustomerName");
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_NEXTPAGE, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "CustomerName")) << m_messages[0];
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 0), "1");

    Exec("alter table CustomerData add column CustomerName varchar(100)");
    m_messages.clear();
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_NEXTPAGE, 0);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 0), "201");
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_PREVPAGE, 0);
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 0), "1");
}
