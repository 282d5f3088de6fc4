// The send-SMS dialog against a real Kannel gateway on loopback, through the gateway
// library of the program folder: the account file, the live count, a Chinese message
// arriving whole, a refusal by the gateway, and the library missing.
#include "records/SendSmsDlg.h"

#include "platform/sys/SecretProtect.h"
#include "platform/text/Gbk.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/KannelGateway.h"

#include <QPlainTextEdit>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The enum is unscoped and based on UINT, so its values pass as control ids without a cast.
enum : UINT {
    IDC_MOBILE = 1003,
    IDC_TEXT = 1011,
    IDC_PASSWORD = 1026,
    IDC_USERNAME = 1027,
    IDC_COUNT = 1031
};

// Replaces the whole text through the edit widget, so that its change signal fires as it does for
// typing. A failed ASSERT returns from this helper but does not stop the calling test.
void TypeMessage(CDialog& dlg, const std::string& gbk)
{
    auto* edit = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(IDC_TEXT)->GetSafeHwnd());
    ASSERT_NE(edit, nullptr);
    edit->clear();
    edit->insertPlainText(text::ToQString(gbk));
}

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// The tests share one gateway, while each has its own folder with an account file, a key file and
// a link to the library. WriteAccount prepares the file before the dialog opens, Run plays the
// user inside the modal loop, and PressOk clicks the real button. The tests that send use a phone
// number of their own, so that their messages cannot be mixed up in the shared gateway.
class SendSmsDlgTest : public DatabaseTest
{
protected:
    static void SetUpTestSuite()
    {
        s_gateway = new KannelGateway;
        // The error is kept instead of checked here. The tests that send assert that it is empty,
        // and the others can run without a gateway.
        s_error = s_gateway->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_gateway;
        s_gateway = nullptr;
    }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The key that protects the password is kept in the test's folder, away from the user's
        // own key.
        sys::SetSecretKeyPathForTesting(m_dir.File("secret.key"));
        const char* app = std::getenv("BRINDO_APP_DIR");
        // A fatal failure in SetUp keeps the test body from running. It also protects the next use
        // of app, which must not be null.
        ASSERT_NE(app, nullptr);
        ::mkdir(m_dir.File("data").c_str(), 0700);
        // A link rather than a copy: a test can remove the library from its folder without
        // touching the built one.
        ASSERT_EQ(::symlink((std::string(app) + "/SMSAPI.so").c_str(), m_dir.File("SMSAPI.so").c_str()), 0);
    }
    void TearDown() override
    {
        // The path is set through a free function and outlives the fixture, so it is changed
        // before the folder it points into is given up.
        sys::SetSecretKeyPathForTesting("");
        DatabaseTest::TearDown();
    }
    std::string SettingsFile() const { return m_dir.File("data/smsgate.ini"); }
    // The password is written exactly as given, so a test can store a clear one.
    void WriteAccount(const std::string& user, const std::string& storedPassword, const std::string& url)
    {
        testsupport::WriteFileBytes(SettingsFile(),
            "[.]\r\nUserName=" + user + "\r\nUserPass=" + storedPassword + "\r\nServerURL=" + url + "\r\n");
    }
    // Runs the dialog; `drive` fills it in and may press OK.
    INT_PTR Run(CSendSmsDlg& dlg, const std::function<void(CDialog&)>& drive)
    {
        // The IDCANCEL counts when drive leaves the dialog open. After a successful send the
        // dialog has ended itself and DoModal gives IDOK.
        m_hooks->modalDialog = [&](CDialog& d) {
            drive(d);
            return IDCANCEL;
        };
        return dlg.DoModal();
    }
    void PressOk(CDialog& dlg) { QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton); }

    static KannelGateway* s_gateway;
    static std::string s_error;
};

KannelGateway* SendSmsDlgTest::s_gateway = nullptr;
std::string SendSmsDlgTest::s_error;

TEST_F(SendSmsDlgTest, WithoutAServerAddressItSaysSoAndShowsNoAccount)
{
    // First there is no account file at all, then one without ServerURL. Both must give the same
    // message.
    for (bool withFile : { false, true }) {
        if (withFile)
            testsupport::WriteFileBytes(SettingsFile(), "[.]\r\nUserName=\r\n");
        m_messages.clear();
        CSendSmsDlg dlg;
        dlg.m_strMobile = "13900001111";
        // The question mark can be told from an empty box, so the check below proves that the box
        // was really read.
        std::string user = "?", mobile;
        Run(dlg, [&](CDialog& d) {
            user = d.GetDlgItemText(IDC_USERNAME);
            mobile = d.GetDlgItemText(IDC_MOBILE);
        });
        EXPECT_EQ(m_messages,
            std::vector<std::string> { "短信服务器地址未定义\r\ndata\\smsgate.ini[.\\ServerURL]" });
        EXPECT_EQ(user, "");
        EXPECT_EQ(mobile, "13900001111");
    }
}

TEST_F(SendSmsDlgTest, TheCountFollowsTheTextWithoutLimitingIt)
{
    // Nothing is sent in this test, so no server has to listen at this address.
    WriteAccount("u", "p", "http://127.0.0.1:1/cgi-bin/sendsms");
    struct Case
    {
        std::string text;
        const char* count;
    } cases[] = {
        { "", "字数: 0 / 60" },
        { "hello", "字数: 5 / 60" },
        { Repeat("货", 70), "字数: 70 / 60" },
        { Repeat("到", 600), "字数: 600 / 60" },
    };
    CSendSmsDlg dlg;
    std::vector<std::string> shown;
    Run(dlg, [&](CDialog& d) {
        shown.push_back(d.GetDlgItemText(IDC_COUNT));
        for (const Case& c : cases) {
            TypeMessage(d, c.text);
            shown.push_back(d.GetDlgItemText(IDC_COUNT));
        }
    });
    // One count from the opening and four from the cases. The check is fatal because the lines
    // below index the list.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], "字数: 0 / 60");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(shown[i + 1], cases[i].count);
}

