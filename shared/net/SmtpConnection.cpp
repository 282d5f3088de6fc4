/*
 * Holds an SMTP dialogue over one socket: each step sends a command line and compares the code of
 * the server's reply with the one it expects. The order is Connect, then AuthLogin if wanted, then
 * SendMessage, which ends the session itself with QUIT once the server has taken the mail. A
 * failed SendMessage sends no QUIT, so the caller ends the session with Disconnect or by
 * destroying the object. Reasons for a failure travel in m_strLastError, m_strLastResponse and the
 * code given to net::SetLastError.
 */
#include "shared/net/SmtpConnection.h"

#include "platform/text/Numbers.h"
#include "shared/net/Base64.h"
#include "shared/net/NetError.h"
#include "shared/net/SmtpMessage.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace {

// Bound on a reply that is still unfinished; it is tested after each receive, so the text can pass
// it by at most one buffer.
constexpr size_t kMaxReplyBytes = 64 * 1024;

// Steady clock, so that setting the system time neither stretches nor cuts a wait.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string LocalHostName()
{
    // One byte more than gethostname may fill: a name cut at 100 bytes can come back without a
    // terminator.
    char name[101] = {};
    if (::gethostname(name, 100) != 0)
        name[0] = '\0';
    name[100] = '\0';
    // The name goes into a command line, where a CR or LF would begin another command. If the
    // lookup failed the result is empty.
    return CSMTPMessage::CleanHeaderValue(name);
}

// The end of a complete reply in text: after the CRLF of the first line whose fourth
// character is not '-' (a final line); npos while the reply goes on.
size_t ReplyEnd(const std::string& text)
{
    size_t start = 0;
    for (;;) {
        size_t eol = text.find("\r\n", start);
        if (eol == std::string::npos)
            return std::string::npos;
        // A line shorter than four characters counts as final, which also keeps the index in
        // range. In "250-a\r\n250 b\r\n" the first line ends at 5 and has '-' at 3, so the search
        // goes on from 7; the second has a blank at 10, and the result is 14.
        if (eol - start < 4 || text[start + 3] != '-')
            return eol + 2;
        start = eol + 2;
    }
}

} // namespace

CSMTPConnection::CSMTPConnection()
{
    CIniDocument ini;
    // The result is not needed: without the file no value is found and both waits keep their
    // defaults.
    ini.Load(GetAppDir() + "email.ini");
    // Read with the profile functions' rules, as the HTTP client's settings are. A wait
    // that is not one whole number of milliseconds from 1 up stops every mail with a
    // message naming it, rather than be read by its first digits ("30s" as 30).
    for (auto [key, wait] : { std::pair { "Timeout", &m_socket.m_nTimeout }, { "ReplyTimeout", &m_nReplyTimeout } }) {
        std::string value;
        if (!ini.GetProfileValue(".", key, value) || value.empty())
            continue;
        // Only the first bad setting is kept, so Timeout is named before ReplyTimeout. Connect
        // refuses to start while the message is set.
        if (int ms = 0; text::ReadWholeNumber(value, ms) && ms >= 1)
            *wait = ms;
        else if (m_strSettingsError.empty())
            m_strSettingsError = std::string("email.ini 中的 ") + key + " 无效: " + value;
    }
}

CSMTPConnection::~CSMTPConnection()
{
    // Closes without QUIT; a polite end needs Disconnect first.
    m_socket.Close();
}

int CSMTPConnection::SendText(const std::string& text)
{
    return m_socket.Send(text.data(), static_cast<int>(text.size())) > 0 ? 1 : 0;
}

