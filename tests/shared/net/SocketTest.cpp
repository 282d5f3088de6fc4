/*
 * Checks the error texts and then the blocking socket class over real loopback connections, with a
 * script playing the other end. Failures show in up to three places: the return value, the
 * socket's own text and the thread-independent-looking code from net::GetLastError, which uses
 * Winsock numbers such as 10060 and 10061. A receive loop runs while IsOpen holds, because the
 * call that notices the close may still deliver data. Scripts that must stay silent loop on a
 * flag, which the test sets at its end.
 */
#include "shared/net/HiSocket.h"
#include "shared/net/NetError.h"

#include "NetPeers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netpeers;

namespace {

long long ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(NetErrorText, TableThenSystemThenFallback)
{
    struct Case { int code; const char* text; };
    // 10061 is found in the Winsock table, 22 falls through to the system's text, and 10001 is in
    // neither, so it is printed in hex and decimal. A negative code shows its 32-bit pattern: -5
    // becomes 0xFFFFFFFB. An entry without an explanation, like 10066, keeps its trailing dash.
    const Case cases[] = {
        {10061, "WSAECONNREFUSED - Connection refused"},
        {10004, "WSAEINTR - Interrupted"},
        {10066, "WSAENOTEMPTY - "},
        {11004, "WSANO_DATA - (or WSANO_ADDRESS) - No data record of requested type"},
        {22, "Invalid argument"},
        {10001, "Error Code 0x2711 (10001)"},
        {0x7FFF1234, "Error Code 0x7FFF1234 (2147422772)"},
        {-5, "Error Code 0xFFFFFFFB (-5)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetErrorText(c.code), c.text) << c.code;

    char small[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut, not overrun.
    EXPECT_STREQ(GetErrorText(10061, small, sizeof small), "WSAECON");

    // Starting with old text shows that a failed lookup clears it. The return value is the length
    // of the text, 32 for 10060, and 0 when the table has no entry.
    std::string text = "stale";
    EXPECT_EQ(LookupWinsockErrorText(22, text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(LookupWinsockErrorText(10060, text), 32);
    EXPECT_EQ(text, "WSAETIMEDOUT - Command timed out");
    EXPECT_EQ(LookupWinsockErrorText(10072, text), 0);
}

TEST(HiSocket, ConnectFailuresSayWhy)
{
    CHiSocket socket;
    ASSERT_EQ(socket.Create(), 1);
    EXPECT_EQ(socket.Connect("127.0.0.1", FreePort()), 0);
    // The socket's text just names the failing step; the cause, 10061 for a refused connection, is
    // in net::GetLastError.
    EXPECT_EQ(socket.GetLastErrorText(), "CHiSocket::Connect error\r\n");
    EXPECT_EQ(net::GetLastError(), 10061);
    EXPECT_TRUE(socket.IsOpen()); // the socket stays for the next Create

    // A label longer than 63 bytes fails in the resolver without asking the network.
    ASSERT_EQ(socket.Create(), 1);
    EXPECT_EQ(socket.Connect((std::string(70, 'a') + ".invalid").c_str(), 80), 0);
    EXPECT_EQ(socket.GetLastErrorText(), "解析主机地址失败\r\n");
    EXPECT_EQ(socket.IsConnected(), 0);
}

TEST(HiSocket, ConnectIsBoundedByTheTimeout)
{
    // A listener whose queue is full drops further connection requests unanswered.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one, and getsockname has to run before the
    // port can be read.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(listener, 0);
    int port = ntohs(addr.sin_port);
    // This connection is not accepted by anyone and stays in the queue, which leaves no room for
    // the next.
    CHiSocket first;
    ASSERT_EQ(first.Create(), 1);
    ASSERT_EQ(first.Connect("127.0.0.1", port), 1);

    CHiSocket socket;
    socket.m_nTimeout = 200;
    ASSERT_EQ(socket.Create(), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Connect("127.0.0.1", port), 0);
    // The wait must last about the 200 ms that were set, with a little slack for timer rounding.
    // The upper bound shows that the system's own, far longer, connect timeout was not what ended
    // it.
    EXPECT_GE(ElapsedMs(start), 190);
    EXPECT_LT(ElapsedMs(start), 2000);
    EXPECT_EQ(net::GetLastError(), 10060);
    ::close(listener);
}

TEST(HiSocket, DataAndCloseAtOnceComeInOneCall)
{
    ScriptedPeer peer([](int fd) { WriteAll(fd, "hello"); });
    CHiSocket socket;
    ASSERT_EQ(socket.Create(), 1);
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port()), 1);
    peer.Join();
    char buffer[100];
    int got = 0;
    // The first wait may see the data before the close; either way nothing is lost.
    while (socket.IsOpen()) {
        // Each call writes behind the bytes already received and offers just the room that is
        // left.
        int n = socket.Recv(buffer + got, static_cast<int>(sizeof buffer) - got);
        ASSERT_GE(n, 0) << socket.GetLastErrorText();
        got += n;
    }
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), "hello");
    EXPECT_EQ(socket.m_nBytesRecv, 5);
    EXPECT_EQ(socket.GetLastErrorText(), "CHiSocket::RecvBlock request socket close\r\n");
    // Once the close has been seen, a further receive fails instead of waiting.
    EXPECT_EQ(socket.RecvBlock(buffer, sizeof buffer), -1);
}

TEST(HiSocket, CloseWithMoreDataThanTheBufferLosesNothing)
{
    ScriptedPeer peer([](int fd) { WriteAll(fd, "0123456789"); });
    CHiSocket socket;
    ASSERT_EQ(socket.Create(), 1);
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port()), 1);
    // By now the data and the close should both be waiting.
    peer.Join();
    ::usleep(20000);
    std::string all;
    // Ten bytes through a four-byte buffer take at least three calls. The socket must not report
    // itself closed while bytes are still unread, or the loop would stop early and lose the tail.
    char buffer[4];
    while (socket.IsOpen()) {
        int n = socket.Recv(buffer, sizeof buffer);
        ASSERT_GE(n, 0) << socket.GetLastErrorText();
        all.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(all, "0123456789");
}

TEST(HiSocket, SilentPeerEndsTheWait)
{
    std::atomic<bool> done{false};
    ScriptedPeer peer([&](int) {
        while (!done)
            ::usleep(5000);
    });
    CHiSocket socket;
    socket.m_nTimeout = 150;
    ASSERT_EQ(socket.Create(), 1);
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port()), 1);
    char buffer[16];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.RecvBlock(buffer, sizeof buffer), -1);
    EXPECT_GE(ElapsedMs(start), 140);
    EXPECT_EQ(socket.GetLastErrorText(), "CHiSocket::RecvBlock::Read request WSA_WAIT_TIMEOUT(...) failure\r\n");
    // A timed-out RecvBlock closes the socket, so the caller has to connect again.
    EXPECT_FALSE(socket.IsOpen());
    done = true;
}

