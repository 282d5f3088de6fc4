/*
 * Opens a connection directly, through an HTTP proxy, or through a SOCKS4 or SOCKS5 proxy. Connect
 * hands the first two to CHiSocket; for SOCKS it turns the host into an IPv4 address and passes
 * that to Handshake, which talks to the proxy until the stream leads to the target. The proxy
 * settings must be in place before Connect, and Handshake leaves the reason for a failure at the
 * proxy in m_nProxyError.
 */
#include "shared/net/ProxySocket.h"

#include "shared/net/NetError.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <vector>

void CProxySocket::SetProxy(int type, const char* host, int port)
{
    m_nProxyType = type;
    m_strProxyHost = host ? host : "";
    m_nProxyPort = port;
}

int CProxySocket::Connect(const char* host, int port)
{
    if (m_nProxyType == Direct)
        return CHiSocket::Connect(host, port);
    // The target goes unused here, because an HTTP proxy learns it from the request sent later.
    if (m_nProxyType == HttpProxy)
        return CHiSocket::Connect(m_strProxyHost.c_str(), m_nProxyPort);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    bool ok = host && port >= 0 && port <= 65535;
    if (ok) {
        addr.sin_port = htons(static_cast<uint16_t>(port));
        // A dotted address needs no lookup. Names are resolved to IPv4 alone, because both SOCKS
        // requests below carry a four-byte address.
        if (::inet_pton(AF_INET, host, &addr.sin_addr) != 1) {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            ok = ::getaddrinfo(host, nullptr, &hints, &found) == 0 && found;
            if (ok)
                addr.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
            if (found)
                ::freeaddrinfo(found);
        }
    }
    if (!ok) {
        net::SetLastError(10022);
        return 0;
    }
    return Handshake(addr);
}

int CProxySocket::SendAll(const unsigned char* bytes, int length)
{
    return Send(reinterpret_cast<const char*>(bytes), length) == length ? 1 : 0;
}

// The rest of a SOCKS5 reply after its first four bytes, read by the address type so a
// domain or IPv6 bound address leaves nothing behind in the stream.
int CProxySocket::ReadBoundAddress(unsigned char addressType)
{
    unsigned char rest[258];
    int length = 0;
    if (addressType == 1) {
        length = 4 + 2;
    } else if (addressType == 4) {
        length = 16 + 2;
    } else if (addressType == 3) {
        if (ReadPacket(reinterpret_cast<char*>(rest), 1) != 1)
            return 0;
        // The name's length comes first as one byte: 11 means 11 + 2 = 13 more bytes with the
        // port, and the largest, 255 + 2 = 257, fits in rest.
        length = rest[0] + 2;
    } else {
        return 0;
    }
    return ReadPacket(reinterpret_cast<char*>(rest), length) == length ? 1 : 0;
}

// m_nProxyError becomes 1 when the proxy cannot be reached, 2 when an exchange fails or the target
// is refused, 3 when no offered method is accepted, 4 for an unknown method, 5 for a failed login
// and 6 when a login is wanted but no user name is set.
int CProxySocket::Handshake(const sockaddr_in& address)
{
    if (m_nProxyType == Direct)
        return ConnectAddr(reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (!CHiSocket::Connect(m_strProxyHost.c_str(), m_nProxyPort)) {
        m_nProxyError = 1;
        return 0;
    }
    if (m_nProxyType == HttpProxy)
        return 1;
    // Both values are already in network byte order and are copied unchanged into the requests:
    // port 8080 goes out as 0x1F 0x90.
    m_nTargetAddress = address.sin_addr.s_addr;
    m_nTargetPort = address.sin_port;

    unsigned char reply[16];
    if (m_nProxyType == Socks4) {
        unsigned char request[9];
        request[0] = 4;
        request[1] = 1;
        std::memcpy(request + 2, &m_nTargetPort, 2);
        std::memcpy(request + 4, &m_nTargetAddress, 4);
        request[8] = 0;
        if (!SendAll(request, 9) || ReadPacket(reinterpret_cast<char*>(reply), 8) != 8 || reply[1] != 90) {
            m_nProxyError = 2;
            return 0;
        }
        return 1;
    }

    bool hasUser = !m_strUserName.empty();
    // With a user name the bytes are 5, 2, 2, 0, offering a login or none; without one they are 5,
    // 1, 0 and the fourth byte is not sent.
    const unsigned char greeting[4] = {5, static_cast<unsigned char>(hasUser ? 2 : 1),
                                       static_cast<unsigned char>(hasUser ? 2 : 0), 0};
    if (!SendAll(greeting, hasUser ? 4 : 3) || ReadPacket(reinterpret_cast<char*>(reply), 2) != 2) {
        m_nProxyError = 2;
        return 0;
    }
    unsigned char method = reply[1];
    if (method == 255) {
        m_nProxyError = 3;
        return 0;
    }
    if (method == 2 && !hasUser) {
        m_nProxyError = 6;
        return 0;
    }
    if (method != 0 && method != 2) {
        m_nProxyError = 4;
        return 0;
    }
    if (method == 2) {
        if (m_strUserName.size() > 32)
            m_strUserName.resize(32);
        if (m_strPassword.size() > 32)
            m_strPassword.resize(32);
        // Each length travels as one byte before its text: user "ab" with password "xyz" gives 1,
        // 2, a, b, 3, x, y, z.
        std::vector<unsigned char> login;
        login.push_back(1);
        login.push_back(static_cast<unsigned char>(m_strUserName.size()));
        login.insert(login.end(), m_strUserName.begin(), m_strUserName.end());
        login.push_back(static_cast<unsigned char>(m_strPassword.size()));
        login.insert(login.end(), m_strPassword.begin(), m_strPassword.end());
        bool ok = SendAll(login.data(), static_cast<int>(login.size())) &&
                  ReadPacket(reinterpret_cast<char*>(reply), 2) == 2 && reply[1] == 0;
        if (!ok) {
            m_nProxyError = 5;
            return 0;
        }
    }
    unsigned char request[10] = {5, 1, 0, 1};
    std::memcpy(request + 4, &m_nTargetAddress, 4);
    std::memcpy(request + 8, &m_nTargetPort, 2);
    // The order matters: reply[3] holds the address type once four bytes have arrived, and the
    // bound address must be read to its end or it would be taken for the target's first data.
    if (!SendAll(request, 10) || ReadPacket(reinterpret_cast<char*>(reply), 4) != 4 || reply[1] != 0 ||
        !ReadBoundAddress(reply[3])) {
        m_nProxyError = 2;
        return 0;
    }
    return 1;
}
