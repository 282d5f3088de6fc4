/*
 * Checks the window-free scroll arithmetic with tables of cases. ScrollDelta turns a scroll code
 * into a signed movement, WheelSteps turns a wheel movement into a number of steps, and
 * UpdateScrollAxis recomputes page, position and range for a new extent. The tests share no state,
 * so a new situation needs only a new row.
 */
#include "shared/ui/ScrollMath.h"

#include <gtest/gtest.h>

TEST(ScrollMath, Delta)
{
    // The expected delta is already clipped to the range. Thumb codes move by track - pos, so a
    // track of 950 from 100 is first cut to 800 and gives 700.
    struct Case { const char* what; int code; int pos; int track; int delta; };
    // page 200 of a display of 1000: positions run 0 .. 800.
    const std::vector<Case> cases = {
        {"line forward", 1, 0, 0, 60},
        {"line back at the start", 0, 0, 0, 0},
        {"line back near the start", 0, 20, 0, -20},
        {"line forward 30 from the end", 1, 770, 0, 30},
        {"page forward", 3, 100, 0, 200},
        {"page back", 2, 500, 0, -200},
        {"page forward near the end", 3, 700, 0, 100},
        {"thumb track", 5, 100, 450, 350},
        {"thumb position past the end", 4, 100, 950, 700},
        {"top does nothing", 6, 300, 0, 0},
        {"end scroll does nothing", 8, 300, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ScrollDelta(c.code, c.pos, 200, 1000, c.track), c.delta) << c.what;
}

TEST(ScrollMath, Wheel)
{
    // steps is a magnitude and up carries the direction. With 9 lines a notch gives 9 / 3 = 3
    // steps, while 1 or 2 lines still give one. The largest unsigned line count asks for whole
    // pages.
    struct Case { int delta; unsigned lines; bool page; bool up; int steps; };
    const std::vector<Case> cases = {
        {120, 3, false, true, 1},
        {-120, 3, false, false, 1},
        {120, 9, false, true, 3},
        {120, 1, false, true, 1},
        {120, 2, false, true, 1},
        {240, 3, false, true, 2},
        {60, 3, false, true, 1},   // half a notch still moves one step
        {0, 3, false, false, 1},
        {-120, static_cast<unsigned>(-1), true, false, 1},
    };
    for (const Case& c : cases) {
        const ui::WheelScroll w = ui::WheelSteps(c.delta, c.lines);
        EXPECT_EQ(w.page, c.page) << c.delta << "/" << c.lines;
        EXPECT_EQ(w.up, c.up) << c.delta << "/" << c.lines;
        EXPECT_EQ(w.steps, c.steps) << c.delta << "/" << c.lines;
    }
}

TEST(ScrollMath, UpdateAxis)
{
    // move is barPos - newPos, the distance the contents shift. In the resized case the position
    // grows with the page, 100 * 400 / 200 = 200, so move is 100 - 200 = -100. The limited case
    // stops at 999 - 400 = 599.
    struct Case {
        const char* what;
        int extent, display, oldPage, pos, barPos;
        int page, newPos, rangeMax, move;
    };
    const std::vector<Case> cases = {
        {"fits: disabled, back to 0", 500, 300, 200, 120, 120, 0, 0, 0, 120},
        {"first time", 200, 1000, 0, 0, 0, 200, 0, 999, 0},
        {"resized: same part in view", 400, 1000, 200, 100, 100, 400, 200, 999, -100},
        {"limited to one less than the end", 400, 1000, 400, 700, 700, 400, 599, 999, 101},
        {"position 0 stays", 300, 1000, 200, 0, 0, 300, 0, 999, 0},
    };
    for (const Case& c : cases) {
        const ui::ScrollAxis a = ui::UpdateScrollAxis(c.extent, c.display, c.oldPage, c.pos, c.barPos);
        EXPECT_EQ(a.page, c.page) << c.what;
        EXPECT_EQ(a.pos, c.newPos) << c.what;
        EXPECT_EQ(a.rangeMax, c.rangeMax) << c.what;
        EXPECT_EQ(a.move, c.move) << c.what;
    }
}
