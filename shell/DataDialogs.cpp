/*
 * Builds two modal forms from the Field sections of a definition document and, for the record
 * form, reads and writes one table row. An edit is found again by its field's number, so m_Params
 * must be filled before the form opens. The record form starts from the key field's Value:
 * LoadRecord finds the row and has m_record remember it, and on OK IsLoaded decides between
 * UpdateRecord and InsertRecord. ValidateFields runs before either, and KeepValues then puts the
 * stored values back into m_Params for the caller.
 */
#include "shell/DataDialogs.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/Edit.h"
#include "platform/win/Styles.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlUpdate.h"
#include "shared/views/BoxReaders.h"
#include "shell/DataDefinition.h"

namespace {

constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr UINT kCaptionId = 60;
constexpr const char* kMissingRecord = "指定的数据不存在!";

// Field3 gives 6004, a number the list also uses for a toolbar command. The edits belong to the
// form, so their notifications go there and not to the list.
UINT EditId(const datadef::Field& f) { return UINT(6001 + f.number); }

// Numbers of boxes ValidateFields has read.
double Number(const std::string& value)
{
    // The read's result is not looked at: ValidateFields has already put the same box through
    // ReadNumberBox and stopped the save if it was refused.
    double number = 0;
    text::ReadNumber(value, number);
    return number;
}
int WholeNumber(const std::string& value)
{
    int whole = 0;
    text::ReadWholeNumber(value, whole);
    return whole;
}

// A row of a form: blank, caption, edit.
void AddFieldRow(CLayout& layout, const datadef::Field& f)
{
    CLayoutRow* row = layout.AddRow(20, kFixed);
    layout.AddLabel(row, "", 0, 20, kFixed);
    layout.AddLabel(row, f.caption.c_str(), kCaptionId, 80, kFixed);
    layout.AddEdit(row, EditId(f), 200, kFixed);
}

void AddButtonRows(CLayout& layout)
{
    layout.AddRow(20, kFixed);
    CLayoutRow* row = layout.AddRow(20, kFixed);
    row->AddItem(nullptr, 100, kStretch);
    layout.AddButton(row, "确定", IDOK, 50, kFixed);
    row->AddItem(nullptr, 100, kStretch);
    layout.AddButton(row, "取消", IDCANCEL, 50, kFixed);
    row->AddItem(nullptr, 100, kStretch);
}

void ShowForm(CTemplateDlg& dlg, CLayout& layout, int width, int height)
{
    // The layout comes last because it needs the client area, which is smaller than width and
    // height by the frame and title bar.
    dlg.UpdateWindow();
    dlg.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.CenterWindow();
    CRect rc;
    dlg.GetClientRect(&rc);
    layout.Layout(rc.Width(), rc.Height());
}

// Swallowing the key press in PreTranslateMessage keeps the dialog's keyboard handling from
// turning Escape into IDCANCEL.
bool IsEscape(const MSG* pMsg) { return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE; }

std::string Get(CIniDocument& doc, std::string_view section, std::string_view key)
{
    const char* value = doc.GetString(section, key);
    return value ? value : "";
}

} // namespace

// ---- search form

CDataSearchDlg::CDataSearchDlg(CWnd* pParent)
{
    InitModalIndirect(pParent);
}

CDataSearchDlg::~CDataSearchDlg() = default;

BOOL CDataSearchDlg::PreTranslateMessage(MSG* pMsg)
{
    return IsEscape(pMsg) ? TRUE : CTemplateDlg::PreTranslateMessage(pMsg);
}

BOOL CDataSearchDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    SetWindowText(Get(m_Params, ".", "Caption"));
    m_Layout.m_pOwner = this;
    const auto fields = datadef::ReadFields(m_Params);
    for (const datadef::Field& f : fields)
        AddFieldRow(m_Layout, f);
    AddButtonRows(m_Layout);
    // Every field counts 20 and the remaining 80 is for the button rows and the frame: four fields
    // give a height of 160.
    ShowForm(*this, m_Layout, 500, 20 * int(fields.size()) + 80);
    return TRUE;
}

void CDataSearchDlg::OnOK()
{
    // Read before the base class ends the dialog, while the edits still exist. The list fetches
    // each text by the same pair of section and field name.
    for (const datadef::Field& f : datadef::ReadFields(m_Params))
        m_Params.SetString(f.section, f.name, GetDlgItemText(int(EditId(f))));
    CTemplateDlg::OnOK();
}

// ---- record form

CDataEditDlg::CDataEditDlg(CWnd* pParent)
{
    InitModalIndirect(pParent);
}

CDataEditDlg::~CDataEditDlg() = default;

BOOL CDataEditDlg::PreTranslateMessage(MSG* pMsg)
{
    return IsEscape(pMsg) ? TRUE : CTemplateDlg::PreTranslateMessage(pMsg);
}

