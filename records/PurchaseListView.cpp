/*
 * Configures the shared record list for PurchaseData and answers its commands. The constructor
 * only fills the description that the base class works from. Searching replaces the conditions in
 * m_query, and the total is built from those same conditions, so it follows the current search.
 * Editing and showing the customer both start from the key of the selected row.
 */
#include "records/PurchaseListView.h"

#include "records/PurchaseEditDlg.h"
#include "records/PurchaseSearchDlg.h"
#include "records/CustomerOfRecord.h"

CPurchaseListView::CPurchaseListView()
{
    m_desc.table = "PurchaseData";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "CustomerName", "客户名称" },
        { "CustomerId", "客户编号" },
        { "StockName", "产品名称" },
        { "SerialCode", "规格型号" },
        { "Price", "单价" },
        { "Quantity", "数量" },
        { "Carriage", "运费" },
        { "FDTotal", "金额" },
        { "FDTime", "时间" },
        { "Comment", "备注" },
    };
    m_desc.orderBy = " order by KeyId desc ";
    m_desc.widthKey = "CPurchaseListView";
    m_desc.gridId = IDC_GRID;
    m_desc.dblClickCommand = 0;
    m_desc.toolbarHeight = 28;
    m_desc.buttons = {
        { "查找", ID_LIST_FIND, 60 },
        { "编辑", ID_LIST_EDIT, 60 },
        { "客户资料", ID_PURCHASE_CUSTOMER, 80 },
        { "上页", ID_LIST_PREVPAGE, 60 },
        { "下页", ID_LIST_NEXTPAGE, 60 },
        { "统计", ID_LIST_TOTAL, 60 },
    };
    m_desc.spacerRow = true;
}

CPurchaseListView::~CPurchaseListView() = default;

BOOL CPurchaseListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A menu command or button click has 0 in the high word, and an accelerator has a zero lParam.
    // Other control notifications, such as focus changes, skip the switch and go to the base
    // class.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_LIST_FIND:
            Search();
            return TRUE;
        case ID_LIST_EDIT:
            EditPurchase();
            return TRUE;
        case ID_PURCHASE_CUSTOMER:
            ShowCustomer();
            return TRUE;
        case ID_LIST_TOTAL:
            SumTotal();
            return TRUE;
        // Purchases are removed on the provider's purchase page only.
        case ID_LIST_DELETE:
            // Returning TRUE without doing anything keeps the command from reaching the base
            // class.
            return TRUE;
        default:
            break;
        }
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

void CPurchaseListView::Search()
{
    CPurchaseSearchDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // A new search replaces the previous one instead of narrowing it further. With all criteria
    // empty no condition is added and the list is unfiltered again.
    m_query.m_arrConditions.clear();
    for (const std::string& condition : PurchaseSearchConditions(dlg.m_Params))
        m_query.AddCondition(condition);
    // Back to the first page, as the old page number may lie beyond the end of a smaller result.
    m_query.m_nPage = 0;
    LoadCurrentPage();
}

void CPurchaseListView::EditPurchase()
{
    int row = 0;
    // A key below 1 means there is no usable selection, so no dialog is opened.
    const int key = SelectedRowKey("请选择要编辑的订单!", &row);
    if (key < 1)
        return;
    CPurchaseEditDlg dlg;
    EditInDialog(dlg, row, key);
}

void CPurchaseListView::ShowCustomer()
{
    const int key = SelectedRowKey("请选择要查看的客户!");
    if (key < 1)
        return;
    ShowCustomerOfRecord(this, m_pConnection, "PurchaseData", key);
}

void CPurchaseListView::SumTotal()
{
    const char* where = m_query.BuildWhere();
    if (!where)
        return;
    TotalOf("select sum(fdtotal) as asSumup from " + m_desc.table + where);
}
