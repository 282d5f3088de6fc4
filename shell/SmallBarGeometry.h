#pragma once
// Where the navigation bar's parts lie: folder headers, the open folder's item area, its
// items and the two scroll buttons, and what a point hits. Plain arithmetic so the hit
// test can be checked without a window.

struct BarRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const BarRect&) const = default;
};

class CSmallBarGeometry
{
public:
    enum Hit
    {
        HitNothing = -1,
        HitFolder = 0,
        HitItem = 1,
        HitUpButton = 2,
        HitDownButton = 3,
    };

    BarRect m_client;
    int m_nFolders = 0;
    int m_nActive = 0;
    int m_nItems = 0; // items of the open folder
    int m_nFirstVisible = 0;
    int m_nHeaderHeight = 22;
    int m_nIconWidth = 16;
    int m_nIconHeight = 16;
    int m_nItemSpacing = 10;
    int m_nLeftMargin = 5;
    int m_nTopMargin = 5;
    int m_nButtonSize = 16; // the width of a vertical scroll bar
    bool m_bUpShown = false;
    bool m_bDownShown = false;

    BarRect HeaderRect(int folder) const;
    BarRect ItemArea() const;
    BarRect ItemRect(int item) const;
    BarRect PictureRect(int item) const;
    BarRect UpButtonRect() const;
    BarRect DownButtonRect() const;
    // The last item wholly inside the item area, from the first visible one; -1 when none.
    int LastFullyVisible() const;
    // Which scroll buttons the open folder needs at its scroll position.
    void UpdateScrollButtons();
    // Whether one more step up or down is possible.
    bool CanScrollUp() const { return m_nFirstVisible > 0; }
    bool CanScrollDown() const;

    int HitTest(int x, int y, int& index) const;
};
