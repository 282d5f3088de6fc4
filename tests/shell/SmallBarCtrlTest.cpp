/*
 * Drives the bar with the window messages a mouse would send and reads the outcome from two sides:
 * the bar's own state and what its owner was told. Item clicks reach the owner as commands and
 * folder switches as notifications, so an empty list proves that a click did nothing. Click
 * positions are taken from the bar's current geometry instead of fixed numbers, and grab forces a
 * paint where the result depends on one.
 */
#include "shell/SmallBarCtrl.h"

#include "platform/win/Styles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <vector>

namespace {

// Records what the bar sends, in order of arrival. Both handlers return TRUE to mark the message
// as handled, and only the code is kept from the notification, since the structure belongs to the
// sender.
class Owner : public CWnd
{
public:
    std::vector<UINT> m_commands;
    std::vector<UINT> m_notifies;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override
    {
        m_notifies.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return TRUE;
    }
};

// Folder 0 holds a, b and c with commands 100 to 102, folder 1 holds twenty items so that it has
// to scroll, and folder 2 stays empty. The slide between folders is switched off here; the one
// test that wants it sets the delay itself.
class SmallBarCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 120, 400), nullptr, 0));
        ASSERT_TRUE(m_bar.Create(WS_VISIBLE, CRect(0, 0, 120, 400), &m_owner, 9001));
        m_bar.SetOwner(&m_owner);
        m_bar.m_nAnimDelay = -1;
        for (int f = 0; f < 3; ++f)
            m_bar.AddFolder(("folder" + std::to_string(f)).c_str(), DWORD(f));
        m_bar.InsertItem(0, -1, "a", 0, 100);
        m_bar.InsertItem(0, 7, "c", 0, 102); // past the end: appended
        // The list is a, c at this point, so index 1 puts b between them and the order becomes a,
        // b, c.
        m_bar.InsertItem(0, 1, "b", 0, 101);
        for (int i = 0; i < 20; ++i)
            m_bar.InsertItem(1, -1, ("item" + std::to_string(i)).c_str(), 0, UINT(200 + i));
    }
    // Press, move and release go straight to the bar, each handled before the next. The item's
    // command is posted, not sent, so the queue has to run before a test looks at the owner.
    void Click(CPoint down, CPoint up)
    {
        m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        m_bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
        m_bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
        QCoreApplication::processEvents();
    }
    // Three pixels inside the item's corner, worked out at the time of the call, as item positions
    // change with the open folder and scrolling.
    CPoint ItemPoint(int i) const
    {
        const BarRect r = m_bar.Geometry().ItemRect(i);
        return CPoint(r.left + 3, r.top + 3);
    }
    Owner m_owner;
    CSmallBarCtrl m_bar;
};

} // namespace

TEST_F(SmallBarCtrlTest, ItemPostsOnlyOnReleaseOverTheSameItem)
{
    const auto& items = m_bar.GetFolder(0)->m_items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1]->m_strCaption, "b");
    EXPECT_EQ(items[2]->m_nCommand, 102u);

    Click(ItemPoint(1), ItemPoint(2)); // released over another item
    Click(ItemPoint(0), CPoint(60, 300)); // released off every item
    EXPECT_TRUE(m_owner.m_commands.empty());
    EXPECT_EQ(m_bar.GetSelectedItem(), -1);

    Click(ItemPoint(1), ItemPoint(1));
    EXPECT_EQ(m_owner.m_commands, (std::vector<UINT> { 101 }));
    EXPECT_EQ(m_bar.GetSelectedItem(), 1);
}

TEST_F(SmallBarCtrlTest, FolderHeadersOpenOtherFoldersOnly)
{
    const BarRect open = m_bar.Geometry().HeaderRect(0);
    Click(CPoint(10, open.top + 5), CPoint(10, open.top + 5));
    EXPECT_TRUE(m_owner.m_notifies.empty()) << "the open folder's header does nothing";

    const BarRect other = m_bar.Geometry().HeaderRect(2);
    Click(CPoint(10, other.top + 5), CPoint(10, other.top + 5));
    EXPECT_EQ(m_bar.GetActiveFolder(), 2);
    // One entry shows that the switch is told once; the click on the open header before it added
    // none.
    EXPECT_EQ(m_owner.m_notifies, (std::vector<UINT> { 5 }));
    EXPECT_TRUE(m_owner.m_commands.empty());
}

TEST_F(SmallBarCtrlTest, LongFolderScrollsWithItsButtons)
{
    m_bar.SetActiveFolder(1);
    m_bar.GetSafeHwnd()->grab(); // a paint works out which buttons show
    // A copy taken after the paint. It does not follow later scrolling, which is why the last
    // check asks the bar for its geometry again.
    CSmallBarGeometry g = m_bar.Geometry();
    ASSERT_TRUE(g.m_bDownShown);
    ASSERT_FALSE(g.m_bUpShown);
    const BarRect down = g.DownButtonRect();
    Click(CPoint(down.left + 2, down.top + 2), CPoint(down.left + 2, down.top + 2));
    EXPECT_EQ(m_bar.GetFirstVisible(), 1);
    EXPECT_TRUE(m_owner.m_commands.empty());
    m_bar.GetSafeHwnd()->grab();
    EXPECT_TRUE(m_bar.Geometry().m_bUpShown);
}

TEST_F(SmallBarCtrlTest, AnimatedSwitchEndsOnTheNewFolderBothWays)
{
    // Zero still runs the slide but without waiting between its steps, so the test stays quick.
    m_bar.m_nAnimDelay = 0;
    m_bar.SetActiveFolder(2);
    EXPECT_EQ(m_bar.GetActiveFolder(), 2);
    m_bar.SetActiveFolder(0);
    EXPECT_EQ(m_bar.GetActiveFolder(), 0);
    // Switching from code notifies the owner just as a header click does, once for each call.
    EXPECT_EQ(m_owner.m_notifies, (std::vector<UINT> { 5, 5 }));
    // The bar paints the open folder again, not a picture left from the slide: folder 2's
    // header is back at the bottom and the item area has its own colour.
    const QImage shot = m_bar.GetSafeHwnd()->grab().toImage();
    const CSmallBarGeometry g = m_bar.Geometry();
    const BarRect header = g.HeaderRect(2);
    const BarRect area = g.ItemArea();
    auto Colour = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    EXPECT_EQ(shot.pixelColor(header.left + 3, header.top + 3), Colour(m_bar.m_crFace));
    // Folder 0 has only three items, so a point just above the area's lower edge is plain
    // background.
    EXPECT_EQ(shot.pixelColor(area.left + 2, area.bottom - 3), Colour(m_bar.m_crBack));
}