TEST_F(SendSmsDlgTest, AChineseMessageArrivesWholeAndTheAccountIsKeptProtected)
{
    ASSERT_EQ(s_error, "");
    WriteAccount("old", "oldpass", s_gateway->SendSmsUrl());
    // 16 characters with the punctuation, plus 3 * 18 = 54, make 70, which is past the 60 shown in
    // the count.
    const std::string message = "王经理您好，货物已发出，请查收。" + Repeat("明天见", 18); // 70 characters
    CSendSmsDlg dlg;
    dlg.m_strMobile = "13900001111";
    INT_PTR result = Run(dlg, [&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_PASSWORD), "oldpass"); // a legacy clear value as it stands
        d.SetDlgItemText(IDC_USERNAME, KannelGateway::kUser);
        d.SetDlgItemText(IDC_PASSWORD, KannelGateway::kPassword);
        TypeMessage(d, message);
        EXPECT_EQ(d.GetDlgItemText(IDC_COUNT), "字数: 70 / 60");
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/sms-dialog.png");
        PressOk(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_messages, std::vector<std::string> { "短信发送成功" });
    EXPECT_EQ(dlg.m_strText, message);

    auto arrived = s_gateway->WaitForMessages("13900001111");
    ASSERT_EQ(arrived.size(), 1u);
    std::string utf8;
    // The dialog works in GBK and the gateway reports UTF-8, so the message is converted before
    // the comparison.
    ASSERT_TRUE(text::GbkToUtf8(message, utf8));
    EXPECT_EQ(arrived[0].text, utf8);

    // The new account, the password protected, the file private.
    std::string file = testsupport::ReadFileBytes(SettingsFile());
    EXPECT_NE(file.find(std::string("UserName=") + KannelGateway::kUser), std::string::npos) << file;
    // The prefix marks a protected value. The next check makes sure that the clear password stands
    // nowhere else in the file.
    EXPECT_NE(file.find("UserPass=prot1:"), std::string::npos) << file;
    EXPECT_EQ(file.find(KannelGateway::kPassword), std::string::npos) << file;
    struct stat st
    {
    };
    ASSERT_EQ(::stat(SettingsFile().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next opening shows the new account.
    CSendSmsDlg again;
    std::string user, password;
    Run(again, [&](CDialog& d) {
        user = d.GetDlgItemText(IDC_USERNAME);
        password = d.GetDlgItemText(IDC_PASSWORD);
    });
    EXPECT_EQ(user, KannelGateway::kUser);
    // The password is stored protected but comes back clear, which shows that it can be read again
    // with the same key.
    EXPECT_EQ(password, KannelGateway::kPassword);
}

TEST_F(SendSmsDlgTest, ARefusedSendShowsTheGatewaysTextAndKeepsTheFile)
{
    ASSERT_EQ(s_error, "");
    WriteAccount(KannelGateway::kUser, "wrong", s_gateway->SendSmsUrl());
    const std::string before = testsupport::ReadFileBytes(SettingsFile());
    CSendSmsDlg dlg;
    dlg.m_strMobile = "13900002222";
    bool stillOpen = false;
    INT_PTR result = Run(dlg, [&](CDialog& d) {
        TypeMessage(d, "测试");
        PressOk(d);
        // Checked while the callback still runs, because the hook's return closes the dialog. The
        // password box must keep what it held.
        stillOpen = d.GetSafeHwnd() && d.IsModal() && d.GetDlgItemText(IDC_PASSWORD) == "wrong";
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_messages, std::vector<std::string> { "Authorization failed for sendsms" });
    EXPECT_EQ(dlg.m_strText, "");
    // The account is written only with a successful send, so a refused one leaves the file byte
    // for byte as it was.
    EXPECT_EQ(testsupport::ReadFileBytes(SettingsFile()), before);
    EXPECT_TRUE(s_gateway->WaitForMessages("13900002222", 300).empty());
}

TEST_F(SendSmsDlgTest, NoUserNameOrNoLibraryStopsBeforeSending)
{
    WriteAccount("", "", "http://127.0.0.1:1/cgi-bin/sendsms");
    CSendSmsDlg dlg;
    // The exact message list below shows that the missing user name ends the attempt before
    // anything reaches the unused address.
    Run(dlg, [&](CDialog& d) { PressOk(d); });
    EXPECT_EQ(m_messages, std::vector<std::string> { "请输入用户名" });

    m_messages.clear();
    // Removes the link from the test's folder; the library it points to stays.
    ASSERT_EQ(::unlink(m_dir.File("SMSAPI.so").c_str()), 0);
    CSendSmsDlg without;
    Run(without, [&](CDialog& d) {
        // The account file still has no user name. One is typed so that OK gets past that check
        // and reaches the loading of the library.
        d.SetDlgItemText(IDC_USERNAME, "u");
        PressOk(d);
    });
    EXPECT_EQ(m_messages, std::vector<std::string> { "无法打开短信接口" });
}
