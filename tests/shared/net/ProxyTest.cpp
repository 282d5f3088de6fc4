/*
 * Checks how the client sockets behave behind SOCKS4, SOCKS5 and HTTP proxies. The first group
 * talks to scripted peers, which capture the exact handshake bytes and answer with chosen replies,
 * so each failure can be tied to a value of m_nProxyError. The second group sends real requests
 * through danted, microsocks and tinyproxy to the shared python origin. There the proxy is started
 * first, on a port from FreePort, and its PeerProcess stops it when the test's scope ends.
 */
#include "shared/net/HttpClient.h"
#include "shared/net/NetError.h"
#include "shared/net/ProxySocket.h"

#include "platform/sys/AppPath.h"
#include "tests/support/TestSupport.h"

#include "NetPeers.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace netpeers;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Connects through a scripted SOCKS peer to 192.168.1.2:80 and returns the result.
int ConnectThrough(CProxySocket& socket, int type, int port)
{
    socket.SetProxy(type, "127.0.0.1", port);
    socket.m_nTimeout = 1000;
    // A failed Create gives -1, which keeps it apart from the 0 the tests expect of a failed
    // Connect.
    if (!socket.Create())
        return -1;
    return socket.Connect("192.168.1.2", 80);
}

} // namespace

TEST(ProxySocket, Socks4RequestBytesAndRefusal)
{
    std::string request;
    ScriptedPeer peer([&](int fd) {
        request = ReadExactly(fd, 9);
        // 0x5B in the second byte is the SOCKS4 code for a rejected request; the other six bytes
        // only fill the reply to its fixed eight.
        WriteAll(fd, Bytes({0x00, 0x5B, 1, 2, 3, 4, 5, 6}));
    });
    CProxySocket socket;
    EXPECT_EQ(ConnectThrough(socket, CProxySocket::Socks4, peer.Port()), 0);
    // The peer's thread writes request, so it is joined before the comparison below reads it.
    peer.Join();
    EXPECT_EQ(request, Bytes({0x04, 0x01, 0x00, 0x50, 0xC0, 0xA8, 0x01, 0x02, 0x00}));
    EXPECT_EQ(socket.m_nProxyError, 2);
}

TEST(ProxySocket, Socks5MethodReplies)
{
    struct Case { std::string reply; int error; };
    const Case cases[] = {
        {Bytes({0x05, 0x02}), 6}, // login asked, no user set
        {Bytes({0x05, 0xFF}), 3}, // nothing acceptable
        {Bytes({0x05, 0x01}), 4}, // a method never offered
        {Bytes({0x05}), 2},       // short reply
    };
    for (const Case& c : cases) {
        std::string greeting;
        ScriptedPeer peer([&](int fd) {
            // With no user set a single method is offered, so the greeting is three bytes:
            // version, a count of 1, and method 0 for no login.
            greeting = ReadExactly(fd, 3);
            WriteAll(fd, c.reply);
        });
        CProxySocket socket;
        socket.m_nTimeout = 200;
        EXPECT_EQ(ConnectThrough(socket, CProxySocket::Socks5, peer.Port()), 0);
        socket.Close();
        peer.Join();
        EXPECT_EQ(greeting, Bytes({0x05, 0x01, 0x00}));
        EXPECT_EQ(socket.m_nProxyError, c.error) << c.error;
    }
}

