#include "platform/db/BatchInsert.h"

#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/text/Gbk.h"

#include <cmath>

namespace db {

namespace {

// A batch goes out at this many rows or bytes, whichever comes first: enough that its
// round trips do not count, little enough to hold and to send again in halves.
constexpr size_t kBatchRows = 2000;
constexpr size_t kBatchBytes = 4 * 1024 * 1024;
// Fewer rows of a refused batch than this run one by one through the INSERT.
constexpr size_t kSingleRows = 8;

} // namespace

BatchInsert::BatchInsert(std::shared_ptr<Connection> connection)
    : m_pConnection(connection)
    , m_insert(std::move(connection))
{
}

BatchInsert::~BatchInsert() = default;

bool BatchInsert::Prepare(std::string_view sql, std::string_view table, const std::vector<std::string>& columns)
{
    m_rows.clear();
    m_tags.clear();
    m_refused.clear();
    m_nBytes = 0;
    m_nStored = 0;
    m_bStopped = false;
    if (!m_insert.Prepare(sql))
        return false;
    m_row.assign(static_cast<size_t>(m_insert.ParameterCount()), Value());
    m_strTable = text::ToUtf8Lenient(table);
    m_columns.clear();
    for (const std::string& c : columns)
        m_columns.push_back(text::ToUtf8Lenient(c));
    // The names were checked by the caller; a stream needs one for every value.
    m_bStream = m_pConnection->GetEngine()->CanCopyRows() && m_columns.size() == m_row.size();
    return true;
}

void BatchInsert::Set(int pos, Value&& value)
{
    if (pos >= 1 && static_cast<size_t>(pos) <= m_row.size())
        m_row[static_cast<size_t>(pos - 1)] = std::move(value);
}

bool BatchInsert::BindText(int pos, std::string_view value)
{
    Value v;
    v.cls = ClassText;
    if (!text::GbkToUtf8(value, v.bytes))
        return false;
    Set(pos, std::move(v));
    return true;
}

void BatchInsert::BindLong(int pos, long long value)
{
    Value v;
    v.cls = ClassInteger;
    v.i = value;
    Set(pos, std::move(v));
}

void BatchInsert::BindNull(int pos)
{
    Set(pos, Value{}); // a Value is NULL until given a class
}

bool BatchInsert::BindDouble(int pos, double value)
{
    if (!std::isfinite(value))
        return false;
    Value v;
    v.cls = ClassReal;
    v.d = value;
    Set(pos, std::move(v));
    return true;
}

void BatchInsert::Add(long long tag)
{
    if (m_bStopped)
        return;
    for (const Value& v : m_row)
        m_nBytes += v.bytes.size() + 8;
    m_rows.push_back(std::move(m_row));
    m_row.assign(m_rows.back().size(), Value());
    m_tags.push_back(tag);
    if (!m_bStream || m_rows.size() >= kBatchRows || m_nBytes >= kBatchBytes)
        Flush();
}

void BatchInsert::Flush()
{
    Write(0, m_rows.size());
    m_rows.clear();
    m_tags.clear();
    m_nBytes = 0;
}

std::vector<BatchInsert::Refusal> BatchInsert::TakeRefusals()
{
    std::vector<Refusal> out;
    out.swap(m_refused);
    return out;
}

void BatchInsert::Refuse(size_t row, std::string error)
{
    m_refused.push_back({m_tags[row], std::move(error)});
}

void BatchInsert::Write(size_t from, size_t to)
{
    Engine* engine = m_pConnection->GetEngine();
    if (m_bStopped || from >= to || !engine)
        return;
    const bool inTransaction = engine->InTransaction();
    // A refusal that ends the transaction (a lost link) takes the earlier rows with it:
    // the first row says why and nothing more is written.
    auto lost = [&](size_t row, const std::string& error) {
        if (!inTransaction || engine->InTransaction())
            return false;
        Refuse(row, error);
        m_bStopped = true;
        return true;
    };
    if (m_bStream && to - from >= kSingleRows) {
        std::string error;
        if (engine->CopyRows(m_strTable, m_columns, std::span(m_rows).subspan(from, to - from), error)) {
            m_nStored += static_cast<long long>(to - from);
            return;
        }
        if (lost(from, error))
            return;
        const size_t half = from + (to - from) / 2;
        Write(from, half);
        Write(half, to);
        return;
    }
    for (size_t row = from; row < to && !m_bStopped; ++row) {
        for (size_t i = 0; i < m_rows[row].size(); ++i)
            m_insert.Bind(static_cast<int>(i + 1), m_rows[row][i]);
        if (m_insert.Execute())
            ++m_nStored;
        else if (!lost(row, m_insert.LastError()))
            Refuse(row, m_insert.LastError());
    }
}

} // namespace db
