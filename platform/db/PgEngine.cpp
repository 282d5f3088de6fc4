#include "platform/db/PgEngine.h"

#include "platform/db/ColumnValues.h"
#include "platform/db/Connection.h"
#include "platform/db/ErrorText.h"
#include "platform/db/PgLink.h"
#include "platform/db/PgSql.h"
#include "platform/db/SqlWords.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace db {

namespace {

const char kClosedText[] = "连接无法用于执行此操作。在此上下文中它可能已被关闭或无效。";

// Type numbers of the server's built-in types.
enum : Oid { kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26,
             kFloat4Oid = 700, kFloat8Oid = 701, kNumericOid = 1700 };

// Whether values of the type are read as text (ReadPgCell's last case).
bool IsTextType(Oid type)
{
    switch (type) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
    case kBoolOid:
    case kFloat4Oid:
    case kFloat8Oid:
    case kNumericOid:
    case kByteaOid: return false;
    default: return true;
    }
}

// The code for a column the system's DDL did not declare (a table made otherwise): the
// server's type name read as a declaration, bytea and boolean named for what they hold.
int CodeOfServerType(const std::string& type)
{
    if (type == "bytea")
        return 205;
    if (type == "boolean")
        return 3;
    return TypeCodeFromDeclared(type);
}


struct ParamArrays
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;

    explicit ParamArrays(const std::vector<PgParam>& params)
    {
        for (const PgParam& p : params) {
            values.push_back(p.isNull ? nullptr : p.text.data());
            lengths.push_back(static_cast<int>(p.text.size()));
            formats.push_back(p.binary ? 1 : 0);
            types.push_back(p.binary ? Oid{kByteaOid} : Oid{0});
        }
    }
};

} // namespace

bool PgTypeReadsAsText(unsigned int type)
{
    // The server sends integers as the plain decimal text the program would write for them.
    const bool integer = type == kInt2Oid || type == kInt4Oid || type == kInt8Oid || type == kOidOid;
    return integer || IsTextType(type);
}

bool PeekPgText(const PGresult* r, int row, int col, std::string_view& utf8)
{
    // Only an empty value can be NULL.
    const int length = PQgetlength(r, row, col);
    if (length == 0 && PQgetisnull(r, row, col))
        return false;
    utf8 = std::string_view(PQgetvalue(r, row, col), static_cast<size_t>(length));
    return true;
}

void ReadPgCell(const PGresult* r, int row, int col, unsigned int type, Value& v)
{
    v.cls = ClassNull;
    v.i = 0;
    v.d = 0;
    v.bytes.clear();
    if (PQgetisnull(r, row, col))
        return;
    const char* t = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (type) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
        v.cls = ClassInteger;
        std::from_chars(t, t + len, v.i);
        break;
    case kBoolOid:
        v.cls = ClassInteger;
        v.i = t[0] == 't' ? 1 : 0;
        break;
    case kFloat4Oid:
    case kFloat8Oid:
    case kNumericOid: {
        // The server writes numbers in the C form whatever the desk's locale.
        double d = 0;
        if (text::ParseDouble(std::string(t, static_cast<size_t>(len)), d)) {
            v.cls = ClassReal;
            v.d = d;
        } else {
            v.cls = ClassText; // NaN and the infinities stay readable as text
            v.bytes.assign(t, static_cast<size_t>(len));
        }
        break;
    }
    case kByteaOid: {
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(t), &n);
        v.cls = ClassBlob;
        if (raw) {
            v.bytes.assign(reinterpret_cast<const char*>(raw), n);
            PQfreemem(raw);
        }
        break;
    }
    default:
        v.cls = ClassText;
        v.bytes.assign(t, static_cast<size_t>(len));
    }
}

bool PgResultOk(const PGresult* r)
{
    ExecStatusType s = PQresultStatus(r);
    return r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
}

void PgResultDeleter::operator()(PGresult* r) const
{
    PQclear(r);
}

