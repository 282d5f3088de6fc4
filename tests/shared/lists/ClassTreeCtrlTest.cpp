// The category tree on a real category table: building, item paths, adding and deleting
// categories, a failed key query, and a damaged table whose parents form a loop.
#include "shared/lists/ClassTreeCtrl.h"
#include "tests/support/DatabaseTest.h"

namespace {

// Gives each test a tree control inside a host window, pointed at the category table. The tree is
// not built here, so that a test can insert its rows before it calls BuildTree.
class ClassTreeTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "tree", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300), nullptr, 0));
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                  CRect(0, 0, 280, 280), &m_host, 6001));
        m_tree.m_pConnection = &m_db;
        m_tree.m_strTable = "CustomerClass";
        m_tree.m_strRootText = "客户分类";
    }
    // GetItemPath reports 1 even for an item that has no path; what tells such an item apart is
    // the empty string.
    std::string Path(HTREEITEM item)
    {
        std::string path;
        EXPECT_EQ(m_tree.GetItemPath(item, path), 1);
        return path;
    }
    // The child with the number n, counted from 0 in display order. It is null when there are too
    // few children, which the loop test uses to show that no second child exists.
    HTREEITEM Child(HTREEITEM parent, int n)
    {
        HTREEITEM item = m_tree.GetChildItem(parent);
        while (item && n-- > 0)
            item = m_tree.GetNextSiblingItem(item);
        return item;
    }

    // Declared before the tree, so it is destroyed after it: the child control goes before its
    // parent window.
    CWnd m_host;
    CClassTreeCtrl m_tree;
};

} // namespace

TEST_F(ClassTreeTest, AnEmptyTableShowsTheRootAloneAndAddsNumberFromOne)
{
    EXPECT_EQ(m_tree.m_strRootText, "客户分类");
    // Has neither a window nor a table name, which BuildTree must answer with 0 instead of
    // failing.
    CClassTreeCtrl fresh;
    EXPECT_EQ(fresh.m_strRootText, "/");
    EXPECT_EQ(fresh.BuildTree(), 0) << "no table name";

    ASSERT_EQ(m_tree.BuildTree(), 1);
    HTREEITEM root = m_tree.GetRootItem();
    ASSERT_EQ(root, m_tree.m_hRootItem);
    EXPECT_EQ(m_tree.GetItemText(root), "客户分类");
    EXPECT_EQ(m_tree.GetChildItem(root), nullptr);
    EXPECT_EQ(Path(root), "/");
    // No item and the TVI_ROOT placeholder give an empty path, unlike the real root item, whose
    // path is "/".
    EXPECT_EQ(Path(nullptr), "");
    EXPECT_EQ(Path(TVI_ROOT), "");

    HTREEITEM a = m_tree.AddClass(root, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m_tree.GetItemData(a), 1u);
    // The stored ClassPath has no closing slash, "/A", while GetItemPath returns "/A/" for the
    // same category.
    EXPECT_EQ(Column("select ParentId || ':' || Name || ':' || ClassPath from CustomerClass"), "0:A:/A");
    EXPECT_EQ(Path(a), "/A/");
    HTREEITEM b = m_tree.AddClass(a, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Column("select KeyId || ':' || ParentId || ':' || ClassPath from CustomerClass where Name='B'"),
              "2:1:/A/B");
    EXPECT_EQ(Path(b), "/A/B/");
    // The same name is allowed under another parent. This B gets key 3 and O'Neil below it key 4,
    // which the checks further down rely on.
    HTREEITEM b2 = m_tree.AddClass(root, "B");
    HTREEITEM quoted = m_tree.AddClass(b2, "O'Neil");
    ASSERT_TRUE(b2 && quoted);
    EXPECT_EQ(Path(quoted), "/B/O'Neil/");
    EXPECT_EQ(Column("select ClassPath from CustomerClass where KeyId=4"), "/B/O'Neil");

    // Rebuilt from the table alone, in key order.
    ASSERT_EQ(m_tree.BuildTree(), 1);
    root = m_tree.GetRootItem();
    EXPECT_EQ(m_tree.GetItemText(Child(root, 0)), "A");
    EXPECT_EQ(m_tree.GetItemText(Child(Child(root, 0), 0)), "B");
    EXPECT_EQ(m_tree.GetItemData(Child(root, 1)), 3u);
    EXPECT_EQ(Path(Child(Child(root, 1), 0)), "/B/O'Neil/");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ClassTreeTest, DeleteTakesTheBranchInOneTransaction)
{
    // A branch three levels deep: deleting A must also take A11, which is not a direct child of A.
    Exec("insert into CustomerClass (KeyId, ParentId, Name) values (1, 0, 'A'), (2, 1, 'A1'), (3, 2, 'A11'), "
         "(4, 0, 'B')");
    ASSERT_EQ(m_tree.BuildTree(), 1);
    HTREEITEM a = Child(m_tree.GetRootItem(), 0);
    EXPECT_EQ(m_tree.DeleteClass(a), 1);
    EXPECT_EQ(Column("select KeyId from CustomerClass order by KeyId"), "4");
    EXPECT_EQ(m_tree.GetItemText(Child(m_tree.GetRootItem(), 0)), "B");

    // A failing statement keeps every row and the item.
    Exec("insert into CustomerClass (KeyId, ParentId, Name) values (5, 4, 'B1')");
    // Only the delete of row 4, the parent, is refused; its child, row 5, could go. Were the two
    // deletes not one transaction, the table would end up with "4" alone.
    RefuseWrites("NoB1", "delete", "CustomerClass", "old.KeyId = 4", "locked");
    ASSERT_EQ(m_tree.BuildTree(), 1);
    HTREEITEM b = Child(m_tree.GetRootItem(), 0);
    // A failed statement gives -1, where a finished delete gave 1 above.
    EXPECT_EQ(m_tree.DeleteClass(b), -1);
    EXPECT_EQ(Column("select KeyId from CustomerClass order by KeyId"), "4;5") << "the child delete is undone";
    EXPECT_EQ(m_tree.GetItemText(Child(m_tree.GetRootItem(), 0)), "B");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "locked"));
}

