/*
 * Lets the user manage the extra fields of one table: each is a row in CustomizeField and a real
 * column of the table itself. The grid shows the definitions, and every edit is written at once,
 * from the grid's notifications, rather than on OK. Adding, deleting and retyping a field change
 * both places inside one transaction, and the grid follows only after the commit. The key and
 * column name of each definition stay in two hidden grid columns, from which the statements are
 * built.
 */
#include "shared/lists/CustomizeDefineDlg.h"

#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/Styles.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/FieldDefList.h"
#include "shared/db/SqlText.h"
#include "shared/db/TextLimits.h"
#include "shared/lists/ColumnWidths.h"
#include "shared/lists/UserFieldNames.h"
#include "shared/lists/UserFieldValues.h"
#include "shared/ui/ImageButton.h"

#include <vector>

namespace {

constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr const char* kWidthKey = "CCustomizeDefineDlg";
constexpr const char* kNotFound = "指定的数据不存在!";

struct GridField
{
    const char* name;
    const char* caption;
};
// The order is that of the grid's columns, since BuildForm adds the fields in it, so it has to
// agree with the COL_ indexes used below.
const GridField kFields[] = {
    { "KeyId", "编号" },           { "FieldName", "字段名(英)" }, { "Caption", "字段名" },
    { "DataType", "数据类型" },    { "Nullable", "允许空" },      { "DefaultValue", "缺省值" },
    { "ForeignKey", "外键约束" },  { "Description", "输入提示" },
};

// The definitions' columns as the grid heads them, for the refusals of a cell.
const CFieldDefList& GridCaptions()
{
    // Filled on the first call and shared from then on.
    static CFieldDefList captions;
    if (captions.GetCount() == 0)
        for (const GridField& f : kFields)
            captions.Add(f.name, f.caption, 200);
    return captions;
}

} // namespace

