#include "shell/StartupProbe.h"

#include "platform/text/Gbk.h"
#include "platform/win/FirstPaint.h"
#include "platform/win/Hooks.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Resident set in kB from /proc, after the pending events (painting) are handled.
long long ResidentKb()
{
    QCoreApplication::processEvents();
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return -1;
}

// Runs the event loop until the shown dialog has first painted (what a person sees first)
// and prints the milliseconds since the process started; nothing is printed when it has not
// painted within ten seconds.
void ReportFirstPaint(QWidget* dialog)
{
    QEventLoop loop;
    firstpaint::WhenFirstPainted(dialog, [&loop] {
        std::printf("login dialog painted after %lld ms\n", firstpaint::MillisSinceProcessStart());
        std::fflush(stdout);
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Opens the view of the menu command on the frame and reports the memory once it shows.
void OpenViewAndReportMemory(CMainFrame* pFrame, UINT command)
{
    QPointer<QWidget> window = pFrame->GetSafeHwnd();
    // After the frame's own start-up posts (the view it opens on login) are handled.
    QTimer::singleShot(300, [pFrame, window, command] {
        if (!window)
            return;
        pFrame->SendMessage(WM_COMMAND, WPARAM(command), 0);
        QTimer::singleShot(500, [] {
            std::printf("resident with the view open %lld kB\n", ResidentKb());
            std::fflush(stdout);
        });
    });
}

} // namespace

void InstallStartupProbes(CMainFrame* pFrame)
{
    const char* login = std::getenv("BRINDO_TEST_LOGIN");
    const bool bench = std::getenv("BRINDO_BENCH_STARTUP") != nullptr;
    const char* memory = std::getenv("BRINDO_BENCH_MEMORY");
    const UINT memoryView = memory ? UINT(std::strtoul(memory, nullptr, 10)) : 0;
    if (!login && !bench)
        return;
    const std::string answer = login ? login : "";
    win::GetHooks().modalDialog = [answer, bench, memoryView, pFrame](CDialog& dialog) -> int {
        auto* pLogin = dynamic_cast<CLoginDlg*>(&dialog);
        if (!pLogin)
            return IDCANCEL;
        if (bench)
            ReportFirstPaint(pLogin->GetSafeHwnd());
        if (memoryView) {
            std::printf("resident at login %lld kB\n", ResidentKb());
            std::fflush(stdout);
        }
        if (bench)
            return IDCANCEL;
        const size_t colon = answer.find(':');
        std::string name, password;
        // The variable is UTF-8 like the rest of the environment; the dialog holds GBK.
        text::Utf8ToGbk(answer.substr(0, colon), name);
        if (colon != std::string::npos)
            text::Utf8ToGbk(answer.substr(colon + 1), password);
        pLogin->SetDlgItemText(CLoginDlg::kUserEdit, name);
        pLogin->SetDlgItemText(CLoginDlg::kPassEdit, password);
        pLogin->OnOK();
        if (pLogin->GetModalResult() == IDOK) {
            std::string utf8;
            text::GbkToUtf8(pLogin->m_strUserName, utf8);
            std::printf("login ok: %s\n", utf8.c_str());
            if (memoryView)
                OpenViewAndReportMemory(pFrame, memoryView);
        } else {
            std::printf("login refused\n");
        }
        std::fflush(stdout);
        return IDCANCEL;
    };
}

void CloseFrameOnSignal(CMainFrame* pFrame)
{
    if (const char* shot = std::getenv("BRINDO_TEST_SCREENSHOT"); shot && pFrame->GetMainWindow())
        pFrame->GetMainWindow()->grab().save(QString::fromLocal8Bit(shot));
    pFrame->SendMessage(WM_CLOSE);
}
