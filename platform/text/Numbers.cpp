#include "platform/text/Numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace text {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Length of the decimal number at the start of s (0 when there is none).
size_t DecimalPrefixLength(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < s.size() && IsDigit(s[j])) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    return i;
}

// Whether a decimal number (as DecimalPrefixLength accepts it) is at least 1 in magnitude:
// the power of ten of its first significant digit, with its exponent, is not negative.
// Only asked of numbers too large or too small for a double, whose power is far from 0.
bool AtLeastOne(std::string_view s)
{
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    long long power = 0;
    bool significant = false;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (significant || s[i] != '0') {
            significant = true;
            ++power;
        }
    }
    power = significant ? power - 1 : 0;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
            if (significant)
                continue;
            --power;
            significant = s[i] != '0';
        }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        long long exponent = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000000LL); // far beyond any double
        power += negative ? -exponent : exponent;
    }
    return power >= 0;
}

double ReadDecimal(std::string_view s)
{
    // from_chars takes no leading '+'.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    double value = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as 0, the nearest value there is ("1e-400", as
        // atof reads it); too large has no nearest value and reads as infinite.
        if (!AtLeastOne(s))
            return 0.0;
        return (!s.empty() && s[0] == '-') ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

} // namespace

bool ParseLong(std::string_view s, long long& value)
{
    // One optional sign only, then a digit ("+-2" is not a number). from_chars takes a '-'
    // itself but no '+'.
    size_t firstDigit = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (firstDigit >= s.size() || !IsDigit(s[firstDigit]))
        return false;
    if (s[0] == '+')
        s.remove_prefix(1);
    auto res = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool ParseDouble(std::string_view s, double& value)
{
    size_t len = DecimalPrefixLength(s);
    if (len == 0 || len != s.size())
        return false;
    double v = ReadDecimal(s);
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

int AtoiPrefix(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double AtofPrefix(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    s.remove_prefix(i);
    size_t len = DecimalPrefixLength(s);
    return len == 0 ? 0.0 : ReadDecimal(s.substr(0, len));
}

bool ReadLongPrefix(std::string_view s, int& value)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (i >= s.size() || !IsDigit(s[i]))
        return false;
    value = AtoiPrefix(s);
    return true;
}

bool ReadDoublePrefix(std::string_view s, double& value)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    s.remove_prefix(i);
    size_t len = DecimalPrefixLength(s);
    if (len == 0)
        return false;
    double v = ReadDecimal(s.substr(0, len));
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

std::string FormatFixed(double value, int decimals)
{
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return "0";
    return std::string(buf, res.ptr);
}

std::string FormatShortest(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc())
        return "0";
    return std::string(buf, res.ptr);
}

} // namespace text
