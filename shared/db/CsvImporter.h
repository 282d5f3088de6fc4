#pragma once
// Inserts the records of a CSV file into a table, CSV column i going to the field named by
// entry i of the column list ("" skips the column, "#" numbers the record with a new key).
// Neither the connection nor the field definitions are owned.

#include <string>
#include <string_view>
#include <vector>

class CDbConnection;
class CFieldDefList;

class CCsvImporter
{
public:
    int SetConnection(CDbConnection* pDb)
    {
        m_pConnection = pDb;
        return 1;
    }
    bool HasKeyColumn() const;
    // The number of records inserted. A failed record does not stop the import; m_strError
    // keeps the last failure.
    int Import(std::string_view path, std::string_view table, const std::vector<std::string>* columns = nullptr);
    // The table's column names in table order; their number, 0 on failure.
    int ReadTableColumns(std::vector<std::string>& names);

    CDbConnection* m_pConnection = nullptr;
    CFieldDefList* m_pFieldDefs = nullptr;
    std::string m_strTable;
    std::vector<std::string> m_arrColumns;
    std::string m_strError;
};
