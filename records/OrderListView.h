#pragma once
// The order list "OrderListView": every OrderData row newest first, or for a user other
// than roded only the orders he handles; search, edit through the order record dialog,
// the ordering customer's record, removal, the total of the amounts, paging, the shipping
// notice mail and (roded) the definitions of the orders' user-defined fields. Orders are
// added from a customer's order page, not here. Built on the record list skeleton.

#include "shared/views/RecordListView.h"

class COrderListView : public CRecordListView
{
public:
    enum : UINT {
        IDC_GRID = 6001,
        ID_ORDER_SEARCH = 6002,
        ID_ORDER_CUSTOMER = 6003,
        ID_ORDER_EDIT = 6004,
        ID_ORDER_DELETE = 6005,
        ID_ORDER_TOTAL = 6006,
        ID_ORDER_NOTICE = 6007,
        ID_ORDER_PREVPAGE = 6008,
        ID_ORDER_NEXTPAGE = 6009,
        ID_ORDER_FIELDS = 6010,
    };

    COrderListView();
    ~COrderListView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void FirstLoad() override;

    void Search();
    void EditOrder();
    void ShowCustomer();
    void SumTotal();
    void SendAccountNotice();
    void DefineCustomFields();

private:
    bool IsRoded() const { return m_strUserName == "roded"; }
};
