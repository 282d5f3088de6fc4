/*
 * Drives an HTTP/1.0 client, its chunked-body decoder and its cookie jar against peers on the
 * local machine, and checks both the bytes sent and what is kept of the answer. Ordinary exchanges
 * go to a shared origin server whose /echo path returns the request as its body; proxies, endless
 * answers and slow peers are played by a ScriptedPeer with its own small function. Settings come
 * from an ini file in a temporary program directory, and they must be written before a client is
 * constructed. Request returns 1 when an answer was taken, 0 when the exchange failed and -1 when
 * the URL was refused, so a cut or broken body has to be asked for separately.
 */
#include "shared/net/HttpClient.h"

#include "platform/sys/AppPath.h"
#include "shared/settings/TraceLog.h"
#include "tests/support/TestSupport.h"

#include "NetPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

using namespace netpeers;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Points the program directory at a temporary folder, so the settings a client reads are those the
// test wrote there. The directory is a process-wide value, which is why TearDown puts it back to
// empty for the tests that follow.
class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // Port 0 means that the origin could not be started; the error text then says why.
        m_nPort = SharedOrigin(error);
        ASSERT_NE(m_nPort, 0) << error;
        sys::SetProgramDirForTesting(m_dir.Path());
    }
    void TearDown() override { sys::SetProgramDirForTesting(""); }

    // Writes the file anew with the one section, so lines from an earlier call do not carry over.
    // Clients that already exist keep the values they were constructed with.
    void Settings(const std::string& lines) { WriteFileBytes(m_dir.File("httpclient.ini"), "[HttpClient]\r\n" + lines); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_nPort) + path; }

    TempDir m_dir;
    int m_nPort = 0;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(HttpClientTest, GetSendsRequestLineHostAndReadsTextToMemory)
{
    CHttpClient http;
    ASSERT_EQ(http.Request("GET", Url("/echo?b=1").c_str()), 1) << http.GetLastErrorText();
    EXPECT_EQ(http.GetStatusCode(), 200);
    const std::string& echo = http.m_strResponseText;
    // The answer's body is the request as the server got it, so its first line is the request line
    // sent.
    EXPECT_EQ(echo.substr(0, echo.find("\r\n")), "GET /echo?b=1 HTTP/1.0");
    // The line breaks on both sides pin a whole header line, not a fragment inside another one.
    EXPECT_TRUE(Contains(echo, "\r\nAccept: */*\r\n"));
    EXPECT_TRUE(Contains(echo, "\r\nUser-Agent: Mozilla/4.0+(compatible;+MSIE+6.0;+Windows+NT+5.1;+SV1)\r\n"));
    EXPECT_TRUE(Contains(echo, "\r\nHost: 127.0.0.1:" + std::to_string(m_nPort) + "\r\n"));
    EXPECT_FALSE(Contains(echo, "Content-Length")); // a GET carries no body
    EXPECT_FALSE(Contains(echo, "Cookie"));
    EXPECT_EQ(http.m_bBodyToFile, 0);
    // With a stated length, the count of bytes received must agree with it.
    EXPECT_EQ(http.m_nBodyRecv, http.m_nContentLength);
    EXPECT_EQ(http.m_strResponseContentType, "text/plain; charset=gbk");
    EXPECT_FALSE(http.IsOpen());
}

