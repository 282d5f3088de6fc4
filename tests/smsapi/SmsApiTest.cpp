// The gateway library as the dialog loads it (by name from the built SMSAPI.so) against a
// real Kannel on loopback: whole Chinese text, the gateway's refusal, what it refuses on
// its own, the proxy and time-out of httpclient.ini.
#include "smsapi/SmsApi.h"

#include "platform/sys/AppPath.h"
#include "platform/text/Gbk.h"
#include "tests/support/KannelGateway.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using netpeers::FindProgram;
using netpeers::FreePort;
using netpeers::PeerProcess;

class SmsApiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const char* app = std::getenv("BRINDO_APP_DIR");
        void* module = app ? ::dlopen((std::string(app) + "/" SMSAPI_LIBRARY).c_str(), RTLD_NOW) : nullptr;
        if (module) {
            s_open = reinterpret_cast<SmsApiOpenFn>(::dlsym(module, SMSAPI_OPEN));
            s_send = reinterpret_cast<SmsApiSendFn>(::dlsym(module, SMSAPI_SEND));
            s_error = reinterpret_cast<SmsApiGetErrorFn>(::dlsym(module, SMSAPI_GET_ERROR));
            s_close = reinterpret_cast<SmsApiCloseFn>(::dlsym(module, SMSAPI_CLOSE));
        }
        s_gateway = new KannelGateway;
        s_startError = s_gateway->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_gateway;
        s_gateway = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_open && s_send && s_error && s_close) << "SMSAPI.so or one of its functions is missing";
        sys::SetProgramDirForTesting(m_dir.Path());
    }
    // Sends through a fresh handle; the error text when it failed, "" when sent.
    std::string Send(const std::string& url, const std::string& password, const std::string& mobile,
        const std::string& text)
    {
        int handle = s_open(url.c_str(), KannelGateway::kUser, password.c_str());
        if (!handle)
            return "(not opened)";
        int sent = s_send(handle, mobile.c_str(), text.c_str(), 0);
        std::string error = sent >= 1 ? "" : s_error(handle);
        s_close(handle);
        return error;
    }

    testsupport::TempDir m_dir;
    static KannelGateway* s_gateway;
    static std::string s_startError;
    static SmsApiOpenFn s_open;
    static SmsApiSendFn s_send;
    static SmsApiGetErrorFn s_error;
    static SmsApiCloseFn s_close;
};

KannelGateway* SmsApiTest::s_gateway = nullptr;
std::string SmsApiTest::s_startError;
SmsApiOpenFn SmsApiTest::s_open = nullptr;
SmsApiSendFn SmsApiTest::s_send = nullptr;
SmsApiGetErrorFn SmsApiTest::s_error = nullptr;
SmsApiCloseFn SmsApiTest::s_close = nullptr;

TEST_F(SmsApiTest, TheGatewayGetsTheWholeTextOrRefusesTheAccount)
{
    ASSERT_EQ(s_startError, "");
    struct Case
    {
        std::string mobile;
        std::string text; // GBK
    } cases[] = {
        { "13900003333", "您的订单已发货 & 请查收 100% ?a=b" },
        { "13900004444", "plain ASCII text" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(s_gateway->SendSmsUrl(), KannelGateway::kPassword, c.mobile, c.text), "") << c.mobile;
        auto arrived = s_gateway->WaitForMessages(c.mobile);
        ASSERT_EQ(arrived.size(), 1u) << c.mobile;
        std::string utf8;
        ASSERT_TRUE(text::GbkToUtf8(c.text, utf8));
        EXPECT_EQ(arrived[0].text, utf8);
    }
    EXPECT_EQ(Send(s_gateway->SendSmsUrl(), "wrong", "13900005555", "x"), "Authorization failed for sendsms");
    EXPECT_TRUE(s_gateway->WaitForMessages("13900005555", 300).empty());
}

TEST_F(SmsApiTest, WhatItRefusesOnItsOwn)
{
    for (const char* url : { "", "ftp://127.0.0.1/x", "127.0.0.1:13013/cgi-bin/sendsms", "http://a b/" })
        EXPECT_EQ(s_open(url, "u", "p"), 0) << url;
    const std::string url = "http://127.0.0.1:" + std::to_string(FreePort()) + "/cgi-bin/sendsms";
    EXPECT_EQ(Send(url, "p", "", "text"), "目标号码为空");
    EXPECT_EQ(Send(url, "p", "139", ""), "短信内容为空");
    EXPECT_EQ(Send(url, "p", "139\r\nX-Kannel-To: 1", "text"), "帐号或号码含有控制字符");
    EXPECT_EQ(Send(url, "p", "139", "text").rfind("无法连接短信服务器: ", 0), 0u);
    EXPECT_STREQ(s_error(987654), "无效的短信接口句柄");
    EXPECT_EQ(s_send(987654, "139", "x", 0), 0);
}

