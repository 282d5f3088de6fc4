#pragma once
// The purchase list "CPurchaseListView" (roded alone): every PurchaseData row newest first
// with search, edit through the purchase record dialog, the provider's customer record,
// paging and the total of the amounts. Purchases are added and removed on a customer's
// purchase page, not here; a double click does nothing. Built on the record list skeleton.

#include "shared/views/RecordListView.h"

class CPurchaseListView : public CRecordListView
{
public:
    enum : UINT {
        IDC_GRID = 10001,
        ID_PURCHASE_CUSTOMER = 32816,
    };

    CPurchaseListView();
    ~CPurchaseListView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void Search();
    void EditPurchase();
    void ShowCustomer();
    void SumTotal();
};