TEST_F(HttpClientTest, PostSendsTypeLengthAndBody)
{
    CHttpClient http;
    http.m_strContentType = "application/x-www-form-urlencoded";
    http.m_strRequestBody = "action=mobile&mobile=";
    // Ties the literal to the 21 expected in Content-Length and to the tail compared below.
    ASSERT_EQ(http.m_strRequestBody.size(), 21u);
    http.m_strReferer = "http://example.test/form";
    ASSERT_EQ(http.Request("POST", Url("/echo").c_str()), 1);
    const std::string& echo = http.m_strResponseText;
    EXPECT_TRUE(Contains(echo, "POST /echo HTTP/1.0\r\n"));
    EXPECT_TRUE(Contains(echo, "\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(Contains(echo, "\r\nContent-Length: 21\r\n"));
    EXPECT_TRUE(Contains(echo, "\r\nReferer: http://example.test/form\r\n"));
    // The body ends the echo, so its last 21 characters must be the form data and nothing may
    // follow them.
    EXPECT_EQ(echo.substr(echo.size() - 21), "action=mobile&mobile=");

    // A POST without a body still states a length of 0, and without a type set by the caller it
    // sends text/html.
    CHttpClient empty;
    ASSERT_EQ(empty.Request("POST", Url("/echo").c_str()), 1);
    EXPECT_TRUE(Contains(empty.m_strResponseText, "\r\nContent-Length: 0\r\n"));
    EXPECT_TRUE(Contains(empty.m_strResponseText, "\r\nContent-Type: text/html\r\n"));
}

TEST_F(HttpClientTest, BodiesGoToMemoryOrAPrivateFileByContentType)
{
    struct Case { const char* path; int toFile; std::string body; };
    // Bodies with NUL bytes need an explicit length, or they would end at the first NUL. The zip
    // literal is split before "body" because \x00 would otherwise take the b as another hex digit;
    // it counts 10 + 4 = 14 bytes.
    const Case cases[] = {
        {"/zip", 1, std::string("PK\x03\x04\x00\x00zip\x00" "body", 14)},
        {"/notype", 1, "no type here"},
        {"/nul", 0, std::string("a\0b\0c", 5)},
        {"/xml", 0, "<a>1</a>"},
    };
    for (const Case& c : cases) {
        CHttpClient http;
        ASSERT_EQ(http.Request("GET", Url(c.path).c_str()), 1) << c.path;
        EXPECT_EQ(http.m_bBodyToFile, c.toFile) << c.path;
        EXPECT_EQ(http.m_nBodyRecv, static_cast<int>(c.body.size())) << c.path;
        if (c.toFile) {
            EXPECT_EQ(http.m_strResponseText, "") << c.path;
            // Copied now, because the path is needed after Reset to look for the file.
            std::string file = http.m_strTempFile;
            ASSERT_FALSE(file.empty()) << c.path;
            struct stat st{};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            // Readable and writable by the owner alone, since a downloaded body may be private.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << c.path;
            TempDir out;
            ASSERT_EQ(http.SaveToFile(out.File("saved.bin").c_str()), 1);
            EXPECT_EQ(ReadFileBytes(out.File("saved.bin")), c.body) << c.path;
            // Whether saving moved the temporary file or left it in place, none may remain after
            // Reset.
            http.Reset();
            EXPECT_FALSE(testsupport::FileExists(file)) << c.path;
        } else {
            EXPECT_EQ(http.m_strResponseText, c.body) << c.path;
        }
    }
}

TEST_F(HttpClientTest, LengthlessBodyIsReadToCloseAndInterimAnswerSkipped)
{
    // One client makes all three requests, so each answer must replace the header, status and body
    // of the one before.
    CHttpClient http;
    ASSERT_EQ(http.Request("GET", Url("/noclen").c_str()), 1);
    // -1 stands for a length the server did not state; the end of the connection then ends the
    // body.
    EXPECT_EQ(http.m_nContentLength, -1);
    EXPECT_EQ(http.m_strResponseText, "first part;second part");

    ASSERT_EQ(http.Request("GET", Url("/continue").c_str()), 1);
    EXPECT_EQ(http.GetStatusCode(), 200);
    // The stored header begins with the final status line, so the interim answer left no trace in
    // it.
    EXPECT_EQ(http.m_strResponseHeader.substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_EQ(http.m_strResponseText, "hello");

    // An error status is still a complete exchange: Request returns 1 and the caller has to look
    // at the status code.
    ASSERT_EQ(http.Request("GET", Url("/status404").c_str()), 1);
    EXPECT_EQ(http.GetStatusCode(), 404);
    EXPECT_EQ(http.m_strResponseText, "missing");
}

// A chunked body is kept as the data its chunks carry, however the server cuts its lines
// and chunks across writes (inside a GBK character, between CR and LF, sizes with
// extensions): no size line or extension ends up in the text or the file. The last chunk
// states the length; a malformed or unfinished body keeps it unstated.
TEST_F(HttpClientTest, ChunkedBodiesAreDecodedHoweverTheyAreCut)
{
    // The second part is nine bytes with two NULs, so its length is given. Text and file must both
    // carry the NULs through.
    const std::string body = std::string("价格表: 广东 深圳") + std::string("\0NUL\0 end", 9);
    // The two modes decide differently when a body ends, so the decoding is checked under both.
    for (CHttpClient::Mode mode : {CHttpClient::Mode::Program, CHttpClient::Mode::Updater}) {
        SCOPED_TRACE(mode == CHttpClient::Mode::Program ? "program" : "updater");
        CHttpClient text(mode);
        ASSERT_EQ(text.Request("GET", Url("/chunked").c_str()), 1) << text.GetLastErrorText();
        EXPECT_EQ(text.m_strResponseText, body);
        EXPECT_EQ(text.m_nContentLength, static_cast<int>(body.size()));
        EXPECT_EQ(text.m_nBodyRecv, text.m_nContentLength);
        EXPECT_FALSE(text.IsBodyBroken());

        CHttpClient file(mode);
        ASSERT_EQ(file.Request("GET", Url("/chunked-file").c_str()), 1);
        ASSERT_EQ(file.m_bBodyToFile, 1);
        EXPECT_EQ(file.m_nBodyRecv, static_cast<int>(body.size()));
        EXPECT_EQ(file.m_nBodyRecv, file.m_nContentLength);
        TempDir out;
        ASSERT_EQ(file.SaveToFile(out.File("body.bin").c_str()), 1);
        EXPECT_EQ(ReadFileBytes(out.File("body.bin")), body);
    }

    // A body file that cannot be made leaves the body short of the length its chunks state.
    CHttpClient nowhere(CHttpClient::Mode::Updater);
    nowhere.m_strTempDir = m_dir.File("no/such/folder");
    // Request still reports 1 here, because the answer itself arrived. A caller that looked at
    // nothing else would take the missing body for a good one.
    ASSERT_EQ(nowhere.Request("GET", Url("/chunked-file").c_str()), 1);
    EXPECT_EQ(nowhere.m_nContentLength, static_cast<int>(body.size()));
    // Nothing was stored, so 0 against the full length is the mismatch that marks the body as
    // broken.
    EXPECT_EQ(nowhere.m_nBodyRecv, 0);
    EXPECT_TRUE(nowhere.IsBodyBroken());
    EXPECT_EQ(nowhere.GetLastErrorText(), "CHttpClient 创建临时文件失败!");

    CHttpClient bad;
    ASSERT_EQ(bad.Request("GET", Url("/chunked-bad").c_str()), 1);
    // The data decoded before the bad chunk is kept, here the first five bytes, so text being
    // present does not mean the body is whole.
    EXPECT_EQ(bad.m_strResponseText, body.substr(0, 5));
    EXPECT_EQ(bad.m_nContentLength, -1);
    EXPECT_EQ(bad.GetLastErrorText(), "CHttpClient chunked body malformed\r\n");
    EXPECT_TRUE(bad.IsBodyBroken());

    // The stream ends before its last chunk: the same outcome as a malformed one, with the length
    // left at -1.
    CHttpClient cut;
    ASSERT_EQ(cut.Request("GET", Url("/chunked-short").c_str()), 1);
    EXPECT_EQ(cut.m_strResponseText, body.substr(0, 5));
    EXPECT_EQ(cut.m_nContentLength, -1);
    EXPECT_TRUE(cut.IsBodyBroken());
}

// The decoder alone: a body cut into two blocks at every byte gives the same data, and each
// kind of broken stream stops it.
TEST(ChunkedBody, EveryCutGivesTheSameDataAndBrokenStreamsStop)
{
    // The first chunk has 4 bytes, ab, NUL and d, and an extension with a quoted semicolon. The
    // second has size A, that is 10, with a blank after it, and its data is closed by a bare LF.
    // Then come the last chunk, a trailer line and bytes past the end that must not reach the
    // output. The NUL is added as a char because a literal converted to std::string would stop at
    // it.
    const std::string wire = std::string("4;a=\"b;c\"\r\nab") + '\0' + "d\r\nA \r\n0123456789\n0\r\nT: 1\r\n\r\nafter";
    const std::string body = std::string("ab\0d", 4) + "0123456789";
    // Both ends are included: at 0 the first block is empty, and at wire.size() the second one is,
    // where feeding nothing more must still report Done.
    for (size_t cut = 0; cut <= wire.size(); ++cut) {
        CChunkedBody chunks;
        std::string out;
        chunks.Feed(wire.data(), cut, out);
        EXPECT_EQ(chunks.Feed(wire.data() + cut, wire.size() - cut, out), CChunkedBody::Result::Done) << cut;
        EXPECT_EQ(out, body) << cut;
    }
    // In order: a size that is not hex, an empty size line, an extension without a size, a chunk
    // of 5 followed by X instead of a line end, a CR without its LF, a size of 33 bits, and a CR
    // in the trailer part followed by something else.
    for (const std::string broken : {"zz\r\n", "\r\n", ";x\r\n", "5\r\nhelloX\r\n", "5\rhello", "1FFFFFFFF\r\n",
                                     "0\r\n\rX"}) {
        CChunkedBody chunks;
        std::string out;
        EXPECT_EQ(chunks.Feed(broken.data(), broken.size(), out), CChunkedBody::Result::Malformed) << broken;
        // Malformed is final: a well-formed last chunk fed afterwards does not bring the decoder
        // back.
        EXPECT_EQ(chunks.Feed("0\r\n\r\n", 5, out), CChunkedBody::Result::Malformed) << broken;
    }
}

TEST_F(HttpClientTest, HeaderValuesIgnoreCaseOfTheName)
{
    CHttpClient http;
    ASSERT_EQ(http.Request("GET", Url("/lowercase").c_str()), 1);
    std::string value;
    // The server writes its names in lower case, so mixed and upper case queries must both find
    // them.
    EXPECT_EQ(http.GetHeaderValue("Content-Length", value), 1);
    EXPECT_EQ(value, "4");
    EXPECT_EQ(http.GetHeaderValue("CONTENT-TYPE", value), 1);
    EXPECT_EQ(value, "text/plain");
    EXPECT_EQ(http.GetHeaderValue("X-Tight", value), 0); // no blank after the colon
    // The status line is not a header field, and text taken from it must not be found as a name.
    EXPECT_EQ(http.GetHeaderValue("HTTP/1.0 200", value), 0);
    EXPECT_EQ(http.m_strResponseText, "body");
}

TEST_F(HttpClientTest, CookiesGoBackToTheirSiteOnly)
{
    CHttpClient http;
    // The log gets its path before tracing is switched on, so the lines of the first request land
    // in the test's own folder.
    theTraceLog.SetPath(m_dir.File("trace.log"));
    http.m_bTrace = 1;
    ASSERT_EQ(http.Request("GET", Url("/cookie").c_str()), 1);
    EXPECT_EQ(http.m_cookies.GetEntries(), (std::vector<std::string>{"sid=second", "lang=zh"}));
    ASSERT_EQ(http.Request("GET", Url("/echo").c_str()), 1);
    // Entries are joined by a semicolon without a blank, in the order the jar lists them.
    EXPECT_TRUE(Contains(http.m_strResponseText, "\r\nCookie: sid=second;lang=zh\r\n"));

    // Another site (the same server under another name) gets none of them.
    ASSERT_EQ(http.Request("GET", ("http://localhost:" + std::to_string(m_nPort) + "/echo").c_str()), 1);
    EXPECT_FALSE(Contains(http.m_strResponseText, "Cookie"));

    // Closed before it is read, so that the file is complete.
    theTraceLog.Close();
    std::string trace = ReadFileBytes(m_dir.File("trace.log"));
    EXPECT_TRUE(Contains(trace, "CHttpClient::Request send header\r\n"));
    EXPECT_TRUE(Contains(trace, "CHttpClient::Request read ok\r\n"));
    // Cookie values can identify a session, so the trace names the steps without them.
    EXPECT_FALSE(Contains(trace, "sid="));
    // The trace log is a global that outlives this test, and the folder it wrote to does not.
    theTraceLog.SetPath("");
}

TEST_F(HttpClientTest, CookieJarRules)
{
    CHttpCookieJar jar;
    EXPECT_EQ(jar.SetSite("ftp://a.test/"), 0);
    EXPECT_EQ(jar.SetSite("HTTP://A.test:81/x/y"), 1);
    EXPECT_EQ(jar.GetSite(), "http://a.test:81/");
    EXPECT_EQ(jar.ParseSetCookie("novalue"), 0);
    // The value ends at the line break. If the rest were kept, sending the cookie back would add a
    // header line to the request.
    EXPECT_EQ(jar.ParseSetCookie("k=v\r\nX-Evil: 1"), 1);
    // A cookie without a name is refused, and k=v from before stays in the jar.
    EXPECT_EQ(jar.ParseSetCookie("=v"), 0);
    EXPECT_STREQ(jar.GetCookies("http://a.test:81/other"), "k=v");
    // A null pointer, not an empty string, tells that the URL belongs to another site.
    EXPECT_EQ(jar.GetCookies("http://a.test.evil/"), nullptr);
    EXPECT_EQ(jar.GetCookies("https://a.test:81/"), nullptr);
    // Moving to another site empties the jar, so its entries belong to one site at a time.
    jar.SetSite("http://b.test/");
    EXPECT_TRUE(jar.GetEntries().empty());

    // The site is the scheme and host with its port, also for a URL without a path: its
    // cookies never go to a host or port whose name merely begins the same way.
    for (const char* url : {"http://a.test", "http://a.test?q=/x", "http://127.0.0.1:808"}) {
        SCOPED_TRACE(url);
        CHttpCookieJar bare;
        EXPECT_EQ(bare.SetSite(url), 1);
        bare.SetCookie("k", "v");
        std::string site = url;
        site = site.substr(0, site.find('?')) + "/";
        EXPECT_EQ(bare.GetSite(), site);
        EXPECT_STREQ(bare.GetCookies((site + "path?x=1").c_str()), "k=v");
        EXPECT_STREQ(bare.GetCookies(url), "k=v");
        // The same list serves all three sites: port 808 must match neither 8080 nor 80801, and
        // a.test without a port must not match a.test:8080.
        for (const char* other : {"http://a.test.evil/", "http://a.testevil", "http://a.test:8080/",
                                  "http://127.0.0.1:8080/", "http://127.0.0.1:80801"})
            EXPECT_EQ(bare.GetCookies(other), nullptr) << other;
    }
}

TEST_F(HttpClientTest, RefusedUrlsAndDeadPeers)
{
    CHttpClient http;
    // The result -1 means the URL was turned down as such, while 0 further down means that a
    // usable URL led to a failed connection.
    EXPECT_EQ(http.Request("GET", "https://127.0.0.1/"), -1);
    EXPECT_EQ(http.Request("GET", "mailto:a@b"), -1);
    // A line break in the URL would end the request line early and let the remainder pass as a
    // header.
    EXPECT_EQ(http.Request("GET", Url("/echo\r\nX-Injected: 1").c_str()), -1);
    // 99999 is above 65535, the highest port number.
    EXPECT_EQ(http.Request("GET", "http://127.0.0.1:99999/"), -1);
    EXPECT_EQ(http.Request("GET", ("http://127.0.0.1:" + std::to_string(FreePort()) + "/").c_str()), 0);
    EXPECT_EQ(http.GetLastErrorText(), "CHiSocket::Connect error\r\n");
}

TEST_F(HttpClientTest, SilentServerEndsWithTheTimeout)
{
    // Written before the client is made, since the timeout is already in place right after
    // construction.
    Settings("Timeout=300\r\n");
    CHttpClient http;
    EXPECT_EQ(http.m_nTimeout, 300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http.Request("GET", Url("/silent").c_str()), 0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The upper bound leaves slack over the 300 ms for a busy machine and still shows that the
    // setting ended the wait.
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(http.GetLastErrorText(), "CHiSocket::RecvBlock::Read request WSA_WAIT_TIMEOUT(...) failure\r\n");
}

TEST_F(HttpClientTest, EarlyAnswerStopsTheBody)
{
    // 8 MiB, meant to be far more than can be handed over before the server's answer arrives. The
    // client is given a pointer and a length, so the string has to live until Request returns.
    std::string big(8 * 1024 * 1024, 'b');
    CHttpClient http;
    http.m_pRequestBody = big.data();
    http.m_nRequestBodyLength = static_cast<int>(big.size());
    ASSERT_EQ(http.Request("POST", Url("/early").c_str()), 1) << http.GetLastErrorText();
    EXPECT_EQ(http.GetStatusCode(), 413);
    EXPECT_EQ(http.m_strResponseText, "big");
    // Fewer bytes sent than the body holds shows that the client noticed the answer while sending
    // and stopped, yet still read status and text.
    EXPECT_LT(http.m_nBytesSent, static_cast<int>(big.size()));
}

TEST_F(HttpClientTest, UpdaterModeStopsAtTheStatedLength)
{
    CHttpClient http(CHttpClient::Mode::Updater);
    ASSERT_EQ(http.Request("GET", Url("/zip").c_str()), 1);
    EXPECT_EQ(http.m_nContentLength, 14);
    EXPECT_EQ(http.m_nBodyRecv, 14);

    // Without a stated length only what came with the header is taken.
    ASSERT_EQ(http.Request("GET", Url("/noclen").c_str()), 1);
    EXPECT_EQ(http.m_nContentLength, -1);
    // How much arrives together with the header depends on timing, so the check just rules out the
    // whole body.
    EXPECT_NE(http.m_strResponseText, "first part;second part");

    TempDir out;
    ASSERT_EQ(http.Request("GET", Url("/echo").c_str()), 1);
    ASSERT_EQ(http.SaveToFile(out.File("echo.txt").c_str()), 1);
    // An answer held in memory can be saved like one held in a file.
    EXPECT_EQ(ReadFileBytes(out.File("echo.txt")), http.m_strResponseText);
    // The folders in this path do not exist; saving reports 0 and leaves a text for the user.
    EXPECT_EQ(http.SaveToFile(out.File("no/such/dir/x").c_str()), 0);
    EXPECT_EQ(http.GetLastErrorText(), "无法创建目标文件");
}

TEST_F(HttpClientTest, ThroughAnHttpProxyTheRequestLineNamesTheWholeUrl)
{
    std::string request;
    ScriptedPeer proxy([&](int fd) {
        // The request is complete at its blank line, since a GET has no body to wait for.
        request = ReadUntil(fd, "\r\n\r\n");
        WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    });
    // Read as the profile functions read: blanks around keys and values do not count.
    Settings("ProxyType = 1\r\nProxyServer\t= 127.0.0.1 \r\nProxyPort =" + std::to_string(proxy.Port()) + "\r\n");
    CHttpClient http;
    EXPECT_EQ(http.m_nProxyType, CProxySocket::HttpProxy);
    ASSERT_EQ(http.Request("GET", "http://origin.example/a?b=1"), 1);
    // Joined before request is read, because the peer's function is what fills it.
    proxy.Join();
    // A proxy needs the whole URL to know where to go, whereas the origin itself is sent just the
    // path. The Host line still names the origin, not the proxy.
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET http://origin.example/a?b=1 HTTP/1.0");
    EXPECT_TRUE(Contains(request, "\r\nHost: origin.example\r\n"));
    EXPECT_EQ(http.m_strResponseText, "ok");
}

// A proxy or wait setting that is not one whole number in its range stops every request
// with a text naming the key: the request goes neither to the port its first digits name
// nor around the proxy the firm set up.
TEST_F(HttpClientTest, ASettingThatIsNotOneWholeNumberStopsTheRequest)
{
    // Set when the peer gets a connection, which none of the refused settings may bring about.
    bool reached = false;
    ScriptedPeer proxy([&](int fd) {
        reached = true;
        ReadUntil(fd, "\r\n\r\n");
        WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    });
    // The cases are built around the peer's real port, so a lenient reading of the digits would
    // reach it and be noticed.
    const std::string port = std::to_string(proxy.Port());
    const std::string on = "ProxyType=1\r\nProxyServer=127.0.0.1\r\n";
    struct Case { std::string lines; const char* key; };
    // The second case splits the port: 40123 would be written as 40 123. The server cases put a
    // port after the address, joined by a colon or a blank. The waits must be plain numbers above
    // zero, so 30s, 0 and -5 are all turned down.
    const Case cases[] = {
        {on + "ProxyPort=" + port + "x\r\n", "ProxyPort"},
        {on + "ProxyPort=" + port.substr(0, 2) + " " + port.substr(2) + "\r\n", "ProxyPort"},
        {on + "ProxyPort=70000\r\n", "ProxyPort"},
        {on + "ProxyPort=-1\r\n", "ProxyPort"},
        {"ProxyType=on\r\nProxyServer=127.0.0.1\r\nProxyPort=" + port + "\r\n", "ProxyType"},
        {"ProxyType=1\r\nProxyServer=127.0.0.1:" + port + "\r\nProxyPort=" + port + "\r\n", "ProxyServer"},
        {"ProxyType=1\r\nProxyServer=127.0.0.1 " + port + "\r\nProxyPort=" + port + "\r\n", "ProxyServer"},
        {"Timeout=30s\r\n", "Timeout"},
        {"Deadline=0\r\n", "Deadline"},
        {"BodyWait=-5\r\n", "BodyWait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Settings(c.lines);
        CHttpClient http;
        // The URL points at the running origin, so ignoring the bad setting and connecting
        // directly would return 1.
        EXPECT_EQ(http.Request("GET", Url("/echo").c_str()), 0);
        // The blank after the key makes sure that exactly this key is named, followed by the rest
        // of the text.
        EXPECT_NE(http.GetLastErrorText().find(std::string("[HttpClient] ") + c.key + " "), std::string::npos)
            << http.GetLastErrorText();
        EXPECT_EQ(http.m_strResponseText, "");
    }
    EXPECT_FALSE(reached);

    // A proxy left off does not care about its server or port; a port of 0 leaves it off.
    Settings("ProxyType=0\r\nProxyServer=127.0.0.1:3128\r\nProxyPort=junk\r\n");
    EXPECT_EQ(CHttpClient().Request("GET", Url("/echo").c_str()), 1);
    Settings(on + "ProxyPort=0\r\n");
    EXPECT_EQ(CHttpClient().Request("GET", Url("/echo").c_str()), 1);

    // A good port with blanks around it does reach the peer, so the refusals above came from their
    // settings and not from a dead proxy.
    Settings(on + "ProxyPort= " + port + " \r\n");
    CHttpClient http;
    ASSERT_EQ(http.Request("GET", "http://origin.example/"), 1) << http.GetLastErrorText();
    proxy.Join();
    EXPECT_TRUE(reached);
    EXPECT_EQ(http.m_strResponseText, "ok");
}

TEST_F(HttpClientTest, OversizedHeaderAndBodyAreCut)
{
    // The header never reaches its blank line and runs at least 100 bytes past the limit, so the
    // size alone must end it.
    ScriptedPeer endless([](int fd) {
        ReadUntil(fd, "\r\n\r\n");
        WriteAll(fd, "HTTP/1.0 200 OK\r\n" + std::string(CHttpClient::kMaxHeaderBytes + 100, 'h'));
    });
    CHttpClient header;
    EXPECT_EQ(header.Request("GET", ("http://127.0.0.1:" + std::to_string(endless.Port()) + "/").c_str()), 0);
    EXPECT_EQ(header.GetLastErrorText(), "CHttpClient response header too large\r\n");
    endless.Join();

    // No length is stated, so the client finds out that the body is too big while it is reading.
    const size_t size = static_cast<size_t>(CHttpClient::kMaxMemoryBody) + 1000;
    ScriptedPeer huge([&](int fd) {
        ReadUntil(fd, "\r\n\r\n");
        WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + std::string(size, 'b'));
    });
    CHttpClient body;
    // Unlike the oversized header, a cut body still returns 1; IsBodyTruncated is what tells it
    // from a complete one.
    EXPECT_EQ(body.Request("GET", ("http://127.0.0.1:" + std::to_string(huge.Port()) + "/").c_str()), 1);
    EXPECT_TRUE(body.IsBodyTruncated());
    EXPECT_EQ(body.m_strResponseText.size(), static_cast<size_t>(CHttpClient::kMaxMemoryBody));
    EXPECT_EQ(body.m_nBodyRecv, CHttpClient::kMaxMemoryBody);
}

// A peer that answers one byte at a time keeps every single wait short, so only the
// request's total deadline can end it. Without one each of these would take five seconds.
// A body cut short is a failure, and nothing of it is left to read or save.
TEST_F(HttpClientTest, ADrippingPeerIsCutOffAtTheDeadline)
{
    // Checked before the settings file is written, so this is the built-in value: 600000 ms, or
    // ten minutes.
    EXPECT_EQ(CHttpClient().m_nDeadline, 600000);
    Settings("Deadline=600\r\n");
    struct Case
    {
        const char* label;
        std::string head;
        CHttpClient::Mode mode;
    };
    // Both bodies promise 50 bytes, more than can arrive in time at one byte per 100 ms. The third
    // head lacks its blank line, so the dripped bytes still count as header.
    const Case cases[] = {
        {"body to memory", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 50\r\n\r\n",
         CHttpClient::Mode::Program},
        {"package body to a file", "HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 50\r\n\r\n",
         CHttpClient::Mode::Updater},
        {"header that never ends", "HTTP/1.0 200 OK\r\n", CHttpClient::Mode::Program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedPeer peer([&](int fd) {
            ReadUntil(fd, "\r\n\r\n");
            WriteAll(fd, c.head);
            // Fifty bytes at 100 ms apart make the five seconds. The loop ends early once the
            // client has hung up and send fails, and MSG_NOSIGNAL keeps that failure from killing
            // the test process with SIGPIPE.
            for (int i = 0; i < 50 && ::send(fd, "x", 1, MSG_NOSIGNAL) == 1; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        });
        CHttpClient http(c.mode);
        EXPECT_EQ(http.m_nDeadline, 600);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(http.Request("GET", ("http://127.0.0.1:" + std::to_string(peer.Port()) + "/").c_str()), 0);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The lower bound, a little under the 600 ms set, shows that the deadline ended the
        // request and not an earlier error. The upper one stays well below the full five seconds.
        EXPECT_GE(ms, 500);
        EXPECT_LT(ms, 2500);
        EXPECT_EQ(http.GetLastErrorText(), "CHttpClient request deadline exceeded\r\n");
        EXPECT_LT(http.m_nBodyRecv, 50);
        EXPECT_TRUE(http.m_strResponseText.empty());
        // The partial file is given up along with the partial text, so a caller has no path left
        // to pick it up by.
        EXPECT_TRUE(http.m_strTempFile.empty());
        peer.Join();
    }
}

// A body that goes to a file has its cap as well; a body within it is renamed into place
// from the temporary file, never read back through memory.
TEST_F(HttpClientTest, ABodyToAFileStopsAtItsCapAndIsRenamedIntoPlace)
{
    CHttpClient announced(CHttpClient::Mode::Updater);
    announced.m_llMaxBody = 10;
    // Going over the cap does not fail the request: it returns 1, and the truncation flag and the
    // error text carry the news.
    ASSERT_EQ(announced.Request("GET", Url("/zip").c_str()), 1); // 14 bytes announced
    EXPECT_TRUE(announced.IsBodyTruncated());
    EXPECT_LE(announced.m_nBodyRecv, 10);
    EXPECT_EQ(announced.GetLastErrorText(), "CHttpClient response body too large\r\n");

    ScriptedPeer endless([](int fd) {
        ReadUntil(fd, "\r\n\r\n");
        WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
        // 64 blocks of 64 KiB make 4 MiB against a cap of 100 KiB, with no length stated to warn
        // the client beforehand.
        std::string block(64 * 1024, 'b');
        for (int i = 0; i < 64; ++i)
            WriteAll(fd, block);
    });
    CHttpClient unstated;
    unstated.m_llMaxBody = 100 * 1024;
    ASSERT_EQ(unstated.Request("GET", ("http://127.0.0.1:" + std::to_string(endless.Port()) + "/").c_str()), 1);
    endless.Join();
    EXPECT_TRUE(unstated.IsBodyTruncated());
    EXPECT_EQ(unstated.m_nBodyRecv, 100 * 1024);
    struct stat st {};
    ASSERT_EQ(::stat(unstated.m_strTempFile.c_str(), &st), 0);
    // The size on disk must equal the count, so the last block was cut at the cap and not written
    // whole.
    EXPECT_EQ(st.st_size, 100 * 1024);

    TempDir out;
    CHttpClient within(CHttpClient::Mode::Updater);
    // Temporary file and target share a folder, hence a file system, which a rename requires.
    within.m_strTempDir = out.Path();
    ASSERT_EQ(within.Request("GET", Url("/zip").c_str()), 1);
    EXPECT_FALSE(within.IsBodyTruncated());
    const std::string temp = within.m_strTempFile;
    // rfind with position 0 looks at the start alone, so this asks whether the path begins with
    // the chosen folder.
    ASSERT_EQ(temp.rfind(out.Path(), 0), 0u) << temp;
    // The inode is noted before saving; a copy would get a new one, a rename keeps it.
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    ASSERT_EQ(within.SaveToFile(out.File("pkg.zip").c_str()), 1);
    struct stat saved {};
    ASSERT_EQ(::stat(out.File("pkg.zip").c_str(), &saved), 0);
    EXPECT_EQ(saved.st_ino, st.st_ino); // the same file, renamed
    EXPECT_FALSE(testsupport::FileExists(temp));
    EXPECT_EQ(ReadFileBytes(out.File("pkg.zip")), std::string("PK\x03\x04\x00\x00zip\x00" "body", 14));
}
