// Backup and restore of a server database through the embedded engine's file format: a
// backup is a database file like any other backup (it opens as one, and restores into a
// file or a server alike), and needs no server programs on the desk.

#include "platform/db/BackupFile.h"
#include "platform/db/Connection.h"
#include "platform/db/PgEngine.h"
#include "platform/db/PgSql.h"
#include "platform/db/SqliteEngine.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/TypeCodes.h"
#include "platform/db/WorkFile.h"
#include "platform/text/Gbk.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>
#include <span>
#include <vector>


namespace db {

namespace {

// The server type's code: the backup declares each user-defined column with the program's
// own type for it, never with text read back from the server.
int CodeForServerType(const std::string& type)
{
    if (type == "bigint" || type == "integer" || type == "smallint" || type == "boolean")
        return TypeCodeFromDeclared("INTEGER");
    if (type == "double precision" || type == "real" || type.rfind("numeric", 0) == 0)
        return TypeCodeFromDeclared("DOUBLE");
    return TypeCodeFromDeclared("VARCHAR");
}

// The rows of every schema table into the file database built from the program's schema.
bool CopyToFile(PgEngine& pg, sqlite3* file, std::string& error)
{
    std::vector<std::string> tables;
    if (!ListTables(file, tables, error))
        return false;
    if (sqlite3_exec(file, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = EngineMessage(file);
        return false;
    }
    for (const std::string& table : tables) {
        PgParam relname;
        relname.isNull = false;
        relname.text = pg::ServerName(table);
        PgResult cols = pg.Run("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                               "JOIN pg_class c ON c.oid = a.attrelid WHERE c.relname = $1 AND c.relkind = 'r' "
                               "AND c.relnamespace = current_schema()::regnamespace AND a.attnum > 0 "
                               "AND NOT a.attisdropped ORDER BY a.attnum",
                               {relname}, error);
        if (!cols)
            return false;
        if (PQntuples(cols.get()) == 0) {
            error = "缺少数据表: " + text::FromUtf8Lenient(table);
            return false;
        }
        std::vector<SourceColumn> source;
        for (int i = 0; i < PQntuples(cols.get()); ++i)
            source.push_back({ PQgetvalue(cols.get(), i, 0), CodeForServerType(PQgetvalue(cols.get(), i, 1)) });
        std::vector<std::string> copied;
        if (!PlanColumns(file, table, source, copied, error))
            return false;
        if (copied.empty())
            continue;
        std::string names;
        for (const std::string& c : copied)
            names += (names.empty() ? "" : ",") + QuoteIdentifier(c);
        // Read through a cursor, a batch at a time: a large table never sits in memory.
        auto rows = pg.Prepare("SELECT " + names + " FROM " + QuoteIdentifier(relname.text), error);
        if (!rows)
            return false;
        auto next = [&](std::vector<Value>& row) {
            const StepResult r = rows->Step(error);
            if (r == StepResult::Row)
                rows->ReadRow(row);
            return r;
        };
        if (!InsertRows(file, table, copied, next, error))
            return false;
    }
    if (sqlite3_exec(file, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = EngineMessage(file);
        return false;
    }
    return true;
}

// The source's tables with their CREATE statements, and its indexes.
bool ReadSource(sqlite3* src, std::vector<std::pair<std::string, std::string>>& tables, std::vector<std::string>& indexes,
                std::string& error)
{
    SqliteStatement st;
    if (!st.Prepare(src,
                    "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table','index') AND sql IS NOT NULL "
                    "AND name NOT LIKE 'sqlite_%' ORDER BY type = 'index', rowid",
                    error))
        return false;
    int rc;
    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0));
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 1));
        std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 2));
        if (type == "table")
            tables.emplace_back(name, sql);
        else
            indexes.push_back(sql);
    }
    if (rc != SQLITE_DONE) {
        error = EngineMessage(src);
        return false;
    }
    return true;
}

