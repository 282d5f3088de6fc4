/*
 * Finds the running program's file through /proc/self/exe and takes its folder from that path,
 * unless a folder set for tests, kept in a function-local static, comes first.
 */
#include "platform/sys/AppPath.h"

#include <climits>
#include <unistd.h>

namespace sys {

namespace {
std::string& Override()
{
    static std::string dir;
    return dir;
}
} // namespace

std::string ProgramFile()
{
    std::string buf(PATH_MAX, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0)
        return {};
    buf.resize(static_cast<size_t>(n));
    return buf;
}

std::string ProgramDir()
{
    if (!Override().empty())
        return Override();
    std::string file = ProgramFile();
    size_t slash = file.rfind('/');
    // The slash is kept: "/opt/a/prog" gives "/opt/a/". An unreadable link leaves file empty and
    // gives "./".
    return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
}

void SetProgramDirForTesting(const std::string& nativeDir)
{
    Override() = nativeDir;
    if (!Override().empty() && Override().back() != '/')
        Override() += '/';
}

} // namespace sys
