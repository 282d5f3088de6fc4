/*
 * Sends one text message as an HTTP POST and reduces the outcome to true or an error text.
 * ReadTransport turns the stored settings into proxy, time-out and error, and PostMessage takes
 * that result along with the account and the text. It checks the settings, the address, the header
 * characters and the use of plain http before any request leaves. Calls share only libcurl's
 * one-time global set-up; the handle, header list and answer buffer belong to each call.
 */
#include "smsapi/KannelRequest.h"

#include "platform/text/Gbk.h"
#include "shared/net/HttpSettings.h"

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>

#include <memory>
#include <mutex>

namespace smsapi {

namespace {

// A gateway answers with one short line; anything longer is not worth keeping.
constexpr size_t kMaxAnswer = 16 * 1024;

size_t CollectAnswer(char* data, size_t size, size_t count, void* user)
{
    auto* answer = static_cast<std::string*>(user);
    size_t bytes = size * count;
    if (answer->size() < kMaxAnswer)
        answer->append(data, std::min(bytes, kMaxAnswer - answer->size()));
    // libcurl takes any count other than the one it delivered as a write error and aborts, so
    // dropped bytes are reported as taken. With 16000 bytes held and 1000 arriving, 384 are
    // appended and 1000 returned.
    return bytes;
}

// Header values from the dialog must not start a header of their own.
bool IsHeaderSafe(const std::string& value)
{
    // CR and LF fall below 0x20. The unsigned type matters: as negative chars, UTF-8 bytes from
    // 0x80 up would be refused too.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    // Only the text is lowered, so the prefix must be given in lower case. A text shorter than the
    // prefix fails before it is indexed.
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string FirstLine(const std::string& text)
{
    size_t end = text.find_first_of("\r\n");
    std::string line = text.substr(0, end);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// The host part of an address as libcurl reads it; empty when it has none.
std::string HostOf(const std::string& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    char* host = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK
        || curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return {};
    std::string out = host;
    curl_free(host);
    return out;
}

// Whether the host is this machine's loopback: "localhost", 127.0.0.0/8 or ::1.
bool IsLoopbackHost(std::string host)
{
    // A URL carries an IPv6 host in brackets, which inet_pton does not accept: "[::1]" becomes
    // "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::string lower = host;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "localhost")
        return true;
    in_addr v4 {};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

} // namespace

Transport ReadTransport()
{
    HttpSettings settings = ReadHttpSettings();
    Transport t;
    if (settings.HasProxy())
        t.proxy = "http://" + settings.proxyServer + ":" + std::to_string(settings.proxyPort);
    t.timeoutMs = settings.timeout;
    t.error = settings.error;
    return t;
}

bool IsGatewayUrl(const std::string& url)
{
    if (!IsHeaderSafe(url) || url.find(' ') != std::string::npos)
        return false;
    // The bare schemes are 7 and 8 characters long, so something must follow them.
    return (StartsWithNoCase(url, "http://") && url.size() > 7)
        || (StartsWithNoCase(url, "https://") && url.size() > 8);
}

bool PostMessage(const Transport& transport, const std::string& url, const std::string& user,
    const std::string& password, const std::string& mobile, const std::string& message, std::string& error)
{
    if (!transport.error.empty()) {
        error = transport.error;
        return false;
    }
    if (!IsGatewayUrl(url)) {
        error = "短信服务器地址无效";
        return false;
    }
    if (!IsHeaderSafe(user) || !IsHeaderSafe(password) || !IsHeaderSafe(mobile)) {
        error = "帐号或号码含有控制字符";
        return false;
    }
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The password travels in a header: in the clear only to a gateway on this machine,
    // and then never through a proxy on another one.
    const bool clear = StartsWithNoCase(url, "http://");
    if (clear && !IsLoopbackHost(HostOf(url))) {
        error = "短信服务器不在本机时，地址须以 https:// 开头（http 会明文传送密码）";
        return false;
    }
    // Https keeps its proxy, since libcurl tunnels through it and the headers stay encrypted. With
    // no proxy set, HostOf gives an empty host and the result is empty either way.
    const std::string proxy = clear && !IsLoopbackHost(HostOf(transport.proxy)) ? std::string() : transport.proxy;

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "无法初始化网络连接";
        return false;
    }
    bool ascii = true;
    // One byte from 0x80 up switches the whole message: "OK 1" goes with coding 0, "OK 甲" with
    // coding 2.
    for (unsigned char c : message)
        ascii = ascii && c < 0x80;
    curl_slist* headers = nullptr;
    for (const std::string& h : {
             std::string("Content-Type: text/plain; charset=UTF-8"),
             "X-Kannel-Username: " + user,
             "X-Kannel-Password: " + password,
             "X-Kannel-To: " + mobile,
             // Chinese text goes to the phone as UCS-2; Kannel converts from UTF-8.
             std::string("X-Kannel-Coding: ") + (ascii ? "0" : "2"),
         })
        headers = curl_slist_append(headers, h.c_str());
    // libcurl keeps only the pointer to this list, so it must live until the transfer has ended.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

    std::string answer;
    char curlError[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A followed redirect would carry the password header on to another address. A 3xx answer
    // therefore counts as a refusal below.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Only the program's own proxy setting, never one from the environment.
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, transport.timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, transport.timeoutMs);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The body is not copied, so message must stay unchanged during the transfer.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, message.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(message.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CollectAnswer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);

    CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        error = std::string("无法连接短信服务器: ") + (*curlError ? curlError : curl_easy_strerror(rc));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // curl_easy_perform succeeds whatever the HTTP status, so a refusal by the gateway shows only
    // here.
    if (status >= 200 && status < 300)
        return true;
    error = text::FromUtf8Lenient(FirstLine(answer));
    if (error.empty())
        error = "短信服务器拒绝发送 (HTTP " + std::to_string(status) + ")";
    return false;
}

} // namespace smsapi
