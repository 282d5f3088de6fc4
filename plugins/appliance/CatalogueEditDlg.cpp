#include "plugins/appliance/CatalogueEditDlg.h"

#include "platform/text/Numbers.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlUpdate.h"
#include "shared/db/TimeText.h"

#include <algorithm>

namespace {
constexpr const char* kMissingRecord = "指定的数据不存在!";
}

CCatalogueEditDlg::CCatalogueEditDlg(Record record)
    : m_record(std::move(record))
{
}

CCatalogueEditDlg::~CCatalogueEditDlg() = default;

void CCatalogueEditDlg::ShowForm(int width, int height)
{
    SetSize(width, height);
    UpdateWindow();
    CenterWindow();
    ShowWindow(SW_SHOW);
    CRect rc;
    GetClientRect(&rc);
    m_Layout.Layout(rc.Width(), rc.Height());
}

void CCatalogueEditDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_Layout.Layout(cx, cy);
}

int CCatalogueEditDlg::EditedKey()
{
    const char* key = m_Params.GetString(".", "KeyId");
    if (!key || !*key)
        return 0;
    long long value = 0;
    if (!text::ParseLong(key, value) || value < 1 || value > 0x7FFFFFFF)
        return -1;
    return int(value);
}

BOOL CCatalogueEditDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    m_Layout.m_pOwner = this;
    BuildLayout();
    if (CWnd* key = GetDlgItem(m_record.keyEdit))
        key->EnableWindow(FALSE);
    if (CWnd* path = GetDlgItem(m_record.pathEdit))
        path->EnableWindow(FALSE);
    SetDlgItemText(m_record.pathEdit, m_strClassPath);
    int key = EditedKey();
    if (key != 0)
        LoadRecord(key);
    return TRUE;
}

void CCatalogueEditDlg::LoadRecord(int nKeyId)
{
    // A record that cannot be read is not shown with empty edits: OK would then overwrite
    // the stored record with blanks.
    if (nKeyId < 0) {
        MessageBox(kMissingRecord);
        EndDialog(IDCANCEL);
        return;
    }
    std::string sql
        = std::string("select * from ") + m_record.table + " where keyid=" + std::to_string(nKeyId);
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(sql + "\r\n" + rs.m_strError);
        EndDialog(IDCANCEL);
        return;
    }
    if (rs.IsEOF()) {
        MessageBox(kMissingRecord);
        EndDialog(IDCANCEL);
        return;
    }
    auto text = [&rs](const char* field) {
        const char* value = rs.GetFieldString(field);
        return std::string(value ? value : "");
    };
    SetDlgItemText(m_record.keyEdit, text("KeyId"));
    m_nClassId = rs.GetFieldLong(m_record.classField);
    m_strClassPath = text("ClassPath");
    SetDlgItemText(m_record.pathEdit, m_strClassPath);
    for (const Field& field : m_record.fields)
        SetDlgItemText(field.id, text(field.name));
}

void CCatalogueEditDlg::OnOK()
{
    int key = EditedKey();
    if (key < 0) {
        MessageBox(kMissingRecord);
        return;
    }
    if (key == 0)
        InsertRecord();
    else
        UpdateRecord(key);
}

std::string CCatalogueEditDlg::FieldValue(const Field& field)
{
    std::string value = GetDlgItemText(field.id);
    if (field.number)
        value = text::FormatShortest(text::AtofPrefix(value));
    m_Params.SetString(".", field.name, value);
    return value;
}

void CCatalogueEditDlg::InsertRecord()
{
    std::string name = GetDlgItemText(m_record.nameEdit);
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    if (name.empty()) {
        MessageBox(m_record.nameRequired);
        return;
    }
    // One insert of every field, the key read back from the stored row: a record is
    // either there whole or not at all, and never numbered after another desk's.
    int newKey = 0;
    if (!m_record.databaseNumbers) {
        int maxKey = GetMaxKeyId(m_pConnection, m_record.table);
        if (maxKey < 0) {
            MessageBox(m_pConnection ? m_pConnection->m_strError : std::string());
            return;
        }
        newKey = maxKey + 1;
    }
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(std::string("select * from ") + m_record.table + " where 1=0") || !rs.AddNew()) {
        MessageBox(rs.m_strError);
        return;
    }
    bool ok = newKey == 0 || rs.SetFieldLong("KeyId", newKey);
    for (const Field& field : m_record.fields) {
        std::string value = FieldValue(field);
        ok = ok
            && (field.number ? rs.SetFieldDouble(field.name, text::AtofPrefix(value))
                             : rs.SetFieldString(field.name, value));
    }
    ok = ok && rs.SetFieldLong(m_record.classField, m_nClassId)
        && rs.SetFieldString("ClassPath", m_strClassPath);
    std::string now;
    if (m_record.stampLastTime) {
        now = timetext::Now();
        ok = ok && rs.SetFieldString("LastTime", now);
    }
    if (!ok || !rs.Update()) {
        MessageBox(rs.m_strError);
        return;
    }
    const char* stored = rs.GetFieldString("KeyId");
    long long key = 0;
    if (!stored || !text::ParseLong(stored, key) || key < 1) {
        MessageBox(rs.m_strError.empty() ? std::string(kMissingRecord) : rs.m_strError);
        return;
    }
    m_Params.SetString(".", "KeyId", stored);
    SetDlgItemText(m_record.keyEdit, stored);
    m_Params.SetInt(".", m_record.classField, m_nClassId);
    m_Params.SetString(".", "ClassPath", m_strClassPath);
    if (m_record.stampLastTime)
        m_Params.SetString(".", "LastTime", now);
    EndDialog(IDOK);
}

void CCatalogueEditDlg::UpdateRecord(int nKeyId)
{
    CSqlUpdate update;
    update.SetTable(m_record.table);
    update.AddCondition(" Keyid=" + std::to_string(nKeyId) + " ");
    for (const Field& field : m_record.fields) {
        std::string value = FieldValue(field);
        if (field.number)
            update.SetDouble(field.name, text::AtofPrefix(value));
        else
            update.SetString(field.name, value);
    }
    if (m_record.stampLastTime) {
        std::string now = timetext::Now();
        update.SetString("LastTime", now);
        m_Params.SetString(".", "LastTime", now);
    }
    int affected = 0;
    if (!m_pConnection || !m_pConnection->Execute(update.Build(), &affected)) {
        MessageBox(m_pConnection ? m_pConnection->m_strError : std::string());
        return;
    }
    // Removed meanwhile by another desk: saying "saved" would be untrue.
    if (affected < 1) {
        MessageBox(kMissingRecord);
        return;
    }
    m_Params.SetInt(".", m_record.classField, m_nClassId);
    m_Params.SetString(".", "ClassPath", m_strClassPath);
    EndDialog(IDOK);
}
