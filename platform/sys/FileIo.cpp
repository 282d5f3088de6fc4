#include "platform/sys/FileIo.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

bool Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

// The file a path finally names: a symbolic link is followed to its target (even one that
// does not exist yet), so saving through a link changes the target and keeps the link.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buf[PATH_MAX];
        ssize_t n = readlink(current.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return current;
        std::string target(buf, static_cast<size_t>(n));
        if (target.empty() || target[0] != '/') {
            size_t slash = current.rfind('/');
            target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
        current = target;
    }
    return current;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// When the folder takes no new file but the file itself may be written (a settings file
// made writable for its users in a shared program folder), it is rewritten in place. Not
// atomic, so only this case uses it.
bool WriteInPlace(const std::string& path, const std::string& bytes, std::string* error)
{
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Fail(error, path);
    if (!WriteAll(fd, bytes) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return Fail(error, path);
    }
    if (close(fd) != 0)
        return Fail(error, path);
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& nativePath, const std::string& bytes, NewFileMode mode,
                         std::string* error)
{
    const std::string target = FollowLinks(nativePath);
    mode_t fileMode;
    struct stat st {};
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return Fail(error, nativePath);
        }
        fileMode = st.st_mode & 07777;
    } else if (mode == NewFileMode::Secret) {
        fileMode = 0600;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fileMode = 0666 & ~mask;
    }

    std::string tmp = target + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        if ((errno == EACCES || errno == EPERM || errno == EROFS) && exists && access(target.c_str(), W_OK) == 0)
            return WriteInPlace(target, bytes, error);
        return Fail(error, nativePath);
    }
    if (!WriteAll(fd, bytes) || fchmod(fd, fileMode) != 0 || fsync(fd) != 0) {
        int saved = errno;
        close(fd);
        unlink(tmp.c_str());
        errno = saved;
        return Fail(error, nativePath);
    }
    if (close(fd) != 0 || rename(tmp.c_str(), target.c_str()) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        errno = saved;
        return Fail(error, nativePath);
    }
    return true;
}

bool MakePrivateDirs(const std::string& nativeDir)
{
    for (size_t pos = 1; pos <= nativeDir.size(); ++pos) {
        if (pos == nativeDir.size() || nativeDir[pos] == '/') {
            if (::mkdir(nativeDir.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

} // namespace sys
