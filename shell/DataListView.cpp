/*
 * Shows a database table as a paged grid whose columns, buttons and filter come from a definition
 * document, and runs the toolbar commands on it. Describe turns m_Definition into m_desc while the
 * window is being created, so the definition must be filled before that, by CreateDefinition or by
 * the caller. Adding and editing run CDataEditDlg on a copy of the definition and write its values
 * back into the grid row. A search replaces the conditions in m_query, which counting and export
 * then use too. An import reads the file once and, if records failed, asks about them and reads it
 * again.
 */
#include "shell/DataListView.h"

#include "platform/db/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/Cursor.h"
#include "platform/win/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "shared/db/CsvExporter.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/FieldDefList.h"
#include "shared/lists/CustomizeFieldPanel.h"
#include "shared/lists/ImportCSVDlg.h"
#include "shared/settings/TextHelpers.h"
#include "shell/DataDefinition.h"
#include "shell/DataDialogs.h"
#include "shell/CloseRequest.h"
#include "shell/DataImport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

// Pairs of label and pattern separated by a bar, with a double bar closing the list.
constexpr const char* kCsvFilter = "CSV文本文件 (*.csv)|*.csv|所有文件 (*.*)|*.*||";

std::string Get(CIniDocument& doc, std::string_view section, std::string_view key)
{
    const char* value = doc.GetString(section, key);
    return value ? value : "";
}

// The records a read-through passed over that nobody was asked about: they failed only when
// the file was read again (another desk changed the table meanwhile), or the program was
// closing. Said after the count, the first few with their reasons.
std::string NotImported(const std::vector<CDataImport::Failure>& failures)
{
    constexpr size_t kShown = 10;
    std::string out = failures.empty() ? "" : "\r\n";
    for (size_t i = 0; i < failures.size() && i < kShown; ++i)
        out += "\r\n" + failures[i].why;
    // With 12 failures, 10 reasons are listed and this line counts the other 2.
    if (failures.size() > kShown)
        out += "\r\n另有 " + std::to_string(failures.size() - kShown) + " 条记录没有导入。";
    return out;
}

} // namespace

CDataListView::CDataListView() = default;

CDataListView::~CDataListView() = default;

// Returns 1 when the definition is ready, 0 after a message when the table cannot be opened. No
// PrimaryKey is written, so KeyName falls back to "KeyId".
int CDataListView::CreateDefinition(const std::string& table, const std::string& caption)
{
    m_strTable = table;
    m_Definition.SetString(".", "Name", "List_" + table);
    m_Definition.SetString(".", "Caption", caption);
    m_Definition.SetString(".", "TableName", table);
    m_Definition.SetString(".", "ShowToolBar", "1");
    m_Definition.SetString("Action1", "Name", "AddData");
    m_Definition.SetString("Action1", "Caption", "添加");
    m_Definition.SetString("Action2", "Name", "EditData");
    m_Definition.SetString("Action2", "Caption", "编辑");
    m_Definition.SetString("Action3", "Name", "DropData");
    m_Definition.SetString("Action3", "Caption", "删除");

    // Opened for the names and types of its columns; no row is read from it.
    const std::string sql = "select * from " + table;
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        AfxMessageBox(DbErrorMessage(rs.m_strError, sql));
        return 0;
    }
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        // Sections count from 1 while columns count from 0: column 0 becomes Field1, whose edit in
        // the forms is 6002.
        const std::string section = "Field" + std::to_string(i + 1);
        const char* name = rs.GetFieldName(i);
        m_Definition.SetString(section, "Name", name ? name : "");
        m_Definition.SetInt(section, "DataType", rs.GetFieldType(i));
        m_Definition.SetString(section, "List", "1");
    }
    rs.Close();
    const std::string resDir = GetAppDir() + "res";
    ::mkdir(text::NativePath(resDir).c_str(), 0755); // an existing folder is fine
    m_Definition.Save(resDir + "\\list_" + table + ".ini"); // never read back: a failed write loses nothing
    return 1;
}

