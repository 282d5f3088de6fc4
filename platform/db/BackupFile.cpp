#include "platform/db/BackupFile.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlWords.h"
#include "platform/db/SqliteEngine.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close(db); }

namespace {

std::string SystemError(const std::string& nativePath)
{
    return text::FromNativePath(nativePath) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
}

// The columns of a table with their type codes; the file's own declarations are read only
// to pick one of the program's types.
bool ReadColumns(sqlite3* db, const std::string& table, std::vector<SourceColumn>& columns, std::string& error)
{
    SqliteStatement st;
    if (!st.Prepare(db, "SELECT name, type FROM pragma_table_info(?1)", error))
        return false;
    sqlite3_bind_text(st.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        const unsigned char* type = sqlite3_column_text(st.Get(), 1);
        columns.push_back({ reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0)),
                            TypeCodeFromDeclared(type ? reinterpret_cast<const char*>(type) : "") });
    }
    if (rc != SQLITE_DONE) {
        error = EngineMessage(db);
        return false;
    }
    return true;
}

// Whether the file is as long as the pages the open database counts.
bool HoldsEveryPage(sqlite3* db, const std::string& nativePath)
{
    long long pages = 0, pageSize = 0;
    for (auto [pragma, out] : { std::pair { "PRAGMA page_count", &pages }, std::pair { "PRAGMA page_size", &pageSize } }) {
        SqliteStatement st;
        std::string ignored;
        if (!st.Prepare(db, pragma, ignored) || sqlite3_step(st.Get()) != SQLITE_ROW)
            return false;
        *out = sqlite3_column_int64(st.Get(), 0);
    }
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 && pages > 0 && pageSize > 0 && pages * pageSize <= st.st_size;
}

// The file opened read-only and checked whole; its schema is not trusted, so functions
// with side effects are refused in it and nothing can write through the handle.
SqliteHandle OpenBackup(const std::string& nativePath, std::vector<std::string>& tables, std::string& error)
{
    if (!CheckDatabaseFile(nativePath, error))
        return nullptr;
    SqliteHandle schema = OpenSchemaDatabase(error);
    if (!schema || !ListTables(schema.get(), tables, error))
        return nullptr;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(nativePath.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteHandle file(raw);
    if (rc != SQLITE_OK) {
        error = EngineMessage(raw);
        return nullptr;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    const std::string damaged = "备份文件已损坏: " + text::FromNativePath(nativePath);
    SqliteStatement check;
    if (!check.Prepare(raw, "PRAGMA integrity_check", error)) {
        error = damaged + " (" + error + ")";
        return nullptr;
    }
    const int first = sqlite3_step(check.Get());
    const unsigned char* verdict = first == SQLITE_ROW ? sqlite3_column_text(check.Get(), 0) : nullptr;
    if (!verdict || std::strcmp(reinterpret_cast<const char*>(verdict), "ok") != 0) {
        error = damaged;
        return nullptr;
    }
    check.Finalize();
    // A file cut short inside its last page reads as if the missing bytes were zeros, which
    // the integrity check does not see when they held only row content: every page the
    // header counts must be there in full.
    if (!HoldsEveryPage(raw, nativePath)) {
        error = damaged;
        return nullptr;
    }
    for (const std::string& table : tables) {
        SqliteStatement st;
        if (!st.Prepare(raw, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE", error))
            return nullptr;
        sqlite3_bind_text(st.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
        const unsigned char* sql = sqlite3_step(st.Get()) == SQLITE_ROW ? sqlite3_column_text(st.Get(), 0) : nullptr;
        // A virtual table would read through a module, not the file's own rows.
        if (!sql || !text::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(sql)).substr(0, 12), "CREATE TABLE")) {
            error = "缺少数据表: " + text::FromUtf8Lenient(table);
            return nullptr;
        }
    }
    return file;
}

} // namespace

const std::string& SchemaScript()
{
    static const std::string script = [] {
        QFile file(":/brindo/schema.sql");
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }();
    return script;
}

SqliteHandle OpenMemoryDatabase(std::string& error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        error = EngineMessage(raw);
        return nullptr;
    }
    return db;
}

SqliteHandle OpenSchemaDatabase(std::string& error)
{
    SqliteHandle db = OpenMemoryDatabase(error);
    if (!db)
        return nullptr;
    if (SchemaScript().empty() || sqlite3_exec(db.get(), SchemaScript().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = "程序的数据库结构无法建立: " + EngineMessage(db.get());
        return nullptr;
    }
    return db;
}

bool ListTables(sqlite3* db, std::vector<std::string>& tables, std::string& error)
{
    SqliteStatement st;
    if (!st.Prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                    error))
        return false;
    while (sqlite3_step(st.Get()) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0)));
    return true;
}

bool IsUserColumnName(std::string_view name)
{
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'd' && name[0] != 'D') || name[1] == '0')
        return false;
    int n = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 64;
}

bool AddUserColumn(sqlite3* db, const std::string& table, const std::string& column, int code, std::string& error)
{
    // The declarations the user-defined field editor gives its columns, with the schema's rules.
    const std::string quoted = QuoteIdentifier(column);
    std::string declared = IsIntegerCode(code) ? "INTEGER" + NumberCheck(column, code)
                           : IsRealCode(code)  ? "DOUBLE" + NumberCheck(column, code)
                                               : std::string("VARCHAR(100) COLLATE NOCASE");
    const std::string sql = "ALTER TABLE " + QuoteIdentifier(table) + " ADD COLUMN " + quoted + " " + declared;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = EngineMessage(db);
        return false;
    }
    return true;
}

