/*
 * Shows the login form, prefilled from the saved account settings, and closes it with IDOK only
 * once CheckLogin accepts the name and password. The form is built from a control table registered
 * under IDD, which must be in place before the dialog is created. The caller sets m_pConnection
 * before DoModal, since OnOK passes it on to the check, and reads m_strUserName afterwards.
 */
#include "shell/LoginDlg.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Styles.h"

#include <QWidget>
#include "shared/settings/Privilege.h"
#include "shell/AccountFile.h"
#include "shell/LoginCheck.h"

namespace {
// Known to the dialog registry as soon as the program is loaded.
const bool kTemplateRegistered = (CLoginDlg::RegisterTemplate(), true);
} // namespace

CLoginDlg::CLoginDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
    // Returns at once if the load-time registration has run; otherwise it covers a dialog
    // constructed earlier during static initialisation.
    RegisterTemplate();
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::RegisterTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    win::DialogTemplate t;
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 167;
    t.cy = 137;
    t.caption = "登录系统";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.items = {
        { "Edit", kUserEdit, "", 55, 7, 81, 14, edit, 0 },
        { "Edit", kPassEdit, "", 55, 23, 82, 14, edit | ES_PASSWORD, 0 },
        { "Button", IDOK, "确定", 27, 110, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 85, 109, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
        { "Static", UINT(-1), "用户名", 7, 10, 44, 8, WS_VISIBLE | SS_LEFT, 0 },
        { "Static", UINT(-1), "密码", 7, 25, 37, 8, WS_VISIBLE | SS_LEFT, 0 },
        { "Button", kSaveCheck, "保存我的密码", 55, 42, 82, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0 },
        // Names the initial account only: its password is a setting of the installation.
        { "Static", UINT(-1), "初始帐号为 roded", 43, 61, 109, 8, WS_VISIBLE | SS_LEFT, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

BOOL CLoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const AccountSettings account = LoadAccountSettings();
    SetDlgItemText(kUserEdit, account.userName);
    SetDlgItemText(kPassEdit, account.password);
    CheckDlgButton(kSaveCheck, account.savePass ? 1 : 0);
    if (CWnd* pEdit = GetDlgItem(kUserEdit))
        GotoDlgCtrl(pEdit);
    return FALSE; // the focus is set
}

void CLoginDlg::OnOK()
{
    const std::string typed = GetDlgItemText(kUserEdit);
    const std::string password = GetDlgItemText(kPassEdit);
    const LoginResult result = CheckLogin(m_pConnection, typed, password);
    // A refused login keeps the dialog open for another try, with m_strUserName, the account file
    // and the rights text untouched.
    if (result.code != LoginResult::Ok) {
        MessageBox(result.message);
        return;
    }
    const bool save = IsDlgButtonChecked(kSaveCheck) != 0;
    m_strUserName = result.userName;
    SaveAccountSettings(m_strUserName, password, save, result.privilege); // failure: login all the same
    SetPrivilegeText(result.privilege);
    // The base call ends the dialog with IDOK, so it comes last: name and rights are already set
    // when DoModal returns.
    CDialog::OnOK();
}
