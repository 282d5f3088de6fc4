/*
 * Carries user-defined fields from their definition rows to controls and back to the record, with
 * m_Params as the store between the steps. LoadFields turns each usable definition into a control
 * and a "Field<id>" section; ReadSections later rebuilds the field list from those sections, so
 * loading, checking and saving work without querying the definitions again. CollectValues is the
 * one gate both ValidateValues and SaveValues pass: it reads the controls, settles blanks and
 * refuses misfits. The free functions at the end apply the same definition filter and blank rules
 * to import field lists, without a form.
 */
#include "shared/lists/CustomizeFieldPanel.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Styles.h"
#include "platform/win/SysMetrics.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/FieldDefList.h"
#include "shared/db/RecordTable.h"
#include "shared/db/SqlText.h"
#include "shared/db/SqlUpdate.h"
#include "shared/db/TextLimits.h"
#include "shared/lists/UserFieldNames.h"
#include "shared/lists/UserFieldValues.h"
#include "shared/settings/TextHelpers.h"
#include "shared/settings/TraceLog.h"
#include "shared/views/BoxReaders.h"

#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kFixed = 3;
constexpr int kStretch = 0;
// Shown in two cases of SaveValues: the form holds no usable key, connection or table name, or the
// update ran but matched no record.
constexpr const char* kNotFound = "指定的数据不存在!";

// The user-defined fields of the table whose names may enter a statement, in stored order.
bool LoadDefinitions(CDbConnection* pDb, std::string_view table, CRecordTable& rows,
                     std::vector<std::string>& columns)
{
    // The name check comes before ReadColumnNames because the table name is used from there on.
    // The columns read here are what IsUsable compares each definition with, so callers need both
    // outputs; on false they treat the table as having no user-defined fields.
    if (!pDb || !userfields::IsTableName(table) || !userfields::ReadColumnNames(pDb, table, columns))
        return false;
    rows.m_pConnection = pDb->m_pConnection;
    // A server returns rows in no fixed order (an edited row moves), so the order is asked for.
    return rows.Load("select * from CustomizeField where tablename=" + QuoteSqlText(table) + " order by KeyId") == 1;
}

// A definition must pass both tests: the name has the permitted form, and the table really has
// that column. A definition d7 whose column is absent is passed over, since a select or update
// naming it would fail as a whole. The null test comes first because the name is read straight
// from the row.
bool IsUsable(const char* fieldName, const std::vector<std::string>& columns)
{
    return fieldName && userfields::IsUserFieldName(fieldName) && userfields::ContainsName(columns, fieldName);
}

std::string Text(const char* value) { return value ? value : ""; }

// The default of the definition row: the one stored, unless its field cannot hold it (stored
// before the editor checked it: of another type, or longer than the column), which would be
// refused in every new record although nobody typed it: that one is left out and noted.
std::string UsableDefault(CDbConnection* pDb, std::string_view table, const std::string& fieldName,
                          const std::string& caption, CRecordTable& rows)
{
    // Works on the current row of rows and does not move it, so the caller's loop must stand on
    // the definition that fieldName and caption came from.
    const int dataType = rows.GetInt("DataType");
    std::string defaultValue = Text(rows.GetValue("DefaultValue"));
    // The column's length is looked up only when it can matter: a number type or an empty default
    // passes 0, which means no limit, and saves the lookup for each such field.
    const int textLimit
        = userfields::IsTextType(dataType) && !defaultValue.empty() ? TextLimit(pDb, table, fieldName) : 0;
    if (std::string refusal = userfields::DefaultRefusal(caption.empty() ? fieldName : caption, dataType,
            defaultValue, textLimit); !refusal.empty()) {
        // The log line names table and column, since the refusal itself may carry only the
        // caption.
        theTraceLog.Write((std::string(table) + "." + fieldName + ": " + refusal + "已忽略。\r\n").c_str());
        defaultValue.clear();
    }
    return defaultValue;
}

