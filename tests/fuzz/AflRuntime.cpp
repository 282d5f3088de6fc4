// afl-fuzz's side of a gcc build with -fsanitize-coverage=trace-pc: gcc calls
// __sanitizer_cov_trace_pc at every basic block, the callback counts the edge from the
// previous block into afl-fuzz's shared map, and the fork server speaks afl-fuzz's protocol
// (fds 198/199) so each target sets up once and then runs input after input in one
// process. Built without instrumentation of its own: the callback must not call itself.
#include "tests/fuzz/AflRuntime.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kControlFd = 198; // afl-fuzz writes, the fork server reads
constexpr int kStatusFd = 199; // the other way
constexpr unsigned kMapBits = 16; // afl-fuzz's default map of 64 KiB

// Null until afl-fuzz's map is attached in a child: every test executable of the build
// runs the callback, and there it must cost no more than a load and a branch.
unsigned char* g_area = nullptr;
unsigned char* g_shared = nullptr;
bool g_persistent = false;
unsigned g_left = 0;
thread_local uintptr_t g_previous __attribute__((tls_model("initial-exec"))) = 0;

bool ReadWord(uint32_t& word) { return ::read(kControlFd, &word, sizeof word) == sizeof word; }
bool WriteWord(uint32_t word) { return ::write(kStatusFd, &word, sizeof word) == sizeof word; }

} // namespace

extern "C" void __sanitizer_cov_trace_pc()
{
    unsigned char* area = g_area;
    if (!area)
        return;
    // The block's address (where the call returns to), spread over the map.
    const uintptr_t block = (uintptr_t(__builtin_return_address(0)) * 0x9E3779B97F4A7C15ull) >> (64 - kMapBits);
    ++area[block ^ g_previous];
    g_previous = block >> 1; // A->B and B->A count apart
}

bool afl::StartForkServer()
{
    const char* id = std::getenv("__AFL_SHM_ID");
    if (!id)
        return false;
    void* shared = ::shmat(std::atoi(id), nullptr, 0);
    if (shared == reinterpret_cast<void*>(-1))
        return false;
    g_shared = static_cast<unsigned char*>(shared);

    // The greeting names the map's size: afl-fuzz would otherwise clear and scan a map of
    // megabytes after every input.
    constexpr uint32_t kOptionsEnabled = 0x80000001, kOptionMapSize = 0x40000000;
    constexpr uint32_t hello = kOptionsEnabled | kOptionMapSize | (((1u << kMapBits) - 1) << 1);
    // Without afl-fuzz on the status fd (afl-fuzz's AFL_NO_FORKSRV) the process runs one input.
    if (!WriteWord(hello)) {
        g_area = g_shared;
        return true;
    }
    pid_t child = -1;
    bool stopped = false;
    for (;;) {
        uint32_t timedOut = 0;
        if (!ReadWord(timedOut))
            ::_exit(0); // afl-fuzz has gone
        int status = 0;
        // afl-fuzz killed a stopped child that ran too long: collect it, fork afresh.
        if (stopped && timedOut) {
            stopped = false;
            if (::waitpid(child, &status, 0) < 0)
                ::_exit(1);
        }
        if (stopped) {
            ::kill(child, SIGCONT);
            stopped = false;
        } else {
            child = ::fork();
            if (child < 0)
                ::_exit(1);
            if (child == 0) {
                ::close(kControlFd);
                ::close(kStatusFd);
                g_persistent = true;
                return true;
            }
        }
        if (!WriteWord(uint32_t(child)) || ::waitpid(child, &status, WUNTRACED) < 0)
            ::_exit(1);
        stopped = WIFSTOPPED(status);
        if (!WriteWord(uint32_t(status)))
            ::_exit(1);
    }
}

bool afl::NextInput(unsigned count)
{
    static bool first = true;
    if (first) {
        first = false;
        g_left = count;
    } else if (!g_persistent || --g_left == 0) {
        g_area = nullptr; // what runs on the way out is no input's
        return false;
    } else {
        // afl-fuzz clears the map, writes the next input and wakes us.
        ::raise(SIGSTOP);
    }
    g_previous = 0;
    g_area = g_shared;
    return g_left > 0;
}
