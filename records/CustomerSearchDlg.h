#pragma once
// The criteria dialog "客户查询" of the customer search view and of the customer lists' find:
// six boxes that show the last criteria (kept in "data\customer_search.ini" of the program
// folder, also across restarts); OK stores what was typed and closes with IDOK, leaving it
// in m_Params [.]. Cancel stores nothing. Lives on the stack of the view's search command.

#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"

#include <string>
#include <vector>

class CCustomerSearchDlg : public CDialog
{
public:
    enum { IDD = 102 };
    CCustomerSearchDlg();
    ~CCustomerSearchDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CIniDocument m_Params;

    // The dialog table of resource IDD (registered once, before the first dialog opens).
    static void RegisterTemplate();
    static std::string SettingsPath();
};

// The search conditions of the criteria in [.], in the order the list adds them; values
// enter as quoted literals.
std::vector<std::string> CustomerSearchConditions(CIniDocument& criteria);
