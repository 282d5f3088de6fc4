#include "platform/sys/FileIo.h"

#include <cerrno>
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
} // namespace

bool WriteFileAtomically(const std::string& nativePath, const std::string& bytes, NewFileMode mode,
                         std::string* error)
{
    mode_t fileMode;
    struct stat st {};
    if (stat(nativePath.c_str(), &st) == 0) {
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

    std::string tmp = nativePath + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return Fail(error, nativePath);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int saved = errno;
            close(fd);
            unlink(tmp.c_str());
            errno = saved;
            return Fail(error, nativePath);
        }
        done += static_cast<size_t>(n);
    }
    if (fchmod(fd, fileMode) != 0 || fsync(fd) != 0) {
        int saved = errno;
        close(fd);
        unlink(tmp.c_str());
        errno = saved;
        return Fail(error, nativePath);
    }
    if (close(fd) != 0 || rename(tmp.c_str(), nativePath.c_str()) != 0) {
        int saved = errno;
        unlink(tmp.c_str());
        errno = saved;
        return Fail(error, nativePath);
    }
    return true;
}

} // namespace sys
