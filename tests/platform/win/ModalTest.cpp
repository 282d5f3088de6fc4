// Modal windows and nested loops: keys belong to the window they are typed in, a modal
// dialog keeps input (and commands of earlier clicks) from its owner, dialogs open over
// their owner on the work area, the pointer position follows every control, and a close
// asked for inside any nested loop ends that loop and runs once it has returned.
#include "platform/win/Button.h"
#include "platform/win/Dialog.h"
#include "platform/win/Edit.h"
#include "platform/win/GridCtrl.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Wnd.h"
#include "tests/platform/win/NameDialog.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using wintest::kTemplate;
using wintest::NameDialog;

// The main window of these tests: a button and a grid, counting the commands and grid
// notifications it gets and where the pointer was at each right click.
class OwnerWnd : public CWnd
{
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override
    {
        if (reinterpret_cast<NMHDR*>(lParam)->code == NM_RCLICK) {
            POINT pt {};
            GetCursorPos(&pt);
            m_rightClickAt.push_back(QPoint(pt.x, pt.y));
        }
        return TRUE;
    }
    std::vector<UINT> m_commands;
    std::vector<QPoint> m_rightClickAt;
};

class ModalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.CreateEx(
            0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 620, 470), nullptr, 0));
        ASSERT_TRUE(m_button.Create("删除", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 34), &m_owner, 32792));
        ASSERT_TRUE(m_grid.Create(CRect(10, 60, 500, 400), &m_owner, 10001));
        m_grid.SetFixedRowCount(1);
        m_grid.SetColumnCount(2);
        for (int i = 1; i <= 5; ++i)
            m_grid.SetItemText(m_grid.InsertRow("X"), 1, "客户" + std::to_string(i));
        m_owner.SetActiveWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_owner.GetSafeHwnd()));
    }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Runs `act` from the event loop as soon as the modal call has opened its window.
    void WhenOpen(std::function<void()> act) { QTimer::singleShot(0, &m_timers, std::move(act)); }
    // A real box that nothing ended is rejected after a while, so a failing test ends.
    void Guard()
    {
        QTimer::singleShot(3000, &m_timers, [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
        });
    }
    // A click as the window system delivers it: through the top-level window, where
    // modality applies.
    static void SystemClick(QWidget* target)
    {
        QWidget* top = target->window();
        QTest::mouseClick(
            top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, target->rect().center()));
    }

    QObject m_timers;

    win::ScopedHooks m_hooks;
    OwnerWnd m_owner;
    CButton m_button;
    CGridCtrl m_grid;
};

} // namespace

TEST_F(ModalTest, KeysInABoxOverADialogBelongToTheBox)
{
    // The box a dialog shows (a wrong password, an empty name) takes Enter and Escape for
    // itself; neither may press the dialog's buttons behind it.
    struct Case
    {
        Qt::Key key;
        int answer;
    };
    for (const Case& c : { Case { Qt::Key_Escape, IDOK }, Case { Qt::Key_Return, IDOK } }) {
        int boxAnswer = 0;
        bool dialogOpenAfterBox = false;
        int okTriesAfterBox = -1;
        m_hooks->modalDialog = [&](CDialog& dlg) {
            auto& d = static_cast<NameDialog&>(dlg);
            win::ScopedRealModalLoops real;
            Guard();
            WhenOpen([&] {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_NE(box, nullptr);
                ASSERT_NE(box, d.GetSafeHwnd());
                QTest::keyClick(box, c.key);
            });
            boxAnswer = d.MessageBox("客户名称不能为空");
            dialogOpenAfterBox = d.GetSafeHwnd() && d.IsWindowVisible();
            okTriesAfterBox = d.m_okTries;
            return IDABORT;
        };
        NameDialog dlg;
        dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate));
        EXPECT_EQ(dlg.DoModal(), IDABORT) << "the dialog is still open when the box has gone";
        EXPECT_EQ(boxAnswer, c.answer);
        EXPECT_TRUE(dialogOpenAfterBox);
        EXPECT_EQ(okTriesAfterBox, 0) << "Enter in the box did not press the dialog's OK";
    }
}