PgParam ToParam(const Value& value)
{
    PgParam p;
    p.isNull = value.cls == ClassNull;
    switch (value.cls) {
    case ClassInteger:
        p.text = std::to_string(value.i);
        break;
    case ClassReal:
        p.text = text::FormatShortest(value.d);
        break;
    case ClassBlob:
        p.binary = true;
        p.text = value.bytes;
        break;
    case ClassText:
        p.text = value.bytes;
        break;
    default:
        break;
    }
    return p;
}

PgEngine::~PgEngine()
{
    Close();
}

void PgEngine::Close()
{
    if (m_pConn)
        PQfinish(m_pConn);
    m_pConn = nullptr;
    m_cursors.clear();
    m_prepared.clear();
    m_nLevel = 0;
    m_transactionHold.reset();
    m_bLostTransaction = false;
}

std::string PgEngine::Describe(const PGresult* r) const
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : m_pConn ? PQerrorMessage(m_pConn) : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (!state && m_pConn && PQstatus(m_pConn) != CONNECTION_OK)
        state = "08006"; // the connection went away
    return DescribeServerError(state ? state : "", message);
}

template <typename Exec>
PgResult PgEngine::Exchange(Exec exec, Kind kind, std::string& error)
{
    if (!m_pConn) {
        error = kClosedText;
        return nullptr;
    }
    if (m_bLostTransaction) {
        error = LostLink(kind, false, false, nullptr);
        return nullptr;
    }
    // Outside any transaction (the layer's, a unit's or a query's own) a statement may go
    // on a new link; inside one, the transaction went with the old link.
    const int status = PQtransactionStatus(m_pConn);
    const bool alone = m_nLevel == 0 && (status == PQTRANS_IDLE || status == PQTRANS_UNKNOWN);
    if (LinkLost(m_pConn) && !(alone && Relink())) {
        error = LostLink(kind, alone, false, nullptr);
        return nullptr;
    }
    for (bool again = false;; again = true) {
        bool delivered = false;
        PgResult r;
        {
            StatementWatch watch(m_pConn, m_nStatementTimeoutMs);
            r.reset(exec(delivered));
        }
        if (PgResultOk(r.get()))
            return r;
        if (!LinkEnded(m_pConn, r.get())) {
            error = Describe(r.get());
            return nullptr;
        }
        if (!again && alone && (!delivered || kind == Kind::Read) && Relink())
            continue;
        error = LostLink(kind, alone, delivered, r.get());
        return nullptr;
    }
}

template <typename Exec>
PgResult PgEngine::Guarded(Exec exec, Kind kind, std::string& error, bool guarded)
{
    if (!m_pConn) {
        error = kClosedText;
        return nullptr;
    }
    const bool guard = guarded && InTransaction();
    if (guard && !Simple("SAVEPOINT brindo_statement", error))
        return nullptr;
    PgResult r = Exchange(exec, kind, error);
    if (guard) {
        std::string ignored;
        if (!r)
            Simple("ROLLBACK TO brindo_statement", ignored);
        Simple("RELEASE brindo_statement", ignored);
    }
    return r;
}

PgResult PgEngine::Run(const std::string& sql, const std::vector<PgParam>& params, std::string& error, bool guard,
                       Kind kind)
{
    ParamArrays a(params);
    return Guarded(
        [&](bool& delivered) {
            return AwaitAnswer(m_pConn,
                               PQsendQueryParams(m_pConn, sql.c_str(), static_cast<int>(params.size()), a.types.data(),
                                                 a.values.data(), a.lengths.data(), a.formats.data(), 0) == 1,
                               delivered);
        },
        kind, error, guard);
}

PgResult PgEngine::RunPrepared(const std::string& name, const std::vector<PgParam>& params, std::string& error,
                               Kind kind)
{
    ParamArrays a(params);
    return Guarded(
        [&](bool& delivered) {
            return AwaitAnswer(m_pConn,
                               PQsendQueryPrepared(m_pConn, name.c_str(), static_cast<int>(params.size()),
                                                   a.values.data(), a.lengths.data(), a.formats.data(), 0) == 1,
                               delivered);
        },
        kind, error);
}

