// The link texts of the QQ, mail, instant-messaging and home-page commands, and which of
// them reach the desktop.
#include "records/ContactLinks.h"

#include "tests/support/DatabaseTest.h"

using namespace contactlinks;

// Each row of the table pairs a link built by the code with the text it has to equal; nothing is
// opened here. Reserved characters in a value become percent codes (& is %26, = is %3D) and
// Chinese text is encoded by its GBK bytes, so 李 gives %C0%EE. An empty result means that there is
// no link for this input.
TEST(ContactLinksTest, LinkTextsEncodeEveryValueFromTheRecord)
{
    struct Case
    {
        std::string built;
        std::string expected;
    } cases[] = {
        { OnlineChatLink("淘宝旺旺", "abc", "Li"), "wangwang:SendIM?abc&uid_t=Li" },
        { OnlineChatLink("贸易通", "abc", "Li"), "alitalk:SendIM?abc" },
        { OnlineChatLink("淘宝旺旺", "a&b=c", "李 四"), "wangwang:SendIM?a%26b%3Dc&uid_t=%C0%EE%20%CB%C4" },
        { OnlineChatLink("MSN", "abc", "Li"), "" },
        { OnlineChatLink("", "abc", "Li"), "" },
        { OnlineChatLink("贸易通 ", "abc", "Li"), "" }, // the whole text, byte for byte
        { MailLink("li@x.cn", "Li"), "mailto:li@x.cn?Body=Li%C4%E3%BA%C3%21" },
        { MailLink("", "Li"), "mailto:?Body=Li%C4%E3%BA%C3%21" },
        { MailLink("li@x.cn?cc=boss@x.cn", "Li"), "mailto:li@x.cn%3Fcc%3Dboss@x.cn?Body=Li%C4%E3%BA%C3%21" },
        { QQChatLink("chat.example.cn", "12345", "Li"),
            "http://chat.example.cn/msgrd?V=1&Uin=12345&Site=Li&Menu=yes" },
        { QQChatLink("chat.example.cn", "", "王&Co"),
            "http://chat.example.cn/msgrd?V=1&Uin=&Site=%CD%F5%26Co&Menu=yes" },
        { QQChatLink("", "12345", "Li"), "" },
        { HomepageLink("http://www.x.cn/a?b=1"), "http://www.x.cn/a?b=1" },
        { HomepageLink("HTTPS://www.x.cn"), "HTTPS://www.x.cn" },
        { HomepageLink("  www.x.cn "), "http://www.x.cn" },
        { HomepageLink("www.x.cn:8080/shop"), "http://www.x.cn:8080/shop" },
        // Blanks inside are encoded (those around are trimmed), so the link still opens.
        { HomepageLink(" www.x.cn/my shop\t2 "), "http://www.x.cn/my%20shop%092" },
        { HomepageLink("http://x.cn/a b"), "http://x.cn/a%20b" },
        { HomepageLink(""), "" },
        { HomepageLink("javascript:alert(1)"), "" },
        { HomepageLink("file:///etc/passwd"), "" },
        { HomepageLink("mailto:li@x.cn"), "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

// The openUrl hook stands in for the desktop: links are collected in m_opened in the order they
// arrive, and no program is started.
class ContactLinksOpenTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_hooks->openUrl = [this](const std::string& url) {
            m_opened.push_back(url);
            return true;
        };
    }
    std::vector<std::string> m_opened;
};

TEST_F(ContactLinksOpenTest, OnlyKnownKindsAndWebPagesOpen)
{
    OpenOnlineChat(nullptr, "淘宝旺旺", "abc", "Li");
    OpenOnlineChat(nullptr, "贸易通", "abc", "Li");
    // This kind has no link text, so it yields the one message expected below. The empty and the
    // javascript home page are dropped without a message.
    OpenOnlineChat(nullptr, "MSN", "abc", "Li");
    OpenHomepage("");
    OpenHomepage("javascript:alert(1)");
    OpenHomepage("www.x.cn");
    OpenHomepage("www.x.cn/my shop");
    OpenMail("li@x.cn", "Li");
    EXPECT_EQ(m_opened,
        (std::vector<std::string> { "wangwang:SendIM?abc&uid_t=Li", "alitalk:SendIM?abc", "http://www.x.cn",
            "http://www.x.cn/my%20shop",
            "mailto:li@x.cn?Body=Li%C4%E3%BA%C3%21" }));
    EXPECT_EQ(m_messages, std::vector<std::string> { "此联系方式未定义应用程序" });

    // QQ web chat needs its host setting.
    m_messages.clear();
    m_opened.clear();
    // The test has not written httpclient.ini yet, so there is no host to build the link from and
    // the user gets the same message as for an unknown kind.
    OpenQQChat(nullptr, "12345", "Li");
    EXPECT_EQ(m_messages, std::vector<std::string> { "此联系方式未定义应用程序" });
    // A host that carries a path or query of its own would open another page than the chat.
    for (const char* host : { "chat.example.cn/x?", "chat.example.cn?a=", "chat.example.cn#", "evil@chat.example.cn",
             "chat.example.cn:80/x", "chat example.cn", ":8080" }) {
        // The file is rewritten before each call, so the host has to be read anew every time the
        // command runs.
        testsupport::WriteFileBytes(m_dir.File("httpclient.ini"), std::string("[QQChat]\r\nHost=") + host + "\r\n");
        OpenQQChat(nullptr, "12345", "Li");
    }
    // The messages were not cleared since the call without a setting: that one and the seven
    // refused hosts make eight.
    EXPECT_EQ(m_messages.size(), 8u);
    EXPECT_TRUE(m_opened.empty());
    // A port after the host name is accepted, unlike the bare :8080 in the loop, which has no name
    // before it.
    testsupport::WriteFileBytes(m_dir.File("httpclient.ini"), "[QQChat]\r\nHost=chat.example.cn:8080\r\n");
    OpenQQChat(nullptr, "12345", "Li");
    EXPECT_EQ(
        m_opened, std::vector<std::string> { "http://chat.example.cn:8080/msgrd?V=1&Uin=12345&Site=Li&Menu=yes" });
}
