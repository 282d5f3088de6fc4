#include "shell/DataListView.h"

#include "platform/db/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/Cursor.h"
#include "platform/win/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "shared/db/CsvExporter.h"
#include "shared/db/CsvImporter.h"
#include "shared/db/CsvReader.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/FieldDefList.h"
#include "shared/lists/CustomizeFieldPanel.h"
#include "shared/lists/ImportCSVDlg.h"
#include "shared/settings/TextHelpers.h"
#include "shell/DataDefinition.h"
#include "shell/DataDialogs.h"
#include "shell/PopupProgress.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr const char* kCsvFilter = "CSV文本文件 (*.csv)|*.csv|所有文件 (*.*)|*.*||";

std::string Get(CIniDocument& doc, std::string_view section, std::string_view key)
{
    const char* value = doc.GetString(section, key);
    return value ? value : "";
}

// File positions as bar positions: a file over the int range is counted in KiB.
int BarPosition(long long bytes, long long length)
{
    return int(length > INT_MAX ? bytes / 1024 : bytes);
}

} // namespace

CDataListView::CDataListView() = default;

CDataListView::~CDataListView() = default;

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

    const std::string sql = "select * from " + table;
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        AfxMessageBox(DbErrorMessage(rs.m_strError, sql));
        return 0;
    }
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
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
        const char* name = m_texts.emplace_back(f.name).c_str();
        const char* caption = m_texts.emplace_back(f.caption).c_str();
        m_desc.columns.push_back({ name, caption });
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
    for (const datadef::Field& f : datadef::ReadFields(doc))
        m_query.SetCellText(nRow, f.name, Get(doc, f.section, "Value"));
}

