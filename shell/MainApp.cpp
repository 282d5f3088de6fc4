#include "shell/MainApp.h"

#include "platform/sys/SignalClose.h"
#include "platform/win/DataSourceDlg.h"
#include "platform/win/ProfileStore.h"
#include "platform/win/Styles.h"
#include "shared/settings/TextHelpers.h"
#include "shared/update/InstallJournal.h"
#include "shell/MainFrame.h"
#include "shell/ServerLinkEvents.h"
#include "shell/StartupProbe.h"

#include <QApplication>
#include <QPointer>

#include <clocale>

CMainApp::CMainApp() = default;
CMainApp::~CMainApp() = default;

int CMainApp::InitInstance()
{
    // Number text in data and settings never follows the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // An update killed while it moved files is undone before any of them is used.
    update::RecoverInterruptedInstallation(GetAppDir());
    QApplication::setQuitOnLastWindowClosed(false);
    // The per-user profile under Quorvel/Brindo, one file named after the program.
    win::CProfileStore::SetProgramName("orvane");
    // The data-source command asks for a database file or server through a dialog.
    win::InstallDataSourceChooser();
    InstallServerLinkEvents();

    auto* pFrame = new CMainFrame;
    m_pMainWnd = pFrame;
    if (!pFrame->LoadFrame(128, WS_OVERLAPPEDWINDOW)) {
        // Creation failed: the window (if any) is gone, so the frame is ours to free.
        if (!pFrame->GetSafeHwnd())
            delete pFrame;
        m_pMainWnd = nullptr;
        return 0;
    }
    // SIGTERM and SIGHUP close the frame as the exit command does: views save, the
    // database closes.
    QPointer<QWidget> window = pFrame->GetSafeHwnd();
    sys::InstallSignalClose([pFrame, window](int) {
        if (window)
            CloseFrameOnSignal(pFrame);
    });
    InstallStartupProbes(pFrame);
    // No forced paint here: the frame paints from the event loop once the login posted on
    // its creation has painted (the frame holds its painting until then), so the bar's
    // pictures and the image formats they need are read after the login is on screen.
    pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    return 1;
}
