/*
 * Takes one catalogue record from loading through editing to saving, guided by the description a
 * derived class passes in. Opening the dialog builds the form and, when m_Params names a key,
 * fills it from the stored row. OK then inserts if there is no key and updates otherwise. Both
 * ways read the edits through FieldValue, which also copies them into m_Params, where the caller
 * finds the saved values after IDOK.
 */
#include "plugins/appliance/CatalogueEditDlg.h"

#include "platform/text/Numbers.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/ParentRow.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlUpdate.h"
#include "shared/db/TimeText.h"
#include "shared/views/BoxReaders.h"

#include <algorithm>

namespace {
// Shown when an insert fails and neither the recordset nor the connection has an error text.
constexpr const char* kMissingRecord = "指定的数据不存在!";

// An amount box OnOK has read.
double Amount(const std::string& value)
{
    // The result of ReadMoney goes unchecked because OnOK stops before saving when an amount box
    // is refused.
    double amount = 0;
    text::ReadMoney(value, amount);
    return amount;
}
} // namespace

// Every column the form shows: the edits and the category.
std::vector<std::string> CCatalogueEditDlg::CatalogueColumns(const Record& record)
{
    // For the office supplies this gives ApplianceClass, ClassPath, then Name, Provider, Model,
    // SerialCode, Claimer and Comment.
    std::vector<std::string> columns { record.classField, "ClassPath" };
    for (const Field& field : record.fields)
        columns.emplace_back(field.name);
    return columns;
}

// m_edited is built from m_record, so m_record must stay declared before it in the class. The
// parameter has been moved from by then and must not be read.
CCatalogueEditDlg::CCatalogueEditDlg(Record record)
    : m_record(std::move(record))
    , m_edited(m_record.table, CatalogueColumns(m_record))
{
    for (const Field& field : m_record.fields)
        if (field.label)
            m_edited.NameField(field.name, field.label);
}

CCatalogueEditDlg::~CCatalogueEditDlg() = default;

void CCatalogueEditDlg::ShowForm(int width, int height)
{
    SetSize(width, height);
    UpdateWindow();
    CenterWindow();
    ShowWindow(SW_SHOW);
    // The layout gets the real client area, measured after sizing, and not the width and height
    // passed in.
    CRect rc;
    GetClientRect(&rc);
    m_Layout.Layout(rc.Width(), rc.Height());
}

void CCatalogueEditDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_Layout.Layout(cx, cy);
}

BOOL CCatalogueEditDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    // The owner is set before BuildLayout adds controls, and the lookups below find their edits
    // only after it has run.
    m_Layout.m_pOwner = this;
    BuildLayout();
    if (CWnd* key = GetDlgItem(m_record.keyEdit))
        key->EnableWindow(FALSE);
    if (CWnd* path = GetDlgItem(m_record.pathEdit))
        path->EnableWindow(FALSE);
    // For a new item this is the path the caller set; LoadRecord replaces it with the stored one
    // for an existing item.
    SetDlgItemText(m_record.pathEdit, m_strClassPath);
    // A record that cannot be read is not shown with empty edits: OK would then overwrite
    // the stored record with blanks.
    int key = EditedRecordKey(m_Params);
    if (key != 0 && !LoadRecord(key))
        EndDialog(IDCANCEL);
    return TRUE;
}

int CCatalogueEditDlg::LoadRecord(int nKeyId)
{
    CDbRecordset rs(m_pConnection);
    if (!m_edited.Open(this, m_pConnection, rs, nKeyId))
        return 0;
    // A null column value becomes an empty text, since std::string must not be built from null.
    auto text = [&rs](const char* field) {
        const char* value = rs.GetFieldString(field);
        return std::string(value ? value : "");
    };
    SetDlgItemText(m_record.keyEdit, text("KeyId"));
    // The category comes from the row, so what the caller left in these members does not matter
    // for an existing item.
    m_nClassId = rs.GetFieldLong(m_record.classField);
    m_strClassPath = text("ClassPath");
    SetDlgItemText(m_record.pathEdit, m_strClassPath);
    for (const Field& field : m_record.fields)
        SetDlgItemText(field.id, text(field.name));
    return 1;
}

void CCatalogueEditDlg::OnOK()
{
    // Every amount box is checked before anything is written. A refusal leaves the dialog open; a
    // field without a label is named by its column.
    for (const Field& field : m_record.fields) {
        double amount = 0;
        if (field.money && !ReadMoneyBox(*this, field.id, field.label ? field.label : field.name, amount))
            return;
    }
    int key = EditedRecordKey(m_Params);
    // InsertRecord closes the dialog itself on success. Save gets the update and the reload as
    // callbacks, the reload refilling the edits from the stored row.
    if (key == 0)
        InsertRecord();
    else if (m_edited.Save(
                 this, m_pConnection, [this] { return UpdateRecord(); }, [this, key] { LoadRecord(key); }))
        EndDialog(IDOK);
}

