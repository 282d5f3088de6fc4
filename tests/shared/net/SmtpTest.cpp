/*
 * Checks the SMTP client at three depths: encoding and formatting functions called directly,
 * connections against small scripts that write raw reply bytes, and whole sessions with a Python
 * server process. The fixture starts that server once for its tests and keeps the start result,
 * and it clears the stored message before each test. A session test connects, may log in, builds a
 * message, sends it and then reads back the file the server wrote: the envelope addresses, one per
 * line, followed by the message data. The stored bytes therefore show what the server understood,
 * not what the client meant to send.
 */
#include "shared/net/Base64.h"
#include "shared/net/NetError.h"
#include "shared/net/SmtpConnection.h"
#include "shared/net/SmtpMessage.h"

#include "platform/sys/AppPath.h"
#include "tests/support/TestSupport.h"

#include "NetPeers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <unistd.h>

using namespace netpeers;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The length is passed explicitly, so zero bytes inside the string are encoded too instead of
// ending it.
std::string Base64(const std::string& bytes)
{
    CBase64 b;
    return b.Encode(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

TEST(SmtpMessage, Base64Lines)
{
    struct Case { std::string in; std::string out; };
    // The count of 3 in the last case keeps the zero byte, where a plain literal would stop at it.
    // FF 00 80 splits into the 6-bit values 63, 48, 2 and 0, which gives "/wCA".
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string("\xFF\x00\x80", 3), "/wCA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64(c.in), c.out);
    // 57 bytes are 19 groups of three and become 76 characters, a full line, so a CRLF follows
    // even with no more data: 78 in all. With 58 bytes the one left over becomes "YQ==" on a
    // second line, and that short line gets no CRLF.
    std::string line57 = Base64(std::string(57, 'a'));
    EXPECT_EQ(line57.size(), 78u);
    EXPECT_EQ(line57.substr(76), "\r\n");
    std::string line58 = Base64(std::string(58, 'a'));
    EXPECT_EQ(line58.substr(76, 2), "\r\n");
    EXPECT_EQ(line58.substr(78), "YQ==");
    CBase64 b;
    // A length of -1 makes Encode measure the zero-terminated text itself: six characters in,
    // eight out.
    EXPECT_STREQ(b.Encode("mailer", -1), "bWFpbGVy");
}

TEST(SmtpMessage, DateZoneDotsAndHeaderValues)
{
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December. The weekday is set by hand,
    // since nothing here derives it from the date.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 7;
    t.tm_wday = 1;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    struct Zone { long offsetMinutes; const char* text; };
    // The table holds minutes while FormatDate takes seconds. -570 minutes must print as -0930, so
    // the sign comes first and the hours and minutes are split from the magnitude. The clock time
    // stays the same for each zone: the offset is a label and does not shift it.
    const Zone zones[] = {{480, "+0800"}, {330, "+0530"}, {-300, "-0500"}, {0, "+0000"}, {-570, "-0930"}};
    for (const Zone& z : zones)
        EXPECT_EQ(CSMTPMessage::FormatDate(t, z.offsetMinutes * 60), std::string("Mon, 07 Dec 2026 09:05:03 ") + z.text);

    struct Dots { const char* in; const char* out; };
    // A dot is doubled at the start of the text and after a line feed, with or without a carriage
    // return before it. A line that already starts with two dots gets one more, because the
    // receiver takes exactly one away.
    const Dots dots[] = {
        {".start", "..start"},
        {"a\r\n.\r\nb", "a\r\n..\r\nb"},
        {"a\n..x", "a\n...x"},
        {"no.dots.here", "no.dots.here"},
    };
    for (const Dots& d : dots)
        EXPECT_EQ(ReplaceLineDots(d.in), d.out);
    EXPECT_EQ(NormalizeLineEnds("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    // A lone CR, a lone LF and a CRLF pair each count as one line end. So "\r\r\n" is two ends,
    // and so is "\n\r", because that order is not a pair.
    EXPECT_EQ(NormalizeLineEnds("a\rb\r\r\nc\n\r"), "a\r\nb\r\n\r\nc\r\n\r\n");
    // CR, LF and tab are dropped while blanks stay, so the would-be Bcc line remains part of the
    // one header value.
    EXPECT_EQ(CSMTPMessage::CleanHeaderValue("Hi\r\nBcc: x@y\t!"), "HiBcc: x@y!");
    EXPECT_TRUE(CSMTPMessage::IsValidAddress("a@b.test"));
    // Put between angle brackets, this text would close the first address and begin a second RCPT
    // command.
    EXPECT_FALSE(CSMTPMessage::IsValidAddress("a@b.test>\r\nRCPT TO:<c@d"));
    // The equals sign is the escape character and must be escaped itself. A blank before a line
    // end becomes =20, as trailing blanks may be lost on the way, and the line break itself stays.
    EXPECT_EQ(EncodeQuotedPrintable("a=b \r\n\xB9\xE3"), "a=3Db=20\r\n=B9=E3");

    CSMTPMessage m;
    // 3 is no recipient kind, so the call stores nothing and returns -1. An accepted recipient
    // returns its index within its kind. Reading past the end gives an empty address, and an
    // unknown kind counts zero.
    EXPECT_EQ(m.AddRecipient(CSMTPAddress("a@b"), 3), -1);
    EXPECT_EQ(m.AddRecipient(CSMTPAddress("张三", "z@b"), CSMTPMessage::Cc), 0);
    EXPECT_EQ(m.GetRecipient(0, CSMTPMessage::Cc).GetText(), "张三 <z@b>");
    EXPECT_EQ(m.GetRecipient(5, CSMTPMessage::Cc).GetText(), "");
    EXPECT_EQ(m.GetRecipientCount(7), 0);
}

TEST(SmtpConnection, ReplyInPiecesAndMultiLineReplies)
{
    // The pauses make it likely that the pieces reach the client in separate reads. The first cut
    // falls inside the reply code, the second right after a "250-", so the client has to collect
    // bytes until a line has a blank after its code.
    ScriptedPeer peer([](int fd) {
        WriteAll(fd, "22");
        ::usleep(30000);
        WriteAll(fd, "0 ready\r\n");
        ReadUntil(fd, "\r\n"); // HELO
        WriteAll(fd, "250-first\r\n250-");
        ::usleep(30000);
        WriteAll(fd, "second\r\n250 last\r\n");
        ReadUntil(fd, "\r\n"); // QUIT
        WriteAll(fd, "221 bye\r\n");
    });
    CSMTPConnection smtp;
    ASSERT_EQ(smtp.Connect("127.0.0.1", peer.Port()), 1) << smtp.GetLastError();
    // Connect covers both the greeting and the HELO exchange, so the last response is the HELO
    // reply. Inner line ends are kept and the final one is removed.
    EXPECT_EQ(smtp.GetLastResponse(), "250-first\r\n250-second\r\n250 last");
    EXPECT_EQ(smtp.Disconnect(), 1);
    EXPECT_EQ(smtp.GetLastReplyCode(), 221);
}

TEST(SmtpConnection, SilentServerEndsWithTheReplyTimeout)
{
    // Declared before the peer, so it outlives the script that reads it by reference.
    std::atomic<bool> done{false};
    ScriptedPeer peer([&](int) {
        while (!done)
            ::usleep(5000);
    });
    TempDir dir;
    // The connection reads email.ini from the program folder while it is being constructed. The
    // folder therefore has to be set before that and can be reset right after. The blanks around
    // the names and values in the file must not matter.
    sys::SetProgramDirForTesting(dir.Path());
    testsupport::WriteFileBytes(dir.File("email.ini"), "[.]\r\nTimeout = 5000\r\nReplyTimeout= 200 \r\n");
    CSMTPConnection smtp;
    sys::SetProgramDirForTesting("");
    EXPECT_EQ(smtp.m_nReplyTimeout, 200);
    EXPECT_EQ(smtp.GetSocket().m_nTimeout, 5000);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(smtp.Connect("127.0.0.1", peer.Port()), 0);
    // The bound tells the two timeouts apart: 200 ms for a reply passes, whereas waiting for the
    // socket's 5000 ms would not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(smtp.GetLastError(), "Recv Timeout");
    EXPECT_EQ(net::GetLastError(), 10060);
    // Ends the script's loop, which would otherwise run on and keep the connection open.
    done = true;
}

TEST(SmtpConnection, ReplyOverTheCapSaysItIsTooLong)
{
    ScriptedPeer peer([](int fd) {
        // 70004 bytes without a line end, so the reply cannot complete and the size cap has to
        // stop the reading. The pause afterwards holds the connection open, so that a close is not
        // what ends it.
        WriteAll(fd, "220 " + std::string(70000, 'x'));
        ::usleep(200000);
    });
    CSMTPConnection smtp;
    EXPECT_EQ(smtp.Connect("127.0.0.1", peer.Port()), 0);
    peer.Join();
    EXPECT_EQ(smtp.GetLastError(), "Reply too long");
    // The oversized text must not be kept as the last response.
    EXPECT_LT(smtp.GetLastResponse().size(), 1000u);
}

TEST(SmtpConnection, DeadServer)
{
    CSMTPConnection smtp;
    // Nothing listens on a port that was just found free, so the connection is refused at once.
    // The error text joins the socket error and the SMTP step that failed, each ending in CRLF.
    EXPECT_EQ(smtp.Connect("127.0.0.1", FreePort()), 0);
    EXPECT_EQ(smtp.GetLastError(), "WSAECONNREFUSED - Connection refused\r\nCould not connect to the SMTP server\r\n");
}

// aiosmtpd with AUTH LOGIN on loopback.
class SmtpPeerTest : public ::testing::Test
{
protected:
    // Runs once before the fixture's first test. A failed start is stored here and reported by
    // SetUp, so each test fails with the reason instead of a puzzling connection error.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        s_peer = new PeerProcess;
        int port = FreePort();
        s_error = s_peer->Start({Python(), testsupport::FixturePath("net/smtp_peer.py"), std::to_string(port), "normal",
                                 s_dir->File("message.eml")},
                                port, s_dir->File("smtp.log"));
    }
    static void TearDownTestSuite()
    {
        // The server goes before the folder that holds its log and message file.
        delete s_peer;
        delete s_dir;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(s_error, "");
        // Without this a test could read the message of the one before it, and the check that a
        // refused message left no file would fail.
        std::remove(s_dir->File("message.eml").c_str());
    }

    static std::string Received() { return ReadFileBytes(s_dir->File("message.eml")); }
    static int Port() { return s_peer->Port(); }

    static TempDir* s_dir;
    static PeerProcess* s_peer;
    static std::string s_error;
};

TempDir* SmtpPeerTest::s_dir = nullptr;
PeerProcess* SmtpPeerTest::s_peer = nullptr;
std::string SmtpPeerTest::s_error;

// The server refuses the "nobody" address. As a To recipient that does not stop the send while
// another recipient is accepted; a refused Cc does, as RefusedLoginAndRefusedCc shows.
TEST_F(SmtpPeerTest, LoginAndSendWithARefusedTo)
{
    CSMTPConnection smtp;
    ASSERT_EQ(smtp.Connect("127.0.0.1", Port()), 1) << smtp.GetLastError();
    ASSERT_EQ(smtp.AuthLogin("mailer", "s3cret"), 1) << smtp.GetLastError();

    CSMTPMessage message;
    message.m_strFrom = "sales@brindo.test";
    message.m_strCharset = "utf-8";
    message.m_strSubject = "账户通知: a long subject that makes the encoded word longer than seventy-six characters";
    message.AddRecipient(CSMTPAddress("nobody@brindo.test"));
    message.AddRecipient(CSMTPAddress("王经理", "wang@customer.test"));
    // Mixes the awkward cases: a leading dot, a line of one dot, bare line feeds and a last line
    // without an end.
    message.SetBody(".first line\nsecond\n.\nend with dots ..\r\nlast");
    ASSERT_EQ(smtp.SendMessage(message), 1) << smtp.GetLastError();

    std::string got = Received();
    // The inner find gives the first line feed and the outer one the second, so this takes two
    // lines: the sender and the one accepted recipient.
    std::string envelope = got.substr(0, got.find('\n', got.find('\n') + 1) + 1);
    EXPECT_EQ(envelope, "sales@brindo.test\nwang@customer.test\n");
    std::string data = got.substr(envelope.size());
    // Adding 2 keeps the CRLF of the last header line, so the checks can match whole lines. The
    // body then starts 2 further on, past the empty line.
    std::string header = data.substr(0, data.find("\r\n\r\n") + 2);
    std::string body = data.substr(header.size() + 2);
    EXPECT_TRUE(Contains(header, "From: sales@brindo.test\r\n"));
    // The header names both recipients, also the refused one, which is absent from the envelope.
    EXPECT_TRUE(Contains(header, "To: nobody@brindo.test,王经理 <wang@customer.test>\r\n"));
    EXPECT_FALSE(Contains(header, "Cc:"));
    EXPECT_TRUE(Contains(header, "X-Mailer: CSMTPConnection v1.3\r\n"));
    EXPECT_TRUE(Contains(header, "MIME-Version: 1.0\r\nContent-type: text/plain; charset=utf-8\r\n"));
    std::string utf8Base64;
    // Base64 breaks its output after 76 characters, but the subject must be one unbroken word, so
    // the line breaks are filtered out of the expected text.
    for (char c : Base64(reinterpret_cast<const char*>(
             u8"账户通知: a long subject that makes the encoded word longer than seventy-six characters"))) {
        if (c != '\r' && c != '\n')
            utf8Base64 += c;
    }
    EXPECT_GT(utf8Base64.size(), 76u); // one encoded word however long
    EXPECT_TRUE(Contains(header, "Subject: =?utf-8?b?" + utf8Base64 + "?=\r\n")) << header;
    // "Date: Thu, 17 Dec 2026 20:38:05 +0800": A an upper-case letter, a a lower-case one,
    // 9 a digit, + a sign.
    const size_t date = header.find("Date: ");
    ASSERT_NE(date, std::string::npos) << header;
    const std::string shape = "Aaa, 99 Aaa 9999 99:99:99 +9999\r\n";
    const std::string line = header.substr(date + 6, shape.size());
    // A header cut short gives a shorter line; checking the length first keeps the loop from
    // indexing past its end.
    bool shaped = line.size() == shape.size();
    for (size_t i = 0; shaped && i < shape.size(); ++i) {
        // The character class functions are defined for unsigned char values, and a plain char may
        // be negative.
        const unsigned char c = static_cast<unsigned char>(line[i]);
        switch (shape[i]) {
        case 'A': shaped = std::isupper(c); break;
        case 'a': shaped = std::islower(c); break;
        case '9': shaped = std::isdigit(c); break;
        case '+': shaped = c == '+' || c == '-'; break;
        default: shaped = c == static_cast<unsigned char>(shape[i]);
        }
    }
    EXPECT_TRUE(shaped) << line;
    // The server removed the doubled dots again: the text arrives as written, in CRLF lines.
    EXPECT_EQ(body, ".first line\r\nsecond\r\n.\r\nend with dots ..\r\nlast\r\n");
}

TEST_F(SmtpPeerTest, RefusedLoginAndRefusedCc)
{
    CSMTPConnection smtp;
    ASSERT_EQ(smtp.Connect("127.0.0.1", Port()), 1);
    EXPECT_EQ(smtp.AuthLogin("mailer", "wrong"), 0);
    EXPECT_EQ(smtp.GetLastError().substr(0, 3), "535");
    // The error text is likely to be shown or logged, so the password must not be in it.
    EXPECT_FALSE(Contains(smtp.GetLastError(), "wrong"));

    CSMTPConnection second;
    ASSERT_EQ(second.Connect("127.0.0.1", Port()), 1);
    CSMTPMessage message;
    message.m_strFrom = "sales@brindo.test";
    message.AddRecipient(CSMTPAddress("wang@customer.test"));
    message.AddRecipient(CSMTPAddress("nobody@brindo.test"), CSMTPMessage::Cc);
    message.SetBody("never sent");
    // The To address is accepted here, so it is the refused Cc alone that fails the send, with the
    // server's 550 as the error.
    EXPECT_EQ(second.SendMessage(message), 0);
    EXPECT_EQ(second.GetLastError().substr(0, 3), "550");
    EXPECT_EQ(net::GetLastError(), 22);
    // The session is closed before looking for the file, so nothing can still be on its way.
    second.Disconnect();
    EXPECT_FALSE(testsupport::FileExists(s_dir->File("message.eml")));

    CSMTPConnection third;
    ASSERT_EQ(third.Connect("127.0.0.1", Port()), 1);
    CSMTPMessage injected;
    injected.m_strFrom = "sales@brindo.test";
    injected.AddRecipient(CSMTPAddress("a@b.test>\r\nRCPT TO:<wang@customer.test"));
    EXPECT_EQ(third.SendMessage(injected), 0);
    EXPECT_EQ(third.GetLastError(), "Invalid recipient address"); // refused here, never sent
    third.Disconnect();
}

TEST(SmtpRefusingPeer, GreetingRefused)
{
    TempDir dir;
    // Declared after the folder, so it is destroyed first. This test needs its own process because
    // the mode is fixed when the server starts; in "refuse" mode the last argument names a log of
    // the received commands.
    PeerProcess peer;
    int port = FreePort();
    ASSERT_EQ(peer.Start({Python(), testsupport::FixturePath("net/smtp_peer.py"), std::to_string(port), "refuse",
                          dir.File("commands.txt")},
                         port, dir.File("smtp.log")),
              "");
    CSMTPConnection smtp;
    EXPECT_EQ(smtp.Connect("127.0.0.1", port), 0);
    EXPECT_EQ(smtp.GetLastError(), "554 no service for you");
    // After a refused greeting the client says QUIT and does not try HELO.
    EXPECT_EQ(ReadFileBytes(dir.File("commands.txt")), "QUIT\r\n");
}

TEST_F(SmtpPeerTest, AttachmentsTravelAsMimeParts)
{
    CSMTPConnection smtp;
    ASSERT_EQ(smtp.Connect("127.0.0.1", Port()), 1) << smtp.GetLastError();
    CSMTPMessage message;
    message.m_strFrom = "sales@brindo.test";
    message.AddRecipient(CSMTPAddress("wang@customer.test"));
    message.m_strSubject = "报价";
    message.SetBody("价格=100\n.\n");
    auto attachment = std::make_unique<CSMTPAttachment>();
    attachment->m_strFileName = "price.txt";
    attachment->m_strContentType = "text/plain";
    attachment->m_strCharset = "gb2312";
    attachment->m_strEncoding = "base64";
    // m_data holds text already in the transfer encoding. It is sent as it stands; m_strEncoding
    // just labels it.
    attachment->m_data = Base64("price list");
    message.AddAttachment(std::move(attachment));
    ASSERT_EQ(smtp.SendMessage(message), 1) << smtp.GetLastError();

    std::string got = Received();
    std::string data = got.substr(got.find('\n', got.find('\n') + 1) + 1);
    // The same text has to appear in the header, after "--" before each part, and between two "--"
    // at the end.
    const std::string boundary = "#BOUNDARY#UPngXmotGlJxWIPCjwicjjHWGqrqrIb";
    EXPECT_TRUE(Contains(data, "Subject: 报价\r\n"));
    EXPECT_TRUE(Contains(data, "Content-type: multipart/mixed;\r\n  boundary=\"" + boundary +
                                   "\";\r\n  charset=\"gb2312\"\r\nMIME-Version: 1.0\r\n"));
    // The body is converted to GB2312 before quoted-printable, hence two bytes for each Chinese
    // character: BC DB and B8 F1. The line with a single dot arrives single because the server
    // removed the doubling.
    EXPECT_TRUE(Contains(data, "\r\n\r\n\r\n--" + boundary +
                                   "\r\nContent-Type: text/plain; charset=gb2312\r\n"
                                   "Content-Transfer-Encoding: quoted-printable\r\n\r\n=BC=DB=B8=F1=3D100\r\n.\r\n"));
    EXPECT_TRUE(Contains(data, "\r\n\r\n--" + boundary +
                                   "\r\nContent-Type: text/plain; name=\"price.txt\";\r\n  charset=\"gb2312\"\r\n"
                                   "Content-Transfer-Encoding: base64\r\n"
                                   "Content-Disposition: attachment; filename=\"price.txt\"\r\n"
                                   "Content-Id: <price.txt>\r\nContent-Location: price.txt\r\n\r\n" +
                                   Base64("price list") + "\r\n--" + boundary + "--\r\n"));
}

// A server that ends lines at a bare CR or LF must not meet a lone dot line that was hidden
// from the doubling behind such a line end: every line end travels as CRLF first.
TEST_F(SmtpPeerTest, BareLineEndsTravelAsCrlfSoNoDotEndsTheDataEarly)
{
    CSMTPConnection smtp;
    ASSERT_EQ(smtp.Connect("127.0.0.1", Port()), 1) << smtp.GetLastError();
    CSMTPMessage message;
    message.m_strFrom = "sales@brindo.test";
    message.AddRecipient(CSMTPAddress("wang@customer.test"));
    // A server that takes a bare CR as a line end would see the data end at the dot and read the
    // next line as a command.
    message.SetBody("first\r.\rMAIL FROM:<spoof@evil.test>\n.\rlast");
    auto attachment = std::make_unique<CSMTPAttachment>();
    attachment->m_strFileName = "a.txt";
    attachment->m_strContentType = "text/plain";
    // With "7bit" the attachment travels as plain text, so its line ends and dots need the same
    // treatment as the body's.
    attachment->m_strEncoding = "7bit";
    attachment->m_data = "data\r.\rmore";
    message.AddAttachment(std::move(attachment));
    ASSERT_EQ(smtp.SendMessage(message), 1) << smtp.GetLastError();
    std::string data = Received();
    EXPECT_TRUE(Contains(data, "\r\n\r\ndata\r\n.\r\nmore\r\n--")) << data;

    CSMTPConnection second;
    ASSERT_EQ(second.Connect("127.0.0.1", Port()), 1) << second.GetLastError();
    message.ClearAttachments(); // now the body is sent as it stands, not encoded
    ASSERT_EQ(second.SendMessage(message), 1) << second.GetLastError();
    std::string got = Received();
    std::string body = got.substr(got.find("\r\n\r\n") + 4);
    // The server took each dot line as text (its doubled dot removed), not as the end.
    EXPECT_EQ(body, "first\r\n.\r\nMAIL FROM:<spoof@evil.test>\r\n.\r\nlast\r\n");
}
