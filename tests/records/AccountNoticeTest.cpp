// The account-notice mail sent to a real SMTP server (aiosmtpd on loopback, AUTH LOGIN):
// the checks in their order, the filled GBK template and headers as received, several
// recipients, the order list's shipping notice, the customer list's popup item and the
// button of a customer's order page.
#include "platform/sys/SecretProtect.h"
#include "records/AccountNotice.h"
#include "records/CustomerListView.h"
#include "records/CustomerTabView.h"
#include "records/OrderListView.h"
#include "records/RecordMenus.h"
#include "shared/settings/Privilege.h"

#include "tests/shared/net/NetPeers.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>

using namespace netpeers;

// Sends account notices to a local SMTP peer process and checks the messages shown to the user
// against the mail the peer wrote to a file. The peer and its folder serve the whole suite, while
// each test gets its own database, template and email.ini. SetUp deletes the last received mail,
// so a missing file means that nothing was delivered. The notice is called directly in the first
// tests and through the commands of the order list, customer list and order page in the last ones.
class AccountNoticeTest : public DatabaseTest
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        s_peer = new PeerProcess;
        int port = FreePort();
        // The start error is kept, not asserted here; SetUp checks it, so each test fails with the
        // reason.
        s_error = s_peer->Start({ Python(), testsupport::FixturePath("net/smtp_peer.py"),
                                    std::to_string(port), "normal", s_dir->File("message.eml") },
            port, s_dir->File("smtp.log"));
    }
    static void TearDownTestSuite()
    {
        // The peer goes first, because its log and the received mail lie in the folder deleted
        // next.
        delete s_peer;
        delete s_dir;
    }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_EQ(s_error, "");
        std::remove(s_dir->File("message.eml").c_str());
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 600), nullptr, 0));
        std::filesystem::create_directories(m_dir.File("templet"));
        WriteTemplate("尊敬的[CustomerName]:\r\n帐号 [UserName] 密码 [UserPass]\r\n短信 [SMSCount] 条, "
                      "[SMSCount] 条\r\n"
                      "[ProductName]\r\n");
        std::string secret;
        // The settings file holds the password in protected form, so it has to be protected before
        // it is written.
        ASSERT_TRUE(sys::ProtectSecret("s3cret", secret));
        WriteSettings("From = sales@brindo.test\r\nUserName = mailer\r\nUserPass = " + secret + "\r\n");
        // The address list has a blank and a closing ";" to be cleaned up, and customer 13 has no
        // address. The later date puts customer 12 in the first row of the customer list.
        Exec("insert into CustomerData(KeyId, CustomerName, Email, CustomerClass, ClassPath, IsProvider, "
             "LastTime) "
             "values (12, '华东贸易', 'a@x.test; b@y.test;', 1, '/A/', 0, '2024-01-02'), "
             "(13, '无邮件', '', 1, '/A/', 0, '2024-01-01')");
        Exec("insert into CustomerClass values (1, 0, 'A', '/A')");
        // Each order serves a case: 1 is an older one with another account, 2 is the good one, 3
        // has no serial code, 4 belongs to the customer without an address, and 5 to a customer
        // who does not exist.
        Exec("insert into OrderData(KeyId, CustomerId, CustomerName, ProductName, SerialCode, Quantity, "
             "Handler) values "
             "(1, 12, '华东贸易', '短信通', 'old/pw', 100, 'roded'), (2, 12, '华东贸易', '短信通', "
             "'acc/p/w', 5000, "
             "'roded'), (3, 12, '华东贸易', '短信通', '', 1, 'roded'), (4, 13, '无邮件', '短信通', 'x/y', 1, "
             "'roded'), "
             "(5, 99, '已删除', '短信通', 'x/y', 1, 'roded')");
    }
    void TearDown() override
    {
        // The views are children of the owner window and use the database, so they go before both.
        m_orders.reset();
        m_customers.reset();
        m_tabs.reset();
        m_owner.DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DatabaseTest::TearDown();
    }

