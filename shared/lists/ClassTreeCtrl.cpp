/*
 * Loads a category table into a tree control and keeps the two in step when categories are added
 * or deleted. BuildTree makes the root with key 0, and LoadChildren follows the parent keys down
 * from it; each item's data holds the key that later queries and deletions use. AddClass and
 * DeleteClass change the database first and touch the tree only after that has succeeded, so a
 * failure leaves the display as it was. Paths are put together from the item texts on demand.
 */
#include "shared/lists/ClassTreeCtrl.h"

#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/ParentRow.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlInsert.h"
#include "shared/lists/ClassNameDlg.h"

#include <algorithm>
#include <vector>

CClassTreeCtrl::CClassTreeCtrl()
    : m_pConnection(nullptr)
    , m_strRootText("/")
    , m_hRootItem(nullptr)
{
}

CClassTreeCtrl::~CClassTreeCtrl() = default;

int CClassTreeCtrl::BuildTree()
{
    DeleteAllItems();
    m_hRootItem = nullptr;
    if (m_strTable.empty())
        return 0;
    m_hRootItem = InsertItem(m_strRootText, 0, 0, TVI_ROOT, TVI_LAST);
    // Data 0 makes the first query in LoadChildren ask for parentid=0, the top-level categories.
    SetItemData(m_hRootItem, 0);
    LoadChildren(m_hRootItem);
    Expand(m_hRootItem, TVE_EXPAND);
    return 1;
}

int CClassTreeCtrl::LoadChildren(HTREEITEM hItem)
{
    if (!m_pConnection)
        return 0;
    // Keys already on the way down to this item: a damaged table whose parents form a loop
    // would otherwise nest without end. Key 0 stands for the root and never for a category.
    std::vector<int> onPath;
    // With row 5 under 0, row 7 under 5 and a second row 5 under 7, loading item 7 collects 7, 5
    // and 0, and the second 5 is skipped below.
    for (HTREEITEM h = hItem; h; h = GetParentItem(h))
        onPath.push_back(int(GetItemData(h)));
    int parentId = int(GetItemData(hItem));
    std::string sql = "select keyid,name from  " + m_strTable + " where parentid=" + std::to_string(parentId)
        + " order by keyid ";
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return 0;
    }
    std::vector<HTREEITEM> children;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        int key = rs.GetFieldLong("keyid");
        if (key == 0 || std::find(onPath.begin(), onPath.end(), key) != onPath.end())
            continue;
        const char* name = rs.GetFieldString("name");
        HTREEITEM child = InsertItem(name ? name : "", 0, 0, hItem, TVI_LAST);
        SetItemData(child, UINT_PTR(key));
        children.push_back(child);
    }
    // The children are gathered first and descended into only after closing, so one record set is
    // open at a time however deep the tree is.
    rs.Close();
    for (HTREEITEM child : children)
        LoadChildren(child);
    return 1;
}

HTREEITEM CClassTreeCtrl::AddClass(HTREEITEM hParent, std::string_view name)
{
    if (!hParent || !m_pConnection)
        return nullptr;
    int parentId = int(GetItemData(hParent));
    std::string path;
    GetItemPath(hParent, path);
    // The parent's path ends with "/", so B under "/A/" is stored as "/A/B", without the closing
    // slash GetItemPath gives an item.
    path.append(name);
    CSqlInsert insert;
    insert.SetTable(m_strTable);
    insert.SetLong("ParentId", parentId);
    insert.SetString("Name", name);
    insert.SetString("ClassPath", path);
    // The key is taken and the category inserted in one transaction: without the largest
    // key the new one would be 0, the root's, and another desk must not take it meanwhile.
    std::string sql;
    bool parentGone = false;
    // The lambda leaves its outcome in sql and parentGone, which choose the message if no key
    // comes back.
    int key = InsertNumbered(m_pConnection, m_strTable, [&](int newKey) {
        // Under a category another desk may have removed meanwhile (0: the root).
        const int found = parentId ? HoldParentRow(m_pConnection, m_strTable, parentId) : 1;
        // Only 0 means the parent is gone. Any other result but 1 also stops the insert, but is
        // reported as a database error.
        parentGone = found == 0;
        if (found != 1)
            return false;
        insert.SetLong("KeyId", newKey);
        const char* built = insert.Build(m_pConnection);
        sql = built ? built : "";
        return built && m_pConnection->Execute(sql) == 1;
    });
    // The statement builder's own error goes before the connection's. If no statement was built, a
    // short text naming the table takes its place in the message.
    if (key == 0) {
        if (parentGone)
            MessageBox(kParentGone);
        else
            MessageBox(DbErrorMessage(!insert.m_strError.empty() ? insert.m_strError : m_pConnection->m_strError,
                                      sql.empty() ? "insert into " + m_strTable : sql, &CClassNameDlg::Captions()));
        return nullptr;
    }
    HTREEITEM item = InsertItem(name, 0, 0, hParent, TVI_LAST);
    SetItemData(item, UINT_PTR(key));
    return item;
}

// Appends the deletions for a branch, deepest first: for A holding B holding C the order is C, B,
// A. The branch is read from the tree's items, not from the table.
int CClassTreeCtrl::CollectDeletes(HTREEITEM hItem, std::vector<std::string>& statements)
{
    for (HTREEITEM child = GetChildItem(hItem); child; child = GetNextSiblingItem(child))
        CollectDeletes(child, statements);
    statements.push_back("delete from " + m_strTable + " where keyid=" + std::to_string(int(GetItemData(hItem))));
    return 1;
}

int CClassTreeCtrl::DeleteClass(HTREEITEM hItem)
{
    if (!hItem || !m_pConnection)
        return -1;
    // A category goes with its whole branch or not at all.
    std::vector<std::string> statements;
    CollectDeletes(hItem, statements);
    if (!m_pConnection->BeginTrans()) {
        MessageBox(DbErrorMessage(m_pConnection->m_strError, "begin transaction"));
        return -1;
    }
    for (const std::string& sql : statements) {
        if (!m_pConnection->Execute(sql)) {
            // The error is read before the rollback, which may replace it, and shown after it, so
            // no transaction stays open while the user reads.
            std::string error = DbErrorMessage(m_pConnection->m_strError, sql);
            m_pConnection->RollbackTrans();
            MessageBox(error);
            return -1;
        }
    }
    if (!m_pConnection->CommitTrans()) {
        std::string error = DbErrorMessage(m_pConnection->m_strError, "commit");
        m_pConnection->RollbackTrans();
        MessageBox(error);
        return -1;
    }
    // The handle ends with the item, and GetItemPath compares against it, so it must not be kept.
    if (hItem == m_hRootItem)
        m_hRootItem = nullptr;
    DeleteItem(hItem);
    return 1;
}

// Climbs from the item to just below the root, putting each level's text in front: C under B under
// the root starts as "C/", becomes "B/C/" and ends as "/B/C/".
int CClassTreeCtrl::GetItemPath(HTREEITEM hItem, std::string& path)
{
    path.clear();
    if (!hItem || hItem == TVI_ROOT)
        return 1;
    if (hItem == m_hRootItem) {
        path = "/";
        return 1;
    }
    path = GetItemText(hItem) + "/";
    for (HTREEITEM parent = GetParentItem(hItem); parent && parent != m_hRootItem; parent = GetParentItem(parent))
        path = GetItemText(parent) + "/" + path;
    path = "/" + path;
    return 1;
}
