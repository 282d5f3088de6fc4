#pragma once
// The picker "选择客户": one customer chosen from a grid of CustomerData (most recently
// touched first), optionally limited to one Category (the providers: "供应商") and narrowed
// by a text found in the name or the contact person. The caller sets the connection and the
// category, runs DoModal and on IDOK reads m_nCustomerId and m_strCustomerName.

#include "platform/win/Dialog.h"
#include "platform/win/GridCtrl.h"
#include "shared/lists/GridQuery.h"

#include <string>

class CDbConnection;

class CSelectCustomerDlg : public CDialog
{
public:
    enum { IDD = 217 };
    enum : UINT { IDC_GRID = 8001, IDC_SEARCH = 1012, IDC_SEARCH_TEXT = 1013 };

    explicit CSelectCustomerDlg(CWnd* pParent = nullptr);
    ~CSelectCustomerDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CGridCtrl& GetGrid() { return m_wndGrid; }

    CDbConnection* m_pConnection = nullptr;
    std::string m_strCategory;
    int m_nCustomerId = -1;
    std::string m_strCustomerName;

    static void RegisterTemplate();

private:
    void Search();
    // The category condition (when there is one) and the search text; page 0, loaded.
    void Load(const std::string& text);

    CGridCtrl m_wndGrid;
    CGridQuery m_query;
};
