/*
 * Runs one prepared statement many times on a connection's engine. Prepare turns the SQL from GBK
 * into UTF-8 and keeps the statement together with the engine handle and the connection's open
 * serial. The bind calls and Execute first go through Ready, which compares that serial with the
 * current one.
 */
#include "platform/db/Command.h"

#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace db {

namespace {

const char kNoConnectionText[] = "连接无法用于执行此操作。在此上下文中它可能已被关闭或无效。";

} // namespace

Command::Command(std::shared_ptr<Connection> connection)
    : m_pConnection(std::move(connection))
{
}

// The header only forward-declares EngineStatement, and unique_ptr needs the full type to delete
// it. Members go in reverse order of declaration, so the statement is destroyed before the engine
// handle.
Command::~Command() = default;

bool Command::Ready()
{
    // An open connection is not enough: a statement prepared at serial 3 belongs to a closed
    // engine once a reopen has made the serial 4.
    if (m_pStmt && m_pConnection && m_pConnection->IsOpen() && m_pConnection->OpenSerial() == m_nOpenSerial)
        return true;
    m_strError = kNoConnectionText;
    return false;
}

bool Command::Prepare(std::string_view sql)
{
    // The statement is dropped before its engine handle, and a failed Prepare leaves none behind,
    // so Ready then refuses later calls.
    m_pStmt.reset();
    m_pEngine.reset();
    if (!m_pConnection || !m_pConnection->IsOpen()) {
        m_strError = kNoConnectionText;
        return false;
    }
    std::string utf8;
    if (!text::GbkToUtf8(sql, utf8)) {
        m_strError = "SQL 语句含有无法识别的字符。";
        return false;
    }
    std::shared_ptr<Engine> engine = m_pConnection->SharedEngine();
    m_pStmt = engine->Prepare(utf8, m_strError);
    if (!m_pStmt)
        return false;
    m_pEngine = std::move(engine);
    m_nOpenSerial = m_pConnection->OpenSerial();
    return true;
}

int Command::ParameterCount() const
{
    return m_pStmt ? m_pStmt->ParameterCount() : 0;
}

bool Command::BindText(int pos, std::string_view value)
{
    if (!Ready())
        return false;
    Value v;
    v.cls = ClassText;
    if (!text::GbkToUtf8(value, v.bytes)) {
        m_strError = "文字含有无法识别的字符。";
        return false;
    }
    m_pStmt->Bind(pos, v);
    return true;
}

void Command::BindLong(int pos, long long value)
{
    if (!Ready())
        return;
    Value v;
    v.cls = ClassInteger;
    v.i = value;
    m_pStmt->Bind(pos, v);
}

bool Command::BindDouble(int pos, double value)
{
    if (!Ready())
        return false;
    if (!std::isfinite(value)) {
        m_strError = "数值 " + text::FormatShortest(value) + " 超出范围。";
        return false;
    }
    Value v;
    v.cls = ClassReal;
    v.d = value;
    m_pStmt->Bind(pos, v);
    return true;
}

void Command::BindNull(int pos)
{
    if (Ready())
        m_pStmt->Bind(pos, Value());
}

void Command::Bind(int pos, const Value& value)
{
    if (Ready())
        m_pStmt->Bind(pos, value);
}

bool Command::Execute()
{
    if (!Ready())
        return false;
    StepResult r = m_pStmt->Step(m_strError);
    // Runs after a failed step as well, which is why the result is held in r first. Anything but
    // Error counts as success, including a step that yields a row.
    m_pStmt->Reset();
    m_pStmt->ClearBindings();
    return r != StepResult::Error;
}

} // namespace db
