#include "platform/db/PageQuery.h"

#include "platform/db/ColumnValues.h"
#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/db/SqlTokens.h"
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

// The key is never NULL; any other order column may be.
bool IsKey(const std::string& column)
{
    return text::EqualsNoCase(column, kKey);
}

// Whether a condition holds "or" outside parentheses: joined to others by " and " it would
// then not stand alone, and a stretch may not read by it apart from them.
bool HasLooseOr(const std::string& condition)
{
    int depth = 0;
    for (const sql::Token& t : sql::Tokenize(condition)) {
        if (sql::IsChar(condition, t, '('))
            ++depth;
        else if (sql::IsChar(condition, t, ')'))
            --depth;
        else if (depth <= 0 && sql::IsWord(condition, t, "or"))
            return true;
    }
    return false;
}

std::string JoinAnd(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const std::string& part : parts)
        if (!part.empty())
            joined += (joined.empty() ? "" : " and ") + part;
    return joined;
}

std::string WhereClause(const std::vector<std::string>& parts)
{
    const std::string joined = JoinAnd(parts);
    return joined.empty() ? joined : " where " + joined;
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
    m_prepared.clear();
    m_nRows = 0;
    m_first.clear();
    m_last.clear();
    m_bMoreAfter = m_bMoreBefore = false;
    m_pEngine.reset();
}

void PageQuery::SetStatement(const std::string& columns, const std::string& table,
                             const std::vector<std::string>& conditions, const std::string& orderText)
{
    if (columns == m_strColumns && table == m_strTable && conditions == m_conditions && orderText == m_strOrderText)
        return;
    Forget();
    m_strColumns = columns;
    m_strTable = table;
    m_conditions = conditions;
    m_strOrderText = orderText;
    // The conditions as the owner joined them, whole, so the rows are those of its statement.
    const std::string joined = JoinAnd(conditions);
    m_strWhere = joined.empty() ? joined : "(" + joined + ")";
    m_bContains = std::any_of(conditions.begin(), conditions.end(), sql::HoldsContainsSearch);
    std::vector<std::string> others;
    if (std::none_of(conditions.begin(), conditions.end(), HasLooseOr))
        for (const std::string& c : conditions)
            if (!sql::HoldsContainsSearch(c))
                others.push_back("(" + c + ")");
    m_strStretchWhere = JoinAnd(others);
    ReadOrder();
}

void PageQuery::SetStretchRows(long long rows)
{
    if (rows == m_nStretch)
        return;
    Forget();
    m_nStretch = std::max(1LL, rows);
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
    m_bPlainColumns = std::all_of(names.begin(), names.end(), IsName);
    if (!m_bPlainColumns)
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
    return !(from == From::After ? m_last : m_first).empty();
}

bool PageQuery::ReadsAscending(size_t term, From from) const
{
    return m_order[term].descending == (from == From::Before);
}

std::vector<PageQuery::Range> PageQuery::SeekRanges(From from, const std::vector<Value>& edge) const
{
    // The rows past the edge row: for each term from the last to the first, those equal to
    // the edge on the terms before it and past it on this one. Past a value reading
    // ascending are the greater values (NULLs came first); reading descending the smaller,
    // then the NULLs; past a NULL reading ascending every value, reading descending none.
    std::vector<Range> ranges;
    for (size_t i = m_order.size(); i-- > 0;) {
        const bool ascending = ReadsAscending(i, from);
        if (edge[i].cls == ClassNull) {
            if (ascending)
                ranges.push_back({ i, Range::NotNull, i + 1 });
            continue;
        }
        // Past this term's value and past the next term's value within it read as one row
        // comparison, when nothing (the next term's NULLs) comes between them.
        Range* last = ranges.empty() ? nullptr : &ranges.back();
        if (last && last->kind == Range::Compare && last->equal == i + 1 && ReadsAscending(i + 1, from) == ascending)
            last->equal = i;
        else
            ranges.push_back({ i, Range::Compare, i + 1 });
        if (!ascending && !IsKey(m_order[i].column))
            ranges.push_back({ i, Range::IsNull, i + 1 });
    }
    return ranges;
}

std::string PageQuery::OrderClause(From from) const
{
    // NULL sorts below every value on both engines: first ascending, last descending
    // (the file engine's own placement, spelled out for the server, whose indexes are
    // made to match). The key is never NULL and keeps the engines' default, which its
    // primary index serves.
    std::string order = " order by ";
    for (size_t i = 0; i < m_order.size(); ++i) {
        const bool ascending = ReadsAscending(i, from);
        order += (i ? "," : "") + m_order[i].column + (ascending ? "" : " desc");
        if (!IsKey(m_order[i].column))
            order += ascending ? " nulls first" : " nulls last";
    }
    return order;
}

