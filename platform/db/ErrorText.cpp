#include "platform/db/ErrorText.h"

#include "platform/text/Gbk.h"

#include <sqlite3.h>

namespace db {

namespace {

const char kUnreachable[] = "无法连接数据库服务器：与服务器的连接已中断，请检查网络和服务器后重试。";

const char* Description(int extendedCode)
{
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: return "记录重复：同样的键值已经存在。";
    case SQLITE_CONSTRAINT_NOTNULL: return "必填的字段不能为空。";
    default: break;
    }
    switch (extendedCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "数据库正被其他用户使用（已锁定），请稍后再试。";
    case SQLITE_READONLY: return "数据库是只读的，不能写入。";
    case SQLITE_FULL: return "磁盘已满，数据未能写入数据库。";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "数据库文件已损坏，或不是本程序的数据库。";
    case SQLITE_CONSTRAINT: return "数据不符合表的约束，未能保存。";
    case SQLITE_IOERR: return "读写数据库文件时出错。";
    case SQLITE_CANTOPEN: return "无法打开数据库文件。";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "没有访问数据库的权限。";
    case SQLITE_NOMEM: return "内存不足。";
    default: return nullptr;
    }
}

const char* ServerDescription(std::string_view state)
{
    if (state.size() != 5)
        return nullptr;
    if (state == "23505")
        return Description(SQLITE_CONSTRAINT_UNIQUE);
    if (state == "23502")
        return Description(SQLITE_CONSTRAINT_NOTNULL);
    if (state == "22P02" || state == "22003")
        return "类型不匹配：数值列只能存入数字。";
    if (state == "55P03" || state == "40P01" || state == "40001" || state == "57014")
        return Description(SQLITE_BUSY);
    if (state == "25006")
        return Description(SQLITE_READONLY);
    if (state == "53100")
        return Description(SQLITE_FULL);
    if (state == "53200")
        return Description(SQLITE_NOMEM);
    if (state == "42501")
        return Description(SQLITE_PERM);
    std::string_view family = state.substr(0, 2);
    if (family == "23")
        return Description(SQLITE_CONSTRAINT);
    if (family == "08" || state == "57P01" || state == "57P02" || state == "57P03")
        return kUnreachable;
    if (family == "28")
        return "无法登录数据库服务器：用户名或密码错误。";
    if (family == "58" || family == "XX")
        return Description(SQLITE_IOERR);
    return nullptr;
}

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The layer's own words begin with a Chinese character; the engines' words are English
// (with a Chinese name or value of the statement inside them at most).
bool IsLayerText(std::string_view text)
{
    return !text.empty() && static_cast<unsigned char>(text.front()) >= 0x80;
}

// The column an engine's own words name: "NOT NULL constraint failed: T.C" (the first of
// a list), or the server's 'null value in column "c" of relation ...'.
std::string EngineColumn(std::string_view engine)
{
    for (std::string_view prefix : { "NOT NULL constraint failed: ", "UNIQUE constraint failed: " }) {
        if (engine.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view named = engine.substr(prefix.size());
        named = named.substr(0, named.find(','));
        size_t dot = named.rfind('.');
        return std::string(dot == std::string_view::npos ? named : named.substr(dot + 1));
    }
    constexpr std::string_view kServerNull = "null value in column \"";
    if (engine.substr(0, kServerNull.size()) == kServerNull) {
        std::string_view named = engine.substr(kServerNull.size());
        return std::string(named.substr(0, named.find('"')));
    }
    return std::string();
}

// Where the layer's own words name a column ("字段 C 最多 …", "类型不匹配：数值列 C 只能…"):
// the prefix before it. The name runs to the next blank.
bool ReasonColumn(const std::string& reason, std::string& column, size_t& at)
{
    for (std::string_view prefix : { "字段 ", "类型不匹配：数值列 " }) {
        if (reason.compare(0, prefix.size(), prefix) != 0)
            continue;
        size_t end = reason.find(' ', prefix.size());
        if (end == std::string::npos || end == prefix.size())
            return false;
        column = reason.substr(prefix.size(), end - prefix.size());
        at = prefix.size();
        return true;
    }
    return false;
}

} // namespace

EngineFailure ReadEngineFailure(std::string_view gbkError)
{
    EngineFailure f;
    std::string_view engine;
    // The layer writes "Chinese words。 (engine's words)"; the engine's words may quote a
    // Chinese value or come in the server's language, so the split is where the layer's
    // sentence ends. Failing that, the last part that is wholly ASCII. A blank and a
    // parenthesis are never the second byte of a double-byte character.
    constexpr std::string_view kSentenceEnd = "。 (";
    size_t open = gbkError.find(kSentenceEnd);
    if (open != std::string_view::npos) {
        open += kSentenceEnd.size() - 2;
    } else {
        open = gbkError.find(" (");
        while (open != std::string_view::npos && !IsAscii(gbkError.substr(open)))
            open = gbkError.find(" (", open + 2);
    }
    if (open != std::string_view::npos && gbkError.back() == ')' && IsLayerText(gbkError)) {
        f.reason.assign(gbkError.substr(0, open));
        engine = gbkError.substr(open + 2, gbkError.size() - open - 3);
    } else if (IsLayerText(gbkError)) {
        f.reason.assign(gbkError);
    } else {
        engine = gbkError;
    }
    if (!ReasonColumn(f.reason, f.column, f.columnAt))
        f.column = EngineColumn(engine);
    return f;
}

bool IsServerUnreachable(std::string_view gbkError)
{
    constexpr std::string_view kPrefix = "无法连接数据库服务器";
    return gbkError.substr(0, kPrefix.size()) == kPrefix;
}

std::string DescribeServerError(std::string_view sqlstate, std::string_view serverText)
{
    std::string server = text::FromUtf8Lenient(serverText);
    const char* described = ServerDescription(sqlstate);
    if (!described)
        return server;
    return server.empty() ? std::string(described) : std::string(described) + " (" + server + ")";
}

std::string DescribeEngineError(int extendedCode, std::string_view engineText)
{
    std::string engine = text::FromUtf8Lenient(engineText);
    const char* described = Description(extendedCode);
    if (!described)
        return engine;
    return engine.empty() ? std::string(described) : std::string(described) + " (" + engine + ")";
}

} // namespace db
