// The customer list on a real database and real widgets: loading by category, adding,
// editing and deleting customers, the category commands, and a picture of the list.
#include "records/CustomerListView.h"

#include "platform/win/Dialog.h"
#include "platform/win/Hooks.h"
#include "shared/lists/ClassSelectDlg.h"
#include "tests/records/GridClicks.h"
#include "tests/support/RecordViewTest.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// Drives the customer list as a user would: tests fill the tables, open the view with a filter and
// a user, pick categories in the tree, select grid rows and send menu commands. Dialogs and
// message boxes that a command brings up are answered by hooks set beforehand, so a hook must be
// in place before the command is sent. Results are then checked twice where it matters, in the
// grid or tree and in the tables. m_view points to the view opened last, and the helpers work on
// it, so Open comes before them.
class CustomerListViewTest : public RecordViewTest
{
protected:
    // Categories A > B, "O'Neil" and "50%_" at the top; customers in each, a provider in A.
    void FillCategories()
    {
        // The names test literal matching. Put into a LIKE pattern unescaped, /50%_/ would also
        // match /50xy/, with % taking the x and _ the y; the quote in O'Neil would break a pasted
        // literal.
        Exec("insert into CustomerClass values (1, 0, 'A', '/A'), (2, 1, 'B', '/A/B'), (3, 0, 'O''Neil', '/O''Neil'), "
             "(4, 0, '50%_', '/50%_'), (5, 0, '50xy', '/50xy')");
        // LastTime rises with the key, so a list sorted by latest change shows the keys in falling
        // order. Customer 6 is the only provider, and customer 7 has a path without a leading
        // slash.
        Exec("insert into CustomerData(KeyId, CustomerName, CustomerClass, ClassPath, LastTime, IsProvider, Phone) values "
             "(1, '华东贸易', 1, '/A/', '2024-01-01 10:00:00', 0, '021-1'), "
             "(2, '江南机电', 2, '/A/B/', '2024-01-02 10:00:00', 0, '021-2'), "
             "(3, '奥尼尔', 3, '/O''Neil/', '2024-01-03 10:00:00', 0, '010-3'), "
             "(4, '百分', 4, '/50%_/', '2024-01-04 10:00:00', 0, '020-4'), "
             "(5, '五十', 5, '/50xy/', '2024-01-05 10:00:00', 0, '020-5'), "
             "(6, '供货商', 1, '/A/', '2024-01-06 10:00:00', 1, '021-6'), "
             "(7, '未分类客户', 0, '未分类/', '2024-01-07 10:00:00', 0, '')");
    }
    CCustomerListView& Open(const std::string& filter = " IsProvider<1 ", const std::string& user = "张三")
    {
        // A further call opens another view and points the helpers at it, which lets one test look
        // through several filters.
        m_view = &OpenView<CCustomerListView>(user, filter);
        return *m_view;
    }
    // The keys of the listed rows from the top down, joined by semicolons; an empty grid gives an
    // empty string.
    std::string Keys() { return GridKeys(m_view->GetGrid()); }
    HTREEITEM FindItem(const std::string& text) { return FindTreeItem(m_view->GetTree(), text); }
    void Select(const std::string& text) { m_view->GetTree().SelectItem(FindItem(text)); }
    // The class name is needed because this overload hides the base class's function of the same
    // name.
    void SelectRows(int first, int last) { RecordViewTest::SelectRows(m_view->GetGrid(), first, last); }
    // Sends the command straight to the view, as a menu choice would, so no menu has to be opened.
    void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }

    CCustomerListView* m_view = nullptr;
};

TEST_F(CustomerListViewTest, OpensOnTheFirstCategoryWithItsBranch)
{
    FillCategories();
    Open();
    EXPECT_EQ(m_view->GetTree().GetItemText(m_view->GetTree().GetRootItem()), "客户分类");
    EXPECT_EQ(Keys(), "2;1"); // most recently changed first; the provider stays out
    EXPECT_EQ(m_view->GetGrid().GetItemText(0, 1), "客户名称");
}

