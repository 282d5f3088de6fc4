#pragma once
// A short-lived result of one query on the shared connection, opened on the stack of the
// function that reads it. Set m_pConnection from the CDbConnection before Open (or pass
// the connection to the constructor). Text getters return a pointer into m_strValue, valid
// until the next text getter on the same object; null stands for NULL and for a failure.

#include <memory>
#include <string>
#include <string_view>

class CDbConnection;

namespace db {
class Connection;
class Recordset;
} // namespace db

class CDbRecordset
{
public:
    CDbRecordset();
    explicit CDbRecordset(CDbConnection* pDb);
    virtual ~CDbRecordset();
    CDbRecordset(const CDbRecordset&) = delete;
    CDbRecordset& operator=(const CDbRecordset&) = delete;

    int Open(std::string_view sql);
    // Rows from `offset` on, for a reader of at most `limit` rows (a list page).
    int OpenPage(std::string_view sql, long long offset, long long limit);
    int Close();
    bool IsEOF();
    bool IsEmpty();
    int MoveNext();
    int AddNew();
    int Update();

    const char* GetFieldString(std::string_view name);
    const char* GetFieldStringAt(int index);
    int GetFieldLong(std::string_view name);
    double GetFieldDouble(std::string_view name);
    int SetFieldString(std::string_view name, std::string_view value);
    int SetFieldLong(std::string_view name, int value);
    int SetFieldDouble(std::string_view name, double value);
    int SetFieldNull(std::string_view name);
    const char* GetFieldName(int index);
    int GetFieldType(int index);
    int GetFieldCount();

    // Fields in this order.
    std::unique_ptr<db::Recordset> m_pRecordset;
    std::shared_ptr<db::Connection> m_pConnection;
    std::string m_strError;
    std::string m_strValue;

private:
    int FieldIndex(std::string_view name);
};
