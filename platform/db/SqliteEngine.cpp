#include "platform/db/SqliteEngine.h"

#include "platform/db/BackupFile.h"
#include "platform/db/WorkFile.h"
#include "platform/db/ColumnValues.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlTokens.h"
#include "platform/db/SqlWords.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/TableBody.h"
#include "platform/text/Gbk.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

// The engine waits this long for another desk's write to finish before giving up.
constexpr int kBusyTimeoutMs = 5000;

std::string PathForMessage(const std::string& nativePath) { return text::FromNativePath(nativePath); }

bool ExecUtf8(sqlite3* db, const char* sql, std::string& error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    // The same words as the handle's last error, described as every engine failure is.
    sqlite3_free(msg);
    error = EngineMessage(db);
    return false;
}

// One column definition inside a CREATE TABLE body, split at its type.
struct ColumnDef
{
    size_t open = 0; // the body's "("
    size_t begin = 0; // offsets in the CREATE text
    size_t typeBegin = 0;
    size_t typeEnd = 0;
    size_t end = 0; // the end of the definition
    bool primaryKey = false; // its constraints hold the word PRIMARY (outside quotes and comments)
    bool collate = false;    // and COLLATE
};

// Finds the definition of the named column in the table's CREATE TABLE text, read as the
// engine reads it (TableBody).
bool FindColumnDef(const std::string& create, const std::string& column, ColumnDef& def)
{
    sql::CreateTable table;
    if (!sql::ReadCreateTable(create, table))
        return false;
    for (const sql::Span& item : table.items) {
        sql::ColumnDefinition c;
        if (sql::IsTableConstraint(create, item) || !sql::ReadColumnDefinition(create, item, c) ||
            LowerAscii(Unquote(create.substr(c.name.begin, c.name.end - c.name.begin))) != LowerAscii(column))
            continue;
        def.open = table.open;
        def.begin = c.name.begin;
        def.typeBegin = c.name.end;
        def.typeEnd = c.constraints.begin;
        def.end = item.end;
        for (size_t i = def.typeEnd; i < def.end;) {
            const sql::Token t = sql::NextToken(create, i);
            def.primaryKey = def.primaryKey || sql::IsWord(create, t, "primary");
            def.collate = def.collate || sql::IsWord(create, t, "collate");
            i = t.end;
        }
        return true;
    }
    return false;
}

bool StartsWithWord(std::string_view utf8, std::string_view word)
{
    size_t b = utf8.find_first_not_of(" \t\r\n(");
    if (b == std::string_view::npos || utf8.size() - b < word.size())
        return false;
    return text::EqualsNoCase(utf8.substr(b, word.size()), word) &&
           (utf8.size() - b == word.size() || !std::isalnum(static_cast<unsigned char>(utf8[b + word.size()])));
}

class SqliteQuery : public EngineStatement
{
public:
    explicit SqliteQuery(sqlite3* db) : m_pDb(db) {}

    bool Prepare(const std::string& utf8, std::string& error) { return m_stmt.Prepare(m_pDb, utf8, error); }

    int ParameterCount() const override { return sqlite3_bind_parameter_count(m_stmt.Get()); }
    void Bind(int pos, const Value& value) override { BindSqliteValue(m_stmt.Get(), pos, value); }
    void ClearBindings() override { sqlite3_clear_bindings(m_stmt.Get()); }

    StepResult Step(std::string& error) override
    {
        if (!m_bRunning) {
            m_bRunning = true;
            m_nBefore = sqlite3_total_changes64(m_pDb);
        }
        int rc = sqlite3_step(m_stmt.Get());
        if (rc == SQLITE_ROW)
            return StepResult::Row;
        m_nChanges = sqlite3_total_changes64(m_pDb) - m_nBefore;
        if (rc == SQLITE_DONE)
            return StepResult::Done;
        error = EngineMessage(m_pDb);
        return StepResult::Error;
    }

    StepResult SkipRows(long long n, long long* moved, std::string& error) override
    {
        *moved = 0;
        for (; *moved < n; ++*moved) {
            StepResult r = Step(error);
            if (r != StepResult::Row)
                return r;
        }
        return StepResult::Row;
    }

    void ReadRow(std::vector<Value>& row) const override
    {
        int n = sqlite3_column_count(m_stmt.Get());
        row.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            ReadSqliteValue(m_stmt.Get(), i, row[static_cast<size_t>(i)]);
    }

