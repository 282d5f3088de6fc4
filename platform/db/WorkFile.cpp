#include "platform/db/WorkFile.h"

#include "platform/sys/FileIo.h"
#include "platform/sys/UserFolders.h"
#include "platform/text/Gbk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

constexpr std::string_view kWorkPrefix = "copy-";
constexpr std::string_view kWorkSuffix = ".db";

bool IsWorkFileName(std::string_view name)
{
    return name.size() == kWorkPrefix.size() + 6 + kWorkSuffix.size() && name.substr(0, kWorkPrefix.size()) == kWorkPrefix
        && name.substr(name.size() - kWorkSuffix.size()) == kWorkSuffix;
}

// The folder and its parents, each made private when new; the last one is made private
// when it exists already too, since copies of the database lie in it.
bool MakePrivateFolder(const std::string& dir)
{
    if (!sys::MakePrivateDirs(dir))
        return false;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        errno = EPERM;
        return false;
    }
    return (st.st_mode & 0077) == 0 || ::chmod(dir.c_str(), 0700) == 0;
}

} // namespace

int CreateLockedFile(std::string& pattern)
{
    for (;;) {
        std::string name = pattern;
        const size_t suffix = name.size() - name.rfind("XXXXXX") - 6;
        // Made 0600 and closed to started programs from its first moment; on a file system
        // without owners (a FAT stick) the mode is not kept, which the caller's choice of
        // folder allows for.
        const int fd = ::mkostemps(name.data(), static_cast<int>(suffix), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // A sweep may have taken the name between its creation and the lock: then the
        // file is gone, and another name is tried. Where the file system has no locks the
        // file goes without one, and no sweep can remove it either.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        struct stat own {}, named {};
        errno = 0;
        const bool same = ::fstat(fd, &own) == 0 && ::stat(name.c_str(), &named) == 0 && own.st_ino == named.st_ino
            && own.st_dev == named.st_dev;
        const int why = errno;
        if (same) {
            pattern = name;
            return fd;
        }
        ::close(fd);
        if (why != ENOENT && why != 0) {
            errno = why;
            return -1;
        }
    }
}

void RemoveLeftovers(const std::string& folder, const std::function<bool(std::string_view)>& isLeftover,
                     const std::function<bool(int)>& holdsMark)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        if (!isLeftover(e->d_name))
            continue;
        const std::string path = folder + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        // Held while the name goes, so the copy that made it cannot be running; the mark is
        // read under it too, so no copy is writing it meanwhile.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && (!holdsMark || holdsMark(fd)))
            ::unlink(path.c_str());
        if (fd >= 0)
            ::close(fd);
    }
    ::closedir(dir);
}

WorkFile::~WorkFile()
{
    if (m_fd >= 0) {
        ::unlink(m_strPath.c_str());
        ::close(m_fd);
    }
}

bool WorkFile::Create(std::string& error)
{
    const std::string folder = sys::UserWorkFolder();
    if (folder.empty() || !MakePrivateFolder(folder)) {
        error = "无法创建临时文件夹: " + text::FromNativePath(folder) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
        return false;
    }
    RemoveLeftovers(folder, IsWorkFileName);
    std::string path = folder + "/" + std::string(kWorkPrefix) + "XXXXXX" + std::string(kWorkSuffix);
    m_fd = CreateLockedFile(path);
    if (m_fd < 0) {
        error = "无法创建临时文件: " + text::FromNativePath(folder) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
        return false;
    }
    m_strPath = path;
    return true;
}

} // namespace db
