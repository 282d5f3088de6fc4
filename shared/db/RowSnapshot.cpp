/*
 * Detects whether a row has changed since it was shown. Take stores the chosen columns of the
 * current row, and Compare selects the row again through the RowKey's condition and checks those
 * columns one by one. A change in a column that was not passed to Take goes unnoticed.
 */
#include "shared/db/RowSnapshot.h"

#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlText.h"

namespace {

std::optional<std::string> Value(CDbRecordset& rs, const std::string& column)
{
    // The getter's pointer lasts until the next text getter, so the text is copied. Null becomes
    // nullopt, which never equals an empty text.
    const char* value = rs.GetFieldString(column);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

RowKey RowKey::Number(std::string column, long long value)
{
    RowKey key;
    key.literal = std::to_string(value);
    key.column = std::move(column);
    key.number = value;
    return key;
}

RowKey RowKey::Text(std::string column, std::string_view value)
{
    RowKey key;
    // Column Code with the value O'Brien makes the condition Code='O''Brien'.
    key.literal = QuoteSqlText(value);
    key.column = std::move(column);
    key.text = value;
    key.isText = true;
    return key;
}

void CRowSnapshot::Take(CDbRecordset& rs, const std::vector<std::string>& columns)
{
    m_values.clear();
    for (const std::string& column : columns)
        m_values.emplace_back(column, Value(rs, column));
}

CRowSnapshot::State CRowSnapshot::Compare(CDbConnection* pDb, const std::string& table, const RowKey& key)
{
    std::string sql = "select * from " + table + " where " + key.Condition();
    CDbRecordset rs(pDb);
    if (!pDb || !rs.Open(sql)) {
        m_strError = DbErrorMessage(rs.m_strError, sql);
        return State::Failed;
    }
    // Without this test a removed row would be compared field by field instead of being reported
    // as Missing.
    if (rs.IsEOF())
        return State::Missing;
    for (const auto& [column, value] : m_values)
        if (Value(rs, column) != value)
            return State::Changed;
    return State::Same;
}