    void ReadValue(int col, Value& v) const override { ReadSqliteValue(m_stmt.Get(), col, v); }

    bool PeekText(int col, std::string_view& utf8) const override
    {
        sqlite3_value* value = sqlite3_column_value(m_stmt.Get(), col);
        if (sqlite3_value_type(value) != SQLITE_TEXT)
            return false;
        const unsigned char* p = sqlite3_value_text(value);
        utf8 = std::string_view(p ? reinterpret_cast<const char*>(p) : "", static_cast<size_t>(sqlite3_value_bytes(value)));
        return true;
    }

    void Reset() override
    {
        sqlite3_reset(m_stmt.Get());
        m_bRunning = false;
    }

    int ColumnCount() const override { return sqlite3_column_count(m_stmt.Get()); }

    ResultColumn Column(int i) const override
    {
        sqlite3_stmt* st = m_stmt.Get();
        ResultColumn c;
        const char* name = sqlite3_column_name(st, i);
        c.name = name ? name : "";
        const char* table = sqlite3_column_table_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        const char* dbName = sqlite3_column_database_name(st, i);
        if (table && origin && dbName && std::string_view(dbName) == "main") {
            c.table = table;
            c.origin = origin;
        }
        const char* decl = sqlite3_column_decltype(st, i);
        c.declaredCode = decl ? TypeCodeFromDeclared(decl) : 0;
        c.textLength = decl ? DeclaredTextLength(decl) : 0;
        return c;
    }

    bool IsQuery() const override
    {
        const char* sql = sqlite3_sql(m_stmt.Get());
        return sqlite3_stmt_readonly(m_stmt.Get()) && sql && (StartsWithWord(sql, "select") || StartsWithWord(sql, "with"));
    }

    std::string Sql() const override
    {
        const char* sql = sqlite3_sql(m_stmt.Get());
        return sql ? sql : "";
    }

    long long Changes() const override { return m_nChanges; }

private:
    sqlite3* m_pDb;
    SqliteStatement m_stmt;
    bool m_bRunning = false;
    sqlite3_int64 m_nBefore = 0;
    long long m_nChanges = 0;
};

class SqliteEngine : public Engine
{
public:
    explicit SqliteEngine(sqlite3* db) : m_pDb(db) {}
    ~SqliteEngine() override { Close(); }

    void Close() override
    {
        // Statements a record set still holds keep the engine handle alive until they go;
        // close_v2 defers the close until then instead of failing.
        if (m_pDb)
            sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
    }

    std::unique_ptr<EngineStatement> Prepare(const std::string& utf8, std::string& error) override
    {
        auto q = std::make_unique<SqliteQuery>(m_pDb);
        if (!q->Prepare(utf8, error))
            return nullptr;
        return q;
    }

    bool Execute(const std::string& utf8, long long* affected, std::string& error) override
    {
        auto q = Prepare(utf8, error);
        if (!q)
            return false;
        if (q->Step(error) == StepResult::Error)
            return false;
        if (affected)
            *affected = q->Changes();
        return true;
    }

    bool AddColumn(const std::string& table, const std::string& column, const std::string& declared,
                   const std::string& constraints, std::string& error) override
    {
        // Text compared without regard to case, and numbers only in a number column, as in
        // every column of the schema.
        std::string sql = "ALTER TABLE " + table + " ADD COLUMN " + column + " " + declared + constraints;
        int code = TypeCodeFromDeclared(declared);
        std::string lower = LowerAscii(declared + constraints);
        if (IsTextCode(code) && lower.find("collate") == std::string::npos)
            sql += " COLLATE NOCASE";
        else if (lower.find("check") == std::string::npos)
            sql += NumberCheck(Unquote(column), code);
        return Execute(sql, nullptr, error);
    }

    bool AlterColumn(const std::string& table, const std::string& column, const std::string& type,
                     std::string& error) override;

