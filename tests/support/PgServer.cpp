/*
 * Sets up a throwaway PostgreSQL server and gives tests databases on it. Shared runs Start once:
 * it finds the programs, makes the folder, starts the watcher, runs initdb and then pg_ctl; the
 * text Start returns becomes the reason that IsUp tests and the SQL calls report. Server programs
 * go through Run, which gives up root rights in the child when needed. SQL goes through libpq,
 * over one kept administrator connection for Exec and a fresh one for each ExecIn. Changes to the
 * configuration files take effect by stopping and starting the server, which also cuts the
 * sessions that are open.
 */
#include "tests/support/PgServer.h"

#include "platform/db/Connection.h"
#include "tests/support/TestSupport.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The newest server installed under /usr/lib/postgresql/<version>/bin (Debian puts no
// server programs on PATH), else what pg_config names.
std::string FindBinDir()
{
    // Version number first, so that versions compare as numbers: 16 beats 9, which a comparison of
    // the paths as text would get wrong.
    std::vector<std::pair<int, std::string>> found;
    glob_t g{};
    if (::glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; ++i) {
            // From /usr/lib/postgresql/16/bin/pg_ctl the first parent is the bin folder, and the
            // name of the folder above it, 16, is the version.
            std::filesystem::path bin = std::filesystem::path(g.gl_pathv[i]).parent_path();
            found.emplace_back(std::atoi(bin.parent_path().filename().c_str()), bin.string());
        }
    }
    ::globfree(&g);
    if (!found.empty())
        return std::max_element(found.begin(), found.end())->second;
    if (FILE* p = ::popen("pg_config --bindir 2>/dev/null", "r")) {
        char line[4096] = {};
        std::string dir = std::fgets(line, sizeof line, p) ? line : "";
        ::pclose(p);
        while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r'))
            dir.pop_back();
        if (!dir.empty() && ::access((dir + "/pg_ctl").c_str(), X_OK) == 0)
            return dir;
    }
    return {};
}

