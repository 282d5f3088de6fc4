#include "shared/db/SqlText.h"

#include "platform/text/Numbers.h"

#include <cmath>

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

std::string SqlDoubleLiteral(double value)
{
    return std::isfinite(value) ? text::FormatFixed(value, 6) : std::string();
}

std::string NotFiniteError(std::string_view field, double value)
{
    return "字段 " + std::string(field) + " 的数值 " + text::FormatShortest(value) + " 超出范围，不能写入。";
}
