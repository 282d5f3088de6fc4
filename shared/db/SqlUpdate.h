#pragma once
// Builds one update statement: a set list from field values (formatted as CSqlInsert
// does) and a where clause from raw conditions. Conditions are the program's own text
// (field names and numbers it formatted), never user text.

#include <map>
#include <string>
#include <string_view>
#include <vector>

class CDbConnection;

class CSqlUpdate
{
public:
    void SetTable(std::string_view table) { m_strTable.assign(table); }
    void SetString(std::string_view field, std::string_view text);
    void SetLong(std::string_view field, int value);
    void SetDouble(std::string_view field, double value);
    // The field emptied: SQL NULL.
    void SetNull(std::string_view field);
    void AddCondition(std::string_view condition) { m_arrConditions.emplace_back(condition); }
    // The statement, valid until the next Build; null when no value is set or a value was
    // refused (an infinite or NaN double, or with pDb a text longer than the table's column
    // declares: m_strError names the field). Without a
    // condition the statement has no where clause.
    const char* Build(CDbConnection* pDb = nullptr);

    std::string m_strTable;
    std::map<std::string, std::string> m_values;
    std::map<std::string, std::string> m_texts; // the values set as text, unquoted
    std::vector<std::string> m_arrConditions;
    std::string m_strSql;
    std::string m_strError; // why Build gives null although values are set
};
