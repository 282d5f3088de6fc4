#pragma once
// The database behind the system's connection object, opened from an ADO-form connection
// string: an embedded database file, or a database on a PostgreSQL server for firms whose
// desks share one database (Provider=PostgreSQL). Everything engine-specific (the engines'
// own calls, UTF-8 storage, what the server spells differently) stays behind this class,
// Recordset and Command. Texts going in and out (SQL, values, error descriptions) are GBK.
//
// Shared through std::shared_ptr: the system's connection object and every record set on
// it hold a counted reference, as they did on the original engine.

#include "platform/db/CopyFailure.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Engine;

class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database (a file is never created). False with LastError() set.
    bool Open(std::string_view connectionString);
    void Close();
    bool IsOpen() const { return m_pEngine != nullptr; }

    // Runs one statement. "alter table T alter column C type" is carried out by rebuilding
    // the table. *affected gets the number of rows the statement changed.
    bool Execute(std::string_view sql, long long* affected = nullptr);

    // Nested calls nest (savepoints inside the outer transaction). A transaction that went
    // with a lost server link is ended whole by the first RollbackTrans, at any depth.
    bool BeginTrans();
    bool CommitTrans();
    bool RollbackTrans();
    bool InTransaction() const;
    // Inside a transaction: another desk's insert into the table waits until this
    // transaction ends, so a key read as largest + 1 stays free until it is used.
    bool LockTableForKeys(const std::string& utf8Table);
    // Inside a transaction: the row whose key column holds the number or the text (GBK)
    // stays as it is read now until this transaction ends, so a save can compare it with
    // what was loaded and write in one step.
    bool LockRow(const std::string& utf8Table, const std::string& utf8Column, long long key);
    bool LockRowByText(const std::string& utf8Table, const std::string& utf8Column, std::string_view gbkKey);
    // How long a write waits for another desk's write to finish (5 s unless changed).
    void SetBusyTimeout(int ms);
    // How long a statement may run on a server before it is cancelled; 0: no limit of its own.
    void SetStatementTimeout(int ms);

    // Whole-database copies, consistent while other desks write. Paths in the system's form
    // (GBK, "\" or "/"). The backup is a database file of the embedded format whatever the
    // engine, built in a private work file and put in place whole, never over an existing
    // file; a restore source must be a database file of this system, and replaces the open
    // database whole. LastCopyFailure says why the last of them failed.
    bool BackupTo(const std::string& path);
    bool RestoreFrom(const std::string& path, const CopyProgress& progress = {});
    CopyFailure LastCopyFailure() const { return m_eCopyFailure; }

    const std::string& LastError() const { return m_strError; }
    void SetLastError(std::string error) { m_strError = std::move(error); }

    // For Recordset and Command only: the open engine, and a number that changes with every
    // Open, so a statement prepared before a reopen is never run on the new database.
    Engine* GetEngine() const { return m_pEngine.get(); }
    const std::shared_ptr<Engine>& SharedEngine() const { return m_pEngine; }
    unsigned long long OpenSerial() const { return m_nOpenSerial; }

private:
    // True when a transaction of ours is open; else false with the error text set.
    bool CheckOpenTransaction();

    std::shared_ptr<Engine> m_pEngine;
    unsigned long long m_nOpenSerial = 0;
    int m_nTransDepth = 0;
    std::string m_strError;
    CopyFailure m_eCopyFailure = CopyFailure::None;
};

// The result of reading a connection string: the engine and the database it names.
struct ConnectionTarget
{
    std::string provider; // as written
    std::string dataSource; // GBK, as written: the file, or the server's host
    bool server = false; // Provider=PostgreSQL
    // The server's keys, as written (Data Source stands for Host where Host is not given).
    std::string host;
    std::string port;
    std::string database;
    std::string user;
    std::string password;
    // TLS: "disable", "require" or "verify-full" (empty: require for a host name or
    // address, none for a socket folder), and the file of the certificates to verify with.
    std::string sslMode;
    std::string sslRootCert;
};

// Parses "Key=Value;..." (keys without regard to case, values optionally quoted). False
// with *error set when the provider is not one this program's engines serve.
bool ParseConnectionString(std::string_view connectionString, ConnectionTarget& target,
                           std::string* error);

// A connection string for a database file chosen by the user.
std::string ConnectionStringForFile(const std::string& gbkPath);

// Checks that the file at the native path is a database of this program's format. False
// with a clear text when it is missing, empty, an Access file or anything else.
bool CheckDatabaseFile(const std::string& nativePath, std::string& error);

// Creates a new database file from a UTF-8 SQL script (the delivered schema). Fails when
// the file exists; a failed creation leaves no file behind.
bool CreateDatabaseFile(const std::string& nativePath, const std::string& utf8Script,
                        std::string& error);

// Creates a new database on a database server from the same UTF-8 script: connects with
// the connection string's credentials to the server's maintenance database ("postgres"),
// creates the database the string names (fails when it exists) and runs the script in one
// transaction. A failed creation drops the database it created.
bool CreateServerDatabase(const std::string& connectionString, const std::string& utf8Script,
                          std::string& error);

} // namespace db