TEST_F(CustomerListViewTest, AnEmptyCategoryTableLeavesTheGridEmpty)
{
    // The path looks like a category's, but with no category in the table nothing is there to
    // select it.
    Exec("insert into CustomerData(KeyId, CustomerName, ClassPath) values (1, 'a', '/A/')");
    Open();
    // The one remaining row is the heading, which is why data rows count from 1.
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 1);
    EXPECT_EQ(m_view->GetTree().GetChildItem(m_view->GetTree().GetRootItem()), nullptr);
}

TEST_F(CustomerListViewTest, TheTreeSelectsByPathPrefixTakingNamesLiterally)
{
    FillCategories();
    Open();
    // The top item lists 5 to 1 only: 6 is a provider, and the path of 7 does not begin with a
    // slash. A includes B's customer, since /A/B/ begins with /A/.
    struct Case
    {
        const char* item;
        const char* keys;
    } cases[] = {
        { "客户分类", "5;4;3;2;1" }, { "B", "2" }, { "O'Neil", "3" }, { "50%_", "4" }, { "A", "2;1" },
    };
    for (const Case& c : cases) {
        Select(c.item);
        EXPECT_EQ(Keys(), c.keys) << c.item;
    }
    // The provider list sees only providers.
    Open(" IsProvider=1 ", "");
    // The view opens on A, where customer 6 is the provider; 1 and 2 share the branch but fail the
    // filter.
    EXPECT_EQ(Keys(), "6");
}

TEST_F(CustomerListViewTest, AddingNeedsACategoryAndPutsTheNewRowOnTop)
{
    FillCategories();
    Open();
    bool dialogShown = false;
    m_hooks->modalDialog = [&](CDialog&) {
        dialogShown = true;
        return IDCANCEL;
    };
    // The top item stands for the whole tree and is no category, so there is nowhere to file a new
    // customer.
    Select("客户分类");
    Command(CRecordListView::ID_LIST_ADD);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择分类!" });
    EXPECT_FALSE(dialogShown);

    Select("B");
    std::string handler;
    // Clicking OK ends the dialog with its own result; the IDCANCEL returned here would count only
    // if the dialog were still open. The hooks below work the same way.
    m_hooks->modalDialog = [&](CDialog& dlg) {
        handler = dlg.GetDlgItemText(1001);
        dlg.GetDlgItem(1012)->SetWindowText("新客户");
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    Command(CRecordListView::ID_LIST_ADD);
    EXPECT_EQ(handler, "张三");
    // The new key is 7 + 1 = 8, and its row goes above customer 2.
    EXPECT_EQ(Keys(), "8;2");
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 1), "新客户");
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 3), "张三");
    // Class and path come from the selected category and the handler from the view's user, none of
    // them typed.
    EXPECT_EQ(Column("select CustomerClass||'|'||ClassPath||'|'||Handler from CustomerData where KeyId=8"),
              "2|/A/B/|张三");
}

TEST_F(CustomerListViewTest, ARecordAddedToAListStaysInItAfterReload)
{
    FillCategories();
    struct Case
    {
        const char* filter;
        // A new record must satisfy the filter it was added under, so the dialog opens with the
        // matching box ticked.
        bool reseller; // the boxes as the dialog opens
        bool provider;
    } cases[] = {
        { " IsProvider<1 ", false, false },
        { " (IsReseller=1 or Category='代理商')", true, false },
        { " IsProvider=1 ", false, true },
    };
    int name = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Open(c.filter, "");
        Select("A");
        // A new name for each round, since records from earlier rounds stay in the table and could
        // be taken for this one.
        const std::string added = "新记录" + std::to_string(++name);
        bool reseller = false, provider = false;
        m_hooks->modalDialog = [&](CDialog& dlg) {
            // The boxes are read before OK, as they were preset and not as saved.
            reseller = dlg.IsDlgButtonChecked(1033) != 0;
            provider = dlg.IsDlgButtonChecked(1034) != 0;
            dlg.GetDlgItem(1012)->SetWindowText(added);
            QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
            return IDCANCEL;
        };
        Command(CRecordListView::ID_LIST_ADD);
        EXPECT_EQ(reseller, c.reseller);
        EXPECT_EQ(provider, c.provider);
        // Going to B and back makes the view read A from the database again; a row merely put into
        // the grid after adding would not survive this.
        Select("B");
        Select("A");
        bool listed = false;
        // Starts below the heading and takes the row wherever the sort order puts it.
        for (int row = 1; row < m_view->GetGrid().GetRowCount(); ++row)
            listed = listed || m_view->GetGrid().GetItemText(row, 1) == added;
        EXPECT_TRUE(listed) << "after the reload";
    }
    // Unticked by the user, the record is saved without the flag.
    Open(" IsProvider=1 ", "");
    Select("A");
    m_hooks->modalDialog = [&](CDialog& dlg) {
        // The preset is only a suggestion: unticking it saves 0, even though the new record then
        // falls outside this list's filter.
        dlg.CheckDlgButton(1034, 0);
        dlg.GetDlgItem(1012)->SetWindowText("直接客户甲");
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    Command(CRecordListView::ID_LIST_ADD);
    EXPECT_EQ(Column("select IsProvider from CustomerData where CustomerName='直接客户甲'"), "0");
}

