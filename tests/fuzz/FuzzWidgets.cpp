#include "tests/fuzz/FuzzWidgets.h"

#include "platform/sys/AppPath.h"
#include "platform/win/Dialog.h"
#include "platform/win/Hooks.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QApplication>

#include <memory>

void fuzz::StartWidgets(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Gone at exit: a replay ends as the tests do, with nothing left for the leak checker.
    static int qtArgc = *argc;
    static std::unique_ptr<QApplication> app = std::make_unique<QApplication>(qtArgc, *argv);
    sys::SetProgramDirForTesting(ScratchDir());
}

int fuzz::RunModal(CDialog& dialog, const std::function<void(CDialog&)>& body)
{
    win::GetHooks().modalDialog = [&](CDialog& d) {
        body(d);
        return IDCANCEL;
    };
    const int result = int(dialog.DoModal());
    win::GetHooks().modalDialog = nullptr;
    return result;
}
