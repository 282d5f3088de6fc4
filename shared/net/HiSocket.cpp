/*
 * A TCP client socket over IPv4. Connect makes the descriptor non-blocking, and waits on it go
 * through poll, limited by the time-out and an optional deadline. Waiting takes two steps:
 * WaitNetworkEvent keeps poll's answer in m_nLastRevents, and EnumNetworkEvents turns it into
 * FdRead, FdWrite and FdClose bits. Create must come before Connect, and Connect before sending or
 * receiving. Abort raises an eventfd that a pending connect polls and that SendBlock and RecvBlock
 * test before they wait.
 */
#include "shared/net/HiSocket.h"

#include "shared/net/NetError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

long long NowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so time-outs and deadlines hold.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// poll waits at most timeoutMs in total even when a signal interrupts it.
int PollFor(pollfd* fds, nfds_t count, int timeoutMs)
{
    long long deadline = NowMs() + std::max(timeoutMs, 0);
    for (;;) {
        // Worked out anew on each turn: of 5000 ms with a signal after 2000, the next poll gets
        // 3000. The floor of 0 below matters, because poll takes a negative time-out as no limit.
        long long left = deadline - NowMs();
        int rc = ::poll(fds, count, static_cast<int>(std::max(left, 0LL)));
        if (rc >= 0 || errno != EINTR)
            return rc;
    }
}

} // namespace

CHiSocket::CHiSocket()
{
    // Non-blocking, so the read in Close returns at once when no abort is pending. If the event
    // cannot be made, the handle is negative and the socket works without abort, hence the tests
    // of it elsewhere.
    m_hAbortEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CHiSocket::~CHiSocket()
{
    Close();
    if (m_hAbortEvent >= 0)
        ::close(m_hAbortEvent);
}

int CHiSocket::Create()
{
    Close(); // also resets the abort event of an earlier call
    m_hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_hSocket < 0) {
        net::SetLastError(net::ErrnoToCode(errno));
        return 0;
    }
    return 1;
}

