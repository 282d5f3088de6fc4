/*
 * Keeps a size for each pane and the position where each starts, with one extra position past the
 * far edge. Recalc derives positions from sizes, while ApplyDrag changes both together so they
 * stay in step.
 */
#include "shared/ui/SplitterGeometry.h"

namespace ui {

void SplitterGeometry::Init(int count, int minSize, int barWidth)
{
    m_nMinSize = minSize;
    m_nBarWidth = barWidth;
    m_sizes.assign(count > 0 ? count : 0, minSize);
    // The extra entry lets the last pane find its end at i + 1 like the others.
    m_positions.assign(m_sizes.size() + 1, 0);
}

void SplitterGeometry::SetPaneSize(int i, int size, int extent)
{
    const int count = Count();
    if (i < 0 || i >= count)
        return;
    m_sizes[i] = size;
    // With extent 300, 3-pixel bars and first panes of 100 and 80, the last gets 300 - 6 - 180 =
    // 114. A size given for the last pane itself is overwritten.
    int last = extent - (count - 1) * m_nBarWidth;
    for (int k = 0; k < count - 1; ++k)
        last -= m_sizes[k];
    // A window narrower than the panes before the last leaves the last one empty, never
    // at a negative size.
    m_sizes[count - 1] = last > 0 ? last : 0;
    Recalc(extent);
}

void SplitterGeometry::Recalc(int extent)
{
    const int count = Count();
    if (count == 0)
        return;
    m_positions[0] = 0;
    for (int i = 0; i + 1 < count; ++i)
        m_positions[i + 1] = m_positions[i] + m_sizes[i] + m_nBarWidth;
    // The last pane reaches the far edge whatever its stored size.
    m_positions[count] = extent + m_nBarWidth;
}

int SplitterGeometry::PaneLength(int i) const
{
    const int length = m_positions[i + 1] - m_nBarWidth - m_positions[i];
    return length > 0 ? length : 0;
}

int SplitterGeometry::HitTest(int p, int extent, const std::vector<bool>& paneHasWindow) const
{
    const int count = Count();
    if (p < 0 || p >= extent || count < 2)
        return 0;
    for (int i = 1; i < count; ++i) {
        const bool hasWindow = i < static_cast<int>(paneHasWindow.size()) && paneHasWindow[i];
        // Position 33 with width 3 is hit at 31, 32 and 33.
        if (hasWindow && m_positions[i] - m_nBarWidth < p && p <= m_positions[i])
            return i;
    }
    return 0;
}

int SplitterGeometry::BarAt(int p) const
{
    for (int i = 1; i < Count(); ++i)
        if (m_positions[i] >= p)
            return i;
    return 0;
}

int SplitterGeometry::ClampDrag(int i, int wanted) const
{
    // Needs i from 1 to count - 1. With neighbouring positions 0 and 303, minimum 30 and bar 3,
    // the start may lie from 33 to 270. The far limit is tested last, so it wins.
    const int far = m_positions[i + 1] - m_nMinSize - m_nBarWidth;
    const int nearLimit = m_positions[i - 1] + m_nMinSize + m_nBarWidth;
    int pos = wanted < nearLimit ? nearLimit : wanted;
    if (pos > far)
        pos = far;
    return pos;
}

void SplitterGeometry::ApplyDrag(int i, int pos)
{
    // Moving a position from 103 to 120 gives 17 to the pane before and takes 17 from the one
    // after; later panes do not move.
    const int change = pos - m_positions[i];
    m_positions[i] = pos;
    m_sizes[i - 1] += change;
    m_sizes[i] -= change;
}

} // namespace ui
