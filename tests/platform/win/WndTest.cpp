// Window core: lifetime, message routing with reflection, posting, timers, geometry,
// styles and class names, on real widgets of the offscreen platform.
#include "platform/win/Button.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives small window classes through creation, clicks, posts, timers and destruction, and
// compares what their handlers saw with the expected order and values. Handlers append to this
// shared log as they are entered, so one vector shows the order across several windows, while
// sizes, ticks, posted values and mouse data stay in the window object. The log is global and
// outlives a test, so the fixture empties it before each one, and a test clears it again to drop
// entries from its own setup. In most tests the top window is declared before its children, so the
// child objects are destroyed first.
std::vector<std::string> g_log;

// Sees its own click before the parent does; m_bConsume chooses whether the parent still hears of
// it.
class LoggingButton : public CButton
{
public:
    BOOL OnReflectCommand(UINT nCode) override
    {
        g_log.push_back("button:" + std::to_string(nCode));
        // TRUE ends the routing here; FALSE lets the command go on to the parent's OnCommand.
        return m_bConsume;
    }
    bool m_bConsume = false;
};

// The name prefixes its log entries, so nested windows of this one class can be told apart.
class Host : public CWnd
{
public:
    explicit Host(std::string name)
        : m_name(std::move(name))
    {
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word is the control's id and the high word the notification code: a click on
        // button 1001 logs "top:cmd:1001:0".
        g_log.push_back(m_name + ":cmd:" + std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
        return TRUE;
    }
    int OnCreate(LPCREATESTRUCT cs) override
    {
        g_log.push_back(m_name + ":create");
        return CWnd::OnCreate(cs);
    }
    void OnDestroy() override
    {
        // Logged before the base handler runs, so the entry marks when destruction reached this
        // window.
        g_log.push_back(m_name + ":destroy");
        CWnd::OnDestroy();
    }
    void OnSize(UINT, int cx, int cy) override { m_size = CSize(cx, cy); }
    void OnTimer(UINT_PTR id) override
    {
        ++m_ticks;
        // Killing the timer in its first tick makes it a one-shot, so m_ticks must stay at 1.
        KillTimer(id);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 7) {
            m_posted.push_back(int(wParam));
            // An arbitrary result that a default handler would hardly return, so the sender can
            // tell that its answer came from here.
            return 42;
        }
        // Other messages must go on to the base, or the handlers above would not be reached.
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnLButtonDown(UINT flags, CPoint pt) override
    {
        m_downFlags = flags;
        m_downAt = pt;
    }
    std::string m_name;
    CSize m_size;
    int m_ticks = 0;
    std::vector<int> m_posted;
    UINT m_downFlags = 0;
    CPoint m_downAt;
};

struct Fixture : ::testing::Test
{
    void SetUp() override { g_log.clear(); }
};

} // namespace

TEST_F(Fixture, ClickReachesControlFirstThenParentOnCommand)
{
    Host top("top");
    ASSERT_TRUE(top.CreateEx(0, "Host", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    LoggingButton button;
    ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 90, 34), &top, 1001));
    QTest::mouseClick(button.GetSafeHwnd(), Qt::LeftButton);
    // Code 0 is BN_CLICKED. The control's entry comes before the parent's for the same click.
    EXPECT_EQ(g_log, (std::vector<std::string> { "top:create", "button:0", "top:cmd:1001:0" }));

    g_log.clear();
    button.m_bConsume = true;
    QTest::mouseClick(button.GetSafeHwnd(), Qt::LeftButton);
    EXPECT_EQ(g_log, (std::vector<std::string> { "button:0" }));
}