TEST_F(CustomerListViewTest, EditRefreshesTheRowAndADoubleClickEdits)
{
    FillCategories();
    Open();
    // The list reads 2;1, so row 2 holds customer 1.
    gridclicks::Click(m_view->GetGrid(), 2); // customer 1, its card below
    std::string key;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        key = dlg.GetDlgItemText(1005);
        dlg.GetDlgItem(1012)->SetWindowText("华东贸易公司");
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    Command(CRecordListView::ID_LIST_EDIT);
    EXPECT_EQ(key, "1");
    EXPECT_EQ(m_view->GetGrid().GetItemText(2, 1), "华东贸易公司");
    EXPECT_EQ(Column("select CustomerName from CustomerData where KeyId=1"), "华东贸易公司");
    // The card shows the customer as saved, not as it was before the edit.
    EXPECT_EQ(m_view->GetTabView().GetAbstractPage().GetGrid().GetItemText(1, 1), "华东贸易公司    编号:1");

    // Emptied so that the next check can be met only by a dialog opened through the double click.
    key.clear();
    // Imitates the notification the grid sends to its parent. The sender's window, its id and the
    // code are what the view gets to go by.
    NMHDR hdr { m_view->GetGrid().GetSafeHwnd(), CCustomerListView::IDC_GRID, NM_DBLCLK };
    m_view->SendMessage(WM_NOTIFY, CCustomerListView::IDC_GRID, reinterpret_cast<LPARAM>(&hdr));
    // Lets anything the double click has queued run before the key is checked.
    QApplication::processEvents();
    EXPECT_EQ(key, "1");

    // With no row selected the command must ask for one instead of opening the dialog.
    m_view->GetGrid().ResetSelectedRange();
    m_messages.clear();
    Command(CRecordListView::ID_LIST_EDIT);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要修改的信息!" });
}

TEST_F(CustomerListViewTest, DeleteRemovesCustomersWithTheirRecordsAndAsksOnFailure)
{
    FillCategories();
    Exec("insert into ContactData(CustomerId) values (3), (4), (5)");
    // Only customer 4 is refused, so the rows around it show what happens before and after a
    // failure.
    RefuseWrites("refuse", "delete", "CustomerData", "old.KeyId=4", "customer 4 is locked");
    // Both rounds share one database, so the second starts from what the first left: 5;4;2;1.
    for (int answer : { IDNO, IDYES }) {
        Open();
        Select("客户分类"); // 5;4;3;2;1
        SelectRows(1, 3);
        m_messages.clear();
        // The first answer confirms the deletion, the second says whether to go on after customer
        // 4 fails.
        m_answers = { IDOK, answer };
        Command(CRecordListView::ID_LIST_DELETE);
        ASSERT_EQ(m_messages.size(), 2u);
        EXPECT_EQ(m_messages[0], "确定要删除选择的信息吗?");
        EXPECT_TRUE(OnlyInTrace(m_messages[1], "customer 4 is locked"));
        // Bottom-up: the bottom row goes first, 4 fails, the top row goes only on Yes; the
        // page is reloaded. No: 3 goes, 5 stays. Then Yes over 5;4;2: 2 and 5 go.
        EXPECT_EQ(Keys(), answer == IDYES ? "4;1" : "5;4;2;1");
        // A contact goes with its customer: the first round removes that of 3, the second that of
        // 5. The contact of 4 stays, as its customer could not be deleted.
        EXPECT_EQ(Column("select CustomerId from ContactData order by CustomerId"), answer == IDYES ? "4" : "4;5");
    }
    m_view->GetGrid().ResetSelectedRange();
    m_messages.clear();
    Command(CRecordListView::ID_LIST_DELETE);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要删除的信息" });
}