TEST(HiSocket, ReadPacketJoinsPiecesAndTimesOut)
{
    std::atomic<bool> done{false};
    // The first two pieces add up to the 10 bytes asked for; the third brings 4, and then nothing
    // more comes.
    ScriptedPeer peer([&](int fd) {
        WriteAll(fd, "abcd");
        ::usleep(30000);
        WriteAll(fd, "efghij");
        ::usleep(30000);
        WriteAll(fd, "klmn");
        while (!done)
            ::usleep(5000);
    });
    CHiSocket socket;
    socket.m_nTimeout = 200;
    ASSERT_EQ(socket.Create(), 1);
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port()), 1);
    char buffer[16] = {};
    EXPECT_EQ(socket.ReadPacket(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
    // An incomplete packet returns 0, although the bytes that did arrive are in the buffer. Index
    // 4 held an 'e' after the first call, so the string comparison also shows that a zero now
    // follows "klmn".
    EXPECT_EQ(socket.ReadPacket(buffer, 10), 0);
    EXPECT_STREQ(buffer, "klmn");
    EXPECT_EQ(socket.GetLastErrorText(), "ReadPacket Recv Timeout");
    EXPECT_EQ(net::GetLastError(), 10060);
    done = true;
}

TEST(HiSocket, LargeSendGoesOutWholeAndIsCounted)
{
    // About 4 MB, meant to be more than the socket buffers take at once, so Send has to wait for
    // room and carry on after partial writes.
    const std::string payload(4 * 1024 * 1024 + 10000, 'x');
    std::string received;
    ScriptedPeer peer([&](int fd) {
        ::usleep(100000); // let the sender fill the buffers and wait for room
        received = ReadExactly(fd, payload.size());
    });
    CHiSocket socket;
    socket.m_nTimeout = 5000;
    ASSERT_EQ(socket.Create(), 1);
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port()), 1);
    EXPECT_EQ(socket.Send(payload.data(), static_cast<int>(payload.size())), static_cast<int>(payload.size()));
    EXPECT_EQ(socket.m_nBytesSent, static_cast<int>(payload.size()));
    // The script's thread writes the received string, so it may be read here just after that
    // thread has ended.
    peer.Join();
    EXPECT_EQ(received.size(), payload.size());
}

TEST(HiSocket, AbortEndsTheNextReceive)
{
    std::atomic<bool> done{false};
    ScriptedPeer peer([&](int) {
        while (!done)
            ::usleep(5000);
    });
    CHiSocket socket;
    ASSERT_EQ(socket.Create(), 1);
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port()), 1);
    // The abort comes before the receive and must be remembered until then, as no call is waiting
    // yet.
    socket.Abort();
    char buffer[8];
    EXPECT_EQ(socket.Recv(buffer, sizeof buffer), -1);
    EXPECT_EQ(socket.GetLastErrorText(), "CHiSocket::RecvBlock get abort event\r\n");
    EXPECT_EQ(socket.CheckConnected(), 0);
    done = true;
}
