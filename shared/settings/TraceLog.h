#pragma once
// Diagnostic text appended to "trace.log" in the program folder. One instance per
// deliverable, theTraceLog; writers bring their own line ends.

#include <string>

class CTraceLog
{
public:
    CTraceLog() = default;
    virtual ~CTraceLog();
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;

    int Open();
    int Close();
    int Write(const char* text);

    // Tests point the log elsewhere; the next Open uses the path.
    void SetPath(const std::string& path) { m_strPath = path; }
    const std::string& GetPath() const { return m_strPath; }

private:
    int m_fd = -1;
    std::string m_strPath;
};

extern CTraceLog theTraceLog;
