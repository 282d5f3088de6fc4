#include "shared/net/HttpClient.h"

#include "platform/sys/FileIo.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "shared/net/HttpSettings.h"
#include "shared/net/NetError.h"
#include "shared/settings/TextHelpers.h"
#include "shared/settings/TraceLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// http://[user@]host[:port][/object]: anything else, and any URL holding a blank or a
// control byte (which would reshape the request line), is not ours to send.
bool ParseHttpUrl(const char* url, std::string& host, unsigned short& port, std::string& object)
{
    if (!url || std::strlen(url) < 7 || ::strncasecmp(url, "http://", 7) != 0)
        return false;
    std::string u = url;
    for (unsigned char c : u) {
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    u = u.substr(0, u.find('#'));
    size_t end = u.find_first_of("/?", 7);
    std::string authority = u.substr(7, end == std::string::npos ? std::string::npos : end - 7);
    object = end == std::string::npos ? "" : u.substr(end);
    if (!object.empty() && object[0] == '?')
        object = "/" + object;
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    size_t colon = authority.find(':');
    port = 80;
    if (colon != std::string::npos) {
        long long value = 0;
        if (!text::ParseLong(authority.substr(colon + 1), value) || value < 1 || value > 65535)
            return false;
        port = static_cast<unsigned short>(value);
        authority.resize(colon);
    }
    if (authority.empty() || authority.find_first_of("\\\"<>") != std::string::npos)
        return false;
    host = authority;
    return true;
}

// Moves a finished temporary file over the target. Across file systems, where rename
// cannot, the bytes go through a small buffer into a file beside the target that is then
// renamed: never the whole body in memory, never a half-written target.
bool MoveFileIntoPlace(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    size_t slash = to.rfind('/');
    std::string part = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".http-XXXXXX";
    int out = ::mkostemp(part.data(), O_CLOEXEC);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    ::close(in);
    if (out >= 0) {
        ok = ::fsync(out) == 0 && ok;
        ok = ::close(out) == 0 && ok;
        if (ok)
            ok = ::rename(part.c_str(), to.c_str()) == 0;
        if (!ok)
            ::unlink(part.c_str());
    }
    if (ok)
        ::unlink(from.c_str());
    return ok;
}

} // namespace

CHttpClient::CHttpClient(Mode mode)
    : m_mode(mode)
{
    HttpSettings settings = ReadHttpSettings();
    if (settings.HasProxy())
        SetProxy(HttpProxy, settings.proxyServer.c_str(), settings.proxyPort);
    m_nTimeout = settings.timeout;
    m_nFirstBodyWait = settings.firstBodyWait;
    m_nBodyWait = settings.bodyWait;
    m_nDeadline = settings.deadline;
    m_strSettingsError = settings.error;
}

CHttpClient::~CHttpClient()
{
    CloseBodyFile(true);
}

void CHttpClient::Trace(const char* step)
{
    if (!m_bTrace)
        return;
    char line[128];
    std::snprintf(line, sizeof line, "%08x CHttpClient::Request %s\r\n", static_cast<unsigned>(::gettid()), step);
    theTraceLog.Write(line);
}

bool CHttpClient::IsSymbian() const
{
    return m_mode == Mode::Program && m_strUserAgent.find("SymbianOS", 1) != std::string::npos;
}

void CHttpClient::Reset()
{
    m_nContentLength = m_mode == Mode::Updater ? 0 : -1;
    m_strResponseText.clear();
    m_strResponseHeader.clear();
    m_strResponseContentType.clear();
    m_nBodyRecv = 0;
    m_nStatusCode = 0;
    m_bBodyTruncated = false;
    m_bBodyToFile = 0;
    m_bChunked = false;
    m_chunks.Reset();
    CloseBodyFile(true);
    m_nState = 0;
}