PgResult PgEngine::ReadPrepared(const std::string& name, const std::vector<PgParam>& params, std::string& error,
                                bool onePlan)
{
    if (!m_pConn) {
        error = kClosedText;
        return nullptr;
    }
    // A page is a statement the program builds itself (never text from stored data, which
    // reads through a cursor in a read-only transaction of its own): it runs alone, as one
    // statement, in one round trip.
    // A page that starts after the rows shown would otherwise be planned at every run: the
    // server judges its plan without the values dearer than one made for them, though both
    // read the same index in order, and planning a seek near either end of the index costs
    // more than reading the page. So it runs on the plan without the values, set for its own
    // implicit transaction alone (the pipeline up to its sync), sent with it: a setting for
    // the session would put every statement with values on that plan, a page by number too,
    // whose OFFSET decides which plan is cheap. plan_cache_mode came with server version 12.
    // The setting is itself prepared once per connection (and again on a new link), so the
    // server neither parses nor plans it at every page.
    const bool generic = onePlan && PQserverVersion(m_pConn) >= 120000;
    if (!generic || InTransaction())
        return RunPrepared(name, params, error, Kind::Read);
    static const char kGenericName[] = "brindo_generic_plan";
    static const char kGenericSql[] = "SELECT set_config('plan_cache_mode', 'force_generic_plan', true)";
    if (!m_prepared.count(kGenericName)) {
        std::string refused;
        if (!Simple(std::string("PREPARE ") + kGenericName + " AS " + kGenericSql, refused))
            return RunPrepared(name, params, error, Kind::Read);
        Prepared(kGenericName, kGenericSql);
    }
    ParamArrays a(params);
    auto pipeline = [&](bool& delivered) -> PGresult* {
        if (PQenterPipelineMode(m_pConn) != 1)
            return AwaitAnswer(m_pConn,
                               PQsendQueryPrepared(m_pConn, name.c_str(), static_cast<int>(params.size()),
                                                   a.values.data(), a.lengths.data(), a.formats.data(), 0) == 1,
                               delivered);
        delivered = true; // a read: the same either way
        const bool sent = PQsendQueryPrepared(m_pConn, kGenericName, 0, nullptr, nullptr, nullptr, 0) == 1
            && PQsendQueryPrepared(m_pConn, name.c_str(), static_cast<int>(params.size()), a.values.data(),
                                   a.lengths.data(), a.formats.data(), 0) == 1
            && PQpipelineSync(m_pConn) == 1;
        // Each statement's answer ends with a null; the sync's mark ends them all.
        PgResult rows, failed;
        int answer = 0, nulls = 0;
        while (sent && nulls < 2) {
            PgResult r(PQgetResult(m_pConn));
            if (!r) {
                ++answer;
                ++nulls;
                continue;
            }
            nulls = 0;
            const ExecStatusType status = PQresultStatus(r.get());
            if (status == PGRES_PIPELINE_SYNC)
                break;
            if (status == PGRES_PIPELINE_ABORTED)
                continue;
            if (!PgResultOk(r.get())) {
                if (!failed)
                    failed = std::move(r);
            } else if (answer == 1) {
                rows = std::move(r);
            }
        }
        for (int tries = 0; tries < 8 && PQexitPipelineMode(m_pConn) != 1; ++tries)
            PgResult rest(PQgetResult(m_pConn)); // whatever a broken answer left
        if (sent && !failed && rows)
            return rows.release();
        return failed.release();
    };
    return Exchange(pipeline, Kind::Read, error);
}

bool PgEngine::Simple(const std::string& sql, std::string& error, Kind kind)
{
    auto send = [&](bool& delivered) {
        return AwaitAnswer(m_pConn, PQsendQuery(m_pConn, sql.c_str()) == 1, delivered);
    };
    return Exchange(send, kind, error) != nullptr;
}