    // IMMEDIATE takes the write lock now, so the busy wait happens here and never as a
    // deadlock halfway through the writes.
    bool Begin(std::string& error) override { return ExecUtf8(m_pDb, "BEGIN IMMEDIATE", error); }
    bool Commit(std::string& error) override { return ExecUtf8(m_pDb, "COMMIT", error); }
    bool Rollback(std::string& error) override { return ExecUtf8(m_pDb, "ROLLBACK", error); }
    bool Savepoint(const std::string& name, std::string& error) override
    {
        return ExecUtf8(m_pDb, ("SAVEPOINT " + name).c_str(), error);
    }
    bool Release(const std::string& name, std::string& error) override
    {
        return ExecUtf8(m_pDb, ("RELEASE " + name).c_str(), error);
    }
    bool RollbackTo(const std::string& name, std::string& error) override
    {
        return ExecUtf8(m_pDb, ("ROLLBACK TO " + name).c_str(), error);
    }
    bool InTransaction() const override { return m_pDb && !sqlite3_get_autocommit(m_pDb); }
    // The transactions take the write lock when they begin (IMMEDIATE), which already holds
    // every table and row against other desks.
    bool LockTableForKeys(const std::string&, std::string&) override { return true; }
    void SetStatementTimeout(int) override {} // nothing in the file's own SQL can sleep
    // BEGIN IMMEDIATE already holds the whole file against other writers.
    bool LockRow(const std::string&, const std::string&, const Value&, std::string&) override { return true; }
    void SetBusyTimeout(int ms) override
    {
        if (m_pDb)
            sqlite3_busy_timeout(m_pDb, ms);
    }

    bool Insert(EngineStatement& insert, long long& key, std::string& error) override
    {
        if (insert.Step(error) == StepResult::Error)
            return false;
        key = sqlite3_last_insert_rowid(m_pDb);
        return true;
    }
    const char* RowKeyColumn() const override { return "rowid"; }
    std::string InsertSuffix() const override { return {}; }

    bool BackupTo(const std::string& nativePath, std::string& error, CopyFailure& why) override;
    bool RestoreFrom(const std::string& nativePath, const CopyProgress& progress, std::string& error,
                     CopyFailure& why) override;
    std::string UnindexedTable(const std::string& table) const override { return table + " NOT INDEXED"; }
    // Such a subquery runs as a co-routine that hands on its rows as it reads them.
    bool KeepsSubqueryOrder() const override { return true; }
    std::string IndexCatalogQuery() const override
    {
        return "SELECT lower(t.name), lower(i.name), (SELECT group_concat(lower(c.name), ',') FROM "
               "(SELECT name FROM pragma_index_info(i.name) ORDER BY seqno) AS c) "
               "FROM sqlite_master AS t LEFT JOIN sqlite_master AS i ON i.type = 'index' AND i.tbl_name = t.name "
               "WHERE t.type = 'table'";
    }

private:
    sqlite3* m_pDb;
};

} // namespace

// The schema's rule for a number column: the stored value's class must be a number (or
// NULL), so text the column's affinity could not convert, even '', is refused. Empty for
// other columns.
std::string NumberCheck(const std::string& utf8Column, int code)
{
    const char* classes = IsIntegerCode(code) ? "'integer','null'" : IsRealCode(code) ? "'integer','real','null'" : nullptr;
    if (!classes)
        return {};
    return " CHECK (typeof(" + QuoteIdentifier(utf8Column) + ") IN (" + classes + "))";
}

Value ReadSqliteValue(sqlite3_stmt* st, int col)
{
    Value v;
    ReadSqliteValue(st, col, v);
    return v;
}

void ReadSqliteValue(sqlite3_stmt* st, int col, Value& v)
{
    // One call into the statement, then the value's own accessors: the column calls each
    // check the statement and its error state again, three times per cell. (Reading the
    // value so is safe while one thread uses the connection, as every connection here is.)
    sqlite3_value* value = sqlite3_column_value(st, col);
    v.cls = sqlite3_value_type(value);
    v.i = 0;
    v.d = 0;
    switch (v.cls) {
    case SQLITE_INTEGER:
        v.i = sqlite3_value_int64(value);
        v.bytes.clear();
        break;
    case SQLITE_FLOAT:
        v.d = sqlite3_value_double(value);
        v.bytes.clear();
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The bytes' length after the pointer: the pointer call may convert the value.
        const void* p = v.cls == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
        v.bytes.assign(static_cast<const char*>(p ? p : ""), static_cast<size_t>(sqlite3_value_bytes(value)));
        break;
    }
    default:
        v.bytes.clear();
        break;
    }
}

void BindSqliteValue(sqlite3_stmt* st, int pos, const Value& v)
{
    switch (v.cls) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(st, pos, v.i);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(st, pos, v.d);
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(st, pos, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(st, pos, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(st, pos);
    }
}

std::string MakeTempBeside(const std::string& nativePath, std::string& error)
{
    std::string tmpl = nativePath + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        error = "无法创建文件: " + PathForMessage(nativePath) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
        return {};
    }
    // Database files hold the login table and every customer: private to their owner,
    // whatever the umask.
    fchmod(fd, 0600);
    ::close(fd);
    return std::string(buf.data());
}