int CSMTPConnection::ReadResponse(std::string& reply, int expected)
{
    reply.clear();
    // Time of the last arrival. It moves with each receive, so the limit is on silence and not on
    // the length of the whole reply.
    long long clock = NowMs();
    char buffer[4096];
    for (;;) {
        long long left = m_nReplyTimeout - (NowMs() - clock);
        if (left >= 0) {
            // Each receive waits no longer than the reply may still take.
            int saved = m_socket.m_nTimeout;
            // With 30000 ms allowed and 29500 gone, the receive waits 500 ms even if Timeout is
            // 90000. The lower bound 1 turns a remainder of 0 into a last short wait; it also
            // requires m_nTimeout to be at least 1, since clamp needs ordered bounds.
            m_socket.m_nTimeout = static_cast<int>(std::clamp<long long>(left, 1, saved));
            int n = m_socket.Recv(buffer, sizeof buffer);
            // Restored before the result is looked at, so that no way out leaves the shortened
            // wait on the socket.
            m_socket.m_nTimeout = saved;
            if (n < 0) {
                // A time-out counts as silence only when the whole reply time is used up; it then
                // falls through to the common exit below. If the socket's own shorter Timeout ran
                // out first, it is reported as a socket error.
                bool silent = net::GetLastError() == 10060 && NowMs() - clock >= m_nReplyTimeout;
                if (!silent) {
                    m_strLastError = m_socket.GetLastErrorText();
                    m_strLastResponse = reply;
                    return 0;
                }
            } else {
                clock = NowMs();
                reply.append(buffer, static_cast<size_t>(n));
                size_t end = ReplyEnd(reply);
                if (end != std::string::npos) {
                    // Cuts the closing CRLF and whatever followed it in the same receive. Commands
                    // must therefore go out one at a time, each after the reply to the one before.
                    reply.resize(end - 2);
                    size_t last = reply.rfind("\r\n");
                    std::string lastLine = last == std::string::npos ? reply : reply.substr(last + 2);
                    int code = 0;
                    // The code is taken from the last line: "250-a\r\n250 b" gives 250. Reading
                    // stops at the first non-digit, so a line that starts with a letter gives 0
                    // and matches no expected code.
                    for (size_t i = 0; i < 3 && i < lastLine.size() && lastLine[i] >= '0' && lastLine[i] <= '9'; ++i)
                        code = code * 10 + (lastLine[i] - '0');
                    m_nLastReplyCode = code;
                    m_strLastResponse = reply;
                    if (code == expected)
                        return 1;
                    net::SetLastError(10043);
                    return 0;
                }
                if (reply.size() > kMaxReplyBytes) {
                    // The error says what happened; the reply itself is no message to show.
                    m_strLastError = "Reply too long";
                    m_strLastResponse.clear();
                    reply.clear();
                    // The unread rest would be taken for the answer to the next command, so the
                    // connection cannot go on.
                    m_socket.Close();
                    return 0;
                }
                continue;
            }
        }
        net::SetLastError(10060);
        m_strLastError = "Recv Timeout";
        m_strLastResponse = reply;
        return 0;
    }
}

// After a wrong code the reply still holds the server's words, and these become the last error. A
// partial reply, cut off by a time-out or socket error, replaces the error text in the same way.
int CSMTPConnection::ReadCommandResponse(int expected)
{
    std::string reply;
    if (ReadResponse(reply, expected))
        return 1;
    // Nothing received: ReadResponse has left the socket's or the time-out's text.
    if (!reply.empty())
        m_strLastError = reply;
    return 0;
}

void CSMTPConnection::QuitKeepingError()
{
    // Disconnect reads the answer to QUIT and may set all three anew, so the first failure's
    // values are put aside and restored.
    std::string error = m_strLastError;
    std::string response = m_strLastResponse;
    int code = net::GetLastError();
    Disconnect();
    m_strLastError = error;
    m_strLastResponse = response;
    net::SetLastError(code);
}

int CSMTPConnection::Connect(const char* host, int port)
{
    // Clears the error of an earlier attempt, or brings back the settings error, which ends the
    // call before a socket exists.
    m_strLastError = m_strSettingsError;
    if (!m_strLastError.empty())
        return 0;
    if (!m_socket.Create()) {
        m_strLastError = GetErrorText(net::GetLastError()) + "\r\nFailed to create client socket\r\n";
        return 0;
    }
    if (!m_socket.Connect(host, port)) {
        m_strLastError = GetErrorText(net::GetLastError()) + "\r\nCould not connect to the SMTP server\r\n";
        return 0;
    }
    // The server speaks first; HELO has to wait for its 220. From here on failures go through
    // QuitKeepingError, so m_strLastError must be set before that call.
    if (!ReadCommandResponse(220)) {
        QuitKeepingError();
        return 0;
    }
    if (!SendText("HELO " + LocalHostName() + "\r\n")) {
        m_strLastError = m_socket.GetLastErrorText();
        QuitKeepingError();
        return 0;
    }
    if (!ReadCommandResponse(250)) {
        QuitKeepingError();
        return 0;
    }
    return 1;
}

int CSMTPConnection::AuthLogin(const char* user, const char* password)
{
    SendText("EHLO " + LocalHostName() + "\r\n");
    // The result is ignored: AUTH LOGIN is tried even if EHLO was refused, and its own reply
    // decides.
    ReadCommandResponse(250);
    CBase64 base64;
    // Credentials go only to the server: never into the last error or a log.
    if (!SendText("AUTH LOGIN\r\n") || !ReadCommandResponse(334) ||
        !SendText(std::string(base64.Encode(user ? user : "", -1)) + "\r\n") || !ReadCommandResponse(334) ||
        !SendText(std::string(base64.Encode(password ? password : "", -1)) + "\r\n") || !ReadCommandResponse(235)) {
        // The answer to this QUIT is not read, so the text of the refused step stays in
        // m_strLastError.
        SendText("QUIT\r\n");
        return 0;
    }
    return 1;
}

