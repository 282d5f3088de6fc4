// The program closed by the update program's signal while the customer list has a popup
// menu, a message box, the record dialog or a long operation open: the open loop ends with
// its cancel answer, the frame stays until the list's handler has returned, then closes
// the normal way (the list saves its column widths, the frame and its connection go). And
// the record dialog of 添加 keeps every click from the frame behind it.
#include "platform/sys/AppPath.h"
#include "platform/sys/SecretProtect.h"
#include "platform/sys/SignalClose.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Styles.h"
#include "shared/db/DbFunctions.h"
#include "records/CustomerListView.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "shell/StartupProbe.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <functional>

namespace {

// Each test starts with a logged-in frame that shows the customer list, and with a signal handler
// that asks this frame to close. The hooks stand in for the menu, box and dialog loops, so a test
// can raise the signal from inside an open loop and look at the frame before that loop returns.
class CloseDuringLoopsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::SetProgramDirForTesting(m_dir.Path());
        sys::SetSecretKeyPathForTesting(m_dir.File("key/secret.key"));
        ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
        // Answers at once and keeps the text. SetUp clears the texts at its end, so a test sees
        // only its own boxes.
        m_hooks->messageBox = [this](const win::MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return IDOK;
        };
        // Answers the login. OnOK runs inside the hook, and the user name check below shows that
        // the returned IDCANCEL does not undo it. Must be set before the frame is created.
        m_hooks->modalDialog = [](CDialog& dialog) {
            dialog.SetDlgItemText(CLoginDlg::kUserEdit, "roded");
            dialog.SetDlgItemText(CLoginDlg::kPassEdit, "roded");
            dialog.OnOK();
            return IDCANCEL;
        };
        m_hooks->startProcess = [](const std::string&, const std::vector<std::string>&) { return true; };

        m_frame = std::make_unique<CMainFrame>();
        // The unique_ptr owns the frame, and the tests still read the object after its window has
        // closed, so it must not delete itself.
        m_frame->m_bAutoDelete = false;
        m_frame->m_bQuitOnDestroy = false;
        ASSERT_TRUE(m_frame->LoadFrame(128, WS_OVERLAPPEDWINDOW));
        m_frame->ShowWindow(SW_SHOWMAXIMIZED);
        Pump();
        ASSERT_EQ(m_frame->m_strUserName, "roded");
        ASSERT_EQ(m_frame->m_Connection.Execute("insert into CustomerClass values (1, 0, 'A', '/A')"), 1);
        // Two rows go in and Execute still gives 1, so the value means success here and is not a
        // row count.
        ASSERT_EQ(
            m_frame->m_Connection.Execute("insert into CustomerData(KeyId, CustomerName, ClassPath, "
                                          "CustomerClass, LastTime) values (1, '甲', '/A/', 1, '2024-02'), "
                                          "(2, '乙', '/A/', 1, '2024-01')"),
            1);
        m_frame->RunCommand(32773);
        m_view = dynamic_cast<CCustomerListView*>(m_frame->m_wndViewHolder.GetView());
        ASSERT_NE(m_view, nullptr);
        // Three rows are the header plus the two customers.
        ASSERT_EQ(m_view->GetGrid().GetRowCount(), 3);
        m_messages.clear();

        // The handler holds a bare pointer to the frame, which is why TearDown removes the handler
        // before it destroys the frame.
        CMainFrame* frame = m_frame.get();
        ASSERT_TRUE(sys::InstallSignalClose([frame](int) { CloseFrameOnSignal(frame); }));
    }
    void TearDown() override
    {
        sys::RemoveSignalClose();
        m_frame.reset();
        sys::SetProgramDirForTesting("");
        sys::SetSecretKeyPathForTesting("");
    }
    static void Pump()
    {
        // Several passes, so that an event posted while another is being handled gets its turn
        // too.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Sends SIGTERM and lets the loop deliver it; true once the frame has taken it as a
    // close waiting for the open loop.
    static bool SignalAndWait()
    {
        ::raise(SIGTERM);
        // The wait ends after two seconds, so a signal that never arrives gives false instead of a
        // hanging test.
        QElapsedTimer waited;
        waited.start();
        while (!win::ClosePending() && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return win::ClosePending();
    }
    void SelectRow(int row)
    {
        // Row 0 is the header, so row 1 is the first customer.
        CGridCtrl& grid = m_view->GetGrid();
        grid.SetSelectedRange(row, 1, row, grid.GetColumnCount() - 1);
    }
    int Customers()
    {
        std::string n;
        // A failed query gives -1, which can't be mistaken for a real count.
        if (QueryFirstColumn(&m_frame->m_Connection, "select count(*) from CustomerData", n) < 1)
            return -1;
        return std::atoi(n.c_str());
    }
    // The state the close must leave: no frame window, no view, the widths saved.
    void ExpectClosedTheNormalWay(const char* what)
    {
        // The close was held back while the loop was open and needs events to run before it goes
        // through.
        Pump();
        EXPECT_FALSE(m_frame->GetSafeHwnd()) << what;
        EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), nullptr) << what;
        EXPECT_TRUE(testsupport::FileExists(m_dir.File("res/gridpos.ini")))
            << what << ": the list saved its widths";
        // The pending flag belongs to the process; left set, it would reach into the next test.
        EXPECT_FALSE(win::ClosePending());
    }

    testsupport::TempDir m_dir;
    win::ScopedHooks m_hooks;
    std::unique_ptr<CMainFrame> m_frame;
    // Not owned here. Use it only while the list is showing; after the close or a change of view
    // it is good for comparing at most.
    CCustomerListView* m_view = nullptr;
    std::vector<std::string> m_messages;
};

} // namespace