TEST_F(CustomerListViewTest, CategoryDeleteRefusesInOrder)
{
    FillCategories();
    Exec("insert into CustomerClass values (9, 0, '空', '/空')");
    Open();
    // A has both a subcategory and customers, and the subcategory is named first. B has customers
    // only. The last one is empty, so just the question appears and the deletion goes ahead.
    struct Case
    {
        const char* item;
        std::vector<std::string> messages;
    } cases[] = {
        { "客户分类", { "请选择分类!" } },
        { "A", { "目录非空，请先删除子目录" } },
        { "B", { "目录非空，请先删除客户资料" } },
        { "空", { "确定要删除选择的分类信息吗?" } },
    };
    for (const Case& c : cases) {
        Select(c.item);
        m_messages.clear();
        Command(CRecordListView::ID_CLASS_DELETE);
        EXPECT_EQ(m_messages, c.messages) << c.item;
    }
    EXPECT_EQ(FindItem("空"), nullptr);
    EXPECT_EQ(Column("select count(*) from CustomerClass where KeyId=9"), "0");
}

TEST_F(CustomerListViewTest, ACustomerFiledUnderACategoryWhileItsRemovalIsAskedKeepsIt)
{
    FillCategories();
    Exec("insert into CustomerClass values (9, 0, '空', '/空')");
    Open();
    // A second connection plays the other desk, so its change reaches the view only through the
    // database.
    CDbConnection other;
    ASSERT_EQ(other.Open(m_strConnect), 1) << other.m_strError;
    // This hook takes over the message boxes, so it has to record the texts itself.
    m_hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        m_messages.push_back(r.text);
        // The first message is the question whether to delete. Customer 7 is moved while it is up,
        // after any check made before asking.
        if (m_messages.size() == 1) { // another desk files customer 7 under it meanwhile
            EXPECT_EQ(other.Execute("update CustomerData set CustomerClass=9, ClassPath='/空/' where KeyId=7"), 1);
        }
        return IDOK;
    };
    Select("空");
    Command(CRecordListView::ID_CLASS_DELETE);
    // The second message shows that the category is checked for customers again after the answer.
    EXPECT_EQ(m_messages, (std::vector<std::string> { "确定要删除选择的分类信息吗?", "目录非空，请先删除客户资料" }));
    EXPECT_NE(FindItem("空"), nullptr);
    EXPECT_EQ(Column("select count(*) from CustomerClass where KeyId=9"), "1");
}

TEST_F(CustomerListViewTest, RenameCarriesTheNameDownTheBranch)
{
    FillCategories();
    Open();
    Select("A");
    std::string preset;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        // Box 6001 holds the category name and must open with the present one.
        preset = dlg.GetDlgItemText(6001);
        dlg.GetDlgItem(6001)->SetWindowText("甲");
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    Command(CRecordListView::ID_CLASS_RENAME);
    EXPECT_EQ(preset, "A");
    EXPECT_NE(FindItem("甲"), nullptr);
    // Customer 2 sits in the subcategory and customer 6 is a provider this list leaves out, yet
    // both paths change with the name.
    EXPECT_EQ(Column("select ClassPath from CustomerData where KeyId in (1, 2, 6) order by KeyId"), "/甲/;/甲/B/;/甲/");
    Select("B");
    // B still finds its customer, so the tree and the customers agree on the new path /甲/B/.
    EXPECT_EQ(Keys(), "2");
}

