// The number reader and the encoding conversions (platform/text) on any bytes.
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>

namespace {

// One optional sign, then decimal digits only.
bool IsIntegerText(std::string_view s)
{
    // i ends up past the sign, if there is one. Both "" (0 == 0) and "-" (1 == 1) then stop at the
    // next check, so at least one digit is required.
    size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view in = fuzz::Bytes(data, size);

    long long integer = 0;
    // Checked one way only: ParseLong may refuse a text of digits, for instance one too large for
    // the type.
    if (text::ParseLong(in, integer))
        fuzz::Require(IsIntegerText(in), "ParseLong accepts only an optional sign and digits");
    double real = 0;
    if (text::ParseDouble(in, real))
        (void)text::FormatShortest(real);
    (void)text::AtoiPrefix(in);
    (void)text::AtofPrefix(in);

    std::string gbk;
    if (text::Utf8ToGbk(in, gbk)) {
        std::string back;
        fuzz::Require(text::GbkToUtf8(gbk, back) && back == in,
            "Utf8ToGbk converts losslessly or refuses: nothing is dropped");
    }
    std::string utf8;
    (void)text::GbkToUtf8(in, utf8);
    (void)text::ToQString(in);
    (void)text::ToUtf8Lenient(in);
    (void)text::FromUtf8Lenient(in);
    (void)text::NativePath(in);
    (void)text::FromNativePath(in);
    const size_t half = size / 2;
    // Five bytes split into two and three, so the sides can differ in length. The two equalities
    // also cover ab > 0: ba is then neither positive nor zero, so it is negative.
    const int ab = text::CompareNoCase(in.substr(0, half), in.substr(half));
    const int ba = text::CompareNoCase(in.substr(half), in.substr(0, half));
    fuzz::Require((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0), "CompareNoCase is antisymmetric");
    return 0;
}
