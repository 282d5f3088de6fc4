#pragma once
// Everything kept about one customer on seven pages of one tab control: the card, the
// contact persons, track plans, communication records, sales records, cooperation chances
// and purchase records. It holds no data itself: SetCustomer hands the key to every page
// and each page loads its own records at once, whether it is shown or not.
//
// The customer views create it below their grid and call SetCustomer whenever their
// selection changes; CCustomerDetailDlg shows it for one customer. The owner sets
// m_pConnection, creates the window, then calls SetCustomer.
//
// A page is any window with m_pConnection, m_nCustomerId and SetCustomer(int).

#include "platform/win/Wnd.h"
#include "records/CustomerAbstractView.h"
#include "records/CustomerContactView.h"
#include "records/CustomerRecordPage.h"
#include "shared/ui/PageTabCtrl.h"

class CDbConnection;

class CCustomerTabView : public CWnd
{
public:
    CCustomerTabView();
    ~CCustomerTabView() override;

    // Stores the key and reloads every page (only the key is kept before the window
    // exists). A key below 1 leaves every page empty. Returns 1.
    int SetCustomer(int nCustomerId);

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;

    CPageTabCtrl& GetTabs() { return m_wndTabs; }
    CCustomerAbstractView& GetAbstractPage() { return m_pageAbstract; }
    CCustomerContactView& GetContactPage() { return m_pageContact; }
    CTrackPlanView& GetTrackPlanPage() { return m_pageTrackPlan; }
    CCustomerTraceView& GetTracePage() { return m_pageTrace; }
    CCustomerStockView& GetStockPage() { return m_pageStock; }
    CCustomerOrderView& GetOrderPage() { return m_pageOrder; }
    CCustomerPurchaseView& GetPurchasePage() { return m_pagePurchase; }

    CDbConnection* m_pConnection = nullptr;
    int m_nCustomerId = -1;

private:
    // Declared in this order, so built in it and destroyed in reverse.
    CPageTabCtrl m_wndTabs;
    CCustomerContactView m_pageContact;
    CCustomerOrderView m_pageOrder;
    CCustomerTraceView m_pageTrace;
    CCustomerAbstractView m_pageAbstract;
    CTrackPlanView m_pageTrackPlan;
    CCustomerStockView m_pageStock;
    CCustomerPurchaseView m_pagePurchase;
};