// The user-defined fields of the table as import targets, in stored order: name, caption,
// type, and what a blank value is stored as (as the form stores it).
std::vector<CFieldDef> ReadImportTargets(CDbConnection* pDb, std::string_view table)
{
    std::vector<CFieldDef> defs;
    CRecordTable rows;
    std::vector<std::string> columns;
    if (!LoadDefinitions(pDb, table, rows, columns))
        return defs;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const char* fieldName = rows.GetValue("FieldName");
        if (!IsUsable(fieldName, columns))
            continue;
        CFieldDef def;
        def.m_strName = fieldName;
        def.m_strCaption = Text(rows.GetValue("Caption"));
        def.m_nType = rows.GetInt("DataType");
        // The outcome follows from two settings: a field that may be empty stores NULL, a required
        // one stores its default, and a required one without a usable default refuses the blank.
        // Dropping an unusable default in UsableDefault therefore turns a required field from
        // "filled in silently" to "must be typed".
        def.m_blank = userfields::WhenBlank(userfields::MayBeEmpty(rows.GetValue("Nullable")),
                                            UsableDefault(pDb, table, def.m_strName, def.m_strCaption, rows));
        defs.push_back(std::move(def));
    }
    return defs;
}

} // namespace

CCustomizeFieldPanel::CCustomizeFieldPanel(CWnd* pParent)
{
    // The styles belong to the dialog template, so they are added before InitModalIndirect takes
    // it. The scroll styles are also what gives the window the bars that m_Scroll and LayOutForm
    // work with.
    AddTemplateStyle(WS_VSCROLL | WS_HSCROLL | WS_MAXIMIZEBOX);
    InitModalIndirect(pParent);
    m_Scroll.AttachWnd(this);
}

// The helper was given this window in the constructor, so the tie is cut while the dialog still
// exists; the members are destroyed only after this body.
CCustomizeFieldPanel::~CCustomizeFieldPanel() { m_Scroll.Detach(); }

BOOL CCustomizeFieldPanel::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    m_ToolTip.Create(this);
    return TRUE;
}

BOOL CCustomizeFieldPanel::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip sees the message first, because the base may consume it, and a consumed mouse
    // move would leave the tip unaware of the pointer.
    m_ToolTip.RelayEvent(pMsg);
    return CTemplateDlg::PreTranslateMessage(pMsg);
}

void CCustomizeFieldPanel::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    m_Scroll.OnHScroll(nSBCode, nPos, pScrollBar);
}

void CCustomizeFieldPanel::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    m_Scroll.OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CCustomizeFieldPanel::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    return m_Scroll.OnMouseWheel(nFlags, zDelta, pt);
}

void CCustomizeFieldPanel::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    LayOutForm(cx, cy);
}

// Adds the margins on both sides to the layout's minimum: rows needing 300 by 400 inside margins
// of 10 give 320 by 420.
CSize CCustomizeFieldPanel::FormSize() const
{
    CSize min(0, 0);
    m_Layout.GetMinSize(&min);
    const CRect margins = GetContentMargins();
    return CSize(min.cx + margins.left + margins.right, min.cy + margins.top + margins.bottom);
}

void CCustomizeFieldPanel::LayOutForm(int cx, int cy)
{
    // Each direction is decided alone. A form needing 400 by 600 in a client area of 500 by 300 is
    // laid out at 500 by 600: the rows stretch across the window and only the height has to be
    // scrolled.
    const CSize need = FormSize();
    const int width = std::max<int>(need.cx, cx);
    const int height = std::max<int>(need.cy, cy);
    m_Layout.Layout(width, height);
    // The rows are placed from the area's origin: scrolled back to where the bars stand.
    const int h = GetScrollPos(SB_HORZ);
    const int v = GetScrollPos(SB_VERT);
    // Moving the children must follow Layout, which has just put them at unscrolled positions.
    // With the vertical bar at 50, a row laid out at 120 has to stand at 70, or the next scroll
    // step would shift it from the wrong place.
    if (h != 0 || v != 0)
        ScrollWindow(-h, -v);
    // The helper counts the bars' room as visible, but this panel's bars never go away
    // (they are disabled, not hidden, when all fits): the area grows by them, so that its
    // far edge scrolls into the part of the window they leave.
    m_Scroll.SetDisplaySize(width + GetSystemMetrics(SM_CXVSCROLL), height + GetSystemMetrics(SM_CYHSCROLL));
}

