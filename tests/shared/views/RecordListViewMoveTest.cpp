// The skeleton's move in a list without a category tree: the categories come from the
// table the view names for moving.
#include "shared/lists/ClassSelectDlg.h"
#include "shared/views/RecordListView.h"
#include "tests/support/DatabaseTest.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Runs the move command on a flat customer list, from the selected grid rows through the category
// chooser to the stored records. The view gets the name of its category table at construction, and
// an empty name leaves it without one. The fixture owns the parent frame and the view; each test
// opens the view, sets a modal dialog hook that plays the user, selects rows and sends the
// command. Results are read back from the messages and from the database.
class FlatList : public CRecordListView
{
public:
    explicit FlatList(const std::string& moveTable)
    {
        m_desc.table = "CustomerData";
        m_desc.columns = { { "KeyId", "编号" }, { "CustomerName", "客户名称" } };
        m_desc.orderBy = " order by KeyId ";
        m_desc.widthKey = "FlatList";
        m_desc.classField = "CustomerClass";
        m_desc.moveClassTable = moveTable;
        m_desc.noSelectionToMove = "请选择要变更的客户";
    }
};

class RecordListViewMoveTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 500), nullptr, 0));
        // The category path is stored without a closing slash; a record moved there gets "/A/".
        Exec("insert into CustomerClass values (1, 0, 'A', '/A')");
        Exec("insert into CustomerData (KeyId, CustomerName, CustomerClass, ClassPath) values (1, 'x', 0, '未分类/'),"
             " (2, 'y', 0, '未分类/')");
    }
    void TearDown() override
    {
        // The child view goes before its parent frame. The deferred deletes are then carried out
        // by hand, while the base fixture is still up.
        m_view.reset();
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    void Open(const std::string& moveTable)
    {
        m_view = std::make_unique<FlatList>(moveTable);
        // The connection must be set before Create, which already loads the rows.
        m_view->m_pConnection = &m_db;
        ASSERT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
    }
    void Move() { m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_MOVE, 0); }

    CWnd m_frame;
    std::unique_ptr<FlatList> m_view;
};

} // namespace

TEST_F(RecordListViewMoveTest, AListWithoutTreeMovesToTheNamedCategoryTable)
{
    Open("CustomerClass");
    // Nothing is selected yet, so the command stops at the described message.
    Move();
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要变更的客户" });

    std::string table;
    // Plays the user: picks the first category below the root and confirms. The record is moved
    // although the hook returns IDCANCEL, so it is OnOK that settles the choice.
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto& chooser = dynamic_cast<CClassSelectDlg&>(dlg);
        table = chooser.m_strTable;
        chooser.m_Tree.SelectItem(chooser.m_Tree.GetChildItem(chooser.m_Tree.GetRootItem()));
        chooser.OnOK();
        return IDCANCEL;
    };
    // Row 0 is the header, so row 2 holds key 2; the record with key 1 must stay as it was.
    m_view->GetGrid().SetSelectedRange(2, 1, 2, 1);
    Move();
    EXPECT_EQ(table, "CustomerClass");
    EXPECT_EQ(Column("select KeyId||'|'||CustomerClass||'|'||ClassPath from CustomerData"), "1|0|未分类/;2|1|/A/");
}

TEST_F(RecordListViewMoveTest, ACategoryAnotherDeskRemovedWhileChoosingTakesNoRecord)
{
    Open("CustomerClass");
    // A second connection plays the other desk.
    CDbConnection other;
    ASSERT_EQ(other.Open(m_strConnect), 1) << other.m_strError;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto& chooser = dynamic_cast<CClassSelectDlg&>(dlg);
        chooser.m_Tree.SelectItem(chooser.m_Tree.GetChildItem(chooser.m_Tree.GetRootItem()));
        // The delete falls between picking the category and confirming it, so the chooser still
        // shows a category that the table has lost.
        EXPECT_EQ(other.Execute("delete from CustomerClass where KeyId=1"), 1) << other.m_strError;
        chooser.OnOK();
        return IDCANCEL;
    };
    // Two records are selected, so a message given per record would show up twice.
    m_view->GetGrid().SetSelectedRange(1, 1, 2, 1);
    Move();
    // Said once, not once per record, and no record is filed under the missing category.
    EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
    EXPECT_EQ(Column("select KeyId||'|'||CustomerClass||'|'||ClassPath from CustomerData"), "1|0|未分类/;2|0|未分类/");
}

TEST_F(RecordListViewMoveTest, WithoutTreeOrMoveTableTheCommandIsNotTheList)
{
    Open("");
    // A row is selected, so a missing selection cannot be the reason that nothing happens.
    m_view->GetGrid().SetSelectedRange(2, 1, 2, 1);
    bool asked = false;
    m_hooks->modalDialog = [&](CDialog&) {
        asked = true;
        return IDCANCEL;
    };
    Move();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(m_messages.empty());
}
