/*
 * Looks up where a phone number was issued by posting it as a form and picking one table cell out
 * of the HTML answer. Query reads its settings anew on each call, sends through a CHttpClient made
 * for that call, walks the page with CTagScanner and splits the text it finds. The result members
 * are written at the end, so a call that returns null leaves an earlier answer in them.
 */
#include "shared/net/MobileLocation.h"

#include "platform/text/Numbers.h"
#include "shared/net/HttpClient.h"
#include "shared/net/HttpSettings.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TagScanner.h"
#include "shared/settings/TextHelpers.h"
#include "shared/settings/UrlEncoder.h"

#include <cstring>
#include <memory>

const char* CMobileLocation::Query(const char* number)
{
    CIniDocument ini;
    ini.Load(GetAppDir() + "httpclient.ini");
    std::string host, portSetting;
    ini.GetProfileValue("MobileLocation", "Host", host);
    ini.GetProfileValue("MobileLocation", "Port", portSetting);
    m_strError.clear();
    auto unreadable = [this](const char* key, const std::string& value) {
        m_strError = UnreadableSetting("MobileLocation", key, value);
        return nullptr;
    };
    int port = 8080;
    // A port read from its first digits would ask another service (or none) without a word.
    if (!portSetting.empty() && (!text::ReadWholeNumber(portSetting, port) || port < 1 || port > 65535))
        return unreadable("Port", portSetting);
    // So would a host with a port, path or query of its own.
    if (!IsPlainHost(host))
        return unreadable("Host", host);
    // An empty host passes IsPlainHost, which looks for a forbidden character, so the switched-off
    // lookup ends here with no error text.
    if (host.empty() || !number)
        return nullptr;

    auto http = std::make_unique<CHttpClient>();
    // When this text is not empty the request below fails, and the caller gets null with the
    // reason already in place.
    m_strError = http->GetSettingsError();
    CUrlEncoder encoder;
    http->m_strContentType = "application/x-www-form-urlencoded";
    http->m_strRequestBody = std::string("action=mobile&mobile=") + encoder.Encode(number);
    std::string url = "http://" + host + ":" + std::to_string(port) + "/search.asp";
    http->Request("POST", url.c_str());
    if (http->m_strResponseText.empty())
        return nullptr;

    CTagScanner scanner;
    scanner.m_strText = http->m_strResponseText;
    std::string answer;
    for (const char* tag = scanner.Next(); tag; tag = scanner.Next()) {
        const char* name = scanner.GetTagName(tag);
        if (!name || std::strcmp(name, "td") != 0)
            continue;
        const char* inner = scanner.GetInnerText(tag);
        if (!inner || !std::strstr(inner, "卡号归属地"))
            continue;
        // The next "<" ends this cell; the one after it opens the location's cell.
        if (!scanner.Next())
            return nullptr;
        const char* cell = scanner.Next();
        if (!cell)
            return nullptr;
        const char* value = scanner.GetInnerText(cell);
        answer = value ? value : "";
        break;
    }
    if (answer.empty())
        return nullptr;
    // The search resumes one past the blank just put in, so adjacent entities are each replaced.
    for (size_t at = answer.find("&nbsp;"); at != std::string::npos; at = answer.find("&nbsp;", at + 1))
        answer.replace(at, 6, " ");
    m_strAnswer = answer;
    m_strProvince = answer;
    m_strCity.clear();
    size_t blank = answer.find(' ');
    // "Guangdong Shenzhen" gives the province "Guangdong" and the city "Shenzhen"; with no blank,
    // or one at the very start, the whole text stays the province and the city is empty.
    if (blank != std::string::npos && blank >= 1) {
        m_strProvince = answer.substr(0, blank);
        m_strCity = answer.substr(blank + 1);
    }
    return m_strAnswer.c_str();
}