TEST_F(Fixture, DestroyTellsParentBeforeChildrenAndObjectOutlivesWindow)
{
    Host top("top");
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    Host child("child");
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 5));
    Host grandChild("grand");
    ASSERT_TRUE(grandChild.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &child, 6));
    // Drops the three create entries, leaving the log to the destruction alone.
    g_log.clear();
    EXPECT_TRUE(top.DestroyWindow());
    EXPECT_EQ(g_log, (std::vector<std::string> { "top:destroy", "child:destroy", "grand:destroy" }));
    EXPECT_EQ(top.GetSafeHwnd(), nullptr);
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    EXPECT_EQ(grandChild.GetSafeHwnd(), nullptr);
    // The object is still alive but has no window left, so a second destroy reports failure.
    EXPECT_FALSE(top.DestroyWindow());
    // A second window for the same object.
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    EXPECT_NE(top.GetSafeHwnd(), nullptr);
}

TEST_F(Fixture, DeletingAChildObjectFirstIsSafe)
{
    Host top("top");
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    // On the heap, so that it can be deleted while its parent's window still exists.
    auto* child = new CButton;
    ASSERT_TRUE(child->Create("x", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &top, 9));
    EXPECT_EQ(top.GetDlgItem(9), child);
    delete child;
    // The parent must forget the id along with the object; otherwise this lookup would return a
    // dangling pointer.
    EXPECT_EQ(top.GetDlgItem(9), nullptr);
    EXPECT_TRUE(top.DestroyWindow());
}

TEST_F(Fixture, SendIsImmediatePostWaitsForTheLoop)
{
    Host top("top");
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    EXPECT_EQ(top.SendMessage(WM_USER + 7, 1, 0), 42);
    EXPECT_TRUE(top.PostMessage(WM_USER + 7, 2, 0));
    // The sent 1 is recorded before SendMessage returns, while the posted 2 is still waiting in
    // the queue.
    EXPECT_EQ(top.m_posted, std::vector<int> { 1 });
    QApplication::processEvents();
    EXPECT_EQ(top.m_posted, (std::vector<int> { 1, 2 }));
    // A message posted to a window destroyed before delivery is dropped.
    top.PostMessage(WM_USER + 7, 3, 0);
    top.DestroyWindow();
    QApplication::processEvents();
    EXPECT_EQ(top.m_posted, (std::vector<int> { 1, 2 }));
    // Without a window the post is refused at once, unlike the 3 above, which was queued and then
    // dropped.
    EXPECT_FALSE(top.PostMessage(WM_USER + 7, 4, 0));
}

TEST_F(Fixture, TimerFiresThroughTheLoop)
{
    Host top("top");
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    EXPECT_EQ(top.SetTimer(100, 5), 100u);
    QTRY_COMPARE_WITH_TIMEOUT(top.m_ticks, 1, 2000);
    // Six periods of 5 ms: a timer that was still running would tick again in this time.
    QTest::qWait(30);
    EXPECT_EQ(top.m_ticks, 1); // killed in its handler
    EXPECT_FALSE(top.KillTimer(100));
}

