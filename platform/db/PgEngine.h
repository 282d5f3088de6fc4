#pragma once
// The server engine: one database on a PostgreSQL server, through libpq.
//
// Rows are read through cursors (DECLARE ... NO SCROLL CURSOR WITH HOLD, FETCH in
// batches, MOVE to pass over rows): every record set has its own cursor, so record sets
// nest on one connection as they do on the embedded engine (libpq's single-row mode
// would hold the connection until one result is read to its end). WITH HOLD keeps a
// cursor readable after the transaction it was opened in commits, as an embedded
// statement is.
//
// Inside a transaction every statement runs under a savepoint of its own, so a failed
// statement is undone alone and the transaction stays usable, as on the embedded engine
// (an import goes on after a refused row).

#include "platform/db/Engine.h"
#include "platform/db/ServerLinkEvents.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db {

struct ConnectionTarget;

// Connects to the database the target names. Null with *error set (a clear text that
// never holds the password) when the server cannot be reached or refuses the login.
std::shared_ptr<Engine> OpenPgEngine(const ConnectionTarget& target, std::string& error);

// Creates the target's database from the delivered script (see CreateServerDatabase).
bool CreatePgDatabase(const ConnectionTarget& target, const std::string& utf8Script, std::string& error);

struct PgResultDeleter
{
    void operator()(PGresult* r) const;
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// One parameter as the server receives it: text (the server infers the type from where
// it stands, so a text value meant for a number column is parsed there and refused when
// it is no number), or binary for blobs.
struct PgParam
{
    bool isNull = true;
    bool binary = false;
    std::string text;
};
PgParam ToParam(const Value& value);

// A value of a result in the text form the server sends, by the column's server type, into
// v (its buffer reused).
void ReadPgCell(const PGresult* result, int row, int col, unsigned int type, Value& v);
// Whether values of a server type are, as sent, the text the program shows for them.
bool PgTypeReadsAsText(unsigned int type);
// A value of such a column without a copy; false for NULL.
bool PeekPgText(const PGresult* result, int row, int col, std::string_view& utf8);
bool PgResultOk(const PGresult* result);

// What the catalog says about one column of a table.
struct PgColumnInfo
{
    std::string attname; // the server's name
    std::string name; // as the DDL wrote it
    std::string declared; // the declared type as written, or the server's type
    int code = 0;
    unsigned int type = 0; // the server's type, to notice a change by another desk
};

struct PgTableInfo
{
    std::string relname;
    std::map<int, PgColumnInfo> columns; // by attribute number
};

class PgEngine : public Engine, public std::enable_shared_from_this<PgEngine>
{
public:
    explicit PgEngine(PGconn* conn) : m_pConn(conn) {}
    ~PgEngine() override;

    void Close() override;
    std::unique_ptr<EngineStatement> Prepare(const std::string& utf8, std::string& error) override;
    bool Execute(const std::string& utf8, long long* affected, std::string& error) override;
    bool AddColumn(const std::string& table, const std::string& column, const std::string& declared,
                   const std::string& constraints, std::string& error) override;
    bool AlterColumn(const std::string& table, const std::string& column, const std::string& type,
                     std::string& error) override;

    bool Begin(std::string& error) override;
    bool Commit(std::string& error) override;
    bool Rollback(std::string& error) override;
    bool Savepoint(const std::string& name, std::string& error) override;
    bool Release(const std::string& name, std::string& error) override;
    bool RollbackTo(const std::string& name, std::string& error) override;
    bool InTransaction() const override;
    bool LockTableForKeys(const std::string& table, std::string& error) override;
    bool LockRow(const std::string& table, const std::string& column, const Value& key, std::string& error) override;
    void SetBusyTimeout(int ms) override;
    void SetStatementTimeout(int ms) override;

    bool Insert(EngineStatement& insert, long long& key, std::string& error) override;
    const char* RowKeyColumn() const override { return "keyid"; }
    std::string InsertSuffix() const override { return " RETURNING keyid"; }
    bool CanCopyRows() const override { return true; }
    bool CopyRows(const std::string& table, const std::vector<std::string>& columns,
                  std::span<const std::vector<Value>> rows, std::string& error) override;

    bool BackupTo(const std::string& nativePath, std::string& error, CopyFailure& why) override;
    bool RestoreFrom(const std::string& nativePath, const CopyProgress& progress, std::string& error,
                     CopyFailure& why) override;
    std::string IndexCatalogQuery() const override
    {
        // A column whose NULLs are not placed as pg::IndexNullsFirst places them is named
        // with a mark, so an index made before is made again.
        return "SELECT lower(t.relname), lower(i.relname), (SELECT string_agg(lower(a.attname) || "
               "CASE WHEN (k.opt & 2 = 0) = (lower(a.attname) = 'keyid') THEN '' ELSE ' (nulls)' END, ',' ORDER BY k.o) "
               "FROM unnest(x.indkey::int2[], x.indoption::int2[]) WITH ORDINALITY AS k(n, opt, o) "
               "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.n) "
               "FROM pg_class t LEFT JOIN pg_index x ON x.indrelid = t.oid LEFT JOIN pg_class i ON i.oid = x.indexrelid "
               "WHERE t.relkind IN ('r', 'p') AND t.relnamespace = current_schema()::regnamespace";
    }

