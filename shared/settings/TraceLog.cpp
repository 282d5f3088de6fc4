#include "shared/settings/TraceLog.h"

#include "platform/text/Gbk.h"
#include "shared/settings/TextHelpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CTraceLog theTraceLog;

CTraceLog::~CTraceLog()
{
    Close();
}

int CTraceLog::Open()
{
    Close();
    if (m_strPath.empty())
        m_strPath = GetAppDir() + "trace.log";
    // O_APPEND keeps every write at the end even when another process writes too; the log
    // may hold request details, so a new file is private to its owner.
    m_fd = ::open(text::NativePath(m_strPath).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    return m_fd >= 0 ? 1 : 0;
}

int CTraceLog::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return 1;
}

int CTraceLog::Write(const char* text)
{
    if (m_fd < 0 && !Open())
        return 0;
    size_t len = text ? std::strlen(text) : 0;
    size_t done = 0;
    while (done < len) {
        ssize_t n = ::write(m_fd, text + done, len - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    fdatasync(m_fd);
    return 1;
}
