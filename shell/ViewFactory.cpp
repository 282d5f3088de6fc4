#include "shell/ViewFactory.h"

#include "records/ContactSearchView.h"
#include "records/CustomerListView.h"
#include "records/CustomerSearchView.h"
#include "records/OrderListView.h"
#include "records/PurchaseListView.h"
#include "shell/QuilletListView.h"

#include <functional>
#include <map>

namespace {

using Factory = std::function<CWnd*(const ViewRequest&)>;

// Writes the request into a view whose members follow the list views' names.
template <typename View>
CWnd* MakeListView(const ViewRequest& r)
{
    auto* pView = new View;
    pView->m_pConnection = r.pConnection;
    if constexpr (requires { pView->m_strUserName; }) {
        if (r.setUserName)
            pView->m_strUserName = r.userName;
    }
    if constexpr (requires { pView->m_strFilter; }) {
        if (r.setFilter)
            pView->m_strFilter = r.filter;
    }
    return pView;
}

const std::map<std::string, Factory>& Factories()
{
    // Views of the record lists join this table as they are built.
    static const std::map<std::string, Factory> factories = {
        { "CCustomerListView", MakeListView<CCustomerListView> },
        { "CCustomerSearchView", MakeListView<CCustomerSearchView> },
        { "CContactSearchView", MakeListView<CContactSearchView> },
        { "COrderListView", MakeListView<COrderListView> },
        { "CPurchaseListView", MakeListView<CPurchaseListView> },
        { "CQuilletListView", MakeListView<CQuilletListView> },

    };
    return factories;
}

} // namespace

CWnd* CreateOwnView(const std::string& viewClass, const ViewRequest& request)
{
    auto it = Factories().find(viewClass);
    return it == Factories().end() ? nullptr : it->second(request);
}