TEST_F(ModalTest, ModalDialogBlocksItsOwnerAndItsOwnersQueuedCommands)
{
    // A command posted by a click that came just before the dialog opened, and a click on
    // the owner while it is open, both wait: the owner takes no input under a modal window.
    m_owner.PostMessage(WM_COMMAND, MAKEWPARAM(32791, 0), 0);
    std::vector<UINT> commandsWhileOpen;
    QWidget* ownerOfDialog = nullptr;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        ownerOfDialog = dlg.GetSafeHwnd()->parentWidget();
        EXPECT_TRUE(dlg.GetSafeHwnd()->isModal());
        Pump();
        SystemClick(m_button.GetSafeHwnd());
        Pump();
        commandsWhileOpen = m_owner.m_commands;
        return IDCANCEL;
    };
    NameDialog dlg;
    dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(ownerOfDialog, m_owner.GetSafeHwnd())
        << "a dialog without a parent belongs to the active window";
    EXPECT_TRUE(commandsWhileOpen.empty());
    Pump();
    EXPECT_EQ(m_owner.m_commands, std::vector<UINT> { 32791 })
        << "the queued command runs once the dialog is gone";
}

TEST_F(ModalTest, AlreadyShownDialogBecomesModal)
{
    NameDialog dlg;
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 280;
    t.cy = 160;
    ASSERT_TRUE(dlg.CreateIndirect(t, &m_owner));
    dlg.ShowWindow(SW_SHOW);
    bool modal = false;
    m_hooks->modalDialog = [&](CDialog& d) {
        modal = d.GetSafeHwnd()->isModal() && d.IsWindowVisible();
        SystemClick(m_button.GetSafeHwnd());
        Pump();
        return IDCANCEL;
    };
    dlg.DoModal();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(m_owner.m_commands.empty());
}

TEST_F(ModalTest, DialogsOpenCentredOnTheirOwnerWithinTheWorkArea)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char* what;
        QPoint ownerAt;
    };
    for (const Case& c : { Case { "owner in the middle", QPoint(60, 40) },
             Case { "owner off the bottom right", QPoint(work.right() - 150, work.bottom() - 100) } }) {
        m_owner.SetWindowPos(nullptr, c.ownerAt.x(), c.ownerAt.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Pump();
        QRect dialog;
        m_hooks->modalDialog = [&](CDialog& d) {
            dialog = d.GetSafeHwnd()->frameGeometry();
            return IDCANCEL;
        };
        NameDialog dlg;
        dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate));
        dlg.DoModal();
        const QRect owner = m_owner.GetSafeHwnd()->frameGeometry();
        if (work.contains(owner)) {
            EXPECT_LE(std::abs(dialog.center().x() - owner.center().x()), 1) << c.what;
            EXPECT_LE(std::abs(dialog.center().y() - owner.center().y()), 1) << c.what;
        }
        EXPECT_TRUE(work.contains(dialog))
            << c.what << " " << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x"
            << dialog.height() << " work " << work.width() << "x" << work.height();
    }
}

TEST_F(ModalTest, RestoredTopLevelWindowStaysOnTheWorkArea)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    CWnd big;
    ASSERT_TRUE(big.CreateEx(0, nullptr, "big", WS_OVERLAPPEDWINDOW,
        CRect(0, 0, work.width() + 224, work.height() + 168), nullptr, 0));
    big.ShowWindow(SW_SHOWMAXIMIZED);
    Pump();
    big.ShowWindow(SW_RESTORE);
    Pump();
    QRect f = big.GetSafeHwnd()->frameGeometry();
    EXPECT_TRUE(work.contains(big.GetSafeHwnd()->frameGeometry()))
        << "restored to a window larger than the screen" << f.x() << "," << f.y() << " " << f.width() << "x"
        << f.height() << " work " << work.width() << "x" << work.height();
}

