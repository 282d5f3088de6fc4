#include "shared/net/MobileLocation.h"

#include "platform/sys/AppPath.h"
#include "tests/support/TestSupport.h"

#include "NetPeers.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace netpeers;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

class MobileLocationTest : public ::testing::Test
{
protected:
    void SetUp() override { sys::SetProgramDirForTesting(m_dir.Path()); }
    void TearDown() override { sys::SetProgramDirForTesting(""); }
    void Service(const std::string& host, int port)
    {
        WriteFileBytes(m_dir.File("httpclient.ini"), "[HttpClient]\r\nTimeout=2000\r\n[MobileLocation]\r\nHost=" + host +
                                                         "\r\nPort=" + std::to_string(port) + "\r\n");
    }
    TempDir m_dir;
};

} // namespace

TEST_F(MobileLocationTest, AnswersFromTheServicePage)
{
    std::string error;
    int port = SharedOrigin(error);
    ASSERT_NE(port, 0) << error;
    Service("127.0.0.1", port);
    struct Case { const char* number; const char* answer; const char* province; const char* city; };
    const Case cases[] = {
        {"13800138000", "广东 广州", "广东", "广州"},
        {"13900000001", "北京", "北京", ""},
        {"13900000002", " 北京", " 北京", ""},
        {"13900000003", "广东  深圳", "广东", " 深圳"},
        {"13900000006", "广东 广州", "广东", "广州"}, // sent in chunks cut inside "&nbsp;" and "广"
        {"13900000004", nullptr, "", ""}, // the label cell is the page's last element
        {"13900000005", nullptr, "", ""}, // no label cell
        {"13900000404", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        CMobileLocation lookup;
        const char* answer = lookup.Query(c.number);
        if (!c.answer) {
            EXPECT_EQ(answer, nullptr) << c.number;
            continue;
        }
        ASSERT_NE(answer, nullptr) << c.number;
        EXPECT_STREQ(answer, c.answer) << c.number;
        EXPECT_EQ(lookup.m_strProvince, c.province) << c.number;
        EXPECT_EQ(lookup.m_strCity, c.city) << c.number;
    }
}

TEST_F(MobileLocationTest, NoServiceGivesNothing)
{
    CMobileLocation lookup;
    EXPECT_EQ(lookup.Query("13800138000"), nullptr); // no host set
    Service("127.0.0.1", FreePort());
    EXPECT_EQ(lookup.Query("13800138000"), nullptr);
    EXPECT_EQ(lookup.m_strAnswer, "");
    EXPECT_EQ(lookup.m_strError, ""); // no setting is to blame

    WriteFileBytes(m_dir.File("httpclient.ini"), "[HttpClient]\r\nTimeout=2s\r\n[MobileLocation]\r\nHost=127.0.0.1\r\n");
    EXPECT_EQ(lookup.Query("13800138000"), nullptr);
    EXPECT_EQ(lookup.m_strError, "httpclient.ini 中 [HttpClient] Timeout 的值无效: 2s");
}

TEST_F(MobileLocationTest, APortThatIsNotOneWholeNumberAsksNoService)
{
    std::string error;
    int port = SharedOrigin(error);
    ASSERT_NE(port, 0) << error;
    for (const std::string& setting : { std::to_string(port) + "x", std::to_string(port) + " 1", std::string("0"),
                                        std::string("70000"), std::string("-1") }) {
        WriteFileBytes(m_dir.File("httpclient.ini"),
                       "[MobileLocation]\r\nHost=127.0.0.1\r\nPort=" + setting + "\r\n");
        CMobileLocation lookup;
        EXPECT_EQ(lookup.Query("13800138000"), nullptr) << setting;
        EXPECT_EQ(lookup.m_strError, "httpclient.ini 中 [MobileLocation] Port 的值无效: " + setting);
    }
    WriteFileBytes(m_dir.File("httpclient.ini"),
                   "[MobileLocation]\r\nHost=127.0.0.1\r\nPort= " + std::to_string(port) + " \r\n");
    CMobileLocation lookup;
    EXPECT_NE(lookup.Query("13800138000"), nullptr) << "blanks around the number are no fault";
}

// The host setting names a host and nothing else: one that carries a port, path or query
// of its own would ask another service than the one the Port setting names.
TEST_F(MobileLocationTest, AHostThatIsNotJustAHostAsksNoService)
{
    // The peer answers its first connection only: the last lookup, set up soundly, finds
    // it unasked.
    ScriptedPeer peer([&](int fd) {
        ReadUntil(fd, "\r\n\r\n");
        ReadUntil(fd, "13800138000");
        WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<td>卡号归属地</td><td>广东 广州</td>");
    });
    const std::string port = std::to_string(peer.Port());
    const std::string at = "127.0.0.1:" + port;
    for (const std::string& host : {at + "/search.asp?", at + "?", at + "#", "x@" + at + "/"}) {
        WriteFileBytes(m_dir.File("httpclient.ini"),
                       "[HttpClient]\r\nTimeout=500\r\n[MobileLocation]\r\nHost=" + host + "\r\nPort=8080\r\n");
        CMobileLocation lookup;
        EXPECT_EQ(lookup.Query("13800138000"), nullptr) << host;
        EXPECT_EQ(lookup.m_strError, "httpclient.ini 中 [MobileLocation] Host 的值无效: " + host);
    }
    Service("127.0.0.1", peer.Port());
    CMobileLocation lookup;
    const char* answer = lookup.Query("13800138000");
    EXPECT_STREQ(answer ? answer : "", "广东 广州");
}

// Each cell's inner text is asked for; an answer of cells that never close once made every
// question read the rest of the answer. Half a mebibyte of them is read in well under a
// second, and the location after them is still found.
TEST_F(MobileLocationTest, AQuadraticAnswerIsReadInLinearTime)
{
    std::string body;
    for (int i = 0; i < 128 * 1024; ++i)
        body += "<td>";
    for (int i = 0; i < 512; ++i)
        body += "<br>";
    body += "<td>卡号归属地</td><td>广东 广州</td>";
    ScriptedPeer peer([&](int fd) {
        ReadUntil(fd, "\r\n\r\n");
        ReadUntil(fd, "13800138000"); // the whole form, so closing sends no reset
        WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\n\r\n" + body);
    });
    Service("127.0.0.1", peer.Port());
    CMobileLocation lookup;
    const auto start = std::chrono::steady_clock::now();
    const char* answer = lookup.Query("13800138000");
    const auto took = std::chrono::steady_clock::now() - start;
    peer.Join();
    EXPECT_STREQ(answer ? answer : "", "广东 广州");
    EXPECT_LT(took, testsupport::TimeLimit(std::chrono::milliseconds(500)));
}
