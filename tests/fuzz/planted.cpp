// Not a parser: the self-test's target (afl_selftest.sh). Its crash hides behind a chain of
// byte comparisons that afl-fuzz only gets through when it sees each new edge.
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Byte by byte: the compiler may not merge the comparisons into one wide one.
    const volatile uint8_t* bytes = data;
    if (size >= 3 && bytes[0] == 'F')
        if (bytes[1] == 'U')
            if (bytes[2] == '!')
                fuzz::Require(false, "the planted crash");
    return 0;
}
