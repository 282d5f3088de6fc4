#include "platform/db/PgEngine.h"

#include "platform/db/PgSql.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>

namespace db {

namespace {

// Rows taken from a cursor at a time: a record dialog's row or a list page comes in one.
constexpr int kFetchRows = 100;

const char kClosedText[] = "连接无法用于执行此操作。在此上下文中它可能已被关闭或无效。";

class PgStatement : public EngineStatement
{
public:
    // query: read through a cursor; written: a query as the program wrote it (a pragma the
    // layer turned into a query is not one).
    PgStatement(std::shared_ptr<PgEngine> engine, std::string sql, bool query, bool written)
        : m_pEngine(std::move(engine)), m_strSql(std::move(sql)), m_bQuery(query), m_bWritten(written)
    {
    }

    ~PgStatement() override
    {
        Reset();
        if (!m_strName.empty() && m_pEngine->Conn()) {
            std::string ignored;
            m_pEngine->Simple("DEALLOCATE " + QuoteIdentifier(m_strName), ignored);
            m_pEngine->Deallocated(m_strName);
        }
    }

    // Prepares the statement on the server, which checks it and says what its columns are.
    // Statements the server does not prepare (DDL and the like) run as they are.
    bool Describe(int parameters, std::string& error)
    {
        static const char* const kPreparable[] = {"select", "insert", "update", "delete", "values", "with"};
        const std::string first = pg::FirstWord(m_strSql);
        if (std::none_of(std::begin(kPreparable), std::end(kPreparable), [&](const char* w) { return first == w; })) {
            m_params.assign(static_cast<size_t>(parameters), PgParam());
            return true;
        }
        m_strName = m_pEngine->NewName("brindo_s");
        const std::string name = m_strName;
        const std::string sql = m_strSql;
        PgResult r = m_pEngine->Run("PREPARE " + QuoteIdentifier(name) + " AS " + sql, {}, error);
        if (!r) {
            m_strName.clear();
            return false;
        }
        m_pEngine->Prepared(name, sql);
        PgResult d(PQdescribePrepared(m_pEngine->Conn(), name.c_str()));
        if (!PgResultOk(d.get())) {
            error = m_pEngine->Describe(d.get());
            return false;
        }
        m_params.assign(static_cast<size_t>(std::max(parameters, PQnparams(d.get()))), PgParam());
        int n = PQnfields(d.get());
        for (int i = 0; i < n; ++i) {
            ResultColumn c;
            c.name = PQfname(d.get(), i);
            Oid table = PQftable(d.get(), i);
            int attnum = PQftablecol(d.get(), i);
            if (table != InvalidOid && attnum > 0) {
                if (const PgTableInfo* info = m_pEngine->Table(table, attnum, PQftype(d.get(), i))) {
                    const PgColumnInfo& col = info->columns.at(attnum);
                    c.table = info->relname;
                    c.origin = col.attname;
                    c.declaredCode = col.code;
                    c.textLength = DeclaredTextLength(col.declared);
                    // A column named as the table names it shows the DDL's spelling.
                    if (c.name == col.attname)
                        c.name = col.name;
                }
            }
            m_columns.push_back(std::move(c));
            m_types.push_back(PQftype(d.get(), i));
        }
        return true;
    }

    int ParameterCount() const override { return static_cast<int>(m_params.size()); }

    void Bind(int pos, const Value& value) override
    {
        if (pos >= 1 && pos <= ParameterCount())
            m_params[static_cast<size_t>(pos - 1)] = ToParam(value);
    }

    void ClearBindings() override
    {
        for (PgParam& p : m_params)
            p = PgParam();
    }

    StepResult Step(std::string& error) override
    {
        if (!m_bStarted && !Start(error))
            return StepResult::Error;
        if (m_result && m_nRow + 1 < PQntuples(m_result.get())) {
            ++m_nRow;
            return StepResult::Row;
        }
        if (m_bExhausted)
            return Finish();
        if (!Fetch(error))
            return StepResult::Error;
        if (PQntuples(m_result.get()) == 0)
            return Finish();
        m_nRow = 0;
        return StepResult::Row;
    }

    StepResult SkipRows(long long n, long long* moved, std::string& error) override
    {
        *moved = 0;
        if (!m_bStarted && !Start(error))
            return StepResult::Error;
        // Rows already here first, then the server passes over the rest itself.
        long long here = m_result ? PQntuples(m_result.get()) - 1 - m_nRow : 0;
        long long take = std::min(here, n);
        m_nRow += static_cast<int>(take);
        *moved = take;
        if (take == n)
            return n > 0 || m_nRow >= 0 ? StepResult::Row : StepResult::Done;
        if (m_bExhausted)
            return Finish();
        long long rest = n - take;
        PgResult r = m_pEngine->Run("MOVE FORWARD " + std::to_string(rest) + " IN " + QuoteIdentifier(m_strCursor), {},
                                    error);
        if (!r)
            return StepResult::Error;
        long long count = std::atoll(PQcmdTuples(r.get()));
        *moved += count;
        Hold({});
        m_nRow = -1;
        if (count < rest)
            return Finish();
        return StepResult::Row;
    }

    void ReadRow(std::vector<Value>& row) const override
    {
        int n = PQnfields(m_result.get());
        row.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            ReadValue(i, row[static_cast<size_t>(i)]);
    }

    void ReadValue(int col, Value& v) const override { ReadPgCell(m_result.get(), m_nRow, col, Type(col), v); }

    bool PeekText(int col, std::string_view& utf8) const override
    {
        return static_cast<size_t>(col) < m_resultAsText.size() && m_resultAsText[static_cast<size_t>(col)]
            && PeekPgText(m_result.get(), m_nRow, col, utf8);
    }

