// The office-supplies catalogue on a real database and real widgets: the category tree and
// its menu, adding, editing, deleting, moving and reloading items, and a picture of it.
#include "plugins/appliance/ApplianceListView.h"

#include "plugins/appliance/ApplianceEditDlg.h"
#include "shared/lists/ClassSelectDlg.h"
#include "tests/plugins/appliance/CatalogueTest.h"

#include <QImage>

#include <cstdlib>
#include <memory>

namespace {
using V = CApplianceListView;
using D = CApplianceEditDlg;
} // namespace

// Creates the catalogue view in the frame window and works it through the messages a user's
// actions would send: WM_COMMAND for buttons, WM_NOTIFY for a double click, and hooks for the menu
// and the dialogs. Fill must run before Open where rows are wanted at the start, because the view
// loads its tree and first page while it is being created. Tests then compare three things that
// have to agree: the grid rows, the tree items and the tables. An item stores its category twice,
// as an id and as a path, so moves and renames are checked on the path and the branch it selects.
class ApplianceListViewTest : public CatalogueTest
{
protected:
    // The view is a child of m_frame, so it is destroyed before the base class destroys the frame.
    void TearDown() override
    {
        m_view.reset();
        CatalogueTest::TearDown();
    }
    // Categories A > B and "50%_" beside A; items in each.
    void Fill()
    {
        // The names are chosen to catch an unescaped LIKE: the pattern '/50%_/%' would also match
        // '/50xy/', with % taking x and _ taking y, and item 4 would appear under "50%_".
        Exec("insert into ApplianceClass values (1, 0, 'A', '/A/'), (2, 1, 'B', '/A/B/'), (3, 0, '50%_', "
             "'/50%_/'), "
             "(4, 0, '50xy', '/50xy/')");
        Exec("insert into Appliance(KeyId, Name, Provider, Claimer, ApplianceClass, ClassPath) values "
             "(1, '打印机', '惠明', '张三', 1, '/A/'), (2, '硒鼓', '惠明', '李四', 2, '/A/B/'), "
             "(3, '订书机', '得力', '王五', 3, '/50%_/'), (4, '白板', '得力', '', 4, '/50xy/')");
    }
    V& Open()
    {
        m_view = std::make_unique<V>();
        // The connection is set before Create, since the view already queries the database while
        // it is being created.
        m_view->m_pConnection = &m_db;
        EXPECT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 560), &m_frame, 100));
        return *m_view;
    }
    // Hides the static helper of the same name in the base class, hence the qualified call.
    std::string Keys() { return CatalogueTest::Keys(m_view->GetGrid()); }
    HTREEITEM Item(const std::string& text) { return FindItem(m_view->GetTree(), text); }
    void Select(const std::string& text) { m_view->GetTree().SelectItem(Item(text)); }
    void Command(UINT id)
    {
        // SendMessage returns after the handler has run, modal dialogs included. The event loop
        // pass that follows handles what the handler left posted.
        m_view->SendMessage(WM_COMMAND, id, 0);
        QApplication::processEvents();
    }
    // Chooses a command of the category menu under 用品分类.
    void ClassMenu(UINT choice)
    {
        // The hook takes the place of the user at the popup: it records the flags and item texts,
        // then returns the chosen command. The hook has to be set before the command is sent,
        // because the menu opens inside it.
        m_hooks->popupMenu = [this, choice](const win::PopupMenuRequest& r) {
            m_menuFlags = r.flags;
            for (UINT i = 0; i < r.menu->GetMenuItemCount(); ++i) {
                std::string text;
                r.menu->GetMenuString(i, text, MF_BYPOSITION);
                // Texts are appended and m_menu is not emptied here, so its content is exact after
                // the first call in a test and grows with later ones.
                m_menu.push_back(text);
            }
            return choice;
        };
        Command(V::ID_CLASS_MENU);
    }

    std::unique_ptr<V> m_view;
    std::vector<std::string> m_menu;
    UINT m_menuFlags = 0;
};

