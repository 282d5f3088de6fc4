/*
 * Builds category paths from the stored parent links and rewrites them down a branch after a
 * rename. StoredClassPath climbs from a category to parent 0, one query per level, while Rename
 * works downwards and updates each category and the records filed under it. Run executes one
 * statement and leaves the failure text in m_strError, so Rename can stop at the first failure
 * with its transaction uncommitted. Both walks remember the keys they have met.
 */
#include "shared/views/ClassBranch.h"

#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/SqlText.h"
#include "shared/db/TextLimits.h"
#include "shared/lists/ClassNameDlg.h"

#include <set>
#include <utility>
#include <vector>

bool StoredClassPath(CDbConnection* pDb, std::string_view classTable, int nKeyId, std::string& path)
{
    path.clear();
    std::string names = "/";
    std::set<int> seen;
    // Parent 0 marks the top, so a start key of 0 gives "/" and true without a query.
    for (int key = nKeyId; key != 0; ) {
        if (!seen.insert(key).second)
            return false; // parents forming a loop: the tree shows no such branch
        CDbRecordset rs(pDb);
        if (!rs.Open("select parentid,name from " + std::string(classTable) + " where keyid=" + std::to_string(key))
            || rs.IsEOF())
            return false;
        const char* name = rs.GetFieldString("name");
        // Inserted just after the leading slash because the climb meets the nearest name first:
        // for B under A, "/" becomes "/B/" and then "/A/B/".
        names.insert(1, std::string(name ? name : "") + "/");
        key = rs.GetFieldLong("parentid");
    }
    // Assigned only once the top is reached, so each failure above leaves path empty.
    path = names;
    return true;
}

CClassBranch::CClassBranch(CDbConnection* pDb, std::string_view classTable, std::string_view dataTable,
                           std::string_view classField)
    : m_pConnection(pDb)
    , m_strClassTable(classTable)
    , m_strDataTable(dataTable)
    , m_strClassField(classField)
{
}

bool CClassBranch::Run(const std::string& sql)
{
    if (m_pConnection->Execute(sql) == 1)
        return true;
    m_strError = DbErrorMessage(m_pConnection->m_strError, sql);
    return false;
}

int CClassBranch::Rename(int nKeyId, std::string_view strName, std::string_view strPath)
{
    m_strError.clear();
    if (!m_pConnection) {
        m_strError = "Connection Not open!\r\n";
        return 0;
    }
    CDbTransaction trans(m_pConnection);
    if (!trans.IsActive()) {
        m_strError = DbErrorMessage(m_pConnection->m_strError, "begin transaction");
        return 0;
    }
    // The names and paths are checked against their columns as they are written.
    m_strError = CheckTextLengths(m_pConnection, m_strClassTable, { { "Name", std::string(strName) }, { "ClassPath", std::string(strPath) } }, &CClassNameDlg::Captions());
    if (!m_strError.empty())
        return 0;
    // strPath is stored as given and the paths below are built on it, so it must already end with
    // the new name and a slash.
    if (!Run("update " + m_strClassTable + " set name=" + QuoteSqlText(strName) + ",classpath="
             + QuoteSqlText(strPath) + " where keyid=" + std::to_string(nKeyId)))
        return 0;

    // Breadth first down the branch; a stored cycle must not loop for ever.
    std::vector<std::pair<int, std::string>> branch { { nKeyId, std::string(strPath) } };
    std::set<int> seen { nKeyId };
    // Walked by index because the body appends to branch, which may move its elements; the size is
    // read again each round, so the appended children get their turn.
    for (size_t i = 0; i < branch.size(); ++i) {
        auto [key, path] = branch[i];
        if (!Run("update " + m_strDataTable + " set classpath=" + QuoteSqlText(path) + " where " + m_strClassField
                 + "=" + std::to_string(key)))
            return 0;
        std::string sql = "select keyid,name from " + m_strClassTable + " where parentid=" + std::to_string(key)
            + " order by keyid";
        // The children are collected first, so the recordset is closed before the updates below
        // run on the same connection.
        std::vector<std::pair<int, std::string>> children;
        {
            CDbRecordset rs(m_pConnection);
            if (!rs.Open(sql)) {
                m_strError = DbErrorMessage(rs.m_strError, sql);
                return 0;
            }
            for (; !rs.IsEOF(); rs.MoveNext()) {
                int child = rs.GetFieldLong("keyid");
                const char* name = rs.GetFieldString("name");
                // The renamed category is in seen from the start, so a loop leading back to it
                // cannot overwrite its new path.
                if (seen.insert(child).second)
                    children.emplace_back(child, path + (name ? name : "") + "/");
            }
        }
        for (auto& [child, childPath] : children) {
            // Checked at every level: a name three characters longer lengthens every path below it
            // by three, and a deep one may no longer fit although strPath did.
            m_strError = CheckTextLengths(m_pConnection, m_strClassTable, { { "ClassPath", childPath } });
            if (!m_strError.empty())
                return 0;
            if (!Run("update " + m_strClassTable + " set classpath=" + QuoteSqlText(childPath)
                     + " where keyid=" + std::to_string(child)))
                return 0;
            branch.emplace_back(child, childPath);
        }
    }
    if (trans.Commit() != 1) {
        m_strError = DbErrorMessage(m_pConnection->m_strError, "commit");
        return 0;
    }
    return 1;
}