bool CHttpClient::OpenBodyFile()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = !m_strTempDir.empty() ? m_strTempDir : tmp && *tmp ? tmp : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    char name[64];
    std::snprintf(name, sizeof name, "http%04x%ld-XXXXXX.tmp", static_cast<unsigned>(::getpid()) & 0xFFFF,
                  static_cast<long>(std::time(nullptr)));
    std::string path = dir + name;
    // mkostemps makes the file private (0600) and refuses to reuse an existing name.
    int fd = ::mkostemps(path.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return false;
    m_hBodyFile = fd;
    m_strTempFile = path;
    return true;
}

void CHttpClient::CloseBodyFile(bool remove)
{
    if (m_hBodyFile >= 0) {
        ::close(m_hBodyFile);
        m_hBodyFile = -1;
    }
    if (remove && !m_strTempFile.empty()) {
        ::unlink(m_strTempFile.c_str());
        m_strTempFile.clear();
    }
}

int CHttpClient::RefuseBody()
{
    m_bBodyTruncated = true;
    m_strLastError = "CHttpClient response body too large\r\n";
    return 0;
}

int CHttpClient::WriteBody(const char* bytes, int count)
{
    if (count <= 0)
        return 1;
    long long cap = m_bBodyToFile ? m_llMaxBody : std::min(m_llMaxBody, kMaxMemoryBody);
    long long room = std::max(cap - static_cast<long long>(m_nBodyRecv), 0LL);
    bool over = count > room;
    if (over)
        count = static_cast<int>(room); // what fits is kept, the rest refused below
    if (!m_bBodyToFile) {
        m_strResponseText.append(bytes, static_cast<size_t>(count));
        m_nBodyRecv += count;
        return over ? RefuseBody() : 1;
    }
    if (count == 0)
        return over ? RefuseBody() : 1;
    if (m_hBodyFile < 0 && m_strTempFile.empty() && !OpenBodyFile()) {
        m_strLastError = "CHttpClient 创建临时文件失败!";
        return 1;
    }
    if (m_hBodyFile < 0)
        return 1; // the file was closed for saving; later bytes have no place
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(m_hBodyFile, bytes + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_strLastError = "CHttpClient 写临时文件失败!";
            break;
        }
        done += static_cast<int>(n);
    }
    m_nBodyRecv += done;
    return over ? RefuseBody() : 1;
}

int CHttpClient::GetHeaderValue(const char* name, std::string& value) const
{
    value.clear();
    if (!name)
        return 0;
    std::string key = std::string("\r\n") + name + ": ";
    std::string header = m_strResponseHeader;
    ToLowerAscii(key);
    ToLowerAscii(header);
    size_t at = header.find(key);
    if (at == std::string::npos)
        return 0;
    size_t from = at + key.size();
    size_t end = m_strResponseHeader.find("\r\n", from);
    value = m_strResponseHeader.substr(from, end == std::string::npos ? std::string::npos : end - from);
    return 1;
}

void CHttpClient::ParseHeader()
{
    std::string value;
    if (m_mode == Mode::Updater) {
        m_nContentLength = GetHeaderValue("Content-Length", value) && !value.empty()
                               ? text::AtoiPrefix(value)
                               : m_nDefaultLength;
    } else if (GetHeaderValue("Content-Length", value) && !value.empty()) {
        m_nContentLength = text::AtoiPrefix(value);
    }
    if (GetHeaderValue("Transfer-Encoding", value)) {
        ToLowerAscii(value);
        // The chunks carry their own lengths; a Content-Length beside them means nothing.
        m_bChunked = value.find("chunked") != std::string::npos;
        if (m_bChunked)
            m_nContentLength = -1;
    }
    GetHeaderValue("Content-Type", value);
    m_strResponseContentType = value;
    m_bBodyToFile = value.find("text") == std::string::npos && value.find("xml") == std::string::npos ? 1 : 0;
    m_cookies.SetSite(m_strUrl.c_str());
    static const char kSetCookie[] = "Set-Cookie: ";
    for (size_t at = m_strResponseHeader.find(kSetCookie); at != std::string::npos;
         at = m_strResponseHeader.find(kSetCookie, at + 1)) {
        m_cookies.ParseSetCookie(m_strResponseHeader.c_str() + at + sizeof kSetCookie - 1);
    }
}

