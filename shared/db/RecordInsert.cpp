/*
 * Inserts one row and returns its key, by two routes. InsertRecord fills a new row of a record set
 * and reads the key back; InsertChildRecord wraps it in a transaction that first holds the parent
 * row. InsertNumbered works the key out itself and hands it to the caller's insert. In the last
 * two, an early return leaves the transaction uncommitted, so its destructor rolls the writes
 * back.
 */
#include "shared/db/RecordInsert.h"

#include "platform/text/Numbers.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/ParentRow.h"

void RecordsetFields::SetString(const char* field, const std::string& value)
{
    // After one refusal the short circuit skips the remaining setters, so they cannot replace an
    // error already in the record set.
    ok = ok && rs.SetFieldString(field, value) == 1;
}

void RecordsetFields::SetLong(const char* field, int value)
{
    ok = ok && rs.SetFieldLong(field, value) == 1;
}

void RecordsetFields::SetDouble(const char* field, double value)
{
    ok = ok && rs.SetFieldDouble(field, value) == 1;
}

std::string InsertRecord(
    CDbRecordset& rs, std::string_view table, const std::function<void(RecordsetFields&)>& fill)
{
    // The condition 1=0 matches no row, so the query brings just the columns that AddNew needs.
    if (!rs.Open("select * from " + std::string(table) + " where 1=0") || !rs.AddNew())
        return std::string();
    RecordsetFields fields { rs };
    fill(fields);
    if (!fields.ok || !rs.Update())
        return std::string();
    const char* stored = rs.GetFieldString("KeyId");
    long long key = 0;
    if (!stored || !text::ParseLong(stored, key) || key < 1)
        return std::string();
    return stored;
}

std::string InsertChildRecord(CDbConnection* pDb, CDbRecordset& rs, std::string_view table,
    std::string_view parentTable, int parentKey, const std::function<void(RecordsetFields&)>& fill)
{
    CDbTransaction transaction(pDb);
    if (!transaction.IsActive()) {
        // The caller reads the error from rs, so the connection's text is copied there. pDb can be
        // null here, but not past this return.
        rs.m_strError = pDb ? pDb->m_strError : std::string();
        return std::string();
    }
    int parent = HoldParentRow(pDb, parentTable, parentKey);
    if (parent != 1) {
        rs.m_strError = parent == 0 ? std::string(kParentGone) : pDb->m_strError;
        return std::string();
    }
    std::string key = InsertRecord(rs, table, fill);
    if (key.empty())
        return key;
    if (!transaction.Commit()) {
        rs.m_strError = pDb->m_strError;
        return std::string();
    }
    return key;
}

int InsertNumbered(CDbConnection* pDb, std::string_view table, const std::function<bool(int key)>& insert)
{
    if (!pDb)
        return 0;
    CDbTransaction transaction(pDb);
    if (!transaction.IsActive())
        return 0;
    // Inside the transaction, so no other desk can take the same key before the insert.
    int maxKey = GetMaxKeyId(pDb, table);
    if (maxKey < 0)
        return 0;
    int key = maxKey + 1;
    // With a largest key of 41 this inserts 42, and the key is reported once Commit has succeeded.
    if (!insert(key) || !transaction.Commit())
        return 0;
    return key;
}