void CDataListView::OnAddData()
{
    CDataEditDlg dlg(this);
    dlg.m_pConnection = m_pConnection;
    datadef::CopyDefinition(m_Definition, dlg.m_Params);
    if (dlg.DoModal() != IDOK)
        return;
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
    if (row < 1) {
        MessageBox("请选择要编辑的信息!");
        return;
    }
    const char* key = m_query.GetCellText(row, m_strKeyName);
    CDataEditDlg dlg(this);
    dlg.m_pConnection = m_pConnection;
    datadef::CopyDefinition(m_Definition, dlg.m_Params);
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
    int keyType = m_Definition.GetInt(section, "DataType");
    if (keyType < 1)
        keyType = 200;
    const std::string keyName = Get(m_Definition, section, "Name");
    const int column = std::min(1, m_wndGrid.GetColumnCount() - 1);
    std::vector<int> deleted; // bottom-up, so the grid's indexes stay right
    for (int row = range.GetMaxRow(); row >= range.GetMinRow(); --row) {
        if (!m_wndGrid.IsCellSelected(row, column))
            continue;
        const char* cell = m_query.GetCellText(row, keyName);
        std::string literal;
        if (!cell || !datadef::KeyLiteral(cell, keyType, literal))
            continue; // not a key of this table
        const std::string remove = "delete from " + m_strTable + " where " + keyName + "=" + literal;
        if (m_pConnection->Execute(remove) == 1) {
            deleted.push_back(row);
        } else if (MessageBox(DbErrorMessage(m_pConnection->m_strError, remove) + "\r\n\r\n是否继续?", nullptr, MB_YESNO) != IDYES) {
            break;
        }
    }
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
        dlg.m_Params.SetString(f.section, "Name", f.name);
        dlg.m_Params.SetString(f.section, "Caption", Get(m_Definition, f.section, "Caption"));
        dlg.m_Params.SetInt(f.section, "DataType", f.dataType);
        searchable.push_back(f);
    }
    if (dlg.DoModal() != IDOK)
        return;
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
    struct Mapped
    {
        size_t column;
        std::string name;
        int type;
    };
    std::vector<Mapped> mapped;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const char* name = chosen[i].empty() ? nullptr : targets.NameOf(chosen[i]);
        if (name)
            mapped.push_back({ i, name, targets.TypeOf(name) });
    }

    CWaitCursor wait;
    CCsvReader reader;
    if (!reader.Open(path)) {
        MessageBox("打开源文件失败!");
        return;
    }
    std::vector<std::string> fields;
    if (reader.ReadRecord(fields) == 0) {
        MessageBox("读取字段名失败");
        return;
    }
    if (reader.EndedInOpenQuote()) {
        MessageBox("读取字段名失败\r\n" + reader.Refusal()); // the whole file went into the heading
        return;
    }
    CDbConnection* pConnection = m_pConnection;
    CDbRecordset rs(pConnection);
    const std::string sourceSql = "select * from " + m_strTable + " where 1=0";
    if (!rs.Open(sourceSql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sourceSql) + "\r\n");
        return;
    }

    const long long length = reader.GetLength();
    CPopupProgress progress(this, "正在导入数据", FALSE);
    progress.SetRange(0, BarPosition(length, length), 1);
    progress.BeginModal("正在导入数据", FALSE);

    // One transaction, a savepoint per record: a failed record undoes only itself, and
    // whatever ends the loop keeps the records done. The engine is held here, since the
    // frame that owns the connection object may be gone when the queue has closed it.
    const std::shared_ptr<db::Connection> engine = pConnection->m_pConnection;
    if (!engine || !engine->BeginTrans()) {
        MessageBox(engine ? DbErrorMessage(engine->LastError(), "begin transaction") : std::string("Connection Not open!\r\n"));
        return;
    }
    const std::weak_ptr<bool> alive = AliveToken();
    int imported = 0;
    std::string aborted; // why the whole import was undone
    while (reader.ReadRecord(fields) > 0) {
        progress.SetPos(BarPosition(reader.GetPosition(), length));
        progress.PumpMessages(TRUE);
        if (alive.expired() || !GetSafeHwnd() || progress.m_bCancelled)
            break;
        // A failure that ended the whole transaction (a lost link) took the records done
        // with it; what follows must not be stored on its own, one commit at a time.
        if (!engine->InTransaction() || !engine->BeginTrans()) {
            aborted = engine->LastError();
            break;
        }
        std::string failure = reader.Refusal();
        bool ok = failure.empty() && rs.AddNew() == 1;
        for (size_t m = 0; ok && m < mapped.size(); ++m) {
            std::string value = mapped[m].column < fields.size() ? fields[mapped[m].column] : std::string();
            const bool isText = datadef::IsTextType(mapped[m].type);
            if (const CBlankValue* blank = CsvBlank(&targets, mapped[m].name, value, !isText)) {
                if (blank->kind == CBlankValue::Refused) {
                    failure = CsvBlankRefusal(mapped[m].name);
                    ok = false;
                    break;
                }
                if (blank->kind == CBlankValue::Null) {
                    ok = rs.SetFieldNull(mapped[m].name) == 1;
                    continue;
                }
                if (blank->kind == CBlankValue::ColumnDefault) {
                    // A number column left out of the insert takes the table's own default
                    // (an empty numeric key is numbered by the table), never a 0 nobody wrote.
                    if (isText)
                        ok = rs.SetFieldString(mapped[m].name, "") == 1;
                    continue;
                }
                value = blank->text; // read below as if typed
            }
            CsvNumber number;
            const char* why = nullptr;
            if (isText)
                ok = rs.SetFieldString(mapped[m].name, value) == 1;
            else if ((why = ReadCsvNumber(value, !datadef::IsFloatType(mapped[m].type), number)))
                failure = "字段 " + mapped[m].name + " 的值 \"" + value + "\" " + why + "。";
            else if (datadef::IsFloatType(mapped[m].type))
                ok = rs.SetFieldDouble(mapped[m].name, number.real) == 1;
            else
                ok = rs.SetFieldLong(mapped[m].name, static_cast<int>(number.integer)) == 1;
            ok = ok && failure.empty();
        }
        ok = ok && rs.Update() == 1;
        if (ok) {
            engine->CommitTrans();
            ++imported;
            continue;
        }
        engine->RollbackTrans();
        const std::string why = DbErrorMessage(failure.empty() ? rs.m_strError : failure, sourceSql, &targets);
        // A quote left open took the rest of the file: there is nothing to go on with.
        if (reader.EndedInOpenQuote()) {
            MessageBox(why, "出现异常");
            break;
        }
        if (MessageBox(why + "\r\n" + "\r\n继续?", "出现异常", MB_YESNO) != IDYES)
            break;
        if (alive.expired() || !GetSafeHwnd())
            break;
    }
    rs.Close();
    const bool kept = aborted.empty() && engine->CommitTrans();
    if (!kept) {
        if (aborted.empty())
            aborted = engine->LastError();
        if (engine->InTransaction())
            engine->RollbackTrans(); // a refused commit leaves it open, holding the rows
    }
    if (alive.expired() || !GetSafeHwnd())
        return; // the window went while the queue ran: only the data is left to keep
    progress.DestroyWindow();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d条记录成功导入", imported);
    MessageBox(kept ? std::string(buf) : DbErrorMessage(aborted, "commit", &targets) + "\r\n导入中止，没有导入任何记录。");
    LoadCurrentPage();
}
