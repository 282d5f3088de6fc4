/*
 * Picks the scratch folder on the first ScratchDir call and returns that name from then on: a
 * fixed one inside the parent given earlier to KeepScratchIn, or else a fresh temporary one
 * deleted at exit.
 */
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <unistd.h>

namespace {
std::string g_keptIn;
}

void fuzz::KeepScratchIn(const std::string& parent) { g_keptIn = parent; }

const std::string& fuzz::ScratchDir()
{
    // Never destroyed: the exit handler that removes the folder still reads the name.
    static const std::string& dir = *[] {
        if (!g_keptIn.empty()) {
            const std::filesystem::path kept = std::filesystem::path(g_keptIn) / "brindo-scratch";
            std::filesystem::create_directories(kept);
            return new std::string(kept.string() + "/");
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "brindo-fuzz.XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so pattern then holds the real path.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        static const bool cleanup = (std::atexit([] { std::filesystem::remove_all(fuzz::ScratchDir()); }), true);
        (void)cleanup;
        return new std::string(pattern + "/");
    }();
    return dir;
}
