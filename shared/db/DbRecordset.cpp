/*
 * Wraps a db::Recordset so that callers read and write fields by name and get plain values or 0
 * and 1, with the failure's text in m_strError. Open or OpenPage makes the engine record set that
 * the other methods work on. Access by name goes through FieldIndex, which also covers the case of
 * nothing opened. Strings handed out live in one shared buffer, m_strValue.
 */
#include "shared/db/DbRecordset.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "shared/db/DbConnection.h"

#include <climits>

namespace {
const char kNoRecordset[] = "记录集没有打开。";
}

CDbRecordset::CDbRecordset() = default;

CDbRecordset::CDbRecordset(CDbConnection* pDb)
{
    // Shares ownership of the engine object as it is now. A connection that was never opened has
    // none yet, and this record set does not notice one made later.
    if (pDb)
        m_pConnection = pDb->m_pConnection;
}

CDbRecordset::~CDbRecordset() = default;

int CDbRecordset::Open(std::string_view sql)
{
    // Each open starts a fresh engine record set and drops the previous one, even if the open then
    // fails; after a failure m_pRecordset is therefore set, and later calls reach the engine
    // object rather than the kNoRecordset branch.
    m_pRecordset = std::make_unique<db::Recordset>(m_pConnection);
    if (!m_pRecordset->Open(sql)) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    return 1;
}

int CDbRecordset::OpenPage(std::string_view sql, long long offset, long long limit)
{
    m_pRecordset = std::make_unique<db::Recordset>(m_pConnection);
    if (!m_pRecordset->OpenPage(sql, offset, limit)) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    return 1;
}

int CDbRecordset::Close()
{
    if (!m_pRecordset)
        return 0;
    // The object stays after closing, so a second Close returns 1 too; 0 means only that nothing
    // was ever opened.
    m_pRecordset->Close();
    return 1;
}

bool CDbRecordset::IsEOF()
{
    // With no record set this reports the end, so a loop that reads until the end does not start.
    return !m_pRecordset || m_pRecordset->IsEOF();
}

bool CDbRecordset::IsEmpty()
{
    return !m_pRecordset || m_pRecordset->IsEmpty();
}

int CDbRecordset::MoveNext()
{
    if (!m_pRecordset)
        m_strError = kNoRecordset;
    else if (!m_pRecordset->MoveNext())
        m_strError = m_pRecordset->LastError();
    return 0;
}

// Starts a new record; the SetField methods then fill it and Update stores it.
int CDbRecordset::AddNew()
{
    if (!m_pRecordset) {
        m_strError = kNoRecordset;
        return 0;
    }
    if (!m_pRecordset->AddNew()) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    return 1;
}

int CDbRecordset::Update()
{
    if (!m_pRecordset) {
        m_strError = kNoRecordset;
        return 0;
    }
    if (!m_pRecordset->Update()) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    return 1;
}

// A result of 0 or more also proves that m_pRecordset is set, which is why the callers below use
// it without a test of their own.
int CDbRecordset::FieldIndex(std::string_view name)
{
    if (!m_pRecordset) {
        m_strError = kNoRecordset;
        return -1;
    }
    int index = m_pRecordset->FindField(name);
    if (index < 0)
        m_strError = "在对应所需名称或序数的集合中，未找到项目。";
    return index;
}

const char* CDbRecordset::GetFieldString(std::string_view name)
{
    int index = FieldIndex(name);
    return index < 0 ? nullptr : GetFieldStringAt(index);
}

// The pointer leads into m_strValue and holds only until the next string or field name is read
// from this object; copy the text before reading another. Null stands for a NULL value as well as
// for a failure, and only the failure sets m_strError.
const char* CDbRecordset::GetFieldStringAt(int index)
{
    if (!m_pRecordset) {
        m_strError = kNoRecordset;
        return nullptr;
    }
    bool isNull = true;
    if (!m_pRecordset->GetText(index, m_strValue, isNull)) {
        m_strError = m_pRecordset->LastError();
        return nullptr;
    }
    return isNull ? nullptr : m_strValue.c_str();
}

int CDbRecordset::GetFieldLong(std::string_view name)
{
    int index = FieldIndex(name);
    if (index < 0)
        return 0;
    long long value = 0;
    bool isNull = true;
    // isNull is not passed on, so a caller who must tell NULL from a number reads the field with
    // GetFieldString.
    if (!m_pRecordset->GetLong(index, value, isNull)) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    // Read as 64 bits and refused outside int: 2147483648 gives 0 with an error text, not a
    // wrapped -2147483648.
    if (value > INT_MAX || value < INT_MIN) {
        m_strError = "数值超出范围。";
        return 0;
    }
    return static_cast<int>(value);
}

double CDbRecordset::GetFieldDouble(std::string_view name)
{
    int index = FieldIndex(name);
    if (index < 0)
        return 0.0;
    double value = 0;
    bool isNull = true;
    if (!m_pRecordset->GetDouble(index, value, isNull)) {
        m_strError = m_pRecordset->LastError();
        return 0.0;
    }
    return value;
}

int CDbRecordset::SetFieldString(std::string_view name, std::string_view value)
{
    int index = FieldIndex(name);
    if (index < 0)
        return 0;
    if (!m_pRecordset->SetText(index, value)) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    return 1;
}

int CDbRecordset::SetFieldLong(std::string_view name, int value)
{
    int index = FieldIndex(name);
    if (index < 0)
        return 0;
    if (!m_pRecordset->SetLong(index, value)) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    return 1;
}

int CDbRecordset::SetFieldNull(std::string_view name)
{
    int index = FieldIndex(name);
    if (index < 0)
        return 0;
    if (!m_pRecordset->SetNull(index)) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    return 1;
}

int CDbRecordset::SetFieldDouble(std::string_view name, double value)
{
    int index = FieldIndex(name);
    if (index < 0)
        return 0;
    if (!m_pRecordset->SetDouble(index, value)) {
        m_strError = m_pRecordset->LastError();
        return 0;
    }
    return 1;
}

const char* CDbRecordset::GetFieldName(int index)
{
    if (!m_pRecordset)
        return nullptr;
    const std::string* name = m_pRecordset->FieldName(index);
    if (!name)
        return nullptr;
    // Copied into the buffer that field values use, so a value pointer fetched earlier is no
    // longer good after this call.
    m_strValue = *name;
    return m_strValue.c_str();
}

int CDbRecordset::GetFieldType(int index)
{
    if (!m_pRecordset) {
        m_strError = kNoRecordset;
        return -1;
    }
    // A negative code means there is no such column; it is returned as it came, with the same text
    // as an unknown name.
    int code = m_pRecordset->FieldType(index);
    if (code < 0)
        m_strError = "在对应所需名称或序数的集合中，未找到项目。";
    return code;
}

int CDbRecordset::GetFieldCount()
{
    return m_pRecordset ? m_pRecordset->FieldCount() : 0;
}