int CSMTPConnection::RcptTo(const CSMTPAddress& address)
{
    // Control bytes are refused because a line end in the address would split RCPT TO into two
    // commands.
    if (!CSMTPMessage::IsValidAddress(address.m_strAddress)) {
        m_strLastError = "Invalid recipient address";
        net::SetLastError(22);
        return 0;
    }
    if (!SendText("RCPT TO:<" + address.m_strAddress + ">\r\n"))
        return 0;
    if (!ReadCommandResponse(250)) {
        net::SetLastError(22);
        return 0;
    }
    return 1;
}

int CSMTPConnection::Disconnect()
{
    // Makes a second call harmless, such as one after SendMessage has already ended the session.
    if (!m_socket.CheckConnected())
        return 0;
    int ok = SendText("QUIT\r\n") && ReadCommandResponse(221);
    if (!ok)
        net::SetLastError(22);
    m_socket.Close();
    return ok;
}

int CSMTPConnection::SendMessage(CSMTPMessage& message)
{
    if (!CSMTPMessage::IsValidAddress(message.m_strFrom)) {
        m_strLastError = "Invalid sender address";
        net::SetLastError(22);
        return 0;
    }
    if (!SendText("MAIL FROM:<" + message.m_strFrom + ">\r\n"))
        return 0;
    if (!ReadCommandResponse(250)) {
        net::SetLastError(22);
        return 0;
    }
    int toCount = message.GetRecipientCount(CSMTPMessage::To);
    if (toCount == 0) {
        m_strLastError = "No recipient";
        return 0;
    }
    // One accepted To recipient is enough: with two, one of them refused, the mail still goes out.
    // For Cc and Bcc a single refusal ends the call. Bcc addresses appear only in these commands,
    // since GetHeader does not write them.
    int accepted = 0;
    for (int i = 0; i < toCount; ++i)
        accepted += RcptTo(message.GetRecipient(i, CSMTPMessage::To));
    if (accepted == 0)
        return 0;
    for (int kind : {CSMTPMessage::Cc, CSMTPMessage::Bcc}) {
        for (int i = 0; i < message.GetRecipientCount(kind); ++i) {
            if (!RcptTo(message.GetRecipient(i, kind)))
                return 0;
        }
    }
    if (!SendText("DATA\r\n"))
        return 0;
    if (!ReadCommandResponse(354)) {
        net::SetLastError(22);
        return 0;
    }

    bool attachments = message.GetAttachmentCount() > 0;
    const std::string& type = message.m_strContentType;
    // Must be cleaned exactly as GetHeader does it, or the separators would not match the boundary
    // announced in the header.
    std::string boundary = CSMTPMessage::CleanHeaderValue(message.m_strBoundary);
    std::string data = message.GetHeader();
    // The body becomes the first part, under its own type. For a "related" type no such part is
    // opened and the body is left out below; the content then comes from the attachments alone.
    if (attachments && type.find("related") == std::string::npos) {
        data += "\r\n--" + boundary + "\r\n" + "Content-Type: " + CSMTPMessage::CleanHeaderValue(type) +
                "; charset=" + CSMTPMessage::CleanHeaderValue(message.m_strCharset) + "\r\n" +
                "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    }
    // Needed before the encoding, which knows only CRLF as a line end.
    std::string body = NormalizeLineEnds(message.GetBody());
    if (!body.empty() && type.find("related", 1) == std::string::npos)
        data += attachments ? EncodeQuotedPrintable(body) : body;
    for (int i = 0; i < message.GetAttachmentCount(); ++i) {
        const CSMTPAttachment& a = message.GetAttachment(i);
        std::string file = CSMTPMessage::CleanHeaderValue(a.m_strFileName);
        data += "\r\n\r\n--" + boundary + "\r\n";
        data += "Content-Type: " + CSMTPMessage::CleanHeaderValue(a.m_strContentType) + "; name=\"" + file + "\"";
        if (!a.m_strCharset.empty())
            data += ";\r\n  charset=\"" + CSMTPMessage::CleanHeaderValue(a.m_strCharset) + "\"";
        data += "\r\n";
        data += "Content-Transfer-Encoding: " + CSMTPMessage::CleanHeaderValue(a.m_strEncoding) + "\r\n";
        data += "Content-Disposition: attachment; filename=\"" + file + "\"\r\n";
        // The file name doubles as the content id, so an HTML part can refer to the file as "cid:"
        // plus that name.
        data += "Content-Id: <" + file + ">\r\n";
        data += "Content-Location: " + file + "\r\n\r\n";
        data += a.m_data;
    }
    if (attachments)
        data += "\r\n--" + boundary + "--";
    // Attachment data too: a bare line end anywhere could hide a lone dot from the doubling.
    if (!SendText(ReplaceLineDots(NormalizeLineEnds(data))) || !SendText("\r\n.\r\n"))
        return 0;
    // The server's verdict on the whole message. The closing dot was sent apart from the text,
    // because ReplaceLineDots would have doubled it.
    if (!ReadCommandResponse(250)) {
        net::SetLastError(22);
        return 0;
    }
    // The mail is already accepted, so a failed QUIT does not change the result.
    Disconnect();
    return 1;
}
