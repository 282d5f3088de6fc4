#include "records/CustomerTabView.h"

#include "platform/win/Messages.h"

namespace {

// Hands the connection and the key to a page before its window exists, then creates it
// as a child of the tab control with its class name as window text.
template <class Page>
bool CreatePage(Page& page, const char* className, CDbConnection* pConnection, int nCustomerId,
    const CRect& rc, CWnd* pTabs)
{
    page.m_pConnection = pConnection;
    page.m_nCustomerId = nCustomerId;
    return page.Create(nullptr, className, WS_CHILD | WS_VISIBLE, rc, pTabs, 0) != FALSE;
}

} // namespace

CCustomerTabView::CCustomerTabView() = default;

CCustomerTabView::~CCustomerTabView()
{
    // The pages are children of the tab control: destroy the windows while the page
    // objects still live.
    if (m_hWnd)
        DestroyWindow();
}

int CCustomerTabView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    m_wndTabs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rc, this, 0);

    // Created in this order; shown in the tab order below.
    const int key = m_nCustomerId;
    CreatePage(m_pageAbstract, "CCustomerAbstractView", m_pConnection, key, rc, &m_wndTabs);
    CreatePage(m_pageContact, "CCustomerContactView", m_pConnection, key, rc, &m_wndTabs);
    CreatePage(m_pageOrder, "CCustomerOrderView", m_pConnection, key, rc, &m_wndTabs);
    CreatePage(m_pagePurchase, "CCustomerPurchaseView", m_pConnection, key, rc, &m_wndTabs);
    CreatePage(m_pageTrace, "CCustomerTraceView", m_pConnection, key, rc, &m_wndTabs);
    CreatePage(m_pageTrackPlan, "CTrackPlanView", m_pConnection, key, rc, &m_wndTabs);
    CreatePage(m_pageStock, "CCustomerStockView", m_pConnection, key, rc, &m_wndTabs);

    const struct
    {
        const char* caption;
        CWnd* page;
    } tabs[] = {
        { "基本资料", &m_pageAbstract },
        { "联系人", &m_pageContact },
        { "跟踪计划", &m_pageTrackPlan },
        { "沟通记录", &m_pageTrace },
        { "销售记录", &m_pageOrder },
        { "合作机会", &m_pageStock },
        { "采购记录", &m_pagePurchase },
    };
    int index = 0;
    for (const auto& tab : tabs)
        m_wndTabs.AddPage(index++, tab.caption, tab.page);
    m_wndTabs.SetCurSel(0);

    // A key given before the window existed is loaded now.
    if (m_nCustomerId != -1)
        SetCustomer(m_nCustomerId);
    return 0;
}

int CCustomerTabView::SetCustomer(int nCustomerId)
{
    m_nCustomerId = nCustomerId;
    if (!m_hWnd)
        return 1;
    // Every page loads even when an earlier one failed (each shows its own failure).
    m_pageAbstract.SetCustomer(nCustomerId);
    m_pageContact.SetCustomer(nCustomerId);
    m_pageOrder.SetCustomer(nCustomerId);
    m_pagePurchase.SetCustomer(nCustomerId);
    m_pageTrace.SetCustomer(nCustomerId);
    m_pageTrackPlan.SetCustomer(nCustomerId);
    m_pageStock.SetCustomer(nCustomerId);
    return 1;
}

void CCustomerTabView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (m_wndTabs.GetSafeHwnd())
        m_wndTabs.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}
