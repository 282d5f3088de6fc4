#pragma once
// The criteria dialog "订单查询" of the order list: month, account manager, customer,
// product, serial code and payment method, remembered in "data\order_search.ini".

#include "records/CriteriaDlg.h"

class COrderSearchDlg : public CCriteriaDlg
{
public:
    enum { IDD = 101 };
    explicit COrderSearchDlg(CWnd* pParent = nullptr);
    ~COrderSearchDlg() override;

    static void RegisterTemplate();
};

// The conditions the criteria select orders by, values quoted; empty criteria add none.
std::vector<std::string> OrderSearchConditions(CIniDocument& criteria);
