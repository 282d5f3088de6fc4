#pragma once
// The main frame started as a user would start it: the login is answered through the window
// layer's hook with the given name and password, programs the frame starts are not run.

#include "platform/win/Hooks.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The frame after its login; its user is frame->m_strUserName (empty when the login failed).
inline std::unique_ptr<CMainFrame> StartFrameAs(win::ScopedHooks& hooks, const std::string& user,
                                                const std::string& password)
{
    hooks->modalDialog = [user, password](CDialog& dialog) {
        dialog.SetDlgItemText(CLoginDlg::kUserEdit, user);
        dialog.SetDlgItemText(CLoginDlg::kPassEdit, password);
        dialog.OnOK();
        return IDCANCEL;
    };
    hooks->startProcess = [](const std::string&, const std::vector<std::string>&) { return true; };
    auto frame = std::make_unique<CMainFrame>();
    frame->m_bAutoDelete = false;
    frame->m_bQuitOnDestroy = false;
    if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW))
        return nullptr;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return frame;
}

} // namespace testsupport
