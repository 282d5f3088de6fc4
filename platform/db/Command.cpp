#include "platform/db/Command.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <sqlite3.h>

#include <cmath>

namespace db {

Command::Command(std::shared_ptr<Connection> connection)
    : m_pConnection(std::move(connection))
{
}

Command::~Command() = default;

bool Command::Ready()
{
    if (m_pStmt && m_pConnection && m_pConnection->IsOpen() && m_pConnection->Handle() == m_pDb)
        return true;
    m_strError = "连接无法用于执行此操作。在此上下文中它可能已被关闭或无效。";
    return false;
}

bool Command::Prepare(std::string_view sql)
{
    m_pStmt.reset();
    m_pDb = nullptr;
    if (!m_pConnection || !m_pConnection->IsOpen()) {
        m_strError = "连接无法用于执行此操作。在此上下文中它可能已被关闭或无效。";
        return false;
    }
    std::string utf8;
    if (!text::GbkToUtf8(sql, utf8)) {
        m_strError = "SQL 语句含有无法识别的字符。";
        return false;
    }
    auto stmt = std::make_unique<Statement>();
    if (!stmt->Prepare(m_pConnection->Handle(), utf8, m_strError))
        return false;
    m_pStmt = std::move(stmt);
    m_pDb = m_pConnection->Handle();
    return true;
}

int Command::ParameterCount() const
{
    return m_pStmt ? sqlite3_bind_parameter_count(m_pStmt->Get()) : 0;
}

bool Command::BindText(int pos, std::string_view value)
{
    if (!Ready())
        return false;
    if (!text::GbkToUtf8(value, m_strUtf8)) {
        m_strError = "文字含有无法识别的字符。";
        return false;
    }
    sqlite3_bind_text(m_pStmt->Get(), pos, m_strUtf8.data(), static_cast<int>(m_strUtf8.size()), SQLITE_TRANSIENT);
    return true;
}

void Command::BindLong(int pos, long long value)
{
    if (Ready())
        sqlite3_bind_int64(m_pStmt->Get(), pos, value);
}

bool Command::BindDouble(int pos, double value)
{
    if (!Ready())
        return false;
    if (!std::isfinite(value)) {
        m_strError = "数值 " + text::FormatShortest(value) + " 超出范围。";
        return false;
    }
    sqlite3_bind_double(m_pStmt->Get(), pos, value);
    return true;
}

void Command::BindNull(int pos)
{
    if (Ready())
        sqlite3_bind_null(m_pStmt->Get(), pos);
}

bool Command::Execute()
{
    if (!Ready())
        return false;
    sqlite3_stmt* st = m_pStmt->Get();
    int rc = sqlite3_step(st);
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok)
        m_strError = EngineMessage(m_pDb);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return ok;
}

} // namespace db
