// Stock chances on a real database and real widgets: the StockClass tree and its commands,
// moving and removing chances, the record dialog (provider, category, price), the search
// criteria, and the customer's 合作机会 page.
#include "records/CustomerTabView.h"
#include "records/SelectCustomerDlg.h"
#include "records/StockChanceEditDlg.h"
#include "records/StockChanceListView.h"
#include "shared/lists/ClassSelectDlg.h"

#include "tests/support/RecordViewTest.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

// Works through the category tree, the chance list, the record dialog and the customer's stock
// page, and compares the grid with the stored rows after each step. SetUp builds a small tree with
// one nested category and five chances. Open comes before Select and Command, which use m_view.
// Dialogs are answered by m_hooks->modalDialog, which also runs for a dialog opened from another
// dialog. A hook's IDCANCEL has no effect once the dialog has ended itself with OK.
class StockChanceViewsTest : public RecordViewTest
{
protected:
    void SetUp() override
    {
        RecordViewTest::SetUp();
        Exec("insert into CustomerData(KeyId, CustomerName, Category) values (3, '华东贸易', '供应商'), (4, "
             "'江南机电', '客户')");
        // Category 3 has the SQL wildcards % and _ in its name, and category 5 holds neither a
        // sub-category nor a chance, so it can be deleted.
        Exec("insert into StockClass values (1, 0, 'A', '/A/'), (2, 1, 'C', '/A/C/'), (3, 0, '50%_off', "
             "'/50%_off/'), (4, 0, '50', '/50/'), (5, 0, '空', '/空/')");
        // Chance 4 has a path that begins like that of category 4 but lies outside it. Chance 5
        // has no path at all, so not even the root lists it.
        Exec("insert into StockChance(KeyId, CustomerId, CustomerName, StockClass, ClassPath, Name, Price) values "
             "(1, 3, '华东贸易', 1, '/A/', '钢板', 10), (2, 3, '华东贸易', 2, '/A/C/', '螺丝', 0.5), "
             "(3, 4, '江南机电', 3, '/50%_off/', '电机', 99), (4, 4, '江南机电', 4, '/50x/', '轴承', 8), "
             "(5, 4, '江南机电', 0, '', '无类', 1)");
    }
    CStockChanceListView& Open()
    {
        m_view = &OpenView<CStockChanceListView>();
        return *m_view;
    }
    // Selecting the item is what makes the list load that category, so the grid can be checked
    // right after it.
    void Select(const std::string& text) { m_view->GetTree().SelectItem(FindTreeItem(m_view->GetTree(), text)); }
    void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
    // One hook for every dialog, so a dialog opened from a dialog does not replace the
    // hook that is running: the category chooser picks m_classToChoose, others run m_drive.
    void InstallDialogHook()
    {
        // The members are read when a dialog opens, not when the hook is installed. A test may
        // therefore change m_classToChoose or m_drive later without installing the hook again.
        m_hooks->modalDialog = [this](CDialog& dlg) {
            // The type of the dialog tells the chooser from the record dialog that opened it.
            if (auto* chooser = dynamic_cast<CClassSelectDlg*>(&dlg)) {
                chooser->m_Tree.SelectItem(FindTreeItem(chooser->m_Tree, m_classToChoose));
                chooser->OnOK();
            } else if (m_drive) {
                m_drive(dlg);
            }
            return IDCANCEL;
        };
    }
    void ChooseClass(const std::string& text)
    {
        m_classToChoose = text;
        InstallDialogHook();
    }

    CStockChanceListView* m_view = nullptr;
    std::string m_classToChoose;
    // While this is empty, a dialog other than the category chooser is simply cancelled.
    std::function<void(CDialog&)> m_drive;
};

