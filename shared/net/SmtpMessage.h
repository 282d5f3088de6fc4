#pragma once
// One mail message as the SMTP client sends it: sender, recipients in three lists,
// subject, body, MIME type and character set, and optional attachments. Filled by the
// caller and sent once.

#include <ctime>
#include <memory>
#include <string>
#include <vector>

// One recipient: display name (may be empty) and mailbox.
class CSMTPAddress
{
public:
    CSMTPAddress() = default;
    explicit CSMTPAddress(const std::string& address)
        : m_strAddress(address)
    {
    }
    CSMTPAddress(const std::string& name, const std::string& address)
        : m_strName(name)
        , m_strAddress(address)
    {
    }
    // "name <address>", or the address alone when there is no name.
    std::string GetText() const;

    std::string m_strName;
    std::string m_strAddress;
};

// One attached file, its data already in the named transfer encoding.
struct CSMTPAttachment
{
    std::string m_strFileName;
    std::string m_strTitle;
    std::string m_strDescription;
    std::string m_strContentType;
    std::string m_strCharset;
    std::string m_strEncoding;
    std::string m_data;
};

class CSMTPMessage
{
public:
    enum RecipientKind { To = 0, Cc = 1, Bcc = 2 };

    CSMTPMessage() = default;
    virtual ~CSMTPMessage();
    CSMTPMessage(const CSMTPMessage&) = delete;
    CSMTPMessage& operator=(const CSMTPMessage&) = delete;

    // The index in its list, or -1 (nothing stored) for an unknown kind.
    int AddRecipient(const CSMTPAddress& address, int kind = To);
    int GetRecipientCount(int kind) const;
    CSMTPAddress GetRecipient(int index, int kind) const;
    void SetBody(const std::string& text) { m_strBody = text; }
    const std::string& GetBody() const { return m_strBody; }
    void AddAttachment(std::unique_ptr<CSMTPAttachment> attachment);
    void ClearAttachments();
    int GetAttachmentCount() const { return static_cast<int>(m_attachments.size()); }
    const CSMTPAttachment& GetAttachment(int index) const { return *m_attachments[static_cast<size_t>(index)]; }

    // The header text, blank line included, dated now.
    virtual std::string GetHeader();
    std::string GetHeader(const std::tm& localTime, long gmtOffsetSeconds);

    // "Thu, 17 Dec 2026 12:00:00 +0800": English names whatever the locale.
    static std::string FormatDate(const std::tm& localTime, long gmtOffsetSeconds);
    // Header values never carry CR, LF or other control bytes.
    static std::string CleanHeaderValue(const std::string& value);
    // True for a mailbox that may stand in a command: no CR, LF or control bytes.
    static bool IsValidAddress(const std::string& address);

    std::string m_strFrom;
    std::string m_strReplyTo;
    std::string m_strSubject;
    std::string m_strXMailer = "CSMTPConnection v1.3";
    std::string m_strContentType = "text/plain";
    std::string m_strCharset = "gb2312";
    std::string m_strBoundary = "#BOUNDARY#UPngXmotGlJxWIPCjwicjjHWGqrqrIb";

private:
    std::string m_strBody;
    std::vector<CSMTPAddress> m_recipients[3];
    std::vector<std::unique_ptr<CSMTPAttachment>> m_attachments;
};

// The data's transparency (RFC 5321 4.5.2): a dot that begins a line is doubled, so no
// line of the text can end the data early; the receiver removes the added dot.
std::string ReplaceLineDots(const std::string& text);
// Bare CR and bare LF become CRLF; existing CRLF pairs stay. Some servers end a line at
// a bare CR or LF, so the data must have no line end but CRLF before its dots are doubled.
std::string NormalizeLineEnds(const std::string& text);
// Quoted-printable (RFC 2045) of a text whose lines end with CRLF.
std::string EncodeQuotedPrintable(const std::string& text);
