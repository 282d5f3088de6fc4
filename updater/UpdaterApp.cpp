/*
 * Turns the command line into the wizard's automatic flag and keeps the wizard's result.
 */
#include "updater/UpdaterApp.h"

#include "shared/settings/TextHelpers.h"
#include "updater/UpdateWizardDlg.h"

CUpdaterApp::~CUpdaterApp() = default;

bool CUpdaterApp::IsAutomatic() const
{
    std::string line;
    // The space keeps neighbouring arguments from joining into "auto": "au" "to" does not match.
    for (const std::string& a : m_arguments)
        line += " " + a;
    return line.find("auto") != std::string::npos;
}

bool CUpdaterApp::InitInstance()
{
    CUpdateWizardDlg dlg(GetAppDir());
    dlg.SetAutomatic(IsAutomatic() ? 1 : 0);
    m_nResult = static_cast<int>(dlg.DoModal());
    return false;
}