namespace {

// Gives the whole file tmp the name target, never over an existing file: a hard link, which
// refuses an existing name; where the file system has no links (a FAT or exFAT stick), a
// rename that refuses one; where it offers neither (exFAT through FUSE), a rename once the
// name is seen free.
bool PlaceWithoutReplacing(const std::string& tmp, const std::string& target)
{
    if (::link(tmp.c_str(), target.c_str()) == 0)
        return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(tmp.c_str(), target.c_str()) == 0;
}

} // namespace

bool LinkIntoPlace(const std::string& tmp, const std::string& nativePath, bool ok, const char* failure,
                   std::string& error)
{
    int why = 0;
    if (ok && !PlaceWithoutReplacing(tmp, nativePath)) {
        ok = false;
        why = errno;
        error = failure + PathForMessage(nativePath) + " (" + text::FromUtf8Lenient(std::strerror(why)) + ")";
    }
    ::unlink(tmp.c_str());
    errno = why; // the caller may tell a taken name from a full disk
    return ok;
}

std::shared_ptr<Engine> OpenSqliteEngine(const std::string& path, std::string& error)
{
    if (!CheckDatabaseFile(path, error))
        return nullptr;
    sqlite3* db = nullptr;
    // Read-write without create: a missing file must fail, never become an empty database.
    // Without the library's per-call mutex: a connection is used by one thread at a time
    // (the program's windows; the only other thread, a statement's time-out watch, works
    // on server links alone), and the lock around every column read costs a list page
    // about a tenth of its time.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = "无法打开数据库文件 " + PathForMessage(path) + ": " + EngineMessage(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::string why;
    // Reading the schema proves the header. The journal mode keeps one file per database,
    // so that copying the file is a whole backup; it is set only on a database of this
    // program's (one with the login table): another program's file is not changed.
    bool ours = false;
    SqliteStatement login;
    if (login.Prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'UserData' COLLATE NOCASE", why)) {
        const int rc = sqlite3_step(login.Get());
        ours = rc == SQLITE_ROW;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            why = EngineMessage(db);
        else
            why.clear();
        login.Finalize();
    }
    if (!why.empty() || (ours && !ExecUtf8(db, "PRAGMA journal_mode=DELETE", why))) {
        error = "无法打开数据库文件 " + PathForMessage(path) + ": " + why;
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_shared<SqliteEngine>(db);
}

bool SqliteEngine::AlterColumn(const std::string& table, const std::string& column, const std::string& type,
                               std::string& error)
{
    SqliteStatement st;
    if (!st.Prepare(m_pDb, "SELECT sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", error))
        return false;
    sqlite3_bind_text(st.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st.Get()) != SQLITE_ROW) {
        error = "找不到表 " + text::FromUtf8Lenient(table) + "。";
        return false;
    }
    std::string create = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0));
    st.Finalize();

    ColumnDef def;
    if (!FindColumnDef(create, column, def)) {
        error = "表 " + text::FromUtf8Lenient(table) + " 中没有列 " + text::FromUtf8Lenient(column) + "。";
        return false;
    }
    if (def.primaryKey) {
        error = "不能更改键列 " + text::FromUtf8Lenient(column) + " 的类型。";
        return false;
    }
    int code = TypeCodeFromDeclared(type);
    std::string newType = " " + type;
    if (IsTextCode(code) && !def.collate)
        newType += " COLLATE NOCASE";
    newType += NumberCheck(column, code) + " ";
    // The old type's number check goes with the old type.
    std::string constraints = sql::DropNumberChecks(create.substr(def.typeEnd, def.end - def.typeEnd));
    const std::string tmpName = table + "__rebuild";
    const size_t open = def.open;
    std::string newCreate = "CREATE TABLE " + QuoteIdentifier(tmpName) + " " +
                            create.substr(open, def.typeBegin - open) + newType + constraints +
                            create.substr(def.end);

    // Column names in table order, and whether the rowid has a name of its own.
    std::vector<std::string> names;
    bool rowidAlias = false;
    if (!st.Prepare(m_pDb, "PRAGMA table_info(" + QuoteIdentifier(table) + ")", error))
        return false;
    int pkCount = 0;
    std::string pkType;
    while (sqlite3_step(st.Get()) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 1)));
        if (sqlite3_column_int(st.Get(), 5) > 0) {
            ++pkCount;
            const unsigned char* t = sqlite3_column_text(st.Get(), 2);
            pkType = LowerAscii(t ? reinterpret_cast<const char*>(t) : "");
        }
    }
    st.Finalize();
    rowidAlias = pkCount == 1 && pkType == "integer";

    // Every value is converted before anything changes, so a refusal leaves the table as it was.
    std::vector<std::pair<sqlite3_int64, Value>> values;
    if (!st.Prepare(m_pDb, "SELECT rowid, " + QuoteIdentifier(column) + " FROM " + QuoteIdentifier(table), error))
        return false;
    int rc;
    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        Value v = ReadSqliteValue(st.Get(), 1);
        const Value stored = v;
        if (!ConvertForColumn(v, code)) {
            error = ValueNotConvertible(text::FromUtf8Lenient(column), DescribeStoredValue(stored), type);
            return false;
        }
        values.emplace_back(sqlite3_column_int64(st.Get(), 0), std::move(v));
    }
    if (rc != SQLITE_DONE) {
        error = EngineMessage(m_pDb);
        return false;
    }
    st.Finalize();

    std::vector<std::string> extras; // indexes and triggers, recreated after the rename
    if (!st.Prepare(m_pDb,
                    "SELECT sql FROM sqlite_master WHERE type IN ('index','trigger') AND tbl_name=? COLLATE NOCASE "
                    "AND sql IS NOT NULL",
                    error))
        return false;
    sqlite3_bind_text(st.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st.Get()) == SQLITE_ROW)
        extras.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0)));
    st.Finalize();

    // The retyped column is copied as NULL and then given its converted values, so the new
    // type's number check never sees an unconverted value.
    std::string cols, sources;
    for (size_t i = 0; i < names.size(); ++i) {
        cols += (i ? "," : "") + QuoteIdentifier(names[i]);
        sources += (i ? "," : "") + (LowerAscii(names[i]) == LowerAscii(column) ? std::string("NULL") : QuoteIdentifier(names[i]));
    }
    std::string copyCols = rowidAlias ? cols : "rowid," + cols;
    std::string copySources = rowidAlias ? sources : "rowid," + sources;

    std::string why;
    if (!ExecUtf8(m_pDb, "SAVEPOINT brindo_alter", error))
        return false;
    auto fail = [&](const std::string& why) {
        error = why;
        std::string ignored;
        ExecUtf8(m_pDb, "ROLLBACK TO brindo_alter", ignored);
        ExecUtf8(m_pDb, "RELEASE brindo_alter", ignored);
        return false;
    };
    if (!ExecUtf8(m_pDb, newCreate.c_str(), why))
        return fail(why);
    std::string copy = "INSERT INTO " + QuoteIdentifier(tmpName) + "(" + copyCols + ") SELECT " + copySources +
                       " FROM " + QuoteIdentifier(table);
    if (!ExecUtf8(m_pDb, copy.c_str(), why))
        return fail(why);
    if (!st.Prepare(m_pDb, "UPDATE " + QuoteIdentifier(tmpName) + " SET " + QuoteIdentifier(column) + "=? WHERE rowid=?",
                    why))
        return fail(why);
    for (const auto& [rowid, v] : values) {
        sqlite3_reset(st.Get());
        BindSqliteValue(st.Get(), 1, v);
        sqlite3_bind_int64(st.Get(), 2, rowid);
        if (sqlite3_step(st.Get()) != SQLITE_DONE)
            return fail(EngineMessage(m_pDb));
    }
    st.Finalize();
    std::string drop = "DROP TABLE " + QuoteIdentifier(table);
    std::string rename = "ALTER TABLE " + QuoteIdentifier(tmpName) + " RENAME TO " + QuoteIdentifier(table);
    if (!ExecUtf8(m_pDb, drop.c_str(), error) || !ExecUtf8(m_pDb, rename.c_str(), why))
        return fail(why);
    for (const std::string& sql : extras)
        if (!ExecUtf8(m_pDb, sql.c_str(), why))
            return fail(why);
    if (!ExecUtf8(m_pDb, "RELEASE brindo_alter", why))
        return fail(why);
    return true;
}