    void SetBounded() override { m_bBounded = true; }
    void SetOnePlan() override { m_bOnePlan = true; }

    void Reset() override
    {
        CloseCursor();
        Hold({});
        m_nRow = -1;
        m_bStarted = false;
        m_bExhausted = false;
    }

    int ColumnCount() const override { return static_cast<int>(m_columns.size()); }
    ResultColumn Column(int index) const override { return m_columns.at(static_cast<size_t>(index)); }
    bool IsQuery() const override { return m_bQuery && m_bWritten && !m_columns.empty(); }
    std::string Sql() const override { return m_strSql; }
    long long Changes() const override { return m_nChanges; }

private:
    // A column's server type, as the result says (a table changed since the statement was
    // prepared may give a cursor's rows other types).
    Oid Type(int col) const
    {
        return static_cast<size_t>(col) < m_resultTypes.size() ? m_resultTypes[static_cast<size_t>(col)]
                                                               : PQftype(m_result.get(), col);
    }

    // Takes a result to read rows from, noting its column types once for all its cells.
    void Hold(PgResult r)
    {
        m_result = std::move(r);
        m_resultTypes.clear();
        m_resultAsText.clear();
        for (int i = 0, n = m_result ? PQnfields(m_result.get()) : 0; i < n; ++i) {
            m_resultTypes.push_back(PQftype(m_result.get(), i));
            m_resultAsText.push_back(PgTypeReadsAsText(m_resultTypes.back()));
        }
    }

    bool Start(std::string& error)
    {
        if (!m_pEngine->Conn()) {
            error = kClosedText;
            return false;
        }
        m_bStarted = true;
        m_nRow = -1;
        m_nChanges = 0;
        if (m_bQuery && m_bBounded && !m_strName.empty()) {
            // A page needs no cursor: its rows come with the answer.
            Hold(m_pEngine->ReadPrepared(m_strName, m_params, error, m_bOnePlan));
            if (!m_result) {
                m_bStarted = false;
                return false;
            }
            m_bExhausted = true;
            return true;
        }
        if (m_bQuery) {
            m_strCursor = m_pEngine->NewName("brindo_c");
            // Outside a transaction the query runs in a read-only one of its own, so a
            // query that only claims to read (a function that writes) is refused.
            const bool own = !m_pEngine->InTransaction();
            if (own && !m_pEngine->Simple("BEGIN READ ONLY", error)) {
                m_bStarted = false;
                return false;
            }
            PgResult r = m_pEngine->Run("DECLARE " + QuoteIdentifier(m_strCursor) + " NO SCROLL CURSOR WITH HOLD FOR " +
                                            m_strSql,
                                        m_params, error, !own);
            if (own) {
                std::string ignored;
                if (!r)
                    m_pEngine->Simple("ROLLBACK", ignored);
                else if (!m_pEngine->Simple("COMMIT", error))
                    r.reset();
            }
            if (!r) {
                m_strCursor.clear();
                m_bStarted = false;
                return false;
            }
            m_pEngine->CursorOpened(m_strCursor);
            m_bExhausted = false;
            return true;
        }
        // What the program wrote may change data: never sent twice (see PgEngine::Kind).
        Hold(m_strName.empty() ? m_pEngine->Run(m_strSql, m_params, error, true, PgEngine::Kind::Write)
                                : m_pEngine->RunPrepared(m_strName, m_params, error, PgEngine::Kind::Write));
        if (!m_result) {
            m_bStarted = false;
            return false;
        }
        m_nChanges = std::atoll(PQcmdTuples(m_result.get()));
        m_bExhausted = true;
        return true;
    }

    bool Fetch(std::string& error)
    {
        Hold(m_pEngine->Run("FETCH FORWARD " + std::to_string(kFetchRows) + " FROM " + QuoteIdentifier(m_strCursor), {},
                            error));
        m_nRow = -1;
        if (!m_result)
            return false;
        m_bExhausted = PQntuples(m_result.get()) < kFetchRows;
        return true;
    }

    StepResult Finish()
    {
        // The server's part of a finished cursor goes now, not when the record set closes.
        CloseCursor();
        Hold({});
        m_nRow = -1;
        m_bExhausted = true;
        return StepResult::Done;
    }

    void CloseCursor()
    {
        if (m_strCursor.empty())
            return;
        if (m_pEngine->Conn() && m_pEngine->CursorLive(m_strCursor)) {
            std::string ignored;
            m_pEngine->Run("CLOSE " + QuoteIdentifier(m_strCursor), {}, ignored);
        }
        m_pEngine->CursorClosed(m_strCursor);
        m_strCursor.clear();
    }

    std::shared_ptr<PgEngine> m_pEngine;
    std::string m_strSql; // placeholders numbered
    bool m_bQuery;
    bool m_bWritten;
    std::string m_strName; // the prepared statement on the server
    std::vector<PgParam> m_params;
    std::vector<ResultColumn> m_columns;
    std::vector<Oid> m_types;
    bool m_bBounded = false;
    bool m_bOnePlan = false;
    bool m_bStarted = false;
    bool m_bExhausted = false;
    std::string m_strCursor;
    PgResult m_result;
    std::vector<Oid> m_resultTypes; // m_result's column types
    std::vector<char> m_resultAsText; // and whether each column's values are read as sent
    int m_nRow = -1;
    long long m_nChanges = 0;
};

} // namespace

std::unique_ptr<EngineStatement> MakePgStatement(std::shared_ptr<PgEngine> engine, std::string sql, int parameters,
                                                 bool query, bool written, std::string& error)
{
    auto st = std::make_unique<PgStatement>(std::move(engine), std::move(sql), query, written);
    if (!st->Describe(parameters, error))
        return nullptr;
    return st;
}

} // namespace db
