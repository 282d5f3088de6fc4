#pragma once
// The arithmetic of the scroll helper along one axis, apart from any window.

namespace ui {

// Line step of the scroll helper, in pixels.
constexpr int kScrollLine = 60;

// The movement asked for by a scroll-bar code (the Win32 SB_ numbers: 0 line back, 1 line
// forward, 2 page back, 3 page forward, 4 and 5 thumb at `trackPos`; 6 and up do nothing),
// limited so the position stays between 0 and display - page.
int ScrollDelta(int code, int pos, int page, int display, int trackPos);

// Mouse wheel: the number of line steps for a wheel delta with the system's lines per
// notch; positive scrolls up. `page` is set instead when the setting asks for pages.
struct WheelScroll
{
    bool page;
    bool up;
    int steps;
};
WheelScroll WheelSteps(int wheelDelta, unsigned int linesPerNotch);

// One direction of UpdateScrollInfo: the window's extent without scroll bars, the display
// size, the old page and position and the bar's current position.
struct ScrollAxis
{
    int page;     // 0 when the area fits
    int pos;
    int rangeMax; // range is 0 .. rangeMax
    int move;     // how far the contents move (ScrollWindow) for this axis
};
ScrollAxis UpdateScrollAxis(int extent, int display, int oldPage, int pos, int barPos);

} // namespace ui