// Two digits for each byte, so 16 bytes make a password of 32 characters that needs no quoting in
// a connection string.
std::string RandomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t got = ::read(fd, raw.data(), raw.size());
        (void)got;
        ::close(fd);
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Names go into SQL without quotes, so this check is what keeps other text out of the statements.
// Lower case is required because the server folds unquoted names to it, and 63 bytes is its usual
// limit for a name.
bool ValidName(const std::string& name)
{
    return !name.empty() && name.size() < 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Keeps the end of a log, where the error that stopped a program normally stands.
std::string Tail(const std::string& text, size_t max = 2000)
{
    return text.size() > max ? text.substr(text.size() - max) : text;
}

// Globals, because an atexit handler takes no arguments. g_watchFd is the write end of the
// watcher's pipe, or -1 when there is no watcher; g_owner is the process that started it.
int g_watchFd = -1;
pid_t g_watcher = -1;
pid_t g_owner = -1;

// Closing the pipe tells the watcher to clean up, and waiting for it means the server is stopped
// and the folder handled before the test process is gone.
void StopAtExit()
{
    // A forked child of the test process (RunUnprivileged) exits through here too.
    if (::getpid() != g_owner || g_watchFd < 0)
        return;
    ::close(g_watchFd);
    g_watchFd = -1;
    int status = 0;
    while (::waitpid(g_watcher, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

PgServer* PgServer::Shared()
{
    // Made once, on the first call, and deliberately not deleted: the server's end is left to the
    // watcher, and the object stays usable while other statics are being destroyed.
    static PgServer* server = [] {
        auto* s = new PgServer();
        s->m_strReason = s->Start();
        return s;
    }();
    return server;
}

std::string PgServer::Start()
{
    m_strBinDir = FindBinDir();
    if (m_strBinDir.empty())
        return "no PostgreSQL server programs under /usr/lib/postgresql/*/bin (package postgresql)";
    if (::geteuid() == 0) {
        struct passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            return "running as root and there is no user \"nobody\" to run the server as";
        m_bDropPrivileges = true;
        m_uid = nobody->pw_uid;
        m_gid = nobody->pw_gid;
    }
    // The socket path must stay short (108 bytes), so not under a deep TMPDIR.
    char tmpl[] = "/tmp/brindo-pg-XXXXXX";
    if (!::mkdtemp(tmpl))
        return std::string("cannot make a temporary folder: ") + std::strerror(errno);
    m_strDir = tmpl;
    // mkdtemp gives the folder to root with mode 0700, so without this the unprivileged server
    // could not enter it.
    if (m_bDropPrivileges && ::chown(tmpl, m_uid, m_gid) != 0)
        return std::string("cannot hand the temporary folder to nobody: ") + std::strerror(errno);
    // Comes before initdb so that the folder is also removed when one of the later steps fails.
    StartWatcher();

    m_strPassword = RandomHex(16);
    const std::string pwfile = m_strDir + "/pw";
    testsupport::WriteFileBytes(pwfile, m_strPassword + "\n");
    ::chmod(pwfile.c_str(), 0600);
    if (m_bDropPrivileges && ::chown(pwfile.c_str(), m_uid, m_gid) != 0)
        return "cannot hand the password file to nobody";
    const std::string data = m_strDir + "/data";
    // Password login holds for socket connections too, and the C locale makes sorting independent
    // of the machine's settings. The password file is needed just for this call and is deleted
    // whether or not it succeeds.
    std::string why = Run("initdb", {"-D", data, "-U", m_strUser, "--pwfile=" + pwfile, "-A", "scram-sha-256",
                                     "-E", "UTF8", "--locale=C", "-N"});
    std::filesystem::remove(pwfile);
    if (!why.empty())
        return "initdb failed: " + why;
    {
        // Only the socket in our own folder; no TCP port is opened.
        std::string conf = testsupport::ReadFileBytes(data + "/postgresql.conf");
        // The server takes the last value given for a setting, so appended lines override
        // initdb's. Giving up fsync costs nothing here, as the data does not outlive the test
        // process.
        conf += "\nlisten_addresses = ''\nunix_socket_directories = '" + m_strDir +
                "'\nport = " + std::to_string(m_nPort) +
                "\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off\nshared_buffers = 16MB\n"
                "max_connections = 50\n";
        testsupport::WriteFileBytes(data + "/postgresql.conf", conf);
    }
    // With -w pg_ctl returns once the server accepts connections, or fails after 60 seconds.
    why = Run("pg_ctl", {"start", "-w", "-t", "60", "-D", data, "-l", m_strDir + "/server.log"});
    if (!why.empty())
        return "pg_ctl start failed: " + why + "\n" + Tail(testsupport::ReadFileBytes(m_strDir + "/server.log"));
    return {};
}

// Output and errors go to a log named after the program, emptied at each run, so starts and stops
// share pg_ctl.log and it shows the latest one.
std::string PgServer::Run(const std::string& program, const std::vector<std::string>& args)
{
    const std::string path = m_strBinDir + "/" + program;
    std::vector<std::string> all{path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must not change from here until execv.
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = m_strDir + "/" + program + ".log";
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return "cannot write " + log;
    if (m_bDropPrivileges && ::fchown(out, m_uid, m_gid) != 0) {
        ::close(out);
        return "cannot hand " + log + " to nobody";
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out);
        return "fork failed";
    }
    if (pid == 0) {
        // Groups first and user last: once the user id is given up, the process no longer has the
        // right to change its groups.
        if (m_bDropPrivileges
            && (::setgroups(0, nullptr) != 0 || ::setresgid(m_gid, m_gid, m_gid) != 0
                || ::setresuid(m_uid, m_uid, m_uid) != 0))
            ::_exit(126);
        int in = ::open("/dev/null", O_RDONLY);
        // The copies made by dup2 stay open across execv, while the originals close by O_CLOEXEC.
        // The change of folder matters because nobody may have no access to the folder the tests
        // run in.
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(m_strDir.c_str()) != 0)
            ::_exit(126);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    // This is the raw wait status, with the exit code in its upper byte: 32512 is 127 * 256, the
    // program could not be executed, and 32256 is 126 * 256, the child's preparation failed.
    return path + " ended with status " + std::to_string(status) + ":\n" + Tail(testsupport::ReadFileBytes(log));
}

// A shell waits for the test process's end of a pipe to close (at exit, or when the
// process dies), then stops the server and removes the folder.
void PgServer::StartWatcher()
{
    int fds[2];
    // O_CLOEXEC is essential: if the server or the watcher's own shell kept a copy of the write
    // end, cat would not see the end of input and the clean-up would not begin.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    const std::string pgctl = m_strBinDir + "/pg_ctl";
    const std::string data = m_strDir + "/data";
    // The shell ignores the usual signals so that it outlives an interrupted test run. An
    // immediate stop skips the orderly shutdown, which is no loss since the folder is deleted
    // next.
    const char* script = "trap '' INT TERM HUP; cat >/dev/null; "
                         "\"$1\" stop -D \"$2\" -m immediate >/dev/null 2>&1; rm -rf \"$3\"";
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        // pg_ctl refuses to run as root as well, so the watcher takes the server's user before it
        // becomes the shell.
        if (m_bDropPrivileges
            && (::setgroups(0, nullptr) != 0 || ::setresgid(m_gid, m_gid, m_gid) != 0
                || ::setresuid(m_uid, m_uid, m_uid) != 0))
            ::_exit(126);
        if (::dup2(fds[0], 0) < 0 || ::chdir("/") != 0)
            ::_exit(126);
        ::setsid(); // a Ctrl-C on the test's terminal does not reach it
        ::execl("/bin/sh", "sh", "-c", script, "sh", pgctl.c_str(), data.c_str(), m_strDir.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    // The parent keeps the write end open for its whole life; the kernel closes it even after a
    // crash, and that is the signal.
    g_watchFd = fds[1];
    g_watcher = pid;
    g_owner = ::getpid();
    std::atexit(StopAtExit);
}

// A host that is a folder means the Unix socket in it, and the port is part of the socket's file
// name. EnableTls changes the port, so strings made before it no longer reach the server.
std::string PgServer::ConnectionString(const std::string& database) const
{
    return "Provider=PostgreSQL;Host=" + m_strDir + ";Port=" + std::to_string(m_nPort) + ";Database=" + database +
           ";User ID=" + m_strUser + ";Password=" + m_strPassword;
}

bool PgServer::Stop(std::string& error)
{
    // The stop would cut this connection anyway; dropping it here makes the next Exec open a new
    // one.
    if (m_pAdmin) {
        PQfinish(m_pAdmin);
        m_pAdmin = nullptr;
    }
    error = Run("pg_ctl", {"stop", "-w", "-t", "60", "-m", "fast", "-D", m_strDir + "/data"});
    return error.empty();
}

bool PgServer::StartAgain(std::string& error)
{
    error = Run("pg_ctl", {"start", "-w", "-t", "60", "-D", m_strDir + "/data", "-l", m_strDir + "/server.log"});
    return error.empty();
}

bool PgServer::EnableTls(const std::string& certFile, const std::string& keyFile, std::string& error)
{
    // A port the system hands out now is free for the server to take a moment later.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0, which asks the system to choose one; getsockname then tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        error = "no free TCP port on 127.0.0.1";
        return false;
    }
    ::close(fd);
    const std::string data = m_strDir + "/data";
    for (const auto& [from, to] : {std::pair{certFile, data + "/server.crt"}, std::pair{keyFile, data + "/server.key"}}) {
        testsupport::WriteFileBytes(to, testsupport::ReadFileBytes(from));
        ::chmod(to.c_str(), 0600);
        // The server insists on a private key that others cannot read and that it can read itself,
        // hence both the mode and the owner.
        if (m_bDropPrivileges && ::chown(to.c_str(), m_uid, m_gid) != 0) {
            error = "cannot hand " + to + " to nobody";
            return false;
        }
    }
    if (!Stop(error))
        return false;
    // Changed after the old server has stopped and before the new one starts, so that connections
    // made from then on use the new port.
    m_nPort = ntohs(addr.sin_port);
    std::string conf = testsupport::ReadFileBytes(data + "/postgresql.conf");
    // Stands after the lines written by Start and therefore overrides their port and empty
    // listen_addresses.
    conf += "\nssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\nlisten_addresses = '127.0.0.1'\n"
            "port = " + std::to_string(m_nPort) + "\n";
    testsupport::WriteFileBytes(data + "/postgresql.conf", conf);
    return StartAgain(error);
}

bool PgServer::SetAccessRules(const std::string& rules, std::string& error)
{
    const std::string file = m_strDir + "/data/pg_hba.conf";
    // Saved before the first overwrite and not again, so that empty rules restore initdb's file
    // and not an earlier test's.
    if (m_strInitialRules.empty())
        m_strInitialRules = testsupport::ReadFileBytes(file);
    // The first line that matches a connection decides, so the superuser's line must precede rules
    // that might reject it.
    testsupport::WriteFileBytes(file, rules.empty() ? m_strInitialRules
                                                    : "local all " + m_strUser + " scram-sha-256\n" + rules + "\n");
    // A restart, not a reload, so the rules hold for the very next connection.
    return Restart(error);
}

// The caller owns the connection returned and must close it with PQfinish.
PGconn* PgServer::Connect(const std::string& database, std::string& error) const
{
    const std::string port = std::to_string(m_nPort);
    const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", nullptr};
    const char* values[] = {m_strDir.c_str(), port.c_str(),  database.c_str(), m_strUser.c_str(), m_strPassword.c_str(),
                            "disable",        nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) == CONNECTION_OK) {
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr); // "does not exist, skipping"
        return conn;
    }
    // The message belongs to conn and is copied before PQfinish frees it; a failed connection has
    // to be freed too.
    error = "cannot connect to " + database + " on the test server: " + PQerrorMessage(conn);
    PQfinish(conn);
    return nullptr;
}

namespace {
// Accepts statements with and without rows and discards the rows. The error text is copied before
// PQclear releases it.
bool RunSql(PGconn* conn, const std::string& sql, std::string& error)
{
    PGresult* r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        error = sql + ": " + PQresultErrorMessage(r);
    PQclear(r);
    return ok;
}
} // namespace

bool PgServer::Exec(const std::string& sql, std::string& error)
{
    if (!IsUp()) {
        error = m_strReason;
        return false;
    }
    // A connection found broken is replaced, so one lost session does not fail all later calls.
    if (m_pAdmin && PQstatus(m_pAdmin) != CONNECTION_OK) {
        PQfinish(m_pAdmin);
        m_pAdmin = nullptr;
    }
    if (!m_pAdmin && !(m_pAdmin = Connect("postgres", error)))
        return false;
    return RunSql(m_pAdmin, sql, error);
}

bool PgServer::CreateDatabase(const std::string& name, std::string& error, const std::string& templateName)
{
    if (!ValidName(name) || (!templateName.empty() && !ValidName(templateName))) {
        error = "not a test database name: " + name + " " + templateName;
        return false;
    }
    // A file copy of a small template is several times faster than the default
    // block-by-block copy through the log.
    return Exec("CREATE DATABASE " + name +
                    (templateName.empty() ? std::string() : " TEMPLATE " + templateName + " STRATEGY FILE_COPY"),
                error);
}

bool PgServer::DropDatabase(const std::string& name, std::string& error)
{
    if (!ValidName(name)) {
        error = "not a test database name: " + name;
        return false;
    }
    // A missing database counts as success, and FORCE ends sessions still open in it, which would
    // otherwise block the drop.
    return Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", error);
}

bool PgServer::CreateFromSchema(const std::string& utf8Script, std::string& name, std::string& error)
{
    static const char* kTemplate = "brindo_template";
    if (!IsUp()) {
        error = m_strReason;
        return false;
    }
    // The same script again goes straight to the copy; a different one rebuilds the template, so
    // alternating between two scripts loads one on each call.
    if (m_strTemplateScript != utf8Script) {
        if (!DropDatabase(kTemplate, error))
            return false;
        // Forgotten before the rebuild: if that fails, the next call with either script builds the
        // template again instead of copying a missing or partial one.
        m_strTemplateScript.clear();
        if (!db::CreateServerDatabase(ConnectionString(kTemplate), utf8Script, error))
            return false;
        m_strTemplateScript = utf8Script;
    }
    // The number rises even when the copy fails, so names run t1, t2, t3 without repeats.
    name = "t" + std::to_string(++m_nDatabases);
    return CreateDatabase(name, error, kTemplate);
}

bool PgServer::ExecIn(const std::string& database, const std::string& sql, std::string& error)
{
    if (!IsUp()) {
        error = m_strReason;
        return false;
    }
    // Closed again after the statement, so session settings do not carry over and no session is
    // left to hinder a later copy of this database.
    PGconn* conn = Connect(database, error);
    if (!conn)
        return false;
    const bool ok = RunSql(conn, sql, error);
    PQfinish(conn);
    return ok;
}
