// A CSV field read for a number column (ReadCsvNumber): stored only when its text, blanks
// around it aside, is exactly one decimal number the column holds, and then as that number.
// The reference moves the decimal point by the exponent in the digits themselves.
#include "shared/db/CsvImporter.h"
#include "tests/fuzz/FuzzTarget.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// sign, digits, point, digits (a digit on one side at least), exponent.
struct Decimal
{
    bool negative = false;
    std::string whole, fraction;
    long long exponent = 0;
};

bool ParseDecimal(std::string_view s, Decimal& d)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        d.negative = s[i++] == '-';
    while (i < s.size() && IsDigit(s[i]))
        d.whole += s[i++];
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && IsDigit(s[i]);)
            d.fraction += s[i++];
    if (d.whole.empty() && d.fraction.empty())
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool down = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i == s.size())
            return false;
        for (; i < s.size() && IsDigit(s[i]); ++i)
            d.exponent = std::min(d.exponent * 10 + (s[i] - '0'), 1000000000LL);
        if (down)
            d.exponent = -d.exponent;
    }
    return i == s.size();
}

// The decimal's value when it is a whole number of at most 11 digits; false otherwise
// (*whole tells which).
bool WholeValue(const Decimal& d, long long& value, bool& whole)
{
    std::string digits = d.whole + d.fraction;
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (zero) {
        value = 0;
        whole = true;
        return true;
    }
    // Digits before the point once the exponent has moved it; the rest after.
    const long long n = static_cast<long long>(digits.size());
    const long long point = static_cast<long long>(d.whole.size()) + d.exponent;
    std::string before, after;
    if (point <= 0) {
        after = digits;
    } else if (point >= n) {
        before = digits + std::string(static_cast<size_t>(std::min(point - n, 64LL)), '0');
    } else {
        before = digits.substr(0, static_cast<size_t>(point));
        after = digits.substr(static_cast<size_t>(point));
    }
    whole = after.find_first_not_of('0') == std::string::npos;
    if (!whole)
        return false;
    before.erase(0, before.find_first_not_of('0'));
    if (before.size() > 11 || point > 64)
        return false;
    value = std::stoll(before);
    if (d.negative)
        value = -value;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(fuzz::Bytes(data, size));
    std::string_view text = in;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    Decimal d;
    const bool number = ParseDecimal(text, d);
    // The nearest double, read in the C locale (the grammar above has no hex, inf or nan).
    const double nearest = number ? std::strtod(std::string(text).c_str(), nullptr) : 0;

    CsvNumber real;
    const bool realStored = ReadCsvNumber(in, false, real) == nullptr;
    fuzz::Require(realStored == (number && std::isfinite(nearest)), "a real is stored when the text is one finite number");
    if (realStored)
        fuzz::Require(real.real == nearest || (std::fabs(nearest) < 1e-300 && real.real == 0),
                      "a real is stored as the nearest double");

    CsvNumber integer;
    const bool integerStored = ReadCsvNumber(in, true, integer) == nullptr;
    long long value = 0;
    bool whole = false;
    const bool fits = number && WholeValue(d, value, whole) && value >= INT_MIN && value <= INT_MAX;
    fuzz::Require(integerStored == fits, "an integer is stored when the text is one whole number within 32 bits");
    if (integerStored)
        fuzz::Require(integer.integer == value, "an integer is stored as the number written");
    return 0;
}
