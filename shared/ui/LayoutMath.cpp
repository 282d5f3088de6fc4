/*
 * Computes positions and lengths along one axis and knows nothing of windows. Spare room is worked
 * out once from bases and gaps, divided among the stretching members, and added to their bases
 * during placement.
 */
#include "shared/ui/LayoutMath.h"

#include <cmath>

namespace ui {

std::vector<int> ShareExtra(int rest, int count)
{
    std::vector<int> extras;
    if (count <= 0)
        return extras;
    extras.reserve(count);
    const double share = static_cast<double>(rest) / count;
    int left = rest;
    for (int k = 0; k < count; ++k) {
        // Each member takes what is left minus the exact shares of those after it. For rest 10 and
        // count 3 the share is 3.33: the first gets 3, the second trunc(7 - 3.33) = 3, the last 4.
        const int extra = static_cast<int>(std::trunc(left - (count - 1 - k) * share));
        left -= extra;
        extras.push_back(extra);
    }
    return extras;
}

std::vector<AxisSpan> PlaceAlongAxis(const std::vector<int>& bases, const std::vector<bool>& fixed,
                                     int spacing, int extent)
{
    const int count = static_cast<int>(bases.size());
    std::vector<AxisSpan> spans;
    if (count == 0)
        return spans;
    // Every member is placed after a gap, so the room reserves one gap per member; a lone
    // member is no exception, or it would run past the far edge by the gap.
    long long sum = 0;
    int stretching = 0;
    for (int i = 0; i < count; ++i) {
        sum += bases[i] + static_cast<long long>(spacing);
        if (!fixed[i])
            ++stretching;
    }
    const long long room = extent - sum;
    const int rest = room > 0 ? static_cast<int>(room) : 0;
    // With no stretching member this is empty and never indexed, and the spare room stays unused
    // at the far end.
    const std::vector<int> extras = ShareExtra(rest, stretching);
    spans.reserve(count);
    int pos = spacing;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        int length = bases[i];
        if (!fixed[i])
            length += extras[k++];
        spans.push_back({pos, length});
        pos += length + spacing;
    }
    return spans;
}

int MinExtent(const std::vector<int>& bases, int spacing)
{
    int sum = 0;
    for (int b : bases)
        sum += b;
    // Bases 50 and 80 with spacing 2 need 134, while a lone 80 needs just 80.
    if (bases.size() >= 2)
        sum += spacing * static_cast<int>(bases.size());
    return sum;
}

CellSize ItemCellSize(int flags, int baseWidth, int baseHeight, int width, int height,
                      std::string_view className)
{
    CellSize size{width, height};
    if (flags & 1)
        size.width = baseWidth;
    if (flags & 2)
        size.height = baseHeight;
    // This comes after the flags so that it also overrides a stretching height.
    if (className == "ComboBox" || className == "ComboBoxEx32")
        size.height = baseHeight;
    return size;
}

} // namespace ui
