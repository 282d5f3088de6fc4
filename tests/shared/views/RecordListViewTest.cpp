// The list skeleton's description options, each against its default, on a small view of
// the product tables.
#include "shared/views/RecordListView.h"

#include "platform/win/Dialog.h"
#include "shared/ui/ImageButton.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QImage>

#include <filesystem>

#include <functional>
#include <memory>

namespace {

// Tests a product list with a category tree by changing its description and then acting as the
// user would: double clicks, tree selections, delete and move commands. The probe view applies the
// test's changes over its own defaults and records every command it receives before passing it on.
// The fixture fills two categories, and Open builds a fresh view each time, so nothing recorded
// carries over from one case to the next. Later tests break the table or the query after the first
// load, to see what the grid shows when reading fails.
class ProbeView : public CRecordListView
{
public:
    using Description = CRecordListView::Description;
    explicit ProbeView(std::function<void(Description&)> describe)
    {
        m_desc.table = "ProductData";
        m_desc.columns = { { "KeyId", "编号" }, { "Name", "产品名称" }, { "ClassPath", "产品分类" } };
        m_desc.widthKey = "ProbeView";
        m_desc.buttons = { { "删除", ID_LIST_DELETE, 50 } };
        m_desc.treeTable = "ProductClass";
        m_desc.treeRoot = "产品分类";
        m_desc.classField = "ProductClass";
        describe(m_desc);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the base class acts, so a command counts even if nothing handles it.
        commands.push_back(LOWORD(wParam));
        return CRecordListView::OnCommand(wParam, lParam);
    }
    using CRecordListView::m_desc;
    std::vector<UINT> commands;
};

} // namespace

class RecordListViewTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec("insert into ProductClass values (1, 0, 'A', '/A'), (2, 0, 'B', '/B')");
        // Category A holds keys 1 and 2 and category B holds key 3, so the row count tells which
        // category is shown.
        Exec("insert into ProductData(KeyId, Name, ProductClass, ClassPath) values (1, 'a1', 1, '/A/'), "
             "(2, 'a2', 1, '/A/'), (3, 'b1', 2, '/B/')");
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 500), nullptr, 0));
    }
    void TearDown() override
    {
        // The view is destroyed before the frame it lives in; the deferred deletes follow while
        // the database fixture still exists.
        m_view.reset();
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    ProbeView& Open(std::function<void(ProbeView::Description&)> describe = [](auto&) {})
    {
        // Replaces and destroys an earlier view, so a test may call Open repeatedly; references to
        // the old view or its grid are invalid afterwards.
        m_view = std::make_unique<ProbeView>(std::move(describe));
        m_view->m_pConnection = &m_db;
        // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions
        // returning void.
        EXPECT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
        return *m_view;
    }
    void DoubleClickGrid()
    {
        const UINT id = m_view->m_desc.gridId;
        // Builds the notification a grid sends to its parent, with the described id, so the view's
        // own handler is tested without real mouse input.
        NMHDR hdr { m_view->GetGrid().GetSafeHwnd(), id, NM_DBLCLK };
        m_view->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
        // Lets a command that was posted, not sent, arrive before the test looks.
        QApplication::processEvents();
    }

    CWnd m_frame;
    std::unique_ptr<ProbeView> m_view;
};

TEST_F(RecordListViewTest, ADoubleClickSendsTheDescribedCommand)
{
    struct Case
    {
        UINT command;
        // A command of 0 switches the double click off: nothing at all is sent.
        std::vector<UINT> sent;
    } cases[] = {
        { CRecordListView::ID_LIST_EDIT, { CRecordListView::ID_LIST_EDIT } }, // the default
        { 32772, { 32772 } },
        { 0, {} },
    };
    for (const Case& c : cases) {
        Open([&](auto& d) {
            // The default case leaves the field alone, so the skeleton's own value is what gets
            // tested.
            if (c.command != CRecordListView::ID_LIST_EDIT)
                d.dblClickCommand = c.command;
        });
        DoubleClickGrid();
        EXPECT_EQ(m_view->commands, c.sent) << c.command;
    }
}

TEST_F(RecordListViewTest, TheTreeTakesTheDescribedIdAndStyleAndStillFilters)
{
    Open();
    EXPECT_EQ(m_view->GetTree().GetDlgCtrlID(), int(CRecordListView::IDC_CLASS_TREE));
    EXPECT_FALSE(m_view->GetTree().GetStyle() & TVS_SHOWSELALWAYS);

    Open([](auto& d) {
        d.treeId = 8001;
        // Adds to the default style; a plain assignment would drop TVS_HASLINES, which is checked
        // below.
        d.treeStyle |= WS_BORDER | TVS_SHOWSELALWAYS;
    });
    CClassTreeCtrl& tree = m_view->GetTree();
    EXPECT_EQ(tree.GetDlgCtrlID(), 8001);
    EXPECT_TRUE(tree.GetStyle() & TVS_SHOWSELALWAYS);
    EXPECT_TRUE(tree.GetStyle() & TVS_HASLINES);
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 0), "1"); // the first category, A
    // The first child of the root is A, so its next sibling is B.
    HTREEITEM b = tree.GetNextSiblingItem(tree.GetChildItem(tree.GetRootItem()));
    tree.SelectItem(b);
    // The header and the one product of category B.
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 2);
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 1), "b1");
}

