#pragma once
// A real PostgreSQL server for the tests, private to one test process: initdb and pg_ctl
// from the Debian packages in a temporary folder, reachable only through a Unix socket in
// that folder (no TCP), fsync off. Run as "nobody" when the tests run as root, since the
// server refuses to run as root. A watcher process stops the server and removes the
// folder when the test process ends, however it ends.

#include <string>
#include <vector>

typedef struct pg_conn PGconn;

class PgServer
{
public:
    // Started on first use; nullptr never. When no server could start, Reason() says why
    // and every other call fails with that text.
    static PgServer* Shared();

    // "Provider=PostgreSQL;Host=<socket folder>;Port=...;Database=<database>;User ID=...;Password=..."
    std::string ConnectionString(const std::string& database) const;
    // CREATE DATABASE, as a copy of templateName when given. Names: a-z, 0-9, "_".
    bool CreateDatabase(const std::string& name, std::string& error, const std::string& templateName = "");
    bool DropDatabase(const std::string& name, std::string& error);
    // A new database holding what the script makes (the delivered schema): a copy of a
    // template made from the script with the data layer's own server creation on first use
    // in the process (a copy costs a fraction of loading the script). Its name in name.
    bool CreateFromSchema(const std::string& utf8Script, std::string& name, std::string& error);
    // Runs one statement as the superuser on the maintenance database "postgres", or on
    // the named database, past the data layer (for what a test sets up in the server's
    // own dialect).
    bool Exec(const std::string& sql, std::string& error);
    bool ExecIn(const std::string& database, const std::string& sql, std::string& error);
    const std::string& Reason() const { return m_strReason; }
    bool IsUp() const { return m_strReason.empty(); }

    // Stops the server (every connection is cut) and starts it again with the same data.
    bool Stop(std::string& error);
    bool StartAgain(std::string& error);
    bool Restart(std::string& error) { return Stop(error) && StartAgain(error); }
    // Restarts the server with TLS on and a TCP port on 127.0.0.1 as well as the socket:
    // the certificate and key files (PEM) are copied into the server's folder. The port
    // changes to a free one (Port()).
    bool EnableTls(const std::string& certFile, const std::string& keyFile, std::string& error);

    // Restarts the server with pg_hba.conf holding these rules (lines of the file's form)
    // after one that keeps admitting the tests' own superuser on the socket; empty rules
    // bring back initdb's own.
    bool SetAccessRules(const std::string& rules, std::string& error);

    const std::string& SocketDir() const { return m_strDir; }
    int Port() const { return m_nPort; }
    const std::string& User() const { return m_strUser; }
    const std::string& Password() const { return m_strPassword; }
    // The folder of the server's programs (psql lies beside them for the benchmarks).
    const std::string& BinDir() const { return m_strBinDir; }

private:
    PgServer() = default;
    std::string Start();
    // Runs a server program (as the server's user) and waits; empty or why it failed.
    std::string Run(const std::string& program, const std::vector<std::string>& args);
    void StartWatcher();
    PGconn* Connect(const std::string& database, std::string& error) const;

    std::string m_strReason;
    std::string m_strBinDir;
    std::string m_strDir; // the temporary folder; the socket lives here
    std::string m_strUser = "brindo";
    std::string m_strPassword;
    int m_nPort = 5432;
    bool m_bDropPrivileges = false;
    unsigned m_uid = 0, m_gid = 0;
    PGconn* m_pAdmin = nullptr;
    std::string m_strInitialRules; // initdb's pg_hba.conf, once rules were set
    std::string m_strTemplateScript; // the script the template was made from
    int m_nDatabases = 0;
};