CCustomizeDefineDlg::CCustomizeDefineDlg(CWnd* pParent)
{
    // The styles belong to the dialog template, so they are added before InitModalIndirect uses
    // it.
    AddTemplateStyle(WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    InitModalIndirect(pParent);
}

CCustomizeDefineDlg::~CCustomizeDefineDlg() = default;

// Gives the name the grid shows for a stored type code. Codes 4 and 5 share one name, and any code
// not listed counts as text.
const char* CCustomizeDefineDlg::TypeName(int type)
{
    if (type == 3)
        return "整数";
    if (type == 4 || type == 5)
        return "浮点数";
    return "文字";
}

// Turns a shown name back into a code. It is not an exact inverse of TypeName: a stored 4 comes
// back as 5, and any unknown text as 200.
int CCustomizeDefineDlg::TypeCode(const std::string& name)
{
    if (name == "整数")
        return 3;
    if (name == "浮点数")
        return 5;
    return 200;
}

// Gives the SQL type for a code, with a leading space so it can be appended to a statement.
// Callers pass 200 or a result of TypeCode, so only 3, 5 and 200 arrive here.
std::string CCustomizeDefineDlg::ColumnType(int type) const
{
    if (type == 3)
        return " Integer";
    if (type == 5)
        return " Double ";
    // The test is case-sensitive on purpose: the default connection string names its
    // provider in mixed case and so gets the portable type.
    bool jet = m_pConnection && m_pConnection->m_strConnect.find(".JET.") != std::string::npos;
    // Both spellings declare 100 characters, and ChangeDataType takes its limit for a text default
    // from this string.
    return jet ? " TEXT(100)" : " VARCHAR(100)";
}

// The key comes from the hidden first column. Callers that test it treat a value below 1 as a
// definition that does not exist.
int CCustomizeDefineDlg::RowKey(int nRow) const
{
    return userfields::ParseKey(m_Grid.GetItemText(nRow, COL_KEYID));
}

// A field just added has no caption yet, so messages fall back to its column name.
std::string CCustomizeDefineDlg::RowLabel(int nRow) const
{
    std::string label = m_Grid.GetItemText(nRow, COL_CAPTION);
    return label.empty() ? m_Grid.GetItemText(nRow, COL_FIELDNAME) : label;
}

// True means the value was refused and the user has already been told, so the caller only has to
// stop.
bool CCustomizeDefineDlg::RefuseDefault(int nRow, int type, const std::string& value, int textLimit)
{
    const std::string refusal = userfields::DefaultRefusal(RowLabel(nRow), type, value, textLimit);
    if (refusal.empty())
        return false;
    MessageBox(refusal);
    return true;
}

// Reports the connection's last error, so it has to run before another statement or a rollback can
// replace that text. With a data row given, the column name, such as d3, is paired with the row's
// label so that the message can use the user's own name for the field.
void CCustomizeDefineDlg::ShowFailure(const std::string& sql, int nRow)
{
    CFieldDefList captions;
    if (nRow > 0)
        captions.Add(m_Grid.GetItemText(nRow, COL_FIELDNAME), RowLabel(nRow), 200);
    MessageBox(DbErrorMessage(m_pConnection ? m_pConnection->m_strError : std::string(), sql, &captions));
}

// Runs one update of a definition and shows any failure itself. The connection is not tested here,
// because OnInitDialog ends the dialog when there is none.
bool CCustomizeDefineDlg::UpdateDefinition(const std::string& sql)
{
    int affected = 0;
    if (!m_pConnection->Execute(sql, &affected)) {
        ShowFailure(sql);
        return false;
    }
    // A definition removed meanwhile: the change was not kept, whatever the engine says.
    if (affected < 1) {
        MessageBox(kNotFound);
        return false;
    }
    return true;
}

BOOL CCustomizeDefineDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    // The table name is written into DDL statements: only a plain identifier may be.
    if (!m_pConnection || !userfields::IsTableName(m_strTable)) {
        MessageBox("无效的数据表: " + m_strTable);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    BuildForm();
    if (m_Query.LoadPage(m_pConnection) != 1)
        MessageBox(DbErrorMessage(m_Query.m_strError, "select from CustomizeField"));
    // LoadColumnWidths brings a stored width of 0 back as 80, so these two columns are hidden
    // again after BuildForm has loaded the widths. They must stay in the grid, since the key and
    // column name of each row are read from them.
    m_Grid.SetColumnWidth(COL_KEYID, 0);
    m_Grid.SetColumnWidth(COL_FIELDNAME, 0);
    FormatRows();
    return TRUE;
}

void CCustomizeDefineDlg::BuildForm()
{
    SetWindowText("自定义信息");
    m_Layout.m_pOwner = this;
    const CRect none(0, 0, 0, 0);

    // The controls start with an empty rectangle, because the layout gives them their places
    // further down.
    m_ToolBar.Create(none, this, 0, WS_CHILD | WS_VISIBLE);
    m_Layout.AddRow(24, kFixed)->AddItem(&m_ToolBar, 100, kStretch);
    CLayoutRow* buttons = m_ToolBar.AddRow(22, kFixed);
    m_ToolBar.AddButton(buttons, "添加", IDC_ADD, 60, kFixed);
    m_ToolBar.AddButton(buttons, "删除", IDC_DELETE, 60, kFixed);

    m_Grid.Create(none, this, IDC_GRID, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    m_Layout.AddRow(200, kStretch)->AddItem(&m_Grid, 500, kStretch);

    CSize min;
    m_Layout.GetMinSize(&min);
    SetSize(min.cx + 40, min.cy + 40);
    CenterWindow();
    CRect rc;
    GetClientRect(&rc);
    m_Layout.Layout(rc.Width(), rc.Height());

    m_Grid.SetFixedRowCount(1);
    // The two fixed columns are the key and the column name, which OnInitDialog hides.
    m_Grid.SetFixedColumnCount(2);
    m_Grid.SetFixedBkColor(RGB(222, 196, 176));
    m_Grid.SetEditable(TRUE);
    m_Grid.SetListMode(TRUE);

    m_Query.SetTable("CustomizeField");
    m_Query.AttachGrid(&m_Grid);
    // The fields must be known before SetupColumns creates the columns, and the stored widths can
    // be applied only after that.
    for (const GridField& f : kFields)
        m_Query.AddField(f.name, f.caption);
    // Here the table name is a value to compare with, so it is quoted, unlike in the DDL
    // statements.
    m_Query.AddCondition(" TableName=" + QuoteSqlText(m_strTable));
    // In stored order on every engine: a server returns an edited row elsewhere.
    m_Query.SetOrderBy(" order by KeyId");
    m_Query.SetupColumns();
    LoadColumnWidths(&m_Grid, kWidthKey);
}

// Replaces the stored codes by what the user reads. It may run only once for loaded rows: on a
// second pass a blank nullable cell, no longer "0", would turn into a tick.
void CCustomizeDefineDlg::FormatRows()
{
    for (int row = 1; row < m_Grid.GetRowCount(); ++row) {
        long long type = 200;
        text::ParseLong(m_Grid.GetItemText(row, COL_DATATYPE), type);
        m_Grid.SetItemText(row, COL_DATATYPE, TypeName(int(type)));
        m_Grid.SetItemText(row, COL_NULLABLE, m_Grid.GetItemText(row, COL_NULLABLE) == "0" ? "" : "√");
        // The cell is changed by clicking, not by typing. The flag is added to the state so that
        // the other flags stay.
        m_Grid.SetItemState(row, COL_NULLABLE, m_Grid.GetItemState(row, COL_NULLABLE) | GVIS_READONLY);
    }
    m_Grid.Refresh();
}

void CCustomizeDefineDlg::OnOK()
{
    // Cell edits were written as they were made, so only the widths are left to store.
    SaveColumnWidths(&m_Grid, kWidthKey);
    CTemplateDlg::OnOK();
}

void CCustomizeDefineDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_Layout.Layout(cx, cy);
}

BOOL CCustomizeDefineDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ADD: AddUserField(); return TRUE;
        case IDC_DELETE: DeleteUserFields(); return TRUE;
        default: break;
        }
    }
    return CTemplateDlg::OnCommand(wParam, lParam);
}

