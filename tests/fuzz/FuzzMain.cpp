// The driver every fuzz target links: runs LLVMFuzzerTestOneInput once per file named on the
// command line (a folder: every file in it), or once on standard input without arguments.
// ctest replays the committed inputs with it. In the instrumented build (BRINDO_FUZZ) under
// afl-fuzz, which names its input file with "@@", the target is set up once
// (LLVMFuzzerInitialize) and then runs input after input in persistent mode.
#include "tests/fuzz/FuzzTarget.h"

#if BRINDO_FUZZ
#include "tests/fuzz/AflRuntime.h"

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static int RunFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz: cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "fuzz: %s\n", path.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

#if BRINDO_FUZZ
// afl-fuzz looks for these in the program file: it then keeps a stopped child for the next
// input (persistent) and expects the fork server to start late (deferred); the name of the
// variable that carries its map tells it the program is instrumented.
__attribute__((used)) static const char kAflMarkers[]
    = "##SIG_AFL_PERSISTENT##\0##SIG_AFL_DEFER_FORKSRV##\0__AFL_SHM_ID";

// Inputs one child runs before afl-fuzz forks a fresh one: state a target leaks or keeps
// between inputs cannot pile up for long.
constexpr unsigned kInputsPerChild = 10000;

static void RunAflInputs(const char* file)
{
    // Read into one buffer of afl-fuzz's largest input, so that no input runs code of its
    // own here (a growing buffer would, and afl-fuzz would see the edges vary); then
    // copied to a block of its exact size, so the sanitizer sees any read past its end.
    static char buffer[1 << 20];
    while (afl::NextInput(kInputsPerChild)) {
        const int fd = file ? ::open(file, O_RDONLY) : 0;
        size_t size = 0;
        if (fd >= 0) {
            if (!file)
                ::lseek(fd, 0, SEEK_SET); // afl-fuzz rewrites standard input's file in place
            for (ssize_t n; size < sizeof buffer && (n = ::read(fd, buffer + size, sizeof buffer - size)) > 0;)
                size += size_t(n);
            if (file)
                ::close(fd);
        }
        std::unique_ptr<uint8_t[]> input(new uint8_t[size]);
        std::memcpy(input.get(), buffer, size);
        LLVMFuzzerTestOneInput(input.get(), size);
    }
}
#endif

int main(int argc, char** argv)
{
#if BRINDO_FUZZ
    // Children share the fork server's scratch folder and end without exit handlers;
    // the folder of afl-fuzz's input file holds it (its output folder, or AFL_TMPDIR).
    const bool underAfl = std::getenv("__AFL_SHM_ID") != nullptr;
    if (underAfl && argc > 1) {
        fuzz::KeepScratchIn(fs::path(argv[1]).parent_path().string());
        fuzz::ScratchDir(); // made before the fork: no child's first input runs that code
    }
#endif
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
#if BRINDO_FUZZ
    if (underAfl && afl::StartForkServer()) {
        RunAflInputs(argc > 1 ? argv[1] : nullptr);
        ::_exit(0);
    }
#endif
    if (argc < 2) {
        const std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return 0;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        if (!fs::is_directory(arg)) {
            failures += RunFile(arg);
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(arg))
            if (entry.is_regular_file() && entry.path().filename() != "README.md")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            failures += RunFile(file);
    }
    return failures ? 1 : 0;
}
