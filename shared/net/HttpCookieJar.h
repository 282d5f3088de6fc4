#pragma once
// The cookies one HTTP client was given by one site, sent back to that site only. Held by
// the client for its lifetime; nothing is stored on disk.

#include <string>
#include <vector>

class CHttpCookieJar
{
public:
    CHttpCookieJar() = default;
    virtual ~CHttpCookieJar() = default;

    void Clear();
    // Makes the URL's site the jar's site, emptying the jar when the site changes. 1, or 0
    // (nothing changed) for a URL that is not http.
    int SetSite(const char* url);
    // Name and value of one Set-Cookie value; attributes are ignored. 1 stored, 0 not.
    int ParseSetCookie(const char* text);
    int SetCookie(const std::string& name, const std::string& value);
    // The Cookie line's value for the URL: null for a URL of another site or scheme; the
    // text stays valid until the next call.
    const char* GetCookies(const char* url);

    const std::string& GetSite() const { return m_strSite; }
    const std::vector<std::string>& GetEntries() const { return m_cookies; }

private:
    std::string m_strSite;
    std::string m_strCookie;
    std::vector<std::string> m_cookies;
};
