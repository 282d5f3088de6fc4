#pragma once
// Lets the user pick one category of a category table, shown as a tree: for moving records
// to another category and for the category of a new record. The caller sets the connection,
// the table and the title, runs the dialog modally and reads m_strPath (the item path,
// ending with "/") and m_nKeyId after OK. The root cannot be chosen.

#include "platform/win/ImageList.h"
#include "shared/lists/ClassTreeCtrl.h"
#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"

#include <string>

class CDbConnection;

class CClassSelectDlg : public CTemplateDlg
{
public:
    explicit CClassSelectDlg(CWnd* pParent = nullptr);
    ~CClassSelectDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Members in this order.
    CDbConnection* m_pConnection;
    CClassTreeCtrl m_Tree;
    CLayout m_Layout;
    std::string m_strTable;
    std::string m_strTitle;
    std::string m_strPath;
    int m_nKeyId;
    CImageList m_ImageList;

private:
    void BuildForm();
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
};
