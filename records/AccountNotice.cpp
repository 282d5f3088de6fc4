/*
 * Turns one order into a mail to its customer and reports the outcome to the user. Send works as a
 * chain of checks: serial code, order, customer, addresses, template, then mail settings, and it
 * contacts the mail server only when all of them hold. The first failure shows its message and
 * ends the run. RowOfGrid and SendForCustomer are two ways to get the Row that Send needs, one
 * from a grid and one from the database. FillTemplate serves both the body and the subject.
 */
#include "records/AccountNotice.h"

#include "platform/sys/SecretProtect.h"
#include "platform/text/Numbers.h"
#include "platform/win/Cursor.h"
#include "platform/win/Wnd.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/lists/GridQuery.h"
#include "shared/net/SmtpConnection.h"
#include "shared/net/SmtpMessage.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"

namespace accountnotice {

namespace {

std::string Text(const char* value)
{
    return value ? value : "";
}

std::string Setting(CIniDocument& ini, const char* key)
{
    std::string value;
    ini.GetProfileValue(".", key, value);
    return value;
}

// Bytes of the character starting at text[i]: GBK lead bytes take a trail byte, GB18030
// four-byte forms (second byte a digit) take three.
size_t CharLength(const std::string& text, size_t i)
{
    // A position past the end reads as 0, so a lead byte cut off at the end of the text falls
    // through to the last return, where min(2, 1) gives 1 and the caller never runs past the text.
    auto byte = [&text](size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
    unsigned char lead = byte(i);
    if (lead < 0x81 || lead == 0xFF)
        return 1;
    if (byte(i + 1) >= 0x30 && byte(i + 1) <= 0x39)
        return std::min<size_t>(4, text.size() - i);
    return std::min<size_t>(2, text.size() - i);
}

} // namespace

// Walks the template once. At each position the placeholders are tried in list order and the first
// match wins; otherwise one whole character is copied. Since i moves only through templ, inserted
// values are not scanned: "[UserName]" adds its value to out and moves i on by 10.
std::string FillTemplate(
    const std::string& templ, const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string out;
    out.reserve(templ.size());
    size_t i = 0;
    while (i < templ.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
            // An empty placeholder would match at every position without moving i, and the loop
            // would not end.
            if (!placeholder.empty() && templ.compare(i, placeholder.size(), placeholder) == 0) {
                out += value;
                i += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        // Stepping by whole characters matters because a GBK trail byte can have the same value as
        // "[", and a bytewise scan could find a placeholder starting inside a character.
        size_t length = CharLength(templ, i);
        out.append(templ, i, length);
        i += length;
    }
    return out;
}

std::vector<std::string> Recipients(const std::string& emails)
{
    std::vector<std::string> parts;
    SplitString(emails, ';', parts);
    std::vector<std::string> out;
    for (std::string part : parts) {
        size_t first = part.find_first_not_of(" \t");
        size_t last = part.find_last_not_of(" \t");
        // For "  ab " first is 2 and last is 3, so two characters are kept. A part of blanks alone
        // has no first character and becomes empty, which the next test drops.
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        if (!part.empty() && CSMTPMessage::IsValidAddress(part))
            out.push_back(part);
    }
    return out;
}

Row RowOfGrid(CGridQuery& query, int nRow)
{
    auto cell = [&query, nRow](const char* field) {
        const char* text = query.GetCellText(nRow, field);
        return std::string(text ? text : "");
    };
    return { cell("KeyId"), cell("ProductName"), cell("CustomerName"), cell("SerialCode") };
}

void Send(CWnd* pOwner, CDbConnection* pConnection, const Row& row, Variant variant)
{
    auto say = [pOwner](const std::string& text) { pOwner->MessageBox(text); };

    std::string account = row.serialCode;
    std::string password;
    bool shipping = variant == Variant::Shipping;
    if (row.serialCode.empty()) {
        say(shipping ? "未指定发货单号在SerialCode中" : "未指定短信帐号在SerialCode中");
        return;
    }
    if (!shipping) {
        // The first "/" separates the two, so a password may itself contain one: "u1/a/b" gives
        // account "u1" and password "a/b".
        size_t slash = row.serialCode.find('/');
        if (slash == std::string::npos) {
            say("未指定验证密码在SerialCode中");
            return;
        }
        account = row.serialCode.substr(0, slash);
        password = row.serialCode.substr(slash + 1);
    }

    // Keys enter the statements as numbers only.
    long long orderKey = 0;
    // A key that is no number, or is below 1, gets the same message as an order that is not found.
    if (!text::ParseLong(row.orderKey, orderKey) || orderKey < 1) {
        say("指定的数据不存在!");
        return;
    }
    CDbRecordset order(pConnection);
    const std::string orderSql = "select * from OrderData where keyid=" + std::to_string(orderKey);
    if (!order.Open(orderSql)) {
        say(DbErrorMessage(order.m_strError, orderSql));
        return;
    }
    // An order removed since the list was loaded.
    if (order.IsEOF()) {
        say("指定的数据不存在!");
        return;
    }
    // What is needed later is copied into locals here, before the recordset is closed and the
    // customer query starts.
    int customerId = order.GetFieldLong("CustomerId");
    std::string quantity = Text(order.GetFieldString("Quantity"));
    order.Close();

    CDbRecordset customer(pConnection);
    const std::string customerSql = "Select * from CustomerData where Keyid=" + std::to_string(customerId);
    if (!customer.Open(customerSql)) {
        say(DbErrorMessage(customer.m_strError, customerSql));
        return;
    }
    if (customer.IsEOF()) {
        say("客户信息不存在!");
        return;
    }
    std::vector<std::string> recipients = Recipients(Text(customer.GetFieldString("Email")));
    customer.Close();
    if (recipients.empty()) {
        say("客户没有登记电子邮件地址!");
        return;
    }

    std::string templ;
    // A negative result means the file could not be read; an empty template counts as missing too,
    // so no blank mail goes out.
    if (ReadTextFile(GetAppDir() + "templet\\create_ombrel_user.txt", templ) < 0 || templ.empty()) {
        say("邮件模板未建立!");
        return;
    }
    std::vector<std::pair<std::string, std::string>> values = {
        { "[UserName]", account },
        { "[SMSCount]", quantity },
        { "[CustomerName]", row.customerName },
        { "[ProductName]", row.productName },
    };
    if (!shipping)
        values.emplace_back("[UserPass]", password);
    std::string body = FillTemplate(templ, values);

    CIniDocument settings;
    settings.Load(GetAppDir() + "email.ini");
    std::string from = Setting(settings, "From");
    if (from.empty()) {
        say("未设定邮件发送帐号email.ini");
        return;
    }
    std::string server = Setting(settings, "SMTPServer");
    std::string portText = Setting(settings, "SMTPPort");
    // The default stays when SMTPPort is empty; a given port must lie between 1 and 65535, so 0
    // and 65536 are refused.
    int port = 25;
    // A port read from its first digits would mail through another port, or fail there.
    if (!portText.empty() && (!text::ReadWholeNumber(portText, port) || port < 1 || port > 65535)) {
        say("email.ini 中的 SMTPPort 无效: " + portText);
        return;
    }
    std::string user = Setting(settings, "UserName");
    std::string userPass;
    sys::UnprotectSecret(Setting(settings, "UserPass"), userPass);

    CSMTPConnection smtp;
    if (!smtp.Connect(server.c_str(), port)) {
        say(smtp.GetLastError());
        return;
    }
    // Without a UserName the login is skipped and the mail is sent unauthenticated.
    if (!user.empty() && !smtp.AuthLogin(user.c_str(), userPass.c_str())) {
        say(smtp.GetLastError());
        return;
    }

    CSMTPMessage message;
    message.m_strFrom = from;
    message.m_strReplyTo = from;
    for (const std::string& address : recipients)
        message.AddRecipient(CSMTPAddress(address));
    std::string subject = shipping ? "帐户开通: 欢迎使用[ProductName]!(重要信息)"
                                   : "帐户开通: 欢迎使用Quorvel[ProductName]!(重要信息)";
    message.m_strSubject = FillTemplate(subject, { { "[ProductName]", row.productName } });
    message.SetBody(body);
    int sent = 0;
    {
        // The inner block ends the wait cursor before a message box can appear.
        CWaitCursor wait;
        sent = smtp.SendMessage(message);
    }
    if (!sent) {
        // The server's own reply tells more than the client's error text, which is shown only when
        // there was no reply.
        std::string response = smtp.GetLastResponse();
        say(response.empty() ? smtp.GetLastError() : response);
        return;
    }
    smtp.Disconnect();
    say("邮件发送成功!");
}

void SendForCustomer(
    CWnd* pOwner, CDbConnection* pConnection, int nCustomerId, const std::string& customerName)
{
    CDbRecordset rs(pConnection);
    // Descending keys put the newest order first, and only that row is read: of orders 12 and 15,
    // both with a serial code, 15 is used. The comparison with '' also leaves out NULL codes, for
    // which it is not true.
    const std::string sql = "select KeyId, ProductName, SerialCode from OrderData where CustomerId="
        + std::to_string(nCustomerId) + " and SerialCode<>'' order by KeyId desc";
    if (!rs.Open(sql)) {
        pOwner->MessageBox(DbErrorMessage(rs.m_strError, sql));
        return;
    }
    Row row;
    row.customerName = customerName;
    // With no matching order the row keeps its empty serial code, and Send answers with its
    // message for a missing code.
    if (!rs.IsEOF()) {
        row.orderKey = Text(rs.GetFieldString("KeyId"));
        row.productName = Text(rs.GetFieldString("ProductName"));
        row.serialCode = Text(rs.GetFieldString("SerialCode"));
    }
    rs.Close();
    Send(pOwner, pConnection, row);
}

} // namespace accountnotice