std::string PageQuery::Build(From from, bool atStart, long long rows, const Range* range,
                             const std::vector<Value>* edge, Form form) const
{
    const std::string tail = " limit " + std::to_string(rows) + (from == From::Offset && !atStart ? " offset ?" : "");
    if (!m_bKeyed) {
        // The owner's order as written: the statement alone, paged from outside.
        std::string inner = "select " + m_strColumns + " from " + m_strTable + WhereClause({ m_strWhere }) + " "
            + m_strOrderText;
        return "SELECT * FROM (\n" + inner + "\n) AS brindo_page" + tail;
    }
    std::string columns = m_strColumns;
    for (const Term& t : m_order)
        if (t.field < 0)
            columns += "," + t.column;
    std::string seek;
    if (range) {
        // One stretch of an index read in order: equal to the edge row on the first terms,
        // then past it on the next ones as a row, or NULL or not NULL on the next one.
        std::vector<std::string> parts;
        for (size_t j = 0; j < range->equal; ++j)
            parts.push_back(m_order[j].column + ((*edge)[j].cls == ClassNull ? " is null" : "=?"));
        const std::string& column = m_order[range->equal].column;
        if (range->kind == Range::IsNull) {
            parts.push_back(column + " is null");
        } else if (range->kind == Range::NotNull) {
            parts.push_back(column + " is not null");
        } else {
            const char* op = ReadsAscending(range->equal, from) ? ">" : "<";
            if (range->end - range->equal == 1) {
                parts.push_back(column + op + "?");
            } else {
                std::string names, marks;
                for (size_t j = range->equal; j < range->end; ++j) {
                    names += (j > range->equal ? "," : "") + m_order[j].column;
                    marks += j > range->equal ? ",?" : "?";
                }
                parts.push_back("(" + names + ")" + op + "(" + marks + ")");
            }
        }
        seek = JoinAnd(parts);
    }
    const std::string order = OrderClause(from);
    // The stretch: the first rows of the index in the list's order that the other
    // conditions pass, of which the page takes those the contains searches pass.
    const std::string stretch = WhereClause({ m_strStretchWhere, seek }) + order + " limit " + std::to_string(m_nStretch);
    switch (form) {
    case Form::Plain:
        break;
    case Form::Stretch: {
        // The stretch's rows hand on the list's columns and whether they pass, where the
        // columns are plain names: an engine copies each row the subquery gives, every
        // column of the table with "*".
        const bool narrow = m_bPlainColumns && !m_strWhere.empty();
        const std::string read = narrow ? columns + "," + m_strWhere + " as brindo_hit" : "*";
        return "select " + columns + " from (select " + read + " from " + m_strTable + stretch + ") as brindo_stretch"
            + (narrow ? " where brindo_hit" : WhereClause({ m_strWhere }))
            + (m_pEngine->KeepsSubqueryOrder() ? "" : order) + tail;
    }
    case Form::StretchCount:
        return "select count(*) from (select 1 from " + m_strTable + stretch + ") as brindo_stretch";
    case Form::FilterFirst:
        // Found apart from the order (materialized, so the server does not fold the order
        // back into it), then sorted.
        return "with brindo_found as materialized (select * from " + m_pEngine->UnindexedTable(m_strTable)
            + WhereClause({ m_strWhere, seek }) + ") select " + columns + " from brindo_found" + order + tail;
    }
    return "select " + columns + " from " + m_strTable + WhereClause({ m_strWhere, seek }) + order + tail;
}

EngineStatement* PageQuery::Statement(From from, bool atStart, long long rows, const Range* range,
                                      const std::vector<Value>* edge, Form form)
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
    // Which statement: by number (from the start or not), or a seek's range with the
    // edge's NULLs among the terms it holds equal.
    std::string key(1, atStart ? 's' : from == From::Offset ? 'o' : from == From::After ? 'a' : 'b');
    key += static_cast<char>(form);
    if (range) {
        key += char('0' + range->kind);
        key += std::to_string(range->equal) + ":" + std::to_string(range->end) + ":";
        for (size_t j = 0; j < range->equal; ++j)
            key += (*edge)[j].cls == ClassNull ? 'n' : 'v';
    }
    Prepared& p = m_prepared[key];
    if (p.rows != rows)
        p.stmt.reset();
    m_bJustPrepared = !p.stmt;
    if (!p.stmt) {
        std::string utf8;
        if (!text::GbkToUtf8(Build(from, atStart, rows, range, edge, form), utf8))
            return Fail("SQL 语句含有无法识别的字符。"), nullptr;
        p.stmt = m_pEngine->Prepare(utf8, m_strError);
        if (!p.stmt && m_bKeyed && from == From::Offset && form != Form::StretchCount) {
            // A table without the key's column (a user-defined one with a text key): its
            // pages are read by number, in the owner's order alone.
            m_bKeyed = false;
            m_order.clear();
            if (!text::GbkToUtf8(Build(from, atStart, rows, nullptr, nullptr, form), utf8))
                return Fail("SQL 语句含有无法识别的字符。"), nullptr;
            p.stmt = m_pEngine->Prepare(utf8, m_strError);
        }
        if (!p.stmt)
            return nullptr;
        p.stmt->SetBounded();
        // Filtering the whole table is planned for the edge row's values: where the seek
        // leaves few rows the server reads them by the index instead.
        if (from != From::Offset && form != Form::FilterFirst)
            p.stmt->SetOnePlan();
        p.rows = rows;
    }
    p.stmt->Reset();
    p.stmt->ClearBindings();
    return p.stmt.get();
}

