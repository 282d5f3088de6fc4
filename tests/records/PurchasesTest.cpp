// The purchase list and the purchase record dialog on a real database and real widgets: a
// new purchase for a provider (key read back), the "算" button and cleared numbers, an
// edit that never moves a purchase to another provider, a vanished purchase, the search
// with its own criteria file and the total; and the customer list's find, which runs the
// purchase search.
#include "records/CustomerListView.h"
#include "records/PurchaseEditDlg.h"
#include "records/PurchaseListView.h"
#include "records/PurchaseSearchDlg.h"

#include "tests/support/RecordViewTest.h"

#include <functional>
#include <memory>

// Plays the user on the purchase list, the purchase dialog and the customer list's find, and
// checks the result in the grid, the message log and the database. RunPurchase opens the dialog
// directly and runs a callback inside its modal loop. The list tests call Open first, because
// Keys, Command and Search all go through m_view. SendMessage returns after the command has been
// handled, so a hook or an answer for a dialog has to be in place before the command is sent.
class PurchasesTest : public RecordViewTest
{
protected:
    void SetUp() override
    {
        RecordViewTest::SetUp();
        Exec("insert into CustomerData(KeyId, CustomerName, IsProvider, CustomerClass, ClassPath) values "
             "(7, '宏达供货', 1, 0, '未分类/'), (8, '远东器材', 1, 0, '未分类/')");
    }
    void TearDown() override
    {
        // The customer view is a child of m_frame and points at m_db, so it is destroyed before
        // the base teardown runs.
        m_customers.reset();
        RecordViewTest::TearDown();
    }
    // A key of 0 leaves KeyId unset, and the dialog then makes a new purchase for the given
    // provider. The result is IDOK only when the dialog ended itself that way. If the body leaves
    // it open, for instance after a refused OK, the hook's IDCANCEL becomes the result.
    int RunPurchase(
        int key, int provider, const std::function<void(CDialog&)>& body, std::string* pKey = nullptr)
    {
        CPurchaseEditDlg dlg;
        dlg.m_pConnection = &m_db;
        if (key)
            dlg.m_Params.SetInt(".", "KeyId", key);
        dlg.m_nCustomerId = provider;
        // The hook refers to the body parameter, so it is valid only during this call. A dialog
        // opened later needs a hook of its own.
        m_hooks->modalDialog = [&](CDialog& d) {
            body(d);
            return IDCANCEL;
        };
        int result = dlg.DoModal();
        if (pKey) {
            // GetString can give null for a key that was not set, and a std::string must not be
            // built from null.
            const char* k = dlg.m_Params.GetString(".", "KeyId");
            *pKey = k ? k : "";
        }
        return result;
    }
    CPurchaseListView& Open()
    {
        m_view = &OpenView<CPurchaseListView>("roded");
        return *m_view;
    }
    std::string Keys() { return GridKeys(m_view->GetGrid()); }
    void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
    // The answers are set up before the command, since the find dialog opens and closes inside
    // SendMessage.
    void Search(const std::vector<std::pair<UINT, std::string>>& boxes)
    {
        AnswerWithOk(boxes);
        Command(CRecordListView::ID_LIST_FIND);
    }
    void FillPurchases()
    {
        // The sums the tests rely on: November is 12.5 + 40 = 52.5, and provider 7 is 25 + 40 =
        // 65.
        Exec("insert into PurchaseData(KeyId, CustomerId, CustomerName, StockName, FDTotal, FDTime) values "
             "(1, 7, '宏达供货', '硒鼓', 25, '2023-10-01 09:00:00'), (2, 8, '远东器材', '纸张', 12.5, "
             "'2023-11-02 09:00:00'), (3, 7, '宏达供货', '纸张', 40, '2023-11-03 09:00:00')");
    }

    // Null until Open is called, so Keys, Command and Search must not be used before it.
    CPurchaseListView* m_view = nullptr;
    std::unique_ptr<CCustomerListView> m_customers;
};