// Creates a text field that allows empty values, under the first free name of the form d1, d2 and
// so on. With d1 and d3 in use, the new field becomes d2.
void CCustomizeDefineDlg::AddUserField()
{
    // A name is free when neither a definition nor a column of the table carries it, so a
    // column left over from an older failure does not make every add fail.
    std::vector<std::string> columns;
    if (!userfields::ReadColumnNames(m_pConnection, m_strTable, columns)) {
        MessageBox(DbErrorMessage(m_pConnection->m_strError, "select * from " + m_strTable));
        return;
    }
    std::string name;
    // The loop ends at the first free name; if it runs out, the name is still empty and the limit
    // is reported.
    for (int n = 1; n <= userfields::kMaxFields && name.empty(); ++n) {
        std::string candidate = "d" + std::to_string(n);
        bool taken = userfields::ContainsName(columns, candidate);
        // The grid is searched as well, since a definition may exist whose column is gone. Row 0
        // is the heading.
        for (int row = 1; row < m_Grid.GetRowCount() && !taken; ++row)
            taken = text::EqualsNoCase(m_Grid.GetItemText(row, COL_FIELDNAME), candidate);
        if (!taken)
            name = candidate;
    }
    if (name.empty()) {
        MessageBox("自定义字段信息不能超过64个");
        return;
    }

    // The definition and its column are kept together or not at all.
    CDbTransaction trans(m_pConnection);
    std::string key;
    {
        // The row is added through a record set so that its key can be read back after Update. The
        // inner block ends the record set before the table is altered.
        const char* sql = "select * from CustomizeField";
        CDbRecordset rs(m_pConnection);
        bool stored = rs.Open(sql) && rs.AddNew() && rs.SetFieldString("TableName", m_strTable)
            && rs.SetFieldString("FieldName", name) && rs.SetFieldLong("DataType", 200)
            && rs.SetFieldLong("Nullable", 1) && rs.Update();
        const char* value = stored ? rs.GetFieldString("Keyid") : nullptr;
        // A definition whose key does not come back is not kept: a guessed key could be
        // another definition's.
        if (!value || userfields::ParseKey(value) < 1) {
            MessageBox(stored ? std::string(kNotFound) : DbErrorMessage(rs.m_strError, sql));
            return;
        }
        // Copied into a string that outlives the record set, for the grid row added at the end.
        key = value;
    }
    std::string sql = "alter table " + m_strTable + " add  " + name + " " + ColumnType(200);
    // Commit is reached only if the column was added. Returning without it leaves the transaction
    // to roll the definition back.
    if (!m_pConnection->Execute(sql) || !trans.Commit()) {
        ShowFailure(sql);
        return;
    }

    // The row appears only once the definition and the column are committed.
    int row = m_Grid.InsertRow("X");
    m_Grid.SetItemText(row, COL_KEYID, key);
    m_Grid.SetItemText(row, COL_FIELDNAME, name);
    m_Grid.SetItemText(row, COL_DATATYPE, TypeName(200));
    // Any text here counts as nullable, because ToggleNullable tests only whether the cell is
    // blank.
    m_Grid.SetItemText(row, COL_NULLABLE, "是");
    m_Grid.SetItemState(row, COL_NULLABLE, m_Grid.GetItemState(row, COL_NULLABLE) | GVIS_READONLY);
    m_Grid.RedrawRow(row);
}

