// The date-stamp check (timetext::IsStamp) against the calendar of the standard library:
// "YYYY-MM-DD", optionally " HH:MM" or " HH:MM:SS", a real day from year 1 on and a real
// time of day.
#include "shared/db/TimeText.h"
#include "tests/fuzz/FuzzTarget.h"

#include <chrono>
#include <string>

namespace {

// The number the digits at [at, at + len) spell, or -1 when one is not a digit.
int Digits(std::string_view s, size_t at, size_t len)
{
    int v = 0;
    for (size_t i = at; i < at + len; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

bool IsStampReference(std::string_view s)
{
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return false;
    const int y = Digits(s, 0, 4), m = Digits(s, 5, 2), d = Digits(s, 8, 2);
    if (y < 1 || m < 0 || d < 0)
        return false;
    using namespace std::chrono;
    if (!year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok())
        return false;
    if (s.size() == 10)
        return true;
    if ((s.size() != 16 && s.size() != 19) || s[10] != ' ' || s[13] != ':')
        return false;
    const int h = Digits(s, 11, 2), min = Digits(s, 14, 2);
    if (h < 0 || h > 23 || min < 0 || min > 59)
        return false;
    if (s.size() == 16)
        return true;
    const int sec = Digits(s, 17, 2);
    return s[16] == ':' && sec >= 0 && sec <= 59;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view in = fuzz::Bytes(data, size);
    fuzz::Require(timetext::IsStamp(in) == IsStampReference(in), "a stamp is a day of the calendar and a time of day");
    return 0;
}