TEST_F(PurchasesTest, ANewPurchaseForAProviderReportsTheKeyItWasStoredUnder)
{
    // Key 30 is the highest in the table, which makes the next key 31 and not 1.
    Exec("insert into PurchaseData(KeyId, CustomerId) values (30, 8)");
    std::string name, carriage, time, key;
    int end = RunPurchase(
        0, 7,
        [&](CDialog& d) {
            name = d.GetDlgItemText(CPurchaseEditDlg::IDC_CUSTOMERNAME);
            carriage = d.GetDlgItemText(CPurchaseEditDlg::IDC_CARRIAGE);
            time = d.GetDlgItemText(CPurchaseEditDlg::IDC_TIME);
            d.SetDlgItemText(CPurchaseEditDlg::IDC_STOCKNAME, "硒鼓");
            d.SetDlgItemText(CPurchaseEditDlg::IDC_PRICE, "10");
            d.SetDlgItemText(CPurchaseEditDlg::IDC_QUANTITY, "2");
            d.SetDlgItemText(CPurchaseEditDlg::IDC_CARRIAGE, "5");
            QTest::mouseClick(d.GetDlgItem(CPurchaseEditDlg::IDC_COMPUTE)->GetSafeHwnd(), Qt::LeftButton);
            // 10 * 2 + 5 = 25, shown with two decimals in the box but stored as the plain number
            // 25.
            EXPECT_EQ(d.GetDlgItemText(CPurchaseEditDlg::IDC_TOTAL), "25.00");
            // The picture is taken before OK, while the dialog is still on screen with its values.
            if (const char* dir = std::getenv("BRINDO_SHOTS"))
                d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/purchase_edit_dlg.png");
            Ok(d);
        },
        &key);
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(name, "宏达供货");
    EXPECT_EQ(carriage, "0");
    EXPECT_EQ(time, timetext::Now());
    EXPECT_EQ(key, "31");
    // The provider's id and name were not typed: they come from the id handed to the dialog and
    // that customer's row.
    EXPECT_EQ(Values("CustomerId, CustomerName, StockName, Price, Quantity, Carriage, FDTotal",
                     "PurchaseData where KeyId=31"),
        "7|宏达供货|硒鼓|10|2|5|25");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PurchasesTest, AnEditKeepsTheProviderStoresClearedNumbersAsZeroAndAVanishedRecordEndsTheDialog)
{
    FillPurchases();
    // Purchase 1 belongs to provider 7. Passing 8 checks that the id handed in does not replace
    // the stored one.
    int end = RunPurchase(1, 8, [&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(CPurchaseEditDlg::IDC_STOCKNAME), "硒鼓");
        d.SetDlgItemText(CPurchaseEditDlg::IDC_CARRIAGE, "");
        d.SetDlgItemText(CPurchaseEditDlg::IDC_TOTAL, "");
        // A box holding just a space must count as cleared, like the two empty ones.
        d.SetDlgItemText(CPurchaseEditDlg::IDC_QUANTITY, " ");
        Ok(d);
    });
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(Values("CustomerId, Carriage, FDTotal, Quantity", "PurchaseData where KeyId=1"), "7|0|0|0");

    // No purchase 99 exists, so the message comes although the callback does nothing.
    end = RunPurchase(99, 0, [](CDialog&) {});
    EXPECT_EQ(end, IDCANCEL);
    // Removed while the dialog was open: OK says so instead of reporting a save.
    end = RunPurchase(2, 0, [this](CDialog& d) {
        Exec("delete from PurchaseData where KeyId=2");
        Ok(d);
    });
    EXPECT_EQ(end, IDCANCEL);
    // One message comes from the missing key 99 and one from the deleted purchase 2. The
    // successful first edit adds none.
    EXPECT_EQ(m_messages, (std::vector<std::string> { "指定的数据不存在!", "指定的数据不存在!" }));
}

TEST_F(PurchasesTest, TheListSearchesWithItsOwnCriteriaTotalsAndEditsTheRow)
{
    FillPurchases();
    Open();
    EXPECT_EQ(Keys(), "3;2;1");
    struct Case
    {
        std::vector<std::pair<UINT, std::string>> boxes;
        const char* keys;
        const char* total;
    };
    // The order of the cases matters, because the boxes keep their criteria from one search to the
    // next. The third case therefore clears the month of the second, the fourth clears the
    // customer of the third, and the last clears the product. With no row found, the total is
    // blank rather than 0.
    const Case cases[] = {
        { { { 1000, "2023-11" } }, "3;2", "累计总额 52.5" },
        { { { 1000, "2023-1" } }, "", "累计总额 " }, // January, not October and November
        { { { 1000, "" }, { 1002, "宏达" } }, "3;1", "累计总额 65" },
        { { { 1000, "" }, { 1002, "" }, { 1001, "纸" } }, "3;2", "累计总额 52.5" },
        { { { 1000, "2099-01" }, { 1001, "" } }, "", "累计总额 " },
    };
    for (const Case& c : cases) {
        m_messages.clear();
        Search(c.boxes);
        EXPECT_EQ(Keys(), c.keys);
        // The total covers the rows just found, not the table: 52.5 for November against 77.5 for
        // all three purchases.
        Command(CRecordListView::ID_LIST_TOTAL);
        EXPECT_EQ(m_messages, std::vector<std::string> { c.total });
    }
    CIniDocument file;
    ASSERT_EQ(file.Load(m_dir.File("data/purchase_search.ini")), 1);
    std::vector<std::string> keys;
    file.GetKeyNames(".", &keys);
    EXPECT_EQ(keys, (std::vector<std::string> { "Term", "Customer", "Stock" }));
    // The purchase criteria must not end up in the order list's file.
    EXPECT_FALSE(testsupport::FileExists(m_dir.File("data/order_search.ini")));

    // The last case left 2099-01 as the month. Clearing it brings back 3;2;1, so row 2 below is
    // purchase 2.
    Search({ { 1000, "" } });
    m_view->GetGrid().SetSelectedRange(2, 1, 2, 5);
    // This replaces the hook that answered the searches, as the next dialog is the record dialog.
    m_hooks->modalDialog = [](CDialog& d) {
        d.SetDlgItemText(CPurchaseEditDlg::IDC_SERIALCODE, "A4-80g");
        Ok(d);
        return IDCANCEL;
    };
    Command(CRecordListView::ID_LIST_EDIT);
    EXPECT_EQ(m_view->GetGrid().GetItemText(2, 4), "A4-80g");
    if (const char* dir = std::getenv("BRINDO_SHOTS")) {
        m_frame.ShowWindow(SW_SHOW);
        QApplication::processEvents();
        m_frame.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/purchase_list.png");
        m_hooks->modalDialog = [dir](CDialog& d) {
            d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/purchase_search_dlg.png");
            return IDCANCEL;
        };
        Command(CRecordListView::ID_LIST_FIND);
    }
}

