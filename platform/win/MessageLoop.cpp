#include "platform/win/MessageLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {
bool g_quit = false;
int g_code = 0;
} // namespace

int win::RunMessageLoop()
{
    if (g_quit)
        return g_code;
    return QCoreApplication::exec();
}

bool win::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !g_quit;
}

bool win::QuitRequested() { return g_quit; }

void PostQuitMessage(int nExitCode)
{
    g_quit = true;
    g_code = nExitCode;
    QTimer::singleShot(0, [nExitCode] { QCoreApplication::exit(nExitCode); });
}
