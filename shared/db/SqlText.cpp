#include "shared/db/SqlText.h"

std::string QuoteSqlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    // A GBK trail byte is never 0x27, so doubling byte by byte keeps characters whole.
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}
