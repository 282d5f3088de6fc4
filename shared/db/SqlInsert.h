#pragma once
// Builds one "insert into" statement from a table name and field values. Every value is
// formatted here (texts quoted, numbers in the C locale), so callers never paste raw text
// into a value position. Lives on the caller's stack.

#include <map>
#include <string>
#include <string_view>

class CDbConnection;

class CSqlInsert
{
public:
    void SetTable(std::string_view table) { m_strTable.assign(table); }
    void SetString(std::string_view field, std::string_view text);
    void SetLong(std::string_view field, int value);
    void SetDouble(std::string_view field, double value);
    // The statement, valid until the next Build; null when no value is set or a value was
    // refused (an infinite or NaN double, or with pDb a text longer than the table's column
    // declares: m_strError names the field).
    const char* Build(CDbConnection* pDb = nullptr);

    std::string m_strTable;
    std::map<std::string, std::string> m_values; // field name (case counts) to SQL text
    std::map<std::string, std::string> m_texts; // the values set as text, unquoted
    std::string m_strSql;
    std::string m_strError; // why Build gives null although values are set
};
