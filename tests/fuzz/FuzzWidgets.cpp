#include "tests/fuzz/FuzzWidgets.h"

#include "platform/sys/AppPath.h"
#include "platform/win/Dialog.h"
#include "platform/win/Hooks.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QApplication>
#include <QEvent>

#include <filesystem>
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
    // Each dialog starts from a program folder without settings: what an earlier input's
    // dialog saved there (its column widths) would steer this input's path.
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDir() + "res", ignored);
    win::GetHooks().modalDialog = [&](CDialog& d) {
        body(d);
        return IDCANCEL;
    };
    const int result = int(dialog.DoModal());
    win::GetHooks().modalDialog = nullptr;
    // What the program's loop does after a dialog: deliver what it posted and delete its
    // windows. Left pending, every input would add top-level windows that each later
    // dialog's show and modality walk: inputs would run slower and slower.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