bool PgEngine::RunUnit(const std::vector<std::string>& statements, std::string& error)
{
    const bool inner = InTransaction();
    if (!Simple(inner ? "SAVEPOINT brindo_unit" : "BEGIN", error))
        return false;
    for (const std::string& sql : statements) {
        if (!Simple(sql, error, Kind::Write)) {
            std::string ignored;
            if (inner) {
                Simple("ROLLBACK TO brindo_unit", ignored);
                Simple("RELEASE brindo_unit", ignored);
            } else {
                Simple("ROLLBACK", ignored);
            }
            ForgetCatalog();
            return false;
        }
    }
    ForgetCatalog();
    return inner ? Simple("RELEASE brindo_unit", error) : Simple("COMMIT", error, Kind::Commit);
}

const PgTableInfo* PgEngine::Table(unsigned int oid, int attnum, unsigned int type)
{
    auto it = m_tables.find(oid);
    if (it != m_tables.end()) {
        auto col = it->second.columns.find(attnum);
        if (col != it->second.columns.end() && col->second.type == type)
            return &it->second;
    }
    // Not known yet, or a column added or retyped since (perhaps by another desk): read it again.
    std::string error;
    PgParam p;
    p.isNull = false;
    p.text = std::to_string(oid);
    PgResult r = Run("SELECT c.relname, a.attnum, a.attname, col_description(c.oid, a.attnum), "
                     "format_type(a.atttypid, a.atttypmod), a.atttypid FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                     "WHERE c.oid = $1 AND a.attnum > 0 AND NOT a.attisdropped",
                     {p}, error);
    if (!r || PQntuples(r.get()) == 0)
        return nullptr;
    PgTableInfo info;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        info.relname = PQgetvalue(r.get(), i, 0);
        PgColumnInfo c;
        c.attname = PQgetvalue(r.get(), i, 2);
        c.type = static_cast<unsigned int>(std::strtoul(PQgetvalue(r.get(), i, 5), nullptr, 10));
        if (!pg::ParseColumnComment(PQgetvalue(r.get(), i, 3), c.name, c.declared)) {
            c.name = c.attname;
            c.declared = PQgetvalue(r.get(), i, 4);
            c.code = CodeOfServerType(c.declared);
        } else {
            c.code = TypeCodeFromDeclared(c.declared);
        }
        info.columns[std::atoi(PQgetvalue(r.get(), i, 1))] = std::move(c);
    }
    PgTableInfo& stored = m_tables[oid] = std::move(info);
    return stored.columns.count(attnum) ? &stored : nullptr;
}

std::unique_ptr<EngineStatement> PgEngine::Prepare(const std::string& utf8, std::string& error)
{
    if (!m_pConn) {
        error = kClosedText;
        return nullptr;
    }
    std::string sql;
    int parameters = 0;
    const std::string first = pg::FirstWord(utf8);
    const bool pragma = first == "pragma";
    if (pragma) {
        if (!pg::TranslateTableInfo(utf8, sql)) {
            error = "数据库服务器不支持这条 PRAGMA 语句。";
            return nullptr;
        }
    } else {
        sql = pg::PlainLike(pg::NumberPlaceholders(utf8, &parameters));
        if (first == "create")
            sql = pg::IndexNullsFirst(sql);
    }
    // The server takes one statement per PREPARE: a second one is refused there.
    return MakePgStatement(shared_from_this(), sql, parameters, pg::IsReadingQuery(sql), !pragma, error);
}