TEST_F(PurchasesTest, TheCustomerListsFindSearchesCustomersByTheCriteriaTyped)
{
    // Purchase criteria (month, product) name no field of a customer: the list's find asks
    // for customer criteria and applies them over the whole list, category dropped.
    Exec("insert into CustomerClass values (1, 0, 'A', '/A'), (2, 0, 'B', '/B')");
    // SetUp stored both customers as providers, which the filter below would leave out. They also
    // go to different categories, so that a search across categories can be told from one within
    // the selected category.
    Exec("update CustomerData set CustomerClass=1, ClassPath='/A/', IsProvider=0 where KeyId=7");
    Exec("update CustomerData set CustomerClass=2, ClassPath='/B/', IsProvider=0 where KeyId=8");
    m_customers = std::make_unique<CCustomerListView>();
    m_customers->m_pConnection = &m_db;
    // The filter and the connection are set before Create, which already loads the rows counted
    // below.
    m_customers->m_strFilter = " IsProvider<1 ";
    ASSERT_TRUE(
        m_customers->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 960, 600), &m_frame, 101));
    CGridCtrl& grid = m_customers->GetGrid();
    // The count includes the header row, so 2 means one customer.
    EXPECT_EQ(grid.GetRowCount(), 2) << "the first category alone";
    std::string caption;
    m_hooks->modalDialog = [&](CDialog& d) {
        caption = d.GetWindowText();
        return IDCANCEL;
    };
    m_customers->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_FIND, 0);
    EXPECT_EQ(caption, "客户查询");
    EXPECT_EQ(grid.GetRowCount(), 2) << "Cancel changes nothing";

    struct Case
    {
        const char* name;
        std::string keys;
    } cases[] = {
        { "远东", "8" }, // in another category than the one selected
        { "宏达'", "" }, // a quote is a character like any other
        { "", "8;7" }, // no criteria: every customer of the list
    };
    for (const Case& c : cases) {
        m_hooks->modalDialog = [&](CDialog& d) {
            d.SetDlgItemText(1025, c.name);
            Ok(d);
            return IDCANCEL;
        };
        m_customers->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_FIND, 0);
        std::string keys;
        // Row 0 is the header, and column 0 holds the key.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            keys += (row > 1 ? ";" : "") + grid.GetItemText(row, 0);
        // The name with the quote matches no customer. Together with the empty message log at the
        // end, this shows that the quote did not break the query.
        EXPECT_EQ(keys, c.keys) << c.name;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PurchasesTest, ANumberOrTimeItsFieldCannotHoldIsRefusedWithTheDialogOpenAndTheRecordKept)
{
    Exec("insert into PurchaseData(KeyId, CustomerId, StockName, Price) values (5, 1, '墨盒', 3)");
    struct Case
    {
        UINT box;
        const char* text;
        const char* field;
    };
    // 1e999 is beyond the range of a double, 99999999999 is beyond 2147483647, the largest 32-bit
    // int, and inf is no finite amount.
    const Case cases[] = {
        { CPurchaseEditDlg::IDC_PRICE, "1e999", "价格" },
        { CPurchaseEditDlg::IDC_PRICE, "1,5", "价格" },
        { CPurchaseEditDlg::IDC_QUANTITY, "99999999999", "数量" },
        { CPurchaseEditDlg::IDC_TOTAL, "inf", "合计" },
        { CPurchaseEditDlg::IDC_TIME, "not a date", "付款时间" },
    };
    for (const Case& c : cases) {
        m_messages.clear();
        bool open = false;
        int end = RunPurchase(5, 0, [&](CDialog& d) {
            // A valid new price goes in first. When another box is the bad one, a stored price of
            // 4 would reveal that part of the record had been written.
            d.SetDlgItemText(CPurchaseEditDlg::IDC_PRICE, "4");
            d.SetDlgItemText(c.box, c.text);
            Ok(d);
            // Visibility is read inside the callback, because the hook closes the dialog once the
            // callback returns.
            open = d.IsWindowVisible();
        });
        EXPECT_EQ(end, IDCANCEL) << c.text;
        EXPECT_TRUE(open) << c.text;
        // A fatal check, since the next line reads the first message.
        ASSERT_EQ(m_messages.size(), 1u) << c.text;
        // The space after the name keeps a longer field name that begins the same way from
        // matching.
        EXPECT_NE(m_messages[0].find(std::string("字段 ") + c.field + " "), std::string::npos) << m_messages[0];
        EXPECT_EQ(Column("select Price from PurchaseData where KeyId=5"), "3");
    }
}
