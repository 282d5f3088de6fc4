/*
 * Works out, for one axis at a time, how far a scroll code, a wheel turn or a resize moves the
 * position.
 */
#include "shared/ui/ScrollMath.h"

#include <cstdlib>

namespace ui {

int ScrollDelta(int code, int pos, int page, int display, int trackPos)
{
    int delta = 0;
    switch (code) {
    case 0: delta = -kScrollLine; break;
    case 1: delta = kScrollLine; break;
    case 2: delta = -page; break;
    case 3: delta = page; break;
    case 4:
    case 5: delta = trackPos - pos; break;
    default: return 0;
    }
    const int next = pos + delta;
    if (next < 0)
        delta = -pos;
    // With pos 300, page 200 and display 520, a line forward would reach 360; the limit is 320, so
    // delta becomes 20.
    if (next > display - page)
        delta = display - page - pos;
    return delta;
}

WheelScroll WheelSteps(int wheelDelta, unsigned int linesPerNotch)
{
    WheelScroll w{};
    w.up = wheelDelta > 0;
    if (linesPerNotch == static_cast<unsigned int>(-1)) {
        w.page = true;
        w.steps = 1;
        return w;
    }
    const long long notches = std::llabs(static_cast<long long>(wheelDelta)) / 120;
    // A delta of 240 at 6 lines per notch gives 2 * 6 / 3 = 4 steps; less than a full notch still
    // gives one.
    long long n = notches * linesPerNotch / 3;
    if (n < 1)
        n = 1;
    w.steps = n > 1000000 ? 1000000 : static_cast<int>(n);
    return w;
}

ScrollAxis UpdateScrollAxis(int extent, int display, int oldPage, int pos, int barPos)
{
    ScrollAxis a{};
    if (extent >= display) {
        a.page = 0;
        a.pos = 0;
        a.move = barPos;
        a.rangeMax = 0;
        return a;
    }
    // An old page of 200 at position 80 becomes position 40 when the extent shrinks to 100.
    int newPos = pos;
    // The same part of the area stays in view when the window is resized.
    if (oldPage > 0 && pos > 0)
        newPos = static_cast<int>(static_cast<long long>(pos) * extent / oldPage);
    // The extent is below display here, so this cap cannot be negative.
    if (newPos > display - extent - 1)
        newPos = display - extent - 1;
    a.page = extent;
    a.pos = newPos;
    a.move = barPos - newPos;
    a.rangeMax = display - 1;
    return a;
}

} // namespace ui
