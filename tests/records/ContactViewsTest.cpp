// The contact page of the customer tabs and the contact search on a real database and real
// widgets: adding, editing and removing contacts, the popup total, a short message recorded
// as a trace, the search criteria, and opening a contact's customer.
#include "records/ContactEditDlg.h"
#include "records/ContactSearchDlg.h"
#include "records/ContactSearchView.h"
#include "records/CustomerDetailDlg.h"
#include "records/CustomerTabView.h"
#include "records/SendSmsDlg.h"

#include "tests/records/GridClicks.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>

#include <memory>

// The fixture puts either the customer tabs or the search view into a real frame window. Page and
// Search create the view, lend it the test database and return the part under test; the tests then
// send it WM_COMMAND messages or mouse clicks. Dialogs and menus opened on the way are answered by
// the hooks, and the outcome is read from the grid, the tables and m_messages.
class ContactViewsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 960, 600), nullptr, 0));
        Exec("insert into CustomerData(KeyId, CustomerName, Handler) values (17, '华东贸易', '张三'), (18, "
             "'江南机电', '李四')");
    }
    void TearDown() override
    {
        // The views go before the frame that is their parent, and both before the base class ends,
        // because the views hold the address of m_db.
        m_tabs.reset();
        m_search.reset();
        m_frame.DestroyWindow();
        // No event loop runs at this point, so objects waiting for a deferred delete are removed
        // by hand here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }
    CCustomerContactView& Page(int customer)
    {
        // A second call replaces the tab view, so a page returned by an earlier call must not be
        // used afterwards.
        m_tabs = std::make_unique<CCustomerTabView>();
        m_tabs->m_pConnection = &m_db;
        EXPECT_TRUE(m_tabs->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 400), &m_frame, 0));
        m_tabs->SetCustomer(customer);
        return m_tabs->GetContactPage();
    }
    CContactSearchView& Search()
    {
        m_search = std::make_unique<CContactSearchView>();
        // No load call follows Create, yet the tests find the grid filled straight away. The
        // connection therefore has to be set before.
        m_search->m_pConnection = &m_db;
        EXPECT_TRUE(
            m_search->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 500), &m_frame, 100));
        return *m_search;
    }
    static std::string Column0(CGridCtrl& grid)
    {
        std::string out;
        // Row 0 is the heading, so the records start at 1. Keys 3, 2 and 1 from top to bottom give
        // "3;2;1".
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += (row > 1 ? ";" : "") + grid.GetItemText(row, 0);
        return out;
    }
    // The contact dialog answers with a name typed and OK pressed.
    void AnswerContactDialog(const std::string& name)
    {
        // The name is captured by value because the hook runs long after this function has
        // returned.
        m_hooks->modalDialog = [this, name](CDialog& d) {
            // The counter lets a test show that a command opened no dialog at all.
            ++m_dialogs;
            d.SetDlgItemText(1012, name);
            QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
            return IDCANCEL;
        };
    }

    CWnd m_frame;
    std::unique_ptr<CCustomerTabView> m_tabs;
    std::unique_ptr<CContactSearchView> m_search;
    int m_dialogs = 0;
};

TEST_F(ContactViewsTest, AddingPutsTheFirstContactUnderTheHeadingAndTheNextOnTop)
{
    // With customer -1 there is nobody to add a contact to, so the command has to end before the
    // dialog: the count stays 0.
    CCustomerContactView& none = Page(-1);
    AnswerContactDialog("nobody");
    none.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    EXPECT_EQ(m_dialogs, 0);

    CCustomerContactView& page = Page(17);
    AnswerContactDialog("王五");
    page.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    AnswerContactDialog("赵六");
    page.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    EXPECT_EQ(m_dialogs, 2);
    // The table was empty, so the keys are 1 and 2, and the contact added last stands above the
    // first.
    EXPECT_EQ(Column0(page.GetGrid()), "2;1");
    EXPECT_EQ(page.GetGrid().GetItemText(1, 1), "赵六");
    // The hook types only the name; customer id and customer name are filled in by the page and
    // the dialog.
    EXPECT_EQ(
        Column("select Name || '|' || CustomerId || '|' || CustomerName from ContactData order by KeyId"),
        "王五|17|华东贸易;赵六|17|华东贸易");
}

