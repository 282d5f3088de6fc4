#include "shared/net/HttpCookieJar.h"

#include "shared/settings/TextHelpers.h"

#include <cstring>

namespace {

// The scheme, host, optional port and a slash of a lower-cased http URL; false for another
// scheme. The host ends where its path, query or fragment begins, also when no slash
// follows it ("http://a.test?q"), so one site's root never begins another's
// ("http://a.test" and "http://a.test.example/").
bool SiteRoot(const char* url, std::string& root)
{
    if (!url)
        return false;
    std::string lower = url;
    ToLowerAscii(lower);
    if (lower.compare(0, 7, "http://") != 0)
        return false;
    size_t end = lower.find_first_of("/?#", 7);
    root = lower.substr(0, end) + "/";
    return true;
}

} // namespace

void CHttpCookieJar::Clear()
{
    m_strSite.clear();
    m_strCookie.clear();
    m_cookies.clear();
}

int CHttpCookieJar::SetSite(const char* url)
{
    std::string root;
    if (!SiteRoot(url, root))
        return 0;
    if (m_strSite.compare(0, root.size(), root) != 0 || m_strSite.size() < root.size())
        Clear();
    m_strSite = root;
    return 1;
}

int CHttpCookieJar::ParseSetCookie(const char* text)
{
    if (!text)
        return 0;
    std::string head(text, strnlen(text, 4095));
    size_t eq = head.find('=');
    if (eq == std::string::npos)
        return 0;
    std::string name = head.substr(0, eq);
    std::string value = head.substr(eq + 1);
    // A bare CR or LF ends the value too, so nothing of a following line ever reaches the
    // Cookie line this value is sent back in.
    value = value.substr(0, value.find_first_of("\r\n"));
    value = value.substr(0, value.find(';'));
    if (name.find_first_of("\r\n") != std::string::npos)
        return 0;
    return SetCookie(name, value);
}

int CHttpCookieJar::SetCookie(const std::string& name, const std::string& value)
{
    if (name.empty())
        return 0;
    std::string key = name + "=";
    for (std::string& entry : m_cookies) {
        if (entry.compare(0, key.size(), key) == 0) {
            entry = key + value;
            return 1;
        }
    }
    m_cookies.push_back(key + value);
    return 1;
}

const char* CHttpCookieJar::GetCookies(const char* url)
{
    std::string root;
    if (!SiteRoot(url, root))
        return nullptr;
    if (root.compare(0, m_strSite.size(), m_strSite) != 0)
        return nullptr;
    // There is no system cookie store to fall back on: a site without cookies of its own
    // gets an empty text.
    JoinStrings(m_cookies, ';', m_strCookie);
    return m_strCookie.c_str();
}
