// The customer detail tabs on a real database and real widgets: the fixed tabs, the card,
// loading on selection in the customer list, a failing page beside loaded ones, the card's
// buttons, and the detail dialog.
#include "records/CustomerDetailDlg.h"
#include "records/CustomerListView.h"
#include "records/CustomerSearchView.h"
#include "records/CustomerTabView.h"
#include "records/SendSmsDlg.h"

#include "tests/records/GridClicks.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

#include <sys/stat.h>

// Fixture for the customer tabs. SetUp fills the database and creates the plain frame window
// m_frame. A test then opens the tabs alone with Tabs(), or inside the customer list with
// OpenList(), while the search test builds its own view. The static helpers turn grid contents
// into strings, so that one comparison covers a whole page. Database access, hooks and recorded
// messages are inherited from DatabaseTest.
class CustomerTabViewTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the inserts below and the views' m_pConnection use the
        // database it provides.
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 960, 640), nullptr, 0));
        Exec("insert into CustomerClass values (1, 0, '华东', '/华东')");
        // Customer 17 has a value in every column listed, while 18 has NULL wherever the card must
        // cope with missing data. Both have IsProvider 0 and so pass the filter " IsProvider<1 "
        // of the list and the search.
        Exec(
            "insert into CustomerData(KeyId, CustomerName, Contact, RegTime, Phone, Fax, Mobile, Email, "
            "Homepage, "
            "Address, ZIPCode, Province, City, ClassPath, CustomerClass, FDLevel, Handler, FDSource, "
            "Comment, LastTime, "
            "IsProvider) values "
            "(17, '华东贸易', '王经理', '2024-03-01 09:00:00', '021-1', '021-2', '13900001111', 'wang@x.cn', "
            "'www.x.cn', '上海路1号', '200001', '上海', '上海', '/华东/', 1, 'A', '张三', "
            "'展会', '第一行\r\n第二行', "
            "'2024-03-02 09:00:00', 0), "
            "(18, '江南机电', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '/华东/', 1, "
            "NULL, "
            "NULL, NULL, NULL, '2024-03-01 09:00:00', 0)");
        // Two contacts belong to 17 and one to 18, so the contact page's keys tell which customer
        // is loaded: "2;1" or "3".
        Exec("insert into ContactData(KeyId, Name, CustomerId, Mobile) values (1, '王五', 17, '139'), "
             "(2, '赵六', 17, '138'), (3, '钱七', 18, '137')");
    }
    void TearDown() override
    {
        // The views go before m_frame, which is their parent window. The posted deferred deletes
        // are then carried out, so that widgets still waiting for deletion are gone before the
        // base takes the database down.
        m_list.reset();
        m_search.reset();
        m_tabs.reset();
        m_frame.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    // The customer list of the customers (not the providers), shown.
    void OpenList()
    {
        m_list = std::make_unique<CCustomerListView>();
        // Connection and filter are set before Create, since callers read the rows as soon as
        // OpenList returns, without a separate load call.
        m_list->m_pConnection = &m_db;
        m_list->m_strFilter = " IsProvider<1 ";
        // A failed ASSERT leaves this helper but not the test that called it, which is why callers
        // wrap OpenList in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_list->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 960, 640), &m_frame, 100));
        m_frame.ShowWindow(SW_SHOW);
    }
    // Opens the tab view without a customer. The fixture owns the view, so the reference holds
    // until the next call of Tabs() or until TearDown.
    CCustomerTabView& Tabs()
    {
        m_tabs = std::make_unique<CCustomerTabView>();
        m_tabs->m_pConnection = &m_db;
        // EXPECT instead of ASSERT, because ASSERT macros need a function that returns void.
        EXPECT_TRUE(m_tabs->Create(
            nullptr, "CustomerTabView", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 400), &m_frame, 0));
        m_frame.ShowWindow(SW_SHOW);
        return *m_tabs;
    }
    // Joins the card as one "label=value" line per row. Row 0 is the header and is skipped, so a
    // card without a customer gives "".
    static std::string Card(CCustomerAbstractView& page)
    {
        std::string out;
        CGridCtrl& grid = page.GetGrid();
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += grid.GetItemText(row, 0) + "=" + grid.GetItemText(row, 1) + "\n";
        return out;
    }
    // Joins the first column of the data rows with ";", in the order shown; a grid with nothing
    // but its header gives "".
    static std::string Keys(CGridCtrl& grid)
    {
        std::string out;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += (row > 1 ? ";" : "") + grid.GetItemText(row, 0);
        return out;
    }
    // Each tab carries its page window in lParam; the result is null if the tab control has no
    // such item.
    static CWnd* PageOfTab(CPageTabCtrl& tabs, int tab)
    {
        TCITEM item {};
        item.mask = TCIF_PARAM;
        return tabs.GetItem(tab, &item) ? reinterpret_cast<CWnd*>(item.lParam) : nullptr;
    }
    // As a click on the tab does it.
    static void ChooseTab(CPageTabCtrl& tabs, int tab)
    {
        // In MFC, SetCurSel sends no selection change notice, so the page has to be brought up by
        // a call of its own.
        tabs.SetCurSel(tab);
        tabs.ShowPage(PageOfTab(tabs, tab));
    }
    static void ClickRow(CGridCtrl& grid, int row) { gridclicks::Click(grid, row, 2); }
    // Writes a picture of the widget if BRINDO_SHOTS names a directory; without that variable
    // nothing is written.
    static void Save(QWidget* widget, const char* name)
    {
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            widget->grab().save(QString::fromLocal8Bit(dir) + "/" + name);
    }

    // Declared before the views so that it is destroyed after them, members being destroyed in
    // reverse order.
    CWnd m_frame;
    std::unique_ptr<CCustomerTabView> m_tabs;
    std::unique_ptr<CCustomerListView> m_list;
    std::unique_ptr<CCustomerSearchView> m_search;
};

