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
    if (!std::isfinite(value))
        return std::string();
    // Six decimals where they hold the number; a number they would cut (0.1234567, a
    // millionth and less) is written with every digit it needs.
    std::string six = text::FormatFixed(value, 6);
    double back = 0;
    return text::ParseDouble(six, back) && back == value ? six : text::FormatShortest(value);
}

std::string NotFiniteError(std::string_view field, double value)
{
    return "字段 " + std::string(field) + " 的数值 " + text::FormatShortest(value) + " 超出范围，不能写入。";
}
