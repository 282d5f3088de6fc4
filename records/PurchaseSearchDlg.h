#pragma once
// The criteria dialog "采购查询" of the purchase and stock chance lists: month,
// provider and product, remembered in "data\purchase_search.ini".

#include "records/CriteriaDlg.h"

class CPurchaseSearchDlg : public CCriteriaDlg
{
public:
    enum { IDD = 191 };
    explicit CPurchaseSearchDlg(CWnd* pParent = nullptr);
    ~CPurchaseSearchDlg() override;

    static void RegisterTemplate();
};

// The conditions the criteria select purchases by, values quoted; empty criteria add none.
std::vector<std::string> PurchaseSearchConditions(CIniDocument& criteria);
