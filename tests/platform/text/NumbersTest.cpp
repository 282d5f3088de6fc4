/*
 * Checks the number readers and writers of namespace text, mostly with tables of inputs and
 * expected results. ParseDouble and ParseLong must use up the whole text, the prefix readers stop
 * at the first character that doesn't fit, and the box readers also take a blank field and spaces
 * around the number. Many cases sit on a border: overflow, underflow, negative zero, rounding
 * ties. One test runs only when LC_ALL is de_DE.UTF-8 and shows that the process really has a
 * decimal comma, without which the formatting checks would say nothing about locales.
 */
#include "platform/text/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

using namespace text;

TEST(Numbers, ParseDoubleIsDecimalOnly)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"12.5", true, 12.5}, {"-3", true, -3}, {"+0.25", true, 0.25}, {"1e3", true, 1000},
        {".5", true, 0.5},    {"1,5", false, 0}, {"0x10", false, 0},  {"inf", false, 0},
        {"nan", false, 0},    {"", false, 0},    {" 1", false, 0},     {"1.", true, 1},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(ParseDouble(c.text, v), c.ok) << c.text;
        // The value is compared only after a success, so what a refusal leaves in v is not pinned
        // here.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Numbers, ParseLongAndPrefixReaders)
{
    long long v = 0;
    EXPECT_TRUE(ParseLong("-42", v));
    EXPECT_EQ(v, -42);
    EXPECT_FALSE(ParseLong("42abc", v));
    // The value is above the long long maximum of 9223372036854775807: overflow is a refusal here,
    // not a clamp.
    EXPECT_FALSE(ParseLong("99999999999999999999", v));
    // One optional sign only.
    for (const char* bad : {"+-2", "+-92239280", "-+2", "--2", "++2", "+", "-", ""})
        EXPECT_FALSE(ParseLong(bad, v)) << bad;
    EXPECT_TRUE(ParseLong("+7", v));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(AtoiPrefix("  -17abc"), -17);
    EXPECT_EQ(AtoiPrefix("2.00000"), 2);
    EXPECT_EQ(AtoiPrefix("abc"), 0);
    // Unlike ParseLong, the prefix reader has no way to report overflow and stops at the largest
    // int.
    EXPECT_EQ(AtoiPrefix("99999999999"), 2147483647);
    EXPECT_DOUBLE_EQ(AtofPrefix(" 3.5kg"), 3.5);
    // Hexadecimal isn't read: the number ends before the 'x', which leaves the leading 0.
    EXPECT_DOUBLE_EQ(AtofPrefix("0x1A"), 0.0);
    EXPECT_DOUBLE_EQ(AtofPrefix("infinity"), 0.0);
}

TEST(Numbers, PrefixReadersTellWhetherANumberWasThere)
{
    struct Case { const char* text; bool isLong; int l; bool isDouble; double d; };
    // The two readers may disagree on one text. In "1e999" the integer ends at the 'e' and gives
    // 1, while the double includes the exponent, overflows and counts as no number.
    const Case cases[] = {
        {" 42abc", true, 42, true, 42},  {"-7", true, -7, true, -7},   {"3.5kg", true, 3, true, 3.5},
        {".5", false, 0, true, 0.5},     {"abc", false, 0, false, 0},  {"", false, 0, false, 0},
        {"-", false, 0, false, 0},       {"+-2", false, 0, false, 0},  {"1e999", true, 1, false, 0},
        {"-1e999", true, -1, false, 0},
    };
    for (const Case& c : cases) {
        int l = 0;
        double d = 0;
        EXPECT_EQ(ReadLongPrefix(c.text, l), c.isLong) << c.text;
        EXPECT_EQ(ReadDoublePrefix(c.text, d), c.isDouble) << c.text;
        if (c.isLong) {
            EXPECT_EQ(l, c.l) << c.text;
        }
        if (c.isDouble) {
            EXPECT_DOUBLE_EQ(d, c.d) << c.text;
        }
    }
}

