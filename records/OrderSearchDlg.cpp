/*
 * Asks for the criteria of an order search and turns them into SQL conditions. The constructor
 * ties each edit box to a criterion name, and OrderSearchConditions later looks the values up
 * under the same names, so the two must agree. The caller adds the resulting conditions to its own
 * query.
 */
#include "records/OrderSearchDlg.h"

#include "platform/win/DialogTemplate.h"
#include "shared/db/SqlText.h"

void COrderSearchDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 251;
    t.cy = 194;
    t.caption = "订单查询";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // The edit ids must match the pairs given to the base class in the constructor. The order of
    // the items is also the tab order.
    t.items = {
        { "Static", IDC_STATIC, "月份", 7, 13, 44, 8, label, 0 },
        { "Static", IDC_STATIC, "经理人", 7, 29, 44, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 49, 44, 8, label, 0 },
        { "Static", IDC_STATIC, "产品名称", 7, 70, 44, 8, label, 0 },
        { "Static", IDC_STATIC, "序列号", 7, 87, 44, 8, label, 0 },
        { "Static", IDC_STATIC, "付款方式", 7, 103, 44, 8, label, 0 },
        { "Edit", 1000, "", 55, 7, 108, 14, edit, 0 },
        { "Edit", 1001, "", 55, 25, 108, 14, edit, 0 },
        { "Edit", 1002, "", 55, 45, 108, 14, edit, 0 },
        { "Edit", 1003, "", 55, 66, 108, 14, edit, 0 },
        { "Edit", 1017, "", 55, 84, 108, 14, edit, 0 },
        { "Edit", 1016, "", 55, 101, 108, 14, edit, 0 },
        { "Button", IDOK, "确定", 89, 173, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 161, 173, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

COrderSearchDlg::COrderSearchDlg(CWnd* pParent)
    : CCriteriaDlg(IDD, pParent, "order_search.ini",
        { { 1000, "Term" }, { 1001, "Handler" }, { 1002, "Customer" }, { 1003, "Product" },
            { 1017, "SerialCode" }, { 1016, "Bank" } })
{
    // The static's initializer runs once, at the first construction, so later dialogs reuse the
    // registered template. It has to be registered under IDD before a dialog is shown.
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

COrderSearchDlg::~COrderSearchDlg() = default;

// An empty criterion adds no condition, so a form left blank gives an empty vector and narrows
// nothing.
std::vector<std::string> OrderSearchConditions(CIniDocument& criteria)
{
    std::vector<std::string> conditions;
    // Matches the start of the stored time text: "2024-05" becomes FDTime like '2024-05%' and
    // finds the orders of that month, while "2024" finds the whole year.
    if (std::string v = CriterionValue(criteria, "Term"); !v.empty())
        conditions.push_back(" FDTime like " + QuoteSqlText(v + "%"));
    if (std::string v = CriterionValue(criteria, "Handler"); !v.empty())
        conditions.push_back(" Handler = " + QuoteSqlText(v));
    // Customer, product and serial code match anywhere in the text, whereas handler and payment
    // method must equal the stored value.
    if (std::string v = CriterionValue(criteria, "Customer"); !v.empty())
        conditions.push_back(" CustomerName like " + QuoteSqlText("%" + v + "%"));
    if (std::string v = CriterionValue(criteria, "Product"); !v.empty())
        conditions.push_back(" ProductName like " + QuoteSqlText("%" + v + "%"));
    if (std::string v = CriterionValue(criteria, "SerialCode"); !v.empty())
        conditions.push_back(" SerialCode like " + QuoteSqlText("%" + v + "%"));
    if (std::string v = CriterionValue(criteria, "Bank"); !v.empty())
        conditions.push_back(" Bank = " + QuoteSqlText(v));
    return conditions;
}