int CHttpClient::HeaderBlock(const char* bytes, int count)
{
    m_nState = 4;
    size_t old = m_strResponseHeader.size();
    m_strResponseHeader.append(bytes, static_cast<size_t>(count));
    size_t end = m_strResponseHeader.find("\r\n\r\n", old >= 3 ? old - 3 : 0);
    if (end == std::string::npos || end > static_cast<size_t>(kMaxHeaderBytes)) {
        if (m_strResponseHeader.size() > static_cast<size_t>(kMaxHeaderBytes)) {
            m_strLastError = "CHttpClient response header too large\r\n";
            return 0;
        }
        return 1;
    }
    std::string rest = m_strResponseHeader.substr(end + 4);
    m_strResponseHeader.resize(end);
    // "HTTP/1.x NNN ...": the status stays for callers that must tell an error page apart.
    size_t blank = m_strResponseHeader.find(' ');
    m_nStatusCode = blank == std::string::npos ? 0 : text::AtoiPrefix(m_strResponseHeader.substr(blank + 1, 3));
    if (m_nStatusCode == 100) {
        // An interim answer: the real header follows, perhaps in this very block.
        m_strResponseHeader.clear();
        m_nStatusCode = 0;
        return rest.empty() ? 1 : HeaderBlock(rest.data(), static_cast<int>(rest.size()));
    }
    m_nState = 5;
    ParseHeader();
    return rest.empty() ? 1 : TakeBody(rest.data(), static_cast<int>(rest.size()));
}

int CHttpClient::TakeBody(const char* bytes, int count)
{
    if (!m_bChunked)
        return WriteBody(bytes, count);
    std::string data;
    CChunkedBody::Result result = m_chunks.Feed(bytes, static_cast<size_t>(count), data);
    if (!data.empty() && !WriteBody(data.data(), static_cast<int>(data.size())))
        return 0;
    if (result == CChunkedBody::Result::Malformed) {
        m_strLastError = "CHttpClient chunked body malformed\r\n";
        return 0;
    }
    // The last chunk states the length, so callers compare what they received with it as
    // with a stated one (a body file that could not be written falls short of it).
    if (result == CChunkedBody::Result::Done && m_nContentLength == -1)
        m_nContentLength = static_cast<int>(std::min<long long>(m_chunks.DataLength(), 0x7FFFFFFF));
    return 1;
}

int CHttpClient::OnRecvData(const char* bytes, int count)
{
    if (count <= 0)
        return 1;
    if (m_nState < 5)
        return HeaderBlock(bytes, count);
    return TakeBody(bytes, count);
}

int CHttpClient::ReadHeader()
{
    if (m_nState == 5)
        return 1;
    char buffer[2048];
    for (;;) {
        int n = RecvBlock(buffer, 2047);
        if (n < 0)
            return -1;
        if (n > 0) {
            // A body refused at its cap in the header's last block still leaves a header.
            if (!OnRecvData(buffer, n) && m_nState != 5) {
                Close();
                return -1;
            }
            if (m_nState == 5)
                return 1;
        } else if (!CheckConnected()) {
            return -1;
        }
    }
}

