#pragma once
// Writes the result of a query to a CSV file: a header line of field names, then one line
// per row, text fields quoted with their quotes doubled, lines ending "\r\n".

#include <string>
#include <string_view>

class CDbConnection;

class CCsvExporter
{
public:
    int SetDatabase(CDbConnection* pDb)
    {
        m_pConnection = pDb;
        return 1;
    }
    // 1 written; 0 for no connection, a file that cannot be written or a query that fails
    // (an existing file is then left as it was, never emptied or half-written).
    int Export(std::string_view path, std::string_view sql);

    CDbConnection* m_pConnection = nullptr;
    // Why the last export failed, for the caller to show.
    std::string m_strError;
};
