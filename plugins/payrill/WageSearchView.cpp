/*
 * Shows wage rows found by month and, when IsRoded() holds, by staff name, department and job.
 * OnCreate sets the first conditions and hands over to CWageView; afterwards Search replaces them
 * from the toolbar boxes and reloads. For any other user both paths add a condition on
 * m_strUserName. The toolbar button, a double click and the context menu all reach the comment
 * through the one command ID_VIEW_COMMENT.
 */
#include "plugins/payrill/WageSearchView.h"

#include "platform/win/Edit.h"
#include "platform/win/GridDefs.h"
#include "shared/db/SqlText.h"
#include "shared/views/BoxReaders.h"

#include <algorithm>

namespace {

// The month box's caption, which a refusal of its text names.
constexpr const char* kMonthCaption = "所得期间";

} // namespace

CWageSearchView::CWageSearchView()
{
    m_desc.widthKey = "CWageSearchView";
}

int CWageSearchView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // One value feeds both the first condition and the text BuildToolbarRow puts in the month box,
    // so the two agree.
    m_strStartMonth = CurrentMonth();
    m_query.m_arrConditions = { " WageTerm =" + QuoteSqlText(m_strStartMonth) };
    if (!IsRoded())
        m_query.AddCondition(" StaffName=" + QuoteSqlText(m_strUserName));
    return CWageView::OnCreate(lpCreateStruct);
}

void CWageSearchView::BuildToolbarRow(CLayoutRow* pRow)
{
    m_wndToolbar.AddLabel(pRow, "", 0, 0, 0);
    m_wndToolbar.AddButton(pRow, kMonthCaption, 0, 60, 3);
    if (CEdit* pMonth = m_wndToolbar.AddEdit(pRow, IDC_MONTH_EDIT, 60, 3))
        pMonth->SetWindowText(m_strStartMonth);
    if (IsRoded()) {
        const std::pair<const char*, UINT> fields[]
            = { { "姓名", IDC_STAFF_EDIT }, { "部门", IDC_DEPARTMENT_EDIT }, { "岗位", IDC_JOB_EDIT } };
        for (const auto& [caption, id] : fields) {
            m_wndToolbar.AddLabel(pRow, "", 0, 10, 3);
            m_wndToolbar.AddButton(pRow, caption, 0, 50, 3);
            m_wndToolbar.AddEdit(pRow, id, 60, 3);
        }
    }
    AddToolButton(pRow, { "查询", ID_WAGE_SEARCH, 60, 0, "images\\item.gif" });
    AddToolButton(pRow, { "备注", ID_VIEW_COMMENT, 60, 0, "images\\item.gif" });
    m_wndToolbar.AddLabel(pRow, "", 0, 0, 0);
}

BOOL CWageSearchView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    if (pHdr && pHdr->idFrom == IDC_WAGE_GRID) {
        if (pHdr->code == NM_DBLCLK) {
            // Posted, not called, so the comment opens after the grid's notification has returned.
            // The next line goes to CWnd directly and bypasses CWageView's own handling of the
            // double click.
            PostMessage(WM_COMMAND, ID_VIEW_COMMENT, 0);
            return CWnd::OnNotify(wParam, lParam, pResult);
        }
        if (pHdr->code == NM_RCLICK) {
            ShowContextMenu({ { "备注", ID_VIEW_COMMENT } });
            return TRUE;
        }
    }
    return CWageView::OnNotify(wParam, lParam, pResult);
}

BOOL CWageSearchView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menu items and button clicks have 0 here; notifications from edit boxes carry a code and go
    // on to the base class.
    if (HIWORD(wParam) == 0) {
        if (LOWORD(wParam) == ID_WAGE_SEARCH) {
            Search();
            return TRUE;
        }
        if (LOWORD(wParam) == ID_VIEW_COMMENT) {
            ShowComment(true, "请选择要查看的信息!");
            return TRUE;
        }
    }
    return CWageView::OnCommand(wParam, lParam);
}

// A box that was not created reads as empty, which Search takes as no condition. Apostrophes are
// removed: "O'Neil" is looked up as "ONeil".
std::string CWageSearchView::Criterion(UINT id) const
{
    CWnd* pEdit = m_wndToolbar.GetDlgItem(id);
    std::string text = pEdit ? pEdit->GetWindowText() : std::string();
    text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
    return text;
}

void CWageSearchView::Search()
{
    std::string month;
    // A refused month returns before anything is cleared, so the previous conditions and rows
    // stay.
    if (!ReadMonthBox(m_wndToolbar, IDC_MONTH_EDIT, kMonthCaption, month))
        return;
    // An empty month adds no condition and finds all months; "2024" gives the pattern "2024-%".
    m_query.m_arrConditions.clear();
    // A month is that month; a year, every month of it.
    if (month.size() == 4)
        m_query.AddCondition(" WageTerm like " + QuoteSqlText(month + "-%"));
    else if (!month.empty())
        m_query.AddCondition(" WageTerm = " + QuoteSqlText(month));
    // Only roded has the staff field; anyone else always searches his own rows.
    const std::string staff = IsRoded() ? Criterion(IDC_STAFF_EDIT) : m_strUserName;
    // Without the second test, an empty user name would drop the condition and show everyone's
    // rows.
    if (!staff.empty() || !IsRoded())
        m_query.AddCondition(" StaffName = " + QuoteSqlText(staff));
    const std::string department = Criterion(IDC_DEPARTMENT_EDIT);
    if (!department.empty())
        m_query.AddCondition(" Department = " + QuoteSqlText(department));
    const std::string job = Criterion(IDC_JOB_EDIT);
    if (!job.empty())
        m_query.AddCondition(" JobTitle = " + QuoteSqlText(job));
    // Back to the first page, as the page shown before may not exist in the new result.
    m_query.m_nPage = 0;
    LoadRows();
}