bool PgEngine::Execute(const std::string& utf8, long long* affected, std::string& error)
{
    const std::string first = pg::FirstWord(utf8);
    if (pg::IsCreateTable(utf8)) {
        std::vector<std::string> statements;
        if (!pg::TranslateCreateTable(utf8, statements, error))
            return false;
        statements.insert(statements.begin(), pg::KeyNumberingFunction());
        return RunUnit(statements, error);
    }
    auto st = Prepare(utf8, error);
    if (!st)
        return false;
    if (st->Step(error) == StepResult::Error)
        return false;
    if (affected)
        *affected = st->Changes();
    if (first == "create" || first == "alter" || first == "drop")
        ForgetCatalog();
    return true;
}

bool PgEngine::AddColumn(const std::string& table, const std::string& column, const std::string& declared,
                         const std::string& constraints, std::string& error)
{
    bool noCase = false;
    std::string rest = pg::ServerConstraints(constraints, &noCase);
    // Text compares without regard to case, as in every column of the schema.
    const std::string t = QuoteIdentifier(pg::ServerName(table));
    const std::string c = QuoteIdentifier(pg::ServerName(column));
    return RunUnit({"ALTER TABLE " + t + " ADD COLUMN " + c + " " + pg::ServerType(declared, true) +
                        (rest.empty() ? "" : " " + rest),
                    "COMMENT ON COLUMN " + t + "." + c + " IS " +
                        pg::Literal(pg::ColumnComment(Unquote(column), declared))},
                   error);
}

bool PgEngine::AlterColumn(const std::string& table, const std::string& column, const std::string& type,
                           std::string& error)
{
    const std::string t = QuoteIdentifier(pg::ServerName(table));
    const std::string c = QuoteIdentifier(pg::ServerName(column));
    PgParam pt, pc;
    pt.isNull = pc.isNull = false;
    pt.text = t;
    pc.text = pg::ServerName(column);
    PgResult r = Run("SELECT to_regclass($1) IS NOT NULL", {pt}, error);
    if (!r)
        return false;
    if (std::strcmp(PQgetvalue(r.get(), 0, 0), "t") != 0) {
        error = "找不到表 " + text::FromUtf8Lenient(table) + "。";
        return false;
    }
    r = Run("SELECT col_description(a.attrelid, a.attnum), EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid "
            "AND i.indisprimary AND a.attnum = ANY(i.indkey)) FROM pg_attribute a WHERE a.attrelid = to_regclass($1) "
            "AND a.attname = $2 AND a.attnum > 0 AND NOT a.attisdropped",
            {pt, pc}, error);
    if (!r)
        return false;
    if (PQntuples(r.get()) == 0) {
        error = "表 " + text::FromUtf8Lenient(table) + " 中没有列 " + text::FromUtf8Lenient(column) + "。";
        return false;
    }
    if (std::strcmp(PQgetvalue(r.get(), 0, 1), "t") == 0) {
        error = "不能更改键列 " + text::FromUtf8Lenient(column) + " 的类型。";
        return false;
    }
    std::string name, oldDeclared;
    if (!pg::ParseColumnComment(PQgetvalue(r.get(), 0, 0), name, oldDeclared))
        name = Unquote(column);

    // Every value is checked before anything changes, with the embedded engine's rules, so
    // a refusal leaves the table as it was and both engines refuse the same values.
    const int code = TypeCodeFromDeclared(type);
    r = Run("SELECT " + c + " FROM " + t, {}, error);
    if (!r)
        return false;
    const Oid oldType = PQftype(r.get(), 0);
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        Value v;
        ReadPgCell(r.get(), i, 0, oldType, v);
        const Value stored = v;
        if (!ConvertForColumn(v, code)) {
            error = ValueNotConvertible(text::FromUtf8Lenient(column), DescribeStoredValue(stored), type);
            return false;
        }
    }
    const std::string serverType = pg::ServerType(type, true);
    std::string conversion;
    if (IsIntegerCode(code))
        conversion = "round(nullif(btrim(" + c + "::text), '')::numeric)::bigint";
    else if (IsTextCode(code) || code == 0)
        conversion = c + "::text::" + serverType;
    else if (code == 205)
        conversion = "convert_to(" + c + "::text, 'UTF8')";
    else
        conversion = "nullif(btrim(" + c + "::text), '')::double precision";
    return RunUnit({"ALTER TABLE " + t + " ALTER COLUMN " + c + " TYPE " + serverType + " USING " + conversion,
                    "COMMENT ON COLUMN " + t + "." + c + " IS " + pg::Literal(pg::ColumnComment(name, type))},
                   error);
}