TEST_F(StockChanceViewsTest, TheTreeListsACategoryWithItsBranchAndWildcardsAreLiteral)
{
    CStockChanceListView& view = Open();
    EXPECT_EQ(view.GetTree().GetItemText(view.GetTree().GetRootItem()), "采购项目分类");
    // Category A covers /A/ and /A/C/, hence chances 1 and 2, the higher key first.
    EXPECT_EQ(GridKeys(view.GetGrid()), "2;1"); // the first category opens, sub-category included
    struct Case
    {
        const char* item;
        const char* keys;
    } cases[] = {
        { "采购项目分类", "4;3;2;1" }, // every chance under "/"
        { "C", "2" },
        { "50%_off", "3" },
        { "50", "" }, // "/50x/" is no sub-category of "/50/"
    };
    for (const Case& c : cases) {
        Select(c.item);
        EXPECT_EQ(GridKeys(view.GetGrid()), c.keys) << c.item;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(StockChanceViewsTest, CategoryDeleteRefusesInOrderAndRenameRewritesTheBranch)
{
    Open();
    struct Case
    {
        const char* item;
        const char* message;
    } cases[] = {
        { "A", "目录非空，请先删除子目录" },
        { "C", "目录非空，请先删除客户资料" },
        { "空", "确定要删除选择的分类信息吗?" },
    };
    // A has both a sub-category and a chance, and the sub-category is reported first. C has just a
    // chance. The empty category gets as far as the question, and the count below shows that it
    // was deleted.
    for (const Case& c : cases) {
        Select(c.item);
        m_messages.clear();
        Command(CRecordListView::ID_CLASS_DELETE);
        EXPECT_EQ(m_messages, std::vector<std::string> { c.message }) << c.item;
    }
    EXPECT_EQ(Column("select count(*) from StockClass where KeyId=5"), "0");

    Select("A");
    // Set after the deletions, so that it answers just the rename dialog.
    m_hooks->modalDialog = [](CDialog& dlg) {
        dlg.GetDlgItem(6001)->SetWindowText("B");
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    Command(CRecordListView::ID_CLASS_RENAME);
    // Renaming A changes the start of each path in its branch, so /A/C/ becomes /B/C/ although C
    // itself was not renamed.
    EXPECT_EQ(Column("select ClassPath from StockClass where KeyId in (1, 2) order by KeyId"), "/B/;/B/C/");
    // The chances carry a copy of the path and must change with the categories, or the list would
    // no longer find them.
    EXPECT_EQ(Column("select ClassPath from StockChance where KeyId in (1, 2) order by KeyId"), "/B/;/B/C/");
}

TEST_F(StockChanceViewsTest, MoveAndDeleteWorkOnTheSelectedRowsAndReload)
{
    CStockChanceListView& view = Open();
    CGridCtrl& grid = view.GetGrid();
    Select("采购项目分类");
    // The root lists 4;3;2;1, so rows 3 and 4 are chances 2 and 1.
    grid.SetSelectedRange(3, 1, 4, grid.GetColumnCount() - 1); // chances 2 and 1
    ChooseClass("50%_off");
    Command(CRecordListView::ID_LIST_MOVE);
    // The class id and the path are stored side by side and must move together.
    EXPECT_EQ(Column("select KeyId||'|'||StockClass||'|'||ClassPath from StockChance where KeyId in (1, 2)"),
        "1|3|/50%_off/;2|3|/50%_off/");

    // Makes the database refuse to delete chance 2, so that one row fails in the middle of the
    // selection.
    RefuseWrites("keep2", "delete", "StockChance", "old.KeyId=2", "chance 2 is locked");
    grid.SetSelectedRange(1, 1, 4, grid.GetColumnCount() - 1);
    m_messages.clear();
    m_answers = { IDOK, IDYES };
    Command(CRecordListView::ID_LIST_DELETE);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(OnlyInTrace(m_messages[1], "chance 2 is locked"));
    // Chances 4, 3 and 1 are gone although 2 failed between them, so one refusal does not stop the
    // rest. Chance 5 was not listed and so not selected.
    EXPECT_EQ(Column("select KeyId from StockChance order by KeyId"), "2;5");
    EXPECT_EQ(GridKeys(grid), "2"); // reloaded
}

TEST_F(StockChanceViewsTest, TheDialogStoresTheProviderTheChosenClassAndThePrice)
{
    // A new chance for provider 3, filed under C.
    InstallDialogHook();
    m_classToChoose = "C";
    // The dialog fills in the provider's name from the CustomerId handed to it, and starts the
    // price at 0.
    m_drive = [](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1002), "华东贸易");
        EXPECT_EQ(d.GetDlgItemText(1008), "0");
        // This opens the chooser from inside the running hook. The same hook is entered again and
        // picks C before SendMessage returns.
        d.SendMessage(WM_COMMAND, CStockChanceEditDlg::IDC_CHOOSE_CLASS, 0);
        d.SetDlgItemText(1012, "垫片");
        d.SetDlgItemText(1008, "12.5");
        d.OnOK();
    };
    CStockChanceEditDlg add;
    add.m_pConnection = &m_db;
    // A CustomerId without a KeyId means a new chance for that provider.
    add.m_Params.SetInt(".", "CustomerId", 3);
    ASSERT_EQ(add.DoModal(), IDOK);
    EXPECT_STREQ(add.m_Params.GetString(".", "KeyId"), "6");
    // The parameters carry the price as text with five decimals for the list row, while the
    // database gives 12.5.
    EXPECT_STREQ(add.m_Params.GetString(".", "Price"), "12.50000");
    EXPECT_EQ(Column("select CustomerId||'|'||CustomerName||'|'||StockClass||'|'||ClassPath||'|'||Name||'|'||Price "
                     "from StockChance where KeyId=6"),
        "3|华东贸易|2|/A/C/|垫片|12.5");

    // Editing: a category chosen with 选择... is stored with the other fields.
    m_classToChoose = "50";
    m_drive = [this](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1006), "/A/");
        d.SendMessage(WM_COMMAND, CStockChanceEditDlg::IDC_CHOOSE_CLASS, 0);
        // A price that is no number is refused with the dialog open and nothing written.
        d.SetDlgItemText(1008, "1,5");
        d.OnOK();
        EXPECT_TRUE(d.IsWindowVisible());
        // Category 50 has been chosen by now, but the refused price must hold back the whole
        // record, so the stored class is still 1.
        EXPECT_EQ(Values("StockClass", "StockChance where KeyId=1"), "1");
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find("字段 价格 "), std::string::npos) << m_messages[0];
        // Cleared so that the check after the dialog covers just the second, successful OK.
        m_messages.clear();
        d.SetDlgItemText(1008, "");
        d.OnOK();
    };
    CStockChanceEditDlg edit;
    edit.m_pConnection = &m_db;
    edit.m_Params.SetInt(".", "KeyId", 1);
    ASSERT_EQ(edit.DoModal(), IDOK);
    // The emptied price is stored as 0, and the name, which was not touched, stays.
    EXPECT_EQ(Values("StockClass, ClassPath, Name, Price", "StockChance where KeyId=1"), "4|/50/|钢板|0");
    EXPECT_TRUE(m_messages.empty());

    // A zero typed with a sign is zero, for the list row and the database alike.
    m_drive = [](CDialog& d) {
        d.SetDlgItemText(1008, "-0");
        d.OnOK();
    };
    CStockChanceEditDlg zero;
    zero.m_pConnection = &m_db;
    zero.m_Params.SetInt(".", "KeyId", 1);
    ASSERT_EQ(zero.DoModal(), IDOK);
    EXPECT_STREQ(zero.m_Params.GetString(".", "Price"), "0.00000");
    // A negative zero would compare equal to 0, so the sign is looked for in the text form.
    EXPECT_EQ(Column("select count(*) from StockChance where KeyId=1 and cast(Price as text) like '-%'"), "0");
}

