/*
 * Shows the send-SMS dialog and drives the gateway library behind it. OnInitDialog fills the boxes
 * from the ini file and from m_strMobile, which the caller must set before DoModal. OnOK loads the
 * library anew, opens a session, sends, closes the session, and only then stores the text in
 * m_strText, saves the account and ends the dialog. A failure up to and including the send leaves
 * the dialog open with the boxes as typed.
 */
#include "records/SendSmsDlg.h"

#include "platform/sys/SecretProtect.h"
#include "platform/text/Gbk.h"
#include "platform/win/Cursor.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Messages.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"
#include "smsapi/SmsApi.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

enum : UINT {
    IDC_MOBILE = 1003,
    IDC_TEXT = 1011,
    IDC_PASSWORD = 1026,
    IDC_USERNAME = 1027,
    IDC_COUNT = 1031,
};

std::string SettingsPath()
{
    // The backslash form is what CIniDocument is handed; a direct system call such as chmod needs
    // it passed through text::NativePath first.
    return GetAppDir() + "data\\smsgate.ini";
}

// The gateway library of the program folder, by absolute path. It is never unloaded
// (RTLD_NODELETE): the handle is let go after each send, the code stays.
class SmsApiModule
{
public:
    SmsApiModule()
    {
        // Only an absolute path reaches dlopen: a name without a slash would be looked up in the
        // system's library search path instead of the program folder. RTLD_NOW makes unresolved
        // symbols fail here rather than in the middle of a send.
        std::string path = text::NativePath(GetAppDir() + SMSAPI_LIBRARY);
        if (!path.empty() && path[0] == '/')
            m_module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!m_module)
            return;
        // dlsym gives null for a symbol the library lacks, so an incomplete library loads but
        // fails IsLoaded.
        open = reinterpret_cast<SmsApiOpenFn>(::dlsym(m_module, SMSAPI_OPEN));
        send = reinterpret_cast<SmsApiSendFn>(::dlsym(m_module, SMSAPI_SEND));
        getError = reinterpret_cast<SmsApiGetErrorFn>(::dlsym(m_module, SMSAPI_GET_ERROR));
        close = reinterpret_cast<SmsApiCloseFn>(::dlsym(m_module, SMSAPI_CLOSE));
    }
    ~SmsApiModule()
    {
        if (m_module)
            ::dlclose(m_module);
    }
    // A copy would hold the same handle and dlclose it a second time.
    SmsApiModule(const SmsApiModule&) = delete;
    SmsApiModule& operator=(const SmsApiModule&) = delete;

    // Tests the four entry points, not the handle, so a library that did not load and one lacking
    // a function read the same. Call none of the pointers unless this is true.
    bool IsLoaded() const { return open && send && getError && close; }

    SmsApiOpenFn open = nullptr;
    SmsApiSendFn send = nullptr;
    SmsApiGetErrorFn getError = nullptr;
    SmsApiCloseFn close = nullptr;

private:
    void* m_module = nullptr;
};

} // namespace

void CSendSmsDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 242;
    t.cy = 203;
    t.caption = "发送短信";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    t.items = {
        { "Static", IDC_STATIC, "短信账号", 7, 6, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "验证密码", 7, 27, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "目标号码", 7, 47, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "短信内容", 7, 67, 45, 8, label, 0 },
        { "Edit", IDC_USERNAME, "", 56, 6, 158, 14, edit, 0 },
        { "Edit", IDC_PASSWORD, "", 55, 24, 158, 14, edit | ES_PASSWORD, 0 },
        { "Edit", IDC_MOBILE, "", 55, 43, 158, 14, edit, 0 },
        { "Static", IDC_COUNT, "字数: 0 / 60", 145, 63, 90, 12, WS_VISIBLE | SS_CENTER, 0 },
        { "Edit", IDC_TEXT, "", 7, 80, 228, 92,
            WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
            0 },
        { "Button", IDOK, "确定", 67, 182, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 153, 182, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CSendSmsDlg::CSendSmsDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
    // The function-local static runs the registration once, at the first construction. The base
    // constructor has already run with only the id by then, so the template has to be there by
    // DoModal, not earlier.
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CSendSmsDlg::~CSendSmsDlg() = default;

BOOL CSendSmsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CIniDocument ini;
    ini.Load(SettingsPath());
    // GetString returns null for a missing entry, hence the checks before each value is used. The
    // pointers are used only while the local ini lives.
    const char* user = ini.GetString(".", "UserName");
    const char* stored = ini.GetString(".", "UserPass");
    const char* server = ini.GetString(".", "ServerURL");
    std::string password;
    // A value that does not decrypt with this user's key is not shown as if it were one.
    if (stored && !sys::UnprotectSecret(stored, password))
        password.clear();
    SetDlgItemText(IDC_USERNAME, user ? user : "");
    SetDlgItemText(IDC_PASSWORD, password);
    m_strServerUrl = server ? server : "";
    SetDlgItemText(IDC_MOBILE, m_strMobile);
    if (m_strServerUrl.empty())
        MessageBox("短信服务器地址未定义\r\ndata\\smsgate.ini[.\\ServerURL]");
    return TRUE;
}

BOOL CSendSmsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_TEXT && HIWORD(wParam) == EN_CHANGE) {
        UpdateCharCount();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Counts UTF-16 units, not bytes: "你好ab" gives 4 / 60, and a character outside the basic plane
// counts as 2.
std::string CSendSmsDlg::CountText(const std::string& message)
{
    // Every UTF-16 unit counts: a long message shows its real length, never 0.
    return "字数: " + std::to_string(text::ToQString(message).size()) + " / 60";
}

void CSendSmsDlg::UpdateCharCount()
{
    SetDlgItemText(IDC_COUNT, CountText(GetDlgItemText(IDC_TEXT)));
}

void CSendSmsDlg::OnOK()
{
    const std::string user = GetDlgItemText(IDC_USERNAME);
    const std::string password = GetDlgItemText(IDC_PASSWORD);
    const std::string mobile = GetDlgItemText(IDC_MOBILE);
    const std::string message = GetDlgItemText(IDC_TEXT);
    if (user.empty()) {
        MessageBox("请输入用户名");
        return;
    }
    CWaitCursor wait;
    SmsApiModule api;
    // 0 stands for both a library that is not usable and a session the gateway did not open; the
    // user gets one message for the two, and no handle needs closing.
    int handle = api.IsLoaded() ? api.open(m_strServerUrl.c_str(), user.c_str(), password.c_str()) : 0;
    if (handle == 0) {
        MessageBox("无法打开短信接口");
        return;
    }
    if (api.send(handle, mobile.c_str(), message.c_str(), 0) < 1) {
        // The error text is fetched and copied before close, because the pointer comes from the
        // library and belongs to the session being ended.
        const char* error = api.getError(handle);
        std::string text = error ? error : "";
        api.close(handle);
        MessageBox(text);
        return;
    }
    api.close(handle);
    MessageBox("短信发送成功");
    // Set before EndDialog, so the caller finds the sent text once DoModal returns IDOK. A failure
    // to save the account is reported by SaveAccount but does not undo the IDOK: the message has
    // gone out.
    m_strText = message;
    SaveAccount(user, password);
    EndDialog(IDOK);
}

void CSendSmsDlg::SaveAccount(const std::string& user, const std::string& password)
{
    CIniDocument ini;
    // The file is read again first, so entries not set here, such as ServerURL, are still in the
    // document when it is saved.
    ini.Load(SettingsPath());
    ini.SetString(".", "UserName", user);
    std::string protectedPassword;
    std::string error;
    // Without the user's key the password is not written at all, never in the clear.
    if (sys::ProtectSecret(password, protectedPassword, &error))
        ini.SetString(".", "UserPass", protectedPassword);
    int saved = ini.Save(SettingsPath(), true);
    // A file that existed before keeps its mode on saving; it holds a secret now.
    if (saved == 1)
        ::chmod(text::NativePath(SettingsPath()).c_str(), 0600);
    if (saved != 1 || !error.empty())
        MessageBox("无法保存短信帐号: data\\smsgate.ini" + (error.empty() ? std::string() : "\r\n" + error));
}