BOOL CDataEditDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    // BuildForm must come first: it finds m_nKeyField, which names the section whose Value is the
    // key to load.
    BuildForm();
    return LoadRecord(Get(m_Params, "Field" + std::to_string(m_nKeyField), "Value")) ? TRUE : FALSE;
}

void CDataEditDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_Layout.Layout(cx, cy);
}

void CDataEditDlg::BuildForm()
{
    SetWindowText("编辑");
    m_strTable = Get(m_Params, ".", "TableName");
    m_strKeyName = datadef::KeyName(m_Params);
    m_bAutoIncrement = m_Params.GetInt(".", "AutoIncrement") != 0;
    m_Layout.m_pOwner = this;
    const auto fields = datadef::ReadFields(m_Params);
    std::vector<std::string> columns;
    for (const datadef::Field& f : fields) {
        AddFieldRow(m_Layout, f);
        // The definition's own values are shown first, so a new record opens with them; LoadRecord
        // writes over them when it finds a row.
        SetDlgItemText(int(EditId(f)), Get(m_Params, f.section, "Value"));
        columns.push_back(f.name);
        m_captions.Add(f.name, f.caption, f.dataType);
        // Without a field of this name, m_nKeyField and m_nKeyType keep their starting values, 0
        // and 200. With two such fields the later one counts.
        if (text::EqualsNoCase(f.name, m_strKeyName)) {
            m_nKeyField = f.number;
            m_nKeyType = f.dataType;
            if (m_bAutoIncrement)
                GetDlgItem(int(EditId(f)))->EnableWindow(FALSE);
        }
    }
    // The member began with no table and no columns and is replaced here. The captions pointer has
    // to be set after this assignment, which would otherwise overwrite it; m_captions is a member
    // so that the pointer stays good.
    m_record = CEditedRecord(m_strTable, std::move(columns));
    m_record.m_pCaptions = &m_captions;
    AddButtonRows(m_Layout);
    ShowForm(*this, m_Layout, 320, (m_Layout.m_nSpacing + 20) * int(fields.size()) + 80);
}

bool CDataEditDlg::MakeRowKey(const std::string& key, RowKey& rowKey) const
{
    if (datadef::IsTextType(m_nKeyType)) {
        rowKey = RowKey::Text(m_strKeyName, key);
        return true;
    }
    // A numeric key has to parse as an integer before it may enter a condition; when it does not,
    // rowKey is left as it came.
    long long number = 0;
    if (!text::ParseLong(key, number))
        return false;
    rowKey = RowKey::Number(m_strKeyName, number);
    return true;
}

int CDataEditDlg::LoadRecord(const std::string& key)
{
    // An empty key means a new record: nothing is remembered, so m_record stays unloaded and OK
    // will insert. This method is also the reload step of UpdateRecord, so it can run more than
    // once on one form.
    if (key.empty())
        return 1;
    RowKey rowKey;
    if (!MakeRowKey(key, rowKey)) {
        MessageBox(kMissingRecord);
        return 0;
    }
    const std::string sql = "select * from " + m_strTable + " where " + rowKey.Condition();
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return 0;
    }
    if (rs.IsEOF())
        return 0; // the form keeps what it was given and adds it as a new record
    for (const datadef::Field& f : datadef::ReadFields(m_Params)) {
        const char* value = rs.GetFieldString(f.name);
        SetDlgItemText(int(EditId(f)), value ? value : "");
    }
    // The record is the one it was opened on: its key cannot be typed over.
    m_record.Remember(rs, std::move(rowKey));
    m_strOpenedKey = key;
    // With no key field the id is 6001, which an edit has only for a Field0, hence the null check.
    if (CWnd* pKey = GetDlgItem(6001 + m_nKeyField))
        pKey->EnableWindow(FALSE);
    return 1;
}

int CDataEditDlg::ValidateFields()
{
    for (const datadef::Field& f : datadef::ReadFields(m_Params)) {
        // The table numbers a new record without a typed number key, but no text key: an
        // empty one would be stored and then not be found as the record's key.
        const bool newTextKey
            = !m_record.IsLoaded() && IsKeyField(f) && !m_bAutoIncrement && datadef::IsTextType(f.dataType);
        // Checked in document order, stopping at the first refusal, so the user sees one message
        // at a time.
        if ((f.notNull || newTextKey) && GetDlgItemText(int(EditId(f))).empty()) {
            MessageBox(f.caption + "不能为空");
            return 0;
        }
        // A number field stores the number typed, or the form says why not.
        int whole = 0;
        double number = 0;
        if (datadef::IsTextType(f.dataType))
            continue;
        // The text, float and whole-number split is the same as in UpdateRecord and InsertRecord,
        // so a box is tested here as the type it is later written as.
        if (datadef::IsFloatType(f.dataType) ? !ReadNumberBox(*this, EditId(f), f.caption, number)
                                             : !ReadWholeNumberBox(*this, EditId(f), f.caption, whole))
            return 0;
    }
    return 1;
}

