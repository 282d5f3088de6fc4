// The exported functions of SMSAPI.so: a table of open gateway accounts by handle, the
// GBK texts of the program converted to UTF-8 for the gateway and the answers back.
// Nothing thrown crosses into the caller.
#include "smsapi/SmsApi.h"

#include "platform/text/Gbk.h"
#include "smsapi/KannelRequest.h"

#include <map>
#include <mutex>
#include <string>

// Default visibility with C linkage lets the functions be looked up by their plain names, even
// when the library is built with hidden symbols.
#define SMSAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Account
{
    std::string url;
    std::string user; // UTF-8
    std::string password; // UTF-8
    std::string error; // GBK
};

std::mutex g_lock;
// Every access to the table and to the handle counter holds g_lock. Handles count up from 1, which
// leaves 0 free as the failure result of SmsApiOpen.
std::map<int, Account> g_accounts;
int g_nextHandle = 1;

const char kBadHandle[] = "无效的短信接口句柄";

bool ToUtf8(const char* gbk, std::string& utf8)
{
    return text::GbkToUtf8(gbk ? gbk : "", utf8);
}

} // namespace

SMSAPI_EXPORT int SmsApiOpen(const char* server, const char* user, const char* password)
{
    try {
        Account account;
        account.url = server ? server : "";
        if (!smsapi::IsGatewayUrl(account.url) || !ToUtf8(user, account.user)
            || !ToUtf8(password, account.password))
            return 0;
        std::lock_guard<std::mutex> lock(g_lock);
        int handle = g_nextHandle++;
        g_accounts.emplace(handle, std::move(account));
        return handle;
    } catch (...) {
        return 0;
    }
}

SMSAPI_EXPORT int SmsApiSend(int handle, const char* mobile, const char* text, int /*reserved*/)
{
    try {
        Account account;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            auto it = g_accounts.find(handle);
            if (it == g_accounts.end())
                return 0;
            // Copied so that the lock is not held during the request, which can last until the
            // time-out. Other handles stay usable meanwhile, and this one may even be closed.
            account = it->second;
        }
        std::string error;
        std::string number;
        std::string message;
        bool sent = false;
        if (!mobile || !*mobile)
            error = "目标号码为空";
        else if (!text || !*text)
            error = "短信内容为空";
        else if (!ToUtf8(mobile, number) || !ToUtf8(text, message))
            error = "短信内容含有无法转换的字符";
        else
            sent = smsapi::PostMessage(
                smsapi::ReadTransport(), account.url, account.user, account.password, number, message, error);
        std::lock_guard<std::mutex> lock(g_lock);
        // Looked up afresh because SmsApiClose may have erased the entry during the send, which
        // would leave the earlier iterator dangling. A successful send clears the old error text.
        auto it = g_accounts.find(handle);
        if (it != g_accounts.end())
            it->second.error = sent ? std::string() : error;
        return sent ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

SMSAPI_EXPORT const char* SmsApiGetError(int handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_accounts.find(handle);
    // The pointer leads into the table entry itself, so the next send on this handle or its
    // closing ends its validity; kBadHandle lasts as long as the library.
    return it == g_accounts.end() ? kBadHandle : it->second.error.c_str();
}

SMSAPI_EXPORT void SmsApiClose(int handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_accounts.erase(handle);
}