void CCustomizeFieldPanel::LoadFields(std::string_view table)
{
    CRecordTable rows;
    std::vector<std::string> columns;
    if (!LoadDefinitions(m_pConnection, table, rows, columns))
        return;
    // Ids start at IDC_FIRST_FIELD on every call, so this is to be called once per form. A skipped
    // definition uses up no id: with the second of three unusable, the others get 7001 and 7002.
    UINT id = IDC_FIRST_FIELD;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const char* fieldName = rows.GetValue("FieldName");
        if (!IsUsable(fieldName, columns))
            continue;
        // The section name must contain "Field", which is how ReadSections tells these sections
        // from "." with the key and values. The id inside it is the only link from a stored
        // definition to its control.
        std::string section = "Field" + std::to_string(id);
        std::string caption = Text(rows.GetValue("Caption"));
        std::string foreignKey = Text(rows.GetValue("ForeignKey"));
        const std::string defaultValue = UsableDefault(m_pConnection, table, fieldName, caption, rows);
        m_Params.SetInt(section, "id", int(id));
        m_Params.SetString(section, "FieldName", fieldName);
        m_Params.SetString(section, "Nullable", Text(rows.GetValue("Nullable")));
        m_Params.SetString(section, "Caption", caption);
        m_Params.SetString(section, "DataType", Text(rows.GetValue("DataType")));
        m_Params.SetString(section, "ForeignKey", foreignKey);
        m_Params.SetString(section, "DefaultValue", defaultValue);

        CLayoutRow* row = m_Layout.AddRow(24, kFixed);
        m_Layout.AddLabel(row, caption.c_str(), IDC_FIELD_LABEL, 80, kFixed);
        CWnd* control = nullptr;
        if (!foreignKey.empty()) {
            // A list of choices, or a stored query giving them; the query runs only as one
            // read-only SELECT, and a failing one gives an empty list.
            std::vector<std::string> choices;
            // The semicolon alone decides: "red;green" is a list of two choices, while a text
            // without one is run as a query, even if it is a single word.
            if (foreignKey.find(';') != std::string::npos)
                SplitString(foreignKey, ';', choices);
            else if (QueryFirstColumn(m_pConnection, foreignKey, choices) < 0)
                choices.clear();
            // The default is not selected in a choice list, unlike in an edit, where it is visible
            // from the start. With nothing chosen, CollectValues puts the default in if the field
            // is required.
            CComboBox* combo = m_Layout.AddCombo(row, nullptr, id, 100, kStretch);
            if (combo)
                for (const std::string& choice : choices)
                    combo->AddString(choice);
            control = combo;
        } else {
            CEdit* edit = m_Layout.AddEdit(row, id, 100, kStretch);
            if (edit)
                edit->SetWindowText(defaultValue);
            control = edit;
        }
        const char* description = rows.GetValue("Description");
        if (control && description && *description)
            m_ToolTip.AddTool(control, description);
        ++id;
    }
}

std::vector<CCustomizeFieldPanel::FieldSection> CCustomizeFieldPanel::ReadSections()
{
    std::vector<FieldSection> fields;
    std::vector<std::string> names;
    m_Params.GetSectionNames(names);
    for (const std::string& name : names) {
        // Values saved under "." share the document with the definitions and are passed over here.
        if (name.find("Field") == std::string::npos)
            continue;
        FieldSection f;
        f.id = UINT(m_Params.GetInt(name, "id"));
        f.fieldName = Text(m_Params.GetString(name, "FieldName"));
        f.mayBeEmpty = userfields::MayBeEmpty(m_Params.GetString(name, "Nullable"));
        f.caption = Text(m_Params.GetString(name, "Caption"));
        f.dataType = m_Params.GetInt(name, "DataType");
        f.foreignKey = Text(m_Params.GetString(name, "ForeignKey"));
        f.defaultValue = Text(m_Params.GetString(name, "DefaultValue"));
        // The sections are public: check again what enters the statement.
        if (userfields::IsUserFieldName(f.fieldName))
            fields.push_back(std::move(f));
    }
    return fields;
}

std::vector<std::string> CCustomizeFieldPanel::CustomFieldColumns()
{
    std::vector<std::string> columns;
    for (const FieldSection& f : ReadSections())
        columns.push_back(f.fieldName);
    return columns;
}

