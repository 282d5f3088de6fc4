#pragma once
// Inserting one record: through a record set, with the key the database gives it read back
// (no largest-key guess another desk could take first), or, for the program-numbered
// tables, with the largest key + 1 taken in the same transaction as the insert, so two
// desks adding at once never take one key.

#include <functional>
#include <string>
#include <string_view>

class CDbConnection;
class CDbRecordset;

// Sets the fields of a new record on a record set; ok stays false after the first field
// refused.
struct RecordsetFields
{
    CDbRecordset& rs;
    bool ok = true;
    void SetString(const char* field, const std::string& value);
    void SetLong(const char* field, int value);
    void SetDouble(const char* field, double value);
};

// Appends a row to the table through rs; fill sets its fields. The key stored, read back
// from the row; empty when anything failed or no positive key came back (rs.m_strError
// says why when the engine did).
std::string InsertRecord(
    CDbRecordset& rs, std::string_view table, const std::function<void(RecordsetFields&)>& fill);

// InsertRecord for a row that names its parent row (an order's customer): in one
// transaction, with the parent held and found first (ParentRow.h). When the parent is gone
// nothing is written and rs.m_strError is kParentGone.
std::string InsertChildRecord(CDbConnection* pDb, CDbRecordset& rs, std::string_view table,
    std::string_view parentTable, int parentKey, const std::function<void(RecordsetFields&)>& fill);

// Inserts a row of a program-numbered table in one transaction: takes the largest KeyId + 1
// and runs insert(key), which returns true when its statement succeeded. The new key, or 0
// with nothing kept and pDb->m_strError saying why.
int InsertNumbered(CDbConnection* pDb, std::string_view table, const std::function<bool(int key)>& insert);
