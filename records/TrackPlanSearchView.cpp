/*
 * Describes the track plan list to its base class and adds two things: completing the selected
 * plan and tinting rows by planned day. OnCommand handles completion itself and passes other
 * commands to the base. Editing, deleting, paging and a successful completion end in ColorRows,
 * because the tints depend on the rows now shown.
 */
#include "records/TrackPlanSearchView.h"

#include "records/FollowUpEditDlg.h"
#include "records/PlanCompletion.h"
#include "shared/db/TimeText.h"

CTrackPlanSearchView::CTrackPlanSearchView()
{
    m_desc.table = "TrackPlan";
    m_desc.columns = {
        { "KeyId", "编号" },
        { "CustomerID", "客户编号" },
        { "CustomerName", "客户名称" },
        { "Title", "标题" },
        { "Contact", "联系人" },
        { "Handler", "经理人" },
        { "PlanTime", "时间" },
    };
    m_desc.orderBy = " order by PlanTime ";
    m_desc.widthKey = "CTrackPlanSearchView";
    m_desc.buttons = {
        { "查找", ID_LIST_FIND, 50 },
        { "编辑", ID_LIST_EDIT, 50 },
        { "完成", ID_COMPLETE_PLAN, 50 },
        { "客户资料", ID_SHOW_CUSTOMER, 80 },
        { "删除", ID_LIST_DELETE, 50 },
        { "上页", ID_LIST_PREVPAGE, 50 },
        { "下页", ID_LIST_NEXTPAGE, 50 },
    };
}

std::unique_ptr<CFollowUpEditDlg> CTrackPlanSearchView::MakeRecordDialog() const
{
    return std::make_unique<CTrackPlanEditDlg>();
}

BOOL CTrackPlanSearchView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A high word of 0 is a menu choice or a button click, and a zero lParam means no control sent
    // it. Other control notifications go straight to the base.
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_COMPLETE_PLAN:
            CompletePlan();
            return TRUE;
        // The rows changed: their tints follow.
        case ID_LIST_EDIT:
        case ID_LIST_DELETE:
        case ID_LIST_PREVPAGE:
        case ID_LIST_NEXTPAGE: {
            // The base acts first, since the tints are worked out from the rows it leaves.
            BOOL handled = CFollowUpSearchView::OnCommand(wParam, lParam);
            ColorRows();
            return handled;
        }
        default:
            break;
        }
    }
    return CFollowUpSearchView::OnCommand(wParam, lParam);
}

void CTrackPlanSearchView::CompletePlan()
{
    const int key = SelectedRowKey("请选择要编辑的信息!");
    if (key < 1)
        return;
    std::string error;
    int result = trackplan::Complete(m_pConnection, key, error);
    // A plan someone else removed meanwhile ends the command quietly.
    if (result == 0)
        return;
    if (result < 0) {
        MessageBox(error);
        return;
    }
    LoadCurrentPage();
    ColorRows();
}

void CTrackPlanSearchView::ColorRows()
{
    // Plain text comparison of the date part, as the plans store it; an empty time counts
    // as overdue.
    const std::string today = timetext::Now().substr(0, 10);
    // COLORREF keeps red in the low byte, so 0xE0E0FF is light red. Text order equals date order
    // only for zero-padded dates with the year first: "2024-05-09" sorts before "2024-05-10".
    TintRows("PlanTime", [&](const std::string& date) -> COLORREF {
        int order = date.compare(today);
        if (order < 0)
            return 0xE0E0FF;
        if (order == 0)
            return 0xE0FFE0;
        return CLR_DEFAULT;
    });
}