// An amount is parsed and formatted again, so m_Params gets the uniform text and not the one
// typed. This happens before the database has accepted the record, so m_Params counts only after
// IDOK.
std::string CCatalogueEditDlg::FieldValue(const Field& field)
{
    std::string value = GetDlgItemText(field.id);
    if (field.money)
        value = text::FormatShortest(Amount(value));
    m_Params.SetString(".", field.name, value);
    return value;
}

void CCatalogueEditDlg::InsertRecord()
{
    std::string name = GetDlgItemText(m_record.nameEdit);
    // Quotes are dropped only for this test: a name of a single ' counts as empty, while O'Neil
    // passes and is stored with its quote, because FieldValue reads the box afresh.
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    if (name.empty()) {
        MessageBox(m_record.nameRequired);
        return;
    }
    // The time is taken once, so that the row and m_Params carry the same stamp.
    std::string now = m_record.stampLastTime ? timetext::Now() : std::string();
    // One insert of every field, the key read back from the stored row: a record is
    // either there whole or not at all. Program-numbered keys are taken in the insert's
    // transaction, so another desk's item cannot take the same one.
    CDbRecordset rs(m_pConnection);
    std::string stored;
    bool classGone = false;
    auto insert = [&](int key) {
        // Filed under a category another desk may have removed meanwhile (0: the root).
        const int found = m_nClassId ? HoldParentRow(m_pConnection, m_record.classField, m_nClassId) : 1;
        // Only 0 is reported as a removed category. Another value than 1 also stops the insert,
        // but leaves the message to the error text found below.
        classGone = found == 0;
        if (found != 1)
            return false;
        // The leading :: is needed: without it the name would find this class's own InsertRecord.
        stored = ::InsertRecord(rs, m_record.table, [&](RecordsetFields& fields) {
            if (key > 0)
                fields.SetLong("KeyId", key);
            for (const Field& field : m_record.fields) {
                std::string value = FieldValue(field);
                if (field.money)
                    fields.SetDouble(field.name, Amount(value));
                else
                    fields.SetString(field.name, value);
            }
            fields.SetLong(m_record.classField, m_nClassId);
            fields.SetString("ClassPath", m_strClassPath);
            if (m_record.stampLastTime)
                fields.SetString("LastTime", now);
        });
        return !stored.empty();
    };
    bool ok = false;
    if (m_record.databaseNumbers) {
        // The category check and the insert share this transaction, and Commit is reached only if
        // the insert gave back a key. The 0 leaves KeyId unset, so the database assigns it.
        CDbTransaction trans(m_pConnection);
        ok = trans.IsActive() && insert(0) && trans.Commit();
    } else {
        ok = InsertNumbered(m_pConnection, m_record.table, insert) != 0;
    }
    if (!ok) {
        // The removed category comes first, as it explains the failure best; then the recordset's
        // error, then the connection's.
        std::string error = classGone ? std::string(kParentGone)
            : !rs.m_strError.empty()   ? rs.m_strError
            : m_pConnection                        ? m_pConnection->m_strError
                                                   : "";
        MessageBox(error.empty() ? std::string(kMissingRecord) : m_edited.Failure(error, "insert into " + std::string(m_record.table)));
        return;
    }
    // Reached only once the row is stored. The caller needs the key and category here to show the
    // item without reading it again.
    m_Params.SetString(".", "KeyId", stored);
    SetDlgItemText(m_record.keyEdit, stored);
    m_Params.SetInt(".", m_record.classField, m_nClassId);
    m_Params.SetString(".", "ClassPath", m_strClassPath);
    if (m_record.stampLastTime)
        m_Params.SetString(".", "LastTime", now);
    EndDialog(IDOK);
}

// Writes the form's fields and, where wanted, LastTime. The category is not part of the update; it
// only goes into m_Params as loaded.
int CCatalogueEditDlg::UpdateRecord()
{
    CSqlUpdate update;
    for (const Field& field : m_record.fields) {
        std::string value = FieldValue(field);
        if (field.money)
            update.SetDouble(field.name, Amount(value));
        else
            update.SetString(field.name, value);
    }
    std::string now;
    if (m_record.stampLastTime) {
        now = timetext::Now();
        update.SetString("LastTime", now);
    }
    // On failure the dialog's caller must not see a new stamp, so LastTime enters m_Params only
    // after this.
    if (!m_edited.Update(this, m_pConnection, update))
        return 0;
    if (m_record.stampLastTime)
        m_Params.SetString(".", "LastTime", now);
    m_Params.SetInt(".", m_record.classField, m_nClassId);
    m_Params.SetString(".", "ClassPath", m_strClassPath);
    return 1;
}