// The source's rows replace the database's; progress(rows sent) after each batch, false
// stopping the copy.
bool CopyFromFile(PgEngine& pg, sqlite3* src, const std::function<bool(long long)>& sent, std::string& error)
{
    std::vector<std::pair<std::string, std::string>> tables;
    std::vector<std::string> indexes;
    if (!ReadSource(src, tables, indexes, error))
        return false;
    // The database is replaced whole: its tables go, the source's come with their rows.
    PgResult existing = pg.Run("SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' "
                               "AND c.relnamespace = current_schema()::regnamespace",
                               {}, error);
    if (!existing)
        return false;
    for (int i = 0; i < PQntuples(existing.get()); ++i)
        if (!pg.Simple("DROP TABLE " + QuoteIdentifier(PQgetvalue(existing.get(), i, 0)) + " CASCADE", error))
            return false;
    if (!pg.Simple(pg::KeyNumberingFunction(), error))
        return false;
    for (const auto& [name, create] : tables) {
        std::vector<std::string> statements;
        if (!pg::TranslateCreateTable(create, statements, error))
            return false;
        for (const std::string& sql : statements)
            if (!pg.Simple(sql, error))
                return false;
    }
    pg.ForgetCatalog();
    // The rows go in by COPY, a batch at a time: a few round trips for many rows, where an
    // INSERT took three (its savepoint, itself, the release) for each row.
    constexpr size_t kBatchRows = 2000;
    std::vector<std::vector<Value>> batch;
    long long sentRows = 0;
    for (const auto& [name, create] : tables) {
        SqliteStatement rows;
        if (!rows.Prepare(src, "SELECT * FROM " + QuoteIdentifier(name), error))
            return false;
        const int n = sqlite3_column_count(rows.Get());
        std::vector<std::string> columns;
        for (int i = 0; i < n; ++i)
            columns.push_back(sqlite3_column_name(rows.Get(), i));
        size_t used = 0; // rows of the batch filled; the others keep their buffers for reuse
        auto send = [&] {
            const bool ok = used == 0
                || pg.CopyRows(name, columns, std::span<const std::vector<Value>>(batch.data(), used), error);
            sentRows += static_cast<long long>(used);
            used = 0;
            return ok && sent(sentRows);
        };
        int rc;
        while ((rc = sqlite3_step(rows.Get())) == SQLITE_ROW) {
            if (used == batch.size())
                batch.emplace_back();
            std::vector<Value>& row = batch[used++];
            row.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                ReadSqliteValue(rows.Get(), i, row[static_cast<size_t>(i)]);
            if (used == kBatchRows && !send())
                return false;
        }
        if (rc != SQLITE_DONE) {
            error = EngineMessage(src);
            return false;
        }
        if (!send())
            return false;
    }
    // Indexes are built once over the rows rather than kept up to date row by row.
    for (const std::string& sql : indexes)
        if (!pg.Simple(pg::IndexNullsFirst(sql), error))
            return false;
    return true;
}

} // namespace

bool PgEngine::BackupTo(const std::string& native, std::string& error, CopyFailure& why)
{
    why = CopyFailure::Other;
    if (!m_pConn) {
        error = "对象关闭时，不允许操作。";
        return false;
    }
    auto fill = [this](const WorkFile& work, std::string& failed, CopyFailure& failure) {
        // One snapshot for every table: the copy is consistent while other desks write.
        const bool own = !InTransaction();
        if (own && !Simple("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", failed))
            return false;
        bool ok = false;
        {
            SqliteHandle file = OpenWorkDatabase(work, true, failed);
            ok = file && CopyToFile(*this, file.get(), failed);
            if (file && !ok)
                failure = FailureOfEngine(file.get()) == CopyFailure::DiskFull ? CopyFailure::DiskFull
                                                                               : CopyFailure::Other;
        }
        if (own) {
            std::string ignored;
            Simple(ok ? "COMMIT" : "ROLLBACK", ignored);
        }
        return ok;
    };
    return BackupThroughWorkFile(native, fill, error, why);
}

bool PgEngine::RestoreFrom(const std::string& native, const CopyProgress& progress, std::string& error,
                           CopyFailure& why)
{
    why = CopyFailure::Other;
    if (!m_pConn) {
        error = "对象关闭时，不允许操作。";
        return false;
    }
    if (InTransaction()) {
        error = "事务进行中，不能恢复数据库。";
        return false;
    }
    // The file's rows in a work database of the program's own schema: only that schema's
    // tables and indexes reach the server, never statement text from the file. Reading is
    // the first half of the progress, sending the second.
    WorkFile work;
    long long rows = 0;
    const SqliteHandle restored = ReadBackupIntoWork(native, work, progress, rows, error, why);
    if (!restored)
        return false;
    auto sent = [&](long long done) {
        if (!progress || progress(rows + done, 2 * rows))
            return true;
        why = CopyFailure::Cancelled;
        error = "已取消";
        return false;
    };
    // All or nothing: one transaction, the tables replaced inside it.
    bool ok = Begin(error);
    if (ok && !CopyFromFile(*this, restored.get(), sent, error)) {
        ok = false;
        std::string ignored;
        Rollback(ignored);
    }
    ok = ok && Commit(error);
    ForgetCatalog();
    if (!ok) {
        // The file was read whole: what failed now is the server's side.
        if (why != CopyFailure::Cancelled)
            why = CopyFailure::Database;
        error = "恢复失败: " + error;
    } else {
        why = CopyFailure::None;
    }
    return ok;
}

} // namespace db