TEST(Numbers, TooSmallReadsAsZeroAndTooLargeIsNoNumberInEveryReader)
{
    struct Case { const char* text; bool number; };
    // The value decides, not the exponent alone: "0.001e312" is 1e309, above the double maximum of
    // about 1.8e308, while "12345678901234567890e-400" is about 1.2e-381 and rounds to zero.
    const Case cases[] = {
        {"1e-400", true},  {"-1e-400", true}, {"0.000001e-320", true}, {"12345678901234567890e-400", true},
        {"1e-99999999999999999999", true}, {"1e400", false}, {"-1e400", false}, {"0.001e312", false},
        {"1e99999999999999999999", false},
    };
    for (const Case& c : cases) {
        // Starting at -1 proves that an underflow really writes 0 and doesn't just leave the
        // variable alone.
        double parsed = -1, prefix = -1;
        EXPECT_EQ(ParseDouble(c.text, parsed), c.number) << c.text;
        EXPECT_EQ(ReadDoublePrefix(std::string(c.text) + "kg", prefix), c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(parsed, 0.0) << c.text;
            EXPECT_EQ(prefix, 0.0) << c.text;
            EXPECT_EQ(AtofPrefix(c.text), 0.0) << c.text;
            // -0.0 compares equal to 0.0, so the checks above would miss a kept minus sign; the
            // written text shows it.
            EXPECT_EQ(FormatShortest(parsed), "0") << c.text << ": no \"-0\" in a cell";
        } else {
            // AtofPrefix returns no success flag, so a number that is too large comes back as an
            // infinity.
            EXPECT_TRUE(std::isinf(AtofPrefix(c.text))) << c.text;
        }
    }
    // The smallest doubles still read as themselves.
    double tiny = 0;
    // This is the smallest positive double, a subnormal; the next case is the smallest normal one.
    // Treating every tiny result as underflow would lose them.
    EXPECT_TRUE(ParseDouble("4.9406564584124654e-324", tiny));
    EXPECT_GT(tiny, 0.0);
    EXPECT_TRUE(ParseDouble("2.2250738585072014e-308", tiny));
    EXPECT_DOUBLE_EQ(tiny, 2.2250738585072014e-308);
}

TEST(Numbers, AZeroHasNoSignReadOrWritten)
{
    for (const char* text : { "-0", "-0.0", "-0e5", " -0 " }) {
        double value = 1;
        EXPECT_TRUE(ReadNumber(text, value)) << text;
        // signbit is needed because a comparison with 0.0 can't tell the two zeros apart.
        EXPECT_FALSE(std::signbit(value)) << text;
        EXPECT_TRUE(ReadMoney(text, value)) << text;
        EXPECT_FALSE(std::signbit(value)) << text;
    }
    EXPECT_EQ(FormatShortest(-0.0), "0");
    EXPECT_EQ(FormatFixed(-0.0, 2), "0.00");
    EXPECT_EQ(FormatFixed(-0.0, 0), "0");
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
    // No tie here: the double nearest to 0.005 lies slightly above it, so it rounds away to 0.01
    // and the sign stays. The -0.5 below is an exact tie.
    EXPECT_EQ(FormatFixed(-0.005, 2), "-0.01");
    EXPECT_EQ(FormatFixed(-0.5, 0), "0"); // ties to even, as printf
    EXPECT_EQ(FormatMoney(-0.0), "0.00");
}