int CHttpClient::ReadBody()
{
    char buffer[4096];
    if (m_mode == Mode::Updater) {
        // Only the stated length (or the chunks up to the last) is read, each wait bounded
        // by the socket's time-out.
        while (m_bChunked ? !m_chunks.IsDone() : m_nBodyRecv < m_nContentLength) {
            int n = RecvBlock(buffer, 4095);
            if (n < 0)
                return -1;
            if (n == 0) {
                if (!CheckConnected())
                    return 0;
                continue;
            }
            if (!OnRecvData(buffer, n)) {
                Close();
                return -1;
            }
        }
        return 1;
    }
    if (m_nContentLength != -1 && m_nBodyRecv >= m_nContentLength)
        return 1;
    int wait = m_nBodyRecv == 0 ? m_nFirstBodyWait : m_nBodyWait;
    for (;;) {
        if (m_nContentLength != -1 && m_nBodyRecv >= m_nContentLength)
            return 1;
        if (m_hSocket < 0 || !m_bConnected)
            return 1;
        if (IsAbortSignalled()) {
            m_strLastError = "CHiSocket::RecvBlock get abort event\r\n";
            Close();
            return -1;
        }
        Wait w = WaitNetworkEvent(wait, false);
        if (w == Wait::Failed || w == Wait::Timeout) {
            m_strLastError = w == Wait::Failed
                                 ? "CHiSocket::RecvBlock::WSAWaitForMultipleEvents(...) failure\r\n"
                                 : "CHiSocket::RecvBlock::Read request WSA_WAIT_TIMEOUT(...) failure\r\n";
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
            continue;
        }
        if (mask & FdRead) {
            for (;;) {
                int err = 0;
                int n = RawRecv(buffer, 4095, err);
                if (n < 0) {
                    if (err == EAGAIN || err == EWOULDBLOCK)
                        break;
                    char text[80];
                    std::snprintf(text, sizeof text, "ReadRequest::WSARecv(...) failure:%d\r\n",
                                  net::ErrnoToCode(err));
                    m_strLastError = text;
                    Close();
                    return -1;
                }
                if (n == 0)
                    break;
                wait = m_nBodyWait;
                if (!OnRecvData(buffer, n)) {
                    Close();
                    return -1;
                }
                if (m_nBodyRecv >= m_nContentLength)
                    break;
            }
        }
        if ((mask & FdClose) && PendingBytes() == 0) {
            m_strLastError = "CHiSocket::RecvBlock request socket close\r\n";
            Close();
            return 1;
        }
    }
}

int CHttpClient::SendAndRecv(const char* bytes, int count)
{
    if (m_hSocket < 0)
        return -1;
    int sent = SendData(bytes, count);
    if (sent < 0 || sent >= count)
        return sent;
    char buffer[4096];
    for (;;) {
        if (IsSymbian())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Wait w = WaitNetworkEvent(m_nTimeout, true);
        if (w == Wait::Failed) {
            m_strLastError = "SendAndRecv::WSAWaitForMultipleEvents(...) failure\r\n";
            Close();
            return -1;
        }
        if (w == Wait::Timeout || w == Wait::Aborted) {
            char text[128];
            std::snprintf(text, sizeof text, "SendAndRecv::WSA_WAIT_TIMEOUT failure(Send %d/%d/%d)\r\n", sent,
                          count, m_nBytesSent);
            m_strLastError = text;
            Close();
            return -2;
        }
        long mask = 0;
        if (EnumNetworkEvents(mask) < 0) {
            m_strLastError = "SendAndRecv::WSAEnumNetworkEvents(...) failure\r\n";
            continue;
        }
        if (mask == 0) {
            m_strLastError = "SendAndRecv get event but not net event\r\n";
            continue;
        }
        m_lNetworkEvents = mask;
        if (mask & FdRead) {
            m_strLastError = "SendAndRecv get read event\r\n";
            int n = ReadRequest(buffer, 4095);
            if (n < 0)
                return -1;
            if (n > 0) {
                // The server answered before the body was complete: stop sending.
                OnRecvData(buffer, n);
                return sent;
            }
        } else if (!m_bConnected) {
            m_strLastError = "SendAndRecv get close even\r\n";
            Close();
            return sent;
        }
        if (mask & FdClose) {
            m_strLastError = "SendAndRecv::Get close event\r\n";
            m_bConnected = 0;
        }
        if (mask & FdWrite) {
            m_strLastError = "SendAndRecv get write event\r\n";
            int n = SendData(bytes + sent, count - sent);
            if (n < 0)
                return n;
            sent += n;
            if (sent >= count)
                return sent;
        }
    }
}

