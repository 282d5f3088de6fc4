#pragma once
// The whole result of one query held as text, so rows can be walked and columns read by
// name after the database result is gone. Set m_pConnection from the CDbConnection before
// Load. Returned texts point into the table and stay valid until the next Load or Clear.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Connection;
}

class CRecordTable
{
public:
    CRecordTable() = default;
    virtual ~CRecordTable() = default;
    CRecordTable(const CRecordTable&) = delete;
    CRecordTable& operator=(const CRecordTable&) = delete;

    int Load(std::string_view sql); // 1 loaded; 0 failed, contents unchanged
    void Clear();
    int FindField(std::string_view name) const;
    const char* GetValueAt(int column) const;
    const char* GetValue(std::string_view name) const;
    int GetInt(std::string_view name) const;
    int MoveNext();
    bool IsEOF() const { return m_nRows == 0 || m_nCursor >= m_nRows; }

    std::shared_ptr<db::Connection> m_pConnection;
    std::string m_strSql;
    std::string m_strError;
    std::vector<std::string> m_arrValues; // row-major
    std::vector<std::string> m_arrNames;
    int m_nCursor = 0;
    int m_nRows = 0;
    int m_nRowLimit = 0; // 0 reads every row
};