TEST_F(CustomerListViewTest, TotalSumsTheOrdersOfTheListedCustomers)
{
    FillCategories();
    // A lists customers 2 and 1, so the total is 100.5 + 20 = 120.5. Customer 3 is in another
    // category, and 6 is a provider.
    Exec("insert into OrderData(CustomerId, FDTotal) values (1, 100.5), (2, 20), (3, 1000), (6, 7)");
    Open();
    Command(CRecordListView::ID_LIST_TOTAL);
    EXPECT_EQ(m_messages, std::vector<std::string> { "累计总额 120.5" });

    // Amounts in cents add up as a person adds them, without the binary remainder that
    // summing doubles leaves (1604.8899999999999).
    Exec("insert into OrderData(CustomerId, FDTotal) values (1, 37.04), (1, 12.1), (1, 0.07), (1, 100.33), "
         "(1, 0.1), (1, 0.2), (1, 1234.56), (2, 99.99)");
    m_messages.clear();
    Command(CRecordListView::ID_LIST_TOTAL);
    EXPECT_EQ(m_messages, std::vector<std::string> { "累计总额 1604.89" });

    // A server adds doubles one by one: 225 orders of 0.10 and one of 42.50 sum to
    // 65.00000000000006 there, which is 65 to anyone who adds the orders up.
    Exec("delete from OrderData");
    // The rows are put together in code: 225 times 0.1 is 22.5, and the closing 42.5 brings it to
    // 65. That last row also ends the list without a comma.
    Exec("insert into OrderData(CustomerId, FDTotal) values " + [] {
        std::string rows;
        for (int i = 0; i < 225; ++i)
            rows += "(1, 0.1), ";
        return rows + "(1, 42.5)";
    }());
    m_messages.clear();
    Command(CRecordListView::ID_LIST_TOTAL);
    EXPECT_EQ(m_messages, std::vector<std::string> { "累计总额 65" });
}

TEST_F(CustomerListViewTest, MoveFilesTheSelectedCustomersUnderTheChosenCategory)
{
    FillCategories();
    Open();
    // Sent before any row is selected, so the command asks for a selection; no chooser hook is set
    // yet.
    Command(CRecordListView::ID_LIST_MOVE);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要变更的站点" });

    SelectRows(1, 2); // customers 2 and 1 of category A
    m_hooks->modalDialog = [&](CDialog& dlg) {
        // A cast to a reference throws if some other dialog opens, so the test cannot go on with
        // the wrong one.
        auto& chooser = dynamic_cast<CClassSelectDlg&>(dlg);
        // Walks only the categories directly below the top item, which is where O'Neil is.
        for (HTREEITEM item = chooser.m_Tree.GetChildItem(chooser.m_Tree.GetRootItem()); item;
             item = chooser.m_Tree.GetNextSiblingItem(item))
            if (chooser.m_Tree.GetItemText(item) == "O'Neil")
                chooser.m_Tree.SelectItem(item);
        // Called directly instead of clicking the button; it closes the chooser with the selected
        // category.
        chooser.OnOK();
        return IDCANCEL;
    };
    Command(CRecordListView::ID_LIST_MOVE);
    // The class number and the path must change together, and the saved path ends in a slash
    // although the category row's does not.
    EXPECT_EQ(Column("select KeyId||'|'||CustomerClass||'|'||ClassPath from CustomerData where KeyId in (1, 2)"),
              "1|3|/O'Neil/;2|3|/O'Neil/");
    EXPECT_EQ(Keys(), ""); // the page of category A is reloaded
}

