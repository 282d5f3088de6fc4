/*
 * Edits one month of WageData in a grid and writes each finished cell to the database at once. The
 * caption of the month button is the state that GetMonth, StepMonth and AddRow share, and the
 * query's condition must name the same month, so StepMonth changes both before it loads. OnNotify
 * passes an edited cell to SaveCell, which stores it through WriteField, shows the stored text and
 * has RecalcFormulas write the row's computed columns the same way. Toolbar commands arrive in
 * OnCommand.
 */
#include "plugins/payrill/PayrillView.h"

#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/GridDefs.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlText.h"
#include "shared/db/TextLimits.h"
#include "shared/lists/CustomizeDefineDlg.h"
#include "shared/settings/TextHelpers.h"
#include "shared/ui/ImageButton.h"
#include "shared/ui/LabelCtrl.h"
#include "shared/views/BoxReaders.h"
#include "shared/views/RowCommands.h"

#include <cstdio>

namespace {
constexpr COLORREF kMonthBack = 0xF0F0E0;
// Both years are included: the sheet can be stepped from 2000-01 to 2100-12.
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2100;
} // namespace

CPayrillView::CPayrillView()
{
    m_desc.widthKey = "CPayrillView";
    m_desc.editable = true;
    m_desc.spacerRow = true;
}

int CPayrillView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // BuildToolbarRow takes the button's caption from this month, so month and condition are set
    // before the base class creates the view.
    m_strStartMonth = CurrentMonth();
    m_query.m_arrConditions = { " WageTerm =" + QuoteSqlText(m_strStartMonth) };
    return CWageView::OnCreate(lpCreateStruct);
}

void CPayrillView::BuildToolbarRow(CLayoutRow* pRow)
{
    CLabelCtrl* pLabel = m_wndToolbar.AddLabel(pRow, "所得期间:", 0, 60, 3);
    if (pLabel) {
        pLabel->SetBackColor(m_wndToolbar.GetBackColor());
        pLabel->m_bVCenter = TRUE;
    }
    // The arrows are pictures alone: a 20-pixel button has no room for "<" or ">" beside
    // its picture, and the caption would be drawn over it.
    AddToolButton(pRow, { "", ID_PREV_MONTH, 20, 0, "images\\prev.gif" });
    // This caption is more than display: GetMonth reads the current month back from it.
    if (CImageButton* pMonth = m_wndToolbar.AddButton(pRow, m_strStartMonth.c_str(), IDC_MONTH, 60, 3)) {
        pMonth->SetColor(2, kMonthBack);
        pMonth->SetColor(4, kMonthBack);
    }
    AddToolButton(pRow, { "", ID_NEXT_MONTH, 20, 0, "images\\next.gif" });
    AddToolButton(pRow, { "添加", ID_WAGE_ADD, 50, 0, "images\\item.gif" });
    AddToolButton(pRow, { "备注", ID_WAGE_COMMENT, 50, 0, "images\\item.gif" });
    AddToolButton(pRow, { "删除", ID_WAGE_DELETE, 50, 0, "images\\item.gif" });
    AddToolButton(pRow, { "导入基本工资", ID_IMPORT_BASE, 100, 0, "images\\item.gif" });
    AddToolButton(pRow, { "自定义", ID_CUSTOMIZE, 70, 0, "images\\item.gif" });
}

BOOL CPayrillView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pGrid = reinterpret_cast<NM_GRIDVIEW*>(lParam);
    if (pGrid && pGrid->hdr.idFrom == IDC_WAGE_GRID) {
        switch (pGrid->hdr.code) {
        // SaveCell's answer goes back to the grid through pResult.
        case GVN_ENDLABELEDIT:
            *pResult = SaveCell(pGrid->iRow, pGrid->iColumn);
            return TRUE;
        case NM_DBLCLK: {
            const int comment = m_query.FieldIndex("应付工资");
            if (comment >= 0 && pGrid->iColumn == comment)
                PostMessage(WM_COMMAND, ID_WAGE_COMMENT, 0);
            return TRUE;
        }
        case NM_RCLICK:
            ShowContextMenu(
                { { "添加", ID_WAGE_ADD }, { "备注", ID_WAGE_COMMENT }, { "删除", ID_WAGE_DELETE } });
            return TRUE;
        default:
            break;
        }
    }
    return CWageView::OnNotify(wParam, lParam, pResult);
}

