/*
 * Asks for month, customer and product and turns the answers into SQL conditions. The base class
 * is given the link between boxes and criterion names, and the free function reads the criteria
 * back under those names. Each filled criterion yields one condition, and the caller combines
 * them.
 */
#include "records/PurchaseSearchDlg.h"

#include "platform/win/DialogTemplate.h"
#include "shared/db/SqlText.h"

void CPurchaseSearchDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 187;
    t.cy = 117;
    t.caption = "采购查询";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    t.items = {
        { "Static", IDC_STATIC, "月份", 7, 13, 44, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 28, 44, 8, label, 0 },
        { "Static", IDC_STATIC, "产品名称", 7, 49, 44, 8, label, 0 },
        { "Edit", 1000, "", 55, 7, 108, 14, edit, 0 },
        { "Edit", 1002, "", 55, 24, 108, 14, edit, 0 },
        { "Edit", 1001, "", 55, 45, 108, 14, edit, 0 },
        { "Button", IDOK, "确定", 33, 96, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 114, 96, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

// The names paired with the control ids must match those read in PurchaseSearchConditions; a name
// changed on one side only would drop that criterion from the search.
CPurchaseSearchDlg::CPurchaseSearchDlg(CWnd* pParent)
    : CCriteriaDlg(
        IDD, pParent, "purchase_search.ini", { { 1000, "Term" }, { 1002, "Customer" }, { 1001, "Stock" } })
{
    // Registers the template once, when the first dialog of this class is constructed.
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CPurchaseSearchDlg::~CPurchaseSearchDlg() = default;

// The month matches the start of the stored time text, the other two match anywhere. For example,
// Term "2024-05" and Stock "abc" with no customer give two conditions: FDTime like '2024-05%' and
// StockName like '%abc%'.
std::vector<std::string> PurchaseSearchConditions(CIniDocument& criteria)
{
    std::vector<std::string> conditions;
    if (std::string v = CriterionValue(criteria, "Term"); !v.empty())
        conditions.push_back(" FDTime like " + QuoteSqlText(v + "%"));
    if (std::string v = CriterionValue(criteria, "Customer"); !v.empty())
        conditions.push_back(" CustomerName like " + QuoteSqlText("%" + v + "%"));
    if (std::string v = CriterionValue(criteria, "Stock"); !v.empty())
        conditions.push_back(" StockName like " + QuoteSqlText("%" + v + "%"));
    return conditions;
}