bool SqliteEngine::BackupTo(const std::string& native, std::string& error, CopyFailure& why)
{
    // A consistent copy taken into a private work file, then put in place whole.
    auto fill = [this](const WorkFile& work, std::string& failed, CopyFailure& failure) {
        SqliteHandle copy = OpenWorkDatabase(work, false, failed);
        if (!copy)
            return false;
        // The online backup holds the source's read lock from first to last page, so other
        // desks' writes wait and the copy is one moment's database; the work file's page
        // cache keeps memory small whatever the size.
        sqlite3_backup* b = sqlite3_backup_init(copy.get(), "main", m_pDb, "main");
        const bool done = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        sqlite3_backup_finish(b);
        if (!done) {
            failed = EngineMessage(copy.get());
            failure = FailureOfEngine(copy.get());
        }
        return done;
    };
    return BackupThroughWorkFile(native, fill, error, why);
}

bool SqliteEngine::RestoreFrom(const std::string& native, const CopyProgress& progress, std::string& error,
                               CopyFailure& why)
{
    why = CopyFailure::Other;
    const char* live = sqlite3_db_filename(m_pDb, "main");
    if (live && IsSameFile(native, live)) {
        error = "不能从正在使用的数据库恢复。";
        return false;
    }
    if (!sqlite3_get_autocommit(m_pDb)) {
        error = "事务进行中，不能恢复数据库。";
        return false;
    }
    // The new database is built in a private work file from the program's schema; the live
    // file changes only in the last step, one transaction of the engine, so a kill or a
    // failure leaves it whole, and the other desks, which keep the same file open, see the
    // restored data. Reading is the first half of the progress, moving in the second.
    WorkFile work;
    long long rows = 0;
    const SqliteHandle restored = ReadBackupIntoWork(native, work, progress, rows, error, why);
    if (!restored)
        return false;
    sqlite3_backup* b = sqlite3_backup_init(m_pDb, "main", restored.get(), "main");
    int rc = b ? SQLITE_OK : SQLITE_ERROR;
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(b, 1024);
        const long long pages = sqlite3_backup_pagecount(b);
        const long long moved = pages - sqlite3_backup_remaining(b);
        if (rc == SQLITE_OK && progress && !progress(rows + (pages > 0 ? rows * moved / pages : 0), 2 * rows)) {
            why = CopyFailure::Cancelled;
            rc = SQLITE_ABORT;
        }
    }
    // Before the last step the engine takes back whatever it wrote.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        if (why != CopyFailure::Cancelled)
            why = FailureOfEngine(m_pDb) == CopyFailure::DiskFull ? CopyFailure::DiskFull : CopyFailure::Other;
        error = "恢复失败: " + (why == CopyFailure::Cancelled ? std::string("已取消") : EngineMessage(m_pDb));
        return false;
    }
    why = CopyFailure::None;
    return true;
}

