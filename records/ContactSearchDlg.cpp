#include "records/ContactSearchDlg.h"

#include "platform/win/DataExchange.h"
#include "platform/win/DialogTemplate.h"

namespace {

enum : UINT {
    IDC_CUSTOMERNAME = 1002,
    IDC_ICQ = 1006,
    IDC_NETCODE = 1007,
    IDC_NETCODECLASS = 1009,
    IDC_NAME = 1012,
    IDC_EMAIL = 1125,
    IDC_PHONE = 1126,
};

} // namespace

void CContactSearchDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 184;
    t.cy = 208;
    t.caption = "查询联系人";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    t.items = {
        { "Static", IDC_STATIC, "联系人", 7, 28, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 48, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "电话", 7, 64, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "电子邮件", 7, 82, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "QQ", 7, 98, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "在线沟通方式", 7, 114, 62, 8, label, 0 },
        { "Static", IDC_STATIC, "在线沟通号码", 7, 134, 62, 8, label, 0 },
        { "Edit", IDC_NAME, "", 55, 25, 108, 14, edit, 0 },
        { "Edit", IDC_CUSTOMERNAME, "", 55, 45, 108, 14, edit, 0 },
        { "Edit", IDC_PHONE, "", 55, 61, 108, 14, edit, 0 },
        { "Edit", IDC_EMAIL, "", 55, 79, 108, 14, edit, 0 },
        { "Edit", IDC_ICQ, "", 55, 95, 108, 14, edit, 0 },
        { "ComboBox", IDC_NETCODECLASS, "", 72, 111, 91, 104,
            WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL, 0 },
        { "Edit", IDC_NETCODE, "", 72, 131, 91, 14, edit, 0 },
        { "Button", IDOK, "确定", 26, 187, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 102, 187, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CContactSearchDlg::CContactSearchDlg()
    : CDialog(IDD, nullptr)
{
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CContactSearchDlg::~CContactSearchDlg() = default;

void CContactSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NETCODECLASS, m_cbNetCodeClass);
}

BOOL CContactSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const char* kind : { "", "MSN", "贸易通", "淘宝旺旺" })
        m_cbNetCodeClass.AddString(kind);
    return TRUE;
}

void CContactSearchDlg::OnOK()
{
    const struct
    {
        UINT id;
        const char* key;
    } boxes[] = {
        { IDC_NAME, "Name" },
        { IDC_CUSTOMERNAME, "CustomerName" },
        { IDC_EMAIL, "Email" },
        { IDC_PHONE, "Phone" },
        { IDC_ICQ, "ICQ" },
        { IDC_NETCODECLASS, "NetCodeClass" },
        { IDC_NETCODE, "NetCode" },
    };
    for (const auto& box : boxes)
        m_Params.SetString(".", box.key, GetDlgItemText(box.id));
    EndDialog(IDOK);
}
