/*
 * Runs bearerbox, smsbox and fakesmsc as child processes and learns what was delivered by parsing
 * the output captured from fakesmsc. Start writes one configuration for both boxes, brings the
 * programs up in order of dependence and waits for an answer to come through the whole chain. A
 * test then posts to SendSmsUrl and calls WaitForMessages, which repeats ReadMessages until the
 * output holds a message for the number or time runs out.
 */
#include "tests/support/KannelGateway.h"

#include "platform/text/Numbers.h"

#include <chrono>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

constexpr const char* kFakeSmsc = "/usr/lib/kannel/test/fakesmsc";

// A percent sign counts as an escape when two hex digits follow: "%4F" gives 4 * 16 + 15 = 79, the
// letter O. A cut-off or malformed escape such as "%4" at the end is copied as it stands.
std::string UrlDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && text::HexDigitValue(text[i + 1]) >= 0
            && text::HexDigitValue(text[i + 2]) >= 0) {
            out += char(text::HexDigitValue(text[i + 1]) * 16 + text::HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// UCS-2 big-endian (what the phone gets for Chinese text) to UTF-8.
std::string Ucs2ToUtf8(const std::string& ucs2)
{
    std::string out;
    for (size_t i = 0; i + 1 < ucs2.size(); i += 2) {
        // The casts keep bytes from 0x80 up from turning negative where char is signed, which
        // would fill the upper bits of u.
        unsigned u = (static_cast<unsigned char>(ucs2[i]) << 8) | static_cast<unsigned char>(ucs2[i + 1]);
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            // Three bytes from 0x800 up: 4E 2D becomes E4 B8 AD.
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

} // namespace

// Each step runs only while error is still empty, so the text returned is that of the first step
// to fail.
std::string KannelGateway::Start(const std::string& certFile, const std::string& keyFile)
{
    // The certificate alone decides on TLS; without one, keyFile is ignored.
    m_bTls = !certFile.empty();
    const std::string tlsCore = m_bTls ? "ssl-server-cert-file = \"" + certFile + "\"\nssl-server-key-file = \"" +
                                             keyFile + "\"\n"
                                       : std::string();
    using netpeers::FindProgram;
    using netpeers::FreePort;
    const int adminPort = FreePort();
    const int boxPort = FreePort();
    const int smscPort = FreePort();
    m_nSendSmsPort = FreePort();
    const std::string conf = m_dir.File("kannel.conf");
    // Both boxes read this file, and boxPort stands in it twice: bearerbox listens there and
    // smsbox connects there.
    testsupport::WriteFileBytes(conf,
        "group = core\n"
        "admin-port = "
            + std::to_string(adminPort)
            + "\n"
              "admin-password = admin\n"
              "admin-allow-ip = \"127.0.0.1\"\n"
              "smsbox-port = "
            + std::to_string(boxPort)
            + "\n"
              "box-allow-ip = \"127.0.0.1\"\n"
              "log-file = \""
            + m_dir.File("bearerbox.log")
            + "\"\n"
              "log-level = 1\n"
            + tlsCore
            + "\n"
              "group = smsc\n"
              "smsc = fake\n"
              "smsc-id = fake\n"
              "port = "
            + std::to_string(smscPort)
            + "\n"
              "connect-allow-ip = \"127.0.0.1\"\n"
              "\n"
              "group = smsbox\n"
              "bearerbox-host = 127.0.0.1\n"
              "bearerbox-port = "
            + std::to_string(boxPort)
            + "\n"
              "sendsms-port = "
            + std::to_string(m_nSendSmsPort)
            + "\n"
              "global-sender = 10086\n"
            + (m_bTls ? "sendsms-port-ssl = true\n" : "")
            + "log-file = \""
            + m_dir.File("smsbox.log")
            + "\"\n"
              "log-level = 1\n"
              "\n"
              "group = sendsms-user\n"
              "username = "
            + kUser
            + "\n"
              "password = "
            + kPassword
            + "\n"
              "\n"
              "group = sms-service\n"
              "keyword = default\n"
              "text = \"ok\"\n");
    std::string error
        = m_bearerbox.Start({ FindProgram("bearerbox"), conf }, adminPort, m_dir.File("bearerbox.out"));
    if (error.empty())
        error = m_smsbox.Start({ FindProgram("smsbox"), conf }, m_nSendSmsPort, m_dir.File("smsbox.out"));
    // fakesmsc connects to the SMSC port bearerbox already listens on, and sends one
    // message of its own so we see when the link is up (the gateway answers it).
    if (error.empty())
        error = m_fakesmsc.Start({ kFakeSmsc, "-H", "127.0.0.1", "-r", std::to_string(smscPort), "-i",
                                     "100000", "-m", "1", "100 200 text ping" },
            smscPort, m_dir.File("fakesmsc.out"));
    // The ping goes from 100 to 200, so the "ok" of the default sms-service comes back addressed
    // to 100. That reply stays in the output, and a later wait for "100" finds it at once.
    if (error.empty() && WaitForMessages("100", 10000).empty())
        error = "the fake SMSC did not get through to the gateway:\n"
            + testsupport::ReadFileBytes(m_dir.File("fakesmsc.out"));
    // Ends whatever did start; the destructor calls Stop once more afterwards.
    if (!error.empty())
        Stop();
    return error;
}

void KannelGateway::Stop()
{
    m_fakesmsc.Stop();
    m_smsbox.Stop();
    m_bearerbox.Stop();
}

std::string KannelGateway::SendSmsUrl() const
{
    return (m_bTls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_nSendSmsPort) + "/cgi-bin/sendsms";
}

// Parses the whole output afresh on each call, so the result holds every message for the number
// since the start, old ones included, in order of arrival.
std::vector<KannelGateway::Message> KannelGateway::ReadMessages(const std::string& to)
{
    // fakesmsc prints "Got message N: <from to type data>"; data is url-encoded, and
    // UCS-2 for "ucs-2" messages.
    std::vector<Message> messages;
    std::istringstream log(testsupport::ReadFileBytes(m_dir.File("fakesmsc.out")));
    std::string line;
    while (std::getline(log, line)) {
        size_t open = line.find(": <");
        // A line that is still being written lacks its closing bracket and is left for the next
        // read.
        if (line.find("Got message") == std::string::npos || open == std::string::npos || line.back() != '>')
            continue;
        // Skips the three characters ": <" and leaves out the final bracket. In "Got message 1:
        // <10086 100 text ok>" open is 13 and the length 34, so 34 - 13 - 4 = 17 characters
        // remain.
        std::istringstream fields(line.substr(open + 3, line.size() - open - 4));
        std::string from, number, type, data;
        fields >> from >> number >> type;
        std::getline(fields, data);
        if (!data.empty() && data[0] == ' ')
            data.erase(0, 1);
        if (number != to)
            continue;
        std::string decoded = UrlDecode(data);
        messages.push_back({ number, type == "ucs-2" ? Ucs2ToUtf8(decoded) : decoded });
    }
    return messages;
}

std::vector<KannelGateway::Message> KannelGateway::WaitForMessages(const std::string& to, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Reading comes before the clock check, so even a time-out of 0 looks once. An empty
        // result means the time ran out.
        std::vector<Message> messages = ReadMessages(to);
        if (!messages.empty() || std::chrono::steady_clock::now() >= deadline)
            return messages;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