public:
    // Public, because the lambdas in the case table call it through a reference to this base
    // class, which protected access from a derived test would not allow.
    void WriteTemplate(const std::string& text)
    {
        testsupport::WriteFileBytes(m_dir.File("templet/create_ombrel_user.txt"), text);
    }
    void WriteSettings(const std::string& extra)
    {
        // The whole file is written anew, so no setting of an earlier call survives. The extra
        // lines come last and fall into the same section.
        testsupport::WriteFileBytes(m_dir.File("email.ini"),
            "[.]\r\nSMTPServer = 127.0.0.1\r\nSMTPPort = " + std::to_string(s_peer->Port())
                + "\r\nReplyTimeout = 5000\r\n" + extra);
    }

protected:
    void Send(const std::string& key, const std::string& serial)
    {
        // Product and customer name are handed over as fixed texts; the key is what leads to the
        // quantity and the address in the database.
        accountnotice::Send(&m_owner, &m_db, { key, "短信通", "华东贸易", serial });
    }
    static std::string Received() { return testsupport::ReadFileBytes(s_dir->File("message.eml")); }
    static bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    CWnd m_owner;
    std::unique_ptr<COrderListView> m_orders;
    std::unique_ptr<CCustomerListView> m_customers;
    std::unique_ptr<CCustomerTabView> m_tabs;
    // Static, since the suite's set-up runs without a fixture object.
    static testsupport::TempDir* s_dir;
    static PeerProcess* s_peer;
    static std::string s_error;
};

testsupport::TempDir* AccountNoticeTest::s_dir = nullptr;
PeerProcess* AccountNoticeTest::s_peer = nullptr;
std::string AccountNoticeTest::s_error;

TEST_F(AccountNoticeTest, TheNoticeArrivesFilledWithEveryRecipientAndTheSendersHeaders)
{
    Send("2", "acc/p/w");
    EXPECT_EQ(m_messages, std::vector<std::string> { "邮件发送成功!" });
    std::string mail = Received();
    ASSERT_FALSE(mail.empty());
    // The peer writes the envelope first: one line with the sender, one with the recipients joined
    // by commas. The two nested searches cut the text just after the second line end.
    EXPECT_EQ(
        mail.substr(0, mail.find('\n', mail.find('\n') + 1) + 1), "sales@brindo.test\na@x.test,b@y.test\n");
    EXPECT_TRUE(Contains(mail, "Subject: 帐户开通: 欢迎使用Quorvel短信通!(重要信息)\r\n"));
    EXPECT_TRUE(Contains(mail, "From: sales@brindo.test\r\n"));
    EXPECT_TRUE(Contains(mail, "Reply-To: sales@brindo.test\r\n"));
    EXPECT_TRUE(Contains(mail, "To: a@x.test,b@y.test\r\n"));
    EXPECT_TRUE(Contains(mail, "charset=gb2312"));
    // The password keeps its second "/"; a placeholder written twice is replaced twice.
    EXPECT_TRUE(Contains(mail, "尊敬的华东贸易:\r\n帐号 acc 密码 p/w\r\n短信 5000 条, 5000 条\r\n短信通\r\n"))
        << mail;
}