TEST_F(ApplianceListViewTest, AnEmptyCatalogueAddsItsFirstCategoryUnderTheRoot)
{
    Open();
    CClassTreeCtrl& tree = m_view->GetTree();
    EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), "用品分类");
    EXPECT_EQ(tree.GetDlgCtrlID(), int(V::IDC_TREE));
    EXPECT_TRUE(tree.GetStyle() & TVS_SHOWSELALWAYS);
    // Row 0 holds the headings, so a count of 1 means that there are no records.
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 1);
    EXPECT_EQ(m_view->GetGrid().GetItemText(0, 1), "用品名称");

    // 添加 without a category does nothing at all.
    bool shown = false;
    // The flag tells a dialog that was opened and cancelled from one that was not opened.
    m_hooks->modalDialog = [&](CDialog&) {
        shown = true;
        return IDCANCEL;
    };
    Command(V::ID_ADD);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(m_messages.empty());

    // In the category dialog, 6001 is the edit for the name.
    m_hooks->modalDialog = TypeAndOk({ { 6001, "办公设备" } });
    ClassMenu(V::ID_ADD_CLASS);
    EXPECT_EQ(m_menu, (std::vector<std::string> { "添加分类", "修改分类名称", "删除分类" }));
    // Both flags must be set, as the view needs the choice returned to it and not sent as a
    // command. Other flags are masked out and may vary.
    EXPECT_EQ(m_menuFlags & (TPM_RETURNCMD | TPM_NONOTIFY), UINT(TPM_RETURNCMD | TPM_NONOTIFY));
    EXPECT_NE(Item("办公设备"), nullptr);
    // ParentId 0 marks a category directly under the root. The root itself is a tree item without
    // a row of its own.
    EXPECT_EQ(
        Column("select ParentId||'|'||Name||'|'||ClassPath from ApplianceClass"), "0|办公设备|/办公设备");
}

TEST_F(ApplianceListViewTest, ACategoryShowsItsBranchTakingNamesLiterally)
{
    Fill();
    Open();
    EXPECT_EQ(Keys(), "1;2"); // the first category, selected at start
    // A is listed last so that it is selected again after the root, showing that the page narrows
    // as well as widens.
    struct Case
    {
        const char* item;
        const char* keys;
    } cases[] = { { "B", "2" }, { "50%_", "3" }, { "50xy", "4" }, { "用品分类", "1;2;3;4" }, { "A", "1;2" } };
    for (const Case& c : cases) {
        Select(c.item);
        EXPECT_EQ(Keys(), c.keys) << c.item;
    }
}

TEST_F(ApplianceListViewTest, AddFilesTheItemUnderTheSelectedCategory)
{
    Fill();
    Open();
    Select("B");
    std::string path;
    // The path is read before typing, to show that the view handed the selected category to the
    // dialog.
    m_hooks->modalDialog = [&](CDialog& dlg) {
        path = dlg.GetDlgItemText(D::IDC_CLASSPATH);
        dlg.SetDlgItemText(D::IDC_NAME, "碎纸机");
        dlg.SetDlgItemText(D::IDC_CLAIMER, "赵六");
        Click(dlg, IDOK);
        return IDCANCEL;
    };
    Command(V::ID_ADD);
    EXPECT_EQ(path, "/A/B/");
    // The largest key was 4, so the new item is 5. It is placed above the existing row and not in
    // key order.
    EXPECT_EQ(Keys(), "5;2");
    CGridCtrl& grid = m_view->GetGrid();
    EXPECT_EQ(grid.GetItemText(1, 1), "碎纸机");
    EXPECT_EQ(grid.GetItemText(1, 5), "赵六");
    EXPECT_EQ(grid.GetItemText(1, 6), "/A/B/");
    EXPECT_EQ(Column("select ApplianceClass||'|'||ClassPath||'|'||Claimer from Appliance where KeyId=5"),
        "2|/A/B/|赵六");

    m_messages.clear();
    // With the root selected the add is refused with a message, unlike in an empty catalogue,
    // where it stays silent.
    Select("用品分类");
    Command(V::ID_ADD);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择分类!" });
}

