#pragma once
// The login dialog: user name and password checked against UserData; on success the
// account file is updated and the rights text of the row kept for CheckPrivilege.

#include "platform/win/Dialog.h"

#include <string>

class CDbConnection;

class CLoginDlg : public CDialog
{
public:
    enum
    {
        IDD = 222
    };
    static constexpr UINT kUserEdit = 1027;
    static constexpr UINT kPassEdit = 1026;
    static constexpr UINT kSaveCheck = 1028;

    explicit CLoginDlg(CWnd* pParent = nullptr);
    ~CLoginDlg() override;

    std::string m_strUserName; // out: the user's name as the row stores it
    CDbConnection* m_pConnection = nullptr;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The dialog's control table, registered once for the program's module.
    static void RegisterTemplate();
};
