#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <unistd.h>

const std::string& fuzz::ScratchDir()
{
    // Never destroyed: the exit handler that removes the folder still reads the name.
    static const std::string& dir = *[] {
        std::string pattern = (std::filesystem::temp_directory_path() / "brindo-fuzz.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return new std::string(pattern + "/");
    }();
    static const bool cleanup = (std::atexit([] { std::filesystem::remove_all(fuzz::ScratchDir()); }), true);
    (void)cleanup;
    return dir;
}