BOOL CPayrillView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A button click and a menu command have 0 in the high word. Any other notification is mapped
    // to 0, matches no case and goes on to the base class, even if its low word equals one of
    // these ids.
    switch (HIWORD(wParam) == 0 ? LOWORD(wParam) : 0) {
    case ID_PREV_MONTH:
        StepMonth(-1);
        return TRUE;
    case ID_NEXT_MONTH:
        StepMonth(1);
        return TRUE;
    case ID_WAGE_ADD:
        AddRow();
        return TRUE;
    case ID_WAGE_COMMENT:
        ShowComment(false, "请选择要修改的信息!");
        return TRUE;
    case ID_WAGE_DELETE:
        DeleteRows();
        return TRUE;
    case ID_CUSTOMIZE: {
        // New or changed definitions show when the sheet is opened again.
        CCustomizeDefineDlg dlg(this);
        dlg.m_pConnection = m_pConnection;
        dlg.m_strTable = "WageData";
        dlg.DoModal();
        return TRUE;
    }
    default:
        break;
    }
    return CWageView::OnCommand(wParam, lParam);
}

std::string CPayrillView::GetMonth() const
{
    CWnd* pMonth = m_wndToolbar.GetDlgItem(IDC_MONTH);
    // Before the button exists, the start month stands in for its caption.
    return pMonth ? pMonth->GetWindowText() : m_strStartMonth;
}

void CPayrillView::ShowMonth(const std::string& month)
{
    if (CWnd* pMonth = m_wndToolbar.GetDlgItem(IDC_MONTH)) {
        pMonth->SetWindowText(month);
        pMonth->Invalidate();
    }
}

void CPayrillView::StepMonth(int delta)
{
    std::vector<std::string> parts;
    if (SplitString(GetMonth(), '-', parts) < 2)
        return;
    int year = text::AtoiPrefix(parts[0]);
    // "2024-01" with -1 gives month 0 and becomes 2023-12; "2024-12" with 1 gives 13 and becomes
    // 2025-01. The wrap sets a fixed month, so it is right only for steps of one.
    int month = text::AtoiPrefix(parts[1]) + delta;
    if (month < 1) {
        --year;
        month = 12;
    } else if (month > 12) {
        ++year;
        month = 1;
    }
    // The bound holds for the month stepped to, so the sheet never leaves it.
    if (year < kFirstYear || year > kLastYear)
        return;
    char text[16];
    // WageTerm is compared as text, and AddRow stores this same caption, so the month needs its
    // two digits: "2024-3" would not find rows filed under "2024-03".
    std::snprintf(text, sizeof text, "%d-%02d", year, month);
    ShowMonth(text);
    m_query.m_arrConditions = { std::string(" WageTerm =") + QuoteSqlText(text) };
    m_query.m_nPage = 0;
    LoadRows();
}

// typedIn is the column's caption for a value typed by the user and null for a formula result,
// which skips the checks on typed input. stored may be null; otherwise it receives the text read
// back after the update. Failures are shown here, so callers add no message. RowGone means that no
// other value could help, while Refused leaves room for another try.
CPayrillView::Written CPayrillView::WriteField(int nKeyId, const std::string& field, const std::string& value,
    std::string* stored, const std::string* typedIn)
{
    CDbRecordset rs(m_pConnection);
    if (nKeyId <= 0) {
        MessageBox("记录不存在");
        return Written::RowGone;
    }
    const std::string sql = "select keyid," + field + " from WageData where keyid=" + std::to_string(nKeyId);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return Written::Refused;
    }
    if (rs.IsEOF()) {
        MessageBox("记录不存在");
        return Written::RowGone;
    }
    // The record set takes "2.0" into an integer column and 64-bit integers; a typed value
    // is held to what a person means: one whole number of 32 bits, or one amount, whose
    // cents a double keeps only below 10^13 (99999999999999.99 would be stored as .98).
    // Its refusal names the column as the sheet shows it.
    std::string refusal;
    // Field 0 of this select is keyid, so the edited column is field 1.
    const int type = rs.GetFieldType(1);
    int whole = 0;
    double number = 0;
    if (typedIn && db::IsIntegerCode(type) && !text::ReadWholeNumber(value, whole))
        refusal = RefusalText(*typedIn, value, kNotWholeNumber);
    else if (typedIn && db::IsRealCode(type) && !text::ReadMoney(value, number))
        refusal = RefusalText(*typedIn, value, kNotMoney);
    else if (typedIn && db::IsTextCode(type))
        refusal = db::TextTooLong(*typedIn, TextLimit(m_pConnection, "WageData", field), text::ToUtf8Lenient(value));
    // The tests stop at the first failure: a refused value never reaches the record set, and an
    // empty refusal in the message line means the database itself failed.
    if (!refusal.empty() || !rs.SetFieldString(field, value) || !rs.Update()) {
        MessageBox(refusal.empty() ? DbErrorMessage(rs.m_strError, "update WageData") : refusal);
        return Written::Refused;
    }
    if (stored) {
        const char* now = rs.GetFieldString(field);
        *stored = now ? now : "";
    }
    return Written::Yes;
}