TEST(ProxySocket, Socks5LoginAndDomainBoundAddressLeaveTheStreamClean)
{
    std::string greeting, login, connect;
    ScriptedPeer peer([&](int fd) {
        // A user name adds the login method to the offer, which makes the greeting one byte longer
        // than without one.
        greeting = ReadExactly(fd, 4);
        WriteAll(fd, Bytes({0x05, 0x02}));
        // Version, name length, 32 name bytes, password length and the two bytes of "pw": 37 in
        // all. Asking for more would block until the client gives up.
        login = ReadExactly(fd, 3 + 32 + 2);
        WriteAll(fd, Bytes({0x01, 0x00}));
        connect = ReadExactly(fd, 10);
        std::string domain = "bound.proxy.example";
        // Address type 3 carries a length byte and a name, so this reply takes 4 + 1 + 19 + 2 = 26
        // bytes. A client that assumed the 10 bytes of an IPv4 reply would leave 16 of them in
        // front of "payload".
        WriteAll(fd, Bytes({0x05, 0x00, 0x00, 0x03, static_cast<int>(domain.size())}) + domain + Bytes({0x1F, 0x90}));
        WriteAll(fd, "payload");
    });
    CProxySocket socket;
    // Longer than the 32 characters expected in both the login bytes and the field afterwards, so
    // the cut itself is tested.
    socket.m_strUserName = std::string(40, 'u');
    socket.m_strPassword = "pw";
    ASSERT_EQ(ConnectThrough(socket, CProxySocket::Socks5, peer.Port()), 1);
    char buffer[16] = {};
    std::string got;
    // TCP may deliver the seven bytes in pieces, so reads are gathered until all are there or the
    // socket closes.
    while (got.size() < 7 && socket.IsOpen()) {
        int n = socket.Recv(buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        got.append(buffer, static_cast<size_t>(n));
    }
    peer.Join();
    EXPECT_EQ(greeting, Bytes({0x05, 0x02, 0x02, 0x00}));
    EXPECT_EQ(login, Bytes({0x01, 32}) + std::string(32, 'u') + Bytes({0x02}) + "pw");
    EXPECT_EQ(socket.m_strUserName.size(), 32u);
    EXPECT_EQ(connect, Bytes({0x05, 0x01, 0x00, 0x01, 0xC0, 0xA8, 0x01, 0x02, 0x00, 0x50}));
    EXPECT_EQ(got, "payload");
}

TEST(ProxySocket, UnresolvableTargetFailsBeforeTheProxy)
{
    CProxySocket socket;
    // Nothing listens on this port, so an attempt to reach the proxy would show as error 1, as in
    // the second half. The 0 expected below therefore shows that the target name failed first.
    socket.SetProxy(CProxySocket::Socks5, "127.0.0.1", FreePort());
    ASSERT_EQ(socket.Create(), 1);
    // A DNS label holds at most 63 characters and .invalid is reserved, so this name cannot
    // resolve on any network.
    EXPECT_EQ(socket.Connect((std::string(70, 'a') + ".invalid").c_str(), 80), 0);
    EXPECT_EQ(net::GetLastError(), 10022);
    EXPECT_EQ(socket.m_nProxyError, 0);
    EXPECT_EQ(socket.IsConnected(), 0);

    socket.SetProxy(CProxySocket::Socks4, "127.0.0.1", FreePort());
    ASSERT_EQ(socket.Create(), 1);
    EXPECT_EQ(socket.Connect("127.0.0.1", 80), 0);
    EXPECT_EQ(socket.m_nProxyError, 1);
}

// Real proxies in front of the python origin.
class RealProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        m_nOrigin = SharedOrigin(error);
        ASSERT_NE(m_nOrigin, 0) << error;
        // Points the program folder at this test's own directory, so an httpclient.ini written
        // there supplies the settings and none leak in from another test.
        sys::SetProgramDirForTesting(m_dir.Path());
    }
    void TearDown() override { sys::SetProgramDirForTesting(""); }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_nOrigin) + path; }

    // Starts danted on a free port; connections to blockedPort are refused by rule.
    std::string StartDante(PeerProcess& peer, int blockedPort)
    {
        int port = FreePort();
        std::string conf = "logoutput: stderr\n"
                           "internal: 127.0.0.1 port = " + std::to_string(port) + "\n"
                           "external: 127.0.0.1\n"
                           "clientmethod: none\n"
                           "socksmethod: none\n";
        // Only root can switch to another user, so these lines are written for that case alone.
        if (::geteuid() == 0)
            conf += "user.privileged: root\nuser.unprivileged: nobody\n";
        conf += "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                "socks block {\n  from: 0.0.0.0/0 to: 127.0.0.1/32 port = " + std::to_string(blockedPort) + "\n}\n"
                "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n  protocol: tcp\n  command: connect\n}\n";
        WriteFileBytes(m_dir.File("danted.conf"), conf);
        return peer.Start({FindProgram("danted"), "-f", m_dir.File("danted.conf"), "-N", "1", "-p", m_dir.File("danted.pid")},
                          port, m_dir.File("danted.log"));
    }

    TempDir m_dir;
    int m_nOrigin = 0;
};

