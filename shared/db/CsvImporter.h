#pragma once
// Inserts the records of a CSV file into a table, CSV column i going to the field named by
// entry i of the column list ("" skips the column, "#" numbers the record with a new key).
// The whole file goes in as one transaction: either every record that could be stored is
// there, or (when the transaction cannot begin, the largest key cannot be read or the
// engine gives up) nothing is. Neither the connection nor the field definitions are owned.

#include <string>
#include <string_view>
#include <vector>

class CDbConnection;
class CFieldDefList;

// A CSV field read for a number column: its whole text, blanks around it aside, must be one
// finite decimal number, and for an integer column a whole one within 32 bits ("1e3" is
// 1000; "2.9", "1,234" and "1abc" are refused, never read as a prefix). Whole is decided on
// the digits written, not on the nearest double ("1.0000000000000001" is not whole). Null
// when read, else why not, for the message that fails the record.
struct CsvNumber
{
    long long integer = 0;
    double real = 0;
};
const char* ReadCsvNumber(std::string_view field, bool integer, CsvNumber& number);

// What a blank CSV field of the named field is stored as (CFieldDefList::BlankOf; its
// column's default without definitions), or null when the field is not blank: blank is
// empty, and in a number field also nothing but the blanks ReadCsvNumber drops.
struct CBlankValue;
const CBlankValue* CsvBlank(const CFieldDefList* defs, std::string_view name, std::string_view field, bool number);
// Why a record fails whose blank field may not be empty and has no default to take.
std::string CsvBlankRefusal(std::string_view name);

class CCsvImporter
{
public:
    int SetConnection(CDbConnection* pDb)
    {
        m_pConnection = pDb;
        return 1;
    }
    bool HasKeyColumn() const;
    // The number of records inserted. A record that cannot be stored (a value a number
    // column cannot hold, a constraint, a quote left open to the end of the file) is skipped
    // and counted in m_nFailed; m_strError keeps the last failure. 0 with m_strError set
    // when nothing was imported. A blank field is stored as CsvBlank says.
    int Import(std::string_view path, std::string_view table, const std::vector<std::string>* columns = nullptr);
    // The table's column names in table order; their number, 0 on failure.
    int ReadTableColumns(std::vector<std::string>& names);

    CDbConnection* m_pConnection = nullptr;
    CFieldDefList* m_pFieldDefs = nullptr;
    std::string m_strTable;
    std::vector<std::string> m_arrColumns;
    std::string m_strError;
    int m_nFailed = 0; // records of the last import that were not stored
};
