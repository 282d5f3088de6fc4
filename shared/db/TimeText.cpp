/*
 * Turns clock time into the stamps records carry, and checks date and month text typed or stored
 * elsewhere. Now asks Current for the seconds, Current prefers the replaceable clock to the
 * system's, and Format writes them as local time. The two readers look only at the text, character
 * by character, and leave the clock alone.
 */
#include "shared/db/TimeText.h"

namespace timetext {

namespace {
// Held in a function-local static, so it is constructed by its first use, whatever the start-up
// order. An empty function means the system clock.
std::function<std::time_t()>& Clock()
{
    static std::function<std::time_t()> clock;
    return clock;
}
} // namespace

std::string Format(std::time_t when)
{
    std::tm local {};
    localtime_r(&when, &local);
    char buf[32];
    // A four-digit year gives 19 characters, well inside the buffer.
    size_t n = std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

std::time_t Current() { return Clock() ? Clock()() : std::time(nullptr); }

std::string Now() { return Format(Current()); }

bool IsStamp(std::string_view text)
{
    // Digits where the pattern has '9', the character itself elsewhere.
    static constexpr std::string_view kPattern = "9999-99-99 99:99:99";
    // A stamp may stop after the day, the minute or the second. Checking the length first also
    // keeps the index below inside the pattern's 19 characters.
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == '9' ? !digit : text[i] != kPattern[i])
            return false;
    }
    // A part beyond the end reads as 0, so "2008-05-01 14:30" passes the seconds test.
    auto number = [text](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len && i < text.size(); ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February's entry is 29, so the leap test must refuse that day in other years: 1900 has none,
    // 2000 has one.
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap))
        return false;
    return text.size() == 10 || (number(11, 2) < 24 && number(14, 2) < 60 && number(17, 2) < 60);
}

bool ReadMonthOrYear(std::string_view text, std::string& month)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (text.size() < 4 || !digits(text.substr(0, 4)) || text.substr(0, 4) == "0000")
        return false;
    if (text.size() == 4) {
        month = std::string(text);
        return true;
    }
    // "2026-" stops here too, because an empty month part is not digits.
    if (text.size() > 7 || text[4] != '-' || !digits(text.substr(5)))
        return false;
    // "2026-1" has six characters and gives 1, written back below as "2026-01"; "2026-13" gives 13
    // and is refused.
    const int number = text.size() == 6 ? text[5] - '0' : (text[5] - '0') * 10 + (text[6] - '0');
    if (number < 1 || number > 12)
        return false;
    month = std::string(text.substr(0, 5)) + (number < 10 ? "0" : "") + std::to_string(number);
    return true;
}

void SetClockForTesting(std::function<std::time_t()> clock)
{
    Clock() = std::move(clock);
}

} // namespace timetext