void PgEngine::DropCursorsFrom(int level)
{
    for (auto it = m_cursors.begin(); it != m_cursors.end();)
        it = it->second >= level ? m_cursors.erase(it) : std::next(it);
}

bool PgEngine::Begin(std::string& error)
{
    if (!Simple("BEGIN", error))
        return false;
    m_nLevel = 1;
    m_transactionHold.emplace();
    return true;
}

bool PgEngine::Commit(std::string& error)
{
    if (!Simple("COMMIT", error, Kind::Commit)) {
        // A failed commit ends the transaction all the same (rolled back, or gone with the
        // link), unless the server still holds it open.
        if (m_bLostTransaction || !m_pConn || PQstatus(m_pConn) != CONNECTION_OK
            || PQtransactionStatus(m_pConn) == PQTRANS_IDLE)
            EndTransaction();
        return false;
    }
    // Cursors WITH HOLD outlive the commit.
    for (auto& [name, level] : m_cursors)
        level = 0;
    m_nLevel = 0;
    m_transactionHold.reset();
    return true;
}

bool PgEngine::Undo(const std::string& sql, std::string& error)
{
    // A transaction that went with its link, before or as the statement was sent, kept
    // nothing either.
    return m_bLostTransaction || Simple(sql, error) || m_bLostTransaction;
}

bool PgEngine::Rollback(std::string& error)
{
    const bool ok = Undo("ROLLBACK", error);
    EndTransaction();
    return ok;
}

void PgEngine::EndTransaction()
{
    m_bLostTransaction = false;
    DropCursorsFrom(1);
    m_nLevel = 0;
    m_transactionHold.reset();
}

bool PgEngine::Savepoint(const std::string& name, std::string& error)
{
    if (!Simple("SAVEPOINT " + name, error))
        return false;
    ++m_nLevel;
    return true;
}

bool PgEngine::Release(const std::string& name, std::string& error)
{
    if (!Simple("RELEASE " + name, error))
        return false;
    for (auto& [cursor, level] : m_cursors)
        if (level == m_nLevel)
            --level;
    --m_nLevel;
    return true;
}

bool PgEngine::RollbackTo(const std::string& name, std::string& error)
{
    if (!Undo("ROLLBACK TO " + name, error))
        return false;
    // A lost transaction is gone whole: undoing any part of it ends it.
    if (m_bLostTransaction)
        EndTransaction();
    else
        DropCursorsFrom(m_nLevel);
    return true;
}

