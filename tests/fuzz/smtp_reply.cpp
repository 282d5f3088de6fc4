// SMTP replies from a loopback peer: the peer sends the input as everything the server says,
// then closes; the client connects and greets as it does before sending mail.
#include "shared/net/SmtpConnection.h"
#include "tests/fuzz/FuzzTarget.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

int Listener(int& port)
{
    static int fd = -1;
    static int bound = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 4) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            std::abort();
        bound = ntohs(addr.sin_port);
    }
    port = bound;
    return fd;
}

void Serve(int listener, const uint8_t* data, size_t size)
{
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0)
        return;
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(peer, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    ::shutdown(peer, SHUT_WR);
    char sink[512];
    while (::recv(peer, sink, sizeof sink, 0) > 0) { }
    ::close(peer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int port = 0;
    const int listener = Listener(port);
    std::thread peer(Serve, listener, data, size);
    {
        CSMTPConnection smtp;
        if (!smtp.Connect("127.0.0.1", port))
            fuzz::Require(
                smtp.GetLastError().size() <= 4096, "a failure says what went wrong, not the whole reply");
        smtp.Disconnect();
    }
    peer.join();
    return 0;
}