TEST_F(ApplianceListViewTest, EditByButtonOrDoubleClickRefreshesTheRow)
{
    Fill();
    Open();
    SelectRows(m_view->GetGrid(), 2, 2); // item 2
    std::vector<std::string> keys;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        keys.push_back(dlg.GetDlgItemText(D::IDC_KEYID));
        // The key is pushed first, so the size is 1 during the first opening and 2 during the
        // second; each save thus writes a different name.
        dlg.SetDlgItemText(D::IDC_NAME, keys.size() == 1 ? "激光硒鼓" : "彩色硒鼓");
        Click(dlg, IDOK);
        return IDCANCEL;
    };
    Command(V::ID_EDIT);
    EXPECT_EQ(m_view->GetGrid().GetItemText(2, 1), "激光硒鼓");

    // The fields are the sending window, its control id and the notification code. The view
    // receives this as if the grid had reported a double click.
    NMHDR hdr { m_view->GetGrid().GetSafeHwnd(), V::IDC_GRID, NM_DBLCLK };
    m_view->SendMessage(WM_NOTIFY, V::IDC_GRID, reinterpret_cast<LPARAM>(&hdr));
    QApplication::processEvents();
    EXPECT_EQ(keys, (std::vector<std::string> { "2", "2" }));
    EXPECT_EQ(m_view->GetGrid().GetItemText(2, 1), "彩色硒鼓");
    // The item was edited from the page of A but belongs to B, so its path has to stay /A/B/.
    EXPECT_EQ(Column("select Name||'|'||ClassPath from Appliance where KeyId=2"), "彩色硒鼓|/A/B/");

    // With no row selected there is nothing to edit, and the view must ask for a selection before
    // opening a dialog.
    m_view->GetGrid().ResetSelectedRange();
    m_messages.clear();
    Command(V::ID_EDIT);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要修改的信息!" });
}

TEST_F(ApplianceListViewTest, DeleteAsksThenRemovesTheSelectedItems)
{
    Fill();
    Open();
    Command(V::ID_DELETE);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要删除的信息" });

    SelectRows(m_view->GetGrid(), 1, 2);
    m_messages.clear();
    // Queues a single cancel for the confirmation. The second delete below has no answer queued,
    // and its question is taken as agreed.
    m_answers = { IDCANCEL };
    Command(V::ID_DELETE);
    EXPECT_EQ(m_messages, std::vector<std::string> { "确定要删除选择的职员信息吗?" });
    EXPECT_EQ(Keys(), "1;2");

    SelectRows(m_view->GetGrid(), 1, 1);
    Command(V::ID_DELETE);
    EXPECT_EQ(Keys(), "2");
    // Items 3 and 4 are on other pages. Reading the whole table shows that the delete was limited
    // to the selected key.
    EXPECT_EQ(Column("select KeyId from Appliance"), "2;3;4");
}

TEST_F(ApplianceListViewTest, MoveFilesTheItemsUnderTheChosenCategory)
{
    Fill();
    Open();
    Command(V::ID_CHANGE_CLASS);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要变更分类的用品" });

    SelectRows(m_view->GetGrid(), 1, 2); // items 1 and 2 of A
    std::string title;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        // A cast to a reference throws if another dialog was opened, so the test fails here and
        // not on a wrong tree.
        auto& chooser = dynamic_cast<CClassSelectDlg&>(dlg);
        title = chooser.GetWindowText();
        chooser.m_Tree.SelectItem(FindItem(chooser.m_Tree, "50xy"));
        chooser.OnOK();
        return IDCANCEL;
    };
    Command(V::ID_CHANGE_CLASS);
    EXPECT_EQ(title, "选择分类");
    // Item 2 came from the sub-category B. It gets the path of the target itself, with no trace of
    // /A/B/.
    EXPECT_EQ(Column("select KeyId||'|'||ApplianceClass||'|'||ClassPath from Appliance where KeyId < 3 order by KeyId"),
        "1|4|/50xy/;2|4|/50xy/");
    EXPECT_EQ(Keys(), ""); // category A's page again
}

TEST_F(ApplianceListViewTest, MovedItemsTakeTheNameAnotherDeskGaveTheCategoryMeanwhile)
{
    Fill();
    Open();
    SelectRows(m_view->GetGrid(), 1, 2); // items 1 and 2 of A
    // The order matters: the target is picked while the chooser still shows its old name, then the
    // category is renamed in the database, then OK is pressed. A move that used the path from the
    // chooser's tree would file the items under /50xy/, which no longer exists.
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto& chooser = dynamic_cast<CClassSelectDlg&>(dlg);
        chooser.m_Tree.SelectItem(FindItem(chooser.m_Tree, "50xy"));
        // 乗 is 0x81 0x5C in GBK: its trail byte is "\".
        Exec("update ApplianceClass set Name='乗''%', ClassPath='/乗''%/' where KeyId=4");
        Exec("update Appliance set ClassPath='/乗''%/' where ApplianceClass=4");
        chooser.OnOK();
        return IDCANCEL;
    };
    Command(V::ID_CHANGE_CLASS);
    EXPECT_TRUE(m_messages.empty());
    // Item 4 was there already, and the moved items must match its path exactly, including the
    // apostrophe, the percent sign and the character ending in a backslash byte.
    EXPECT_EQ(Column("select KeyId||'|'||ApplianceClass||'|'||ClassPath from Appliance where ApplianceClass=4 order by KeyId"),
        "1|4|/乗'%/;2|4|/乗'%/;4|4|/乗'%/");
}

