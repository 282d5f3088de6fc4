#pragma once
// Number text in the C locale, whatever the process locale says. Our own reader: decimal
// only (no hex, inf or nan), so a value typed or imported means the same on every desk.

#include <string>
#include <string_view>

namespace text {

// The whole text must be a decimal integer (optional sign); false on anything else or overflow.
bool ParseLong(std::string_view s, long long& value);
// The whole text must be a decimal number: sign, digits, point, digits, exponent. A number
// too small for a double reads as 0 in every reader here, and so does "-0" (never -0.0);
// one too large is refused.
bool ParseDouble(std::string_view s, double& value);

// atoi's rule: leading blanks, optional sign, digits; stops at the first other byte;
// 0 when there is no number. Saturates at the 32-bit limits.
int AtoiPrefix(std::string_view s);
// atof's rule without hex, inf and nan: the longest decimal prefix after leading blanks.
double AtofPrefix(std::string_view s);

// The same rules, telling whether there was a number at all: false when no digit follows
// the blanks and sign (and for doubles when the number is infinite, as "1e999" is).
bool ReadLongPrefix(std::string_view s, int& value);
bool ReadDoublePrefix(std::string_view s, double& value);

// What a person types into a number box: the whole text, blanks around it ignored, is one
// number the column holds; a blank box reads as 0. A whole number fits 32 bits (the
// integer columns); "1,5", "1,500" and "abc" are no number.
bool ReadWholeNumber(std::string_view s, int& value);
// The same for a decimal number (a finite double).
bool ReadNumber(std::string_view s, double& value);
// Money: cents are exact to 15 significant digits of a double, so an amount has at most 13
// digits before the point (below kMoneyLimit).
inline constexpr double kMoneyLimit = 1e13;
bool IsMoney(double value);
bool ReadMoney(std::string_view s, double& value);

// The value of one hexadecimal digit (either case), -1 for any other byte. For the
// protocols and formats that spell numbers in hex (percent-encoding, chunk sizes, colours).
int HexDigitValue(char c);

// "%.*f" in the C locale, a zero without sign ("0.00", never "-0.00").
std::string FormatFixed(double value, int decimals);
// "%.2f" of an amount as people round it: half away from zero on the decimal value the
// double stands for (its 15 significant digits), so 1.005 gives "1.01", 2.675 "2.68" and
// 3% of 5200.50 "156.02". A zero amount is "0.00", never "-0.00". Empty for no finite value.
std::string FormatMoney(double value);
// The shortest text that reads back as the same double: 3 gives "3", 12.5 gives "12.5",
// 300000 "300000"; in exponent form only below 1e-7 or from 1e17 on. A zero is "0", never "-0".
std::string FormatShortest(double value);
// A sum of amounts as people add them up: in plain digits with no trailing zeros, rounded
// to 12 significant digits, below which lies what adding doubles one by one leaves behind
// (1604.8899999999999 reads "1604.89", 65.00000000000006 "65", 52.5 "52.5").
std::string FormatSum(double value);

} // namespace text