bool PgEngine::InTransaction() const
{
    if (!m_pConn)
        return false;
    if (m_bLostTransaction)
        return true; // until the caller ends it

    PGTransactionStatusType s = PQtransactionStatus(m_pConn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// Inserts into the table wait for this transaction; a SELECT FOR UPDATE elsewhere does not
// (ROW EXCLUSIVE conflicts with SHARE ROW EXCLUSIVE, ROW SHARE does not).
bool PgEngine::LockTableForKeys(const std::string& table, std::string& error)
{
    return Run("LOCK TABLE " + QuoteIdentifier(pg::ServerName(table)) + " IN SHARE ROW EXCLUSIVE MODE", {}, error) !=
           nullptr;
}

bool PgEngine::LockRow(const std::string& table, const std::string& column, const Value& key, std::string& error)
{
    return Run("SELECT 1 FROM " + QuoteIdentifier(pg::ServerName(table)) + " WHERE " +
                   QuoteIdentifier(pg::ServerName(column)) + " = $1 FOR UPDATE",
               {ToParam(key)}, error) != nullptr;
}

void PgEngine::SetStatementTimeout(int ms)
{
    m_nStatementTimeoutMs = std::max(0, ms);
}

void PgEngine::SetBusyTimeout(int ms)
{
    std::string ignored;
    Run("SET lock_timeout = " + std::to_string(std::max(0, ms)), {}, ignored);
}

bool PgEngine::Insert(EngineStatement& insert, long long& key, std::string& error)
{
    StepResult r = insert.Step(error);
    if (r == StepResult::Error)
        return false;
    std::vector<Value> row;
    if (r == StepResult::Row)
        insert.ReadRow(row);
    if (row.empty() || row[0].cls != ClassInteger) {
        error = "新记录的 KeyId 无法读取。";
        return false;
    }
    key = row[0].i;
    return true;
}

// Under a savepoint of its own inside a transaction, as every statement: a refused batch
// leaves the transaction as it was.
bool PgEngine::CopyRows(const std::string& table, const std::vector<std::string>& columns,
                        std::span<const std::vector<Value>> rows, std::string& error)
{
    const std::string sql = CopySql(table, columns);
    return Guarded(
               [&](bool& delivered) {
                   delivered = true; // the rows may have gone in before the answer was lost
                   return StreamCopy(m_pConn, sql, rows);
               },
               Kind::Write, error)
        != nullptr;
}

std::shared_ptr<Engine> OpenPgEngine(const ConnectionTarget& target, std::string& error)
{
    if (target.database.empty()) {
        error = "连接字符串没有指定数据库 (Database)。";
        return nullptr;
    }
    PGconn* conn = ConnectPg(target, target.database, error);
    if (!conn)
        return nullptr;
    return std::make_shared<PgEngine>(conn);
}

bool CreatePgDatabase(const ConnectionTarget& target, const std::string& utf8Script, std::string& error)
{
    if (target.database.empty()) {
        error = "连接字符串没有指定数据库 (Database)。";
        return false;
    }
    std::string utf8Name;
    if (!text::GbkToUtf8(target.database, utf8Name)) {
        error = "数据库名含有无法识别的字符。";
        return false;
    }
    PGconn* admin = ConnectPg(target, "postgres", error);
    if (!admin)
        return false;
    auto run = [&](const std::string& sql) {
        PgResult r(PQexec(admin, sql.c_str()));
        if (PgResultOk(r.get()))
            return true;
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        const char* primary = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
        error = DescribeServerError(state ? state : "", primary ? primary : PQerrorMessage(admin));
        return false;
    };
    // The C locale compares and orders text by its bytes, folding only Latin letters, as
    // the embedded engine's NOCASE does; UTF-8 holds every character the desks write.
    const std::string name = QuoteIdentifier(utf8Name);
    if (!run("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")) {
        PQfinish(admin);
        return false;
    }
    bool ok = false;
    {
        std::shared_ptr<Engine> engine = OpenPgEngine(target, error);
        if (engine) {
            auto& pg = static_cast<PgEngine&>(*engine);
            std::vector<std::string> statements{"CREATE EXTENSION IF NOT EXISTS citext", pg::KeyNumberingFunction()};
            ok = true;
            for (const std::string& sql : pg::SplitScript(utf8Script)) {
                if (pg::IsCreateTable(sql)) {
                    std::vector<std::string> translated;
                    if (!pg::TranslateCreateTable(sql, translated, error)) {
                        ok = false;
                        break;
                    }
                    statements.insert(statements.end(), translated.begin(), translated.end());
                } else {
                    statements.push_back(pg::IndexNullsFirst(sql));
                }
            }
            ok = ok && pg.RunUnit(statements, error);
            engine->Close();
        }
    }
    if (!ok) {
        // What failed is what the user must read, not how the cleanup went.
        const std::string why = error;
        run("DROP DATABASE IF EXISTS " + name);
        error = why;
    }
    PQfinish(admin);
    return ok;
}

} // namespace db
