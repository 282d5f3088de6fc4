// Start-up time of the main program up to its login dialog beside a bare Qt Widgets
// program that shows one dialog (bench_bare_dialog). Both print the milliseconds from
// process start to their dialog shown; they run in turn on a copy of the program folder
// (orvane with its start-up probe, which then cancels the login and ends), and each
// side's best and median of the runs are shown, since the machine may be busy.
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

namespace {

// Milliseconds the program reports from its start to its dialog; -1 when it reports none.
long long TimeToDialog(const fs::path& program)
{
    const std::string command = "'" + program.string() + "' 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return -1;
    char line[256] = {};
    long long ms = -1;
    while (std::fgets(line, sizeof line, out))
        if (ms < 0)
            std::sscanf(line, "login dialog after %lld ms", &ms);
    ::pclose(out);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const fs::path appDir = BRINDO_APP_DIR;
    const fs::path peer = fs::canonical("/proc/self/exe").parent_path() / "bench_bare_dialog";
    if (!fs::exists(appDir / "orvane") || !fs::exists(appDir / "brindo.mdb") || !fs::exists(peer)) {
        std::fprintf(stderr, "bench_startup: build the program folder and bench_bare_dialog first (%s)\n",
                     appDir.c_str());
        return 1;
    }
    const fs::path copy = fs::temp_directory_path() / ("brindo-bench-startup-" + std::to_string(::getpid()));
    fs::copy(appDir, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ::setenv("BRINDO_BENCH_STARTUP", "1", 1);
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);

    std::vector<long long> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(TimeToDialog(copy / "orvane"));
        theirs.push_back(TimeToDialog(peer));
        if (ours.back() < 0 || theirs.back() < 0) {
            std::fprintf(stderr, "bench_startup: %s did not reach its dialog\n", ours.back() < 0 ? "orvane" : "the peer");
            fs::remove_all(copy);
            return 1;
        }
    }
    fs::remove_all(copy);
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double ratio = double(std::max(1LL, ours.front())) / double(std::max(1LL, theirs.front()));
    std::printf("start-up to the login dialog, %d runs each in turn (from process start):\n"
                "orvane          best %4lld ms, median %4lld ms\n"
                "bare Qt dialog  best %4lld ms, median %4lld ms\n"
                "ratio of the best %.2f (of the medians %.2f)\n",
                runs, ours.front(), ours[ours.size() / 2], theirs.front(), theirs[theirs.size() / 2], ratio,
                double(ours[ours.size() / 2]) / double(std::max(1LL, theirs[theirs.size() / 2])));
    return 0;
}
