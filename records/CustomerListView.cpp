#include "records/CustomerListView.h"

#include "platform/win/Menu.h"
#include "platform/win/ResourceRegistry.h"
#include "records/AccountNotice.h"
#include "records/CustomerCascade.h"
#include "records/CustomerEditDlg.h"
#include "records/CustomerSearchDlg.h"
#include "records/RecordMenus.h"
#include "shared/views/ListSql.h"

void CCustomerListView::RegisterMenus()
{
    win::CResourceRegistry::RegisterMenu(nullptr, IDM_CLASS_MENU, [](CMenu& menu) {
        menu.LoadMenuTable({
            { 0, MF_POPUP, 0, "分类" },
            { 1, MF_STRING, ID_CLASS_ADD, "添加分类" },
            { 1, MF_STRING, ID_CLASS_RENAME, "变更分类名称" },
            { 1, MF_STRING, ID_CLASS_DELETE, "删除分类" },
        });
    });
    RegisterRecordMenus();
}

CCustomerListView::CCustomerListView()
{
    static const bool registered = (RegisterMenus(), true);
    (void)registered;
    m_desc.table = "CustomerData";
    m_desc.columns = {
        { "KEYID", "编号" },  { "CustomerName", "客户名称" }, { "Contact", "联系人" }, { "Handler", "经理人" },
        { "Phone", "电话" },  { "Mobile", "手机号码" },       { "Fax", "传真" },      { "FDLevel", "等级" },
    };
    m_desc.orderBy = " order by LastTime desc ";
    m_desc.widthKey = "CCustomerListView";
    m_desc.gridId = IDC_GRID;
    m_desc.toolbarHeight = 24;
    m_desc.buttons = {
        { "管理分类", 0, 80, IDM_CLASS_MENU }, { "添加", ID_LIST_ADD, 60 },  { "编辑", ID_LIST_EDIT, 60 },
        { "删除", ID_LIST_DELETE, 60 },        { "查找", ID_LIST_FIND, 60 }, { "变更分类", ID_LIST_MOVE, 80 },
        { "统计", ID_LIST_TOTAL, 60 },
    };
    m_desc.spacerRow = true;
    m_desc.treeTable = "CustomerClass";
    m_desc.treeRoot = "客户分类";
    m_desc.classField = "CustomerClass";
    m_desc.popupMenu = IDM_GRID_POPUP;
    m_desc.noSelectionToDelete = "请选择要删除的信息";
    m_desc.noSelectionToMove = "请选择要变更的站点";
    m_desc.classHasRecords = "目录非空，请先删除客户资料";
}

CCustomerListView::~CCustomerListView() = default;

BOOL CCustomerListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_LIST_ADD: OnAddCustomer(); return TRUE;
        case ID_LIST_EDIT: OnEditCustomer(); return TRUE;
        case ID_LIST_FIND: OnFind(); return TRUE;
        case ID_LIST_TOTAL: OnTotal(); return TRUE;
        case ID_ACCOUNT_NOTICE: OnAccountNotice(); return TRUE;
        default: break;
        }
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

int CCustomerListView::DeleteRecord(int nKeyId)
{
    if (customerdb::DeleteWithRelated(m_pConnection, nKeyId) != 1)
        return 0;
    // The detail tabs let go of a customer that is gone: nothing more is added to it there.
    if (GetTabView().m_nCustomerId == nKeyId)
        GetTabView().SetCustomer(0);
    return 1;
}

void CCustomerListView::OnAddCustomer()
{
    // Customers are filed into a real category, never at the root.
    HTREEITEM hItem = m_wndTree.GetSelectedItem();
    int classId = hItem ? int(m_wndTree.GetItemData(hItem)) : 0;
    if (classId < 1) {
        MessageBox("请选择分类!");
        return;
    }
    CCustomerEditDlg dlg;
    dlg.m_pConnection = m_pConnection;
    dlg.m_nClassId = classId;
    m_wndTree.GetItemPath(hItem, dlg.m_strClassPath);
    dlg.m_strHandler = m_strUserName;
    dlg.StartAsListed(m_strFilter);
    if (dlg.DoModal() == IDOK)
        AddRowFromDocument(dlg.m_Params);
}

void CCustomerListView::OnFind()
{
    // Customers are found by customer criteria (month and product would name no field of
    // theirs), over the whole list: the category condition is dropped.
    CCustomerSearchDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    m_query.m_arrConditions.clear();
    if (!m_strFilter.empty())
        m_query.AddCondition(m_strFilter.c_str());
    for (const std::string& condition : CustomerSearchConditions(dlg.m_Params))
        m_query.AddCondition(condition);
    m_query.m_nPage = 0;
    LoadCurrentPage();
}

void CCustomerListView::OnTotal()
{
    // Customers carry no amount of their own: the total is that of their orders.
    const char* sql = m_query.BuildSQL();
    std::string from = listsql::FromClause(sql ? sql : "");
    if (from.empty())
        return;
    TotalOf("select sum(FDTotal) as asSumup from OrderData where CustomerId in (select KeyId" + from + ")");
}

void CCustomerListView::OnAccountNotice()
{
    // A customer row holds no order: the notice is that of the customer's latest order
    // with an account in its serial code.
    int row = GetTopSelectedRow();
    int key = row > 0 ? GetRowKey(row) : 0;
    if (key < 1)
        return;
    const char* name = m_query.GetCellText(row, "CustomerName");
    accountnotice::SendForCustomer(this, m_pConnection, key, name ? name : "");
}