TEST_F(AccountNoticeTest, TheFirstMissingPieceIsReportedAndNothingIsSent)
{
    struct Case
    {
        const char* key;
        const char* serial;
        std::function<void(AccountNoticeTest&)> prepare;
        const char* message;
    };
    // The rows follow the order of the checks, each one getting past those before it: both parts
    // of the serial code, the order, the customer, the address, the template, the sender. What a
    // row prepares stays in place for the next, so the last one must write a template again after
    // the row that emptied it.
    const Case cases[] = {
        { "2", "", nullptr, "未指定短信帐号在SerialCode中" },
        { "2", "accpw", nullptr, "未指定验证密码在SerialCode中" },
        { "77", "a/b", nullptr, "指定的数据不存在!" },
        { "5", "a/b", nullptr, "客户信息不存在!" },
        { "4", "a/b", nullptr, "客户没有登记电子邮件地址!" },
        { "2", "a/b", [](AccountNoticeTest& t) { t.WriteTemplate(""); }, "邮件模板未建立!" },
        { "2", "a/b",
            [](AccountNoticeTest& t) {
                t.WriteTemplate("x");
                // These settings have a login name but no From line.
                t.WriteSettings("UserName = mailer\r\n");
            },
            "未设定邮件发送帐号email.ini" },
    };
    for (const Case& c : cases) {
        m_messages.clear();
        if (c.prepare)
            c.prepare(*this);
        Send(c.key, c.serial);
        EXPECT_EQ(m_messages, std::vector<std::string> { c.message }) << c.key << " " << c.serial;
    }
    // A port that is not one whole number from 1 to 65535 is not read by its first digits.
    WriteTemplate("x");
    // A number with a letter behind it, one above the range and one below it. The message must
    // quote the value as it was written.
    for (const std::string& port : { std::to_string(s_peer->Port()) + "x", std::string("70000"), std::string("0") }) {
        testsupport::WriteFileBytes(m_dir.File("email.ini"), "[.]\r\nFrom = sales@brindo.test\r\nSMTPServer = "
                                                             "127.0.0.1\r\nSMTPPort = " + port + "\r\n");
        m_messages.clear();
        Send("2", "a/b");
        EXPECT_EQ(m_messages, std::vector<std::string> { "email.ini 中的 SMTPPort 无效: " + port });
        EXPECT_FALSE(testsupport::FileExists(s_dir->File("message.eml"))) << port;
    }
    // So too the waits: "30s" is not 30 milliseconds, nor is 0 or a negative wait one of 1.
    for (const auto& [key, value] : { std::pair<std::string, std::string> { "Timeout", "30s" }, { "Timeout", "0" },
                                      { "ReplyTimeout", "-5" }, { "ReplyTimeout", "1 000" } }) {
        testsupport::WriteFileBytes(m_dir.File("email.ini"), "[.]\r\nFrom = sales@brindo.test\r\nSMTPServer = "
                                                             "127.0.0.1\r\nSMTPPort = " + std::to_string(s_peer->Port())
                + "\r\n" + key + " = " + value + "\r\n");
        m_messages.clear();
        Send("2", "a/b");
        EXPECT_EQ(m_messages, std::vector<std::string> { "email.ini 中的 " + key + " 无效: " + value });
        EXPECT_FALSE(testsupport::FileExists(s_dir->File("message.eml"))) << key << value;
    }
    // A refused login stops before any mail.
    WriteSettings("From = sales@brindo.test\r\nUserName = mailer\r\nUserPass = wrong\r\n");
    m_messages.clear();
    Send("2", "a/b");
    // The wording of the refusal is left open; it only has to be a single message other than the
    // one for success.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0], "邮件发送成功!");
    EXPECT_FALSE(testsupport::FileExists(s_dir->File("message.eml")));
}

TEST_F(AccountNoticeTest, ValuesAreNotReplacedAgainAndRecipientsAreCleaned)
{
    // The template is replaced in one pass: the text put in for the first placeholder looks like
    // the second but stays, while the second one of the template becomes "pw". Replacing name
    // after name would give "pw-pw".
    EXPECT_EQ(accountnotice::FillTemplate(
                  "[UserName]-[UserPass]", { { "[UserName]", "[UserPass]" }, { "[UserPass]", "pw" } }),
        "[UserPass]-pw");
    EXPECT_EQ(accountnotice::FillTemplate("无占位符", { { "[UserName]", "x" } }), "无占位符");
    // The list is split at ";", blanks around an address are removed and empty entries skipped.
    // The last entry is no plain address and is dropped whole, not reduced to the part in
    // brackets.
    EXPECT_EQ(accountnotice::Recipients(" a@x.test ;;b@y.test;\r\nRCPT TO:<c@z>;"),
        (std::vector<std::string> { "a@x.test", "b@y.test" }));
}

