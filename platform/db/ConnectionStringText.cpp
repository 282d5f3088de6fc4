/*
 * Splits a connection string into ordered key and value pairs and joins pairs back, with quoting
 * that the splitter undoes. The two password functions share one path: split, replace the Password
 * values that need it, and rejoin only if something changed, so an untouched string comes back
 * exactly as written. They assign the result last, so a failure leaves the caller's output string
 * alone.
 */
#include "platform/db/ConnectionStringText.h"

#include "platform/db/DataLink.h"
#include "platform/db/SqlWords.h"
#include "platform/sys/SecretProtect.h"

namespace db {

namespace {

bool IsPasswordKey(const std::string& key) { return LowerAscii(key) == "password"; }

} // namespace

ConnectionPairs SplitConnectionString(std::string_view s)
{
    ConnectionPairs pairs;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        size_t eq = s.find('=', i);
        size_t semi = s.find(';', i);
        // A piece without "=" is skipped. In "abc;Host=x" the first ";" comes before the first
        // "=", so reading resumes at "Host".
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            i = semi == std::string_view::npos ? n : semi + 1;
            continue;
        }
        std::string key = TrimBlanks(s.substr(i, eq - i));
        size_t v = eq + 1;
        while (v < n && (s[v] == ' ' || s[v] == '\t'))
            ++v;
        std::string value;
        if (v < n && (s[v] == '"' || s[v] == '\'')) {
            const char q = s[v++];
            while (v < n) {
                // A doubled quote stands for one, so 'it''s' reads as it's. A single one ends the
                // value, and a value whose quote is never closed runs to the end of the string.
                if (s[v] == q) {
                    if (v + 1 < n && s[v + 1] == q) {
                        value += q;
                        v += 2;
                        continue;
                    }
                    ++v;
                    break;
                }
                value += s[v++];
            }
            // The earlier semi may lie inside the quoted value, so the separator is searched again
            // after the closing quote. Text between that quote and the ";" is dropped.
            size_t next = s.find(';', v);
            i = next == std::string_view::npos ? n : next + 1;
        } else {
            // Blank skipping stops at ";" or the end of the string, so v never passes end and
            // "Port=;" yields an empty value.
            size_t end = semi == std::string_view::npos ? n : semi;
            value = TrimBlanks(s.substr(v, end - v));
            i = end + 1;
        }
        pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

std::string QuoteConnectionValue(const std::string& value)
{
    // Outer blanks need quotes because the splitter trims unquoted values. A value a"b is written
    // as "a""b", which reads back as a"b.
    if (value.find_first_of(";\"'") == std::string::npos && value == TrimBlanks(value))
        return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

std::string JoinConnectionString(const ConnectionPairs& pairs)
{
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty())
            out += ';';
        out += key + "=" + QuoteConnectionValue(value);
    }
    return out;
}

std::string ConnectionStringForServer(const DataSourceChoice& s)
{
    ConnectionPairs pairs{{"Provider", "PostgreSQL"}};
    const std::pair<const char*, const std::string*> fields[] = {
        {"Host", &s.host},         {"Port", &s.port},         {"Database", &s.database},         {"User ID", &s.user},
        {"Password", &s.password}, {"SSL Mode", &s.sslMode}, {"SSL Root Cert", &s.sslRootCert}};
    for (const auto& [key, value] : fields)
        if (!value->empty())
            pairs.emplace_back(key, *value);
    return JoinConnectionString(pairs);
}

bool ProtectConnectionPassword(const std::string& connectionString, std::string& stored, std::string* error)
{
    ConnectionPairs pairs = SplitConnectionString(connectionString);
    bool changed = false;
    for (auto& [key, value] : pairs) {
        // Skipping values already protected makes repeated calls harmless: a string that went
        // through once is not encrypted a second time. An empty password stays empty.
        if (!IsPasswordKey(key) || value.empty() || sys::IsProtectedSecret(value))
            continue;
        std::string protectedValue;
        if (!sys::ProtectSecret(value, protectedValue, error))
            return false;
        value = protectedValue;
        changed = true;
    }
    stored = changed ? JoinConnectionString(pairs) : connectionString;
    return true;
}

bool RevealConnectionPassword(const std::string& stored, std::string& connectionString, std::string& error)
{
    ConnectionPairs pairs = SplitConnectionString(stored);
    bool changed = false;
    for (auto& [key, value] : pairs) {
        // A clear password fails this test and is passed through, so hand-written strings open
        // without any decryption.
        if (!IsPasswordKey(key) || !sys::IsProtectedSecret(value))
            continue;
        std::string clear;
        if (!sys::UnprotectSecret(value, clear)) {
            error = "连接字符串中的数据库密码无法解密：它是由另一个用户或在另一台电脑上保存的。请重新输入密码。";
            return false;
        }
        value = clear;
        changed = true;
    }
    connectionString = changed ? JoinConnectionString(pairs) : stored;
    return true;
}

} // namespace db
