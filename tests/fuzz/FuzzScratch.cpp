#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <unistd.h>

const std::string& fuzz::ScratchDir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "brindo-fuzz.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(fuzz::ScratchDir()); });
        return pattern + "/";
    }();
    return dir;
}
