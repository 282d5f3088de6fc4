/*
 * Compiles a single SQL statement into an owned SQLite handle and turns engine errors and stored
 * text into GBK. Prepare drops the previous handle first, then scans the remaining text, and
 * releases the new handle if a second statement turns up. Its compile failures are worded by
 * EngineMessage, which reads the connection's latest error and so must run before another call on
 * that connection replaces it.
 */
#include "platform/db/SqliteStatement.h"

#include "platform/db/ErrorText.h"
#include "platform/text/Gbk.h"

namespace db {

bool SqliteStatement::Prepare(sqlite3* db, const std::string& utf8, std::string& error)
{
    Finalize();
    const char* tail = nullptr;
    // The length counts the terminating NUL, which spares SQLite a copy of the text.
    int rc = sqlite3_prepare_v2(db, utf8.c_str(), static_cast<int>(utf8.size()) + 1, &m_pStmt, &tail);
    if (rc != SQLITE_OK) {
        error = EngineMessage(db);
        Finalize();
        return false;
    }
    // SQLite reports success with a null handle for blank or comment-only text.
    if (!m_pStmt) {
        error = "SQL 语句为空";
        return false;
    }
    // Whatever follows must compile to nothing (blanks, ";" or comments only).
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* nextTail = nullptr;
        rc = sqlite3_prepare_v2(db, tail, -1, &next, &nextTail);
        // Trailing text that fails to compile is refused too, with the same message.
        if (rc != SQLITE_OK || next) {
            sqlite3_finalize(next);
            error = "一次只能执行一条 SQL 语句";
            Finalize();
            return false;
        }
        // No progress means nothing is left to compile; without this the loop could spin forever.
        if (nextTail == tail)
            break;
        tail = nextTail;
    }
    return true;
}

void SqliteStatement::Finalize()
{
    if (m_pStmt) {
        sqlite3_finalize(m_pStmt);
        m_pStmt = nullptr;
    }
}

std::string EngineMessage(sqlite3* db)
{
    if (!db)
        return DescribeEngineError(SQLITE_NOMEM, "out of memory");
    const char* msg = sqlite3_errmsg(db);
    std::string_view message(msg ? msg : "");
    // A number column's check (see the schema) names the column inside typeof(...): say
    // what went wrong in the user's words rather than quoting the rule.
    constexpr std::string_view kNumberCheck = "CHECK constraint failed: typeof(";
    if (sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_CHECK && message.substr(0, kNumberCheck.size()) == kNumberCheck) {
        std::string_view rest = message.substr(kNumberCheck.size());
        std::string column(rest.substr(0, rest.find(')')));
        // Strips the identifier quotes: typeof("qty") yields "qty" with quotes, then qty.
        if (column.size() >= 2 && (column.front() == '"' || column.front() == '[' || column.front() == '`'))
            column = column.substr(1, column.size() - 2);
        return "类型不匹配：数值列 " + text::FromUtf8Lenient(column) + " 只能存入数字。";
    }
    return DescribeEngineError(sqlite3_extended_errcode(db), message);
}

bool StoredTextToGbk(const unsigned char* utf8, int bytes, std::string& gbk)
{
    // Null or empty text counts as converted, so false means only a failed conversion.
    if (!utf8 || bytes <= 0) {
        gbk.clear();
        return true;
    }
    return text::Utf8ToGbk(std::string_view(reinterpret_cast<const char*>(utf8), static_cast<size_t>(bytes)), gbk);
}

} // namespace db