LRESULT CPayrillView::SaveCell(int nRow, int nCol)
{
    // Row 0 holds the captions, and a grid column has the same index as its entry in m_arrFields.
    if (nRow < 1 || nCol < 0 || nCol >= static_cast<int>(m_query.m_arrFields.size()))
        return -1;
    const std::string& field = m_query.m_arrFields[nCol];
    std::string stored;
    const std::string caption = m_wndGrid.GetItemText(0, nCol);
    switch (WriteField(GetRowKey(nRow), field, m_wndGrid.GetItemText(nRow, nCol), &stored, &caption)) {
    // The row is still there, so the grid is asked to keep the cell in editing and let the user
    // correct the value.
    case Written::Refused:
        return GVN_EDITAGAIN;
    case Written::RowGone:
        return -1;
    case Written::Yes:
        break;
    }
    // What is stored, as the sheet shows it when read again: "-0" is 0, " 12" is 12.
    m_wndGrid.SetItemText(nRow, nCol, stored);
    // Must follow SetItemText, since the formulas read their inputs from the grid and would
    // otherwise use the text as typed.
    RecalcFormulas(nRow);
    m_wndGrid.RedrawRow(nRow);
    return 0;
}

void CPayrillView::RecalcFormulas(int nRow)
{
    if (m_formulas.Empty())
        return;
    const int key = GetRowKey(nRow);
    std::string failures;
    const auto results = m_formulas.Compute([&](int column) { return m_wndGrid.GetItemText(nRow, column); });
    for (const auto& r : results) {
        const int column = r.formula->column;
        // insert reports true only for a pair not yet in the set, so the same error in ten rows of
        // one column is named once, while a different error in that column is named again.
        if (r.error != wage::FormulaError::None
            && m_reportedFailures.insert({ r.formula->field, static_cast<int>(r.error) }).second) {
            const std::string caption = m_wndGrid.GetItemText(0, column);
            failures += caption + ": " + wage::FormulaErrorText(r.error) + "\r\n";
        }
        // A failed formula leaves its cell empty, never a stale amount.
        if (r.text == m_wndGrid.GetItemText(nRow, column))
            continue;
        // WriteField has already told the user, and stopping here avoids one more message for each
        // remaining column when the row is gone. The grid cell changes only after the write, so it
        // does not show an amount that was not stored.
        if (WriteField(key, r.formula->field, r.text, nullptr) != Written::Yes)
            break;
        m_wndGrid.SetItemText(nRow, column, r.text);
    }
    // Collected over the whole row, so several failing columns share one message box.
    if (!failures.empty())
        MessageBox("以下公式列无法计算:\r\n" + failures);
}

void CPayrillView::AddRow()
{
    const std::string month = GetMonth();
    CDbRecordset rs(m_pConnection);
    int key = 0;
    // The condition 1=0 fetches no rows but still gives the record set its columns for AddNew. The
    // chain stops at the first failure and key stays 0; the new key is read only after Update,
    // once the row has been stored.
    if (rs.Open("select * from WageData where 1=0") && rs.AddNew() && rs.SetFieldString("WageTerm", month)
        && rs.Update())
        key = rs.GetFieldLong("keyid");
    rs.Close();
    if (key <= 0) {
        MessageBox("获取自动增长的列标识 失败");
        return;
    }
    // With rows present the new one goes directly under the captions, where it is seen at once; in
    // an empty sheet it is appended.
    const int row = m_wndGrid.GetRowCount() > 1 ? m_wndGrid.InsertRow("", 1) : m_wndGrid.InsertRow("");
    if (row < 1)
        return;
    // The new row is filled in by hand without a reload, so key and month have to be set here; the
    // other cells stay empty until edited.
    m_wndGrid.SetItemText(row, 0, std::to_string(key));
    m_query.SetCellText(row, "WageTerm", month);
    ShadeFormulaCells(row);
    m_wndGrid.Invalidate();
}

void CPayrillView::DeleteRows()
{
    CCellRange range;
    if (!GetSelection(range)) {
        MessageBox("请选择要删除的职员信息");
        return;
    }
    if (MessageBox("确定要删除选择的职员信息吗?", nullptr, MB_OKCANCEL) != IDOK)
        return;
    // Records are deleted one key at a time, and the sheet is loaded again whatever the outcome,
    // so it shows what is really left.
    rowcmd::ForEachKey(this, m_pConnection, GetSelectedKeys(), [this](int key) { return DeleteRecord(key); });
    LoadRows();
}