bool CDataListView::Describe()
{
    m_strTable = Get(m_Definition, ".", "TableName");
    if (m_strTable.empty()) {
        MessageBox("未定义[.]TableName");
        return false;
    }
    m_strKeyName = datadef::KeyName(m_Definition);
    const auto fields = datadef::ReadFields(m_Definition);
    for (const datadef::Field& f : fields) {
        if (!f.list)
            continue;
        // The texts are parked in m_texts and handed on as bare pointers, so that container must
        // keep its elements in place as it grows. In a vector, growth would move short strings and
        // leave the earlier pointers dangling.
        const char* name = m_texts.emplace_back(f.name).c_str();
        const char* caption = m_texts.emplace_back(f.caption).c_str();
        m_desc.columns.push_back({ name, caption });
        // Only listed fields get this far, so a key field without List leaves m_nKeyField
        // unchanged. Editing, deleting and importing all work from that number.
        if (text::EqualsNoCase(f.name, m_strKeyName))
            m_nKeyField = f.number;
    }
    if (m_desc.columns.empty()) {
        MessageBox("未定义需要显示的数据项目[Fieldxx]Name");
        return false;
    }
    m_desc.table = m_strTable;
    m_strListName = Get(m_Definition, ".", "Name");
    m_desc.widthKey = m_strListName;
    m_desc.orderBy = Get(m_Definition, ".", "OrderBy");
    m_strFilter = Get(m_Definition, ".", "Filter");
    m_desc.dblClickCommand = 0;
    // Any value other than 1 means no toolbar, and the Action sections are then not read.
    if (m_Definition.GetInt(".", "ShowToolBar") == 1) {
        m_desc.toolbarHeight = 28;
        m_desc.spacerRow = true;
        for (const datadef::Action& a : datadef::ReadActions(m_Definition)) {
            const char* caption = m_texts.emplace_back(a.caption).c_str();
            const char* image = m_texts.emplace_back("images\\" + a.image).c_str();
            m_desc.buttons.push_back({ caption, a.id, 50, 0, image });
        }
    } else {
        m_desc.toolbarHeight = 0;
    }
    return true;
}

int CDataListView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Stays false when Describe fails. CRecordListView::OnCreate is then not run, and OnCommand
    // leaves the toolbar commands alone.
    m_bDefined = false;
    if (!Describe()) {
        // The frame still shows the view, empty.
        return CWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
    }
    m_bDefined = true;
    return CRecordListView::OnCreate(lpCreateStruct);
}

void CDataListView::FirstLoad()
{
    // A table that cannot be read shows an empty list; the commands say why later.
    m_query.LoadPage(m_pConnection);
}

BOOL CDataListView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A high word of 0 is a menu choice or a button click, and lParam 0 also lets in accelerators,
    // whose high word is 1. Other control notifications go to the base class.
    if (m_bDefined && (HIWORD(wParam) == 0 || lParam == 0)) {
        switch (LOWORD(wParam)) {
        case datadef::kAddData: OnAddData(); return TRUE;
        case datadef::kEditData: OnEditData(); return TRUE;
        case datadef::kDropData: OnDropData(); return TRUE;
        case datadef::kSearchData: OnSearchData(); return TRUE;
        case datadef::kExportCsv: OnExportCsv(); return TRUE;
        case datadef::kImportCsv: OnImportCsv(); return TRUE;
        case datadef::kCountData: OnCountData(); return TRUE;
        case datadef::kSumData: return TRUE;
        case datadef::kPrevPage: TurnPage(false); return TRUE;
        case datadef::kNextPage: TurnPage(true); return TRUE;
        default: break;
        }
    }
    return CRecordListView::OnCommand(wParam, lParam);
}

void CDataListView::WriteValuesIntoRow(int nRow, CIniDocument& doc)
{
    // Reads the Value that KeepValues left in every field section, so doc must come from a record
    // form that ended with IDOK.
    for (const datadef::Field& f : datadef::ReadFields(doc))
        m_query.SetCellText(nRow, f.name, Get(doc, f.section, "Value"));
}

void CDataListView::OnAddData()
{
    CDataEditDlg dlg(this);
    dlg.m_pConnection = m_pConnection;
    // The form writes its results into its own m_Params; working on a copy keeps them out of
    // m_Definition and so out of the next new record.
    datadef::CopyDefinition(m_Definition, dlg.m_Params);
    if (dlg.DoModal() != IDOK)
        return;
    // A new row goes directly under the heading, as row 1. When the grid holds no more than the
    // heading there is no row 1 to insert before, and -1 is passed.
    const int row = m_wndGrid.InsertRow("X", m_wndGrid.GetRowCount() > 1 ? 1 : -1);
    if (row < 0)
        return;
    m_wndGrid.SetRowHeight(row, 20);
    WriteValuesIntoRow(row, dlg.m_Params);
    m_wndGrid.Invalidate();
}

void CDataListView::OnEditData()
{
    const int row = GetTopSelectedRow();
    // Row 0 is the heading, so a selection there counts as none.
    if (row < 1) {
        MessageBox("请选择要编辑的信息!");
        return;
    }
    const char* key = m_query.GetCellText(row, m_strKeyName);
    CDataEditDlg dlg(this);
    dlg.m_pConnection = m_pConnection;
    datadef::CopyDefinition(m_Definition, dlg.m_Params);
    // The key's Value is how the form tells an existing record from a new one: with an empty key
    // it opens as a new record.
    dlg.m_Params.SetString("Field" + std::to_string(m_nKeyField), "Value", key ? key : "");
    if (dlg.DoModal() != IDOK)
        return;
    WriteValuesIntoRow(row, dlg.m_Params);
    m_wndGrid.RedrawRow(row);
}

