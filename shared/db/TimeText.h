#pragma once
// The time stamps records carry: local time as "%Y-%m-%d %H:%M:%S". Tests set the clock
// so that stamps they check are known.

#include <ctime>
#include <functional>
#include <string>

namespace timetext {

// The current local time as a stamp.
std::string Now();
// The current time from the same clock (for "yesterday" and other offsets).
std::time_t Current();
// The stamp of a given time.
std::string Format(std::time_t when);
// Replaces the clock (an empty function restores the system's).
void SetClockForTesting(std::function<std::time_t()> clock);

} // namespace timetext