int CHttpClient::Request(const char* method, const char* url)
{
    Reset();
    std::string host;
    std::string object;
    unsigned short port = 80;
    if (!method || !*method || std::strpbrk(method, " \r\n") || !ParseHttpUrl(url, host, port, object))
        return -1;
    m_strHost = host;
    m_nPort = port;
    m_strObject = object.empty() ? "/" : object;
    m_strMethod = method;
    m_strUrl = url;
    if (!m_strSettingsError.empty()) {
        // A setting nobody can read says where the request should not go; it goes nowhere.
        m_strLastError = m_strSettingsError;
        return 0;
    }
    SetDeadline(m_nDeadline);
    int result = RequestWithinDeadline();
    if (WasCutByDeadline()) {
        // Part of an answer is no answer: callers that read the text or save the body
        // never see what came before the cut.
        m_strLastError = "CHttpClient request deadline exceeded\r\n";
        m_strResponseText.clear();
        CloseBodyFile(true);
        result = 0;
    }
    SetDeadline(0);
    return result;
}

int CHttpClient::RequestWithinDeadline()
{
    std::string cookie;
    if (m_bUseCookies) {
        const char* c = m_cookies.GetCookies(m_strUrl.c_str());
        if (c)
            cookie = c;
    }
    if (!Create())
        return 0;
    m_nState = 1;
    if (!Connect(m_strHost.c_str(), m_nPort))
        return 0;

    std::string header = m_strMethod + " " + (m_nProxyType == HttpProxy ? m_strUrl : m_strObject) + " HTTP/1.0\r\n";
    header += "Accept: */*\r\n";
    if (!m_strReferer.empty())
        header += "Referer: " + m_strReferer + "\r\n";
    header += "User-Agent: " + m_strUserAgent + "\r\n";
    if (!m_strSoapAction.empty())
        header += "SOAPAction: \"" + m_strSoapAction + "\"\r\n";
    if (m_strMethod == "POST") {
        if (!m_strContentType.empty())
            header += "Content-Type: " + m_strContentType + "\r\n";
        if (!m_strRequestBody.empty()) {
            m_pRequestBody = m_strRequestBody.data();
            m_nRequestBodyLength = static_cast<int>(m_strRequestBody.size());
        }
        header += "Content-Length: " + std::to_string(m_nRequestBodyLength) + "\r\n";
    }
    if (!cookie.empty())
        header += "Cookie: " + cookie + "\r\n";
    header += "Host: " + m_strHost;
    if (m_nPort != 80)
        header += ":" + std::to_string(m_nPort);
    header += "\r\n\r\n";

    m_nState = 2;
    Trace("send header");
    Send(header.data(), static_cast<int>(header.size()));
    Trace("send and recv header");
    if (IsSymbian())
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    m_nState = 3;
    if (m_nRequestBodyLength > 0 && m_pRequestBody && IsOpen()) {
        m_nBytesSent = 0;
        SendAndRecv(m_pRequestBody, m_nRequestBodyLength);
    }
    Trace("read header");
    if (ReadHeader() < 1) {
        Close();
        return 0;
    }
    if ((m_mode == Mode::Updater && m_nContentLength <= 0 && !m_bChunked) || m_chunks.IsMalformed()) {
        Close();
        return 1;
    }
    if (m_bBodyTruncated || m_nContentLength > (m_bBodyToFile ? m_llMaxBody : std::min(m_llMaxBody, kMaxMemoryBody))) {
        // A body announced over the cap is not worth fetching.
        RefuseBody();
        Close();
        return 1;
    }
    m_nBytesRecv = 0;
    Trace("read body");
    ReadBody();
    Close();
    Trace("read ok");
    return 1;
}

int CHttpClient::SaveToFile(const char* fileName)
{
    if (!fileName || !*fileName) {
        m_strLastError = "无法创建目标文件";
        return 0;
    }
    std::string target = text::NativePath(fileName);
    bool saved;
    if (m_bBodyToFile && !m_strTempFile.empty()) {
        CloseBodyFile(false);
        saved = MoveFileIntoPlace(m_strTempFile, target);
        if (saved)
            m_strTempFile.clear(); // it is the saved file now
    } else {
        saved = sys::WriteFileAtomically(target, m_bBodyToFile ? std::string() : m_strResponseText);
    }
    if (!saved) {
        m_strLastError = "无法创建目标文件";
        return 0;
    }
    return 1;
}