TEST(Numbers, FormattingIgnoresTheLocale)
{
    EXPECT_EQ(FormatFixed(1.5, 5), "1.50000");
    EXPECT_EQ(FormatFixed(2, 2), "2.00");
    EXPECT_EQ(FormatShortest(3.0), "3");
    EXPECT_EQ(FormatShortest(12.5), "12.5");
    EXPECT_EQ(FormatShortest(-0.1), "-0.1");
    // Numbers people type come back in their own form, not in exponent form.
    EXPECT_EQ(FormatShortest(300000), "300000");
    EXPECT_EQ(FormatShortest(1e16), "10000000000000000");
    EXPECT_EQ(FormatShortest(0.0001), "0.0001");
    EXPECT_EQ(FormatShortest(-0.000001234), "-0.000001234");
    EXPECT_EQ(FormatShortest(1e-7), "0.0000001");
    // Between 1e16 and 1e20, and between 1e-7 and 1.5e-8, the output changes to exponent form. The
    // cases leave the exact switch points open.
    EXPECT_EQ(FormatShortest(1e20), "1e+20");
    EXPECT_EQ(FormatShortest(1.5e-8), "1.5e-08");
    // Sums of doubles pick up tiny errors in their last digits, and FormatSum drops them: 0.1 +
    // 0.2 is stored as 0.30000000000000004 and must read 0.3.
    EXPECT_EQ(FormatSum(1604.8899999999999), "1604.89");
    EXPECT_EQ(FormatSum(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatSum(65), "65");
    EXPECT_EQ(FormatSum(65.00000000000006), "65");
    EXPECT_EQ(FormatSum(-2.5), "-2.5");
    EXPECT_EQ(FormatSum(-0.0), "0");
    // The third decimal survives, so FormatSum is not a rounding to cents.
    EXPECT_EQ(FormatSum(0.015), "0.015");
    // Plain digits, cents kept, however large the total.
    EXPECT_EQ(FormatSum(1e6), "1000000");
    EXPECT_EQ(FormatSum(9876543210.12), "9876543210.12");
    EXPECT_EQ(FormatSum(3e15), "3000000000000000");
}

TEST(Numbers, DecimalCommaRunReallyHasTheLocale)
{
    const char* lc = std::getenv("LC_ALL");
    // The comparison is exact, so another spelling of the same locale, such as "de_DE.utf8", skips
    // the test too.
    if (!lc || std::string(lc) != "de_DE.UTF-8")
        GTEST_SKIP() << "only in the decimal-comma run";
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

TEST(Numbers, MoneyRoundsHalfAwayFromZeroOnTheDecimalValue)
{
    struct Case { double value; const char* text; };
    // 1.005 is stored as about 1.00499999999999989, so rounding the binary value would give 1.00.
    // The expected 1.01 needs rounding on the short decimal form. The same holds for 2.675.
    const Case cases[] = {
        {5200.50 * 0.03, "156.02"}, {4200.50 * 0.03, "126.02"}, {1.005, "1.01"},  {2.675, "2.68"},
        {0.125, "0.13"},            {-0.125, "-0.13"},          {-2.675, "-2.68"}, {0.0, "0.00"},
        {-0.001, "0.00"},           {-0.0, "0.00"},             {0.005, "0.01"},   {9.995, "10.00"},
        {37.5, "37.50"},            {1234567.891, "1234567.89"}, {0.1 + 0.2, "0.30"}, {3000, "3000.00"},
        {9999999999999.99, "9999999999999.99"}, {1e20, "100000000000000000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMoney(c.value), c.text) << FormatFixed(c.value, 20);
    // Values without a decimal form give an empty text, not "inf" or "nan".
    EXPECT_EQ(FormatMoney(HUGE_VAL), "");
    EXPECT_EQ(FormatMoney(std::nan("")), "");
}

TEST(Numbers, BoxReadersTakeOneWholeNumberOrABlank)
{
    struct Case { const char* text; bool ok; int whole; bool moneyOk; double money; };
    // The two readers differ in range: 99999999999 doesn't fit an int but is a valid amount. The
    // largest amount accepted here is 9999999999999.99, and "1e13", one cent more, is refused.
    const Case cases[] = {
        {"", true, 0, true, 0},           {"   ", true, 0, true, 0},        {"  12", true, 12, true, 12},
        {"12 ", true, 12, true, 12},      {"-7", true, -7, true, -7},       {"2147483647", true, 2147483647, true, 2147483647},
        {"99999999999", false, 0, true, 99999999999.0}, {"-2147483649", false, 0, true, -2147483649.0},
        {"1,5", false, 0, false, 0},      {"1,500", false, 0, false, 0},    {"abc", false, 0, false, 0},
        {"1.5", false, 0, true, 1.5},     {"12abc", false, 0, false, 0},    {"1e308", false, 0, false, 0},
        {"9999999999999.99", false, 0, true, 9999999999999.99},             {"1e13", false, 0, false, 0},
        {"1 2", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        // With -1 as the start value, a blank passes only if the reader writes the 0 itself.
        int whole = -1;
        EXPECT_EQ(ReadWholeNumber(c.text, whole), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(whole, c.whole) << c.text;
        }
        double money = -1;
        EXPECT_EQ(ReadMoney(c.text, money), c.moneyOk) << c.text;
        if (c.moneyOk) {
            EXPECT_DOUBLE_EQ(money, c.money) << c.text;
        }
    }
}