TEST_F(CustomerTabViewTest, SevenTabsInTheirOrderWithTheCardFirst)
{
    CCustomerTabView& view = Tabs();
    CPageTabCtrl& tabs = view.GetTabs();
    std::vector<std::string> captions;
    std::vector<std::string> pages;
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        captions.push_back(tabs.GetItemText(i));
        // The page's window text is its class name here, so the second comparison proves that each
        // caption leads to the right kind of page.
        pages.push_back(PageOfTab(tabs, i)->GetWindowText());
    }
    EXPECT_EQ(captions,
        (std::vector<std::string> {
            "基本资料", "联系人", "跟踪计划", "沟通记录", "销售记录", "合作机会", "采购记录" }));
    EXPECT_EQ(pages,
        (std::vector<std::string> { "CCustomerAbstractView", "CCustomerContactView", "CTrackPlanView",
            "CCustomerTraceView", "CCustomerOrderView", "CCustomerStockView", "CCustomerPurchaseView" }));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.GetCurrentPage(), &view.GetAbstractPage());
    EXPECT_TRUE(view.GetAbstractPage().IsWindowVisible());
    EXPECT_FALSE(view.GetContactPage().IsWindowVisible());
    // No customer yet: empty pages.
    EXPECT_EQ(view.GetAbstractPage().GetGrid().GetRowCount(), 1);
    EXPECT_EQ(view.GetContactPage().GetGrid().GetRowCount(), 1);
}

