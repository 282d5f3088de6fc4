// Start-up time of the main program up to its login dialog: runs orvane on a copy of the
// program folder several times with the start-up probe, which prints the milliseconds from
// process start to the login dialog and then cancels it (the program ends).
// Usage: bench_startup [runs]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path appDir = BRINDO_APP_DIR;
    if (!fs::exists(appDir / "orvane") || !fs::exists(appDir / "brindo.mdb")) {
        std::fprintf(stderr, "bench_startup: build the program folder first (%s)\n", appDir.c_str());
        return 1;
    }
    const fs::path copy = fs::temp_directory_path() / ("brindo-bench-startup-" + std::to_string(::getpid()));
    fs::copy(appDir, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ::setenv("BRINDO_BENCH_STARTUP", "1", 1);
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);

    std::vector<long long> probe, wall;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::string command = "'" + (copy / "orvane").string() + "' 2>/dev/null";
        FILE* out = ::popen(command.c_str(), "r");
        if (!out)
            return 1;
        char line[256] = {};
        long long ms = -1;
        long long seen = -1;
        while (std::fgets(line, sizeof line, out)) {
            if (std::sscanf(line, "login dialog after %lld ms", &ms) == 1 && seen < 0)
                seen = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                           .count();
        }
        ::pclose(out);
        if (ms < 0) {
            std::fprintf(stderr, "bench_startup: the program did not reach its login dialog\n");
            fs::remove_all(copy);
            return 1;
        }
        probe.push_back(ms);
        wall.push_back(seen);
    }
    fs::remove_all(copy);
    std::sort(probe.begin(), probe.end());
    std::sort(wall.begin(), wall.end());
    std::printf("start-up to the login dialog over %d runs: median %lld ms (min %lld, max %lld) from process "
                "start; median %lld ms as seen by the launcher\n",
                runs, probe[probe.size() / 2], probe.front(), probe.back(), wall[wall.size() / 2]);
    return 0;
}
