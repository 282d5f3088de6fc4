// Resident memory of the program with a 1,000,000-row customer list open, beside the same
// program idle at its login dialog, both from /proc in the same process run: orvane runs
// offscreen on a copy of the program folder whose database holds the customers, its probe
// prints the resident set at the login dialog, logs in, opens the customer list (menu
// command 32773) and prints it again; then it is closed by SIGTERM. Best of several runs.
// Usage: bench_memory [rows] [runs]
#include "bench/BenchSupport.h"
#include "platform/sys/PasswordHash.h"
#include "shared/db/DbConnection.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct Figures
{
    long long login = -1; // kB
    long long view = -1;
};

Figures RunOnce(const fs::path& program)
{
    Figures f;
    int out[2];
    if (::pipe(out) != 0)
        return f;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string path = program.string();
    char* args[] = { path.data(), nullptr };
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return f;
    }
    FILE* in = ::fdopen(out[0], "r");
    char line[256] = {};
    while (std::fgets(line, sizeof line, in)) {
        std::sscanf(line, "resident at login %lld kB", &f.login);
        if (std::sscanf(line, "resident with the view open %lld kB", &f.view) == 1) {
            ::kill(pid, SIGTERM);
            break;
        }
    }
    std::fclose(in);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows while it runs
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path appDir = BRINDO_APP_DIR;
    if (!fs::exists(appDir / "orvane") || !fs::exists(appDir / "brindo.mdb")) {
        std::fprintf(stderr, "bench_memory: build the program folder first (%s)\n", appDir.c_str());
        return 1;
    }
    const fs::path copy = fs::temp_directory_path() / ("brindo-bench-memory-" + std::to_string(::getpid()));
    fs::copy(appDir, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    {
        CDbConnection conn;
        std::string hash;
        if (!conn.Open("Provider=SQLite;Data Source=" + (copy / "brindo.mdb").string()) || !sys::HashPassword("roded", hash)
            || !conn.Execute("update UserData set UserPass='" + hash + "' where UserName='roded'")
            || !conn.Execute("delete from CustomerData") || !bench::FillCustomers(conn, rows)) {
            std::fprintf(stderr, "bench_memory: could not prepare the database\n");
            fs::remove_all(copy);
            return 1;
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("BRINDO_TEST_LOGIN", "roded:roded", 1);
    ::setenv("BRINDO_BENCH_MEMORY", "32773", 1);
    ::setenv("XDG_CONFIG_HOME", (copy / "config").c_str(), 1);

    Figures best;
    long long leastGrowth = -1;
    for (int i = 0; i < runs; ++i) {
        Figures f = RunOnce(copy / "orvane");
        if (f.login < 0 || f.view < 0) {
            std::fprintf(stderr, "bench_memory: the program did not report both figures\n");
            fs::remove_all(copy);
            return 1;
        }
        std::printf("run %d: at login %.1f MB, with the list open %.1f MB\n", i + 1, f.login / 1024.0, f.view / 1024.0);
        if (leastGrowth < 0 || f.view - f.login < leastGrowth) {
            leastGrowth = f.view - f.login;
            best = f;
        }
    }
    fs::remove_all(copy);
    std::printf("resident memory, %d customers, best of %d runs: idle at login %.1f MB | customer list open %.1f MB | "
                "above idle %.1f MB\n",
                rows, runs, best.login / 1024.0, best.view / 1024.0, leastGrowth / 1024.0);
    return 0;
}
