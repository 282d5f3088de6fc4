#pragma once
// The pane arithmetic of the splitter along its axis, apart from any window: pane sizes,
// the starts of the panes, the bars between them, hit tests and the limits of a drag.

#include <vector>

namespace ui {

class SplitterGeometry
{
public:
    // `count` panes, each at the minimum size.
    void Init(int count, int minSize = 30, int barWidth = 3);

    int Count() const { return static_cast<int>(m_sizes.size()); }
    int MinSize() const { return m_nMinSize; }
    int BarWidth() const { return m_nBarWidth; }
    int Size(int i) const { return m_sizes[i]; }
    // position[0] = 0; the bar before pane i is the bar width of pixels just before
    // position[i]; position[count] lies one bar past the far edge.
    int Position(int i) const { return m_positions[i]; }

    // Stores the size of pane i, then gives the last pane the rest of the extent.
    void SetPaneSize(int i, int size, int extent);
    void Recalc(int extent);

    // Start and length of pane i along the axis; never negative.
    int PaneStart(int i) const { return m_positions[i]; }
    int PaneLength(int i) const;

    // The index i (1 .. count-1) of the bar at p, or 0 for none. A bar before an empty
    // pane is never hit. `extent` is the client extent along the axis.
    int HitTest(int p, int extent, const std::vector<bool>& paneHasWindow) const;
    // The bar a press at p starts to drag: the smallest i from 1 whose start is at least p.
    int BarAt(int p) const;
    // Where the drag of bar i may put the start of pane i when the mouse asks for `wanted`.
    // The far limit is applied first, so when the two panes are too small for both limits
    // the far one wins.
    int ClampDrag(int i, int wanted) const;
    // Ends the drag of bar i at `pos`: the two neighbouring panes trade the change.
    void ApplyDrag(int i, int pos);

private:
    int m_nMinSize = 30;
    int m_nBarWidth = 3;
    std::vector<int> m_sizes;
    std::vector<int> m_positions;
};

} // namespace ui
