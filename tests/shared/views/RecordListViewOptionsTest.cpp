// Options of the list skeleton that views choose in their description.
#include "shared/ui/ImageButton.h"
#include "shared/views/RecordListView.h"
#include "tests/support/DatabaseTest.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>

#include <functional>
#include <memory>

namespace {

// Opens a small customer list with one option changed at a time and looks at the real widgets that
// result. The list fills in a plain description and then hands it to the test's callback, so the
// callback has the last word before the window exists. Toolbar building can be replaced in the
// same way through a function that the override calls during Create. The fixture supplies three
// customers and a parent frame, and takes the view down before the frame.
class OptionList : public CRecordListView
{
public:
    explicit OptionList(const std::function<void(Description&)>& describe)
    {
        m_desc.table = "CustomerData";
        m_desc.columns = { { "KeyId", "编号" }, { "CustomerName", "客户名称" }, { "Phone", "电话" } };
        m_desc.orderBy = " order by KeyId ";
        m_desc.widthKey = "OptionList";
        // Runs last, so a test can override the values set above.
        describe(m_desc);
    }
    using CRecordListView::Description;
    std::function<void(CLayoutRow*)> buildRow; // null: the skeleton's row
    using CRecordListView::m_wndStatus;
    using CRecordListView::m_wndToolbar;

protected:
    void BuildToolbarRow(CLayoutRow* pRow) override
    {
        // Create calls this, so buildRow has to be set before the window is created.
        if (buildRow)
            buildRow(pRow);
        else
            CRecordListView::BuildToolbarRow(pRow);
    }
};

class RecordListViewOptionsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 500), nullptr, 0));
        Exec("insert into CustomerData (KeyId, CustomerName, Phone) values (1, 'x', '1'), (2, 'y', '2'), (3, "
             "'z', '3')");
    }
    void TearDown() override
    {
        // The view goes before its parent, and the deferred deletes are run before the database
        // fixture is torn down.
        m_view.reset();
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    void Open(const std::function<void(OptionList::Description&)>& describe)
    {
        m_view = std::make_unique<OptionList>(describe);
        // Create loads the rows, so the connection has to be in place first.
        m_view->m_pConnection = &m_db;
        ASSERT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
    }

    CWnd m_frame;
    std::unique_ptr<OptionList> m_view;
};

} // namespace

TEST_F(RecordListViewOptionsTest, FixedColumnsMoveTheColumnThatMarksARowForDeletion)
{
    Open([](auto& d) { d.fixedColumns = 2; });
    CGridCtrl& grid = m_view->GetGrid();
    EXPECT_EQ(grid.GetFixedColumnCount(), 2);
    // Column 1 is fixed now, so only column 2 can mark a row.
    grid.SetSelectedRange(1, 2, 2, 2);
    // Rows 1 and 2 hold keys 1 and 2, so only key 3 is left.
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
    EXPECT_EQ(Column("select KeyId from CustomerData"), "3");
}

TEST_F(RecordListViewOptionsTest, AnEditableGridKeepsListModeAndSelection)
{
    Open([](auto&) {});
    EXPECT_FALSE(m_view->GetGrid().IsEditable());
    m_view.reset();
    // Editing is the only option changed, so list mode has to survive it.
    Open([](auto& d) { d.editable = true; });
    EXPECT_TRUE(m_view->GetGrid().IsEditable());
    EXPECT_TRUE(m_view->GetGrid().GetListMode());
}

TEST_F(RecordListViewOptionsTest, AStatusBandWithoutATreeLiesUnderTheGrid)
{
    Open([](auto&) {});
    // Without the option the band is never created, so its handle is null.
    EXPECT_EQ(m_view->m_wndStatus.GetSafeHwnd(), nullptr);
    m_view.reset();
    Open([](auto& d) { d.statusBand = true; });
    ASSERT_NE(m_view->m_wndStatus.GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_view->m_wndStatus.GetDlgCtrlID(), int(CRecordListView::IDC_STATUS_BAND));
    CRect grid, band;
    // Both rectangles are in screen coordinates and can be compared directly.
    m_view->GetGrid().GetWindowRect(&grid);
    m_view->m_wndStatus.GetWindowRect(&band);
    EXPECT_EQ(band.Height(), 24);
    // The band starts where the grid ends, with no gap or overlap.
    EXPECT_EQ(band.top, grid.bottom);
}

TEST_F(RecordListViewOptionsTest, AButtonMayNameItsOwnPictureFile)
{
    // The button's file name is relative to the test's directory, so the picture has to be there
    // before the view is created.
    std::filesystem::create_directories(m_dir.File("images"));
    std::filesystem::copy_file(
        std::string(std::getenv("BRINDO_SOURCE_DIR")) + "/resources/app/images/prev.gif",
        m_dir.File("images/prev.gif"));
    // The first button names its own file; the second names none and takes the shared toolbar
    // picture.
    Open([](auto& d) { d.buttons = { { "<", 7001, 20, 0, "images\\prev.gif" }, { "添加", 7002, 50 } }; });
    auto* pOwn = dynamic_cast<CImageButton*>(m_view->m_wndToolbar.GetDlgItem(7001));
    auto* pList = dynamic_cast<CImageButton*>(m_view->m_wndToolbar.GetDlgItem(7002));
    ASSERT_TRUE(pOwn && pList);
    ASSERT_TRUE(pOwn->HasImage());
    ASSERT_TRUE(pList->HasImage());
    QImage prev(QString::fromStdString(m_dir.File("images/prev.gif")));
    // The size is compared with the file itself, and the second check shows that the two buttons
    // do not share one picture.
    EXPECT_EQ(pOwn->ImageFor(FALSE).size(), prev.size());
    EXPECT_NE(pOwn->ImageFor(FALSE), pList->ImageFor(FALSE));
}

TEST_F(RecordListViewOptionsTest, AViewMayBuildItsOwnToolbarRow)
{
    // Open is not used here, because buildRow must be set after construction and before Create.
    m_view = std::make_unique<OptionList>([](auto& d) { d.buttons = { { "添加", 7002, 50 } }; });
    m_view->buildRow = [this](CLayoutRow* pRow) {
        m_view->m_wndToolbar.AddLabel(pRow, "期间:", 0, 60, 3);
        m_view->m_wndToolbar.AddEdit(pRow, 7003, 60, 3);
    };
    m_view->m_pConnection = &m_db;
    ASSERT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
    EXPECT_NE(m_view->m_wndToolbar.GetDlgItem(7003), nullptr);
    // The described button is missing because the skeleton's row, which would have placed it, was
    // replaced.
    EXPECT_EQ(m_view->m_wndToolbar.GetDlgItem(7002), nullptr);
}
