#pragma once
// One HTTP/1.0 request at a time over the proxy-aware socket: the request header, an
// optional body (watching for an early answer), the response header, and the body either
// in memory (text and XML) or in a private temporary file. Cookies a site sets are sent
// back to that site. The update program uses the same class in its own mode, which stops
// at the stated length and can save the body to a file.
//
// Settings: the [HttpClient] section of "httpclient.ini" (HttpSettings.h), read when the
// client is made; a value there that cannot be read makes every request fail with 0.

#include "shared/net/ChunkedBody.h"
#include "shared/net/HttpCookieJar.h"
#include "shared/net/ProxySocket.h"

#include <string>

class CHttpClient : public CProxySocket
{
public:
    enum class Mode { Program, Updater };

    // Caps that keep a misbehaving server from filling memory.
    static constexpr int kMaxHeaderBytes = 64 * 1024;
    static constexpr long long kMaxMemoryBody = 32LL * 1024 * 1024;
    static constexpr int kDefaultDeadline = 600000;

    explicit CHttpClient(Mode mode = Mode::Program);
    ~CHttpClient() override;

    // -1 not an http URL (nothing sent); 0 no socket, no connection or no complete
    // response header; 1 a response header arrived (IsBodyBroken where the whole body
    // matters). The status is in GetStatusCode.
    int Request(const char* method, const char* url);
    void Reset();
    virtual int OnRecvData(const char* bytes, int count);
    int WriteBody(const char* bytes, int count);
    // The value of one response header line, the name matched ignoring case. 1 found.
    int GetHeaderValue(const char* name, std::string& value) const;
    void ParseHeader();
    int ReadHeader();
    int ReadBody();
    int SendAndRecv(const char* bytes, int count);
    // Puts the body in the named file, replacing it whole: a body in the temporary file is
    // renamed into place (copied in pieces only across file systems), one in memory is
    // written. 1 or 0.
    int SaveToFile(const char* fileName);

    // The number of the status line; 0 before a header arrived.
    int GetStatusCode() const { return m_nStatusCode; }
    // The body went over its cap (m_llMaxBody, and kMaxMemoryBody in memory); what fit is
    // kept and nothing more is read.
    bool IsBodyTruncated() const { return m_bBodyTruncated; }
    // Whether the body is known not to be the whole answer: short of or past its stated
    // length, or chunks that stopped before the last one (which leave the length unstated).
    // False for a body whose end only the closed connection marks.
    bool IsBodyBroken() const
    {
        return (m_bChunked && !m_chunks.IsDone()) || (m_nContentLength >= 0 && m_nBodyRecv != m_nContentLength);
    }
    Mode GetMode() const { return m_mode; }
    // Why no request can go out: a value of "httpclient.ini" that cannot be read. Empty
    // when the settings are sound; meant for the user, unlike the socket's error texts.
    const std::string& GetSettingsError() const { return m_strSettingsError; }

    int m_bUseCookies = 1;
    int m_nState = 0; // 0 idle, 1 connecting, 2 header, 3 body, 4 response header, 5 response body
    int m_bBodyToFile = 0;
    int m_nContentLength = -1;
    int m_nDefaultLength = -1; // the update program's length for an unstated one
    int m_nBodyRecv = 0;
    const char* m_pRequestBody = nullptr; // not owned
    int m_nRequestBodyLength = 0;
    std::string m_strUrl;
    unsigned short m_nPort = 80;
    std::string m_strHost = "127.0.0.1";
    std::string m_strMethod = "GET";
    std::string m_strObject = "/";
    std::string m_strReferer;
    std::string m_strContentType = "text/html";
    std::string m_strUserAgent = "Mozilla/4.0+(compatible;+MSIE+6.0;+Windows+NT+5.1;+SV1)";
    std::string m_strSoapAction;
    std::string m_strRequestBody;
    std::string m_strResponseHeader;
    std::string m_strResponseContentType;
    std::string m_strResponseText;
    std::string m_strTempFile; // native path, named when the file is made
    CHttpCookieJar m_cookies;
    int m_nFirstBodyWait = 30000;
    int m_nBodyWait = 5000;
    int m_nDeadline = kDefaultDeadline; // milliseconds from the start of a request to its end
    long long m_llMaxBody = kMaxMemoryBody; // bytes of body taken, in memory or in the file
    std::string m_strTempDir; // native folder of the body file; empty: $TMPDIR or /tmp

private:
    void Trace(const char* step);
    bool IsSymbian() const;
    bool OpenBodyFile();
    void CloseBodyFile(bool remove);
    int HeaderBlock(const char* bytes, int count);
    // Body bytes as they arrived: a chunked body is decoded on its way to WriteBody.
    int TakeBody(const char* bytes, int count);
    int RequestWithinDeadline();
    int RefuseBody();

    Mode m_mode;
    bool m_bChunked = false; // the body comes in chunks, which state its end
    CChunkedBody m_chunks;
    std::string m_strSettingsError; // an unreadable "httpclient.ini" value: no request goes out
    int m_hBodyFile = -1;
    int m_nStatusCode = 0;
    bool m_bBodyTruncated = false;
};
