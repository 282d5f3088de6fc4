/*
 * Wraps POSIX and standard library calls for the tests. Temporary folders and environment changes
 * belong to objects whose destructors undo them. Work that must be killed or stripped of rights
 * runs in a forked child, which hands back only an exit status: results are cut to 0 to 255, and
 * what the child changes in memory is lost to the test.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <cerrno>
#include <csignal>
#include <thread>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    // mkdtemp writes the real name over the six X's, so it needs a writable buffer, and pattern
    // holds the folder's path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "brindo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_strPath = pattern + "/";
}

TempDir::~TempDir()
{
    // With an error_code a failed removal cannot throw out of the destructor, which would end the
    // test program.
    std::error_code ec;
    std::filesystem::remove_all(m_strPath, ec);
}

std::string FixturePath(const std::string& name)
{
    const char* dir = std::getenv("BRINDO_FIXTURES");
    return std::string(dir ? dir : "tests/fixtures") + "/" + name;
}

std::string EnvPath(const char* name)
{
    // An empty value counts as unset.
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) + " is not set: run the tests with ctest");
    return value;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string, so a test can poll for one that is still
    // to be written.
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

bool KillAtGrowingDelays(int limitMs, const std::function<int()>& work,
                         const std::function<bool(int delayMs, int exitCode)>& check)
{
    // The plus 2 gets the delay away from 0; after 9 comes 9 * 3 / 2 + 2 = 15.
    for (int delayMs = 0; delayMs < limitMs; delayMs = delayMs * 3 / 2 + 2) {
        const pid_t child = fork();
        if (child < 0)
            return false;
        // _exit leaves out the exit handlers and buffered output that the child copied from the
        // test program.
        if (child == 0)
            _exit(work());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        int status = 0;
        // A child that ended before the kill keeps its own exit status until this call collects
        // it, so the late signal does not hide the result.
        waitpid(child, &status, 0);
        const bool ended = WIFEXITED(status);
        // check also sees the run that ended by itself, but its answer no longer matters then: the
        // result is true.
        if (!check(delayMs, ended ? WEXITSTATUS(status) : -1) || ended)
            return ended;
    }
    return false;
}

int RunUnprivileged(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The order matters: once the user id is dropped, the process may no longer change its
        // groups. If a step fails the child exits with 126, so body never runs with root's rights.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(126);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then started again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only the pointer to the name is kept, so the name must outlive the object, as a literal does.
ScopedEnv::ScopedEnv(const char* name, const char* value)
    : m_name(name)
{
    // The old value is copied before setenv can overwrite it; m_old stays empty when the variable
    // was unset, and the destructor then unsets it again.
    if (const char* old = std::getenv(name))
        m_old = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        ::setenv(m_name, m_old->c_str(), 1);
    else
        ::unsetenv(m_name);
}

} // namespace testsupport
