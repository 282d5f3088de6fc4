// SMTP replies from a loopback peer: the input is everything the server says, reply after
// reply. The peer sends the first reply, then each further one once the client has sent a
// command, and closes after the last; the client connects and greets as it does before
// sending mail, then says goodbye.
//
// The same input must run the same code every time (afl-fuzz drops edges that vary), so
// the client must see each reply arrive the same way, whatever the machine's load: the
// peer sends a reply only once the client sleeps in its wait for one, corked, so that it
// comes in one segment and the close rides on the last; the client then wakes to all of it
// at once. The peer's own thread adds nothing to the edge map (its loops follow the
// kernel's timing, not the input), and whatever the client sets up once is set up before
// afl-fuzz forks.
#include "shared/net/SmtpConnection.h"
#include "tests/fuzz/FuzzTarget.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#define NO_COVERAGE __attribute__((no_sanitize_coverage))

namespace {

int g_listener = -1;
int g_port = 0;

void Listen()
{
    g_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (g_listener < 0 || ::bind(g_listener, reinterpret_cast<sockaddr*>(&addr), len) != 0
        || ::listen(g_listener, 4) != 0 || ::getsockname(g_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        std::abort();
    g_port = ntohs(addr.sin_port);
}

// The length of the first reply in the bytes: up to the CRLF of its first line not marked
// as continued by a '-' after the code; all of them when no line ends it.
NO_COVERAGE size_t ReplyLength(const uint8_t* data, size_t size)
{
    for (size_t start = 0;;) {
        const void* crlf = ::memmem(data + start, size - start, "\r\n", 2);
        if (!crlf)
            return size;
        const size_t eol = size_t(static_cast<const uint8_t*>(crlf) - data);
        if (eol - start < 4 || data[start + 3] != '-')
            return eol + 2;
        start = eol + 2;
    }
}

// True when the thread sleeps in a poll of one descriptor: the client's wait to read (its
// connect waits on two). A segment that reaches a poll still running can be seen half
// taken in (its data without its close), one that reaches a sleeping poll cannot.
NO_COVERAGE bool SleepsInReadWait(pid_t thread)
{
    char path[64];
    char text[256];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(thread));
    FILE* file = std::fopen(path, "r");
    const char* state = file && std::fgets(text, sizeof text, file) ? std::strrchr(text, ')') : nullptr;
    if (file)
        std::fclose(file);
    if (!state || state[1] != ' ' || state[2] != 'S')
        return false;
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(thread));
    file = std::fopen(path, "r");
    long number = -1;
    unsigned long fds = 0, count = 0;
    const bool read = file && std::fscanf(file, "%ld %lx %lx", &number, &fds, &count) == 3;
    if (file)
        std::fclose(file);
    return read && (number == SYS_poll || number == SYS_ppoll) && count == 1;
}

// Waits for the client to sleep in its wait for a reply; gives up once it has closed, or
// after two seconds (the reply then goes all the same, whenever the client reads it).
// (No library templates here or below: they would count edges for the peer.)
NO_COVERAGE void AwaitReader(int fd, pid_t client)
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const time_t giveUp = now.tv_sec + 2;
    char byte;
    while (!SleepsInReadWait(client) && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0
           && (::clock_gettime(CLOCK_MONOTONIC, &now), now.tv_sec < giveUp))
        ::sched_yield();
}

NO_COVERAGE bool SendReply(int fd, const uint8_t* data, size_t size, bool last)
{
    int cork = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &cork, sizeof cork);
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    if (last)
        ::shutdown(fd, SHUT_WR);
    cork = 0;
    ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &cork, sizeof cork);
    return true;
}

// False once the client has closed instead of sending a command line.
NO_COVERAGE bool AwaitCommand(int fd)
{
    char line[512];
    for (;;) {
        const ssize_t n = ::recv(fd, line, sizeof line, 0);
        if (n <= 0)
            return false;
        if (std::memchr(line, '\n', size_t(n)))
            return true;
    }
}

struct Peer {
    const uint8_t* data;
    size_t size;
    pid_t client;
    int fd = -1; // left open (the client's last command unread) until the client is done
};

NO_COVERAGE void* Serve(void* arg)
{
    Peer& peer = *static_cast<Peer*>(arg);
    peer.fd = ::accept(g_listener, nullptr, nullptr);
    if (peer.fd < 0)
        return nullptr;
    for (size_t at = 0;;) {
        const size_t length = ReplyLength(peer.data + at, peer.size - at);
        const bool last = at + length == peer.size;
        AwaitReader(peer.fd, peer.client);
        if (!SendReply(peer.fd, peer.data + at, length, last) || last || !AwaitCommand(peer.fd))
            break;
        at += length;
    }
    ::shutdown(peer.fd, SHUT_WR);
    return nullptr;
}

void Exchange(const uint8_t* data, size_t size)
{
    Peer peer { data, size, pid_t(::syscall(SYS_gettid)) };
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, Serve, &peer) != 0)
        std::abort();
    {
        CSMTPConnection smtp;
        if (!smtp.Connect("127.0.0.1", g_port))
            fuzz::Require(
                smtp.GetLastError().size() <= 4096, "a failure says what went wrong, not the whole reply");
        smtp.Disconnect();
    }
    ::pthread_join(thread, nullptr);
    if (peer.fd >= 0)
        ::close(peer.fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Listen();
    // A greeting taken and one refused: what the client sets up on first use is in place
    // before the first input, which would otherwise run more code than the same input later.
    for (std::string_view replies : { "220 ready\r\n250 hello\r\n221 bye\r\n", "554 no\r\n" })
        Exchange(reinterpret_cast<const uint8_t*>(replies.data()), replies.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Exchange(data, size);
    return 0;
}