TEST_F(AccountNoticeTest, TheOrderListsShippingNoticeAndTheCustomerListsPopup)
{
    m_orders = std::make_unique<COrderListView>();
    m_orders->m_pConnection = &m_db;
    m_orders->m_strUserName = "roded";
    ASSERT_TRUE(m_orders->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 980, 560), &m_owner, 100));
    m_orders->SendMessage(WM_COMMAND, COrderListView::ID_ORDER_NOTICE, 0);
    EXPECT_TRUE(m_messages.empty()) << "no selection: nothing";
    CGridCtrl& grid = m_orders->GetGrid();
    // The list shows the latest order first, so row 3 is order 3 and row 4 is order 2.
    grid.SetSelectedRange(3, 1, 3, 5); // order 3: no serial code
    m_orders->SendMessage(WM_COMMAND, COrderListView::ID_ORDER_NOTICE, 0);
    grid.SetSelectedRange(4, 1, 4, 5); // order 2
    m_orders->SendMessage(WM_COMMAND, COrderListView::ID_ORDER_NOTICE, 0);
    // The messages were not cleared between the two commands, so both stand here in order.
    EXPECT_EQ(m_messages, (std::vector<std::string> { "未指定发货单号在SerialCode中", "邮件发送成功!" }));
    std::string mail = Received();
    EXPECT_TRUE(Contains(mail, "Subject: 帐户开通: 欢迎使用短信通!(重要信息)\r\n"));
    // The shipping notice takes the whole serial code as one number and does not split it at "/".
    // With no password to fill in, that placeholder stays in the text.
    EXPECT_TRUE(Contains(mail, "帐号 acc/p/w 密码 [UserPass]\r\n")) << mail;

    // From a customer row: that customer's latest order with a serial code.
    std::remove(s_dir->File("message.eml").c_str());
    // Both the mail file and the messages are cleared, or the checks below could be met by the
    // mail sent before.
    m_messages.clear();
    m_customers = std::make_unique<CCustomerListView>();
    m_customers->m_pConnection = &m_db;
    m_customers->m_strFilter = " IsProvider<1 ";
    ASSERT_TRUE(
        m_customers->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 960, 600), &m_owner, 101));
    m_customers->GetGrid().SetSelectedRange(1, 1, 1, 3);
    ASSERT_EQ(m_customers->GetGrid().GetItemText(1, 0), "12");
    // Order 3 is the customer's latest but has no serial code, so order 2 is taken and not the
    // older order 1 with its other account.
    m_customers->SendMessage(WM_COMMAND, ID_ACCOUNT_NOTICE, 0);
    EXPECT_EQ(m_messages, std::vector<std::string> { "邮件发送成功!" });
    EXPECT_TRUE(Contains(Received(), "帐号 acc 密码 p/w\r\n"));
}

TEST_F(AccountNoticeTest, TheOrderPageMailsTheSelectedOrderWithoutAskingForARight)
{
    SetPrivilegeText(""); // may not change orders, may still send the notice
    m_tabs = std::make_unique<CCustomerTabView>();
    m_tabs->m_pConnection = &m_db;
    ASSERT_TRUE(m_tabs->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 960, 400), &m_owner, 0));
    // Loads the orders of customer 12, latest first: 3, 2, 1. Order 2 is therefore in row 2, which
    // is asserted before it is selected.
    m_tabs->SetCustomer(12);
    CCustomerOrderView& page = m_tabs->GetOrderPage();
    page.SendMessage(WM_COMMAND, ID_ACCOUNT_NOTICE, 0);
    EXPECT_TRUE(m_messages.empty()) << "no selection: nothing";
    CGridCtrl& grid = page.GetGrid();
    ASSERT_EQ(grid.GetItemText(2, 0), "2");
    grid.SetSelectedRange(2, 1, 2, 3);
    page.SendMessage(WM_COMMAND, ID_ACCOUNT_NOTICE, 0);
    EXPECT_EQ(m_messages, std::vector<std::string> { "邮件发送成功!" });
    // The page shows no customer name, so the greeting names none.
    EXPECT_TRUE(Contains(Received(), "尊敬的:\r\n帐号 acc 密码 p/w\r\n短信 5000 条")) << Received();
}