    // What a statement may have done when the link breaks after it was sent (see
    // PgLink.cpp): a read, or a statement of the layer's own that changes nothing stored
    // outside a transaction, is sent again on a new link; a write, or the COMMIT of a
    // transaction, may have been carried out, so it is reported as of unknown outcome and
    // never sent twice.
    enum class Kind { Read, Write, Commit };

    // For the engine's statements and helpers.
    PGconn* Conn() const { return m_pConn; }
    // Runs one statement; inside a transaction under a savepoint of its own (see above).
    PgResult Run(const std::string& sql, const std::vector<PgParam>& params, std::string& error, bool guard = true,
                 Kind kind = Kind::Read);
    PgResult RunPrepared(const std::string& name, const std::vector<PgParam>& params, std::string& error, Kind kind);
    // A prepared query of the program's own (a list page) and its whole result in one round
    // trip. `onePlan`: run on the plan the server made without the values (see
    // EngineStatement::SetOnePlan).
    PgResult ReadPrepared(const std::string& name, const std::vector<PgParam>& params, std::string& error,
                          bool onePlan = false);
    // Runs a statement of the layer's own, unguarded; false with the error described.
    bool Simple(const std::string& sql, std::string& error, Kind kind = Kind::Read);
    // Runs statements as one unit: all or none (a transaction, or a savepoint inside one).
    bool RunUnit(const std::vector<std::string>& statements, std::string& error);
    // The table's catalog entry when it has the column with that server type.
    const PgTableInfo* Table(unsigned int oid, int attnum, unsigned int type);
    void ForgetCatalog() { m_tables.clear(); }
    std::string NewName(const char* prefix) { return prefix + std::to_string(++m_nNames); }
    void CursorOpened(const std::string& name) { m_cursors[name] = m_nLevel; }
    bool CursorLive(const std::string& name) const { return m_cursors.count(name) != 0; }
    void CursorClosed(const std::string& name) { m_cursors.erase(name); }
    // Statements prepared on the server, prepared again on a new link after a lost one.
    void Prepared(const std::string& name, const std::string& sql) { m_prepared[name] = sql; }
    void Deallocated(const std::string& name) { m_prepared.erase(name); }
    // The failure of a result (or of the connection when null), as the user reads it.
    std::string Describe(const PGresult* result) const;

private:
    // Sends a statement and reads its answer: `exec(delivered)` returns the result (or
    // null) and tells whether the statement can have reached the server. Every statement
    // goes through here, so a lost link is handled in one place (PgLink.cpp). Null with
    // the error described when it failed.
    template <typename Exec>
    PgResult Exchange(Exec exec, Kind kind, std::string& error);
    // Exchange inside a transaction under a savepoint of its own (see above).
    template <typename Exec>
    PgResult Guarded(Exec exec, Kind kind, std::string& error, bool guard = true);
    void DropCursorsFrom(int level);
    // Connects the lost link again as it was (its prepared statements too); false when the
    // server still cannot be reached.
    bool Relink();
    // The failure of a statement whose link broke; `alone`: it was sent outside any
    // transaction. Marks the layer's transaction lost.
    std::string LostLink(Kind kind, bool alone, bool delivered, const PGresult* result);
    // Ends the layer's transaction on this side, whatever became of it on the server.
    void EndTransaction();
    // Sends a ROLLBACK (TO); true also when the transaction had gone with its link.
    bool Undo(const std::string& sql, std::string& error);

    PGconn* m_pConn;
    int m_nLevel = 0; // 0 outside a transaction; +1 for it and for each savepoint
    // Held while the layer's transaction is open: the link's notice to the user waits
    // until it has ended, since other desks wait on its locks while a box stands.
    std::optional<LinkNoticeHold> m_transactionHold;
    std::map<std::string, int> m_cursors; // open cursors and the level they were opened at
    std::map<unsigned int, PgTableInfo> m_tables;
    std::map<std::string, std::string> m_prepared; // name -> statement
    bool m_bLostTransaction = false;
    int m_nStatementTimeoutMs = 0; // 0: statements run as long as the server lets them
    unsigned long long m_nNames = 0;
};

// A statement prepared and described on the server (see the top of this file); null with
// *error set when the server refuses it. query: its rows are read through a cursor;
// written: a query as the program wrote it, not one the layer made of a pragma.
std::unique_ptr<EngineStatement> MakePgStatement(std::shared_ptr<PgEngine> engine, std::string sql, int parameters,
                                                 bool query, bool written, std::string& error);

// Rows streamed to a table in one statement: COPY FROM STDIN in its text format, each value
// reaching the column's input as the same text a bound parameter would (PgCopy.cpp).
// CopySql: the statement for names as the program writes them. StreamCopy: runs it and
// sends the rows; its result (the caller frees it), the connection ready for the next.
std::string CopySql(const std::string& table, const std::vector<std::string>& columns);
PGresult* StreamCopy(PGconn* conn, const std::string& sql, std::span<const std::vector<Value>> rows);

} // namespace db
