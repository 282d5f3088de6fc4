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

} // namespace

std::string DescribeEngineError(int extendedCode, std::string_view engineText)
{
    std::string engine = text::FromUtf8Lenient(engineText);
    const char* described = Description(extendedCode);
    if (!described)
        return engine;
    return engine.empty() ? std::string(described) : std::string(described) + " (" + engine + ")";
}

} // namespace db
