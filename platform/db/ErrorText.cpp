#include "platform/db/ErrorText.h"

#include "platform/text/Gbk.h"

#include <sqlite3.h>

namespace db {

namespace {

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
        return "与数据库服务器的连接已中断，请检查网络后重新连接。";
    if (family == "28")
        return "无法登录数据库服务器：用户名或密码错误。";
    if (family == "58" || family == "XX")
        return Description(SQLITE_IOERR);
    return nullptr;
}

} // namespace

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
