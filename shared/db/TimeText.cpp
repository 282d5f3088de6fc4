#include "shared/db/TimeText.h"

namespace timetext {

namespace {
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
    size_t n = std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buf, n);
}

std::time_t Current() { return Clock() ? Clock()() : std::time(nullptr); }

std::string Now() { return Format(Current()); }

void SetClockForTesting(std::function<std::time_t()> clock)
{
    Clock() = std::move(clock);
}

} // namespace timetext
