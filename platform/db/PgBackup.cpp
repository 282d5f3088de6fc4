// Backup and restore of a server database through the embedded engine's file format: a
// backup is a database file like any other backup (it opens as one, and restores into a
// file or a server alike), and needs no server programs on the desk.

#include "platform/db/Connection.h"
#include "platform/db/PgEngine.h"
#include "platform/db/PgSql.h"
#include "platform/db/SqliteEngine.h"
#include "platform/db/SqliteStatement.h"
#include "platform/text/Gbk.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace db {

namespace {

// A name as the embedded engine's DDL writes it: bare when it is a plain word.
std::string FileName(const std::string& name)
{
    bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
    for (char c : name)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    return plain ? name : QuoteIdentifier(name);
}

// The declaration for a column the system's DDL did not declare.
std::string DeclaredForServerType(const std::string& type)
{
    if (type == "bigint" || type == "integer" || type == "boolean")
        return "INTEGER";
    if (type == "smallint")
        return "SMALLINT";
    if (type == "double precision" || type == "real" || type.rfind("numeric", 0) == 0)
        return "DOUBLE";
    if (type == "bytea")
        return "BLOB";
    if (type.rfind("character varying", 0) == 0)
        return "VARCHAR" + type.substr(17);
    return "TEXT";
}

struct FileColumn
{
    int attnum = 0;
    std::string name; // as the DDL wrote it
};

struct FileTable
{
    unsigned int oid = 0;
    std::string relname;
    std::string name;
    std::string create; // the embedded engine's CREATE TABLE
    std::vector<std::string> indexes;
    std::vector<FileColumn> columns;
};

bool ReadTables(PgEngine& pg, std::vector<FileTable>& tables, std::string& error)
{
    PgResult r = pg.Run("SELECT c.oid, c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
                        "WHERE c.relkind = 'r' AND c.relnamespace = current_schema()::regnamespace ORDER BY c.oid",
                        {}, error);
    if (!r)
        return false;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        FileTable t;
        t.oid = static_cast<unsigned int>(std::strtoul(PQgetvalue(r.get(), i, 0), nullptr, 10));
        t.relname = PQgetvalue(r.get(), i, 1);
        std::string comment = PQgetvalue(r.get(), i, 2);
        t.name = comment.rfind("brindo:", 0) == 0 ? comment.substr(7) : t.relname;
        tables.push_back(std::move(t));
    }
    for (FileTable& t : tables) {
        PgParam oid;
        oid.isNull = false;
        oid.text = std::to_string(t.oid);
        PgResult cols = pg.Run(
            "SELECT a.attnum, a.attname, col_description(a.attrelid, a.attnum), format_type(a.atttypid, a.atttypmod), "
            "a.attnotnull, regexp_replace(pg_get_expr(d.adbin, d.adrelid), '::[a-z ]+$', ''), "
            "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary "
            "AND a.attnum = ANY(i.indkey)) FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid "
            "AND d.adnum = a.attnum WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
            {oid}, error);
        if (!cols)
            return false;
        std::string body;
        for (int i = 0; i < PQntuples(cols.get()); ++i) {
            FileColumn c;
            c.attnum = std::atoi(PQgetvalue(cols.get(), i, 0));
            std::string declared;
            const std::string serverType = PQgetvalue(cols.get(), i, 3);
            if (!pg::ParseColumnComment(PQgetvalue(cols.get(), i, 2), c.name, declared)) {
                c.name = PQgetvalue(cols.get(), i, 1);
                declared = DeclaredForServerType(serverType);
            }
            const bool pk = PQgetvalue(cols.get(), i, 6)[0] == 't';
            body += (body.empty() ? "\n  " : ",\n  ") + FileName(c.name) + " " + declared;
            if (pk)
                body += " PRIMARY KEY";
            else if (PQgetvalue(cols.get(), i, 4)[0] == 't')
                body += " NOT NULL";
            if (!PQgetisnull(cols.get(), i, 5))
                body += std::string(" DEFAULT ") + PQgetvalue(cols.get(), i, 5);
            const int code = TypeCodeFromDeclared(declared);
            if (serverType == "citext")
                body += " COLLATE NOCASE";
            else if (!pk)
                body += NumberCheck(c.name, code);
            t.columns.push_back(std::move(c));
        }
        t.create = "CREATE TABLE " + FileName(t.name) + " (" + body + "\n)";
        // Plain indexes on columns; the primary key comes with the table.
        PgResult idx = pg.Run("SELECT i.relname, x.indisunique, x.indkey::text FROM pg_index x "
                              "JOIN pg_class i ON i.oid = x.indexrelid WHERE x.indrelid = $1 AND NOT x.indisprimary "
                              "AND x.indexprs IS NULL AND x.indpred IS NULL ORDER BY i.relname",
                              {oid}, error);
        if (!idx)
            return false;
        for (int i = 0; i < PQntuples(idx.get()); ++i) {
            std::istringstream keys(PQgetvalue(idx.get(), i, 2));
            std::string list;
            for (int attnum; keys >> attnum;)
                for (const FileColumn& c : t.columns)
                    if (c.attnum == attnum)
                        list += (list.empty() ? "" : ",") + FileName(c.name);
            t.indexes.push_back(std::string("CREATE ") + (PQgetvalue(idx.get(), i, 1)[0] == 't' ? "UNIQUE " : "") +
                                "INDEX " + FileName(PQgetvalue(idx.get(), i, 0)) + " ON " + FileName(t.name) + "(" +
                                list + ")");
        }
    }
    return true;
}