PageQuery::Read PageQuery::ReadRows(EngineStatement* st, size_t wanted)
{
    const int extra = ExtraColumns();
    const int terms = static_cast<int>(m_order.size());
    const int fields = std::max(0, st->ColumnCount() - extra);
    m_nFields = fields;
    std::string error;
    Value value;
    for (;;) {
        StepResult r = st->Step(error);
        if (r == StepResult::Error) {
            st->Reset();
            m_strError = error;
            return Read::Failed;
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
    return static_cast<size_t>(m_nRows) == wanted ? Read::Full : Read::Short;
}

PageQuery::Read PageQuery::RunRange(From from, long long offset, long long rows, const Range* range,
                                    const std::vector<Value>& edge, Form form)
{
    EngineStatement* st = Statement(from, offset <= 0, rows, range, range ? &edge : nullptr, form);
    if (!st)
        return Read::Unprepared;
    int pos = 1;
    if (range) {
        for (size_t j = 0; j < range->equal; ++j)
            if (edge[j].cls != ClassNull)
                st->Bind(pos++, edge[j]);
        if (range->kind == Range::Compare)
            for (size_t j = range->equal; j < range->end; ++j)
                st->Bind(pos++, edge[j]);
    } else if (offset > 0 && from == From::Offset && form != Form::StretchCount) {
        Value number;
        number.cls = ClassInteger;
        number.i = offset;
        st->Bind(pos++, number);
    }
    if (form != Form::StretchCount)
        return ReadRows(st, static_cast<size_t>(rows));
    std::string error;
    Value count;
    if (st->Step(error) != StepResult::Row) {
        st->Reset();
        m_strError = error.empty() ? "无法读取记录数。" : error;
        return Read::Failed;
    }
    st->ReadValue(0, count);
    st->Reset();
    return count.cls == ClassInteger && count.i < m_nStretch ? Read::Short : Read::Full;
}

bool PageQuery::Load(From from, long long offset, int limit, bool append)
{
    if (from != From::Offset && !CanSeek(from))
        return Fail("没有可以接续的记录。");
    // One row more than the page, to tell whether the list goes on.
    const long long rows = std::max(0, limit) + 1LL;
    m_nRows = 0;
    m_nBadField = -1;
    m_bReversed = from == From::Before;
    // A seek reads the stretches past the edge row in turn until the page is full: nearly
    // always the first holds it, and only a page that reaches the order's NULLs reads on.
    // Each is one index read in order on both engines, where one statement joining them
    // with "or" would be read in no order and sorted.
    const std::vector<Value>& edge = from == From::After ? m_last : m_first; // kept until the rows are read
    const std::vector<Range> ranges = from == From::Offset ? std::vector<Range>() : SeekRanges(from, edge);
    Read read = Read::Short;
    for (size_t r = 0; r < std::max<size_t>(1, ranges.size()) && read == Read::Short; ++r) {
        if (from != From::Offset && ranges.empty())
            break; // nothing lies past the edge row
        const Range* range = ranges.empty() ? nullptr : &ranges[r];
        const int before = m_nRows;
        read = RunRange(from, offset, rows, range, edge, m_bContains && m_bKeyed ? Form::Stretch : Form::Plain);
        // A contains search whose matches in the stretch do not fill the page: they are the
        // range's all when the stretch reached its end; else the range's matches are
        // found by filtering (those read so far are read again in their places).
        if (read == Read::Short && m_bContains && m_bKeyed) {
            read = RunRange(from, offset, rows, range, edge, Form::StretchCount);
            if (read == Read::Full) {
                m_nRows = before;
                read = RunRange(from, offset, rows, range, edge, Form::FilterFirst);
            }
        }
        if (read == Read::Unprepared)
            return m_nRows = 0, false;
        if (read == Read::Failed) {
            m_nRows = 0;
            // A server refuses a statement prepared before another desk (or a restore)
            // changed the table's columns ("cached plan must not change result type"):
            // prepared anew it reads the table as it is now. A statement prepared for this
            // load has nothing stale, so its failure stands (and one that ran out of time
            // is not run again).
            if (!m_bJustPrepared) {
                m_prepared.clear();
                return Load(from, offset, limit, append);
            }
            return false;
        }
    }
    const bool more = read == Read::Full;
    if (more)
        --m_nRows;
    const int terms = static_cast<int>(m_order.size());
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
