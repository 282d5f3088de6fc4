// The library's two exported entries; everything else of the module stays hidden. No
// exception and no allocation failure may cross into the calling program: an entry then
// answers as for any other failure (null, or 0).
#include "platform/win/ResourceRegistry.h"
#include "plugins/appliance/ApplianceListView.h"
#include "plugins/appliance/ProductSelectDlg.h"
#include "shared/plugin/PluginArgs.h"

#include <new>

#define APPLIANCE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// This library's resource module: it registers nothing, so lookups fall through to the
// main program's, as they would from the caller's own module.
constexpr HINSTANCE kModule = "Appliance";
} // namespace

// A new catalogue view on the caller's connection, without a window yet; the parameter
// text is not read. The caller's view holder creates, shows and deletes it.
APPLIANCE_EXPORT CWnd* listAppliance(PluginArgs* pArgs)
{
    if (!pArgs)
        return nullptr;
    try {
        auto* pView = new (std::nothrow) CApplianceListView;
        if (pView)
            pView->m_pConnection = pArgs->m_pConnection;
        return pView;
    } catch (...) {
        return nullptr;
    }
}

// Shows the product picker modally over pParent; the chosen product's key, or 0 when the
// user cancels or the picker fails (no product has key 0).
APPLIANCE_EXPORT int selectProduct(CWnd* pParent, CDbConnection* pConnection)
{
    try {
        win::CModuleStateSwitch module(kModule);
        CProductSelectDlg dlg;
        dlg.m_pConnection = pConnection;
        dlg.InitModalIndirect(pParent);
        return dlg.DoModal() == IDOK ? dlg.m_nKeyId : 0;
    } catch (...) {
        return 0;
    }
}
