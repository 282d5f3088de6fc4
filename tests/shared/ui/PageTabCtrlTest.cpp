// Tabs that each carry a page: one page shown at a time.
#include "shared/ui/PageTabCtrl.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Builds a tab control with three pages and a fourth tab that has none, then switches tabs by real
// clicks. After each step it checks which page is visible, which one counts as current and where
// the pages lie. The window is activated first because focus is expected to move to the page the
// user picks.
TEST(PageTabCtrl, ShowsOnePageAtATime)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    top.GetSafeHwnd()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top.GetSafeHwnd(), 1000));
    CPageTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &top, 10));
    // Declared after tabs and so destroyed before it, children ahead of their parent.
    CWnd pages[3];
    const char* names[] = {"概要", "联系人", "订单"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pages[i].Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), &tabs, 100 + i));
        EXPECT_TRUE(tabs.AddPage(i, names[i], &pages[i]));
    }
    CWnd orphan;
    ASSERT_TRUE(orphan.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &tabs, 200));
    tabs.AddPage(3, "空", nullptr);

    EXPECT_TRUE(pages[0].IsWindowVisible());
    EXPECT_FALSE(pages[1].IsWindowVisible());
    EXPECT_FALSE(pages[2].IsWindowVisible());
    EXPECT_EQ(tabs.GetCurrentPage(), &pages[0]);
    CRect rc;
    pages[0].GetWindowRect(&rc);
    tabs.ScreenToClient(&rc);
    // The page is inset by 4 on the left, 32 at the top and 8 on the right and bottom. The same
    // insets give 292 and 192 after the resize to 300 by 200.
    EXPECT_EQ(rc, CRect(4, 32, 392, 292));

    // The user picks the third tab.
    auto* bar = tabs.GetSafeHwnd()->findChild<QTabBar*>();
    // Clicking Qt's inner bar takes the user's path through the selection change, which a direct
    // call would bypass.
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(2).center());
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_FALSE(pages[0].IsWindowVisible());
    EXPECT_TRUE(pages[2].IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), &pages[2]);

    // A tab without a page changes nothing.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(3).center());
    EXPECT_TRUE(pages[2].IsWindowVisible());
    EXPECT_EQ(tabs.GetCurrentPage(), &pages[2]);
    EXPECT_FALSE(tabs.ShowPage(nullptr));

    // Resizing moves every page, hidden ones too.
    tabs.MoveWindow(0, 0, 300, 200);
    pages[1].GetWindowRect(&rc);
    tabs.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(4, 32, 292, 192));
}