// Deletes the selected definitions with their columns, each in a transaction of its own, so a
// failure on one row does not undo the rows already done. The table's columns are read once
// beforehand, to know which of them can still be dropped.
void CCustomizeDefineDlg::DeleteUserFields()
{
    CCellRange range = m_Grid.GetSelectedCellRange();
    if (!range.IsValid()) {
        MessageBox("请选择要删除的信息");
        return;
    }
    if (MessageBox("确定要删除选择的信息吗?", nullptr, MB_OKCANCEL) != IDOK)
        return;
    std::vector<std::string> columns;
    if (!userfields::ReadColumnNames(m_pConnection, m_strTable, columns)) {
        MessageBox(DbErrorMessage(m_pConnection->m_strError, "select * from " + m_strTable));
        return;
    }

    std::vector<int> removed; // bottom-first, so deleting them keeps the others' indexes
    for (int row = range.GetMaxRow(); row >= range.GetMinRow(); --row) {
        // The range is the rectangle around the selection and may take in rows that are not
        // selected; the caption cell decides for its row.
        if (!m_Grid.IsCellSelected(row, COL_CAPTION))
            continue;
        int key = RowKey(row);
        std::string field = m_Grid.GetItemText(row, COL_FIELDNAME);
        std::string sql = "delete from CustomizeField where KeyId =" + std::to_string(key);
        bool ok = false;
        // Without a usable key no statement is sent, and the row is reported as not found.
        bool gone = key < 1;
        {
            CDbTransaction trans(m_pConnection);
            int affected = 0;
            ok = key > 0 && m_pConnection->Execute(sql, &affected);
            // A definition another desk removed meanwhile: its name may belong to a newer
            // field by now, whose column must stay.
            if (ok && affected < 1) {
                ok = false;
                gone = true;
            }
            // A definition whose column is already gone can still be deleted.
            if (ok && userfields::IsUserFieldName(field) && userfields::ContainsName(columns, field)) {
                // The name goes into the statement unquoted, so only a proper user field name gets
                // this far. Reusing sql lets a failure message show the statement that failed.
                sql = "alter table " + m_strTable + " drop column " + field;
                ok = m_pConnection->Execute(sql);
            }
            if (ok)
                ok = trans.Commit();
        }
        if (ok) {
            removed.push_back(row);
            continue;
        }
        // Asked once the failed transaction has rolled back.
        std::string error = gone ? std::string(kNotFound) : DbErrorMessage(m_pConnection->m_strError, sql);
        // Stopping here still leads to the loop below, so rows already deleted from the database
        // leave the grid too.
        if (MessageBox(error + "\r\n\r\n是否继续?", nullptr, MB_YESNO) != IDYES)
            break;
    }
    for (int row : removed)
        m_Grid.DeleteRow(row);
    m_Grid.Refresh();
}

