#pragma once
// The arithmetic of the layout engine along one axis, apart from any window: members keep
// their base size unless they stretch, and the spare room is shared among the stretching
// ones so that the remainders of truncation fall to the later members.

#include <string_view>
#include <vector>

namespace ui {

// Extra pixels for each of `count` stretching members out of `rest` spare pixels. The last
// member takes exactly what is left, so the extras always add up to `rest`.
std::vector<int> ShareExtra(int rest, int count);

struct AxisSpan
{
    int pos;
    int length;
};

// Places members one after another along an axis of `extent` pixels: each starts after a
// gap of `spacing`, a fixed member gets its base length, a stretching one its base plus
// its share of the room the bases and gaps leave. Room never goes negative: when the
// bases do not fit, the members run past the far edge at their base lengths.
std::vector<AxisSpan> PlaceAlongAxis(const std::vector<int>& bases, const std::vector<bool>& fixed,
                                     int spacing, int extent);

// The smallest extent the members need: their bases, plus one gap per member when there
// are two or more.
int MinExtent(const std::vector<int>& bases, int spacing);

// The size a member's window is given in a cell of width x height: its base width when the
// width is fixed (flag 1), its base height when the height is fixed (flag 2), and always
// its base height for a combo box, whose window height is the height of its open list.
struct CellSize
{
    int width;
    int height;
};
CellSize ItemCellSize(int flags, int baseWidth, int baseHeight, int width, int height,
                      std::string_view className);

} // namespace ui