TEST_F(ModalTest, PopupPositionIsWhereTheLastClickOfAnyControlWas)
{
    // A click on a push button (a control of Qt's own), then a right click in the grid:
    // the pointer position is the grid's, not the button's.
    QTest::mouseClick(m_button.GetSafeHwnd(), Qt::LeftButton, {}, QPoint(5, 5));
    const QPoint buttonAt = m_button.GetSafeHwnd()->mapToGlobal(QPoint(5, 5));
    CRect cell;
    ASSERT_TRUE(m_grid.GetCellRect(2, 1, &cell));
    QWidget* cells = m_grid.GetCellWidget();
    const QPoint local
        = cells->mapFrom(m_grid.GetSafeHwnd(), QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
    QTest::mouseClick(cells, Qt::RightButton, {}, local);
    ASSERT_EQ(m_owner.m_rightClickAt.size(), 1u);
    EXPECT_EQ(m_owner.m_rightClickAt[0], cells->mapToGlobal(local));
    EXPECT_NE(m_owner.m_rightClickAt[0], buttonAt);
}

TEST_F(ModalTest, CloseInsideEachNestedLoopEndsItAndRunsAfterItReturns)
{
    // The close (the update program's signal) comes while the loop is open. The loop ends
    // with its cancel answer; the close runs only once the call has returned; a modal call
    // made after the close was asked for returns at once.
    win::ScopedRealModalLoops real;
    struct Case
    {
        const char* what;
        std::function<int()> open; // returns the call's answer
        int cancelAnswer;
    };
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 32784, "查询(&Q)");
    std::vector<Case> cases = {
        { "message box", [&] { return m_owner.MessageBox("确定要删除选择的信息吗?", nullptr, MB_OKCANCEL); },
            IDCANCEL },
        { "yes-no box", [&] { return m_owner.MessageBox("是否继续?", nullptr, MB_YESNO); }, IDNO },
        { "modal dialog",
            [&] {
                NameDialog dlg;
                dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate));
                return int(dlg.DoModal());
            },
            IDCANCEL },
        { "popup menu", [&] { return int(menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, &m_owner)); }, 0 },
        { "pumping operation",
            [&] {
                int turns = 0;
                while (win::PumpMessages() && ++turns < 100000) { }
                return turns < 100000 ? 0 : -1;
            },
            0 },
    };
    for (const Case& c : cases) {
        std::vector<std::string> events;
        Guard();
        WhenOpen([&] {
            events.push_back("close asked");
            win::CloseWhenLoopsEnd([&] { events.push_back("closed"); });
            EXPECT_TRUE(win::ClosePending());
        });
        const int answer = c.open();
        events.push_back("returned");
        EXPECT_EQ(answer, c.cancelAnswer) << c.what;
        EXPECT_EQ(m_owner.MessageBox("另一个", nullptr, MB_OKCANCEL), IDCANCEL) << "no new box while closing";
        Pump();
        EXPECT_EQ(events, (std::vector<std::string> { "close asked", "returned", "closed" })) << c.what;
        EXPECT_FALSE(win::ClosePending());
        m_owner.SetActiveWindow();
    }
}

TEST_F(ModalTest, CloseWaitsForEveryLevelOfNestedLoops)
{
    // A box over a record dialog: both end, and the close runs after the outer returns.
    std::vector<std::string> events;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        m_hooks->messageBox = [&](const win::MessageBoxRequest&) {
            win::CloseWhenLoopsEnd([&] { events.push_back("closed"); });
            Pump();
            events.push_back("box answered");
            return IDOK;
        };
        const int box = dlg.MessageBox("客户名称不能为空");
        events.push_back(box == IDOK ? "box ok" : "box other");
        Pump();
        events.push_back(dlg.IsWindowVisible() ? "dialog open" : "dialog ended");
        return IDOK;
    };
    NameDialog dlg;
    dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    events.push_back("dialog returned");
    Pump();
    EXPECT_EQ(events,
        (std::vector<std::string> { "box answered", "box ok", "dialog ended", "dialog returned", "closed" }));
}