// Drives editing in the grid. Starting an edit in the type column swaps the cell for a combo box,
// moving the selection or finishing the edit swaps it back, and finishing also saves the value. A
// result of -1 refuses the edit. Other messages, and those of other controls, go to the base
// class.
BOOL CCustomizeDefineDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_GRIDVIEW*>(lParam);
    if (!nm || nm->hdr.idFrom != IDC_GRID)
        return CTemplateDlg::OnNotify(wParam, lParam, pResult);
    switch (nm->hdr.code) {
    case GVN_BEGINLABELEDIT:
        if (nm->iColumn == COL_DATATYPE && nm->iRow > 0) {
            // Kept so that ChangeDataType can tell whether another type was chosen.
            m_strTypeBefore = m_Grid.GetItemText(nm->iRow, COL_DATATYPE);
            m_Grid.SetCellType<CGridCellCombo>(nm->iRow, COL_DATATYPE);
            // Fetched only after SetCellType, since the cell object from before is not the combo
            // box.
            if (auto* combo = dynamic_cast<CGridCellCombo*>(m_Grid.GetCell(nm->iRow, COL_DATATYPE)))
                combo->SetOptions({ "文字", "整数", "浮点数" });
            m_nTypeEditRow = nm->iRow;
            *pResult = 0;
            return TRUE;
        }
        break;
    case GVN_SELCHANGING:
        EndTypeEdit();
        break;
    case GVN_ENDLABELEDIT:
        // The type column counts only while its combo box is up. Otherwise the edit goes to
        // SaveCell, which refuses that column.
        if (nm->iColumn == COL_DATATYPE && m_nTypeEditRow > 0) {
            // The plain cell is restored first, and ChangeDataType then reads the choice from the
            // cell's text.
            EndTypeEdit();
            *pResult = ChangeDataType(nm->iRow) ? 0 : -1;
        } else {
            *pResult = SaveCell(nm->iRow, nm->iColumn) ? 0 : -1;
        }
        return TRUE;
    case NM_CLICK:
        if (nm->iColumn == COL_NULLABLE)
            ToggleNullable(nm->iRow);
        *pResult = 0;
        return TRUE;
    default: break;
    }
    return CTemplateDlg::OnNotify(wParam, lParam, pResult);
}

// Can be called at any time: with no type edit running the row is -1 and nothing is swapped. The
// upper bound covers a row that has left the grid.
void CCustomizeDefineDlg::EndTypeEdit()
{
    if (m_nTypeEditRow > 0 && m_nTypeEditRow < m_Grid.GetRowCount())
        m_Grid.SetCellType<CGridCell>(m_nTypeEditRow, COL_DATATYPE);
    m_nTypeEditRow = -1;
}