bool PlanColumns(sqlite3* db, const std::string& table, const std::vector<SourceColumn>& source,
                 std::vector<std::string>& copied, std::string& error)
{
    std::vector<SourceColumn> known;
    if (!ReadColumns(db, table, known, error))
        return false;
    for (const SourceColumn& c : source) {
        bool found = false;
        for (const SourceColumn& k : known)
            found = found || text::EqualsNoCase(k.name, c.name);
        if (!found && IsUserColumnName(c.name)) {
            // Lower case, as the field editor names them, so the server keeps the same name.
            if (!AddUserColumn(db, table, LowerAscii(c.name), c.code, error))
                return false;
            found = true;
        }
        if (found)
            copied.push_back(c.name);
    }
    return true;
}

bool InsertRows(sqlite3* db, const std::string& table, const std::vector<std::string>& columns,
                const std::function<StepResult(std::vector<Value>&)>& next, std::string& error)
{
    if (columns.empty())
        return true;
    std::string names, marks;
    for (const std::string& c : columns) {
        names += (names.empty() ? "" : ",") + QuoteIdentifier(c);
        marks += marks.empty() ? "?" : ",?";
    }
    SqliteStatement insert;
    if (!insert.Prepare(db, "INSERT INTO " + QuoteIdentifier(table) + "(" + names + ") VALUES (" + marks + ")", error))
        return false;
    std::vector<Value> row;
    for (;;) {
        const StepResult r = next(row);
        if (r != StepResult::Row)
            return r == StepResult::Done;
        sqlite3_reset(insert.Get());
        for (size_t i = 0; i < row.size(); ++i)
            BindSqliteValue(insert.Get(), static_cast<int>(i + 1), row[i]);
        if (sqlite3_step(insert.Get()) != SQLITE_DONE) {
            error = text::FromUtf8Lenient(table) + ": " + EngineMessage(db);
            return false;
        }
    }
}

bool CheckBackupFile(const std::string& nativePath, std::string& error)
{
    std::vector<std::string> tables;
    return OpenBackup(nativePath, tables, error) != nullptr;
}

SqliteHandle ReadBackupFile(const std::string& nativePath, std::string& error)
{
    std::vector<std::string> tables;
    SqliteHandle file = OpenBackup(nativePath, tables, error);
    if (!file)
        return nullptr;
    SqliteHandle db = OpenSchemaDatabase(error);
    if (!db || sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    for (const std::string& table : tables) {
        std::vector<SourceColumn> source;
        std::vector<std::string> copied;
        if (!ReadColumns(file.get(), table, source, error) || !PlanColumns(db.get(), table, source, copied, error))
            return nullptr;
        std::string names;
        for (const std::string& c : copied)
            names += (names.empty() ? "" : ",") + QuoteIdentifier(c);
        SqliteStatement rows;
        if (!copied.empty() && !rows.Prepare(file.get(), "SELECT " + names + " FROM " + QuoteIdentifier(table), error))
            return nullptr;
        auto next = [&](std::vector<Value>& row) {
            const int rc = sqlite3_step(rows.Get());
            if (rc != SQLITE_ROW) {
                if (rc != SQLITE_DONE)
                    error = EngineMessage(file.get());
                return rc == SQLITE_DONE ? StepResult::Done : StepResult::Error;
            }
            row.resize(copied.size());
            for (size_t i = 0; i < copied.size(); ++i)
                row[i] = ReadSqliteValue(rows.Get(), static_cast<int>(i));
            return StepResult::Row;
        };
        if (!InsertRows(db.get(), table, copied, next, error))
            return nullptr;
    }
    if (sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = EngineMessage(db.get());
        return nullptr;
    }
    return db;
}

bool WriteDatabaseFile(sqlite3* db, const std::string& nativePath, std::string& error)
{
    sqlite3_int64 size = 0;
    std::unique_ptr<unsigned char, decltype(&sqlite3_free)> bytes(sqlite3_serialize(db, "main", &size, 0), sqlite3_free);
    if (!bytes) {
        error = "内存不足";
        return false;
    }
    const size_t slash = nativePath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
    // An unnamed file in the target's folder, named only once it is whole: a kill at any
    // point leaves nothing behind. Backup files hold password hashes: private to their owner.
    std::string tmp;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, removed again on every failure.
        tmp = MakeTempBeside(nativePath, error);
        if (tmp.empty())
            return false;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        error = "无法创建文件: " + SystemError(nativePath);
        return false;
    }
    bool ok = true;
    for (sqlite3_int64 done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, bytes.get() + done, static_cast<size_t>(size - done));
        ok = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        error = "无法写入文件: " + SystemError(nativePath);
    if (tmp.empty()) {
        // link refuses an existing target, so a file that appeared meanwhile is never replaced.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (ok && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, nativePath.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            ok = false;
            error = "无法创建文件: " + SystemError(nativePath);
        }
        ::close(fd);
        return ok;
    }
    ::close(fd);
    return LinkIntoPlace(tmp, nativePath, ok, "无法创建文件: ", error);
}

bool IsSameFile(const std::string& nativeA, const std::string& nativeB)
{
    struct stat a {}, b {};
    return ::stat(nativeA.c_str(), &a) == 0 && ::stat(nativeB.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace db
