/*
 * Shows the stored orders as a paged list and runs the commands of its toolbar. The constructor
 * describes table, columns and buttons, and OnCommand turns each button's id into a method call.
 * Searching, paging and summing share m_query: its conditions decide both which rows are listed
 * and which amounts are added up. For a user other than roded, a condition on Handler is part of
 * that query from the first load on and has to survive every new search.
 */
#include "records/OrderListView.h"

#include "platform/text/Numbers.h"
#include "records/AccountNotice.h"
#include "records/OrderEditDlg.h"
#include "records/OrderSearchDlg.h"
#include "records/CustomerOfRecord.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlText.h"
#include "shared/lists/CustomizeDefineDlg.h"

COrderListView::COrderListView()
{
    m_desc.table = "OrderData";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "CustomerName", "客户名称" },
        { "ProductName", "产品名称" },
        { "SerialCode", "序列号" },
        { "Handler", "经理人" },
        { "Price", "单价" },
        { "Quantity", "数量" },
        { "Carriage", "运费" },
        { "FDTotal", "金额" },
        { "Bank", "付款方式" },
        { "FDTime", "时间" },
        { "Comment", "备注" },
    };
    m_desc.orderBy = " order by KeyId desc ";
    m_desc.widthKey = "ListOrder";
    m_desc.gridId = IDC_GRID;
    m_desc.dblClickCommand = ID_ORDER_EDIT;
    m_desc.toolbarHeight = 28;
    m_desc.buttons = {
        { "查找", ID_ORDER_SEARCH, 60 },
        { "编辑", ID_ORDER_EDIT, 60 },
        { "客户资料", ID_ORDER_CUSTOMER, 80 },
        { "删除", ID_ORDER_DELETE, 60 },
        { "统计", ID_ORDER_TOTAL, 60 },
        { "上页", ID_ORDER_PREVPAGE, 60 },
        { "下页", ID_ORDER_NEXTPAGE, 60 },
        { "发货通知", ID_ORDER_NOTICE, 80 },
        { "自定义", ID_ORDER_FIELDS, 70 },
    };
    m_desc.buttonImageFromFile = true;
    m_desc.spacerRow = true;
    m_desc.reloadAfterDelete = false;
    m_desc.noSelectionToDelete = "请选择要删除的信息";
    m_desc.deleteQuestion = "确定要删除选择的信息吗?";
}

COrderListView::~COrderListView() = default;

BOOL COrderListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Button clicks, menu commands and accelerators pass this test; other control notifications go
    // to the base class. Delete and paging have ids of their own in this list, so they are mapped
    // here to the inherited DeleteSelected and TurnPage.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_ORDER_SEARCH:
            Search();
            return TRUE;
        case ID_ORDER_EDIT:
            EditOrder();
            return TRUE;
        case ID_ORDER_CUSTOMER:
            ShowCustomer();
            return TRUE;
        case ID_ORDER_DELETE:
            DeleteSelected();
            return TRUE;
        case ID_ORDER_TOTAL:
            SumTotal();
            return TRUE;
        case ID_ORDER_PREVPAGE:
            TurnPage(false);
            return TRUE;
        case ID_ORDER_NEXTPAGE:
            TurnPage(true);
            return TRUE;
        case ID_ORDER_NOTICE:
            SendAccountNotice();
            return TRUE;
        case ID_ORDER_FIELDS:
            DefineCustomFields();
            return TRUE;
        default:
            break;
        }
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

void COrderListView::FirstLoad()
{
    // Must be in place before the first page is loaded, or the user would see the orders of
    // others.
    if (!IsRoded())
        m_query.AddCondition("Handler=" + QuoteSqlText(m_strUserName));
    LoadCurrentPage();
}

void COrderListView::Search()
{
    COrderSearchDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // This also drops the Handler condition set by FirstLoad, which is why it is added again
    // before the typed criteria. Without that, one search would open all orders to every user.
    m_query.m_arrConditions.clear();
    if (!IsRoded())
        m_query.AddCondition(" Handler=" + QuoteSqlText(m_strUserName));
    for (const std::string& condition : OrderSearchConditions(dlg.m_Params))
        m_query.AddCondition(condition);
    // A new result starts at its first page, whatever page was shown before.
    m_query.m_nPage = 0;
    LoadCurrentPage();
}

void COrderListView::EditOrder()
{
    int row = 0;
    // A key below 1 ends the command. The row is fetched along with the key because EditInDialog
    // takes both.
    const int key = SelectedRowKey("请选择要编辑的信息!", &row);
    if (key < 1)
        return;
    COrderEditDlg dlg(this);
    EditInDialog(dlg, row, key);
}

void COrderListView::ShowCustomer()
{
    const int key = SelectedRowKey("请选择要查看的客户!");
    if (key < 1)
        return;
    ShowCustomerOfRecord(this, m_pConnection, "OrderData", key);
}

void COrderListView::SumTotal()
{
    // Reuses the list's own conditions, so the sum follows the current search and the Handler
    // restriction. A null result is taken as no where clause.
    const char* where = m_query.BuildWhere();
    std::string sql = std::string("select sum(fdTotal) as asSum from OrderData ") + (where ? where : "");
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return;
    }
    // No rows give no sum: a total of 0.
    MessageBox("合计总额: " + text::FormatMoney(rs.GetFieldDouble("asSum")));
}

void COrderListView::SendAccountNotice()
{
    // Without a selected data row the command ends silently, unlike editing, which passes a
    // message for that case.
    int row = GetTopSelectedRow();
    if (row < 1)
        return;
    accountnotice::Send(
        this, m_pConnection, accountnotice::RowOfGrid(m_query, row), accountnotice::Variant::Shipping);
}

void COrderListView::DefineCustomFields()
{
    // The button is in the toolbar of every user, so the right to change field definitions is
    // checked when the command runs.
    if (!IsRoded()) {
        MessageBox("权限不足");
        return;
    }
    CCustomizeDefineDlg dlg(this);
    dlg.m_pConnection = m_pConnection;
    dlg.m_strTable = "OrderData";
    dlg.DoModal();
}