// Writes one edited text cell to its definition. The grid already holds the new text when this
// runs, and false makes OnNotify refuse it.
bool CCustomizeDefineDlg::SaveCell(int nRow, int nCol)
{
    const char* column = nullptr;
    // The column name in the statement comes from this list, not from the grid; columns without an
    // entry cannot be saved this way.
    switch (nCol) {
    case COL_CAPTION: column = "Caption"; break;
    case COL_DEFAULT: column = "DefaultValue"; break;
    case COL_FOREIGNKEY: column = "ForeignKey"; break;
    case COL_DESCRIPTION: column = "Description"; break;
    default: return false;
    }
    int key = RowKey(nRow);
    if (key < 1) {
        MessageBox(kNotFound);
        return false;
    }
    // A formula cut short would compute something else: a text too long is refused whole.
    const std::string value = m_Grid.GetItemText(nRow, nCol);
    // Every new record would start with a value its own field refuses.
    if (nCol == COL_DEFAULT
        && RefuseDefault(nRow, TypeCode(m_Grid.GetItemText(nRow, COL_DATATYPE)), value,
            TextLimit(m_pConnection, m_strTable, m_Grid.GetItemText(nRow, COL_FIELDNAME))))
        return false;
    // A default value was measured above against the user's own column. This measures the text
    // against the CustomizeField column that stores it.
    if (std::string tooLong = CheckTextLengths(m_pConnection, "CustomizeField", { { column, value } }, &GridCaptions());
        !tooLong.empty()) {
        MessageBox(tooLong);
        return false;
    }
    std::string sql = std::string("update customizefield set ") + column + " =" + QuoteSqlText(value)
        + " where keyid= " + std::to_string(key);
    return UpdateDefinition(sql);
}

void CCustomizeDefineDlg::ToggleNullable(int nRow)
{
    // A click on the heading arrives here as row 0 and is ignored.
    if (nRow < 1 || nRow >= m_Grid.GetRowCount())
        return;
    // A blank cell means that empty values are refused now, so the click allows them. The cell
    // itself changes only after the update has succeeded.
    bool nowNullable = m_Grid.GetItemText(nRow, COL_NULLABLE).empty();
    int key = RowKey(nRow);
    std::string sql = "update customizefield set nullable=" + std::to_string(nowNullable ? 1 : 0) +
        " where keyid=" + std::to_string(key);
    if (!UpdateDefinition(sql))
        return;
    m_Grid.SetItemText(nRow, COL_NULLABLE, nowNullable ? "√" : "");
    m_Grid.RedrawRow(nRow);
}

// Converts the column to the type chosen in the grid and records it in the definition. False
// leaves both as they were and makes OnNotify refuse the edit.
bool CCustomizeDefineDlg::ChangeDataType(int nRow)
{
    if (nRow < 1 || nRow >= m_Grid.GetRowCount())
        return false;
    int type = TypeCode(m_Grid.GetItemText(nRow, COL_DATATYPE));
    // Names are compared, not codes, so a stored 4 chosen again as the same name is left alone
    // instead of becoming 5. An unknown text counts as the text type, and the cell is set back to
    // its proper name.
    if (TypeName(type) == m_strTypeBefore) {
        m_Grid.SetItemText(nRow, COL_DATATYPE, TypeName(type));
        return true;
    }
    int key = RowKey(nRow);
    std::string field = m_Grid.GetItemText(nRow, COL_FIELDNAME);
    if (key < 1 || !userfields::IsUserFieldName(field)) {
        MessageBox(kNotFound);
        return false;
    }
    // The present default must also suit the new type. Its length limit comes from the new
    // declaration, 100 for text, as the column still has its old type at this point.
    if (RefuseDefault(nRow, type, m_Grid.GetItemText(nRow, COL_DEFAULT), db::DeclaredTextLength(ColumnType(type))))
        return false;
    // The column first: a value it cannot convert refuses the change before the
    // definition says anything new, and both roll back together.
    CDbTransaction trans(m_pConnection);
    std::string sql = "alter table " + m_strTable + " alter column " + field + " " + ColumnType(type);
    if (!m_pConnection->Execute(sql)) {
        // The row is passed so that the message can call the column by its label.
        ShowFailure(sql, nRow);
        return false;
    }
    sql = "update customizefield set datatype=" + std::to_string(type) + " where keyid=" + std::to_string(key);
    // UpdateDefinition has shown its message by now. Leaving without Commit takes the column
    // change back as well.
    if (!UpdateDefinition(sql))
        return false;
    if (!trans.Commit()) {
        ShowFailure(sql);
        return false;
    }
    m_Grid.SetItemText(nRow, COL_DATATYPE, TypeName(type));
    return true;
}
