/*
 * Computes the rectangles of the bar from sizes, counts and the scroll position, and finds which
 * part holds a point. Headers and the item area follow from the open folder; items and buttons
 * follow from that area. UpdateScrollButtons must run after a change before HitTest can see the
 * right buttons.
 */
#include "shell/SmallBarGeometry.h"

BarRect CSmallBarGeometry::HeaderRect(int folder) const
{
    const int h = m_nHeaderHeight;
    BarRect r { m_client.left, 0, m_client.right, 0 };
    // Headers through the open one stack from the top, one pixel up; the rest stack from the
    // bottom. With 4 folders, height 300 and folder 1 open, headers start at -1, 21, 256 and 278,
    // leaving 43 to 256 for items.
    if (folder <= m_nActive) {
        r.top = m_client.top + folder * h - 1;
        r.bottom = m_client.top + (folder + 1) * h - 1;
    } else {
        r.top = m_client.bottom - (m_nFolders - folder) * h;
        r.bottom = m_client.bottom - (m_nFolders - folder - 1) * h;
    }
    return r;
}

BarRect CSmallBarGeometry::ItemArea() const
{
    BarRect r = m_client;
    r.top += (m_nActive + 1) * m_nHeaderHeight - 1;
    r.bottom -= (m_nFolders - m_nActive - 1) * m_nHeaderHeight;
    return r;
}

BarRect CSmallBarGeometry::ItemRect(int item) const
{
    const BarRect area = ItemArea();
    const int step = m_nIconHeight + m_nItemSpacing;
    BarRect r;
    r.left = area.left + m_nLeftMargin;
    r.right = area.right - 2;
    // With area top 43 and one item scrolled away, item 3 starts at 43 + 78 + 5 - 26 = 100.
    r.top = area.top + item * step + m_nTopMargin - m_nFirstVisible * step;
    r.bottom = r.top + m_nIconHeight;
    return r;
}

BarRect CSmallBarGeometry::PictureRect(int item) const
{
    BarRect r = ItemRect(item);
    r.right = r.left + m_nIconWidth;
    return r;
}

BarRect CSmallBarGeometry::UpButtonRect() const
{
    const BarRect area = ItemArea();
    return { area.right - 5 - m_nButtonSize, area.top + 5, area.right - 5, area.top + 5 + m_nButtonSize };
}

BarRect CSmallBarGeometry::DownButtonRect() const
{
    const BarRect area = ItemArea();
    return { area.right - 5 - m_nButtonSize, area.bottom - 5 - m_nButtonSize, area.right - 5, area.bottom - 5 };
}

int CSmallBarGeometry::LastFullyVisible() const
{
    const BarRect area = ItemArea();
    int last = -1;
    for (int i = m_nFirstVisible; i < m_nItems; ++i) {
        const BarRect r = ItemRect(i);
        if (r.top < area.top || r.bottom > area.bottom)
            break;
        last = i;
    }
    return last;
}

bool CSmallBarGeometry::CanScrollDown() const
{
    // The count test comes first because an empty folder has no last item to measure.
    return m_nItems > 0 && ItemRect(m_nItems - 1).bottom > ItemArea().bottom;
}

void CSmallBarGeometry::UpdateScrollButtons()
{
    m_bUpShown = m_nFirstVisible > 0;
    m_bDownShown = m_nItems > 0 && LastFullyVisible() != m_nItems - 1;
}

int CSmallBarGeometry::HitTest(int x, int y, int& index) const
{
    index = -1;
    // Buttons are painted over the items, so they are tested first.
    if (m_bUpShown && UpButtonRect().Contains(x, y))
        return HitUpButton;
    if (m_bDownShown && DownButtonRect().Contains(x, y))
        return HitDownButton;
    for (int f = 0; f < m_nFolders; ++f) {
        if (HeaderRect(f).Contains(x, y)) {
            index = f;
            return HitFolder;
        }
    }
    const BarRect area = ItemArea();
    for (int i = m_nFirstVisible; i < m_nItems; ++i) {
        const BarRect r = ItemRect(i);
        if (r.top >= area.bottom)
            break;
        // The area test excludes the clipped part of a half-visible item; gaps between items hit
        // nothing.
        if (r.Contains(x, y) && area.Contains(x, y)) {
            index = i;
            return HitItem;
        }
    }
    return HitNothing;
}