TEST_F(SmsApiTest, TheProxyOfTheSettingsCarriesTheRequestWithoutThePassword)
{
    ASSERT_EQ(s_startError, "");
    int port = FreePort();
    testsupport::WriteFileBytes(m_dir.File("tinyproxy.conf"),
        "Port " + std::to_string(port)
            + "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nLogLevel Connect\n");
    PeerProcess tinyproxy;
    ASSERT_EQ(tinyproxy.Start({ FindProgram("tinyproxy"), "-d", "-c", m_dir.File("tinyproxy.conf") }, port,
                  m_dir.File("tinyproxy.log")),
        "");
    testsupport::WriteFileBytes(m_dir.File("httpclient.ini"),
        "[HttpClient]\r\nProxyType=1\r\nProxyServer=127.0.0.1\r\nProxyPort=" + std::to_string(port) + "\r\n");
    EXPECT_EQ(Send(s_gateway->SendSmsUrl(), KannelGateway::kPassword, "13900006666", "via proxy"), "");
    EXPECT_EQ(s_gateway->WaitForMessages("13900006666").size(), 1u);
    std::string log = testsupport::ReadFileBytes(m_dir.File("tinyproxy.log"));
    EXPECT_NE(log.find("/cgi-bin/sendsms"), std::string::npos) << log;
    EXPECT_EQ(log.find(KannelGateway::kPassword), std::string::npos) << log;
}

// The proxy port is read as the program's HTTP client reads it: one that is not one whole
// number stops the message with a text naming the key, instead of going to the port its
// first digits name or around the proxy.
TEST_F(SmsApiTest, AnUnreadableProxySettingSendsNothing)
{
    ASSERT_EQ(s_startError, "");
    const std::string port = std::to_string(FreePort());
    for (const std::string& value : { port + "x", port.substr(0, 2) + " " + port.substr(2) }) {
        testsupport::WriteFileBytes(m_dir.File("httpclient.ini"),
            "[HttpClient]\r\nProxyType=1\r\nProxyServer=127.0.0.1\r\nProxyPort=" + value + "\r\n");
        EXPECT_EQ(Send(s_gateway->SendSmsUrl(), KannelGateway::kPassword, "13900007777", "x"),
            "httpclient.ini 中 [HttpClient] ProxyPort 的值无效: " + value);
    }
}

TEST_F(SmsApiTest, ASilentGatewayEndsWithinTheTimeout)
{
    netpeers::ScriptedPeer silent([](int) { ::usleep(3000000); });
    testsupport::WriteFileBytes(m_dir.File("httpclient.ini"), "[HttpClient]\r\nTimeout=300\r\n");
    auto start = std::chrono::steady_clock::now();
    std::string error
        = Send("http://127.0.0.1:" + std::to_string(silent.Port()) + "/cgi-bin/sendsms", "p", "139", "x");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error.rfind("无法连接短信服务器: ", 0), 0u) << error;
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}

// The password travels in a header: plain http is refused for any gateway not on this
// machine's loopback, before anything is sent.
TEST_F(SmsApiTest, PlainHttpGoesOnlyToALoopbackGateway)
{
    const std::string port = std::to_string(FreePort());
    for (const std::string& url : { "http://0.0.0.0:" + port + "/cgi-bin/sendsms", "HTTP://[::]:" + port + "/x" })
        EXPECT_EQ(Send(url, "p", "139", "text"), "短信服务器不在本机时，地址须以 https:// 开头（http 会明文传送密码）")
            << url;
}

// Over https the gateway's certificate is checked: one the system does not trust is refused
// before the password goes out; one it trusts carries the message. The trusted case runs in
// a child process whose private mount namespace puts the test's certificate in place of the
// system's bundle, so the library runs as shipped.
TEST_F(SmsApiTest, HttpsChecksTheGatewaysCertificate)
{
    const std::string cert = m_dir.File("cert.pem"), key = m_dir.File("key.pem");
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert + "' 2>/dev/null")
                              .c_str()),
              0);
    KannelGateway tls;
    ASSERT_EQ(tls.Start(cert, key), "");
    ASSERT_EQ(tls.SendSmsUrl().rfind("https://", 0), 0u);

    const std::string error = Send(tls.SendSmsUrl(), KannelGateway::kPassword, "13900007777", "untrusted");
    EXPECT_EQ(error.rfind("无法连接短信服务器: ", 0), 0u) << error;
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
    EXPECT_TRUE(tls.WaitForMessages("13900007777", 300).empty());

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string out = "skip";
        if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount(cert.c_str(), "/etc/ssl/certs/ca-certificates.crt", nullptr, MS_BIND, nullptr) == 0)
            out = "sent:" + Send(tls.SendSmsUrl(), KannelGateway::kPassword, "13900008888", "trusted");
        _exit(::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (out == "skip")
        GTEST_SKIP() << "no private mount namespace to trust the test's certificate in";
    EXPECT_EQ(out, "sent:");
    EXPECT_EQ(tls.WaitForMessages("13900008888").size(), 1u);
}