TEST_F(CustomerListViewTest, MovedCustomersTakeThePathTheTreeShowsEvenAfterARenameMeanwhile)
{
    FillCategories();
    Open();
    // Chooses `name` in the chooser; `meanwhile` runs as another desk before OK.
    auto choose = [&](const std::string& name, const std::function<void()>& meanwhile) {
        // The name and the function are captured by value because the hook runs when the command
        // is sent, after choose has returned and its parameters are gone.
        m_hooks->modalDialog = [this, name, meanwhile](CDialog& dlg) {
            auto& chooser = dynamic_cast<CClassSelectDlg&>(dlg);
            chooser.m_Tree.SelectItem(FindTreeItem(chooser.m_Tree, name));
            // Runs after the category is selected and before OK, so the chooser still holds the
            // tree as it was loaded.
            meanwhile();
            chooser.OnOK();
            return IDCANCEL;
        };
    };
    // Customer 2 of B and customer 1, already in A, into A: both filed there, still listed.
    SelectRows(1, 2);
    choose("A", [] {});
    Command(CRecordListView::ID_LIST_MOVE);
    // Customer 1 was in A already; filing it there again is no error and leaves it unchanged.
    EXPECT_EQ(Column("select KeyId||'|'||CustomerClass||'|'||ClassPath from CustomerData where KeyId in (1, 2)"),
              "1|1|/A/;2|1|/A/");
    EXPECT_EQ(Keys(), "2;1");

    // B's parent A was renamed on another desk while the chooser was open: the moved
    // customers are filed under the path the tree shows now, not the one chosen from.
    SelectRows(1, 2);
    // These four updates stand for a complete rename: both categories and the customers filed
    // under them move from /A to /A2.
    choose("B", [this] {
        Exec("update CustomerClass set Name='A2', ClassPath='/A2/' where KeyId=1");
        Exec("update CustomerClass set ClassPath='/A2/B/' where KeyId=2");
        Exec("update CustomerData set ClassPath='/A2/' where CustomerClass=1");
        Exec("update CustomerData set ClassPath='/A2/B/' where CustomerClass=2");
    });
    Command(CRecordListView::ID_LIST_MOVE);
    EXPECT_TRUE(m_messages.empty());
    // A path taken from the chooser's old tree would have given /A/B/, which no category has any
    // more.
    EXPECT_EQ(Column("select KeyId||'|'||CustomerClass||'|'||ClassPath from CustomerData where KeyId in (1, 2)"),
              "1|2|/A2/B/;2|2|/A2/B/");
}

TEST_F(CustomerListViewTest, AMoveWhosePathWouldNotFitTheColumnIsRefusedWhole)
{
    FillCategories();
    // Paths of 255 and 256 characters with the closing "/": the first fits the column.
    const std::string a(100, 'a'), b(100, 'b');
    // ClassPath is left empty here, so the length comes from the names: 100 + 100 + 51 characters
    // and four slashes make 255, and with 52 characters at the end it is 256.
    Exec("insert into CustomerClass values (8, 0, '" + a + "', ''), (9, 8, '" + b + "', ''), (10, 9, '"
         + std::string(51, 'c') + "', ''), (11, 9, '" + std::string(52, 'd') + "', '')");
    Open();
    // The name that is too long comes first: its refusal must leave both customers in A, where the
    // second round selects them again.
    for (const std::string& name : { std::string(52, 'd'), std::string(51, 'c') }) {
        SelectRows(1, 2);
        m_hooks->modalDialog = [&](CDialog& dlg) {
            auto& chooser = dynamic_cast<CClassSelectDlg&>(dlg);
            chooser.m_Tree.SelectItem(FindTreeItem(chooser.m_Tree, name));
            chooser.OnOK();
            return IDCANCEL;
        };
        Command(CRecordListView::ID_LIST_MOVE);
    }
    // One message for two moves: the first is refused as a whole, the second passes without a
    // word.
    EXPECT_EQ(m_messages, (std::vector<std::string> { "字段 ClassPath 最多 255 个字符，现有 256 个。" }));
    // Both customers ended up in category 10 with the full 255 characters, nothing cut off.
    EXPECT_EQ(Column("select KeyId||'|'||CustomerClass||'|'||length(ClassPath) from CustomerData where KeyId in (1, 2)"),
              "1|10|255;2|10|255");
}

TEST_F(CustomerListViewTest, AFirstRecordInAnEmptyGridFollowsTheHeadingRow)
{
    Exec("insert into CustomerClass values (1, 0, '空', '/空')");
    Open();
    // Makes sure that the new row has only the heading above it.
    ASSERT_EQ(m_view->GetGrid().GetRowCount(), 1);
    m_hooks->modalDialog = [&](CDialog& dlg) {
        dlg.GetDlgItem(1012)->SetWindowText("第一位");
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    Command(CRecordListView::ID_LIST_ADD);
    EXPECT_EQ(Keys(), "1");
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 1), "第一位");
}

