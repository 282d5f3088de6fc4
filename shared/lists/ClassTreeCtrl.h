#pragma once
// The tree of one category table (CustomerClass, StockClass, ApplianceClass, ProductClass):
// built from ParentId, with the root item standing for ParentId 0. Every item's data is its
// category's KeyId. An item's path is "/" + each level's text + "/" (the root's is "/");
// filed records carry it in their ClassPath. The owner creates the window, supplies the
// image list, sets the connection and the table, then calls BuildTree.

#include "platform/win/TreeCtrl.h"

#include <string>

class CDbConnection;

class CClassTreeCtrl : public CTreeCtrl
{
public:
    CClassTreeCtrl();
    ~CClassTreeCtrl() override;

    // Rebuilds the whole tree; 1, or 0 without a table name (the tree stays empty).
    int BuildTree();
    // Inserts the item's children and, depth first, their descendants; 1, or 0 without a
    // connection or when the item's query fails.
    int LoadChildren(HTREEITEM hItem);
    // Adds a category under the item; the new item, or null.
    HTREEITEM AddClass(HTREEITEM hParent, std::string_view name);
    // Deletes the item's category with all its descendants; 1, or -1 (nothing deleted).
    int DeleteClass(HTREEITEM hItem);
    // The item's path; empty for no item. Always 1.
    int GetItemPath(HTREEITEM hItem, std::string& path);

    // Members in this order.
    CDbConnection* m_pConnection;
    std::string m_strRootText;
    HTREEITEM m_hRootItem;
    std::string m_strTable;

private:
    int CollectDeletes(HTREEITEM hItem, std::vector<std::string>& statements);
};
