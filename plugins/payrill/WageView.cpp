/*
 * Builds the wage grid's column list at run time and keeps its rows loaded and shaded. OnCreate
 * first reads the user's columns, appends them to m_desc.columns and hands their Description texts
 * to m_formulas, and only then lets the base class create the grid. Loads go through LoadRows,
 * which empties the grid on failure and then marks the formula cells. The comment dialog, the
 * popup menu and the month text are helpers for derived views.
 */
#include "plugins/payrill/WageView.h"

#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"
#include "platform/win/Cursor.h"
#include "platform/win/Menu.h"
#include "plugins/payrill/MemoEditDlg.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/TimeText.h"
#include "shared/lists/UserFieldNames.h"

CWageView::CWageView()
{
    m_desc.table = "WageData";
    // Each pair is a field name and its caption. These six take indexes 0 to 5, so the first user
    // column gets index 6.
    m_desc.columns = { { "KEYID", "编号" }, { "WageTerm", "月份" }, { "StaffName", "姓名" },
        { "Department", "部门" }, { "JobTitle", "职位" }, { "BaseWage", "基本工资" } };
    m_desc.orderBy = " order by keyid desc ";
    m_desc.gridId = IDC_WAGE_GRID;
    m_desc.fixedColumns = 2;
    m_desc.statusBand = true;
    // There are no paging commands: one page holds a whole month.
    m_query.m_nPageSize = 100000;
}

int CWageView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The columns must be known before the skeleton lays out the grid and loads it.
    LoadCustomFields();
    for (const CustomColumn& column : m_customColumns)
        m_desc.columns.push_back({ column.field.c_str(), column.caption.c_str() });
    std::vector<wage::CFormulaSet::Definition> definitions;
    for (const CustomColumn& column : m_customColumns) {
        // A column without a Description still gets a definition, with an empty text, so
        // definitions and m_customColumns stay in step.
        const char* description = m_attributes.GetString(column.field, "Description");
        definitions.push_back({ column.field, description ? description : "", column.whole });
    }
    // The grid's columns as the binder will find them: field name or caption, case ignored.
    m_formulas.Build(definitions, [this](std::string_view name) {
        // The first match wins and the fixed columns stand first, so a user column captioned
        // "基本工资" cannot take that name from BaseWage, index 5. A name that matches nothing gives
        // -1.
        for (size_t i = 0; i < m_desc.columns.size(); ++i)
            if (text::EqualsNoCase(m_desc.columns[i].field, name)
                || text::EqualsNoCase(m_desc.columns[i].caption, name))
                return static_cast<int>(i);
        return -1;
    });
    return CRecordListView::OnCreate(lpCreateStruct);
}

void CWageView::LoadCustomFields()
{
    // Without a connection, or when either query below fails, the function returns early and the
    // view has just its six fixed columns.
    if (!m_pConnection)
        return;
    // The table's own columns and whether each holds integers; no row is needed.
    CDbRecordset columns(m_pConnection);
    if (!columns.Open("select * from WageData where 1=0"))
        return;
    std::vector<std::string> tableColumns;
    std::vector<std::string> wholeColumns;
    for (int i = 0; i < columns.GetFieldCount(); ++i) {
        const char* name = columns.GetFieldName(i);
        tableColumns.emplace_back(name ? name : "");
        if (db::IsIntegerCode(columns.GetFieldType(i)))
            wholeColumns.push_back(tableColumns.back());
    }
    CDbRecordset rs(m_pConnection);
    // In stored order on every engine: a server returns an edited row elsewhere.
    if (!rs.Open("select * from CustomizeField where tablename='WageData' order by KeyId"))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const char* name = rs.GetFieldString("FieldName");
        std::string field = name ? name : "";
        // A stored name enters statements only as a real user-defined column.
        if (!userfields::IsUserFieldName(field) || !userfields::ContainsName(tableColumns, field))
            continue;
        const char* caption = rs.GetFieldString("Caption");
        // Whether the column holds integers is looked up by name, because the definition rows come
        // in their own order and not in the table's column order.
        m_customColumns.push_back(
            { field, caption ? caption : "", userfields::ContainsName(wholeColumns, field) });
        for (const char* key : { "ForeignKey", "DefaultValue", "DataType", "Nullable", "Description" }) {
            const char* value = rs.GetFieldString(key);
            m_attributes.SetString(field, key, value ? value : "");
        }
    }
}

void CWageView::FirstLoad()
{
    LoadRows();
}

void CWageView::LoadRows()
{
    if (!LoadCurrentPage()) {
        // Rows of the month before would pass for this month's.
        m_wndGrid.DeleteNonFixedRows();
        m_wndGrid.Invalidate();
    }
    // Shading comes after the load because it works on the rows now in the grid; after a failed
    // load just the fixed rows are left.
    ShadeAllFormulaCells();
}

void CWageView::ShadeFormulaCells(int nRow)
{
    for (const auto& f : m_formulas.Ordered()) {
        // GVIS_READONLY is or-ed into the present state so that the cell's other state bits
        // survive.
        m_wndGrid.SetItemState(nRow, f.column, m_wndGrid.GetItemState(nRow, f.column) | GVIS_READONLY);
        m_wndGrid.SetItemBkColour(nRow, f.column, kFormulaBack);
    }
}

void CWageView::ShadeAllFormulaCells()
{
    // Row 0 is left out, so shading starts at the first row below it.
    for (int row = 1; row < m_wndGrid.GetRowCount(); ++row)
        ShadeFormulaCells(row);
    m_wndGrid.Invalidate();
}

void CWageView::ShowComment(bool bReadOnly, const char* noSelection)
{
    CCellID cell = m_wndGrid.GetFocusCell();
    if (cell.row < 0 || cell.col < 0) {
        MessageBox(noSelection);
        return;
    }
    const char* staff = m_query.GetCellText(cell.row, "姓名");
    CMemoEditDlg dlg;
    dlg.SetTarget(m_pConnection, "WageData", "WageComment", GetRowKey(cell.row));
    dlg.m_strTitle = std::string(staff ? staff : "") + " - 工资备注";
    dlg.m_bReadOnly = bReadOnly;
    dlg.InitModalIndirect(this);
    dlg.DoModal();
}

void CWageView::ShowContextMenu(std::initializer_list<std::pair<const char*, UINT>> items)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (const auto& [text, id] : items)
        menu.AppendMenu(MF_STRING, id, text);
    POINT pt;
    GetCursorPos(&pt);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead
    // of sending a command. Posting the id lets this function destroy the menu and return before
    // the command's handler runs.
    UINT chosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, this));
    menu.DestroyMenu();
    if (chosen)
        PostMessage(WM_COMMAND, chosen, 0);
}

std::string CWageView::CurrentMonth()
{
    // The first seven characters of the time text: "2007-01-15" gives "2007-01".
    return timetext::Now().substr(0, 7);
}