void CDataEditDlg::OnOK()
{
    if (!ValidateFields())
        return;
    // The form closes only after a write that succeeded; otherwise it stays open with what was
    // typed.
    if (m_record.IsLoaded() ? UpdateRecord() : InsertRecord())
        CTemplateDlg::OnOK();
}

bool CDataEditDlg::IsKeyField(const datadef::Field& f) const
{
    return f.number == m_nKeyField && text::EqualsNoCase(f.name, m_strKeyName);
}

// The caller's grid shows what was saved: every field's Value as the table holds it now (a
// number as stored, not as typed), the record's key included.
void CDataEditDlg::KeepValues(const std::string& key)
{
    RowKey rowKey;
    CDbRecordset rs(m_pConnection);
    // The write is already done when this runs, so a row that cannot be read back is no error: the
    // given key and the typed texts are used instead.
    const bool stored = MakeRowKey(key, rowKey)
        && rs.Open("select * from " + m_strTable + " where " + rowKey.Condition()) && !rs.IsEOF();
    for (const datadef::Field& f : datadef::ReadFields(m_Params)) {
        std::string value = IsKeyField(f) ? key : GetDlgItemText(int(EditId(f)));
        if (stored) {
            const char* column = rs.GetFieldString(f.name);
            value = column ? column : "";
        }
        // ReadFields returned its own copies, so changing m_Params inside the loop does not
        // disturb the loop.
        m_Params.SetString(f.section, "Value", value);
    }
    SetDlgItemText(6001 + m_nKeyField, key);
}

int CDataEditDlg::UpdateRecord()
{
    // The edits are read when Save calls this, not when it is defined, so a write after a reload
    // takes the reloaded texts.
    auto write = [this] {
        CSqlUpdate update;
        for (const datadef::Field& f : datadef::ReadFields(m_Params)) {
            if (IsKeyField(f))
                continue; // the key of an existing record stays
            const std::string value = GetDlgItemText(int(EditId(f)));
            if (datadef::IsTextType(f.dataType))
                update.SetString(f.name, value);
            else if (datadef::IsFloatType(f.dataType))
                update.SetDouble(f.name, Number(value));
            else
                update.SetLong(f.name, WholeNumber(value));
        }
        // A form of the key alone has nothing to write: the row was found as it was read.
        if (update.m_values.empty())
            return 1;
        return m_record.Update(this, m_pConnection, update);
    };
    // LoadRecord takes the key by reference and assigns it to m_strOpenedKey, here the same
    // string; std::string allows that self-assignment.
    auto reload = [this] { LoadRecord(m_strOpenedKey); };
    if (!m_record.Save(this, m_pConnection, write, reload))
        return 0;
    KeepValues(m_strOpenedKey);
    return 1;
}

int CDataEditDlg::InsertRecord()
{
    // Only the columns: a new record never lands on another one.
    const std::string sql = "select * from " + m_strTable + " where 1=0";
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return 0;
    }
    if (!rs.AddNew()) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return 0;
    }
    for (const datadef::Field& f : datadef::ReadFields(m_Params)) {
        const std::string value = GetDlgItemText(int(EditId(f)));
        // A new record without a typed numeric key (or in an auto-numbered table) is
        // numbered by the table.
        if (IsKeyField(f) && (m_bAutoIncrement || (value.empty() && !datadef::IsTextType(f.dataType))))
            continue;
        // An empty text key does not get this far, because ValidateFields refuses it for a new
        // record.
        int ok = 1;
        if (datadef::IsTextType(f.dataType))
            ok = rs.SetFieldString(f.name, value);
        else if (datadef::IsFloatType(f.dataType))
            ok = rs.SetFieldDouble(f.name, Number(value));
        else
            ok = rs.SetFieldLong(f.name, WholeNumber(value));
        if (!ok) {
            MessageBox(DbErrorMessage(rs.m_strError, "insert into " + m_strTable, &m_captions));
            return 0;
        }
    }
    if (!rs.Update()) {
        MessageBox(DbErrorMessage(rs.m_strError, "insert into " + m_strTable, &m_captions));
        return 0;
    }
    // Asked for after Update, since the table may have given the number itself. KeepValues needs
    // this key to find the row again.
    const char* key = rs.GetFieldString(m_strKeyName);
    if (!key || !*key) {
        MessageBox(rs.m_strError.empty() ? std::string(kMissingRecord) : DbErrorMessage(rs.m_strError, sql));
        return 0;
    }
    // The key is only a pointer obtained from rs, so its text is copied before rs is closed.
    const std::string keyText = key;
    rs.Close();
    KeepValues(keyText);
    return 1;
}