TEST_F(RecordListViewTest, DeleteAndMoveSpeakTheDescribedTexts)
{
    struct Case
    {
        // Null leaves the description untouched, so that case shows the default texts.
        const char* question;
        const char* title;
        std::string askedQuestion;
        std::string shownTitle;
    } cases[] = {
        { nullptr, nullptr, "确定要删除选择的信息吗?", "分类" }, // the defaults
        { "确定要删除选择的职员信息吗?", "选择分类", "确定要删除选择的职员信息吗?", "选择分类" },
    };
    for (const Case& c : cases) {
        Open([&](auto& d) {
            if (c.question)
                d.deleteQuestion = c.question;
            if (c.title)
                d.moveTitle = c.title;
        });
        m_view->GetGrid().SetSelectedRange(1, 1, 1, 2);
        m_messages.clear();
        // Refusing the delete keeps the row and its selection, which the move below needs.
        m_answers = { IDCANCEL };
        m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
        EXPECT_EQ(m_messages, std::vector<std::string> { c.askedQuestion });
        std::string title;
        m_hooks->modalDialog = [&](CDialog& dlg) {
            title = dlg.GetWindowText();
            return IDCANCEL;
        };
        m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_MOVE, 0);
        EXPECT_EQ(title, c.shownTitle);
        // The hook refers to the title of this pass, which ends here, so it must not outlive it.
        m_hooks->modalDialog = nullptr;
    }
    // Both commands were cancelled, so all three products remain.
    EXPECT_EQ(Column("select count(*) from ProductData"), "3");
}

TEST_F(RecordListViewTest, AFailedLoadIsShownAndLeavesNoRowsBehind)
{
    Open();
    ASSERT_EQ(m_view->GetGrid().GetRowCount(), 3); // category A
    // The rows of A are already in the grid; from here on, reading the table fails.
    Exec("alter table ProductData rename to ProductGone");
    HTREEITEM b = m_view->GetTree().GetNextSiblingItem(
        m_view->GetTree().GetChildItem(m_view->GetTree().GetRootItem()));
    m_view->GetTree().SelectItem(b);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "ProductData")) << m_messages[0];
    // Only the header is left. The rows of A must not stay under the newly selected B.
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 1);
}

TEST_F(RecordListViewTest, TheReloadAfterADeleteShowsItsFailure)
{
    Open();
    // The page's statement fails from now on; the delete itself still succeeds.
    m_view->GetQuery().AddCondition("NoSuchColumn=1");
    m_view->GetGrid().SetSelectedRange(1, 1, 1, 2);
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
    // The question comes first, then the error of the reload. No third message reports the delete,
    // which went through.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "确定要删除选择的信息吗?");
    EXPECT_TRUE(OnlyInTrace(m_messages[1], "NoSuchColumn")) << m_messages[1];
    // The grid is empty although keys 2 and 3 still exist: a failed reload shows no old rows.
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 1);
    EXPECT_EQ(Column("select KeyId from ProductData order by KeyId"), "2;3");
}

TEST_F(RecordListViewTest, AButtonMayNameItsOwnPictureFile)
{
    std::filesystem::create_directories(m_dir.File("images"));
    // An unusual size, so the button's picture can be recognised by its dimensions.
    QImage picture(12, 9, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(m_dir.File("images/probe.bmp"))));
    ProbeView& view = Open([](ProbeView::Description& d) {
        // One button without a file, one with its own, and one whose file does not exist.
        d.buttons = { { "默认", 1, 50 }, { "自己的", 2, 50, 0, "images\\probe.bmp" }, { "没有", 3, 50, 0, "images\\none.gif" } };
    });
    CWnd* toolbar = view.GetDlgItem(0); // the toolbar host
    ASSERT_NE(toolbar, nullptr);
    auto find = [&](int id) { return static_cast<CImageButton*>(toolbar->GetDlgItem(id)); };
    ASSERT_NE(find(1), nullptr);
    EXPECT_TRUE(find(1)->HasImage()); // the program's toolbar picture
    EXPECT_EQ(find(2)->ImageFor(FALSE).size(), QSize(12, 9));
    // A named file that is missing leaves the button without a picture; it does not fall back to
    // the toolbar picture.
    EXPECT_FALSE(find(3)->HasImage());
}
