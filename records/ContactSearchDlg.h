#pragma once
// The criteria dialog "查询联系人" of the contact search: on IDOK m_Params section "." holds
// "Name", "CustomerName", "Email", "Phone", "ICQ", "NetCodeClass" and "NetCode" as typed.
// Each search starts with empty fields.

#include "platform/win/ComboBox.h"
#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"

class CContactSearchDlg : public CDialog
{
public:
    enum { IDD = 195 };
    CContactSearchDlg();
    ~CContactSearchDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CComboBox m_cbNetCodeClass;
    CIniDocument m_Params;

    static void RegisterTemplate();
};