TEST_F(CloseDuringLoopsTest, SignalWhileThePopupMenuIsOpen)
{
    bool frameDuringMenu = false;
    UINT answered = 0;
    m_hooks->popupMenu = [&](const win::PopupMenuRequest&) {
        // Evaluated inside the menu loop: the close is already pending, yet the window and the
        // same view must still exist.
        frameDuringMenu
            = SignalAndWait() && m_frame->GetSafeHwnd() && m_frame->m_wndViewHolder.GetView() == m_view;
        answered = CRecordListView::ID_LIST_FIND;
        return answered;
    };
    CGridCtrl& grid = m_view->GetGrid();
    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(1, 1, &cell));
    QWidget* cells = grid.GetCellWidget();
    // GetCellRect answers in the grid window's coordinates, while the click needs those of the
    // inner cell widget, hence mapFrom.
    QTest::mouseClick(cells, Qt::RightButton, {},
        cells->mapFrom(grid.GetSafeHwnd(), QPoint(cell.CenterPoint().x, cell.CenterPoint().y)));
    // Still 0 if the right click opened no menu, in which case the hook never ran and the checks
    // below would mean nothing.
    ASSERT_EQ(answered, CRecordListView::ID_LIST_FIND) << "the menu opened";
    EXPECT_TRUE(frameDuringMenu) << "the close waited for the menu";
    ExpectClosedTheNormalWay("popup menu");
}

TEST_F(CloseDuringLoopsTest, SignalWhileTheDeleteConfirmationIsOpen)
{
    bool frameDuringBox = false;
    m_hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        m_messages.push_back(r.text);
        frameDuringBox
            = SignalAndWait() && m_frame->GetSafeHwnd() && m_frame->m_wndViewHolder.GetView() == m_view;
        // OK would delete the selected customer. The count staying at 2 proves that the pending
        // close overrides this answer.
        return IDOK;
    };
    SelectRow(1);
    // SendMessage returns only after the handler has finished, so the box is over when the checks
    // run.
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
    ASSERT_EQ(m_messages, (std::vector<std::string> { "确定要删除选择的信息吗?" }));
    EXPECT_TRUE(frameDuringBox);
    EXPECT_EQ(Customers(), 2) << "the box ended with Cancel: nothing deleted";
    ExpectClosedTheNormalWay("message box");
}

TEST_F(CloseDuringLoopsTest, SignalWhileTheRecordDialogIsOpen)
{
    bool frameDuringDialog = false;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        // With a name filled in, an accepted OK could save a third customer, so the count of 2
        // below tells Cancel from OK.
        dlg.SetDlgItemText(1012, "丙"); // the name
        frameDuringDialog
            = SignalAndWait() && m_frame->GetSafeHwnd() && m_frame->m_wndViewHolder.GetView() == m_view;
        return IDOK;
    };
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    EXPECT_TRUE(frameDuringDialog);
    EXPECT_EQ(Customers(), 2) << "the dialog ended with Cancel: nothing saved";
    ExpectClosedTheNormalWay("record dialog");
}

TEST_F(CloseDuringLoopsTest, SignalDuringALongOperation)
{
    // An operation that lets messages through between its steps stops at the next step.
    int steps = 0;
    ::raise(SIGTERM);
    // PumpMessages turns false once the close is pending. The limit of 1000 rounds ends the loop
    // if that never happens, and the check on steps then fails.
    while (win::PumpMessages() && ++steps < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_LT(steps, 1000) << "the pump reported the close";
    EXPECT_TRUE(m_frame->GetSafeHwnd()) << "the frame waits for the operation";
    ExpectClosedTheNormalWay("long operation");
}

TEST_F(CloseDuringLoopsTest, RecordDialogOfAddBlocksTheFrame)
{
    // While the record dialog is open, neither a click on the list's 删除 button nor a
    // navigation command posted just before it opened runs.
    CWnd* deleteButton = nullptr;
    // Looks through all widgets below the view for command id 32792. The handle comparison drops
    // widgets that are not themselves the window of the CWnd found.
    for (QWidget* w : m_view->GetSafeHwnd()->findChildren<QWidget*>())
        if (CWnd* wnd = CWnd::FromHandle(w); wnd && wnd->GetSafeHwnd() == w && wnd->GetDlgCtrlID() == 32792)
            deleteButton = wnd;
    ASSERT_NE(deleteButton, nullptr);
    // With a row selected, a delete click that got through would bring up the confirmation and
    // leave its text in m_messages.
    SelectRow(1);
    bool modalOverFrame = false;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        modalOverFrame
            = dlg.GetSafeHwnd()->isModal() && dlg.GetSafeHwnd()->parentWidget() == m_frame->GetSafeHwnd();
        // Gives the posted navigation command its chance to run while the dialog is open.
        Pump();
        // The click goes to the native window, not to the button: QTest sends widget clicks
        // straight to the widget, past Qt's modal blocking, which is the very thing tested here.
        QWidget* top = deleteButton->GetSafeHwnd()->window();
        const QPoint at
            = deleteButton->GetSafeHwnd()->mapTo(top, deleteButton->GetSafeHwnd()->rect().center());
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
        Pump();
        return IDCANCEL;
    };
    // Posted, so it waits in the queue, while the SendMessage after it opens the dialog
    // immediately.
    m_frame->PostMessage(WM_COMMAND, 32773); // 客户分类 in the navigation bar
    m_view->SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    EXPECT_TRUE(modalOverFrame);
    EXPECT_TRUE(m_messages.empty()) << "no delete confirmation: "
                                    << (m_messages.empty() ? "" : m_messages[0]);
    EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), m_view) << "the navigation command waited";
    EXPECT_EQ(Customers(), 2);
    Pump();
    EXPECT_NE(m_frame->m_wndViewHolder.GetView(), m_view) << "and ran once the dialog had gone";
}
