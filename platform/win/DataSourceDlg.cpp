/*
 * Shows a modal dialog that lets the user choose a database file or a server, and hands the answer
 * to the data layer. InstallDataSourceChooser registers ChooseDataSource as the hook; that
 * function copies the caller's choice into m_choice, runs the dialog and copies it back after
 * IDOK. OnInitDialog fills the controls from m_choice, OnCommand keeps the enabled fields in step
 * with the two radio buttons, and OnOK checks the input before it replaces m_choice.
 */
#include "platform/win/DataSourceDlg.h"

#include "platform/text/Gbk.h"
#include "platform/win/ComboBox.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/FileDialog.h"
#include "platform/win/Styles.h"

#include <iterator>
#include <string>

namespace {

// The comma expression runs the registration during static initialisation, so the template exists
// before a dialog is opened from the running program.
const bool kTemplateRegistered = (CDataSourceDlg::RegisterTemplate(), true);

const UINT kServerFields[] = {CDataSourceDlg::IDC_HOST,     CDataSourceDlg::IDC_PORT,    CDataSourceDlg::IDC_DATABASE,
                              CDataSourceDlg::IDC_USER,     CDataSourceDlg::IDC_PASSWORD, CDataSourceDlg::IDC_SSLMODE,
                              CDataSourceDlg::IDC_SSLROOTCERT};

// The encryption choices in the list's order; the first leaves the key out (the default:
// TLS to a host name or address, none in a socket folder).
const char* const kSslModes[] = {"", "require", "verify-full", "disable"};
// Paired by index with kSslModes: a new mode needs an entry at the same place in both arrays.
const char* const kSslCaptions[] = {"默认（网络上加密）", "require（加密）", "verify-full（加密并验证证书）",
                                    "disable（不加密）"};

// The length and digit checks come before std::stoi, which would throw on other text or on
// overflow. "99999" passes them but fails the range, "0" fails too, and "00080" is accepted as 80.
bool ValidPort(const std::string& port)
{
    if (port.empty())
        return true; // the server's default
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::stoi(port);
    return n >= 1 && n <= 65535;
}

// The caller's choice is overwritten after IDOK alone; cancelling leaves it as it was and returns
// false.
bool ChooseDataSource(db::DataSourceChoice& choice)
{
    CDataSourceDlg dlg;
    dlg.m_choice = choice;
    if (dlg.DoModal() != IDOK)
        return false;
    choice = dlg.m_choice;
    return true;
}

} // namespace

void CDataSourceDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    const DWORD radio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 222;
    t.cy = 212;
    t.caption = "选择数据源";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // WS_GROUP on the first radio button opens a group and on the first label closes it, so the
    // two radio buttons exclude each other. Keep both flags, and that order, when adding controls.
    // The labels share IDC_STATIC and so cannot be addressed one by one.
    t.items = {
        {"Button", IDC_FILE, "数据库文件", 7, 7, 90, 10, radio | WS_GROUP, 0},
        {"Edit", IDC_PATH, "", 19, 20, 150, 14, edit, 0},
        {"Button", IDC_BROWSE, "浏览...", 173, 20, 42, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
        {"Button", IDC_SERVER, "数据库服务器", 7, 42, 90, 10, radio, 0},
        {"Static", IDC_STATIC, "主机", 19, 58, 40, 8, label | WS_GROUP, 0},
        {"Edit", IDC_HOST, "", 62, 55, 153, 14, edit, 0},
        {"Static", IDC_STATIC, "端口", 19, 76, 40, 8, label, 0},
        {"Edit", IDC_PORT, "", 62, 73, 50, 14, edit | ES_NUMBER, 0},
        {"Static", IDC_STATIC, "数据库", 19, 94, 40, 8, label, 0},
        {"Edit", IDC_DATABASE, "", 62, 91, 153, 14, edit, 0},
        {"Static", IDC_STATIC, "用户名", 19, 112, 40, 8, label, 0},
        {"Edit", IDC_USER, "", 62, 109, 153, 14, edit, 0},
        {"Static", IDC_STATIC, "密码", 19, 130, 40, 8, label, 0},
        {"Edit", IDC_PASSWORD, "", 62, 127, 153, 14, edit | ES_PASSWORD, 0},
        {"Static", IDC_STATIC, "加密", 19, 148, 40, 8, label, 0},
        {"ComboBox", IDC_SSLMODE, "", 62, 145, 153, 80, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
        {"Static", IDC_STATIC, "根证书", 19, 166, 40, 8, label, 0},
        {"Edit", IDC_SSLROOTCERT, "", 62, 163, 153, 14, edit, 0},
        {"Button", IDOK, "确定", 108, 191, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0},
        {"Button", IDCANCEL, "取消", 165, 191, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CDataSourceDlg::CDataSourceDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
    (void)kTemplateRegistered;
}

CDataSourceDlg::~CDataSourceDlg() = default;

BOOL CDataSourceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const db::DataSourceChoice& c = m_choice;
    CheckDlgButton(c.server ? IDC_SERVER : IDC_FILE, BST_CHECKED);
    SetDlgItemText(IDC_PATH, c.path);
    SetDlgItemText(IDC_HOST, c.host);
    // An empty port is shown as 5432, so OnOK stores "5432" unless the user clears the field.
    SetDlgItemText(IDC_PORT, c.port.empty() ? "5432" : c.port);
    SetDlgItemText(IDC_DATABASE, c.database);
    SetDlgItemText(IDC_USER, c.user);
    SetDlgItemText(IDC_PASSWORD, c.password);
    SetDlgItemText(IDC_SSLROOTCERT, c.sslRootCert);
    if (auto* modes = static_cast<CComboBox*>(GetDlgItem(IDC_SSLMODE))) {
        // A mode that matches no entry leaves the first one selected. Case is ignored:
        // "VERIFY-FULL" selects index 2.
        int selected = 0;
        for (size_t i = 0; i < std::size(kSslModes); ++i) {
            modes->AddString(kSslCaptions[i]);
            if (text::EqualsNoCase(c.sslMode, kSslModes[i]))
                selected = int(i);
        }
        modes->SetCurSel(selected);
    }
    // Has to follow CheckDlgButton, because it reads the radio button to decide what to enable.
    EnableFields();
    // A server's fields filled in ask for what is missing: most often the password.
    if (c.server)
        if (CWnd* password = GetDlgItem(IDC_PASSWORD))
            password->SetFocus();
    return TRUE;
}

// Enables the server fields or the file fields, never both, from the state of the server button.
void CDataSourceDlg::EnableFields()
{
    const BOOL server = IsDlgButtonChecked(IDC_SERVER) == BST_CHECKED;
    for (UINT id : kServerFields)
        if (CWnd* field = GetDlgItem(id))
            field->EnableWindow(server);
    for (UINT id : {IDC_PATH, IDC_BROWSE})
        if (CWnd* field = GetDlgItem(id))
            field->EnableWindow(!server);
}

BOOL CDataSourceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // The buttons are automatic ones, so the check mark has already moved when BN_CLICKED arrives
    // and EnableFields sees the new state.
    if ((id == IDC_FILE || id == IDC_SERVER) && HIWORD(wParam) == BN_CLICKED) {
        EnableFields();
        return TRUE;
    }
    if (id == IDC_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        CFileDialog dlg(TRUE, ".mdb", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                        "数据库文件 (*.mdb;*.db)|*.mdb;*.db|所有文件 (*.*)|*.*||", this);
        // Cancelling the file dialog keeps the path already typed.
        if (dlg.DoModal() == IDOK && !dlg.GetPathName().empty())
            SetDlgItemText(IDC_PATH, dlg.GetPathName());
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Collects the input in a local choice, so a failed check leaves m_choice untouched. Returning
// without CDialog::OnOK keeps the dialog open for a correction. The fields of the side not chosen
// are not read and stay at their defaults.
void CDataSourceDlg::OnOK()
{
    db::DataSourceChoice choice;
    choice.server = IsDlgButtonChecked(IDC_SERVER) == BST_CHECKED;
    if (!choice.server) {
        choice.path = GetDlgItemText(IDC_PATH);
        if (choice.path.empty()) {
            MessageBox("请选择数据库文件。");
            return;
        }
    } else {
        choice.host = GetDlgItemText(IDC_HOST);
        choice.port = GetDlgItemText(IDC_PORT);
        choice.database = GetDlgItemText(IDC_DATABASE);
        choice.user = GetDlgItemText(IDC_USER);
        choice.password = GetDlgItemText(IDC_PASSWORD);
        const auto* modes = static_cast<CComboBox*>(GetDlgItem(IDC_SSLMODE));
        const int mode = modes ? modes->GetCurSel() : 0;
        // No selection (-1) and the first entry both give an empty mode, and the upper bound
        // guards the array access.
        choice.sslMode = mode > 0 && size_t(mode) < std::size(kSslModes) ? kSslModes[mode] : "";
        choice.sslRootCert = GetDlgItemText(IDC_SSLROOTCERT);
        // Reports one missing field at a time, the host first. User name and password may stay
        // empty.
        const char* missing = choice.host.empty() ? "请输入主机。" : choice.database.empty() ? "请输入数据库。" : nullptr;
        if (missing) {
            MessageBox(missing);
            return;
        }
        if (!ValidPort(choice.port)) {
            MessageBox("端口应是 1 到 65535 之间的数字。");
            return;
        }
    }
    m_choice = choice;
    CDialog::OnOK();
}

namespace win {

void InstallDataSourceChooser()
{
    db::SetChooseDataSourceHook(&ChooseDataSource);
}

} // namespace win
