// The customer's sales and purchase pages on a real database and real widgets: loading per
// customer, adding and editing through the order and purchase dialogs, the right orders
// need, and removal.
#include "records/CustomerTabView.h"
#include "records/OrderEditDlg.h"
#include "records/PurchaseEditDlg.h"
#include "shared/settings/Privilege.h"

#include "tests/support/RecordViewTest.h"

#include <memory>

// Drives the order and purchase pages of a customer's tab view by command messages and checks
// three results: the grid, the stored rows and the message boxes. SetUp seeds two customers with
// orders and purchases and grants the order right. A test then calls Tabs, which must come first
// because Orders and Purchases go through the view it creates. Dialogs never wait for a user: each
// test installs a modalDialog hook that fills them in, counts them or cancels. Message texts
// gather in m_messages, and m_answers holds replies other than the default.
class CustomerSalesPagesTest : public RecordViewTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the inserts below need its database.
        RecordViewTest::SetUp();
        Exec("insert into CustomerData(KeyId, CustomerName, Handler) values (12, '华东贸易', '张三'), "
             "(13, '江南机电', '李四')");
        // Customer 12 has orders 1 and 2 with the higher key also the later date, so newest first
        // reads "2;1". The highest key is 3, which makes the next added order 4.
        Exec("insert into OrderData(KeyId, CustomerId, CustomerName, ProductName, SerialCode, "
             "Price, Quantity, FDTotal, FDTime) values "
             "(1, 12, '华东贸易', '短信通', 'acc/pw', 10, 2, 20, '2023-10-02'), "
             "(2, 12, '华东贸易', '彩信通', 'S-2', 5, 1, 5, '2023-11-02'), "
             "(3, 13, '江南机电', '短信通', 'S-3', 1, 1, 1, '2023-11-05')");
        // Customer 13 gets two purchases so that their order can be seen, and customer 12 only
        // one. Here too the next key is 4.
        Exec("insert into PurchaseData(KeyId, CustomerId, CustomerName, StockName, FDTotal) values "
             "(1, 12, '华东贸易', '硒鼓', 25), (2, 13, '江南机电', '纸张', 12.5), "
             "(3, 13, '江南机电', '墨盒', 40)");
        SetPrivilegeText("添加订单");
    }
    void TearDown() override
    {
        // Cleared so that the right granted for this test does not outlast it.
        SetPrivilegeText("");
        // The view points at m_db and is a child of m_frame, so it has to go before the base
        // fixture takes those down.
        m_tabs.reset();
        RecordViewTest::TearDown();
    }
    // Replaces the view of an earlier call, so a reference from that call is no longer valid. The
    // connection is set before Create and SetCustomer because the pages load their records through
    // it.
    CCustomerTabView& Tabs(int customer)
    {
        m_tabs = std::make_unique<CCustomerTabView>();
        m_tabs->m_pConnection = &m_db;
        EXPECT_TRUE(m_tabs->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 400), &m_frame, 0));
        m_tabs->SetCustomer(customer);
        return *m_tabs;
    }
    CCustomerOrderView& Orders() { return m_tabs->GetOrderPage(); }
    CCustomerPurchaseView& Purchases() { return m_tabs->GetPurchasePage(); }
    // SendMessage returns only after the command is handled, so any dialog hook has run and the
    // grid can be checked at once.
    static void Command(CWnd& page, UINT id) { page.SendMessage(WM_COMMAND, id, 0); }
    // Joins the cells of heading row 0 with commas, none before the first.
    static std::string Headings(CGridCtrl& grid)
    {
        std::string out;
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            out += (col ? "," : "") + grid.GetItemText(0, col);
        return out;
    }

    std::unique_ptr<CCustomerTabView> m_tabs;
};