TEST_F(ClassTreeTest, AFailedKeyQueryAddsNothing)
{
    ASSERT_EQ(m_tree.BuildTree(), 1);
    // Changed after the tree was built, so the root item is there and only the queries meet a
    // table that does not exist.
    m_tree.m_strTable = "MissingClass";
    EXPECT_EQ(m_tree.AddClass(m_tree.GetRootItem(), "A"), nullptr);
    EXPECT_EQ(m_tree.GetChildItem(m_tree.GetRootItem()), nullptr);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_tree.BuildTree(), 1) << "a failed child query still gives the root";
    // One message for the failed AddClass and one more for the rebuild.
    EXPECT_EQ(m_messages.size(), 2u);
}

TEST_F(ClassTreeTest, ASubCategoryOfACategoryAnotherDeskRemovedIsNotAdded)
{
    Exec("insert into CustomerClass values (1, 0, 'A', '/A')");
    ASSERT_EQ(m_tree.BuildTree(), 1);
    HTREEITEM a = Child(m_tree.GetRootItem(), 0);
    ASSERT_NE(a, nullptr);
    // A second connection to the same database removes A while the tree still shows it.
    CDbConnection other;
    ASSERT_EQ(other.Open(m_strConnect), 1) << other.m_strError;
    ASSERT_EQ(other.Execute("delete from CustomerClass where KeyId=1"), 1);
    // The item in the tree is no proof that its row exists: the parent has to be checked in the
    // table.
    EXPECT_EQ(m_tree.AddClass(a, "B"), nullptr);
    EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
    // No B was left behind with a ParentId that points to nothing.
    EXPECT_EQ(Column("select count(*) from CustomerClass"), "0");
}

TEST_F(ClassTreeTest, ADamagedTableWithALoopStillBuilds)
{
    // A row keyed 0 under the root would be the root again, without end; rows that are
    // their own parent or each other's hang off nothing.
    Exec("insert into CustomerClass (KeyId, ParentId, Name) values (0, 0, 'zero'), (1, 0, 'A'), (2, 1, 'B'), "
         "(3, 3, 'self'), (4, 5, 'x'), (5, 4, 'y')");
    ASSERT_EQ(m_tree.BuildTree(), 1);
    // The root, A and B. Of the six rows only 1 and 2 can be reached from the root: 0 is skipped,
    // 3 is its own parent, and 4 and 5 name each other.
    EXPECT_EQ(m_tree.GetCount(), 3u);
    HTREEITEM a = Child(m_tree.GetRootItem(), 0);
    EXPECT_EQ(m_tree.GetItemText(a), "A");
    EXPECT_EQ(Path(Child(a, 0)), "/A/B/");
    EXPECT_EQ(Child(a, 1), nullptr);

    // Loading below a category whose key repeats on its own path stops there.
    HTREEITEM self = m_tree.InsertItem("self", 0, 0, Child(a, 0), TVI_LAST);
    // Puts category 3 into the tree by hand, as it cannot get there by loading. Its only child row
    // is row 3 itself, whose key is already on the path, so LoadChildren adds nothing and still
    // returns 1.
    m_tree.SetItemData(self, 3);
    EXPECT_EQ(m_tree.LoadChildren(self), 1);
    EXPECT_EQ(m_tree.GetChildItem(self), nullptr);
}