TEST_F(RealProxyTest, DanteSocks4AndSocks5)
{
    PeerProcess dante;
    int blocked = FreePort();
    std::string error = StartDante(dante, blocked);
    ASSERT_EQ(error, "");
    // The refusal has a different code in each SOCKS version, yet both must come out as error 2.
    for (int type : {CProxySocket::Socks4, CProxySocket::Socks5}) {
        CHttpClient http;
        http.SetProxy(type, "127.0.0.1", dante.Port());
        ASSERT_EQ(http.Request("GET", Url("/echo").c_str()), 1) << type << http.GetLastErrorText();
        // A SOCKS proxy carries the bytes: the request line names the object only.
        EXPECT_EQ(http.m_strResponseText.substr(0, 21), "GET /echo HTTP/1.0\r\nA") << type;

        CProxySocket socket;
        socket.SetProxy(type, "127.0.0.1", dante.Port());
        ASSERT_EQ(socket.Create(), 1);
        EXPECT_EQ(socket.Connect("127.0.0.1", blocked), 0) << type;
        EXPECT_EQ(socket.m_nProxyError, 2) << type;
    }
}

TEST_F(RealProxyTest, MicrosocksLogin)
{
    PeerProcess microsocks;
    int port = FreePort();
    ASSERT_EQ(microsocks.Start({FindProgram("microsocks"), "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "mailer",
                                "-P", "s3cret"},
                               port, m_dir.File("microsocks.log")),
              "");
    struct Case { const char* user; const char* password; int result; int error; };
    // The rows separate a login that was rejected (5) from a proxy that accepted none of the
    // offered methods (3).
    const Case cases[] = {
        {"mailer", "s3cret", 1, 0},
        {"mailer", "wrong", 0, 5},
        {"", "", 0, 3}, // only "no login" offered, which this proxy refuses
    };
    for (const Case& c : cases) {
        CHttpClient http;
        http.SetProxy(CProxySocket::Socks5, "127.0.0.1", port);
        http.m_strUserName = c.user;
        http.m_strPassword = c.password;
        int result = http.Request("GET", Url("/echo").c_str());
        EXPECT_EQ(result, c.result) << c.password;
        EXPECT_EQ(http.m_nProxyError, c.error) << c.password;
        // A status exists only if the request got through the proxy to the origin.
        if (c.result == 1) {
            EXPECT_EQ(http.GetStatusCode(), 200);
        }
    }
}

TEST_F(RealProxyTest, TinyproxyForwardsTheRequest)
{
    int port = FreePort();
    WriteFileBytes(m_dir.File("tinyproxy.conf"), "Port " + std::to_string(port) +
                                                     "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nLogLevel Info\n");
    PeerProcess tinyproxy;
    // The -d option keeps tinyproxy in the foreground. If it detached, the spawned process would
    // end and Start could report it as exited.
    ASSERT_EQ(tinyproxy.Start({FindProgram("tinyproxy"), "-d", "-c", m_dir.File("tinyproxy.conf")}, port,
                              m_dir.File("tinyproxy.log")),
              "");
    // The proxy comes from the settings file this time, with no SetProxy call, so the file is
    // written before the client is created.
    WriteFileBytes(m_dir.File("httpclient.ini"),
                   "[HttpClient]\r\nProxyType=1\r\nProxyServer=127.0.0.1\r\nProxyPort=" + std::to_string(port) + "\r\n");
    CHttpClient http;
    ASSERT_EQ(http.Request("GET", Url("/echo?via=proxy").c_str()), 1) << http.GetLastErrorText();
    EXPECT_EQ(http.GetStatusCode(), 200);
    EXPECT_NE(http.m_strResponseText.find("/echo?via=proxy"), std::string::npos);
    EXPECT_NE(http.m_strResponseText.find("tinyproxy"), std::string::npos); // its Via line

    // A chunked answer passes the proxy and is kept as the data its chunks carry.
    ASSERT_EQ(http.Request("GET", Url("/chunked").c_str()), 1) << http.GetLastErrorText();
    // The explicit length 9 keeps the zero bytes: 1 + 3 + 1 + 4. Without it the string would end
    // at its first character, and a client that cut the body at a zero would go unnoticed.
    EXPECT_EQ(http.m_strResponseText, std::string("价格表: 广东 深圳") + std::string("\0NUL\0 end", 9));
    EXPECT_EQ(http.m_nBodyRecv, http.m_nContentLength);
}
