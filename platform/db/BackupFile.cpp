#include "platform/db/BackupFile.h"

#include "platform/db/Connection.h"
#include "platform/db/PageAccount.h"
#include "platform/db/SqlWords.h"
#include "platform/db/SqliteEngine.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/TypeCodes.h"
#include "platform/db/WorkFile.h"
#include "platform/text/Gbk.h"

#include <QFile>

#include <sqlite3.h>

#include <cctype>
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

// The first column of a one-row statement as text; empty when it gives none, and then
// error says why when the statement failed (a damaged file) rather than found no row.
std::string FirstText(sqlite3* db, const std::string& sql, const std::string& bound, std::string& error)
{
    SqliteStatement st;
    if (!st.Prepare(db, sql, error))
        return {};
    if (!bound.empty())
        sqlite3_bind_text(st.Get(), 1, bound.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st.Get());
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st.Get(), 0);
        return text ? reinterpret_cast<const char*>(text) : std::string();
    }
    if (rc != SQLITE_DONE)
        error = EngineMessage(db);
    return {};
}

// The file opened read-only, every page of it accounted for and the tables the restore
// reads checked. Its schema is not trusted: functions with side effects are refused in it,
// nothing can write through the handle, and none of its expressions is computed: the page
// account walks pages only, the quick check walks each table's pages and rows without the
// index expressions a full integrity check works out for every row, and a table with a
// computed column, which the check would work out, is refused.
// keepGoing, when given, is asked now and then during the long steps; false stops them.
SqliteHandle OpenBackup(const std::string& nativePath, std::vector<std::string>& tables, std::string& error,
                        std::function<bool()>* keepGoing = nullptr)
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
    if (keepGoing) {
        auto ask = [](void* keepGoing) { return (*static_cast<std::function<bool()>*>(keepGoing))() ? 0 : 1; };
        sqlite3_progress_handler(raw, 100000, ask, keepGoing);
    }
    const std::string damaged = "备份文件已损坏: " + text::FromNativePath(nativePath);
    // The structure whole first: the checks of single tables below never see a page that
    // a tree lost, and with it the rows under it.
    std::string damage;
    if (!AccountForEveryPage(raw, nativePath, keepGoing, damage)) {
        error = damaged + " (" + damage + ")";
        return nullptr;
    }
    for (const std::string& table : tables) {
        std::string why;
        const std::string sql =
            FirstText(raw, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE", table, why);
        // A virtual table would read through a module, not the file's own rows.
        if (!why.empty()) {
            error = damaged + " (" + why + ")";
            return nullptr;
        }
        if (sql.empty() || !text::EqualsNoCase(std::string_view(sql).substr(0, 12), "CREATE TABLE")) {
            error = "缺少数据表: " + text::FromUtf8Lenient(table);
            return nullptr;
        }
        if (FirstText(raw, "SELECT count(*) FROM pragma_table_xinfo(?1) WHERE hidden <> 0", table, why) != "0") {
            error = damaged + " (" + text::FromUtf8Lenient(table) + (why.empty() ? ")" : ": " + why + ")");
            return nullptr;
        }
        if (FirstText(raw, "PRAGMA quick_check(" + QuoteIdentifier(table) + ")", {}, why) != "ok") {
            error = damaged;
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

namespace {

// The program's own tables and indexes made in an empty database.
bool ApplySchema(sqlite3* db, std::string& error)
{
    if (!SchemaScript().empty() && sqlite3_exec(db, SchemaScript().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = "程序的数据库结构无法建立: " + EngineMessage(db);
    return false;
}

} // namespace

SqliteHandle OpenSchemaDatabase(std::string& error)
{
    SqliteHandle db = OpenMemoryDatabase(error);
    if (!db || !ApplySchema(db.get(), error))
        return nullptr;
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

bool ReadBackupFile(const std::string& nativePath, sqlite3* into, const CopyProgress& progress, std::string& error,
                    CopyFailure& why)
{
    why = CopyFailure::NotABackup;
    long long done = 0, total = 0;
    bool cancelled = false;
    // The checks of a large file take a while too: the window keeps answering meanwhile.
    std::function<bool()> goOn = [&] {
        cancelled = cancelled || (progress && !progress(done, total));
        return !cancelled;
    };
    std::vector<std::string> tables;
    SqliteHandle file = OpenBackup(nativePath, tables, error, &goOn);
    for (size_t i = 0; file && i < tables.size(); ++i) {
        const std::string count =
            FirstText(file.get(), "SELECT count(*) FROM " + QuoteIdentifier(tables[i]) + " NOT INDEXED", {}, error);
        if (count.empty())
            file.reset();
        else
            total += std::stoll(count);
    }
    if (!file) {
        if (cancelled)
            why = CopyFailure::Cancelled;
        return false;
    }
    if (sqlite3_exec(into, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = EngineMessage(into);
        why = FailureOfEngine(into);
        return false;
    }
    for (const std::string& table : tables) {
        std::vector<SourceColumn> source;
        std::vector<std::string> copied;
        if (!ReadColumns(file.get(), table, source, error))
            return false;
        if (!PlanColumns(into, table, source, copied, error)) {
            why = FailureOfEngine(into);
            return false;
        }
        std::string names;
        for (const std::string& c : copied)
            names += (names.empty() ? "" : ",") + QuoteIdentifier(c);
        // The table's own rows, never an index's copy of them.
        SqliteStatement rows;
        if (!copied.empty()
            && !rows.Prepare(file.get(), "SELECT " + names + " FROM " + QuoteIdentifier(table) + " NOT INDEXED", error))
            return false;
        bool fromFile = false; // whether a failure lies in the file rather than in the copy
        auto next = [&](std::vector<Value>& row) {
            if (++done % 1000 == 0 && !goOn())
                return StepResult::Error;
            const int rc = sqlite3_step(rows.Get());
            if (rc != SQLITE_ROW) {
                fromFile = rc != SQLITE_DONE;
                if (fromFile)
                    error = EngineMessage(file.get());
                return rc == SQLITE_DONE ? StepResult::Done : StepResult::Error;
            }
            row.resize(copied.size());
            for (size_t i = 0; i < copied.size(); ++i)
                ReadSqliteValue(rows.Get(), static_cast<int>(i), row[i]);
            return StepResult::Row;
        };
        if (!InsertRows(into, table, copied, next, error)) {
            why = cancelled ? CopyFailure::Cancelled : fromFile ? CopyFailure::NotABackup : FailureOfEngine(into);
            return false;
        }
        --done; // the step that found the end was no row
    }
    if (progress)
        progress(total, total);
    if (sqlite3_exec(into, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = EngineMessage(into);
        why = FailureOfEngine(into);
        return false;
    }
    why = CopyFailure::None;
    return true;
}

SqliteHandle OpenWorkDatabase(const WorkFile& file, bool withSchema, std::string& error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.Path().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK || sqlite3_exec(raw, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                                        nullptr) != SQLITE_OK) {
        error = EngineMessage(raw);
        return nullptr;
    }
    if (withSchema && !ApplySchema(raw, error))
        return nullptr;
    return db;
}

CopyFailure FailureOfEngine(sqlite3* db)
{
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_FULL:
        return CopyFailure::DiskFull;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return CopyFailure::NotABackup; // a row of the file the schema refuses
    default:
        return CopyFailure::Other;
    }
}

namespace {

CopyFailure FailureOfErrno(int err)
{
    switch (err) {
    case EEXIST:
        return CopyFailure::TargetExists;
    case ENOENT:
    case ENOTDIR:
        return CopyFailure::FolderMissing;
    case EACCES:
    case EPERM:
    case EROFS:
        return CopyFailure::FolderReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return CopyFailure::DiskFull;
    default:
        return CopyFailure::Other;
    }
}

bool FailWithErrno(const char* what, const std::string& nativePath, std::string& error, CopyFailure& why)
{
    why = FailureOfErrno(errno);
    error = what + SystemError(nativePath);
    return false;
}

std::string FolderOf(const std::string& nativePath)
{
    const size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
}

std::string NameOf(const std::string& nativePath)
{
    const size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
}

// On a file system without unnamed files the copy is written under the backup's name
// with this ending and six random characters until it is whole.
constexpr std::string_view kIncomplete = ".incomplete-";
// What such a copy starts with until it is whole, in place of the header's first bytes that
// make a file a database: a copy broken off opens as no database, and the next backup of
// the same name knows it for its own.
constexpr std::string_view kIncompleteMark = "BrindoIncomplete";
constexpr size_t kMagic = 16; // the database header's first bytes
static_assert(kIncompleteMark.size() == kMagic);

// Whether a file of the backup's folder is named as a copy on its way to the backup's name.
bool IsIncompleteCopyOf(std::string_view name, std::string_view backupName)
{
    const size_t random = backupName.size() + kIncomplete.size();
    if (name.size() != random + 6 || name.substr(0, backupName.size()) != backupName
        || name.substr(backupName.size(), kIncomplete.size()) != kIncomplete)
        return false;
    for (char c : name.substr(random))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Whether a copy so named is ours: it starts with the mark, or it is empty, all a kill
// between its creation and its first bytes leaves (and nobody's data).
bool HoldsIncompleteMark(int fd)
{
    char head[kMagic];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    return n == 0 || (n == static_cast<ssize_t>(sizeof head) && std::string_view(head, sizeof head) == kIncompleteMark);
}

// The work file's bytes to fd, with the mark in place of the header's first bytes; those go
// last, once the rest is on disk, so that the copy is without the mark only for the moment
// between them and its name, and then whole.
bool CopyBytes(int from, int to)
{
    std::vector<char> buffer(1 << 20);
    char magic[kMagic] = {};
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return at < static_cast<off_t>(kMagic)
                || (::fsync(to) == 0 && ::pwrite(to, magic, kMagic, 0) == static_cast<ssize_t>(kMagic));
        if (at == 0 && static_cast<size_t>(n) >= kMagic) {
            std::memcpy(magic, buffer.data(), kMagic);
            std::memcpy(buffer.data(), kIncompleteMark.data(), kMagic);
        }
        for (ssize_t put = 0; put < n;) {
            const ssize_t w = ::write(to, buffer.data() + put, static_cast<size_t>(n - put));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                return false;
            }
            put += w;
        }
        at += n;
    }
}

} // namespace

bool CheckBackupTarget(const std::string& nativePath, std::string& error, CopyFailure& why)
{
    struct stat st {};
    if (::lstat(nativePath.c_str(), &st) == 0) {
        errno = EEXIST;
        return FailWithErrno("文件已存在: ", nativePath, error, why);
    }
    const std::string dir = FolderOf(nativePath);
    // The folder's own errno tells a missing folder from one that may not be entered.
    const bool found = ::stat(dir.c_str(), &st) == 0;
    if (found && !S_ISDIR(st.st_mode))
        errno = ENOTDIR;
    if (!found || !S_ISDIR(st.st_mode)) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return FailWithErrno(missing ? "找不到文件夹: " : "无法写入文件夹: ", dir, error, why);
    }
    if (::access(dir.c_str(), W_OK) != 0)
        return FailWithErrno("无法写入文件夹: ", dir, error, why);
    return true;
}

bool PlaceBackupFile(const WorkFile& work, const std::string& nativePath, std::string& error, CopyFailure& why)
{
    // Whole on disk before any name shows it.
    if (::fsync(work.Descriptor()) != 0)
        return FailWithErrno("无法写入文件: ", work.Path(), error, why);
    // On the work file's own file system a second name is all it takes; link refuses an
    // existing name, so a file that appeared meanwhile is never replaced.
    if (::link(work.Path().c_str(), nativePath.c_str()) == 0)
        return true;
    if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return FailWithErrno("无法创建文件: ", nativePath, error, why);
    // Elsewhere a copy, in an unnamed file named only once it is whole: a kill at any point
    // leaves nothing behind. Where the file system has no unnamed files (a FAT or exFAT
    // stick), under a name that says the copy is incomplete, whatever a kill left of a copy
    // to the same name before going first.
    const std::string dir = FolderOf(nativePath);
    std::string named;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // Only what an earlier backup of this name left: the folder is the user's.
        const std::string name = NameOf(nativePath);
        RemoveLeftovers(
            dir, [&name](std::string_view file) { return IsIncompleteCopyOf(file, name); }, HoldsIncompleteMark);
        named = nativePath + std::string(kIncomplete) + "XXXXXX";
        fd = CreateLockedFile(named);
    }
    if (fd < 0)
        return FailWithErrno("无法创建文件: ", nativePath, error, why);
    bool ok = CopyBytes(work.Descriptor(), fd) && ::fsync(fd) == 0;
    if (!ok)
        FailWithErrno("无法写入文件: ", nativePath, error, why);
    if (named.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (ok && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, nativePath.c_str(), AT_SYMLINK_FOLLOW) != 0)
            ok = FailWithErrno("无法创建文件: ", nativePath, error, why);
        ::close(fd);
        return ok;
    }
    // The lock is held until the copy has its name or is gone.
    if (ok && !LinkIntoPlace(named, nativePath, ok, "无法创建文件: ", error)) {
        why = FailureOfErrno(errno);
        ok = false;
    } else if (!ok) {
        ::unlink(named.c_str());
    }
    ::close(fd);
    return ok;
}

bool IsSameFile(const std::string& nativeA, const std::string& nativeB)
{
    struct stat a {}, b {};
    return ::stat(nativeA.c_str(), &a) == 0 && ::stat(nativeB.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

SqliteHandle ReadBackupIntoWork(const std::string& nativePath, WorkFile& work, const CopyProgress& progress,
                                long long& rows, std::string& error, CopyFailure& why)
{
    auto reading = [&](long long done, long long total) {
        rows = total;
        return !progress || progress(done, 2 * total);
    };
    SqliteHandle restored;
    if (!work.Create(error) || !(restored = OpenWorkDatabase(work, true, error))
        || !ReadBackupFile(nativePath, restored.get(), reading, error, why)) {
        error = "恢复失败: " + error;
        return nullptr;
    }
    return restored;
}

bool BackupThroughWorkFile(const std::string& nativePath, const BackupFill& fill, std::string& error,
                           CopyFailure& why)
{
    why = CopyFailure::Other;
    WorkFile work;
    const bool ok = CheckBackupTarget(nativePath, error, why) && work.Create(error) && fill(work, error, why)
        && PlaceBackupFile(work, nativePath, error, why);
    if (!ok)
        error = "备份失败: " + error;
    return ok;
}

} // namespace db
