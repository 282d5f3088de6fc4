#pragma once
// What a built plug-in library shows the program that loads it: the names it exports and
// the libraries it needs, read from the file with nm and readelf.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace moduletest {

inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The module exports exactly these entries (the linker's own section markers aside) and
// needs no library beyond the C and C++ runtimes but libbrindo.so.
inline void ExpectEntriesAndSharedLibraryOnly(
    const std::string& module, const std::vector<std::string>& entries)
{
    SCOPED_TRACE(module);
    std::string expected;
    for (const std::string& entry : entries)
        expected += entry + "\n";
    const std::string exported = Output(
        "nm -D --defined-only '" + module + "' | awk '$2 ~ /[TDBVW]/ && $3 !~ /^_/ {print $3}' | sort");
    EXPECT_EQ(exported, expected);
    const std::string needed = Output("readelf -d '" + module
        + "' | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]/\\1/p'"
          " | grep -v -e '^libc\\.' -e '^libstdc++' -e '^libgcc_s' -e '^libm\\.'");
    // A sanitizer build adds its runtimes and the Qt libraries its uninlined code calls.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_EQ(needed, "libbrindo.so\n");
#else
    EXPECT_NE(needed.find("libbrindo.so\n"), std::string::npos);
#endif
}

} // namespace moduletest
