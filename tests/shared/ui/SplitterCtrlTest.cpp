// The splitter on real windows: pane placement, dragging a bar with the mouse, its limits,
// resizing, and a drag ended by another window taking the capture.
#include "shared/ui/SplitterCtrl.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Gives a window's rectangle in the client coordinates of its parent, going through screen
// coordinates. The window must have a parent, as the result of GetParent is used unchecked.
CRect ChildRect(CWnd* wnd)
{
    CRect rc;
    wnd->GetWindowRect(&rc);
    wnd->GetParent()->ScreenToClient(&rc);
    return rc;
}

// A frame with a splitter of two side-by-side panes, the left one 150 wide.
struct Frame
{
    // The default width of 603 leaves 150 for the left pane, 3 for the bar and 450 for the right
    // pane. The panes start as 10x10 children of the splitter and get their real rectangles from
    // it. Only the first size is set, because the last pane takes the rest.
    Frame(int width = 603, int height = 300)
    {
        EXPECT_TRUE(top.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, width, height),
                                 nullptr, 0));
        EXPECT_TRUE(splitter.Create(&top, 1, 2, 0xE900));
        EXPECT_TRUE(left.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter, 1));
        EXPECT_TRUE(right.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter, 2));
        splitter.SetPane(0, &left);
        splitter.SetPane(1, &right);
        splitter.SetPaneSize(0, 150);
    }
    // Drags along x at a fixed y of 100, in the splitter's client coordinates, with one stop half
    // way. Passing false for release leaves the button down and the drag in progress.
    void Drag(int fromX, int toX, bool release = true)
    {
        QWidget* w = splitter.GetClientWidget();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(fromX, 100));
        QTest::mouseMove(w, QPoint((fromX + toX) / 2, 100));
        QTest::mouseMove(w, QPoint(toX, 100));
        if (release)
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(toX, 100));
    }
    // Members are destroyed in reverse order, so the panes go before the splitter and the splitter
    // before the frame that contains it.
    CWnd top;
    CSplitterCtrl splitter;
    CWnd left;
    CWnd right;
};

} // namespace

TEST(SplitterCtrl, PanesFillTheClientArea)
{
    Frame f;
    CRect client;
    f.splitter.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 603);
    EXPECT_EQ(ChildRect(&f.left), CRect(0, 0, 150, 300));
    EXPECT_EQ(ChildRect(&f.right), CRect(153, 0, 603, 300));

    // Widening the window changes only the last pane.
    f.top.SetWindowPos(nullptr, 0, 0, 803, 300, SWP_NOMOVE | SWP_NOZORDER);
    // The splitter is given the new width explicitly; the extra 200 pixels all go to the right
    // pane.
    f.splitter.MoveWindow(0, 0, 803, 300);
    EXPECT_EQ(ChildRect(&f.left), CRect(0, 0, 150, 300));
    EXPECT_EQ(ChildRect(&f.right), CRect(153, 0, 803, 300));
}

TEST(SplitterCtrl, DragMovesTheBarWithinTheLimits)
{
    struct Case { int from; int to; int leftWidth; };
    // The right pane starts at 153, so a press at 152 has an offset of 1. Dropping at 252 puts the
    // pane start at 253, and taking off the 3 pixel bar leaves 250. Dropping at 590 would give
    // 588, but the right pane's 30 pixels and the bar limit the left one to 603 - 30 - 3 = 570.
    const std::vector<Case> cases = {
        {152, 252, 250},  // grabbed one pixel left of the pane start: the offset is kept
        {153, 63, 60},
        {151, 5, 30},     // the left pane keeps 30
        {152, 590, 570},  // the right pane keeps 30
    };
    for (const Case& c : cases) {
        // A new frame for each case, so that every drag starts from a left width of 150.
        Frame f;
        f.Drag(c.from, c.to);
        EXPECT_FALSE(f.splitter.IsTracking());
        EXPECT_EQ(ChildRect(&f.left).Width(), c.leftWidth) << c.from << "->" << c.to;
        EXPECT_EQ(ChildRect(&f.right).left, c.leftWidth + 3) << c.from << "->" << c.to;
        EXPECT_EQ(ChildRect(&f.right).right, 603) << c.from << "->" << c.to;
    }
}

TEST(SplitterCtrl, PressOffABarOrBeforeAnEmptyPaneDoesNothing)
{
    Frame f;
    f.Drag(100, 300); // on the left pane's area of the splitter, not on the bar
    EXPECT_EQ(ChildRect(&f.left).Width(), 150);

    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 603, 300), nullptr, 0));
    CSplitterCtrl splitter;
    ASSERT_TRUE(splitter.Create(&top, 1, 2, 0xE900));
    CWnd left;
    ASSERT_TRUE(left.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter, 1));
    splitter.SetPane(0, &left);
    splitter.SetPaneSize(0, 150);
    // The same point starts a drag in the other tests. Here pane 1 was never set, so the press
    // must not begin tracking.
    QTest::mousePress(splitter.GetClientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(152, 100));
    EXPECT_FALSE(splitter.IsTracking());
    QTest::mouseRelease(splitter.GetClientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(152, 100));
}

TEST(SplitterCtrl, DragEndsWhenAnotherWindowTakesTheCapture)
{
    Frame f;
    f.Drag(152, 252, false);
    ASSERT_TRUE(f.splitter.IsTracking());
    EXPECT_EQ(ChildRect(&f.left).Width(), 150); // only the tracker moves while dragging
    // Takes the capture away from the splitter and gives it up again, without any button release
    // reaching the splitter.
    f.right.SetCapture();
    ReleaseCapture();
    EXPECT_TRUE(f.splitter.IsTracking()); // noticed at the next mouse move
    QTest::mouseMove(f.splitter.GetClientWidget(), QPoint(260, 100));
    EXPECT_FALSE(f.splitter.IsTracking());
    // The drag is completed at the last position it tracked, 252, which gives 250. Using the point
    // of the late move, 260, would have given 258.
    EXPECT_EQ(ChildRect(&f.left).Width(), 250);
    // Lets go of the button that Drag left pressed, so that it does not stay down for later tests.
    QTest::mouseRelease(f.splitter.GetClientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(260, 100));
}

TEST(SplitterCtrl, StackedPanes)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0));
    CSplitterCtrl splitter;
    // The second argument is 0 here and 1 in Frame. It selects panes above each other, so sizes
    // and drags run along y.
    ASSERT_TRUE(splitter.Create(&top, 0, 2, 0xE900));
    CWnd upper, lower;
    ASSERT_TRUE(upper.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter, 1));
    ASSERT_TRUE(lower.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter, 2));
    splitter.SetPane(0, &upper);
    splitter.SetPane(1, &lower);
    splitter.SetPaneSize(0, 100);
    EXPECT_EQ(ChildRect(&upper), CRect(0, 0, 300, 100));
    EXPECT_EQ(ChildRect(&lower), CRect(0, 103, 300, 400));
    QWidget* w = splitter.GetClientWidget();
    // One pixel above the lower pane's start at 103. Moving to 202 puts that start at 203, and the
    // 3 pixel bar leaves 200 for the upper pane.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(50, 102));
    QTest::mouseMove(w, QPoint(50, 202));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(50, 202));
    EXPECT_EQ(ChildRect(&upper).Height(), 200);
}
