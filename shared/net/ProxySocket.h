#pragma once
// The socket as clients use it: it reaches its target directly, through an HTTP proxy or
// through a SOCKS4 or SOCKS5 proxy (with user name and password), all under Connect.

#include "shared/net/HiSocket.h"

#include <cstdint>
#include <string>

struct sockaddr_in;

class CProxySocket : public CHiSocket
{
public:
    enum ProxyType { Direct = 0, Socks4 = 1, Socks5 = 2, HttpProxy = 4 };

    CProxySocket() = default;
    ~CProxySocket() override = default;

    void SetProxy(int type, const char* host, int port);
    // Type 0 connects to the target, type 4 to the proxy (the request names the target),
    // the SOCKS types resolve the target here and negotiate with the proxy. 1 or 0.
    int Connect(const char* host, int port) override;
    int Handshake(const sockaddr_in& address);

    int m_nProxyType = 0;
    std::string m_strProxyHost;
    int m_nProxyPort = 0;
    std::string m_strUserName; // SOCKS5 only
    std::string m_strPassword; // SOCKS5 only
    uint16_t m_nTargetPort = 0;    // network order
    uint32_t m_nTargetAddress = 0; // network order
    int m_nProxyError = 0;         // of the last failed handshake; never reset

private:
    int SendAll(const unsigned char* bytes, int length);
    int ReadBoundAddress(unsigned char addressType);
};
