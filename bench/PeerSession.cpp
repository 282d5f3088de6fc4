/*
 * Keeps a command-line database client running as a child process and times statements inside it.
 * Each timed call writes a statement and a command that prints an end marker to the child's input,
 * then reads lines back until the marker arrives, adding up the timings found on the way. The
 * factory functions send their setup commands by the same route, so the session they return is
 * either ready or already shut. A process id of -1 marks a session that is not open, and timing on
 * it fails at once.
 */
#include "bench/PeerSession.h"

#include "tests/support/PgServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

extern char** environ;

namespace bench {

namespace {

// Printed by the peer after each statement, so an answer without a timing (a failed
// statement, a dot command) still ends.
const char kEnd[] = "brindo-peer-end";

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

PeerSession PeerSession::Sqlite3(const std::string& file, bool writable)
{
    std::vector<std::string> args { "sqlite3", "-batch" };
    if (!writable)
        args.push_back("-readonly");
    args.push_back(file);
    PeerSession s(Kind::Sqlite3, args, {});
    // The dot command prints no timing, so success returns the elapsed time; a negative result
    // means the client did not start or did not answer.
    if (s.Time(".timer on") < 0)
        s.Shut();
    return s;
}

PeerSession PeerSession::Psql(const std::string& database)
{
    PgServer* server = PgServer::Shared();
    // stdbuf: psql buffers its standard output when it is a pipe.
    std::vector<std::string> args { "stdbuf", "-oL", server->BinDir() + "/psql", "-X", "-q", "-h", server->SocketDir(),
                                    "-p", std::to_string(server->Port()), "-U", server->User(), "-d", database };
    // A non-empty list replaces the child's whole environment, so anything it needs from ours has
    // to be copied in.
    std::vector<std::string> env { "PGPASSWORD=" + server->Password(), "PGCLIENTENCODING=UTF8" };
    if (const char* path = std::getenv("PATH"))
        env.push_back(std::string("PATH=") + path);
    PeerSession s(Kind::Psql, args, env);
    // Rows go nowhere; the timing and \echo still reach standard output.
    if (s.Time("\\o /dev/null") < 0 || s.Time("\\timing on") < 0)
        s.Shut();
    return s;
}

PeerSession::PeerSession(Kind kind, const std::vector<std::string>& args, const std::vector<std::string>& env)
    : m_kind(kind)
{
    // Close-on-exec: a peer or server started later must not hold this peer's input open.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made here do not inherit close-on-exec, so they stay open in the child as its
    // standard streams.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    for (int fd : { in[0], in[1], out[0], out[1] })
        posix_spawn_file_actions_addclose(&actions, fd);
    // The argument arrays point into these copies, which must stay unchanged until the spawn call
    // returns.
    std::vector<std::string> argStore = args, envStore = env;
    std::vector<char*> argv, envp;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While our copy of the output's write end stayed open, reading would never see end of file
    // after the child exits.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        return;
    }
    m_pid = pid;
    m_in = in[1];
    m_out = out[0];
}

// The source is left with -1 everywhere, so its destructor neither closes the descriptors nor
// waits for the child.
PeerSession::PeerSession(PeerSession&& other) noexcept
    : m_kind(other.m_kind)
    , m_pid(std::exchange(other.m_pid, -1))
    , m_in(std::exchange(other.m_in, -1))
    , m_out(std::exchange(other.m_out, -1))
    , m_buffer(std::move(other.m_buffer))
{
}

PeerSession::~PeerSession()
{
    Shut();
}

// Input is closed before waiting, since the child would otherwise keep waiting for statements and
// waitpid would not return. Resetting the fields makes a second call harmless.
void PeerSession::Shut()
{
    if (m_in >= 0)
        close(m_in); // end of input: the peer quits
    if (m_out >= 0)
        close(m_out);
    if (m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    m_in = m_out = m_pid = -1;
}

// One read may bring several lines or part of one; what follows the first newline stays in
// m_buffer for the next call. End of file and a read error both return false.
bool PeerSession::ReadLine(std::string& line)
{
    for (;;) {
        size_t eol = m_buffer.find('\n');
        if (eol != std::string::npos) {
            line = m_buffer.substr(0, eol);
            m_buffer.erase(0, eol + 1);
            return true;
        }
        char chunk[65536];
        ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

double PeerSession::Time(const std::string& statement)
{
    if (m_pid <= 0)
        return -1;
    std::string input = statement;
    // Dot and backslash commands end at the newline; SQL needs a semicolon. For sqlite3, "select
    // 1" is sent as "select 1;", a newline, then ".print brindo-peer-end".
    if (input.front() != '.' && input.front() != '\\' && input.back() != ';')
        input += ';';
    input += m_kind == Kind::Sqlite3 ? std::string("\n.print ") + kEnd + "\n" : std::string("\n\\echo ") + kEnd + "\n";
    auto start = std::chrono::steady_clock::now();
    if (write(m_in, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        return -1;
    double reported = -1;
    std::string line, failure;
    for (;;) {
        if (!ReadLine(line)) {
            std::fprintf(stderr, "the peer ended: %s\n", failure.c_str());
            return -1;
        }
        if (line == kEnd)
            break;
        double real = 0, user = 0, sys = 0;
        // Seconds become milliseconds: real 0.003 with user 0.002 and sys 0.001 gives 3 ms, real
        // 0.120 gives 120 ms. Further timing lines add up, and the starting -1 is left out of the
        // sum.
        if (m_kind == Kind::Sqlite3 && std::sscanf(line.c_str(), "Run Time: real %lf user %lf sys %lf", &real, &user, &sys) == 3)
            reported = (real < 0.005 ? user + sys : real) * 1000.0 + (reported > 0 ? reported : 0);
        else if (m_kind == Kind::Psql && std::sscanf(line.c_str(), "Time: %lf ms", &real) == 1)
            reported = real + (reported > 0 ? reported : 0);
        else if (StartsWith(line, "Parse error") || StartsWith(line, "Runtime error") || StartsWith(line, "Error")
                 || StartsWith(line, "ERROR") || StartsWith(line, "psql:"))
            failure += line + "\n";
    }
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Checked only after the marker was read, so a failed statement leaves no output behind to be
    // mistaken for the next one's.
    if (!failure.empty()) {
        std::fprintf(stderr, "%s", failure.c_str());
        return -1;
    }
    return reported >= 0 ? reported : wall;
}

} // namespace bench