TEST_F(CustomerTabViewTest, TheCardShowsTheRecordWithItsFixedLabels)
{
    CCustomerTabView& view = Tabs();
    view.SetCustomer(17);
    CCustomerAbstractView& card = view.GetAbstractPage();
    // Several fields share one row: the first label stands in column 0 and the others inside the
    // text of column 1, as with phone, fax and mobile. The line break within the remark must
    // survive unchanged.
    EXPECT_EQ(Card(card),
        "客户名称=华东贸易    编号:17\n"
        "联系人=王经理   注册时间:2024-03-01 09:00:00\n"
        "电话=021-1   传真:021-2   手机:13900001111\n"
        "电子邮件=wang@x.cn\n"
        "网站主页=www.x.cn\n"
        "通讯地址=上海路1号    邮政编码:200001\n"
        "省份=上海    城市:上海\n"
        "客户分类=/华东/    级别:A\n"
        "经理人=张三    来源:展会\n"
        "备注=第一行\r\n第二行\n");
    // Row 10 is the remark, the last of the ten data rows, and is given a fixed height for text of
    // several lines.
    EXPECT_EQ(card.GetGrid().GetRowHeight(10), 200);
    // The contact with the highest key comes first.
    EXPECT_EQ(Keys(view.GetContactPage().GetGrid()), "2;1");

    view.SetCustomer(18); // NULL fields: the fixed labels alone
    EXPECT_EQ(Card(card),
        "客户名称=江南机电    编号:18\n联系人=   注册时间:\n电话=   传真:   手机:\n电子邮件=\n网站主页=\n"
        "通讯地址=    邮政编码:\n省份=    城市:\n客户分类=/华东/    级别:\n经理人=    来源:\n备注=\n");
    EXPECT_EQ(Keys(view.GetContactPage().GetGrid()), "3");

    // Customer 18 is still loaded when the loop starts, so the first pass shows that old rows are
    // cleared. A key with no record, such as 99, counts as no customer and raises no message.
    for (int none : { 0, -1, 99 }) {
        view.SetCustomer(none);
        EXPECT_EQ(card.GetGrid().GetRowCount(), 1) << none;
        EXPECT_EQ(view.GetContactPage().GetGrid().GetRowCount(), 1) << none;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(CustomerTabViewTest, APageThatFailsSaysSoWhileTheOthersLoad)
{
    CCustomerTabView& view = Tabs();
    view.SetCustomer(17);
    // With the table renamed, the contact page's query fails while CustomerData stays readable.
    // Customer 17 was loaded before, so there are old contact rows that could wrongly remain.
    Exec("alter table ContactData rename to ContactGone");
    view.SetCustomer(18);
    // One failing page gives exactly one message, and the other pages add none.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "ContactData")) << m_messages[0];
    EXPECT_NE(Card(view.GetAbstractPage()).find("江南机电"), std::string::npos);
    // The failed page shows no rows of the customer before.
    EXPECT_EQ(view.GetContactPage().GetGrid().GetRowCount(), 1);
}

TEST_F(CustomerTabViewTest, TheCustomerListShowsTheSelectedCustomerBelowItsGrid)
{
    ASSERT_NO_FATAL_FAILURE(OpenList());
    CGridCtrl& grid = m_list->GetGrid();
    ASSERT_EQ(Keys(grid), "17;18");
    CCustomerTabView& view = m_list->GetTabView();
    ASSERT_TRUE(view.IsWindowVisible());

    ClickRow(grid, 1);
    EXPECT_NE(Card(view.GetAbstractPage()).find("华东贸易"), std::string::npos);
    ChooseTab(view.GetTabs(), 1);
    Save(m_frame.GetSafeHwnd(), "customer-list-tabs.png");

    // Another customer keeps the chosen tab and reloads every page.
    ChooseTab(view.GetTabs(), 6);
    ClickRow(grid, 2);
    EXPECT_EQ(view.GetTabs().GetCurSel(), 6);
    // Tab 6 is in front at this point, so the card and the contacts are reloaded although they are
    // hidden.
    EXPECT_NE(Card(view.GetAbstractPage()).find("江南机电"), std::string::npos);
    EXPECT_EQ(Keys(view.GetContactPage().GetGrid()), "3");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(CustomerTabViewTest, DeletingTheShownCustomerLetsGoOfItInEveryTab)
{
    ASSERT_NO_FATAL_FAILURE(OpenList());
    CGridCtrl& grid = m_list->GetGrid();
    ASSERT_EQ(Keys(grid), "17;18");
    CCustomerTabView& view = m_list->GetTabView();
    ClickRow(grid, 1);
    // Makes sure the contacts were loaded, otherwise their absence after the delete would prove
    // nothing.
    ASSERT_EQ(Keys(view.GetContactPage().GetGrid()), "2;1");

    // The answer has to be in place before the command, because the delete asks its question while
    // SendMessage is running.
    m_answers = { IDOK };
    m_list->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
    ASSERT_EQ(Column("select count(*) from CustomerData where KeyId=17"), "0");
    EXPECT_EQ(Card(view.GetAbstractPage()).find("华东贸易"), std::string::npos);
    EXPECT_EQ(Keys(view.GetContactPage().GetGrid()), "");
    // The contact page adds nothing for the customer that is gone.
    int opened = 0;
    // Counts dialogs instead of showing them; an add that still believed in customer 17 would
    // raise the count.
    m_hooks->modalDialog = [&](CDialog&) {
        ++opened;
        return IDCANCEL;
    };
    view.GetContactPage().SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    EXPECT_EQ(opened, 0);
    // SetUp gave customer 17 two contacts, so 0 shows both that they went with the customer and
    // that the add wrote none.
    EXPECT_EQ(Column("select count(*) from ContactData where CustomerId=17"), "0");
}

TEST_F(CustomerTabViewTest, TheCustomerSearchShowsTheSelectedCustomerBelowItsGrid)
{
    m_search = std::make_unique<CCustomerSearchView>();
    m_search->m_pConnection = &m_db;
    m_search->m_strFilter = " IsProvider<1 ";
    m_search->m_strUserName = "roded";
    ASSERT_TRUE(m_search->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 960, 640), &m_frame, 100));
    m_frame.ShowWindow(SW_SHOW);
    CGridCtrl& grid = m_search->GetGrid();
    // The header and at least two customers, as the loop below clicks rows 1 and 2.
    ASSERT_GE(grid.GetRowCount(), 3);
    CCustomerTabView& view = m_search->GetTabView();
    ASSERT_TRUE(view.IsWindowVisible());

    for (int row : { 1, 2 }) {
        ClickRow(grid, row);
        // The expected name is read from the clicked row, so the test does not depend on the order
        // of the result.
        const std::string name = grid.GetItemText(row, 1);
        EXPECT_NE(Card(view.GetAbstractPage()).find(name), std::string::npos) << name;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(CustomerTabViewTest, TheCardsButtonsReachTheCustomer)
{
    CCustomerTabView& view = Tabs();
    CCustomerAbstractView& card = view.GetAbstractPage();
    std::vector<std::string> opened;
    // Records the address instead of opening it; returning true reports success to the card.
    m_hooks->openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    ::mkdir(m_dir.File("data").c_str(), 0700);
    testsupport::WriteFileBytes(
        m_dir.File("data/smsgate.ini"), "[.]\r\nServerURL=http://127.0.0.1:1/cgi-bin/sendsms\r\n");
    std::string smsTo;
    // Stands in for the user at the SMS dialog: it notes the number the card filled in, supplies
    // the text and confirms. Other dialogs are cancelled.
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto* sms = dynamic_cast<CSendSmsDlg*>(&dlg);
        if (!sms)
            return IDCANCEL;
        smsTo = sms->m_strMobile;
        sms->m_strText = "货已发出";
        return IDOK;
    };
    auto command = [&](UINT id) { card.SendMessage(WM_COMMAND, id, 0); };

    view.SetCustomer(99); // no record: the buttons do nothing
    for (UINT id : { CCustomerAbstractView::ID_SEND_SMS, CCustomerAbstractView::ID_VISIT_HOMEPAGE,
             CCustomerAbstractView::ID_SEND_MAIL })
        command(id);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(smsTo, "");

    view.SetCustomer(17);
    command(CCustomerAbstractView::ID_VISIT_HOMEPAGE);
    command(CCustomerAbstractView::ID_SEND_MAIL);
    EXPECT_EQ(opened,
        (std::vector<std::string> {
            "http://www.x.cn", "mailto:wang@x.cn?Body=%BB%AA%B6%AB%C3%B3%D2%D7%C4%E3%BA%C3%21" }));
    command(CCustomerAbstractView::ID_SEND_SMS);
    EXPECT_EQ(smsTo, "13900001111");
    // A short message fits into the title behind its prefix, so FDText stays empty, which is the
    // reason for the trailing "|". Comparing with Now() relies on a clock that stands still during
    // the test.
    EXPECT_EQ(Column("select CustomerId || '|' || CustomerName || '|' || Contact || '|' || Handler || '|' || "
                     "Title || '|' "
                     "|| FDTime || '|' || FDText from TraceData"),
        "17|华东贸易|王经理|张三|短信:货已发出|" + timetext::Now() + "|");

    // A message too long for the record's title is kept whole in its text; the title keeps
    // as much as fits.
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += "长";
    // Replaces the earlier hook, so from here on smsTo is no longer updated.
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto* sms = dynamic_cast<CSendSmsDlg*>(&dlg);
        if (sms)
            sms->m_strText = longText;
        return sms ? IDOK : IDCANCEL;
    };
    command(CCustomerAbstractView::ID_SEND_SMS);
    // The record of the short message has an empty FDText, so the condition picks the second one.
    // The expected cut counts two bytes for each 长: 504 bytes are 252 characters, and with the
    // three of the prefix the title has 255.
    EXPECT_EQ(Column("select Title || '|' || FDText from TraceData where FDText <> ''"),
        "短信:" + longText.substr(0, 2 * 252) + "|" + longText);

    // A double click on the card changes nothing.
    gridclicks::DoubleClick(card.GetGrid(), 1, 1);
    // Runs whatever the double click may have posted, so that a late effect would be seen by the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_NE(Card(card).find("华东贸易"), std::string::npos);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(CustomerTabViewTest, TheDetailDialogShowsOneCustomerAndGrowsWithIt)
{
    CCustomerDetailDlg dlg;
    dlg.m_nCustomerId = 17;
    dlg.m_pConnection = &m_db;
    std::string caption, card;
    CRect before, client, tabs, page;
    // The hook runs while the dialog's windows exist, so everything is measured here and copied
    // out; the comparisons follow after DoModal.
    m_hooks->modalDialog = [&](CDialog& d) {
        caption = d.GetWindowText();
        card = Card(dlg.GetTabView().GetAbstractPage());
        Save(d.GetSafeHwnd(), "customer-detail.png");
        d.GetClientRect(&before);
        // The new outer size is computed from the old client size. The client area therefore grows
        // by less than 200 and 100 if the window has a frame, and the test asks for growth, not
        // for an exact amount.
        d.SetWindowPos(nullptr, 0, 0, before.Width() + 200, before.Height() + 100, SWP_NOMOVE | SWP_NOZORDER);
        d.GetClientRect(&client);
        dlg.GetTabView().GetTabs().GetClientRect(&tabs);
        dlg.GetTabView().GetAbstractPage().GetClientRect(&page);
        return IDCANCEL;
    };
    dlg.DoModal();
    EXPECT_EQ(caption, "客户资料");
    EXPECT_NE(card.find("华东贸易    编号:17"), std::string::npos);
    EXPECT_EQ(tabs.Width(), client.Width());
    EXPECT_EQ(tabs.Height(), client.Height());
    // The page is allowed to be a little smaller than the client area, which leaves up to 20
    // pixels of width for borders and 50 of height for the tab strip.
    EXPECT_GT(page.Width(), client.Width() - 20);
    EXPECT_GT(page.Height(), client.Height() - 50);
    // Proves that the resize took effect; without growth the comparisons above would say nothing
    // about following it.
    EXPECT_GT(client.Width(), before.Width());
}