void CDataListView::OnDropData()
{
    CCellRange range;
    if (!GetSelection(range)) {
        MessageBox("请选择要删除的信息");
        return;
    }
    if (MessageBox("确定要删除选择的信息吗?", nullptr, MB_OKCANCEL) != IDOK)
        return;
    const std::string section = "Field" + std::to_string(m_nKeyField);
    // A type below 1 counts as text, as in datadef::Field, so KeyLiteral quotes the key.
    int keyType = m_Definition.GetInt(section, "DataType");
    if (keyType < 1)
        keyType = 200;
    const std::string keyName = Get(m_Definition, section, "Name");
    // Column 1 stands for the whole row in the selection test; in a grid of one column, min(1, 0)
    // gives column 0.
    const int column = std::min(1, m_wndGrid.GetColumnCount() - 1);
    std::vector<int> deleted; // bottom-up, so the grid's indexes stay right
    for (int row = range.GetMaxRow(); row >= range.GetMinRow(); --row) {
        // The range runs from the lowest to the highest selected row and may have gaps, so every
        // row is tested by itself.
        if (!m_wndGrid.IsCellSelected(row, column))
            continue;
        const char* cell = m_query.GetCellText(row, keyName);
        std::string literal;
        if (!cell || !datadef::KeyLiteral(cell, keyType, literal))
            continue; // not a key of this table
        const std::string remove = "delete from " + m_strTable + " where " + keyName + "=" + literal;
        // Each record is deleted by its own statement. A refused one is reported, and answering No
        // ends the loop without undoing the earlier ones.
        if (m_pConnection->Execute(remove) == 1) {
            deleted.push_back(row);
        } else if (MessageBox(DbErrorMessage(m_pConnection->m_strError, remove) + "\r\n\r\n是否继续?", nullptr, MB_YESNO) != IDYES) {
            break;
        }
    }
    // Reached after a No as well, so rows already gone from the table also leave the grid.
    for (int row : deleted)
        m_wndGrid.DeleteRow(row);
    m_wndGrid.Invalidate();
}

void CDataListView::OnSearchData()
{
    CDataSearchDlg dlg(this);
    dlg.m_Params.SetString(".", "Caption", "查询");
    std::vector<datadef::Field> searchable;
    for (const datadef::Field& f : datadef::ReadFields(m_Definition)) {
        if (!f.search)
            continue;
        // The field keeps its section name, so Field5 has edit 6006 in the form and its typed text
        // comes back under Field5.
        dlg.m_Params.SetString(f.section, "Name", f.name);
        dlg.m_Params.SetString(f.section, "Caption", Get(m_Definition, f.section, "Caption"));
        dlg.m_Params.SetInt(f.section, "DataType", f.dataType);
        // The form's document carries no search type, so the full fields are kept here for
        // building the conditions afterwards.
        searchable.push_back(f);
    }
    if (dlg.DoModal() != IDOK)
        return;
    // Conditions are rebuilt from nothing, the definition's own filter first. A form confirmed
    // with every box empty therefore brings back the unsearched list.
    m_query.m_arrConditions.clear();
    if (!m_strFilter.empty())
        m_query.AddCondition(m_strFilter);
    for (const datadef::Field& f : searchable) {
        const std::string value = Get(dlg.m_Params, f.section, f.name);
        std::string condition;
        if (!value.empty() && datadef::SearchCondition(f, value, condition))
            m_query.AddCondition(condition);
    }
    CWaitCursor wait;
    if (m_query.LoadPage(m_pConnection) != 1) {
        // The rows shown stay those of the last search that worked.
        const char* sql = m_query.BuildSQL();
        MessageBox(DbErrorMessage(m_query.m_strError, sql ? sql : ""));
    }
}

void CDataListView::OnCountData()
{
    const char* where = m_query.BuildWhere();
    // The text from BuildWhere is appended as it is, so it has to bring its own leading space and
    // keyword; null adds nothing and counts the whole table.
    const std::string sql = "select count(*) as asCount from " + m_strTable + (where ? where : "");
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "记录个数: %d", rs.GetFieldLong("asCount"));
    MessageBox(buf);
}