TEST_F(Fixture, GeometryStylesTextAndClassNames)
{
    Host top("top");
    ASSERT_TRUE(top.CreateEx(0, "LayoutCtrl", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    EXPECT_EQ(top.m_size, CSize(300, 200));
    Host child("child");
    // The outer size is 100 x 50; the edge takes 2 pixels from each side, which leaves a client
    // area of 96 x 46.
    ASSERT_TRUE(child.CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 70), &top, 3));
    CRect rc;
    child.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 96, 46)); // a sunken edge of 2 pixels
    EXPECT_EQ(child.m_size, CSize(96, 46));
    child.MoveWindow(0, 0, 40, 30);
    // 40 x 30 less 4 each way. No events are processed in between, so OnSize must run inside
    // MoveWindow.
    EXPECT_EQ(child.m_size, CSize(36, 26));
    child.ShowWindow(SW_HIDE);
    child.MoveWindow(0, 0, 50, 30); // hidden windows hear of their size at once too
    EXPECT_EQ(child.m_size, CSize(46, 26));
    EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);

    CButton button;
    ASSERT_TRUE(button.Create("按钮", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 80, 24), &top, 10));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 30, 80, 54), &top, 11));
    CStatic label;
    ASSERT_TRUE(label.Create("标签", WS_CHILD | WS_VISIBLE, CRect(0, 60, 80, 80), &top));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 90, 80, 290), &top, 12));
    EXPECT_EQ(button.GetClassName(), "Button");
    EXPECT_EQ(edit.GetClassName(), "Edit");
    EXPECT_EQ(label.GetClassName(), "Static");
    EXPECT_EQ(combo.GetClassName(), "ComboBox");
    char name[260];
    // The returned length, 8, leaves out the terminating null.
    EXPECT_EQ(combo.GetClassName(name, 260), 8);
    EXPECT_STREQ(name, "ComboBox");
    EXPECT_EQ(top.GetClassName(), "LayoutCtrl");
    // This window was created with a null class name and gets the default one, while top keeps the
    // name it was given.
    EXPECT_EQ(child.GetClassName(), "AfxWnd");

    EXPECT_EQ(button.GetWindowText(), "按钮");
    edit.SetWindowText("中文 text");
    EXPECT_EQ(edit.GetWindowText(), "中文 text");
    EXPECT_EQ(top.GetDlgItemText(11), "中文 text");
    EXPECT_EQ(top.GetDlgItem(10), &button);
    EXPECT_EQ(button.GetParent(), &top);
    EXPECT_TRUE(button.GetStyle() & WS_TABSTOP);

    EXPECT_TRUE(button.IsWindowEnabled());
    // As in Win32, the result tells whether the window was disabled before the call: FALSE here,
    // TRUE when it is enabled again below.
    EXPECT_FALSE(button.EnableWindow(FALSE));
    EXPECT_TRUE(button.GetStyle() & WS_DISABLED);
    EXPECT_FALSE(button.IsWindowEnabled());
    EXPECT_TRUE(button.EnableWindow(TRUE));
}

TEST_F(Fixture, MouseMessagesCarryKeyFlagsAndClientPoints)
{
    Host top("top");
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    Host child("child");
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 110), &top, 3));
    // Pressed on the client widget, so the bordered child must report (7, 9) unchanged, without
    // adding the border or its own offset in the parent.
    QTest::mousePress(child.GetClientWidget(), Qt::LeftButton, Qt::ControlModifier, QPoint(7, 9));
    EXPECT_EQ(child.m_downAt, CPoint(7, 9));
    EXPECT_EQ(child.m_downFlags, MK_LBUTTON | MK_CONTROL);
    // Ends the press, so no button stays held down when the windows go away.
    QTest::mouseRelease(child.GetClientWidget(), Qt::LeftButton, Qt::ControlModifier, QPoint(7, 9));
}

namespace {

// Destroys its own window, and the clicked button's with it, while the click is still being
// delivered. The C++ object lives on the test's stack, so returning from the handler remains
// valid.
class SelfClosing : public CWnd
{
public:
    BOOL OnCommand(WPARAM, LPARAM) override
    {
        DestroyWindow(); // from inside the button's own click
        return TRUE;
    }
};

} // namespace

TEST_F(Fixture, WindowDestroyedInsideItsChildsClick)
{
    SelfClosing top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    auto* button = new CButton;
    ASSERT_TRUE(button->Create("关闭", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 24), &top, 1));
    // Becomes null when the widget itself is deleted, which may be later than the moment the
    // CButton lets go of it.
    QPointer<QWidget> widget = button->GetSafeHwnd();
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(top.GetSafeHwnd(), nullptr);
    // Both wrappers have dropped their handles as soon as the click returns, whether or not the
    // widget is gone yet.
    EXPECT_EQ(button->GetSafeHwnd(), nullptr);
    delete button;
    QApplication::processEvents();
    // processEvents can leave deferred deletions pending, so they are delivered explicitly before
    // the widget is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}
