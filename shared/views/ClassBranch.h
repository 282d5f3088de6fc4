#pragma once
// Renaming a category carries its new path down its branch: the category, every
// category below it and every record filed under any of them get the path the tree now
// builds, in one transaction. Without this, records of sub-categories would keep paths
// under the old name and fall out of the branch they belong to.

#include <string>
#include <string_view>

class CDbConnection;

// The item path ("/A/B/") of category nKeyId as the tree builds it from the names stored
// now, for records filed while another desk may have renamed it or one above it. False
// (path empty) when the table cannot be read or the chain from the category to the root
// is broken.
bool StoredClassPath(CDbConnection* pDb, std::string_view classTable, int nKeyId, std::string& path);

class CClassBranch
{
public:
    // classTable: the category table (KeyId, ParentId, Name, ClassPath); dataTable and
    // classField: the filed records and their category key column.
    CClassBranch(CDbConnection* pDb, std::string_view classTable, std::string_view dataTable,
                 std::string_view classField);

    // Renames category nKeyId to strName; strPath is its new item path ("/A/B/").
    // 1 when everything was rewritten; 0 when nothing changed (m_strError: the failing
    // statement, "\r\n" and the database's text).
    int Rename(int nKeyId, std::string_view strName, std::string_view strPath);

    std::string m_strError;

private:
    bool Run(const std::string& sql);

    CDbConnection* m_pConnection;
    std::string m_strClassTable;
    std::string m_strDataTable;
    std::string m_strClassField;
};
