#include "records/CustomerRecordPage.h"

#include "records/FollowUpEditDlg.h"
#include "records/StockChanceEditDlg.h"

CCustomerRecordPage::CCustomerRecordPage()
{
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
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_LIST_ADD:
            AddRecord();
            return TRUE;
        case ID_LIST_EDIT:
            EditRecord();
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
    if (!m_hWnd)
        return 1;
    m_query.m_arrConditions.clear();
    m_query.AddCondition("customerid=" + std::to_string(nCustomerId));
    m_query.m_nPage = 0;
    LoadCurrentPage();
    return 1;
}

void CCustomerRecordPage::AddRecord()
{
    if (m_nCustomerId < 1)
        return;
    RunRecordDialog(0, [this](CIniDocument& doc) { AddRowFromDocument(doc); });
}

void CCustomerRecordPage::EditRecord()
{
    int row = GetTopSelectedRow();
    int key = row > 0 ? GetRowKey(row) : 0;
    if (key < 1) {
        MessageBox(m_noSelectionToEdit);
        return;
    }
    RunRecordDialog(key, [this, row](CIniDocument& doc) { UpdateRowFromDocument(row, doc); });
}

namespace {

template <class Dialog>
void RunFollowUpDialog(CDbConnection* pConnection, int nCustomerId, int nKeyId,
    const std::function<void(CIniDocument&)>& saved)
{
    Dialog dlg;
    dlg.m_pConnection = pConnection;
    if (nKeyId > 0)
        dlg.m_Params.SetInt(".", "KeyId", nKeyId);
    else
        dlg.m_nCustomerId = nCustomerId;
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
    RunFollowUpDialog<CTraceEditDlg>(m_pConnection, m_nCustomerId, nKeyId, saved);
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
    m_desc.orderBy = " order by PlanTime";
    m_desc.widthKey = "CTrackPlanView";
}

void CTrackPlanView::RunRecordDialog(int nKeyId, const SavedRecord& saved)
{
    RunFollowUpDialog<CTrackPlanEditDlg>(m_pConnection, m_nCustomerId, nKeyId, saved);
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
