/*
 * Lists one customer's records of one kind per page and adds, edits and deletes them. The base
 * page sets up the common description, filters the query in SetCustomer and handles the commands,
 * while each derived page names its table and columns and opens its own dialog in RunRecordDialog.
 * After OK the dialog's document goes to a callback that changes the grid row directly, without
 * loading the page again.
 */
#include "records/CustomerRecordPage.h"

#include "records/AccountNotice.h"
#include "records/FollowUpEditDlg.h"
#include "records/OrderEditDlg.h"
#include "records/PurchaseEditDlg.h"
#include "records/RecordMenus.h"
#include "records/StockChanceEditDlg.h"
#include "shared/settings/Privilege.h"

CCustomerRecordPage::CCustomerRecordPage()
{
    // Derived constructors run after this one, so they may replace or extend these settings, as
    // the track plan page does with the order and the order page with the buttons.
    m_desc.orderBy = " order by KeyId desc ";
    m_desc.toolbarHeight = 28;
    m_desc.spacerRow = true;
    m_desc.dblClickCommand = 0;
    m_desc.reloadAfterDelete = false;
    m_desc.buttons = {
        { "添加", ID_LIST_ADD, 50 },
        { "编辑", ID_LIST_EDIT, 50 },
        { "删除", ID_LIST_DELETE, 50 },
    };
}

CCustomerRecordPage::~CCustomerRecordPage() = default;

BOOL CCustomerRecordPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menu items and button clicks carry 0 in the high word; accelerators carry 1 there but have
    // lParam 0. Other notifications from a control go to the base class even if its id matches.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        // AddRecord checks the right itself, because it must first see whether there is a customer
        // at all.
        case ID_LIST_ADD:
            AddRecord();
            return TRUE;
        case ID_LIST_EDIT:
            if (MayChange())
                EditRecord();
            return TRUE;
        case ID_LIST_DELETE:
            if (MayChange())
                DeleteSelected();
            return TRUE;
        default:
            break;
        }
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

int CCustomerRecordPage::SetCustomer(int nCustomerId)
{
    m_nCustomerId = nCustomerId;
    // Before the window exists only the key is kept, as there is no grid to fill yet.
    if (!m_hWnd)
        return 1;
    // Without the clearing, the previous customer's condition would stay beside the new one. For
    // customer 7 the list is left with customerid=7 alone, and it starts at page 0 because the new
    // customer may have fewer pages.
    m_query.m_arrConditions.clear();
    m_query.AddCondition("customerid=" + std::to_string(nCustomerId));
    m_query.m_nPage = 0;
    LoadCurrentPage();
    return 1;
}

// A page that leaves m_changeRight unset needs no right for its changes; CheckPrivilege is asked
// only when one is set.
bool CCustomerRecordPage::MayChange() const
{
    return !m_changeRight || CheckPrivilege(m_changeRight);
}

void CCustomerRecordPage::AddRecord()
{
    // Without a customer there is nothing to add to, and nothing to refuse.
    if (m_nCustomerId < 1 || !MayChange())
        return;
    // Key 0 tells RunRecordDialog to start a new record.
    RunRecordDialog(0, [this](CIniDocument& doc) { AddRowFromDocument(doc); });
}

void CCustomerRecordPage::EditRecord()
{
    int row = 0;
    const int key = SelectedRowKey(m_noSelectionToEdit, &row);
    if (key < 1)
        return;
    // The row number is taken before the dialog opens and used after it closes, so the grid rows
    // must not shift in between.
    RunRecordDialog(key, [this, row](CIniDocument& doc) {
        // A record the edit gave to another customer is no longer one of this page's.
        const char* customer = doc.GetString(".", "CustomerId");
        // On the page of customer 7, a saved CustomerId of 9 removes the row, while 7 updates it.
        // A document that names no customer also updates the row, which is why null is tested
        // first.
        if (customer && doc.GetInt(".", "CustomerId") != m_nCustomerId) {
            m_wndGrid.DeleteRow(row);
            m_wndGrid.Invalidate();
            return;
        }
        UpdateRowFromDocument(row, doc);
    });
}

namespace {

// Hands the dialog the connection and either the record's key or, for a new record, the
// customer; after OK its result document holds the record as saved.
template <class Dialog>
void RunDialog(Dialog& dlg, CDbConnection* pConnection, int nCustomerId, int nKeyId,
    const std::function<void(CIniDocument&)>& saved)
{
    dlg.m_pConnection = pConnection;
    // Only one of the two is set: a key above 0 selects an existing record, and 0 the new one that
    // needs its customer.
    if (nKeyId > 0)
        dlg.m_Params.SetInt(".", "KeyId", nKeyId);
    else
        dlg.m_nCustomerId = nCustomerId;
    // The callback gets a reference into the dialog, so it must finish with the document before
    // the dialog goes out of scope. After Cancel it is not called and the grid stays as it is.
    if (dlg.DoModal() == IDOK)
        saved(dlg.m_Params);
}

} // namespace

