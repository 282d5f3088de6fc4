#pragma once
// The time stamps records carry: local time as "%Y-%m-%d %H:%M:%S". Tests set the clock
// so that stamps they check are known.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace timetext {

// The current local time as a stamp.
std::string Now();
// The current time from the same clock (for "yesterday" and other offsets).
std::time_t Current();
// The stamp of a given time.
std::string Format(std::time_t when);
// Whether the text is a date as stamps write it, alone or with the time of day:
// "2008-05-01", "2008-05-01 14:30" or "2008-05-01 14:30:00", a real day of the calendar.
// Lists filter and tint by these leading digits, so nothing else is a date.
bool IsStamp(std::string_view text);
// A month criterion as people type it: a month, "2026-01" or "2026-1" (a year of four
// digits, a month from 1 to 12), or a year alone, "2026" (every month of it); blanks around
// it ignored. True with `month` in the form month criteria and WageTerm hold ("2026-01", or
// "2026" for a year). Anything else ("2026-13", "2026-0", "20261", "abc", a blank text) is
// refused: a month criterion is a "like" prefix, so "2026-1" taken as typed would find
// October to December, and "2026-0" January to September.
bool ReadMonthOrYear(std::string_view text, std::string& month);
// Replaces the clock (an empty function restores the system's).
void SetClockForTesting(std::function<std::time_t()> clock);

} // namespace timetext
