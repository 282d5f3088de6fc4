// The library's two exported entries; everything else of the module stays hidden. No
// exception and no allocation failure may cross into the calling program: an entry then
// answers null.
#include "plugins/payrill/PayrillView.h"
#include "plugins/payrill/QueryParser.h"
#include "plugins/payrill/WageSearchView.h"
#include "shared/plugin/PluginArgs.h"

#include <new>

#define PAYRILL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A new view on the caller's connection with the parameter's "UserName", no window yet;
// the caller's view holder creates, shows and deletes it.
template <class View> CWnd* NewWageView(PluginArgs* pArgs)
{
    if (!pArgs)
        return nullptr;
    try {
        CQueryParser parser;
        parser.Parse(pArgs->m_strParam);
        const char* user = parser.GetValue("UserName");
        std::string userName = user ? user : "";
        auto* pView = new (std::nothrow) View;
        if (!pView)
            return nullptr;
        pView->m_pConnection = pArgs->m_pConnection;
        pView->m_strUserName = std::move(userName);
        return pView;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

PAYRILL_EXPORT CWnd* listWage(PluginArgs* pArgs)
{
    return NewWageView<CPayrillView>(pArgs);
}

PAYRILL_EXPORT CWnd* searchWage(PluginArgs* pArgs)
{
    return NewWageView<CWageSearchView>(pArgs);
}