// A provider chosen while editing is what the row then shows: it is stored, and the chance
// leaves the page of the customer who no longer offers it.
TEST_F(StockChanceViewsTest, AProviderChosenWhileEditingIsStoredAsTheRowShowsIt)
{
    Exec("insert into CustomerData(KeyId, CustomerName, Category) values (6, '西北五金', '供应商')");
    // The record dialog's branch opens the picker, which enters this hook a second time and takes
    // the other branch.
    m_hooks->modalDialog = [](CDialog& dlg) {
        if (auto* picker = dynamic_cast<CSelectCustomerDlg*>(&dlg)) {
            CGridCtrl& grid = picker->GetGrid();
            // The picker's row for customer 6 is found by its key in column 0, so the test does
            // not depend on the order of the rows.
            for (int row = 1; row < grid.GetRowCount(); ++row)
                if (grid.GetItemText(row, 0) == "6")
                    SelectRows(grid, row, row);
            picker->OnOK();
        } else {
            dlg.SendMessage(WM_COMMAND, CStockChanceEditDlg::IDC_CHOOSE_PROVIDER, 0);
            dlg.OnOK();
        }
        return IDCANCEL;
    };

    CStockChanceListView& view = Open();
    Select("采购项目分类");
    CGridCtrl& grid = view.GetGrid();
    ASSERT_EQ(GridKeys(grid), "4;3;2;1");
    SelectRows(grid, 1, 1);
    Command(CRecordListView::ID_LIST_EDIT);
    // The row shows the new provider without another search. The next check makes sure the
    // database says the same.
    EXPECT_EQ(grid.GetItemText(1, 3), "西北五金");
    EXPECT_EQ(Values("CustomerId, CustomerName", "StockChance where KeyId=4"), "6|西北五金");
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();

    CCustomerStockView& page = OpenTabs<CCustomerTabView>(3).GetStockPage();
    ASSERT_EQ(GridKeys(page.GetGrid()), "2;1");
    SelectRows(page.GetGrid(), 1, 1);
    page.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_EDIT, 0);
    EXPECT_EQ(Values("CustomerId, CustomerName", "StockChance where KeyId=2"), "6|西北五金");
    // Chance 2 now belongs to customer 6, so the page of customer 3 drops it and keeps chance 1.
    EXPECT_EQ(GridKeys(page.GetGrid()), "1");

    // A provider removed while the dialog was open refuses the save and keeps the old one.
    m_hooks->modalDialog = [this](CDialog& dlg) {
        if (auto* picker = dynamic_cast<CSelectCustomerDlg*>(&dlg)) {
            // No customer 7 exists. Setting the result by hand and ending the picker gives the
            // dialog a provider that is gone by the time it saves.
            picker->m_nCustomerId = 7;
            picker->m_strCustomerName = "已删除";
            picker->EndDialog(IDOK);
        } else {
            dlg.SendMessage(WM_COMMAND, CStockChanceEditDlg::IDC_CHOOSE_PROVIDER, 0);
            dlg.OnOK();
            // The refused save leaves the dialog open, and the hook's IDCANCEL then closes it.
            EXPECT_TRUE(dlg.IsWindowVisible());
        }
        return IDCANCEL;
    };
    SelectRows(page.GetGrid(), 1, 1);
    page.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_EDIT, 0);
    EXPECT_EQ(Values("CustomerId, CustomerName", "StockChance where KeyId=1"), "3|华东贸易");
    EXPECT_EQ(GridKeys(page.GetGrid()), "1");
    EXPECT_EQ(m_messages.size(), 1u);

    // Read again after another desk's change, the record's own provider is what OK keeps.
    m_hooks->modalDialog = [this](CDialog& dlg) {
        if (auto* picker = dynamic_cast<CSelectCustomerDlg*>(&dlg)) {
            picker->m_nCustomerId = 6;
            picker->m_strCustomerName = "西北五金";
            picker->EndDialog(IDOK);
        } else {
            dlg.SendMessage(WM_COMMAND, CStockChanceEditDlg::IDC_CHOOSE_PROVIDER, 0);
            // Changes the row behind the open dialog, as another user would, so the first OK finds
            // it different from what was read.
            Exec("update StockChance set Name='另一台' where KeyId=1");
            // Yes to the question reads the record again instead of saving. That drops the
            // provider just picked, and the second OK stores the old provider together with the
            // other user's name for the chance.
            m_answers = { IDYES };
            dlg.OnOK(); // changed meanwhile: read again
            EXPECT_EQ(dlg.GetDlgItemText(1002), "华东贸易");
            dlg.OnOK();
        }
        return IDCANCEL;
    };
    SelectRows(page.GetGrid(), 1, 1);
    page.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_EDIT, 0);
    EXPECT_EQ(Values("CustomerId, CustomerName, Name", "StockChance where KeyId=1"), "3|华东贸易|另一台");
    EXPECT_EQ(GridKeys(page.GetGrid()), "1");
}

