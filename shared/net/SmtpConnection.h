#pragma once
// Sends one mail message per connection to an SMTP server: greeting, HELO, optionally
// AUTH LOGIN, the envelope, the data and QUIT. Every call returns 1 or 0; after a 0 the
// reason is in GetLastError (and the server's words in GetLastResponse). Owned by the
// caller for one dialogue.
//
// Settings ("email.ini" in the program folder, section "."): Timeout (milliseconds of any
// single socket wait, 90000) and ReplyTimeout (milliseconds of silence a reply may take,
// 30000).

#include "shared/net/ProxySocket.h"

#include <string>

class CSMTPAddress;
class CSMTPMessage;

class CSMTPConnection
{
public:
    CSMTPConnection();
    virtual ~CSMTPConnection();
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;

    int Connect(const char* host, int port);
    int AuthLogin(const char* user, const char* password);
    int SendMessage(CSMTPMessage& message);
    int RcptTo(const CSMTPAddress& address);
    int Disconnect();

    // Reads one whole reply (a multi-line reply to its last line); 1 when its code is
    // the expected one.
    virtual int ReadCommandResponse(int expected);
    virtual int ReadResponse(std::string& reply, int expected);

    std::string GetLastResponse() const { return m_strLastResponse; }
    const std::string& GetLastError() const { return m_strLastError; }
    int GetLastReplyCode() const { return m_nLastReplyCode; }
    // The socket's own wait (Timeout) bounds each single receive.
    CProxySocket& GetSocket() { return m_socket; }

    int m_nReplyTimeout = 30000; // milliseconds of silence a reply may take

private:
    int SendText(const std::string& text);
    void QuitKeepingError();

    CProxySocket m_socket;
    std::string m_strLastError;
    std::string m_strSettingsError; // a wait in email.ini that could not be read
    std::string m_strLastResponse;
    int m_nLastReplyCode = 0;
};
