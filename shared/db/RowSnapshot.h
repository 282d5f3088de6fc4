#pragma once
// The values a record dialog showed of one row, kept so that its save can tell whether
// another desk changed or removed the row since it was read. Values are held in their text
// form, NULL apart from an empty text. Owned by the dialog's CEditedRecord.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDbConnection;
class CDbRecordset;

// The row a record is kept in: its key column and the key's value as it enters a statement.
// Text keys are quoted with their quotes doubled, so a key never changes the statement.
struct RowKey
{
    static RowKey Number(std::string column, long long value);
    static RowKey Text(std::string column, std::string_view value);

    // "column=literal"
    std::string Condition() const { return column + "=" + literal; }
    std::string column;
    std::string literal;
    long long number = 0; // the value of a numeric key
    std::string text; // the value of a text key
    bool isText = false;
};

class CRowSnapshot
{
public:
    enum class State { Same, Changed, Missing, Failed };

    // Remembers the columns' values of the record set's current row.
    void Take(CDbRecordset& rs, const std::vector<std::string>& columns);
    void Clear() { m_values.clear(); }

    // Reads the row again by its key and compares it with what was taken. Failed leaves the
    // message for the user in m_strError (the statement goes to the trace).
    State Compare(CDbConnection* pDb, const std::string& table, const RowKey& key);
    State Compare(CDbConnection* pDb, const std::string& table, int nKeyId)
    {
        return Compare(pDb, table, RowKey::Number("keyid", nKeyId));
    }

    std::string m_strError;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_values;
};