void CDataListView::OnExportCsv()
{
    CFileDialog dlg(FALSE, ".csv", "", 0, kCsvFilter, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The page number is put back after BuildSQL, so an export leaves the list on the page it was
    // showing.
    const int page = m_query.m_nPage;
    const char* sql = m_query.BuildSQL();
    m_query.m_nPage = page;
    if (!sql)
        return;
    CWaitCursor wait;
    CCsvExporter exporter;
    exporter.SetDatabase(m_pConnection);
    // Success stays silent; a file not written must not pass for one that was.
    if (!exporter.Export(dlg.GetPathName(), sql))
        MessageBox("导出失败: " + dlg.GetPathName() + "\r\n" + DbErrorMessage(exporter.m_strError, sql));
}

void CDataListView::OnImportCsv()
{
    CFileDialog fileDlg(TRUE, ".csv", "", 0, kCsvFilter, this);
    if (fileDlg.DoModal() != IDOK)
        return;
    const std::string path = fileDlg.GetPathName();

    const bool autoIncrement = m_Definition.GetInt(".", "AutoIncrement") != 0;
    CFieldDefList targets;
    for (const datadef::Field& f : datadef::ReadFields(m_Definition)) {
        // An auto-numbered key is not offered as a target, so the table numbers the imported rows.
        if (autoIncrement && f.number == m_nKeyField)
            continue;
        targets.Add(f.name, f.caption, f.dataType);
    }
    // A user-defined column is offered and named by its caption, and its blank cell is
    // stored as its record form stores it.
    SetCustomFieldBlanks(&targets, m_pConnection, m_strTable);
    CImportCSVDlg mapDlg;
    mapDlg.InitModalIndirect(this);
    mapDlg.m_strSourceFile = path;
    mapDlg.SetTargetFields(&targets);
    if (mapDlg.DoModal() != IDOK)
        return;
    std::vector<std::string> chosen;
    mapDlg.GetChosenFields(chosen);
    std::vector<CDataImport::Column> mapped;
    // The index in chosen is the column in the CSV record. If column 0 has no target and column 1
    // has one, only { 1, name, type } is added.
    for (size_t i = 0; i < chosen.size(); ++i) {
        const char* name = chosen[i].empty() ? nullptr : targets.NameOf(chosen[i]);
        if (name)
            mapped.push_back({ i, name, targets.TypeOf(name) });
    }

    CWaitCursor wait;
    // The import keeps the address of targets, which is declared earlier in this method and so
    // outlives it.
    CDataImport import(path, m_strTable, &targets, std::move(mapped), m_pConnection->m_pConnection);
    CDataImport::Pass first;
    import.Read(this, first);
    // A pass that never opened holds no transaction, so there is nothing to commit or roll back.
    if (!first.opened) {
        MessageBox(first.aborted);
        return;
    }
    // Nobody is left to answer once the view went or the program is closing: the records
    // done are kept, each failed one undone on its own.
    const std::weak_ptr<bool> alive = AliveToken();
    // The order of the two tests matters: once the token has expired the view is destroyed, and
    // GetSafeHwnd must not be called on it.
    const auto gone = [&] { return alive.expired() || !GetSafeHwnd(); };
    CDataImport::Pass second;
    CDataImport::Pass* kept = &first;
    if (first.aborted.empty() && !first.failures.empty() && !gone() && !closereq::IsCloseRequested()) {
        // Asked with no transaction open, in file order; the file is then read again up to
        // the record a No stopped at, passing over those that failed.
        import.Rollback();
        // Reading stops before record stopAt. If the first pass handled 40 records and was then
        // cancelled, 41 lets the second pass handle the same 40.
        second.stopAt = first.read + 1;
        for (const CDataImport::Failure& f : first.failures) {
            // Failures come in file order, which keeps skip ascending as the binary search in Read
            // requires.
            second.skip.push_back(f.record);
            if (f.openQuote) {
                MessageBox(f.why, "出现异常"); // the rest of the file went into it
                break;
            }
            if (MessageBox(f.why + "\r\n" + "\r\n继续?", "出现异常", MB_YESNO) != IDYES) {
                // A No at record 7 makes the second pass end after record 6.
                second.stopAt = f.record;
                break;
            }
            if (gone())
                return; // nothing was kept, and nothing half-written
        }
        // The box after an open quote and a No both leave the loop before the test inside it, and
        // the view may have gone while either box was up.
        if (gone())
            return;
        import.Read(this, second);
        if (!second.opened) {
            MessageBox(second.aborted + "\r\n导入中止，没有导入任何记录。");
            return;
        }
        kept = &second;
    }
    // Runs before the window is looked at, because the rows are to be kept even when the view has
    // gone; Commit needs only the engine that the import holds itself.
    const bool committed = import.Commit(*kept);
    if (gone())
        return; // the window went while the queue ran: only the data is left to keep
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d条记录成功导入", kept->imported);
    // NotImported adds the kept pass' failures, which after a second pass are those not in its
    // skip list.
    MessageBox(committed ? std::string(buf) + NotImported(kept->failures)
                         : DbErrorMessage(kept->aborted, "commit", &targets) + "\r\n导入中止，没有导入任何记录。");
    // Reloaded after a failed commit too, so the grid shows the table as it now stands.
    LoadCurrentPage();
}
