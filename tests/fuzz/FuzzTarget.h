#pragma once
// A fuzz target's entry point (libFuzzer's signature) and the check its properties use.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size)
{
    return { reinterpret_cast<const char*>(data), size };
}

// A broken property is a crash to the fuzzer, with the reason on standard error.
inline void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz: property broken: %s\n", what);
        std::abort();
    }
}

// A private scratch folder for targets that read from files; removed at exit.
const std::string& ScratchDir();
// Makes ScratchDir a folder in `parent` that stays (before the first ScratchDir call).
void KeepScratchIn(const std::string& parent);

} // namespace fuzz
