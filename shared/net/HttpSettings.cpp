#include "shared/net/HttpSettings.h"

#include "platform/text/Numbers.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"

namespace {

constexpr const char* kSection = "HttpClient";

// An absent or empty value keeps the default. The first unreadable value is the error.
void ReadNumber(const CIniDocument& ini, const char* key, int low, int high, int& value, std::string& error)
{
    std::string text;
    if (!ini.GetProfileValue(kSection, key, text) || text.empty())
        return;
    int number = 0;
    if (text::ReadWholeNumber(text, number) && number >= low && number <= high) {
        value = number;
        return;
    }
    if (error.empty())
        error = UnreadableSetting(kSection, key, text);
}

} // namespace

HttpSettings ReadHttpSettings()
{
    HttpSettings s;
    CIniDocument ini;
    ini.Load(GetAppDir() + "httpclient.ini");
    constexpr int kMax = 0x7FFFFFFF;
    ReadNumber(ini, "ProxyType", -kMax, kMax, s.proxyType, s.error);
    ini.GetProfileValue(kSection, "ProxyServer", s.proxyServer);
    // Server and port matter only to a proxy that is on; a port of 0 leaves it off, as an
    // empty one does.
    if (s.proxyType != 0 && !s.proxyServer.empty()) {
        if (!IsPlainHost(s.proxyServer) && s.error.empty())
            s.error = UnreadableSetting(kSection, "ProxyServer", s.proxyServer);
        ReadNumber(ini, "ProxyPort", 0, 65535, s.proxyPort, s.error);
    }
    ReadNumber(ini, "Timeout", 1, kMax, s.timeout, s.error);
    ReadNumber(ini, "FirstBodyWait", 1, kMax, s.firstBodyWait, s.error);
    ReadNumber(ini, "BodyWait", 1, kMax, s.bodyWait, s.error);
    ReadNumber(ini, "Deadline", 1, kMax, s.deadline, s.error);
    return s;
}

std::string UnreadableSetting(const char* section, const char* key, const std::string& value)
{
    return std::string("httpclient.ini 中 [") + section + "] " + key + " 的值无效: " + value;
}

bool IsPlainHost(std::string_view host)
{
    return host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") ==
           std::string_view::npos;
}