TEST_F(CustomerSalesPagesTest, PagesShowTheCustomersRecordsNewestFirstAndFollowTheCustomer)
{
    // Starting with -1 shows that the headings are there even when no customer was ever set.
    CCustomerTabView& tabs = Tabs(-1);
    int dialogs = 0;
    m_hooks->modalDialog = [&](CDialog&) {
        ++dialogs;
        return IDCANCEL;
    };
    EXPECT_EQ(GridKeys(Orders().GetGrid()), "");
    EXPECT_EQ(GridKeys(Purchases().GetGrid()), "");
    EXPECT_EQ(Headings(Orders().GetGrid()), "编号,产品名称,序列号,单价,数量,运费,金额,付款方式,时间,备注");
    // Unlike the orders, the purchases have no column for 付款方式.
    EXPECT_EQ(Headings(Purchases().GetGrid()), "编号,产品名称,序列号,单价,数量,运费,金额,时间,备注");

    tabs.SetCustomer(12);
    EXPECT_EQ(GridKeys(Orders().GetGrid()), "2;1");
    EXPECT_EQ(Orders().GetGrid().GetItemText(1, 1), "彩信通");
    EXPECT_EQ(GridKeys(Purchases().GetGrid()), "1");
    EXPECT_EQ(Purchases().GetGrid().GetItemText(1, 1), "硒鼓");
    tabs.SetCustomer(13);
    EXPECT_EQ(GridKeys(Orders().GetGrid()), "3");
    EXPECT_EQ(GridKeys(Purchases().GetGrid()), "3;2");

    // No customer: empty pages, and adding does nothing at all.
    for (int none : { 0, -1 }) {
        tabs.SetCustomer(none);
        EXPECT_EQ(GridKeys(Orders().GetGrid()), "") << none;
        EXPECT_EQ(GridKeys(Purchases().GetGrid()), "") << none;
        Command(Orders(), CRecordListView::ID_LIST_ADD);
        Command(Purchases(), CRecordListView::ID_LIST_ADD);
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(CustomerSalesPagesTest, AddAndEditGoThroughTheRecordDialogsAndChangeOnlyTheirRow)
{
    Tabs(12);
    std::string customerShown, keyAsked;
    // New records: the dialog is asked for the customer; edits: for the record's key.
    m_hooks->modalDialog = [&](CDialog& d) {
        // One hook serves both pages; the type of the dialog tells which page opened it.
        if (auto* order = dynamic_cast<COrderEditDlg*>(&d)) {
            // GetString may return null when no key was passed, as for a new record. Both cases
            // become "", which then selects the text to type.
            const char* key = order->m_Params.GetString(".", "KeyId");
            keyAsked = key ? key : "";
            customerShown = d.GetDlgItemText(COrderEditDlg::IDC_CUSTOMERNAME);
            d.SetDlgItemText(COrderEditDlg::IDC_SERIALCODE, keyAsked.empty() ? "new/pw" : "S-2b");
        } else if (auto* purchase = dynamic_cast<CPurchaseEditDlg*>(&d)) {
            const char* key = purchase->m_Params.GetString(".", "KeyId");
            keyAsked = key ? key : "";
            customerShown = d.GetDlgItemText(CPurchaseEditDlg::IDC_CUSTOMERNAME);
            d.SetDlgItemText(CPurchaseEditDlg::IDC_STOCKNAME, keyAsked.empty() ? "碳粉" : "硒鼓二");
        }
        // OK is pressed on the dialog itself. The IDCANCEL returned afterwards does not undo that,
        // as the new rows below show.
        Ok(d);
        return IDCANCEL;
    };

    Command(Orders(), CRecordListView::ID_LIST_ADD);
    EXPECT_EQ(keyAsked, "");
    EXPECT_EQ(customerShown, "华东贸易");
    EXPECT_EQ(GridKeys(Orders().GetGrid()), "4;2;1") << "on top, without a re-query";
    EXPECT_EQ(Orders().GetGrid().GetItemText(1, 2), "new/pw");
    EXPECT_EQ(Column("select CustomerId || '|' || SerialCode from OrderData where KeyId=4"), "12|new/pw");

    Command(Purchases(), CRecordListView::ID_LIST_ADD);
    EXPECT_EQ(customerShown, "华东贸易");
    EXPECT_EQ(GridKeys(Purchases().GetGrid()), "4;1");
    EXPECT_EQ(Purchases().GetGrid().GetItemText(1, 1), "碳粉");
    EXPECT_EQ(Column("select CustomerId || '|' || StockName from PurchaseData where KeyId=4"), "12|碳粉");

    // Editing the second row writes the saved values into that row only.
    SelectRows(Orders().GetGrid(), 2, 2);
    // Order 4 now fills row 1, so row 2 is order 2.
    Command(Orders(), CRecordListView::ID_LIST_EDIT);
    EXPECT_EQ(keyAsked, "2");
    EXPECT_EQ(Orders().GetGrid().GetItemText(2, 2), "S-2b");
    EXPECT_EQ(Orders().GetGrid().GetItemText(1, 2), "new/pw");
    EXPECT_EQ(Column("select SerialCode from OrderData where KeyId=2"), "S-2b");
    SelectRows(Purchases().GetGrid(), 2, 2);
    Command(Purchases(), CRecordListView::ID_LIST_EDIT);
    EXPECT_EQ(keyAsked, "1");
    EXPECT_EQ(Purchases().GetGrid().GetItemText(2, 1), "硒鼓二");
    EXPECT_EQ(Column("select StockName from PurchaseData where KeyId=1"), "硒鼓二");
    // The streamed front() is evaluated only if the assertion fails, and then the list is not
    // empty.
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();

    // Cancel changes nothing; no selection names what is missing.
    m_hooks->modalDialog = [](CDialog&) { return IDCANCEL; };
    Command(Orders(), CRecordListView::ID_LIST_ADD);
    EXPECT_EQ(GridKeys(Orders().GetGrid()), "4;2;1");
    // The rows selected for the edits above would otherwise still count as a selection.
    Orders().GetGrid().ResetSelectedRange();
    Purchases().GetGrid().ResetSelectedRange();
    Command(Orders(), CRecordListView::ID_LIST_EDIT);
    Command(Purchases(), CRecordListView::ID_LIST_EDIT);
    EXPECT_EQ(m_messages, (std::vector<std::string> { "请选择要编辑的订单!", "请选择要编辑的订单!" }));
}

TEST_F(CustomerSalesPagesTest, ChangingOrdersTakesTheRightFirstAndRemovalLeavesTheOtherRows)
{
    Tabs(12);
    int dialogs = 0;
    m_hooks->modalDialog = [&](CDialog&) {
        ++dialogs;
        return IDCANCEL;
    };
    // Swaps the order right for another one, which must not be enough to change orders.
    SetPrivilegeText("查询客户");
    // A row is selected so that a missing selection cannot be the cause of the refusals.
    SelectRows(Orders().GetGrid(), 1, 1);
    for (UINT id :
        { CRecordListView::ID_LIST_ADD, CRecordListView::ID_LIST_EDIT, CRecordListView::ID_LIST_DELETE })
        Command(Orders(), id);
    // Refused before any selection is looked at.
    Orders().GetGrid().ResetSelectedRange();
    Command(Orders(), CRecordListView::ID_LIST_EDIT);
    // Three commands with a row selected and one edit without make four refusals.
    EXPECT_EQ(m_messages, std::vector<std::string>(4, "权限不足"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Column("select count(*) from OrderData"), "3");

    // Purchases ask for no right.
    m_messages.clear();
    SelectRows(Purchases().GetGrid(), 1, 1);
    Command(Purchases(), CRecordListView::ID_LIST_DELETE);
    // No answer is queued, and the deletion goes ahead, so the default reply confirms.
    EXPECT_EQ(m_messages, std::vector<std::string> { "确定要删除选择的信息吗?" });
    EXPECT_EQ(GridKeys(Purchases().GetGrid()), "");
    EXPECT_EQ(Column("select KeyId from PurchaseData order by KeyId"), "2;3");

    // With the right: the rows go from the grid and the table, the other customer's stay.
    SetPrivilegeText("添加订单");
    m_messages.clear();
    SelectRows(Orders().GetGrid(), 1, 2);
    // One queued answer serves one question: the first delete is cancelled, the second gets the
    // default and removes both rows.
    m_answers = { IDCANCEL };
    Command(Orders(), CRecordListView::ID_LIST_DELETE);
    EXPECT_EQ(GridKeys(Orders().GetGrid()), "2;1") << "Cancel keeps them";
    Command(Orders(), CRecordListView::ID_LIST_DELETE);
    EXPECT_EQ(GridKeys(Orders().GetGrid()), "");
    // Order 3 belongs to customer 13.
    EXPECT_EQ(Column("select KeyId from OrderData order by KeyId"), "3");
    EXPECT_EQ(m_messages, std::vector<std::string>(2, "确定要删除选择的信息吗?"));
}