// A category chosen while editing moves the chance as 变更分类 does: the list shows the
// category's chances again, without the one that left it.
TEST_F(StockChanceViewsTest, ACategoryChosenWhileEditingTakesTheChanceOutOfTheListedCategory)
{
    CStockChanceListView& view = Open();
    Select("A");
    ASSERT_EQ(GridKeys(view.GetGrid()), "2;1");
    InstallDialogHook();
    m_drive = [](CDialog& d) {
        d.SendMessage(WM_COMMAND, CStockChanceEditDlg::IDC_CHOOSE_CLASS, 0);
        d.OnOK();
    };
    // C lies under A, so after the first round chance 1 is still listed in row 2 and can be
    // selected again. Category 50 is outside A, and the second round takes the chance off the
    // list.
    for (const char* chosen : { "C", "50" }) {
        m_classToChoose = chosen;
        SelectRows(view.GetGrid(), 2, 2); // chance 1
        Command(CRecordListView::ID_LIST_EDIT);
    }
    EXPECT_EQ(Values("ClassPath", "StockChance where KeyId=1"), "/50/");
    EXPECT_EQ(GridKeys(view.GetGrid()), "2");
    // An edit that chose no category leaves the rows, and the price typed, as they are.
    m_drive = [](CDialog& d) {
        d.SetDlgItemText(1008, "7");
        d.OnOK();
    };
    // Chance 2 is the one row left, and its price appears in column 2 with five decimals.
    SelectRows(view.GetGrid(), 1, 1);
    Command(CRecordListView::ID_LIST_EDIT);
    EXPECT_EQ(view.GetGrid().GetItemText(1, 2), "7.00000");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(StockChanceViewsTest, SearchCriteriaMatchCustomerAndGoodsButNotTheTerm)
{
    CIniDocument criteria;
    criteria.SetString(".", "Term", "2024-05");
    criteria.SetString(".", "Customer", "O'Neil");
    criteria.SetString(".", "Stock", "钢");
    // The term adds no condition even though it is set. The quote in the name is doubled, so that
    // it stays inside the SQL string.
    EXPECT_EQ(CStockChanceListView::SearchConditions(criteria),
        std::vector<std::string>({ " CustomerName like '%O''Neil%'", " Name like '%钢%'" }));
}

TEST_F(StockChanceViewsTest, TheCustomerPageAddsChancesForTheCustomer)
{
    CCustomerStockView& page = OpenTabs<CCustomerTabView>(3).GetStockPage();
    EXPECT_EQ(GridKeys(page.GetGrid()), "2;1");
    // No row is selected, so the command ends with the message and opens no dialog.
    page.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_EDIT, 0);
    EXPECT_EQ(m_messages, std::vector<std::string>({ "请选择要编辑的订单!" }));

    m_hooks->modalDialog = [](CDialog& d) {
        d.SetDlgItemText(1012, "新货");
        d.OnOK();
        return IDCANCEL;
    };
    page.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    // The new chance gets key 6 after the five from SetUp and comes first, because the page lists
    // the highest key first.
    EXPECT_EQ(GridKeys(page.GetGrid()), "6;2;1");
    EXPECT_EQ(page.GetGrid().GetItemText(1, 1), "新货");
    // The hook typed only the goods' name. The customer comes from the page that the chance was
    // added on.
    EXPECT_EQ(Column("select CustomerId||'|'||CustomerName from StockChance where KeyId=6"), "3|华东贸易");
}
