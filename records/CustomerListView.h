#pragma once
// The customer list: the category tree of CustomerClass beside a grid of CustomerData,
// with the selected customer's detail tabs below them, for customers, sales channels and
// providers alike (the frame's condition tells them apart). Built on the record list
// skeleton; this class adds its description, the add and edit commands through the
// customer record dialog, find, total and the removal of a customer together with
// everything recorded about it.

#include "records/CustomerDetailListView.h"

class CCustomerListView : public CCustomerDetailListView
{
public:
    enum : UINT {
        IDC_GRID = 8001,
        IDM_CLASS_MENU = 136,
    };

    CCustomerListView();
    ~CCustomerListView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The drop-down menu of the category button and the grid's popup menu.
    static void RegisterMenus();

protected:
    int DeleteRecord(int nKeyId) override;

    void OnAddCustomer();
    void OnFind();
    void OnTotal();
    void OnAccountNotice();
};
