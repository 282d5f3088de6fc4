#pragma once
// The values a record dialog showed of one row, kept so that its save can tell whether
// another desk changed or removed the row since it was read. Values are held in their text
// form, NULL apart from an empty text. Owned by the dialog's CEditedRecord.

#include <optional>
#include <string>
#include <utility>
#include <vector>

class CDbConnection;
class CDbRecordset;

class CRowSnapshot
{
public:
    enum class State { Same, Changed, Missing, Failed };

    // Remembers the columns' values of the record set's current row.
    void Take(CDbRecordset& rs, const std::vector<std::string>& columns);
    void Clear() { m_values.clear(); }

    // Reads the row again by its key and compares it with what was taken. Failed leaves the
    // statement and the error in m_strError.
    State Compare(CDbConnection* pDb, const std::string& table, int nKeyId);

    std::string m_strError;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_values;
};
