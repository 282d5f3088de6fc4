#pragma once
// The seam between the connection model (Connection, Recordset, Command) and one database
// engine. Inside platform/db only. Texts here are UTF-8; the model converts to and from
// GBK at its own boundary.

#include "platform/db/CopyFailure.h"
#include "platform/db/TypeCodes.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// One value as the engine holds it.
struct Value
{
    int cls = ClassNull;
    long long i = 0;
    double d = 0;
    std::string bytes; // UTF-8 text or blob bytes
};

// What a result column is and where it comes from.
struct ResultColumn
{
    std::string name; // UTF-8, as the program and the schema spell it
    std::string table; // the engine's name of the source table; empty for an expression
    std::string origin; // the engine's name of the source column
    int declaredCode = 0; // 0 when the column has no declared type
    int textLength = 0; // DeclaredTextLength of the declaration
};

// Double quotes around an identifier for SQL the layer writes itself.
inline std::string QuoteIdentifier(const std::string& utf8Name)
{
    std::string out = "\"";
    for (char c : utf8Name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

enum class StepResult { Row, Done, Error };

// One prepared statement: run with bound values, or read row by row.
class EngineStatement
{
public:
    virtual ~EngineStatement() = default;

    virtual int ParameterCount() const = 0;
    // Positions count from 1; values stay bound until ClearBindings.
    virtual void Bind(int pos, const Value& value) = 0;
    virtual void ClearBindings() = 0;

    // Runs the statement (on the first call) and moves to its next row.
    virtual StepResult Step(std::string& error) = 0;
    // Moves up to n rows on without reading them; *moved gets how many there were.
    virtual StepResult SkipRows(long long n, long long* moved, std::string& error) = 0;
    virtual void ReadRow(std::vector<Value>& row) const = 0;
    // One column of the current row into v, reusing v's buffer (a page read into the same
    // values again allocates nothing).
    virtual void ReadValue(int col, Value& v) const = 0;
    // The column's text, when the current row holds text there, without a copy (UTF-8,
    // valid until the next Step or Reset); false for any other value, except a server's
    // integers, which come as the plain decimal text the program writes for them.
    virtual bool PeekText(int col, std::string_view& utf8) const = 0;
    // Ends the run so the statement can run again with new values.
    virtual void Reset() = 0;
    // Its runs yield a few rows (a list page under LIMIT) and its text is the program's own,
    // never text from stored data: an engine that reads rows in batches may take them all
    // in one go, as one statement.
    virtual void SetBounded() {}
    // Its values only say where its rows start (a page after the rows shown): one plan
    // serves them all, where a server would otherwise plan it again at each run.
    virtual void SetOnePlan() {}

    virtual int ColumnCount() const = 0;
    virtual ResultColumn Column(int index) const = 0;
    // One statement that reads and never writes, written as a query.
    virtual bool IsQuery() const = 0;
    virtual std::string Sql() const = 0;
    // Rows the last run changed.
    virtual long long Changes() const = 0;
};

class Engine
{
public:
    virtual ~Engine() = default;

    virtual void Close() = 0;
    // Prepares exactly one statement: a second one after it is refused, so a value pasted
    // into SQL can never start another statement.
    virtual std::unique_ptr<EngineStatement> Prepare(const std::string& utf8, std::string& error) = 0;
    // One statement written by the program (DDL translated where the engine spells it
    // differently); *affected gets the rows it changed.
    virtual bool Execute(const std::string& utf8, long long* affected, std::string& error) = 0;
    virtual bool AddColumn(const std::string& table, const std::string& column, const std::string& declared,
                           const std::string& constraints, std::string& error) = 0;
    // Changes a column's type, converting every value; refuses (changing nothing) when a
    // non-empty value does not convert.
    virtual bool AlterColumn(const std::string& table, const std::string& column, const std::string& type,
                             std::string& error) = 0;

    virtual bool Begin(std::string& error) = 0;
    virtual bool Commit(std::string& error) = 0;
    virtual bool Rollback(std::string& error) = 0;
    virtual bool Savepoint(const std::string& name, std::string& error) = 0;
    virtual bool Release(const std::string& name, std::string& error) = 0;
    virtual bool RollbackTo(const std::string& name, std::string& error) = 0;
    virtual bool InTransaction() const = 0;
    virtual bool LockTableForKeys(const std::string& table, std::string& error) = 0;
    // Holds the row whose key column has the value against other writers until the
    // transaction ends.
    virtual bool LockRow(const std::string& table, const std::string& column, const Value& key, std::string& error) = 0;
    virtual void SetBusyTimeout(int ms) = 0;
    // How long one statement may run before the engine cancels it; 0: no limit of its own.
    virtual void SetStatementTimeout(int ms) = 0;

    // An INSERT built by the model: run it and give the new row's key, then the column
    // that finds the row again by that key.
    virtual bool Insert(EngineStatement& insert, long long& key, std::string& error) = 0;
    virtual const char* RowKeyColumn() const = 0;
    // Text appended to an INSERT so Insert can read the key back.
    virtual std::string InsertSuffix() const = 0;

    // Rows appended to the named columns of a table in one statement (the server's COPY),
    // all of them or none; false with *error when any is refused. Only where CanCopyRows.
    virtual bool CanCopyRows() const { return false; }
    virtual bool CopyRows(const std::string& /*table*/, const std::vector<std::string>& /*columns*/,
                          std::span<const std::vector<Value>> /*rows*/, std::string& error)
    {
        error = "此数据库不支持成批写入。";
        return false;
    }

    virtual bool BackupTo(const std::string& nativePath, std::string& error, CopyFailure& why) = 0;
    virtual bool RestoreFrom(const std::string& nativePath, const CopyProgress& progress, std::string& error,
                             CopyFailure& why) = 0;

    // The table named so that the engine reads it without any index: a contains search
    // filters every row anyway, and an index chosen for a range beside it would read the
    // rows in its order, one table lookup each.
    virtual std::string UnindexedTable(const std::string& table) const { return table; }
    // Whether a subquery in FROM that ends with ORDER BY and LIMIT gives its rows to the
    // query around it in that order, so that this query stops reading at its own LIMIT
    // without an ORDER BY of its own (which the file engine would sort, reading all).
    virtual bool KeepsSubqueryOrder() const { return false; }

    // A query of the engine's catalogue: a row for every table of the database and index on
    // it (table, index or NULL, the index's columns joined by ","), names in lower case.
    virtual std::string IndexCatalogQuery() const = 0;
};

} // namespace db