int CCustomizeFieldPanel::LoadValues(std::string_view table)
{
    // A missing KeyId is read as an empty text, and a key below 1 counts as no record, so a new
    // record's form ends here with its defaults untouched.
    const char* keyText = m_Params.GetString(".", "KeyId");
    int key = userfields::ParseKey(keyText ? keyText : "");
    if (key < 1 || !m_pConnection || !userfields::IsTableName(table))
        return 0;
    CDbRecordset rs(m_pConnection);
    if (!rs.Open("select * from " + std::string(table) + " where keyid=" + std::to_string(key)) || rs.IsEOF())
        return 0;
    // Cleared only once a record is found, then rebuilt for it. CollectValues relies on these ids
    // to tell an empty text from NULL, which look alike in a control.
    m_arrEmptyTextsRead.clear();
    for (const FieldSection& f : ReadSections()) {
        const char* stored = rs.GetFieldString(f.fieldName);
        // NULL becomes an empty text here, so an edit loses the default LoadFields showed: an
        // existing record shows what it holds. The pointer is kept because it alone still tells
        // NULL from an empty text.
        std::string value = Text(stored);
        if (stored && value.empty() && userfields::IsTextType(f.dataType))
            m_arrEmptyTextsRead.push_back(f.id);
        if (f.foreignKey.empty()) {
            SetDlgItemText(f.id, value);
            continue;
        }
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(f.id));
        if (!combo)
            continue;
        if (value.empty()) {
            combo->SetCurSel(-1);
            continue;
        }
        // The exact choice first, then the first that begins with the value; a stored
        // value that is no longer a choice is added, so OK keeps it rather than blanking
        // or lengthening it.
        int index = combo->FindStringExact(-1, value);
        if (index < 0)
            index = combo->FindString(-1, value);
        if (index < 0)
            index = combo->AddString(value);
        combo->SetCurSel(index);
    }
    return 1;
}

// An unselected list, or a control that is not a list where one is expected, reads as an empty
// text and so goes through the blank rules in CollectValues.
std::string CCustomizeFieldPanel::ControlText(const FieldSection& field)
{
    if (field.foreignKey.empty())
        return GetDlgItemText(field.id);
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(field.id));
    if (!combo || combo->GetCurSel() < 0)
        return std::string();
    return combo->GetLBText(combo->GetCurSel());
}

void CCustomizeFieldPanel::ShowWarning(UINT id, const std::string& text)
{
    // Recorded before the control is looked up, so m_arrLastWarnings is complete even where no tip
    // can be shown.
    m_arrLastWarnings.push_back(text);
    CWnd* control = GetDlgItem(id);
    QWidget* widget = control ? control->GetSafeHwnd() : nullptr;
    // The tip is placed under the middle of the control's lower edge: a control 200 wide and 24
    // high gives the point 100, 24, which is then mapped to the screen.
    if (widget)
        QToolTip::showText(widget->mapToGlobal(QPoint(widget->width() / 2, widget->height())),
                           text::ToQString(text), widget);
}

int CCustomizeFieldPanel::CollectValues(const std::vector<FieldSection>& fields, std::vector<FieldValue>& values)
{
    m_arrLastWarnings.clear();
    values.clear();
    int ok = 1;
    for (const FieldSection& f : fields) {
        // Each value points into fields, so the caller must keep that vector alive and unchanged
        // for as long as it reads values.
        FieldValue v { &f, false, ControlText(f) };
        if (userfields::IsBlank(f.dataType, v.text)) {
            const CBlankValue blank = userfields::WhenBlank(f.mayBeEmpty, f.defaultValue);
            v.text = blank.text;
            if (blank.kind == CBlankValue::Null) {
                // A record saved unchanged keeps the empty text it held.
                v.null = std::find(m_arrEmptyTextsRead.begin(), m_arrEmptyTextsRead.end(), f.id)
                    == m_arrEmptyTextsRead.end();
            } else if (blank.kind == CBlankValue::Refused) {
                ShowWarning(f.id, f.caption + "不能为空\r\n");
                // The loop goes on after an empty required field, so one pass warns about all of
                // them up to the first misfit. A text its type cannot take ends the pass at once,
                // as that refusal takes the user to its box.
                ok = 0;
            }
        }
        // The check runs on the text to be stored, a substituted default included; NULL has no
        // text to check.
        if (const char* why = v.null ? nullptr : userfields::ValueRefusal(f.dataType, v.text)) {
            RefuseBox(*this, f.id, RefusalText(f.caption, v.text, why));
            return 0;
        }
        m_Params.SetString(".", f.fieldName, v.text);
        values.push_back(std::move(v));
    }
    return ok;
}

