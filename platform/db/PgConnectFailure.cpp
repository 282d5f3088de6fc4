#include "platform/db/PgConnectFailure.h"

#include "platform/db/Connection.h"
#include "platform/text/Gbk.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace db {

namespace {

bool Has(std::string_view text, std::string_view phrase)
{
    return text.find(phrase) != std::string_view::npos;
}

bool IsStateChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// The SQLSTATEs of the server's refusals: libpq writes each as "SEVERITY:  XXXXX: words"
// in its verbose form (one per address tried). libpq's own failures carry none.
std::set<std::string> ServerStates(std::string_view text)
{
    std::set<std::string> states;
    for (size_t at = text.find(":  "); at != std::string_view::npos; at = text.find(":  ", at + 1)) {
        std::string_view code = text.substr(at + 3, 6);
        if (code.size() == 6 && code[5] == ':' && std::all_of(code.begin(), code.end() - 1, IsStateChar))
            states.emplace(code.substr(0, 5));
    }
    return states;
}

// What the user sees of libpq's text: without the server's source locations, which the
// verbose form adds, and without trailing line ends.
std::string Detail(std::string_view text)
{
    std::string kept;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, end - start);
        if (line.substr(0, 9) != "LOCATION:")
            kept.append(line);
        start = end;
    }
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == ' '))
        kept.pop_back();
    return " (" + text::FromUtf8Lenient(kept) + ")";
}

} // namespace

std::string DescribeConnectFailure(const ConnectionTarget& target, const std::string& database, std::string_view why)
{
    const std::set<std::string> states = ServerStates(why);
    auto refused = [&](const char* state) { return states.count(state) != 0; };
    const std::string where = target.host.empty() ? std::string() : " " + target.host;
    const std::string detail = Detail(why);

    if (Has(why, "channel binding")) {
        // Only asked for under require. On a socket folder libpq has no TLS, so no binding
        // can happen whatever the server's rule says.
        if (!target.host.empty() && target.host[0] == '/')
            return "Host 是套接字文件夹" + where + "，套接字上没有加密 (TLS)，而连接字符串写明了 SSL Mode=require，"
                   "没有连接。要加密请在 Host 中写服务器的主机名；套接字只通本机，在套接字上请写明 SSL Mode=disable。" + detail;
        if (Has(why, "authenticated client without channel binding"))
            return "数据库服务器" + where + "没有要求密码就接受了登录 (如 pg_hba.conf 中的 trust 行)，不能证明它是真正的服务器，"
                   "而 SSL Mode=require 不检查它的证书，没有连接。请把 pg_hba.conf 中这一行的方法改为 scram-sha-256，"
                   "或在连接字符串中写明 SSL Mode=verify-full 和 SSL Root Cert。" + detail;
        return "数据库服务器" + where + "没有用 scram-sha-256 证明它知道密码，而 SSL Mode=require 不检查它的证书，"
               "为保护密码没有连接。请在服务器上为该用户设置 scram-sha-256 密码，或在连接字符串中写明 "
               "SSL Mode=verify-full 和 SSL Root Cert。" + detail;
    }
    if (Has(why, "does not support SSL"))
        return "数据库服务器" + where + "不接受加密连接 (TLS)，为保护密码没有连接。如确实要不加密地连接，请在连接字符串中写明 SSL Mode=disable。" + detail;
    if (Has(why, "certificate verify failed") || Has(why, "does not match host name") ||
        Has(why, "root certificate file") || Has(why, "host name from server certificate"))
        return "无法验证数据库服务器" + where + "的证书，没有连接。" + detail;
    // A role whose password is stored as md5 under a scram-sha-256 rule is refused as a
    // wrong password too: the server cannot tell the two apart, so the desk names both.
    if (refused("28P01") || Has(why, "password authentication failed"))
        return "无法登录数据库服务器" + where + "：用户名或密码错误。\n若密码无误，请在服务器上为该用户重新设置 scram-sha-256 密码。" + detail;
    // The server's other refusals of the login are its access rules' doing: no rule for
    // this address, a reject rule, or one that checks the account on the socket (peer) and
    // not the password. A role that is missing or may not log in is refused so as well.
    const std::string user = target.user.empty() ? std::string() : " " + target.user;
    if ((Has(why, "role \"") && Has(why, "does not exist")) || Has(why, "not permitted to log in"))
        return "数据库服务器" + where + "拒绝了用户" + user + " 的登录。" + detail;
    if (refused("28000") || Has(why, "no pg_hba.conf entry") || Has(why, "pg_hba.conf rejects connection")) {
        return "数据库服务器" + where + "的访问规则不允许用户" + user + " 从这台电脑的地址连接数据库 " + database +
               "，没有连接。请在服务器的 pg_hba.conf 中为这个地址、用户和数据库加一行允许的规则 (放在拒绝它的行之前)，"
               "再让服务器重新读取配置。" + detail;
    }
    if (Has(why, "no password supplied"))
        return "无法登录数据库服务器" + where + "：用户名或密码错误。" + detail;
    if (refused("3D000") || (Has(why, "does not exist") && Has(why, "database")))
        return "数据库服务器" + where + "上没有数据库 " + database + "。" + detail;
    return "无法连接数据库服务器" + where + "。" + detail;
}

} // namespace db
