// The progress window: caption percentages, modality given back on every way out, Escape
// only when asked, Cancel, a close request of the program, and the kept position.
#include "shell/PopupProgress.h"

#include "platform/win/ProfileStore.h"
#include "platform/win/SysMetrics.h"
#include "shell/CloseRequest.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <cstdlib>

namespace {

// Gives each test a main window with a child view, the pair a progress window is opened over. The
// profile store works under a temporary XDG_CONFIG_HOME with its own program name, so a saved
// window position neither comes from nor reaches the user's real settings.
class PopupProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
        win::CProfileStore::SetProgramName("progress-test");
        ASSERT_TRUE(m_main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600),
                                    nullptr, 0));
        ASSERT_TRUE(m_view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 700, 500), &m_main, 1));
    }
    void TearDown() override
    {
        // The close request outlives the fixture; left set, it would cancel the progress window of
        // the next test at its first pump.
        closereq::SetCloseRequested(false);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    static void PostKey(CWnd& wnd, int key)
    {
        // The event must be on the heap because Qt's queue takes ownership of it. Nothing handles
        // the key until a later PumpMessages runs the queue.
        QCoreApplication::postEvent(wnd.GetSafeHwnd(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }
    testsupport::TempDir m_dir;
    CWnd m_main;
    CWnd m_view;
};

} // namespace

TEST_F(PopupProgressTest, CaptionShowsTheRoundedPercent)
{
    struct Case
    {
        int pos, lower, upper, percent;
    };
    // An empty range gives 0 whatever the position, 2 of 3 is 66.7 and rounds to 67, and positions
    // outside the range are held to 0 and 100. The last case needs arithmetic wider than 32 bits:
    // 2147483000 times 100 does not fit in an int.
    for (const Case& c : { Case { 0, 0, 0, 0 }, Case { 5, 0, 0, 0 }, Case { 1, 0, 3, 33 }, Case { 2, 0, 3, 67 },
                           Case { 50, 0, 100, 50 }, Case { 150, 0, 100, 100 }, Case { -5, 0, 100, 0 },
                           Case { 2147483000, 0, 2147483647, 100 } })
        EXPECT_EQ(CPopupProgress::PercentOf(c.pos, c.lower, c.upper), c.percent) << c.pos << "/" << c.upper;

    CPopupProgress progress(&m_view, "正在导入数据");
    ASSERT_TRUE(progress.GetSafeHwnd());
    EXPECT_EQ(progress.GetWindowText(), "正在导入数据");
    progress.SetRange(0, 0, 1);
    progress.SetPos(0);
    EXPECT_EQ(progress.GetWindowText(), "正在导入数据"); // an empty range stays at 0 percent
    progress.SetRange(0, 200, 1);
    // 101 of 200 is 50.5 percent, so this also pins down that a half rounds up, to 51.
    progress.SetPos(101);
    EXPECT_EQ(progress.GetWindowText(), "正在导入数据 [51%]");
    EXPECT_EQ(progress.m_wndBar.GetPos(), 101);
    // SetPos returns the position it replaces, here the 101 set before.
    EXPECT_EQ(progress.SetPos(150), 101);
    EXPECT_EQ(progress.GetDlgItem(CPopupProgress::kCancelId)->GetWindowText(), " 取消 ");
    CRect client;
    progress.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 10 + 390 + 10); // the text area and its margins
    EXPECT_LT(client.Height(), 200);
    if (const char* dir = std::getenv("BRINDO_SHOTS"))
        progress.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/progress.png");
}

TEST_F(PopupProgressTest, ModalDisablesTheMainWindowUntilTheObjectGoes)
{
    // The first round ends the modal state through the destructor alone, the second through a
    // click on Cancel followed by the destructor. The inner block makes the object go before the
    // main window is checked. The progress window is given the child view, yet it is the view's
    // top-level window that gets disabled.
    for (bool cancel : { false, true }) {
        {
            CPopupProgress progress(&m_view, "t");
            ASSERT_TRUE(progress.BeginModal("t", FALSE));
            EXPECT_FALSE(m_main.IsWindowEnabled());
            EXPECT_TRUE(progress.IsWindowEnabled());
            EXPECT_TRUE(progress.m_wndCancel.GetSafeHwnd()->isEnabled()); // usable while its owner is not
            if (cancel) {
                QTest::mouseClick(progress.m_wndCancel.GetSafeHwnd(), Qt::LeftButton);
                EXPECT_TRUE(progress.m_bCancelled);
                EXPECT_FALSE(progress.IsWindowVisible());
            }
        }
        EXPECT_TRUE(m_main.IsWindowEnabled()) << cancel;
    }
}

TEST_F(PopupProgressTest, EscapeCancelsOnlyWhenAsked)
{
    CPopupProgress progress(&m_view, "t");
    progress.BeginModal("t", FALSE);
    progress.PumpMessages(FALSE); // takes the focus
    PostKey(progress.m_wndCancel, Qt::Key_Escape);
    progress.PumpMessages(FALSE);
    EXPECT_FALSE(progress.m_bCancelled);
    // The pump with FALSE has already used up the first Escape without cancelling, so a second one
    // is posted for the pump that does listen.
    PostKey(progress.m_wndCancel, Qt::Key_Escape);
    progress.PumpMessages(TRUE);
    EXPECT_TRUE(progress.m_bCancelled);
}

TEST_F(PopupProgressTest, ACloseRequestOfTheProgramCancels)
{
    CPopupProgress progress(&m_view, "t");
    progress.BeginModal("t", FALSE);
    // A pump with no request pending must leave the window running; without this check a pump that
    // cancelled every time would pass as well.
    progress.PumpMessages(TRUE);
    EXPECT_FALSE(progress.m_bCancelled);
    closereq::SetCloseRequested(true);
    progress.PumpMessages(TRUE);
    EXPECT_TRUE(progress.m_bCancelled);
}

TEST_F(PopupProgressTest, ReopensWhereItWasLeftAndCentresAnOffScreenPosition)
{
    {
        CPopupProgress progress(&m_view, "t");
        progress.SetWindowPos(nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        progress.OnCancel();
    }
    // Read straight from the store, with -1 as the mark for nothing saved, so a failed save is
    // told apart from a failed restore below.
    EXPECT_EQ(win::CProfileStore::GetProfileInt("Settings", "X", -1), 37);
    {
        CPopupProgress progress(&m_view, "t");
        CRect rc;
        progress.GetWindowRect(&rc);
        EXPECT_EQ(rc.left, 37);
        EXPECT_EQ(rc.top, 41);
    }
    // Puts the saved left edge 50 pixels beyond the screen's right side, as happens when a large
    // screen is replaced by a smaller one. The window must drop that value; the checks only ask
    // that its left edge is elsewhere and not negative.
    win::CProfileStore::WriteProfileInt("Settings", "X", GetSystemMetrics(SM_CXSCREEN) + 50);
    CPopupProgress progress(&m_view, "t");
    CRect rc;
    progress.GetWindowRect(&rc);
    EXPECT_NE(rc.left, GetSystemMetrics(SM_CXSCREEN) + 50);
    EXPECT_GE(rc.left, 0);
}
