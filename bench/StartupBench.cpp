// Start-up time of the main program up to its login dialog beside a bare Qt Widgets
// program that shows one dialog (bench_bare_dialog), with English texts and with the
// login's Chinese ones (which need the CJK fallback fonts). Each prints the milliseconds
// from process start to its dialog's first paint (drawn and flushed, timed alike by
// platform/win/FirstPaint.h); they run in turn, orvane on a copy of the
// program folder (with its start-up probe, which then cancels the login and ends), and
// each one's best and median of the runs are shown, since the machine may be busy.
// Usage: bench_startup [runs]   (offscreen unless QT_QPA_PLATFORM says otherwise; on an X
// server: QT_QPA_PLATFORM=xcb DISPLAY=:n bench_startup [runs])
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
long long TimeToDialog(const fs::path& program, const char* argument = "")
{
    const std::string command = "'" + program.string() + "' " + argument + " 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return -1;
    char line[256] = {};
    long long ms = -1;
    while (std::fgets(line, sizeof line, out))
        if (ms < 0)
            std::sscanf(line, "login dialog painted after %lld ms", &ms);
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

    struct Side
    {
        const char* name;
        fs::path program;
        const char* argument;
        std::vector<long long> ms;
    };
    Side sides[] = { { "orvane", copy / "orvane", "", {} },
                     { "bare Qt dialog", peer, "", {} },
                     { "bare, Chinese texts", peer, "chinese", {} } };
    for (int i = 0; i < runs; ++i)
        for (Side& side : sides) {
            side.ms.push_back(TimeToDialog(side.program, side.argument));
            if (side.ms.back() < 0) {
                std::fprintf(stderr, "bench_startup: %s did not reach its dialog\n", side.name);
                fs::remove_all(copy);
                return 1;
            }
        }
    fs::remove_all(copy);
    std::printf("start-up to the login dialog's first paint, %d runs each in turn (from process start):\n", runs);
    for (Side& side : sides) {
        std::sort(side.ms.begin(), side.ms.end());
        std::printf("%-20s best %4lld ms, median %4lld ms\n", side.name, side.ms.front(), side.ms[side.ms.size() / 2]);
    }
    const auto ratio = [](const std::vector<long long>& a, const std::vector<long long>& b, size_t at) {
        return double(std::max(1LL, a[at])) / double(std::max(1LL, b[at]));
    };
    const auto& ours = sides[0].ms;
    for (const Side* peerSide : { &sides[1], &sides[2] })
        std::printf("ratio to the %s: of the best %.2f (of the medians %.2f)\n", peerSide->name,
                    ratio(ours, peerSide->ms, 0), ratio(ours, peerSide->ms, ours.size() / 2));
    return 0;
}
