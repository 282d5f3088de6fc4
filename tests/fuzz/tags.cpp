// The tag scanner on any HTML or XML text: names, attributes, inner texts and options.
#include "shared/settings/TagScanner.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTagScanner scanner;
    scanner.m_strText.assign(reinterpret_cast<const char*>(data), size);
    const char* tag = scanner.Reset();
    // Starting n at 0 and going on while n <= size lets at most size + 1 tags through, so a Next
    // that stopped advancing would still end the loop. A null from Reset, as from Next, means no
    // tag.
    for (size_t n = 0; tag && n <= size; ++n, tag = scanner.Next()) {
        const char* name = scanner.GetTagName(tag);
        fuzz::Require(!name || std::strlen(name) <= 31, "a tag name holds at most 31 bytes");
        const char* inner = scanner.GetInnerText(tag);
        fuzz::Require(!inner || std::strlen(inner) <= 1023, "an inner text holds at most 1023 bytes");
        // The four names are asked of each tag whether it carries them or not; null is an accepted
        // answer, only length is checked.
        for (const char* attribute : { "name", "value", "id", "src" }) {
            const char* value = scanner.GetAttribute(tag, attribute);
            fuzz::Require(!value || std::strlen(value) <= 1023, "a value holds at most 1023 bytes");
        }
        std::vector<std::string> options;
        scanner.GetOptions(tag, options);
    }
    return 0;
}