bool CheckDatabaseFile(const std::string& nativePath, std::string& error)
{
    struct stat stbuf;
    if (::stat(nativePath.c_str(), &stbuf) != 0) {
        error = "找不到数据库文件: " + PathForMessage(nativePath);
        return false;
    }
    if (!S_ISREG(stbuf.st_mode)) {
        error = "不是数据库文件: " + PathForMessage(nativePath);
        return false;
    }
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "无法读取数据库文件: " + PathForMessage(nativePath) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
        return false;
    }
    char header[32] = {};
    ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    if (got >= 19 && (std::memcmp(header + 4, "Standard Jet DB", 15) == 0 || std::memcmp(header + 4, "Standard ACE DB", 15) == 0)) {
        error = "这是 Access 数据库文件: " + PathForMessage(nativePath) + "。本版本只能打开它自己格式的数据库文件。";
        return false;
    }
    if (got < 16 || std::memcmp(header, "SQLite format 3", 16) != 0) {
        error = "不是数据库文件: " + PathForMessage(nativePath);
        return false;
    }
    return true;
}

bool CreateDatabaseFile(const std::string& nativePath, const std::string& utf8Script, std::string& error)
{
    struct stat stbuf;
    if (::lstat(nativePath.c_str(), &stbuf) == 0) {
        error = "文件已存在: " + PathForMessage(nativePath);
        return false;
    }
    std::string tmp = MakeTempBeside(nativePath, error);
    if (tmp.empty())
        return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (!ok)
        error = EngineMessage(db);
    ok = ok && ExecUtf8(db, "PRAGMA journal_mode=DELETE", error) && ExecUtf8(db, "BEGIN", error) &&
         ExecUtf8(db, utf8Script.c_str(), error) && ExecUtf8(db, "COMMIT", error);
    sqlite3_close(db);
    return LinkIntoPlace(tmp, nativePath, ok, "无法创建文件: ", error);
}

} // namespace db