bool SqliteExec(sqlite3* db, const std::string& sql, std::string& error)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = EngineMessage(db);
    return false;
}

bool CopyToFile(PgEngine& pg, const std::vector<FileTable>& tables, sqlite3* file, std::string& error)
{
    if (!SqliteExec(file, "PRAGMA journal_mode=DELETE", error) || !SqliteExec(file, "BEGIN", error))
        return false;
    for (const FileTable& t : tables) {
        if (!SqliteExec(file, t.create, error))
            return false;
        for (const std::string& index : t.indexes)
            if (!SqliteExec(file, index, error))
                return false;
        std::string names, marks;
        for (const FileColumn& c : t.columns) {
            names += (names.empty() ? "" : ",") + FileName(c.name);
            marks += marks.empty() ? "?" : ",?";
        }
        SqliteStatement insert;
        if (!insert.Prepare(file, "INSERT INTO " + FileName(t.name) + "(" + names + ") VALUES (" + marks + ")", error))
            return false;
        // Read through a cursor, a batch at a time: a large table never sits in memory.
        auto rows = pg.Prepare("SELECT * FROM " + QuoteIdentifier(t.relname), error);
        if (!rows)
            return false;
        std::vector<Value> row;
        for (;;) {
            StepResult r = rows->Step(error);
            if (r == StepResult::Error)
                return false;
            if (r == StepResult::Done)
                break;
            rows->ReadRow(row);
            sqlite3_reset(insert.Get());
            for (size_t i = 0; i < row.size(); ++i)
                BindSqliteValue(insert.Get(), static_cast<int>(i + 1), row[i]);
            if (sqlite3_step(insert.Get()) != SQLITE_DONE) {
                error = EngineMessage(file);
                return false;
            }
        }
    }
    return SqliteExec(file, "COMMIT", error);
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

bool CopyFromFile(PgEngine& pg, sqlite3* src, std::string& error)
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
    for (const std::string& sql : indexes)
        if (!pg.Simple(sql, error))
            return false;
    pg.ForgetCatalog();
    for (const auto& [name, create] : tables) {
        SqliteStatement rows;
        if (!rows.Prepare(src, "SELECT * FROM " + QuoteIdentifier(name), error))
            return false;
        const int n = sqlite3_column_count(rows.Get());
        std::string names, marks;
        for (int i = 0; i < n; ++i) {
            names += (i ? "," : "") + QuoteIdentifier(pg::ServerName(sqlite3_column_name(rows.Get(), i)));
            marks += (i ? ",$" : "$") + std::to_string(i + 1);
        }
        auto insert = pg.Prepare("INSERT INTO " + QuoteIdentifier(pg::ServerName(name)) + "(" + names + ") VALUES (" +
                                     marks + ")",
                                 error);
        if (!insert)
            return false;
        int rc;
        while ((rc = sqlite3_step(rows.Get())) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                insert->Bind(i + 1, ReadSqliteValue(rows.Get(), i));
            if (insert->Step(error) == StepResult::Error)
                return false;
            insert->Reset();
        }
        if (rc != SQLITE_DONE) {
            error = EngineMessage(src);
            return false;
        }
    }
    return true;
}

} // namespace

bool PgEngine::BackupTo(const std::string& native, std::string& error)
{
    if (!m_pConn) {
        error = "对象关闭时，不允许操作。";
        return false;
    }
    // One snapshot for every table: the copy is consistent while other desks write.
    const bool own = !InTransaction();
    if (own && !Simple("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error))
        return false;
    std::vector<FileTable> tables;
    std::string tmp;
    bool ok = ReadTables(*this, tables, error);
    if (ok) {
        // A backup holds password hashes and whatever else the tables keep: private to its owner.
        tmp = MakeTempBeside(native, error);
        ok = !tmp.empty();
    }
    if (ok) {
        sqlite3* file = nullptr;
        ok = sqlite3_open_v2(tmp.c_str(), &file, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        if (!ok)
            error = EngineMessage(file);
        ok = ok && CopyToFile(*this, tables, file, error);
        sqlite3_close(file);
        if (!ok)
            error = "备份失败: " + error;
        ok = LinkIntoPlace(tmp, native, ok, "备份失败: ", error);
    }
    if (own) {
        std::string ignored;
        Simple(ok ? "COMMIT" : "ROLLBACK", ignored);
    }
    return ok;
}

bool PgEngine::RestoreFrom(const std::string& native, std::string& error)
{
    if (!m_pConn) {
        error = "对象关闭时，不允许操作。";
        return false;
    }
    if (!CheckDatabaseFile(native, error))
        return false;
    // Only a database of this system replaces the one every desk works in.
    if (!HasTables(native, {"CustomerData", "UserData"}, error)) {
        error = "不是本系统的数据库，没有恢复: " + text::FromNativePath(native) + " (" + error + ")";
        return false;
    }
    if (InTransaction()) {
        error = "事务进行中，不能恢复数据库。";
        return false;
    }
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(native.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "恢复失败: " + EngineMessage(src);
        sqlite3_close(src);
        return false;
    }
    // All or nothing: one transaction, the tables replaced inside it.
    bool ok = Begin(error);
    if (ok && !CopyFromFile(*this, src, error)) {
        ok = false;
        std::string ignored;
        Rollback(ignored);
    }
    sqlite3_close(src);
    ok = ok && Commit(error);
    ForgetCatalog();
    if (!ok)
        error = "恢复失败: " + error;
    return ok;
}

} // namespace db
