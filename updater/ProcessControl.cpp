/*
 * Finds, signals and starts programs by their executable file. The running check and the closing
 * call both rest on one scan of /proc, whose result is a snapshot that can be out of date when it
 * is used. Starting is separate: two forks keep the new program from being the caller's child, and
 * a pipe tells the caller whether exec worked.
 */
#include "updater/ProcessControl.h"

#include "platform/text/Gbk.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string CanonicalFile(const std::string& file)
{
    std::string native = text::NativePath(file);
    char buffer[PATH_MAX];
    if (realpath(native.c_str(), buffer))
        return buffer;
    // A file that is gone cannot be resolved; its plain path can still match a process marked as
    // deleted.
    return native;
}

bool ReadAll(int fd, void* data, size_t size, size_t& got)
{
    got = 0;
    while (got < size) {
        ssize_t n = read(fd, static_cast<char*>(data) + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file returns true with got short of size, so the caller has to look at got.
        if (n <= 0)
            return n == 0;
        got += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::vector<pid_t> FindProcessesByFile(const std::string& file)
{
    std::vector<pid_t> found;
    std::string wanted = CanonicalFile(file);
    if (wanted.empty() || wanted[0] != '/')
        return found;
    // The kernel marks the executable of a process whose file was replaced or removed.
    std::string replaced = wanted + " (deleted)";
    DIR* dir = opendir("/proc");
    if (!dir)
        return found;
    pid_t self = getpid();
    while (struct dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        // Names such as "self" give 0 and drop out here; the calling process is left out so that
        // it never signals itself.
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        std::string link = std::string("/proc/") + entry->d_name + "/exe";
        char target[PATH_MAX + 16];
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue; // another user's process, a kernel thread, or gone meanwhile
        // readlink adds no terminating zero, so the length comes from n.
        std::string exe(target, static_cast<size_t>(n));
        if (exe == wanted || exe == replaced)
            found.push_back(static_cast<pid_t>(pid));
    }
    closedir(dir);
    return found;
}

bool IsProcessRunning(const std::string& file)
{
    return !FindProcessesByFile(file).empty();
}

bool CloseProcessesByName(const std::string& file, bool terminate)
{
    std::vector<pid_t> pids = FindProcessesByFile(file);
    if (pids.empty())
        return true;
    for (pid_t pid : pids)
        kill(pid, terminate ? SIGKILL : SIGTERM);
    // False even when every signal was sent, since the processes may still be ending; only a later
    // call that finds none returns true.
    return false;
}

bool StartProgramDetached(const std::string& file, const std::vector<std::string>& arguments,
                          std::string* error)
{
    std::string native = text::NativePath(file);
    if (native.empty() || native[0] != '/') {
        if (error)
            *error = "程序路径不是绝对路径: " + file;
        return false;
    }
    std::vector<std::string> argv;
    argv.push_back(native);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw;
    // These pointers lead into argv's strings, so argv must stay unchanged until execv.
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes
    // it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (error)
            *error = "无法启动程序: " + text::FromUtf8Lenient(std::strerror(errno));
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        int saved = errno;
        close(report[0]);
        close(report[1]);
        if (error)
            *error = "无法启动程序: " + text::FromUtf8Lenient(std::strerror(saved));
        return false;
    }
    if (child == 0) {
        close(report[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                int err = errno;
                ssize_t ignored = write(report[1], &err, sizeof err);
                (void)ignored;
            }
            // The middle process ends at once, which hands the grandchild to init or a subreaper;
            // _exit leaves the caller's copied stdio buffers unflushed.
            _exit(0);
        }
        // A blocked signal mask and ignored signals survive exec, so the program would otherwise
        // inherit the caller's.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGCHLD, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        execv(raw[0], raw.data());
        int err = errno;
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    // While the caller held its own write end, the read below would never see the end of the pipe
    // after a successful exec.
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    size_t got = 0;
    ReadAll(report[0], &err, sizeof err, got);
    close(report[0]);
    // A full int is the errno of a failed fork or exec; nothing read means that exec succeeded,
    // not that the program keeps running.
    if (got == sizeof err) {
        if (error)
            *error = "无法启动程序 " + file + ": " + text::FromUtf8Lenient(std::strerror(err));
        return false;
    }
    return true;
}
