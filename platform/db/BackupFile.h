#pragma once
// Backup files of either engine. A backup read back in brings rows and never code: the
// data goes into a fresh database built from the program's own schema, so no trigger,
// view, index or statement text of the file is carried over or run. Both directions go
// through a private work file on disk (WorkFile), never the whole database in memory. A
// backup appears under its name whole or not at all.

#include "platform/db/Engine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace db {

class WorkFile;

struct SqliteCloser
{
    void operator()(sqlite3* db) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// The delivered schema (resources/schema.sql), UTF-8.
const std::string& SchemaScript();

// A private in-memory database: empty, or built from the schema. Null with error set.
SqliteHandle OpenMemoryDatabase(std::string& error);
SqliteHandle OpenSchemaDatabase(std::string& error);
// The work file as a database to build a copy in: empty, or built from the schema. No
// journal: a copy that fails is thrown away whole.
SqliteHandle OpenWorkDatabase(const WorkFile& file, bool withSchema, std::string& error);

// The tables of a database of the schema, in the schema's order and spelling.
bool ListTables(sqlite3* db, std::vector<std::string>& tables, std::string& error);

// "d1" .. "d64" (either case, no leading zero): the user-defined columns.
bool IsUserColumnName(std::string_view name);
// Adds a user-defined column with the program's declaration for the type code (integer,
// floating number, else text), whatever the source of the code declared.
bool AddUserColumn(sqlite3* db, const std::string& table, const std::string& column, int code, std::string& error);

// For the engines' copies into such a database: a column of the source with its type code.
struct SourceColumn
{
    std::string name; // UTF-8
    int code = 0;
};
// The source's columns to copy into the table: those the schema's table has, and the
// user-defined ones, which are added to it first. Any other column is left behind.
bool PlanColumns(sqlite3* db, const std::string& table, const std::vector<SourceColumn>& source,
                 std::vector<std::string>& copied, std::string& error);
// Inserts the rows next() gives (values in the order of columns) until it says Done.
bool InsertRows(sqlite3* db, const std::string& table, const std::vector<std::string>& columns,
                const std::function<StepResult(std::vector<Value>&)>& next, std::string& error);

// Whether the file is a whole backup: a database of this format whose every page is used
// once (AccountForEveryPage) and whose tables of the schema pass the engine's quick check
// (no expression of the file is computed) and are plain tables. False with a clear text
// when not.
bool CheckBackupFile(const std::string& nativePath, std::string& error);
// The backup's rows into `into`, an empty database of the schema: the schema's tables and
// columns, and the user-defined columns the file's tables hold; the file is checked on the
// way (as CheckBackupFile), once. Progress counts the rows read of the rows there are.
// False with error and why set (NotABackup when the file is not a whole backup).
bool ReadBackupFile(const std::string& nativePath, sqlite3* into, const CopyProgress& progress, std::string& error,
                    CopyFailure& why);
// A restore's first half on either engine: the backup's rows read (as ReadBackupFile) into
// a new work database of the schema held by `work`, with `rows` the rows read. Progress
// counts the reading as the first half of the whole. Null with a "恢复失败" error when not.
SqliteHandle ReadBackupIntoWork(const std::string& nativePath, WorkFile& work, const CopyProgress& progress,
                                long long& rows, std::string& error, CopyFailure& why);

// Before a backup is built: false with error and why set when its name is taken or its
// folder is missing or may not be written.
bool CheckBackupTarget(const std::string& nativePath, std::string& error, CopyFailure& why);
// Gives the finished work file the backup's name, private to its owner and never over an
// existing file: by a link where both lie on one file system, else by a copy that appears
// whole or not at all (see the README on FAT and exFAT sticks).
bool PlaceBackupFile(const WorkFile& work, const std::string& nativePath, std::string& error, CopyFailure& why);
// A backup on either engine: the target checked, a work file made, `fill` writing the copy
// into it (closing what it opened on it), then the copy put in place. False with a
// "备份失败" error and why set when not; nothing is left under the target's name.
using BackupFill = std::function<bool(const WorkFile& work, std::string& error, CopyFailure& why)>;
bool BackupThroughWorkFile(const std::string& nativePath, const BackupFill& fill, std::string& error,
                           CopyFailure& why);
// The failure an engine error of a copy's own database stands for (a full disk, or Other).
CopyFailure FailureOfEngine(sqlite3* db);

// Whether two paths name the same file (both must exist).
bool IsSameFile(const std::string& nativeA, const std::string& nativeB);

} // namespace db
