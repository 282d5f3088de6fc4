#include "shared/ui/SplitterGeometry.h"

#include <gtest/gtest.h>

using ui::SplitterGeometry;

static SplitterGeometry TwoPanes(int first, int extent)
{
    SplitterGeometry g;
    g.Init(2);
    g.SetPaneSize(0, first, extent);
    return g;
}

TEST(SplitterGeometry, SizesAndPositions)
{
    SplitterGeometry g = TwoPanes(150, 600);
    EXPECT_EQ(g.Size(1), 600 - 3 - 150);
    EXPECT_EQ(g.Position(0), 0);
    EXPECT_EQ(g.Position(1), 153);
    EXPECT_EQ(g.Position(2), 603);
    EXPECT_EQ(g.PaneLength(0), 150);
    EXPECT_EQ(g.PaneLength(1), 447);

    // Widening changes only the last pane.
    g.Recalc(900);
    EXPECT_EQ(g.PaneLength(0), 150);
    EXPECT_EQ(g.PaneStart(1), 153);
    EXPECT_EQ(g.PaneLength(1), 747);

    // Three stacked panes: the last takes the rest.
    SplitterGeometry three;
    three.Init(3);
    three.SetPaneSize(0, 100, 400);
    three.SetPaneSize(1, 50, 400);
    EXPECT_EQ(three.Size(2), 400 - 6 - 150);
    EXPECT_EQ(three.PaneStart(2), 156);
    EXPECT_EQ(three.PaneLength(2), 244);
}

TEST(SplitterGeometry, LastPaneNeverNegative)
{
    SplitterGeometry g = TwoPanes(150, 100);
    EXPECT_EQ(g.Size(1), 0);
    EXPECT_EQ(g.PaneLength(1), 0);
    g.Recalc(0);
    EXPECT_EQ(g.PaneLength(1), 0);
}

TEST(SplitterGeometry, HitTest)
{
    const SplitterGeometry g = TwoPanes(150, 600);
    struct Case { int p; std::vector<bool> windows; int extent; int bar; };
    const std::vector<Case> cases = {
        {149, {true, true}, 600, 0},
        {150, {true, true}, 600, 0},  // the rule is position - bar < p <= position
        {151, {true, true}, 600, 1},
        {153, {true, true}, 600, 1},
        {154, {true, true}, 600, 0},
        {152, {true, false}, 600, 0}, // a bar before an empty pane is never hit
        {152, {true, true}, 100, 0},  // outside the client area
        {-1, {true, true}, 600, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.HitTest(c.p, c.extent, c.windows), c.bar) << c.p;

    SplitterGeometry one;
    one.Init(1);
    one.SetPaneSize(0, 100, 600);
    EXPECT_EQ(one.HitTest(100, 600, {true}), 0);
}

TEST(SplitterGeometry, DragLimits)
{
    const SplitterGeometry g = TwoPanes(150, 600);
    // Pane 1 starts at 153 and the far edge is at 603 (one bar past 600).
    struct Case { int wanted; int pos; };
    const std::vector<Case> cases = {
        {300, 300},
        {10, 33},               // near pane keeps 30: 0 + 30 + 3
        {33, 33},
        {600, 603 - 30 - 3},    // far pane keeps 30
        {570, 570},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.ClampDrag(1, c.wanted), c.pos) << c.wanted;

    // Both panes together too small for both limits: the far limit wins.
    const SplitterGeometry small = TwoPanes(20, 50);
    EXPECT_EQ(small.ClampDrag(1, 40), 53 - 30 - 3);
    EXPECT_EQ(small.ClampDrag(1, 0), 53 - 30 - 3);
}

TEST(SplitterGeometry, DragTradesSizeBetweenNeighbours)
{
    SplitterGeometry g = TwoPanes(150, 600);
    EXPECT_EQ(g.BarAt(152), 1);
    g.ApplyDrag(1, 203);
    EXPECT_EQ(g.Size(0), 200);
    EXPECT_EQ(g.PaneLength(0), 200);
    EXPECT_EQ(g.PaneStart(1), 203);
    EXPECT_EQ(g.PaneLength(1), 397);
    g.Recalc(600);
    EXPECT_EQ(g.PaneStart(1), 203);
}