TEST_F(ContactViewsTest, ADoubleClickEditsTheRowAndDeletingKeepsTheOthersWithoutAReload)
{
    Exec("insert into ContactData(KeyId, Name, CustomerId, Phone) values (1, 'a', 17, '1'), (2, 'b', 17, "
         "'2'), "
         "(3, 'c', 17, '3')");
    CCustomerContactView& page = Page(17);
    CGridCtrl& grid = page.GetGrid();
    // The row numbers used from here on rest on this order: key 3 is in row 1, key 2 in row 2 and
    // key 1 in row 3. That is why a mismatch stops the test.
    ASSERT_EQ(Column0(grid), "3;2;1");

    std::string editedKey;
    m_hooks->modalDialog = [&](CDialog& d) {
        editedKey = d.GetDlgItemText(1005);
        d.SetDlgItemText(1126, "021-99");
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    gridclicks::DoubleClick(grid, 2);
    // Whatever the double click has posted is handled here, before the checks look at its result.
    QCoreApplication::processEvents();
    EXPECT_EQ(editedKey, "2");
    EXPECT_EQ(grid.GetItemText(2, 2), "021-99"); // 电话

    // From now on the database refuses to delete contact 1, which gives the two rounds below a row
    // that fails each time.
    RefuseWrites("refuse", "delete", "ContactData", "old.KeyId=1", "contact 1 is locked");
    // Bottom-up: the lower one fails first; No keeps the upper one, Yes goes on to it.
    for (int answer : { IDNO, IDYES }) {
        // Rows 2 and 3 hold keys 2 and 1. The round answered with No removes neither, so the next
        // round can select the same two rows again.
        grid.SetSelectedRange(2, 1, 3, grid.GetColumnCount() - 1);
        m_messages.clear();
        // The answers are used up in order: IDOK for the first message and the answer under test
        // for the one that follows the failed delete.
        m_answers = { IDOK, answer };
        page.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
        ASSERT_EQ(m_messages.size(), 2u);
        EXPECT_TRUE(OnlyInTrace(m_messages[1], "contact 1 is locked"));
    }
    // After both rounds only contact 2 is gone, and grid and table have to agree on that.
    EXPECT_EQ(Column0(grid), "3;1");
    EXPECT_EQ(Column("select KeyId from ContactData order by KeyId"), "1;3");
}

TEST_F(ContactViewsTest, ThePopupTotalReportsTheStatementAndAnSmsIsRecorded)
{
    Exec("insert into ContactData(KeyId, Name, CustomerId, Mobile) values (1, 'Wang', 17, '13900001111')");
    CCustomerContactView& page = Page(17);
    CGridCtrl& grid = page.GetGrid();
    std::string smsTo;
    m_hooks->modalDialog = [&](CDialog& d) {
        // A cast to a reference throws when another kind of dialog opens, so a mix-up fails the
        // test instead of going unnoticed.
        auto& sms = dynamic_cast<CSendSmsDlg&>(d);
        smsTo = sms.m_strMobile;
        // The text is put straight into the member and the hook itself answers IDOK; no box is
        // filled and no button pressed.
        sms.m_strText = "明天到货";
        return IDOK;
    };
    page.SendMessage(WM_COMMAND, CContactListView::ID_SEND_SMS, 0); // no selection: nothing
    EXPECT_EQ(smsTo, "");
    const CMenu* shown = nullptr;
    // The returned id acts as the menu entry the user picks, so the right click ends in the total
    // command.
    m_hooks->popupMenu = [&](const win::PopupMenuRequest& r) -> UINT {
        shown = r.menu;
        return CRecordListView::ID_LIST_TOTAL;
    };
    gridclicks::Click(grid, 1, 1, Qt::RightButton);
    QCoreApplication::processEvents();
    ASSERT_NE(shown, nullptr);
    // The messages have not been cleared since the start, so a count of one also shows that the
    // short message command without a selection was silent.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "sum(fdtotal)")) << m_messages[0];

    grid.SetSelectedRange(1, 1, 1, grid.GetColumnCount() - 1);
    page.SendMessage(WM_COMMAND, CContactListView::ID_SEND_SMS, 0);
    EXPECT_EQ(smsTo, "13900001111");
    // The handler 张三 comes from customer 17, as the contact row has none. The title is the sent
    // text behind the prefix 短信:.
    EXPECT_EQ(
        Column("select CustomerId || '|' || CustomerName || '|' || Contact || '|' || Handler || '|' || Title "
               "from TraceData"),
        "17|华东贸易|Wang|张三|短信:明天到货");
}

TEST_F(ContactViewsTest, SearchCriteriaNarrowTheContacts)
{
    // The rows differ in exactly what the cases ask for: 139 is in the mobile of contact 1 but in
    // the phone of contact 2, contact 3 has a quote in its name, and its kind ends in a blank that
    // keeps it from equalling 贸易通.
    Exec("insert into ContactData(KeyId, Name, CustomerId, CustomerName, Mobile, Phone, Email, ICQ, "
         "NetCodeClass, NetCode) "
         "values (1, '王五', 17, '华东贸易', '13912345678', '', 'w@x.cn', '10001', '贸易通', 'wang5'), "
         "(2, '赵六', 17, '华东贸易', '', '021-1391', 'z@y.cn', '20002', '淘宝旺旺', 'zhao6'), "
         "(3, 'O''Neil', 18, '江南机电', '13800000000', '', '', '', '贸易通 ', ''), "
         "(4, '钱七', 18, '江南机电', '', '', '', '', 'MSN', '')");
    CContactSearchView& view = Search();
    ASSERT_EQ(Column0(view.GetGrid()), "4;3;2;1");
    struct Case
    {
        // Each pair is a control id and the text typed into it; an empty list presses OK without
        // any criterion.
        std::vector<std::pair<UINT, std::string>> typed;
        const char* keys;
    } cases[] = {
        { {}, "4;3;2;1" },
        { { { 1126, "139" } }, "2;1" }, // mobile or phone
        { { { 1009, "贸易通" } }, "1" }, // the whole kind only
        { { { 1012, "'" } }, "3" }, // a quote in a criterion
        { { { 1002, "江南" } }, "4;3" },
        { { { 1006, "0002" } }, "2" }, // QQ contains
        { { { 1125, "x.cn" }, { 1007, "wang" } }, "1" },
    };
    for (const Case& c : cases) {
        m_hooks->modalDialog = [&](CDialog& d) {
            for (const auto& [id, text] : c.typed)
                d.GetDlgItem(id)->SetWindowText(text);
            QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
            return IDCANCEL;
        };
        // All cases run on one view, and each search starts over: the quote finds contact 3
        // although the search before it had left only contact 1.
        view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_FIND, 0);
        EXPECT_EQ(Column0(view.GetGrid()), c.keys) << c.keys;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ContactViewsTest, TheContactsCustomerOpensInTheDetailDialog)
{
    // Contact 2 points to customer 99, who does not exist. The newest contact is on top, so it is
    // in row 1 and contact 1 in row 2.
    Exec("insert into ContactData(KeyId, Name, CustomerId) values (1, 'a', 17), (2, 'b', 99)");
    CContactSearchView& view = Search();
    CGridCtrl& grid = view.GetGrid();
    int shownCustomer = 0;
    std::string card;
    m_hooks->modalDialog = [&](CDialog& d) {
        auto& detail = dynamic_cast<CCustomerDetailDlg&>(d);
        shownCustomer = detail.m_nCustomerId;
        // The card is read while the dialog is still open, since the test has no access to the
        // dialog object after the command has ended.
        card = detail.GetTabView().GetAbstractPage().GetGrid().GetItemText(1, 1);
        return IDCANCEL;
    };
    view.SendMessage(WM_COMMAND, CContactSearchView::ID_SHOW_CUSTOMER, 0);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要查看的联系人!" });

    m_messages.clear();
    grid.SetSelectedRange(1, 1, 1, 1); // contact 2: its customer is gone
    view.SendMessage(WM_COMMAND, CContactSearchView::ID_SHOW_CUSTOMER, 0);
    EXPECT_EQ(m_messages, std::vector<std::string> { "资料不存在" });
    // The value is still 0, so the hook has not run: for a missing customer the message comes
    // instead of the dialog.
    EXPECT_EQ(shownCustomer, 0);

    m_messages.clear();
    grid.SetSelectedRange(2, 1, 2, 1);
    view.SendMessage(WM_COMMAND, CContactSearchView::ID_SHOW_CUSTOMER, 0);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(shownCustomer, 17);
    EXPECT_EQ(card, "华东贸易    编号:17");
}

// The QQ, mail and online-chat commands of the contact page, on a contact stored with
// blanks, "&", "#", "%" and a Chinese character whose second byte is a backslash: each
// value reaches its link as stored, and none adds a parameter or cuts the link short.
TEST_F(ContactViewsTest, LinkCommandsCarryTheContactAsStored)
{
    // The two bytes of 淺 are 9C 5C, so the name is expected as %CD%F5%20%9C%5C%26%23%25 in all
    // three links. The blank after 12345 is kept as well and ends up as %20.
    Exec("insert into ContactData(KeyId, Name, CustomerId, Email, ICQ, NetCodeClass, NetCode) values "
         "(1, '王 淺&#%', 17, 'wang@x.cn', '12345 ', '淘宝旺旺', 'a b#1&x')");
    // Without this host the QQ command would give a message and no link.
    testsupport::WriteFileBytes(m_dir.File("httpclient.ini"), "[QQChat]\r\nHost=chat.example.cn\r\n");
    std::vector<std::string> opened;
    m_hooks->openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    CCustomerContactView& page = Page(17);
    page.GetGrid().SetSelectedRange(1, 1, 1, 1);
    // The commands run in the same order as the links are listed in the expectation.
    for (UINT id : { CContactListView::ID_QQ_CHAT, CContactListView::ID_SEND_MAIL, CContactListView::ID_ONLINE_CHAT })
        page.SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(opened,
        (std::vector<std::string> {
            "http://chat.example.cn/msgrd?V=1&Uin=12345%20&Site=%CD%F5%20%9C%5C%26%23%25&Menu=yes",
            "mailto:wang@x.cn?Body=%CD%F5%20%9C%5C%26%23%25%C4%E3%BA%C3%21",
            "wangwang:SendIM?a%20b%231%26x&uid_t=%CD%F5%20%9C%5C%26%23%25" }));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ContactViewsTest, PictureOfTheContactDialogs)
{
    // The pictures are made only on request: without the variable the test is skipped before it
    // touches the database.
    const char* dir = std::getenv("BRINDO_SHOTS");
    if (!dir)
        GTEST_SKIP() << "BRINDO_SHOTS names no folder";
    Exec("insert into ContactData(KeyId, Name, CustomerId, CustomerName, Mobile, Email, ICQ, NetCodeClass, "
         "NetCode) "
         "values (1, '王五', 17, '华东贸易', '13900001111', 'wang@x.cn', '10001', '贸易通', 'wang5')");
    m_hooks->modalDialog = [&](CDialog& d) {
        // One hook serves both dialogs. The pointer cast gives null for the contact dialog, and
        // that decides the file name.
        const bool search = dynamic_cast<CContactSearchDlg*>(&d) != nullptr;
        d.GetSafeHwnd()->grab().save(
            QString::fromLocal8Bit(dir) + (search ? "/contact-search-dialog.png" : "/contact-dialog.png"));
        // Both dialogs are cancelled after the picture, so the stored contact stays as inserted.
        return IDCANCEL;
    };
    CContactEditDlg contact;
    contact.m_pConnection = &m_db;
    contact.m_Params.SetInt(".", "KeyId", 1);
    contact.DoModal();
    CContactSearchDlg search;
    search.DoModal();
}
