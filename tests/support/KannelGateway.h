#pragma once
// A real Kannel SMS gateway on loopback for the SMS tests: bearerbox with a fake SMSC
// (kannel-extras' fakesmsc, which prints every message it is handed) and smsbox with its
// sendsms interface, on free ports, stopped with the object. Built into the test programs
// that need it (see their extra.cmake), together with tests/shared/net/NetPeers.cpp.

#include "tests/shared/net/NetPeers.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

class KannelGateway
{
public:
    static constexpr const char* kUser = "brindo";
    static constexpr const char* kPassword = "s3cret";

    KannelGateway() = default;
    ~KannelGateway() { Stop(); }
    KannelGateway(const KannelGateway&) = delete;
    KannelGateway& operator=(const KannelGateway&) = delete;

    // Empty when the gateway is up and the fake SMSC is connected, else why not. With a
    // certificate and its key (PEM files) the sendsms interface speaks https.
    std::string Start(const std::string& certFile = {}, const std::string& keyFile = {});
    void Stop();

    // "http://127.0.0.1:<port>/cgi-bin/sendsms" (https with a certificate)
    std::string SendSmsUrl() const;

    struct Message
    {
        std::string to;
        std::string text; // UTF-8
    };
    // The messages the fake SMSC received for a number, waiting up to the time-out for
    // at least one.
    std::vector<Message> WaitForMessages(const std::string& to, int timeoutMs = 5000);

private:
    std::vector<Message> ReadMessages(const std::string& to);

    testsupport::TempDir m_dir;
    netpeers::PeerProcess m_bearerbox;
    netpeers::PeerProcess m_smsbox;
    netpeers::PeerProcess m_fakesmsc;
    int m_nSendSmsPort = 0;
    bool m_bTls = false;
};
