#include "platform/db/PageQuery.h"

#include "platform/db/ColumnValues.h"
#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/text/Gbk.h"

#include <algorithm>
#include <cctype>

namespace db {

namespace {

const char kKey[] = "KeyId";

bool IsName(const std::string& word)
{
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_'))
        return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// What a seek compares: "<" past a descending term, ">" past an ascending one.
const char* After(bool descending, bool before)
{
    return descending != before ? "<" : ">";
}

} // namespace

PageQuery::PageQuery(std::shared_ptr<Connection> connection)
    : m_pConnection(std::move(connection))
{
}

PageQuery::~PageQuery() = default;

bool PageQuery::Fail(std::string error)
{
    m_strError = std::move(error);
    return false;
}

bool PageQuery::ParseOrder(const std::string& orderText, std::vector<Term>& terms)
{
    terms.clear();
    // Words of each comma-separated part; the first part starts with "order by".
    std::vector<std::vector<std::string>> parts(1);
    std::string word;
    auto flush = [&] {
        if (!word.empty())
            parts.back().push_back(word);
        word.clear();
    };
    for (char c : orderText) {
        if (c == ',') {
            flush();
            parts.emplace_back();
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else {
            word += c;
        }
    }
    flush();
    std::vector<std::string>& head = parts.front();
    if (!(parts.size() == 1 && head.empty())) {
        if (head.size() < 2 || !text::EqualsNoCase(head[0], "order") || !text::EqualsNoCase(head[1], "by"))
            return false;
        head.erase(head.begin(), head.begin() + 2);
        for (const std::vector<std::string>& part : parts) {
            if (part.empty() || part.size() > 2 || !IsName(part[0]))
                return (terms.clear(), false);
            Term t { part[0], false };
            if (part.size() == 2) {
                if (text::EqualsNoCase(part[1], "desc"))
                    t.descending = true;
                else if (!text::EqualsNoCase(part[1], "asc"))
                    return (terms.clear(), false);
            }
            terms.push_back(std::move(t));
        }
    }
    bool hasKey = std::any_of(terms.begin(), terms.end(), [](const Term& t) { return text::EqualsNoCase(t.column, kKey); });
    if (!hasKey)
        terms.push_back({ kKey, !terms.empty() && terms.front().descending });
    return true;
}

void PageQuery::Forget()
{
    for (Prepared& p : m_prepared) {
        p.rows = 0;
        p.stmt.reset();
    }
    m_nRows = 0;
    m_first.clear();
    m_last.clear();
    m_bMoreAfter = m_bMoreBefore = false;
    m_pEngine.reset();
}

void PageQuery::SetStatement(const std::string& columns, const std::string& table, const std::string& conditions,
                             const std::string& orderText)
{
    if (columns == m_strColumns && table == m_strTable && conditions == m_strConditions && orderText == m_strOrderText)
        return;
    Forget();
    m_strColumns = columns;
    m_strTable = table;
    m_strConditions = conditions;
    m_strOrderText = orderText;
    ReadOrder();
}

void PageQuery::ReadOrder()
{
    m_bKeyed = ParseOrder(m_strOrderText, m_order);
    std::vector<std::string> names(1);
    for (char c : m_strColumns) {
        if (c == ',')
            names.emplace_back();
        else if (!std::isspace(static_cast<unsigned char>(c)))
            names.back() += c;
    }
    if (!std::all_of(names.begin(), names.end(), IsName))
        return; // an expression may hold commas of its own: the columns are not counted
    for (Term& t : m_order) {
        auto found = std::find_if(names.begin(), names.end(),
                                  [&](const std::string& n) { return text::EqualsNoCase(n, t.column); });
        if (found != names.end())
            t.field = static_cast<int>(found - names.begin());
    }
}

int PageQuery::ExtraColumns() const
{
    return static_cast<int>(std::count_if(m_order.begin(), m_order.end(), [](const Term& t) { return t.field < 0; }));
}

bool PageQuery::CanSeek(From from) const
{
    if (from == From::Offset)
        return true;
    if (!m_bKeyed || !m_pEngine || m_pConnection->SharedEngine() != m_pEngine
        || m_pConnection->OpenSerial() != m_nOpenSerial)
        return false;
    const std::vector<Value>& edge = from == From::After ? m_last : m_first;
    return !edge.empty() && std::none_of(edge.begin(), edge.end(), [](const Value& v) { return v.cls == ClassNull; });
}

std::string PageQuery::Build(From from, bool atStart, long long rows) const
{
    const std::string tail = " limit " + std::to_string(rows) + (from == From::Offset && !atStart ? " offset ?" : "");
    std::string where = m_strConditions.empty() ? std::string() : "(" + m_strConditions + ")";
    if (!m_bKeyed) {
        // The owner's order as written: the statement alone, paged from outside.
        std::string inner = "select " + m_strColumns + " from " + m_strTable
            + (where.empty() ? std::string() : " where " + where) + " " + m_strOrderText;
        return "SELECT * FROM (\n" + inner + "\n) AS brindo_page" + tail;
    }
    const bool before = from == From::Before;
    std::string sql = "select " + m_strColumns;
    for (const Term& t : m_order)
        if (t.field < 0)
            sql += "," + t.column;
    sql += " from " + m_strTable;
    if (from != From::Offset) {
        std::string seek;
        bool oneWay = std::all_of(m_order.begin(), m_order.end(),
                                  [&](const Term& t) { return t.descending == m_order.front().descending; });
        if (oneWay) {
            std::string names, marks;
            for (size_t i = 0; i < m_order.size(); ++i) {
                names += (i ? "," : "") + m_order[i].column;
                marks += i ? ",?" : "?";
            }
            seek = m_order.size() == 1 ? names + After(m_order.front().descending, before) + "?"
                                       : "(" + names + ")" + After(m_order.front().descending, before) + "(" + marks + ")";
        } else {
            // Mixed directions: past the row on the first term, or equal on it and past on the next...
            for (size_t i = 0; i < m_order.size(); ++i) {
                seek += i ? " or (" : "(";
                for (size_t j = 0; j < i; ++j)
                    seek += m_order[j].column + "=? and ";
                seek += m_order[i].column + After(m_order[i].descending, before) + "?)";
            }
        }
        where = where.empty() ? "(" + seek + ")" : where + " and (" + seek + ")";
    }
    if (!where.empty())
        sql += " where " + where;
    sql += " order by ";
    for (size_t i = 0; i < m_order.size(); ++i)
        sql += (i ? "," : "") + m_order[i].column + (m_order[i].descending != before ? " desc" : "");
    return sql + tail;
}

EngineStatement* PageQuery::Statement(From from, bool atStart, long long rows)
{
    if (!m_pConnection || !m_pConnection->IsOpen())
        return Fail("连接无法用于执行此操作。在此上下文中它可能已被关闭或无效。"), nullptr;
    if (m_pConnection->SharedEngine() != m_pEngine || m_pConnection->OpenSerial() != m_nOpenSerial) {
        Forget();
        ReadOrder();
        m_pEngine = m_pConnection->SharedEngine();
        m_nOpenSerial = m_pConnection->OpenSerial();
    }
    atStart = atStart && from == From::Offset;
    Prepared& p = m_prepared[atStart ? 3 : static_cast<int>(from)];
    if (p.rows != rows)
        p.stmt.reset();
    m_bJustPrepared = !p.stmt;
    if (!p.stmt) {
        std::string utf8;
        if (!text::GbkToUtf8(Build(from, atStart, rows), utf8))
            return Fail("SQL 语句含有无法识别的字符。"), nullptr;
        p.stmt = m_pEngine->Prepare(utf8, m_strError);
        if (!p.stmt && m_bKeyed && from == From::Offset) {
            // A table without the key's column (a user-defined one with a text key): its
            // pages are read by number, in the owner's order alone.
            std::string keyedError = m_strError;
            m_bKeyed = false;
            m_order.clear();
            if (!text::GbkToUtf8(Build(from, atStart, rows), utf8))
                return Fail("SQL 语句含有无法识别的字符。"), nullptr;
            p.stmt = m_pEngine->Prepare(utf8, m_strError);
        }
        if (!p.stmt)
            return nullptr;
        p.stmt->SetBounded();
        if (from != From::Offset)
            p.stmt->SetOnePlan();
        p.rows = rows;
    }
    p.stmt->Reset();
    p.stmt->ClearBindings();
    return p.stmt.get();
}

bool PageQuery::Load(From from, long long offset, int limit, bool append)
{
    if (from != From::Offset && !CanSeek(from))
        return Fail("没有可以接续的记录。");
    // One row more than the page, to tell whether the list goes on.
    const long long rows = std::max(0, limit) + 1LL;
    EngineStatement* st = Statement(from, offset <= 0, rows);
    if (!st)
        return false;
    const int extra = ExtraColumns();
    const int terms = static_cast<int>(m_order.size());
    int pos = 1;
    auto bind = [&](const Value& v) { st->Bind(pos++, v); };
    Value number;
    number.cls = ClassInteger;
    if (from != From::Offset) {
        const std::vector<Value>& edge = from == From::After ? m_last : m_first;
        bool oneWay = std::all_of(m_order.begin(), m_order.end(),
                                  [&](const Term& t) { return t.descending == m_order.front().descending; });
        for (size_t i = 0; i < m_order.size(); ++i) {
            if (!oneWay)
                for (size_t j = 0; j < i; ++j)
                    bind(edge[j]);
            bind(edge[i]);
        }
    }
    if (from == From::Offset && offset > 0) {
        number.i = offset;
        bind(number);
    }
    // Read straight into the kept cells; on a failure they count as none.
    const int columns = st->ColumnCount();
    const int fields = std::max(0, columns - extra);
    const size_t wanted = static_cast<size_t>(std::max(0, limit)) + 1;
    m_nFields = fields;
    m_nRows = 0;
    m_nBadField = -1;
    m_bReversed = from == From::Before;
    std::string error;
    Value value;
    for (;;) {
        StepResult r = st->Step(error);
        if (r == StepResult::Error) {
            st->Reset();
            m_nRows = 0;
            // A server refuses a statement prepared before another desk (or a restore)
            // changed the table's columns ("cached plan must not change result type"):
            // prepared anew it reads the table as it is now. A statement prepared for this
            // load has nothing stale, so its failure stands (and one that ran out of time
            // is not run again).
            if (!m_bJustPrepared) {
                for (Prepared& p : m_prepared) {
                    p.rows = 0;
                    p.stmt.reset();
                }
                return Load(from, offset, limit, append);
            }
            return Fail(error);
        }
        if (r == StepResult::Done)
            break;
        const size_t row = static_cast<size_t>(m_nRows);
        if (row == wanted - 1) {
            // The row past the page: only that it exists counts.
            ++m_nRows;
            break;
        }
        if (m_text.size() < (row + 1) * static_cast<size_t>(fields))
            m_text.resize(wanted * static_cast<size_t>(fields));
        if (m_orderValues.size() < (row + 1) * static_cast<size_t>(terms))
            m_orderValues.resize(wanted * static_cast<size_t>(terms));
        for (int i = 0; i < fields; ++i) {
            const size_t cell = row * static_cast<size_t>(fields) + static_cast<size_t>(i);
            // Text, nearly every cell, goes straight from the engine's row to the page's GBK.
            std::string_view utf8;
            const bool ok = st->PeekText(i, utf8) ? text::Utf8ToGbk(utf8, m_text[cell])
                                                   : (st->ReadValue(i, value), ValueAsText(value, m_text[cell]));
            if (!ok && m_nBadField < 0)
                m_nBadField = i;
        }
        for (int i = 0, own = fields; i < terms; ++i) {
            const int field = m_order[size_t(i)].field;
            st->ReadValue(field >= 0 ? field : own++, m_orderValues[row * static_cast<size_t>(terms) + static_cast<size_t>(i)]);
        }
        ++m_nRows;
    }
    st->Reset();
    const bool more = static_cast<size_t>(m_nRows) == wanted;
    if (more)
        --m_nRows;
    // The order values of the rows shown first and last, in the list's order.
    auto orderValues = [&](int shown, std::vector<Value>& into) {
        const int stored = m_bReversed ? m_nRows - 1 - shown : shown;
        auto begin = m_orderValues.begin() + static_cast<std::ptrdiff_t>(stored) * terms;
        into.assign(begin, begin + terms);
    };
    if (m_nRows == 0) {
        if (!append)
            m_first.clear(), m_last.clear();
    } else {
        if (!append)
            orderValues(0, m_first);
        orderValues(m_nRows - 1, m_last);
    }
    m_bMoreAfter = from == From::Before || more;
    m_bMoreBefore = from == From::Before ? more : from == From::After || offset > 0;
    return true;
}

} // namespace db
