#include "records/ContactLinks.h"

#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Shell.h"
#include "shared/net/HttpSettings.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"
#include "shared/settings/UrlEncoder.h"

#include <QDesktopServices>
#include <QUrl>

#include <cctype>
#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kNoApplication = "此联系方式未定义应用程序";

std::string Encode(const std::string& value)
{
    CUrlEncoder encoder;
    const char* encoded = encoder.Encode(value.c_str());
    return encoded ? encoded : "";
}

// An address keeps the characters addresses are written with; everything else (a "?" or
// "&" that would add header fields) is encoded.
std::string EncodeAddress(const std::string& address)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : address) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("@.-_+;,").find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The instant-messaging clients have schemes of their own, which the layer's link opener
// refuses; they open here only with the scheme the program names, never one from data.
bool OpenSchemeLink(const std::string& url, std::string_view scheme)
{
    if (url.compare(0, scheme.size(), scheme) != 0 || url.size() == scheme.size())
        return false;
    for (unsigned char c : url)
        if (c < 0x21 || c >= 0x7F)
            return false;
    if (win::GetHooks().openUrl)
        return win::GetHooks().openUrl(url);
    if (win::IsHeadless()) {
        std::fprintf(stderr, "unanswered link: %s\n", url.c_str());
        return false;
    }
    return QDesktopServices::openUrl(QUrl(QString::fromLatin1(url.data(), qsizetype(url.size()))));
}

} // namespace

namespace contactlinks {

std::string QQChatLink(const std::string& host, const std::string& qq, const std::string& name)
{
    if (host.empty())
        return "";
    return "http://" + host + "/msgrd?V=1&Uin=" + Encode(qq) + "&Site=" + Encode(name) + "&Menu=yes";
}

std::string MailLink(const std::string& address, const std::string& greetingName)
{
    return "mailto:" + EncodeAddress(address) + "?Body=" + Encode(greetingName + "你好!");
}

std::string OnlineChatLink(const std::string& kind, const std::string& account, const std::string& name)
{
    if (kind == "淘宝旺旺")
        return "wangwang:SendIM?" + Encode(account) + "&uid_t=" + Encode(name);
    if (kind == "贸易通")
        return "alitalk:SendIM?" + Encode(account);
    return "";
}

std::string HomepageLink(const std::string& homepage)
{
    size_t first = homepage.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    size_t last = homepage.find_last_not_of(" \t");
    // A blank or control character inside ("www.x.cn/my shop") is percent-encoded: the
    // desktop is never handed a raw one, and the page still opens.
    std::string page;
    for (char c : std::string_view(homepage).substr(first, last - first + 1)) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x21 || u == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            page += '%';
            page += kHex[u >> 4];
            page += kHex[u & 15];
        } else {
            page += c;
        }
    }
    if (StartsWithNoCase(page, "http://") || StartsWithNoCase(page, "https://"))
        return page;
    // Any other scheme (file:, javascript:, a program's) is refused; "host:port" is not
    // a scheme.
    size_t colon = page.find(':');
    if (colon != std::string::npos) {
        std::string_view head(page.data(), colon);
        bool schemeLike = !head.empty() && std::isalpha(static_cast<unsigned char>(head[0]));
        for (char c : head)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
                schemeLike = false;
        bool port = colon + 1 < page.size() && std::isdigit(static_cast<unsigned char>(page[colon + 1]));
        if (schemeLike && !port)
            return "";
    }
    return "http://" + page;
}

std::string QQChatHost()
{
    CIniDocument ini;
    ini.Load(GetAppDir() + "httpclient.ini");
    const char* host = ini.GetString("QQChat", "Host");
    // Host and port only: a path, query or fragment in the setting would open another page
    // (or hide the QQ number in a fragment), so such a setting counts as none.
    std::string value = host ? host : "";
    size_t colon = value.find(':');
    bool port = colon != std::string::npos;
    if (colon == 0 || !IsPlainHost(value.substr(0, colon)) ||
        (port && (colon + 1 == value.size() || value.find_first_not_of("0123456789", colon + 1) != std::string::npos)))
        return "";
    return value;
}

void OpenQQChat(CWnd* pOwner, const std::string& qq, const std::string& name)
{
    std::string link = QQChatLink(QQChatHost(), qq, name);
    if (link.empty()) {
        win::ShowMessageBox(pOwner, kNoApplication, nullptr, 0);
        return;
    }
    win::OpenUrl(link);
}

void OpenMail(const std::string& address, const std::string& greetingName)
{
    win::OpenUrl(MailLink(address, greetingName));
}

void OpenOnlineChat(
    CWnd* pOwner, const std::string& kind, const std::string& account, const std::string& name)
{
    std::string link = OnlineChatLink(kind, account, name);
    if (link.empty()) {
        win::ShowMessageBox(pOwner, kNoApplication, nullptr, 0);
        return;
    }
    OpenSchemeLink(link, kind == "贸易通" ? "alitalk:" : "wangwang:");
}

void OpenHomepage(const std::string& homepage)
{
    std::string link = HomepageLink(homepage);
    if (!link.empty())
        win::OpenUrl(link);
}

} // namespace contactlinks
