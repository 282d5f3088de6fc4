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
    value = v == 0 ? 0.0 : v; // "-0" is zero: a stored -0.0 would come back as "-0"
    return true;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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

namespace {

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool ReadWholeNumber(std::string_view s, int& value)
{
    s = TrimBlanks(s);
    long long v = 0;
    if (!s.empty() && (!ParseLong(s, v) || v < INT_MIN || v > INT_MAX))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool ReadNumber(std::string_view s, double& value)
{
    s = TrimBlanks(s);
    double v = 0;
    if (!s.empty() && !ParseDouble(s, v))
        return false;
    value = v;
    return true;
}

bool IsMoney(double value) { return std::isfinite(value) && std::fabs(value) < kMoneyLimit; }

bool ReadMoney(std::string_view s, double& value)
{
    s = TrimBlanks(s);
    double v = 0;
    if (!s.empty() && (!ParseDouble(s, v) || !IsMoney(v)))
        return false;
    value = v;
    return true;
}

std::string FormatMoney(double value)
{
    if (!std::isfinite(value))
        return {};
    // 15 significant digits: "d.dddddddddddddde+XX".
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string_view sci(buf, size_t(res.ptr - buf));
    size_t e = sci.find('e');
    std::string digits = std::string(1, sci[0]) + std::string(sci.substr(2, e - 2));
    int exponent = 0;
    std::string_view exp = sci.substr(e + 1);
    if (!exp.empty() && exp[0] == '+')
        exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    // The digits of the amount in cents, and the digit after them that decides the rounding.
    const long long point = exponent + 1; // digits before the point
    std::string cents;
    char next = '0';
    for (long long i = std::min(point, 0LL); i < point + 3; ++i) {
        char d = i >= 0 && i < static_cast<long long>(digits.size()) ? digits[size_t(i)] : '0';
        if (i < point + 2)
            cents += d;
        else
            next = d;
    }
    if (next >= '5') {
        size_t i = cents.size();
        while (i > 0 && cents[i - 1] == '9')
            cents[--i] = '0';
        if (i == 0)
            cents.insert(cents.begin(), '1');
        else
            ++cents[i - 1];
    }
    size_t lead = cents.find_first_not_of('0');
    if (lead == std::string::npos)
        return "0.00";
    if (cents.size() < 3)
        cents.insert(0, 3 - cents.size(), '0');
    cents.erase(0, std::min(lead, cents.size() - 3)); // keep one digit before the point
    return (value < 0 ? "-" : "") + cents.substr(0, cents.size() - 2) + "." + cents.substr(cents.size() - 2);
}

std::string FormatFixed(double value, int decimals)
{
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return "0";
    std::string_view out(buf, size_t(res.ptr - buf));
    // A zero has no sign, also one that a small negative value rounds to.
    if (out.front() == '-' && out.find_first_not_of("0.", 1) == std::string_view::npos)
        out.remove_prefix(1);
    return std::string(out);
}

std::string FormatShortest(double value)
{
    if (value == 0)
        value = 0.0; // never "-0"
    char buf[64];
    // Plain digits over the range people type, as the shortest text would give 300000 as
    // "3e+05"; exponent form only for numbers too large or too small to read as digits.
    const double size = std::fabs(value);
    const bool plain = size == 0 || (size >= 1e-7 && size < 1e17);
    auto res = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc())
        return "0";
    return std::string(buf, res.ptr);
}

std::string FormatSum(double value)
{
    if (value == 0)
        return "0";
    if (!std::isfinite(value))
        return FormatShortest(value);
    // The fewest decimals that stand for the value to 12 significant digits: the remainder
    // the additions left lies below that, the cents of any total under ten thousand million
    // above it.
    const double tolerance = std::fabs(value) * 1e-12;
    char buf[512];
    for (int decimals = 0; decimals <= 15; ++decimals) {
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
        if (res.ec != std::errc())
            break;
        double back = 0;
        std::from_chars(buf, res.ptr, back);
        if (std::fabs(back - value) <= tolerance)
            return std::string(buf, res.ptr);
    }
    return FormatShortest(value);
}

} // namespace text
