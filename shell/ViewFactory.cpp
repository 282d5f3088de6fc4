/*
 * Turns a view class name into a new view object that has no window yet. CreateOwnView looks the
 * name up in a table of factories, and the factory it finds creates the view and copies the
 * request's values into its members. The list views share one template, while the table-definition
 * view has a function of its own because it takes its table from the request's key and can fail. A
 * view that comes back is a plain pointer, so whoever receives it must see to its deletion.
 */
#include "shell/ViewFactory.h"

#include "records/ContactSearchView.h"
#include "records/CustomerListView.h"
#include "records/CustomerSearchView.h"
#include "records/FollowUpSearchView.h"
#include "records/OrderListView.h"
#include "records/PurchaseListView.h"
#include "records/StockChanceListView.h"
#include "records/TrackPlanSearchView.h"
#include "shell/DataListView.h"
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
    // A view class without this member drops the block at compile time, so one template serves
    // views with different members.
    if constexpr (requires { pView->m_strUserName; }) {
        if (r.setUserName)
            pView->m_strUserName = r.userName;
    }
    if constexpr (requires { pView->m_strFilter; }) {
        // The flag decides, not the text: an empty filter with setFilter on still replaces what
        // the view's constructor left.
        if (r.setFilter)
            pView->m_strFilter = r.filter;
    }
    return pView;
}

// A table-definition list of the table its key names ("CDataListView_PayMode").
CWnd* MakeDataListView(const ViewRequest& r)
{
    const std::string prefix = "CDataListView_";
    if (r.key.rfind(prefix, 0) != 0)
        return nullptr;
    auto* pView = new CDataListView;
    pView->m_pConnection = r.pConnection;
    // The caller gets only null on failure and could not free the view, so it is deleted here.
    if (!pView->CreateDefinition(r.key.substr(prefix.size()), "测试表")) {
        delete pView;
        return nullptr;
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
        { "CDataListView", MakeDataListView },
        { "CStockChanceListView", MakeListView<CStockChanceListView> },
        { "CTraceSearchView", MakeListView<CTraceSearchView> },
        { "CTrackPlanSearchView", MakeListView<CTrackPlanSearchView> },

    };
    return factories;
}

} // namespace

CWnd* CreateOwnView(const std::string& viewClass, const ViewRequest& request)
{
    auto it = Factories().find(viewClass);
    return it == Factories().end() ? nullptr : it->second(request);
}