TEST_F(ApplianceListViewTest, RenameCarriesTheNewPathDownTheBranch)
{
    Fill();
    Open();
    Select("A");
    std::string preset;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        preset = dlg.GetDlgItemText(6001);
        dlg.SetDlgItemText(6001, "设备'甲");
        Click(dlg, IDOK);
        return IDCANCEL;
    };
    ClassMenu(V::ID_RENAME_CLASS);
    EXPECT_EQ(preset, "A");
    EXPECT_NE(Item("设备'甲"), nullptr);
    // Just the leading part of a path is replaced: /A/B/ becomes /设备'甲/B/, and the sub-category
    // keeps its own name.
    EXPECT_EQ(Column("select ClassPath from ApplianceClass where KeyId < 3 order by KeyId"),
        "/设备'甲/;/设备'甲/B/");
    // Items carry their own copy of the path, so a rename has to update them too, or they would
    // drop out of the branch.
    EXPECT_EQ(
        Column("select ClassPath from Appliance where KeyId < 3 order by KeyId"), "/设备'甲/;/设备'甲/B/");
    Select("设备'甲");
    EXPECT_EQ(Keys(), "1;2"); // the sub-category's item stays in the branch
}

TEST_F(ApplianceListViewTest, DeletingACategoryRefusesInOrder)
{
    Fill();
    // This category has neither children nor items, so it is the one that can get as far as the
    // question.
    Exec("insert into ApplianceClass values (9, 0, '空', '/空/')");
    Open();
    // A has both a sub-category and an item, so its message shows that children are checked before
    // items. B has an item alone and reaches the second check.
    struct Case
    {
        const char* item;
        std::vector<std::string> messages;
    } cases[] = {
        { "用品分类", { "请选择分类!" } },
        { "A", { "目录非空，请先删除子目录" } },
        { "B", { "目录非空，请先删除用户资料" } },
        { "空", { "确定要删除选择的分类信息吗?" } },
    };
    for (const Case& c : cases) {
        Select(c.item);
        m_messages.clear();
        ClassMenu(V::ID_DELETE_CLASS);
        EXPECT_EQ(m_messages, c.messages) << c.item;
    }
    EXPECT_EQ(Item("空"), nullptr);
    EXPECT_EQ(Column("select count(*) from ApplianceClass where KeyId=9"), "0");
}

TEST_F(ApplianceListViewTest, FindReloadsThePageWithoutAsking)
{
    Fill();
    Open();
    bool shown = false;
    m_hooks->modalDialog = [&](CDialog&) {
        shown = true;
        return IDCANCEL;
    };
    // Both changes go straight to the table, so the view can learn of them just by querying again.
    Exec("insert into Appliance(KeyId, Name, ApplianceClass, ClassPath) values (7, '投影仪', 2, '/A/B/')");
    Exec("delete from Appliance where KeyId=1");
    Command(V::ID_RELOAD);
    // Item 7 belongs to B but shows on the page of A, so the reload keeps the selected category
    // and its whole branch.
    EXPECT_EQ(Keys(), "2;7");
    EXPECT_FALSE(shown);
    EXPECT_TRUE(m_messages.empty());

    // A failed load says so and leaves no rows of the page before it.
    Exec("alter table Appliance rename to ApplianceGone");
    // The table now has another name, so the query fails while the grid still holds rows 2 and 7.
    Command(V::ID_RELOAD);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(Keys(), "");
}

TEST_F(ApplianceListViewTest, Picture)
{
    Fill();
    Open();
    m_frame.ShowWindow(SW_SHOW);
    m_view->GetTree().Expand(Item("A"), TVE_EXPAND);
    QApplication::processEvents();
    const QImage shot = m_view->GetSafeHwnd()->grab().toImage();
    // The pixel below is at a fixed place, 10 above the bottom edge of a view 560 high, so the
    // size is asserted first.
    ASSERT_EQ(shot.size(), QSize(900, 560));
    // The status band runs along the bottom in its own colour.
    EXPECT_EQ(shot.pixel(600, 550), qRgb(9, 81, 144));
    if (const char* out = std::getenv("BRINDO_SHOTS"))
        shot.save(QString::fromLocal8Bit(out) + "/appliance_catalogue.png");
}