TEST_F(CustomerListViewTest, ARightClickSelectsTheRowBeforeThePopupOpens)
{
    FillCategories();
    Open();
    ASSERT_EQ(Keys(), "2;1");
    CGridCtrl& grid = m_view->GetGrid();
    // Selects customer 2 first, so that finding customer 1 later must come from the right click.
    gridclicks::Click(grid, 1);
    std::string selectedAtPopup, cardAtPopup;
    int popups = 0;
    // Selection and card are read while the popup is being opened, since a check after the click
    // could not tell which came first.
    m_hooks->popupMenu = [&](const win::PopupMenuRequest&) {
        ++popups;
        CCellRange range = grid.GetSelectedCellRange();
        selectedAtPopup = range.IsValid() ? grid.GetItemText(range.GetMinRow(), 0) : "";
        cardAtPopup = m_view->GetTabView().GetAbstractPage().GetGrid().GetItemText(1, 1);
        // Zero stands for a menu closed without a choice, so no command follows.
        return UINT(0);
    };
    gridclicks::Click(grid, 2, 2, Qt::RightButton);
    EXPECT_EQ(popups, 1);
    // Row 2 is customer 1, and the card below must have followed as well.
    EXPECT_EQ(selectedAtPopup, "1");
    EXPECT_NE(cardAtPopup.find("华东贸易"), std::string::npos) << cardAtPopup;
}

TEST_F(CustomerListViewTest, TheDetailTabsLetGoOfACustomerTheReloadedListNoLongerSelects)
{
    FillCategories();
    Open();
    ASSERT_EQ(Keys(), "2;1");
    gridclicks::Click(m_view->GetGrid(), 1);
    // Confirms that the tabs had taken up customer 2, without which the checks below would prove
    // nothing.
    ASSERT_EQ(m_view->GetTabView().m_nCustomerId, 2);
    // Another category: customer 2 is not listed, and nothing is selected.
    Select("O'Neil");
    ASSERT_EQ(Keys(), "3");
    EXPECT_FALSE(m_view->GetGrid().GetSelectedCellRange().IsValid());
    // Zero means no customer. A number kept here would leave the tabs on somebody the list no
    // longer shows.
    EXPECT_EQ(m_view->GetTabView().m_nCustomerId, 0);
    // Only the heading row is left on the card.
    EXPECT_EQ(m_view->GetTabView().GetAbstractPage().GetGrid().GetRowCount(), 1);
}


TEST_F(CustomerListViewTest, FindAndTotalTakeTheTypedTextAsText)
{
    FillCategories();
    // With its spaces, " order " is found in this name but not in that of customer 5, which begins
    // with the word; "order from " is found only there.
    Exec("update CustomerData set CustomerName='Mail order 邮购' where KeyId=2");
    Exec("update CustomerData set CustomerName='order from 订单' where KeyId=5");
    Exec("insert into OrderData(CustomerId, FDTotal) values (1, 100.5), (2, 20), (5, 3), (6, 7)");
    Open();
    // The find's criteria words " order " and " from " are text in a name, not clauses of
    // the statement the total is made from.
    for (const char* name : { " order ", "order from " }) {
        SCOPED_TRACE(name);
        m_hooks->modalDialog = [&](CDialog& dlg) {
            EXPECT_EQ(dlg.GetWindowText(), "客户查询");
            dlg.SetDlgItemText(1025, name);
            // Ends the search dialog as accepted, with the typed name as its only criterion.
            dlg.OnOK();
            return IDCANCEL;
        };
        Command(CRecordListView::ID_LIST_FIND);
        m_hooks->modalDialog = nullptr;
        // Customer 5 belongs to another category than the selected A, so the search is not held to
        // the category.
        EXPECT_EQ(Keys(), std::string(name) == " order " ? "2" : "5");
        m_messages.clear();
        Command(CRecordListView::ID_LIST_TOTAL);
        // The total follows the found rows: 20 for customer 2 and 3 for customer 5.
        EXPECT_EQ(m_messages, std::vector<std::string> { std::string(name) == " order " ? "累计总额 20" : "累计总额 3" });
    }
}
