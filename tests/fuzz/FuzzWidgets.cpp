#include "tests/fuzz/FuzzWidgets.h"

#include "platform/sys/AppPath.h"
#include "platform/win/Dialog.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QApplication>

CWnd* fuzz::StartWidgets(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv); // lives as long as the process
    sys::SetProgramDirForTesting(ScratchDir());
    auto* owner = new CWnd;
    if (!owner->CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0))
        std::abort();
    return owner;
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
