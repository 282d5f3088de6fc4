/*
 * Gives network tests real endpoints on loopback: spawned server programs, one origin server
 * shared by the whole test program, and single-connection scripted sockets. A spawned peer is told
 * its port before it starts, so Start probes that port until the peer accepts, exits or runs out
 * of time. A scripted peer binds its own port and runs the test's callback on a thread, so a test
 * joins it before reading what the callback captured. Start failures travel as text, an empty
 * string meaning success.
 */
#include "NetPeers.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace netpeers {

// Binding to port 0 makes the kernel choose an unused port, which getsockname reads back. Closing
// the socket gives up the claim, so the number is not reserved for the caller.
int FreePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

std::string FindProgram(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The system folders come last, so a match in PATH wins; daemons often sit in sbin folders
    // that an ordinary user's PATH leaves out.
    path += ":/usr/local/sbin:/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = dir + "/" + name;
        // An empty entry, as when PATH is unset, would otherwise look for the program in the root
        // folder.
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

std::string Python()
{
    if (::access("/usr/bin/python3", X_OK) == 0)
        return "/usr/bin/python3";
    return FindProgram("python3");
}

namespace {

// The probe is a complete connection closed without sending a byte, so a peer started by
// PeerProcess must survive one such visitor before the test's own.
bool Accepts(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string Tail(const std::string& file)
{
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > 1500 ? all.substr(all.size() - 1500) : all;
}

} // namespace

std::string PeerProcess::Start(const std::vector<std::string>& argv, int port, const std::string& logFile)
{
    Stop();
    // FindProgram returns an empty string for a missing program, which ends here as a readable
    // error.
    if (argv.empty() || argv[0].empty() || ::access(argv[0].c_str(), X_OK) != 0)
        return "peer program missing: " + (argv.empty() ? std::string("?") : argv[0]) +
               " (scripts/setup.sh installs the test peers)";
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the arguments by this null; the pointers before it borrow
    // argv's strings.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open of descriptor 1: it makes errors share the log's file offset, so
    // neither stream overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int rc = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_pid = -1;
        return "cannot start " + argv[0];
    }
    m_nPort = port;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Accepts(port))
            return "";
        int status = 0;
        // This call also reaps the child, so m_pid is cleared to keep Stop from signalling a
        // number the system may reuse.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return argv[0] + " exited before listening:\n" + Tail(logFile);
        }
        ::usleep(20000);
    }
    Stop();
    return argv[0] + " did not listen on port " + std::to_string(port) + ":\n" + Tail(logFile);
}

void PeerProcess::Stop()
{
    // Makes repeated calls harmless, and keeps -1 from reaching kill, where it would address every
    // process the user may signal.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // About one second (100 waits of 10 ms) to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

int SharedOrigin(std::string& error)
{
    struct Origin
    {
        // Declared before process, so it is destroyed after the server logging into it has been
        // stopped.
        testsupport::TempDir dir;
        PeerProcess process;
        std::string error;
        int port = 0;
    };
    static Origin origin;
    // A failure is remembered too: later callers get the same text at once instead of another
    // ten-second wait.
    if (origin.port == 0 && origin.error.empty()) {
        int port = FreePort();
        origin.error = origin.process.Start({Python(), testsupport::FixturePath("net/http_peer.py"), std::to_string(port)},
                                            port, origin.dir.File("http_peer.log"));
        if (origin.error.empty())
            origin.port = port;
    }
    error = origin.error;
    return origin.port;
}

ScriptedPeer::ScriptedPeer(std::function<void(int fd)> script)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_nPort = ntohs(addr.sin_port);
    ::listen(m_listen, 4);
    // The socket already listens here, so a test may connect as soon as the constructor returns.
    // The script is copied because the parameter ends with the constructor.
    m_thread = std::thread([this, script] {
        // A test that fails before connecting must not leave the thread waiting forever.
        pollfd wait{m_listen, POLLIN, 0};
        if (::poll(&wait, 1, 5000) <= 0)
            return;
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        script(fd);
        ::close(fd);
    });
}

ScriptedPeer::~ScriptedPeer()
{
    Join();
}

void ScriptedPeer::Join()
{
    // The thread polls and accepts on m_listen, so it must finish before the descriptor is closed.
    // Both checks allow a second call from the destructor.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
    }
}

std::string ReadExactly(int fd, size_t count)
{
    std::string out;
    char buffer[4096];
    while (out.size() < count) {
        // Capping the request leaves bytes beyond count for the next read.
        ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

// Reads single bytes so that nothing after the terminator is consumed. The result includes the
// terminator, unless the connection ended first.
std::string ReadUntil(int fd, const std::string& terminator)
{
    std::string out;
    char c;
    while (out.size() < terminator.size() || out.compare(out.size() - terminator.size(), terminator.size(), terminator) != 0) {
        if (::recv(fd, &c, 1, 0) != 1)
            break;
        out += c;
    }
    return out;
}

void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // With MSG_NOSIGNAL a client that hung up yields an error here, not a SIGPIPE that would
        // end the test program.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

} // namespace netpeers
