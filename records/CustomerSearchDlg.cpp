/*
 * Asks for up to six customer criteria, remembers them in an INI file and turns them into SQL
 * conditions. One table ties box ids to keys, so OnInitDialog fills the boxes and OnOK stores them
 * by walking the same list. After IDOK the caller hands m_Params to CustomerSearchConditions,
 * which adds a condition for each criterion that is not empty.
 */
#include "records/CustomerSearchDlg.h"

#include "shared/db/SqlText.h"
#include "shared/settings/TextHelpers.h"

namespace {

struct Criterion
{
    UINT id;
    const char* key;
};

// In tab order after the buttons.
const Criterion kCriteria[] = {
    { 1000, "RegTime" }, { 1001, "Handler" }, { 1025, "CustomerName" },
    { 1010, "Contact" }, { 1126, "Phone" },   { 1021, "City" },
};

} // namespace

void CCustomerSearchDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 251;
    t.cy = 194;
    t.caption = "客户查询";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // The buttons come first: they are first in the tab order.
    t.items = {
        { "Button", IDOK, "确定", 89, 173, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 161, 173, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
        { "Edit", 1000, "", 55, 7, 108, 14, edit, 0 },
        { "Edit", 1001, "", 55, 25, 108, 14, edit, 0 },
        { "Edit", 1025, "", 55, 45, 108, 14, edit, 0 },
        { "Edit", 1010, "", 55, 62, 108, 14, edit, 0 },
        { "Edit", 1126, "", 55, 80, 108, 14, edit, 0 },
        { "Edit", 1021, "", 55, 100, 108, 14, edit, 0 },
        { "Static", IDC_STATIC, "开发时间", 7, 10, 45, 8, WS_VISIBLE, 0 },
        { "Static", IDC_STATIC, "经理人", 7, 28, 45, 8, WS_VISIBLE, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 48, 45, 8, WS_VISIBLE, 0 },
        { "Static", IDC_STATIC, "联系人", 7, 65, 45, 8, WS_VISIBLE, 0 },
        { "Static", IDC_STATIC, "电话/手机", 7, 83, 45, 8, WS_VISIBLE, 0 },
        { "Static", IDC_STATIC, "城市", 7, 103, 45, 8, WS_VISIBLE, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

std::string CCustomerSearchDlg::SettingsPath() { return GetAppDir() + "data\\customer_search.ini"; }

CCustomerSearchDlg::CCustomerSearchDlg()
    : CDialog(IDD, nullptr)
{
    // The initialiser of a static local runs once, so the first dialog constructed registers the
    // template and later ones skip it. It must be registered before DoModal needs IDD.
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CCustomerSearchDlg::~CCustomerSearchDlg() = default;

BOOL CCustomerSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Params.Load(SettingsPath());
    for (const Criterion& c : kCriteria) {
        // A key that is not stored yet, as on the first run, gives null and shows as an empty box.
        const char* value = m_Params.GetString(".", c.key);
        SetDlgItemText(c.id, value ? value : "");
    }
    return TRUE;
}

void CCustomerSearchDlg::OnOK()
{
    // Empty boxes are stored too; otherwise a criterion the user cleared would come back from the
    // file and still narrow the search.
    for (const Criterion& c : kCriteria)
        m_Params.SetString(".", c.key, GetDlgItemText(c.id));
    // The search runs even when the criteria cannot be kept for the next time.
    m_Params.Save(SettingsPath());
    EndDialog(IDOK);
}

std::vector<std::string> CustomerSearchConditions(CIniDocument& criteria)
{
    auto value = [&](const char* key) {
        const char* v = criteria.GetString(".", key);
        return std::string(v ? v : "");
    };
    std::vector<std::string> conditions;
    // The pattern is open at the end only: 2024-05 becomes 2024-05% and matches the times whose
    // text begins that way.
    if (std::string v = value("RegTime"); !v.empty())
        conditions.push_back(" RegTime like " + QuoteSqlText(v + "%"));
    if (std::string v = value("CustomerName"); !v.empty())
        conditions.push_back(" CustomerName like " + QuoteSqlText("%" + v + "%"));
    if (std::string v = value("Contact"); !v.empty())
        conditions.push_back(" Contact like " + QuoteSqlText("%" + v + "%"));
    // The handler has to match as a whole; the other criteria use like and accept a part.
    if (std::string v = value("Handler"); !v.empty())
        conditions.push_back(" Handler = " + QuoteSqlText(v));
    if (std::string v = value("City"); !v.empty())
        conditions.push_back(" City like " + QuoteSqlText(v + "%"));
    if (std::string v = value("Phone"); !v.empty()) {
        // One typed number is looked for in both columns. The parentheses hold the two tests
        // together, since "and" binds tighter than "or" when further conditions are joined to this
        // one.
        std::string pattern = QuoteSqlText("%" + v + "%");
        conditions.push_back(" (Phone like " + pattern + " or Mobile like " + pattern + ") ");
    }
    return conditions;
}
