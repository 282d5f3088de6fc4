#include "shell/SmallBarGeometry.h"

#include <gtest/gtest.h>

namespace {

// The frame's bar: 120 wide, 8 folders, folder a open.
CSmallBarGeometry Bar(int height, int active, int items, int first = 0)
{
    CSmallBarGeometry g;
    g.m_client = { 0, 0, 120, height };
    g.m_nFolders = 8;
    g.m_nActive = active;
    g.m_nItems = items;
    g.m_nFirstVisible = first;
    g.UpdateScrollButtons();
    return g;
}

} // namespace

TEST(SmallBarGeometryTest, HeadersStackAboveAndBelowTheOpenFolder)
{
    CSmallBarGeometry g = Bar(600, 2, 4);
    EXPECT_EQ(g.HeaderRect(0), (BarRect { 0, -1, 120, 21 }));
    EXPECT_EQ(g.HeaderRect(2), (BarRect { 0, 43, 120, 65 }));
    EXPECT_EQ(g.HeaderRect(3), (BarRect { 0, 600 - 5 * 22, 120, 600 - 4 * 22 }));
    EXPECT_EQ(g.HeaderRect(7), (BarRect { 0, 578, 120, 600 }));
    EXPECT_EQ(g.ItemArea(), (BarRect { 0, 65, 120, 600 - 5 * 22 }));
    EXPECT_EQ(g.ItemRect(0), (BarRect { 5, 70, 118, 86 }));
    EXPECT_EQ(g.ItemRect(1), (BarRect { 5, 96, 118, 112 }));
    EXPECT_EQ(g.PictureRect(1), (BarRect { 5, 96, 21, 112 }));
}

TEST(SmallBarGeometryTest, HitTestTable)
{
    CSmallBarGeometry g = Bar(600, 0, 6);
    struct Case
    {
        int x, y;
        int hit;
        int index;
    };
    const Case cases[] = {
        { 10, 5, CSmallBarGeometry::HitFolder, 0 },
        { 10, 590, CSmallBarGeometry::HitFolder, 7 },
        { 10, 600 - 7 * 22, CSmallBarGeometry::HitFolder, 1 },
        { 10, 30, CSmallBarGeometry::HitItem, 0 }, // item 0: 26..42
        { 117, 41, CSmallBarGeometry::HitItem, 0 },
        { 118, 30, CSmallBarGeometry::HitNothing, -1 }, // right of the item
        { 2, 30, CSmallBarGeometry::HitNothing, -1 }, // in the left margin
        { 10, 45, CSmallBarGeometry::HitNothing, -1 }, // the gap between items
        { 10, 52, CSmallBarGeometry::HitItem, 1 },
        { 10, 160, CSmallBarGeometry::HitItem, 5 },
        { 10, 300, CSmallBarGeometry::HitNothing, -1 }, // below the last item
    };
    for (const Case& c : cases) {
        int index = 99;
        EXPECT_EQ(g.HitTest(c.x, c.y, index), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(index, c.index) << c.x << "," << c.y;
    }
    EXPECT_FALSE(g.m_bUpShown);
    EXPECT_FALSE(g.m_bDownShown);
}

TEST(SmallBarGeometryTest, LongFolderShowsScrollButtonsThatWinTheHitTest)
{
    // Folder 4 (11 items) in a short bar: the area holds only a few items.
    CSmallBarGeometry g = Bar(300, 4, 11);
    EXPECT_FALSE(g.m_bUpShown);
    EXPECT_TRUE(g.m_bDownShown);
    const BarRect down = g.DownButtonRect();
    int index = 0;
    EXPECT_EQ(g.HitTest(down.left + 1, down.top + 1, index), CSmallBarGeometry::HitDownButton);
    EXPECT_TRUE(g.CanScrollDown());
    EXPECT_FALSE(g.CanScrollUp());

    // Scrolled to the end: the up button shows, the down button is gone.
    while (g.CanScrollDown()) {
        ++g.m_nFirstVisible;
        g.UpdateScrollButtons();
    }
    EXPECT_TRUE(g.m_bUpShown);
    EXPECT_FALSE(g.m_bDownShown);
    EXPECT_EQ(g.LastFullyVisible(), 10);
    const BarRect up = g.UpButtonRect();
    EXPECT_EQ(g.HitTest(up.left, up.top, index), CSmallBarGeometry::HitUpButton);
    // The first visible item is hit at the area's top.
    const BarRect first = g.ItemRect(g.m_nFirstVisible);
    EXPECT_EQ(g.HitTest(10, first.top, index), CSmallBarGeometry::HitItem);
    EXPECT_EQ(index, g.m_nFirstVisible);
}
