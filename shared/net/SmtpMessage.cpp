/*
 * Stores a mail's fields and turns them into header text, and supplies the conversions the body
 * passes through before sending. Values bound for the header go through CleanHeaderValue, because
 * a CR or LF in one would start a header line of its own. NormalizeLineEnds has to run before
 * EncodeQuotedPrintable and ReplaceLineDots, which do not recognize a bare CR as a line end.
 */
#include "shared/net/SmtpMessage.h"

#include "shared/net/Base64.h"
#include "shared/settings/UrlEncoder.h"

#include <cstdio>
#include <cstdlib>

std::string CSMTPAddress::GetText() const
{
    if (m_strName.empty())
        return m_strAddress;
    return m_strName + " <" + m_strAddress + ">";
}

CSMTPMessage::~CSMTPMessage()
{
    ClearAttachments();
}

int CSMTPMessage::AddRecipient(const CSMTPAddress& address, int kind)
{
    // The kind is the index into m_recipients, so it is checked before use here and in the two
    // getters.
    if (kind < To || kind > Bcc)
        return -1;
    m_recipients[kind].push_back(address);
    return static_cast<int>(m_recipients[kind].size()) - 1;
}

int CSMTPMessage::GetRecipientCount(int kind) const
{
    if (kind < To || kind > Bcc)
        return 0;
    return static_cast<int>(m_recipients[kind].size());
}

CSMTPAddress CSMTPMessage::GetRecipient(int index, int kind) const
{
    // A bad kind or index yields an empty address, not an error.
    if (kind < To || kind > Bcc || index < 0 || index >= GetRecipientCount(kind))
        return CSMTPAddress();
    return m_recipients[kind][static_cast<size_t>(index)];
}

void CSMTPMessage::AddAttachment(std::unique_ptr<CSMTPAttachment> attachment)
{
    // Null is dropped here, which lets GetAttachment dereference its entry without a test.
    if (attachment)
        m_attachments.push_back(std::move(attachment));
}

void CSMTPMessage::ClearAttachments()
{
    // Frees the attachments; references obtained from GetAttachment end here.
    m_attachments.clear();
}

std::string CSMTPMessage::CleanHeaderValue(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // Unsigned, because bytes from 0x80 up would be negative in a signed char and GBK text
        // would be lost. "a\r\nBcc: b" comes out as "aBcc: b", still one line.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F)
            out += ch;
    }
    return out;
}

bool CSMTPMessage::IsValidAddress(const std::string& address)
{
    // An empty address passes; as the sender it gives "MAIL FROM:<>".
    for (char ch : address) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

std::string CSMTPMessage::FormatDate(const std::tm& t, long gmtOffsetSeconds)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    long minutes = gmtOffsetSeconds / 60;
    // Taken before labs, since the hours alone can lose it: -1800 s is -30 minutes and must print
    // as "-0030". 19800 s is 330 minutes and prints as "+0530".
    char sign = minutes < 0 ? '-' : '+';
    minutes = std::labs(minutes);
    char text[64];
    // The double modulo keeps the table index in range for odd input too: weekday -1 becomes 6,
    // "Sat".
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[(t.tm_wday % 7 + 7) % 7],
                  t.tm_mday, months[(t.tm_mon % 12 + 12) % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, sign,
                  minutes / 60, minutes % 60);
    return text;
}

std::string CSMTPMessage::GetHeader()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is the offset in force at that moment, summer time included.
    return GetHeader(local, local.tm_gmtoff);
}

std::string CSMTPMessage::GetHeader(const std::tm& localTime, long gmtOffsetSeconds)
{
    auto joinList = [](const std::vector<CSMTPAddress>& list) {
        std::string out;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            out += list[i].GetText();
        }
        return CleanHeaderValue(out);
    };
    std::string subject = m_strSubject;
    // The comparison is exact; with another spelling or character set the subject goes out in its
    // stored bytes.
    if (m_strCharset == "utf-8") {
        CUrlEncoder encoder;
        const char* utf8 = encoder.GbkToUtf8(m_strSubject.c_str(), -1);
        CBase64 base64;
        std::string encoded = base64.Encode(utf8 ? utf8 : "", -1);
        std::string joined;
        // Line breaks in the Base64 text are removed, as an encoded word has to stay in one piece.
        // The subject "Hi" becomes "=?utf-8?b?SGk=?=".
        for (char c : encoded) {
            if (c != '\r' && c != '\n')
                joined += c;
        }
        subject = "=?utf-8?b?" + joined + "?=";
    }
    std::string cc = joinList(m_recipients[Cc]);
    std::string h;
    h += "From: " + CleanHeaderValue(CSMTPAddress(m_strFrom).GetText()) + "\r\n";
    h += "To: " + joinList(m_recipients[To]) + "\r\n";
    if (!cc.empty())
        h += "Cc: " + cc + "\r\n";
    h += "Subject: " + CleanHeaderValue(subject) + "\r\n";
    h += "Date: " + FormatDate(localTime, gmtOffsetSeconds) + "\r\n";
    h += "X-Mailer: " + CleanHeaderValue(m_strXMailer) + "\r\n";
    if (!m_strReplyTo.empty())
        h += "Reply-To: " + CleanHeaderValue(m_strReplyTo) + "\r\n";
    h += "MIME-Version: 1.0\r\n";
    std::string type = CleanHeaderValue(m_strContentType);
    std::string charset = CleanHeaderValue(m_strCharset);
    if (m_attachments.empty()) {
        h += "Content-type: " + type + "; charset=" + charset + "\r\n";
    } else {
        // With attachments the message must be multipart. A plain type such as "text/plain" is
        // replaced here and reappears on the body part that SendMessage opens.
        if (type.find("multipart") != std::string::npos)
            h += "Content-type: " + type + ";\r\n";
        else
            h += "Content-type: multipart/mixed;\r\n";
        h += "  boundary=\"" + CleanHeaderValue(m_strBoundary) + "\";\r\n";
        h += "  charset=\"" + charset + "\"\r\n";
        h += "MIME-Version: 1.0\r\n";
        h += "X-AIMC-ServiceType: MMWebSend\r\n";
        h += "X-AIMC-FeeUserType: 0\r\n";
    }
    // The blank line ends the header; SendMessage appends the content straight after it.
    h += "\r\n";
    return h;
}

std::string ReplaceLineDots(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        // The start of the text counts as the start of a line. "a\r\n.b" becomes "a\r\n..b".
        if (text[i] == '.' && (i == 0 || text[i - 1] == '\n'))
            out += '.';
        out += text[i];
    }
    return out;
}

std::string NormalizeLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            // Skips the LF of a pair so that it yields one line end, not two: "a\rb\r\n" becomes
            // "a\r\nb\r\n".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string EncodeQuotedPrintable(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t lineLength = 0;
    auto put = [&](const std::string& piece) {
        // 75 characters plus the '=' of the soft break make the 76 that quoted-printable allows.
        // Pieces are placed whole, so an "=XX" is never split across lines.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        // A blank or tab at the end of a line is written as =20 or =09, since mail systems may
        // strip it there.
        bool lineEnd = i + 1 == text.size() || (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n');
        // What is not literal becomes "=XX": '=' itself gives "=3D", byte 0xC4 gives "=C4", and a
        // CR outside a pair gives "=0D".
        bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        if (literal)
            put(std::string(1, static_cast<char>(c)));
        else
            put(std::string{'=', hex[c >> 4], hex[c & 15]});
    }
    return out;
}