int CCustomizeFieldPanel::ValidateValues(std::string_view)
{
    std::vector<FieldValue> values;
    // The field list is a temporary that ends with this statement, so values must not be read
    // after the call.
    return CollectValues(ReadSections(), values);
}

int CCustomizeFieldPanel::SaveValues(std::string_view table)
{
    std::vector<FieldSection> fields = ReadSections();
    // No fields counts as success even without a key or connection, so a dialog can call this for
    // any table.
    if (fields.empty())
        return 1;
    std::vector<FieldValue> values;
    // Checks again rather than relying on an earlier ValidateValues, since the controls may have
    // changed and the values to write come from this call.
    if (!CollectValues(fields, values))
        return 0;
    const char* keyText = m_Params.GetString(".", "KeyId");
    int key = userfields::ParseKey(keyText ? keyText : "");
    if (key < 1 || !m_pConnection || !userfields::IsTableName(table)) {
        MessageBox(kNotFound);
        return 0;
    }
    CSqlUpdate update;
    update.SetTable(table);
    update.AddCondition(" Keyid=" + std::to_string(key) + " ");
    for (const FieldValue& v : values) {
        const FieldSection& f = *v.field;
        // Read by CollectValues above, which refused what these cannot read.
        int whole = 0;
        double number = 0;
        // NULL is decided first, because its text is empty and would otherwise fall through to
        // SetString. Numbers are written as numbers; every remaining type goes in as text.
        if (v.null)
            update.SetNull(f.fieldName);
        else if (userfields::IsWholeNumberType(f.dataType) && text::ReadWholeNumber(v.text, whole))
            update.SetLong(f.fieldName, whole);
        else if (userfields::IsDecimalType(f.dataType) && text::ReadNumber(v.text, number))
            update.SetDouble(f.fieldName, number);
        else
            update.SetString(f.fieldName, v.text);
    }
    // A refusal names a field by the label the form shows beside it.
    CFieldDefList captions;
    for (const FieldSection& f : fields)
        captions.Add(f.fieldName, f.caption.empty() ? f.fieldName : f.caption, f.dataType);
    const char* built = update.Build(m_pConnection);
    // Without a built statement the reason is in update, not in the connection, and "update" with
    // the table name takes the place of the SQL for the message.
    if (!built) {
        MessageBox(DbErrorMessage(update.m_strError, "update " + std::string(table), &captions));
        return 0;
    }
    std::string sql = built;
    int affected = 0;
    if (!m_pConnection->Execute(sql, &affected)) {
        MessageBox(DbErrorMessage(m_pConnection->m_strError, sql, &captions));
        return 0;
    }
    // An update that matches no row is no error to the server, so the count is what reveals a
    // record deleted meanwhile. Returning 0 lets the caller roll back its own part.
    if (affected < 1) {
        MessageBox(kNotFound);
        return 0;
    }
    return 1;
}

int AppendCustomFields(CFieldDefList* pList, CDbConnection* pConnection, std::string_view table)
{
    if (!pList)
        return 0;
    std::vector<CFieldDef> defs = ReadImportTargets(pConnection, table);
    // Add takes only name, caption and type, so the blank rule is set on the entry it has just
    // made, found by the returned index.
    for (const CFieldDef& def : defs)
        pList->GetAt(pList->Add(def.m_strName, def.m_strCaption, def.m_nType))->m_blank = def.m_blank;
    return defs.empty() ? 0 : 1;
}

int SetCustomFieldBlanks(CFieldDefList* pList, CDbConnection* pConnection, std::string_view table)
{
    if (!pList)
        return 0;
    int marked = 0;
    for (const CFieldDef& def : ReadImportTargets(pConnection, table))
        for (int i = 0; i < pList->GetCount(); ++i)
            if (CFieldDef* target = pList->GetAt(i); text::EqualsNoCase(target->m_strName, def.m_strName)) {
                if (text::EqualsNoCase(target->m_strCaption, target->m_strName) && !def.m_strCaption.empty())
                    target->m_strCaption = def.m_strCaption;
                target->m_blank = def.m_blank;
                ++marked;
            }
    return marked;
}
