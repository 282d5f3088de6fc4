/*
 * Runs a list of follow-up records whose commands arrive at OnCommand and work either on the
 * selected row or on the shared query m_query. The derived class supplies the table description,
 * the record dialog and the date rule, while the base class drives searching, editing and tinting.
 * Both places that load a page call ColorRows afterwards, because tints are set on the rows the
 * grid holds at that moment. ColorRows in turn hands its date-to-colour rule back to TintRows.
 */
#include "records/FollowUpSearchView.h"

#include "records/CustomerOfRecord.h"
#include "records/FollowUpEditDlg.h"
#include "records/TraceSearchDlg.h"
#include "shared/db/TimeText.h"

CFollowUpSearchView::CFollowUpSearchView()
{
    m_desc.toolbarHeight = 28;
    m_desc.spacerRow = true;
    m_desc.dblClickCommand = 0;
    m_desc.reloadAfterDelete = false;
}

CFollowUpSearchView::~CFollowUpSearchView() = default;

BOOL CFollowUpSearchView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero high word is a menu command or a button click, and a zero lParam also lets
    // accelerators through. Other control notifications go on to the base class.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_LIST_FIND:
            Search();
            return TRUE;
        case ID_LIST_EDIT:
            EditRecord();
            return TRUE;
        case ID_SHOW_CUSTOMER:
            ShowCustomer();
            return TRUE;
        default:
            break;
        }
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

void CFollowUpSearchView::FirstLoad()
{
    LoadCurrentPage();
    ColorRows();
}

void CFollowUpSearchView::Search()
{
    CTraceSearchDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // Criteria of an earlier search would otherwise pile up with the new ones. A cancelled dialog
    // has returned before this and leaves the list as it was.
    m_query.m_arrConditions.clear();
    // The frame's base condition holds whatever was typed as 经理人.
    if (!m_strFilter.empty())
        m_query.AddCondition(m_strFilter);
    for (const std::string& condition : CTraceSearchDlg::SearchConditions(dlg.m_Params, TimeField()))
        m_query.AddCondition(condition);
    // The page reached before may lie beyond the end of the new result.
    m_query.m_nPage = 0;
    LoadCurrentPage();
    ColorRows();
}

void CFollowUpSearchView::EditRecord()
{
    int row = 0;
    const int key = SelectedRowKey("请选择要编辑的信息!", &row);
    if (key < 1)
        return;
    // Held through the base type, since only the derived class knows which kind of record it
    // edits.
    std::unique_ptr<CFollowUpEditDlg> dlg = MakeRecordDialog();
    EditInDialog(*dlg, row, key);
}

void CFollowUpSearchView::ShowCustomer()
{
    const int key = SelectedRowKey("请选择要查看的客户!");
    if (key < 1)
        return;
    ShowCustomerOfRecord(this, m_pConnection, m_desc.table, key);
}

void CFollowUpSearchView::TintRows(const char* timeField, const std::function<COLORREF(const std::string&)>& tint)
{
    // The field's index in the query doubles as its grid column. A negative index means there is
    // no such field, and the colours stay untouched.
    int col = m_query.FieldIndex(timeField);
    if (col < 0)
        return;
    const int cols = m_wndGrid.GetColumnCount();
    for (int row = 1; row < m_wndGrid.GetRowCount(); ++row) {
        // A row whose date changed by an edit loses the tint it had.
        COLORREF colour = tint(m_wndGrid.GetItemText(row, col).substr(0, 10));
        for (int c = 1; c < cols; ++c)
            m_wndGrid.SetItemBkColour(row, c, colour);
    }
    m_wndGrid.Invalidate();
}

// ---- communication records

CTraceSearchView::CTraceSearchView()
{
    m_desc.table = "TraceData";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "CustomerName", "客户名称" },
        { "Contact", "联系人" },
        { "Handler", "经理人" },
        { "Title", "标题" },
        { "FDTime", "时间" },
    };
    m_desc.orderBy = " order by KeyId desc ";
    m_desc.widthKey = "CTraceSearchView";
    m_desc.buttons = {
        { "查找", ID_LIST_FIND, 50 },
        { "编辑", ID_LIST_EDIT, 50 },
        { "客户资料", ID_SHOW_CUSTOMER, 80 },
        { "删除", ID_LIST_DELETE, 50 },
        { "上页", ID_LIST_PREVPAGE, 50 },
        { "下页", ID_LIST_NEXTPAGE, 50 },
    };
}

std::unique_ptr<CFollowUpEditDlg> CTraceSearchView::MakeRecordDialog() const
{
    return std::make_unique<CTraceEditDlg>();
}

void CTraceSearchView::ColorRows()
{
    const std::string today = timetext::Now().substr(0, 10);
    // 86400 seconds are one day. Only the date part is compared, so a cell "2024-05-02 09:15"
    // counts as "2024-05-02".
    const std::string yesterday = timetext::Format(timetext::Current() - 86400).substr(0, 10);
    TintRows("FDTime", [&](const std::string& date) -> COLORREF {
        if (date == today)
            return 0xE0FFE0;
        if (date == yesterday)
            return 0xF0FFF0;
        return CLR_DEFAULT;
    });
}