CCustomerTraceView::CCustomerTraceView()
{
    m_desc.table = "TraceData";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "Contact", "联系人" },
        { "Title", "标题" },
        { "FDTime", "时间" },
    };
    m_desc.widthKey = "CCustomerTraceView";
}

void CCustomerTraceView::RunRecordDialog(int nKeyId, const SavedRecord& saved)
{
    CTraceEditDlg dlg;
    RunDialog(dlg, m_pConnection, m_nCustomerId, nKeyId, saved);
}

CTrackPlanView::CTrackPlanView()
{
    m_desc.table = "TrackPlan";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "Contact", "联系人" },
        { "Title", "标题" },
        { "PlanTime", "时间" },
    };
    // Replaces the base order: plans are listed by their planned time, earliest first.
    m_desc.orderBy = " order by PlanTime";
    m_desc.widthKey = "CTrackPlanView";
}

void CTrackPlanView::RunRecordDialog(int nKeyId, const SavedRecord& saved)
{
    CTrackPlanEditDlg dlg;
    RunDialog(dlg, m_pConnection, m_nCustomerId, nKeyId, saved);
}

CCustomerOrderView::CCustomerOrderView()
{
    m_desc.table = "OrderData";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "ProductName", "产品名称" },
        { "SerialCode", "序列号" },
        { "Price", "单价" },
        { "Quantity", "数量" },
        { "Carriage", "运费" },
        { "FDTotal", "金额" },
        { "Bank", "付款方式" },
        { "FDTime", "时间" },
        { "Comment", "备注" },
    };
    m_desc.widthKey = "CCustomerOrderView";
    // Added behind the three buttons that the base constructor has already set.
    m_desc.buttons.push_back({ "帐号通知", ID_ACCOUNT_NOTICE, 80 });
    m_noSelectionToEdit = "请选择要编辑的订单!";
    // Through MayChange this one right governs editing and deleting orders as well as adding them.
    m_changeRight = kAddOrderRight;
}

BOOL CCustomerOrderView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if ((HIWORD(wParam) == 0 || lParam == 0) && LOWORD(wParam) == ID_ACCOUNT_NOTICE) {
        SendAccountNotice();
        return TRUE;
    }
    return CCustomerRecordPage::OnCommand(wParam, lParam);
}

void CCustomerOrderView::RunRecordDialog(int nKeyId, const SavedRecord& saved)
{
    COrderEditDlg dlg(this);
    RunDialog(dlg, m_pConnection, m_nCustomerId, nKeyId, saved);
}

// Asks for no right: whoever sees the order may remind the customer of its account. The
// page shows no customer name, so the mail's greeting names none.
void CCustomerOrderView::SendAccountNotice()
{
    int row = GetTopSelectedRow();
    // With no row selected the command ends without a message.
    if (row < 1)
        return;
    accountnotice::Send(this, m_pConnection, accountnotice::RowOfGrid(m_query, row));
}

CCustomerPurchaseView::CCustomerPurchaseView()
{
    m_desc.table = "PurchaseData";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "StockName", "产品名称" },
        { "SerialCode", "序列号" },
        { "Price", "单价" },
        { "Quantity", "数量" },
        { "Carriage", "运费" },
        { "FDTotal", "金额" },
        { "FDTime", "时间" },
        { "Comment", "备注" },
    };
    m_desc.widthKey = "CCustomerPurchaseView";
    m_noSelectionToEdit = "请选择要编辑的订单!";
}

void CCustomerPurchaseView::RunRecordDialog(int nKeyId, const SavedRecord& saved)
{
    CPurchaseEditDlg dlg;
    RunDialog(dlg, m_pConnection, m_nCustomerId, nKeyId, saved);
}

CCustomerStockView::CCustomerStockView()
{
    m_desc.table = "StockChance";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "Name", "产品名称" },
        { "Price", "单价" },
    };
    m_desc.widthKey = "CCustomerStockView";
    m_noSelectionToEdit = "请选择要编辑的订单!";
}

// Repeats the steps of RunDialog because this dialog takes the customer of a new record from
// m_Params and not from a member of its own.
void CCustomerStockView::RunRecordDialog(int nKeyId, const SavedRecord& saved)
{
    CStockChanceEditDlg dlg;
    dlg.m_pConnection = m_pConnection;
    if (nKeyId > 0)
        dlg.m_Params.SetInt(".", "KeyId", nKeyId);
    else
        dlg.m_Params.SetInt(".", "CustomerId", m_nCustomerId);
    if (dlg.DoModal() == IDOK)
        saved(dlg.m_Params);
}
