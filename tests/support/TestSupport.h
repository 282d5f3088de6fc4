#pragma once
// Small helpers shared by every test executable: temporary folders, fixture paths,
// whole-file reads and writes in bytes.

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// A temporary folder removed with its content when the object goes away.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_strPath; } // native path, ends with '/'
    std::string File(const std::string& name) const { return m_strPath + name; }

private:
    std::string m_strPath;
};

std::string FixturePath(const std::string& name); // tests/fixtures/<name>

// A path that ctest passes in the environment (the source folder, built programs and
// modules): paths kept out of the compiled tests let any checkout reuse their objects from
// ccache. Throws when it is unset, as when a test is started without ctest.
std::string EnvPath(const char* name);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Runs body as a user without privileges and returns its result: directly when the tests
// do not run as root, else in a child process that dropped to the user "nobody" (root may
// write where users may not, so a test of a refused write must not run as root). Files
// the body needs must be reachable by that user.
int RunUnprivileged(const std::function<int()>& body);

// Runs work in a child process killed after 0, 2, 5, 9 ... ms (each delay half as long again
// plus 2) while the delay stays under limitMs, until a run ends by itself before its kill.
// After each run check(delayMs, exitCode) looks at what it left: exitCode is work's result
// when the run ended by itself, -1 when it was killed; check returning false stops the runs.
// Returns whether a run ended by itself.
bool KillAtGrowingDelays(int limitMs, const std::function<int()>& work,
                         const std::function<bool(int delayMs, int exitCode)>& check);

// Sets (or, with a null value, unsets) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A time bound for a test that proves work is done in linear time: the sanitizers make
// every step several times slower (more so on a loaded machine), still far below what a
// quadratic reading of the same input would take.
inline std::chrono::milliseconds TimeLimit(std::chrono::milliseconds plain)
{
#ifdef __SANITIZE_ADDRESS__
    return plain * 20;
#else
    return plain;
#endif
}

// The processor time this thread has used: what a linear-time bound measures, since other
// processes on a loaded machine stretch wall time but not this.
inline std::chrono::nanoseconds ThreadCpuTime()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

} // namespace testsupport