int CHiSocket::Connect(const char* host, int port)
{
    if (!host || port < 0 || port > 65535) {
        net::SetLastError(10022);
        m_strLastError = "解析主机地址失败\r\n";
        return 0;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // A dotted address is used as it stands; any other text goes to the resolver, and the first
    // IPv4 address it finds is taken.
    if (::inet_pton(AF_INET, host, &addr.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        int rc = ::getaddrinfo(host, nullptr, &hints, &found);
        if (rc != 0 || !found) {
            net::SetLastError(net::ResolverErrorToCode(rc));
            m_strLastError = "解析主机地址失败\r\n";
            return 0;
        }
        addr.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    return ConnectAddr(reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
}

int CHiSocket::ConnectAddr(const sockaddr* address, int length)
{
    if (m_hSocket < 0) {
        net::SetLastError(10038);
        m_strLastError = "CHiSocket::Connect error\r\n";
        return 0;
    }
    // Event mode from the start: the connect itself must not outlast the time-out.
    int flags = ::fcntl(m_hSocket, F_GETFL);
    if (flags < 0 || ::fcntl(m_hSocket, F_SETFL, flags | O_NONBLOCK) < 0) {
        net::SetLastError(net::ErrnoToCode(errno));
        m_strLastError = "CHiSocket::Connect WSAEventSelect(...) failure\r\n";
        return 0;
    }
    int rc = ::connect(m_hSocket, address, static_cast<socklen_t>(length));
    // A non-blocking connect normally reports EINPROGRESS and finishes later; the socket then
    // becomes writable, whether it succeeded or not.
    if (rc < 0 && errno == EINPROGRESS) {
        pollfd fds[2] = {{m_hSocket, POLLOUT, 0}, {m_hAbortEvent, POLLIN, 0}};
        int n = PollFor(fds, m_hAbortEvent >= 0 ? 2 : 1, WaitBudget(m_nTimeout));
        int err = 0;
        if (n == 0) {
            // A zero from poll means that either the time-out or the nearer deadline ran out; the
            // flag records which.
            m_bCutByDeadline = IsDeadlinePassed();
            err = ETIMEDOUT;
        } else if (n < 0) {
            // Without an abort event only fds[0] is polled, and fds[1].revents keeps its initial
            // 0, so the next test is false.
            err = errno;
        } else if (fds[1].revents & POLLIN) {
            err = EINTR;
        } else {
            // Writability alone does not prove success; SO_ERROR holds the outcome, 0 when
            // connected.
            socklen_t len = sizeof err;
            if (::getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
                err = errno;
        }
        // The outcome goes back into rc and errno, so a late failure takes the same path below as
        // an immediate one.
        rc = err ? -1 : 0;
        errno = err;
    }
    if (rc < 0) {
        net::SetLastError(net::ErrnoToCode(errno));
        m_strLastError = "CHiSocket::Connect error\r\n";
        return 0;
    }
    m_bWriteWanted = false;
    m_lNetworkEvents = 0;
    m_bConnected = 1;
    return 1;
}

// May be called twice or before Create, since each handle is checked first. The deadline and the
// byte counts are left as they are.
void CHiSocket::Close()
{
    if (m_hSocket >= 0) {
        ::close(m_hSocket);
        m_hSocket = -1;
    }
    m_bConnected = 0;
    m_bWriteWanted = false;
    if (m_hAbortEvent >= 0) {
        // Reading sets the event's counter back to 0, so an abort aimed at the old connection does
        // not stop the next one. As Create calls Close, an Abort raised before Create is dropped
        // too.
        eventfd_t value;
        ::eventfd_read(m_hAbortEvent, &value);
    }
}

void CHiSocket::SetDeadline(int milliseconds)
{
    // 0 stands for no deadline, so an argument of 0 or less lifts it. The deadline is one point in
    // time shared by all later waits, while m_nTimeout starts again with each wait.
    m_llDeadline = milliseconds > 0 ? NowMs() + milliseconds : 0;
    m_bCutByDeadline = false;
}

bool CHiSocket::IsDeadlinePassed() const
{
    return m_llDeadline != 0 && NowMs() >= m_llDeadline;
}

int CHiSocket::WaitBudget(int timeoutMs) const
{
    if (m_llDeadline == 0)
        return timeoutMs;
    // With 300 ms left and a time-out of 5000 the wait is 300; with 8000 left it is 5000; past the
    // deadline it is 0.
    long long left = std::max(m_llDeadline - NowMs(), 0LL);
    return static_cast<int>(std::min<long long>(left, std::max(timeoutMs, 0)));
}

void CHiSocket::Abort()
{
    // Only signals: the descriptor is not touched here, and the call that finds the signal ends
    // the work.
    if (m_hAbortEvent >= 0)
        ::eventfd_write(m_hAbortEvent, 1);
}

bool CHiSocket::IsAbortSignalled() const
{
    if (m_hAbortEvent < 0)
        return false;
    pollfd fd{m_hAbortEvent, POLLIN, 0};
    // Looks without waiting and without reading the event, so the signal stays up until Close
    // clears it.
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

int CHiSocket::PendingBytes() const
{
    int count = 0;
    if (m_hSocket < 0 || ::ioctl(m_hSocket, FIONREAD, &count) < 0)
        return 0;
    return count;
}

CHiSocket::Wait CHiSocket::WaitNetworkEvent(int timeoutMs, bool withAbort)
{
    if (IsDeadlinePassed()) {
        // Even bytes already waiting are not taken any more.
        m_bCutByDeadline = true;
        net::SetLastError(10060);
        return Wait::Timeout;
    }
    short events = POLLIN | POLLRDHUP;
    if (m_bWriteWanted)
        events |= POLLOUT;
    pollfd fds[2] = {{m_hSocket, events, 0}, {m_hAbortEvent, POLLIN, 0}};
    nfds_t count = withAbort && m_hAbortEvent >= 0 ? 2 : 1;
    int n = PollFor(fds, count, WaitBudget(timeoutMs));
    if (n < 0) {
        net::SetLastError(net::ErrnoToCode(errno));
        return Wait::Failed;
    }
    if (n == 0) {
        m_bCutByDeadline = IsDeadlinePassed();
        net::SetLastError(10060);
        return Wait::Timeout;
    }
    // An abort wins over socket events that arrive at the same time.
    if (count == 2 && (fds[1].revents & POLLIN))
        return Wait::Aborted;
    // Kept for EnumNetworkEvents, which is to be called after each Wait::Event.
    m_nLastRevents = fds[0].revents;
    return Wait::Event;
}

int CHiSocket::EnumNetworkEvents(long& mask)
{
    mask = 0;
    if (m_hSocket < 0)
        return -1;
    short re = m_nLastRevents;
    // Taken once: a second call without a new wait finds no events and gives an empty mask.
    m_nLastRevents = 0;
    if (re & POLLNVAL)
        return -1;
    // The count tells data from the end: POLLIN with nothing pending and no error is the peer's
    // close, so it gives FdClose and not FdRead. POLLHUP or POLLRDHUP gives FdClose even beside
    // unread data, so RecvBlock counts the pending bytes again before it closes.
    int pending = PendingBytes();
    if ((re & POLLIN) && pending > 0)
        mask |= FdRead;
    if (re & POLLERR)
        mask |= FdRead; // the receive reports the error
    // The peer's close is an event of its own only once nothing is left to read, so data
    // that came just before it is never lost with the socket.
    if ((re & (POLLHUP | POLLRDHUP)) || ((re & POLLIN) && pending == 0 && !(re & POLLERR)))
        mask |= FdClose;
    if ((re & POLLOUT) && m_bWriteWanted) {
        mask |= FdWrite;
        // A socket is writable most of the time, so POLLOUT is polled only on request; left set,
        // it would end every later wait at once.
        m_bWriteWanted = false;
    }
    return 0;
}

int CHiSocket::RawRecv(char* buffer, int length, int& err)
{
    err = 0;
    for (;;) {
        ssize_t n = ::recv(m_hSocket, buffer, static_cast<size_t>(std::max(length, 0)), 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        // Saved before the next call can change errno; callers use it to tell an empty socket
        // (EAGAIN) from a real failure.
        err = errno;
        net::SetLastError(net::ErrnoToCode(err));
        return -1;
    }
}

int CHiSocket::Send(const char* buffer, int length)
{
    if (m_hSocket < 0)
        return -1;
    // Writes what the socket takes without waiting and leaves the rest to SendBlock: if 8192 of
    // 10000 bytes go at once, SendBlock gets the last 1808. A result from 0 up to below length
    // means the peer closed midway.
    int sent = SendData(buffer, length);
    if (sent < 0 || sent >= length)
        return sent;
    int rest = SendBlock(buffer + sent, length - sent);
    return rest < 0 ? rest : sent + rest;
}

int CHiSocket::SendData(const char* buffer, int length)
{
    if (m_hSocket < 0)
        return -1;
    int sent = 0;
    while (sent < length) {
        size_t piece = static_cast<size_t>(std::min(length - sent, 4096));
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default.
        ssize_t n = ::send(m_hSocket, buffer + sent, piece, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A full send buffer is no failure: the flag makes the next wait ask for POLLOUT,
                // and the count so far is returned.
                m_bWriteWanted = true;
                break;
            }
            int code = net::ErrnoToCode(errno);
            net::SetLastError(code);
            char text[96];
            std::snprintf(text, sizeof text, "SendData:: WSASend(...) failure,err=0x%x\r\n", code);
            m_strLastError = text;
            Close();
            return -1;
        }
        sent += static_cast<int>(n);
        m_nBytesSent += static_cast<int>(n);
    }
    return sent;
}

int CHiSocket::SendBlock(const char* buffer, int length)
{
    if (m_hSocket < 0)
        return -1;
    int sent = 0;
    // EnumNetworkEvents clears the flag with each FdWrite, and SendData sets it again when the
    // buffer fills, which keeps the loop going until all is sent.
    m_bWriteWanted = true;
    while (!IsAbortSignalled()) {
        // The time-out starts afresh on each turn, so a slow transfer that keeps moving may last
        // longer than m_nTimeout; only the deadline limits the whole.
        Wait w = WaitNetworkEvent(m_nTimeout, false);
        if (w == Wait::Failed) {
            m_strLastError = "SendBlock::WSAWaitForMultipleEvents(...) failure\r\n";
            Close();
            return -1;
        }
        if (w == Wait::Timeout) {
            char text[128];
            std::snprintf(text, sizeof text, "SendBlock::WSA_WAIT_TIMEOUT failure(Send %d/%d/%d)\r\n",
                          sent, length, m_nBytesSent);
            m_strLastError = text;
            Close();
            // -2 sets a time-out apart from the other failures, which give -1.
            return -2;
        }
        long mask = 0;
        if (EnumNetworkEvents(mask) < 0) {
            m_strLastError = "SendBlock::WSAEnumNetworkEvents(...) failure\r\n";
            continue;
        }
        m_lNetworkEvents = mask;
        if (mask == 0) {
            m_strLastError = "SendBlock get event but not net event\r\n";
            continue;
        }
        // Tested before writing, so nothing more is sent once the peer's close is seen. The
        // descriptor stays open with m_bConnected at 0; CheckConnected closes it later.
        if (mask & FdClose) {
            m_strLastError = "SendBlock::Get close event\r\n";
            m_bConnected = 0;
            return sent;
        }
        if (mask & FdRead) {
            m_strLastError = "SendBlock get read event\r\n";
            if (!(mask & FdWrite)) {
                // Unread data keeps the socket readable; wait for writability alone so the
                // loop does not spin until the time-out.
                pollfd fd{m_hSocket, POLLOUT, 0};
                PollFor(&fd, 1, WaitBudget(m_nTimeout));
                m_bWriteWanted = true;
                continue;
            }
        }
        if (mask & FdWrite) {
            int n = SendData(buffer + sent, length - sent);
            if (n < 0)
                return n;
            sent += n;
            if (sent >= length)
                return sent;
        } else {
            m_strLastError = "SendBlock get event but not write event\r\n";
        }
    }
    m_strLastError = "CHiSocket::RecvBlock get abort event\r\n";
    Close();
    return -1;
}

int CHiSocket::Recv(char* buffer, int length)
{
    int n = RecvBlock(buffer, length);
    if (n >= 0)
        m_nBytesRecv += n;
    return n;
}

// Waits once and reads at most once. A result of 0 means no data this time, not by itself the end;
// after the peer's close the socket is closed here, and the next call gives -1.
int CHiSocket::RecvBlock(char* buffer, int length)
{
    if (m_hSocket < 0)
        return -1;
    if (IsAbortSignalled()) {
        m_strLastError = "CHiSocket::RecvBlock get abort event\r\n";
        Close();
        return -1;
    }
    Wait w = WaitNetworkEvent(m_nTimeout, false);
    if (w == Wait::Failed) {
        m_strLastError = "CHiSocket::RecvBlock::WSAWaitForMultipleEvents(...) failure\r\n";
        Close();
        return -1;
    }
    if (w == Wait::Timeout) {
        m_strLastError = "CHiSocket::RecvBlock::Read request WSA_WAIT_TIMEOUT(...) failure\r\n";
        Close();
        return -1;
    }
    long mask = 0;
    if (EnumNetworkEvents(mask) < 0) {
        m_strLastError = "CHiSocket::RecvBlock::WSAEnumNetworkEvents(...) failure\r\n";
        Close();
        return 0;
    }
    m_lNetworkEvents = mask;
    if (mask == 0) {
        m_strLastError = "CHiSocket::RecvBlock get event but not net event\r\n";
        return 0;
    }
    int got = 0;
    if (mask & FdRead) {
        int err = 0;
        got = RawRecv(buffer, length, err);
        if (got < 0) {
            if (err == EAGAIN || err == EWOULDBLOCK) {
                // Readiness with nothing to take is no error; the caller may simply try again.
                got = 0;
            } else {
                m_strLastError = "ReadRequest::WSARecv(...) failure\r\n";
                Close();
                return -1;
            }
        }
    }
    // The bytes just read are still returned. With 500 bytes left by a closed peer and a buffer of
    // 200, two calls keep the socket open and the third returns 100 and closes it.
    if ((mask & FdClose) && PendingBytes() == 0) {
        m_strLastError = "CHiSocket::RecvBlock request socket close\r\n";
        Close();
    }
    if (!(mask & FdRead)) {
        char text[80];
        std::snprintf(text, sizeof text, "%04lx ReadBlock get event but not read event\r\n", mask);
        m_strLastError = text;
    }
    return got;
}

int CHiSocket::ReadRequest(char* buffer, int length)
{
    if (m_hSocket < 0)
        return -1;
    int err = 0;
    // Does not wait, relying on the non-blocking mode set in Connect. 0 stands both for nothing
    // there yet and for the peer's end, and m_nBytesRecv is not raised.
    int n = RawRecv(buffer, length, err);
    if (n < 0) {
        if (err == EAGAIN || err == EWOULDBLOCK)
            return 0;
        m_strLastError = "ReadRequest::WSARecv(...) failure\r\n";
        Close();
        return -1;
    }
    return n;
}

int CHiSocket::CheckConnected()
{
    if (m_hSocket < 0)
        return 0;
    // Goes by what earlier calls recorded and does not probe the line. A socket that was created
    // but never connected is closed here as well.
    if (m_bConnected == 1)
        return 1;
    Close();
    m_strLastError = "CHiSocket close socket on checkconnected\r\n";
    return 0;
}

// Succeeds only with the full length; a packet cut short gives 0, and the bytes received so far
// stay in the buffer.
int CHiSocket::ReadPacket(char* buffer, int length)
{
    int got = 0;
    long long clock = NowMs();
    while (NowMs() - clock <= m_nTimeout) {
        int n = Recv(buffer + got, std::max(length - got, 0));
        // The text compared below is the one RecvBlock writes on a time-out, so the two must be
        // changed together. A match goes on to the time-out report at the end; any other failure
        // returns 0 and keeps its own text.
        if (n < 0) {
            // A silent peer ends the receive wait itself; say so as this call does.
            if (m_strLastError == "CHiSocket::RecvBlock::Read request WSA_WAIT_TIMEOUT(...) failure\r\n")
                break;
            return 0;
        }
        if (n > 0) {
            got += n;
            // Restarted with each piece, so the limit is on silence between pieces and not on the
            // whole packet.
            clock = NowMs();
        }
        if (got >= length)
            return length;
    }
    // Ends the partial text with a zero, which fits because got is below length; a full packet
    // gets no terminator.
    if (length > got)
        buffer[got] = '\0';
    net::SetLastError(10060);
    m_strLastError = "ReadPacket Recv Timeout";
    return 0;
}
