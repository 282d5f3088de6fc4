/*
 * Asks for the criteria of a search in the communication records and turns them into SQL
 * conditions. OnInitDialog fills the boxes from the criteria file of the last search, and OnOK
 * checks the number, copies the boxes into m_Params, saves the file and closes. SearchConditions
 * is static and works on a criteria document alone, so it needs no open dialog but must cope with
 * values that never passed the check in OnOK.
 */
#include "records/TraceSearchDlg.h"

#include "platform/text/Numbers.h"
#include "platform/win/DialogTemplate.h"
#include "shared/db/SqlText.h"
#include "shared/db/TimeText.h"
#include "shared/settings/TextHelpers.h"
#include "shared/views/BoxReaders.h"

namespace {

enum : UINT {
    IDC_HANDLER = 1001,
    IDC_KEYID = 1005,
    IDC_CONTACT = 1010,
    IDC_TIME = 1020,
    IDC_TITLE = 1024,
    IDC_CUSTOMERNAME = 1030,
};

// One file in the program folder, read at each opening and rewritten at each OK, so the last
// criteria come back the next time.
std::string CriteriaFile() { return GetAppDir() + "data\\trace_search.ini"; }

} // namespace

void CTraceSearchDlg::RegisterTemplate()
{
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_VISIBLE;
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 242;
    t.cy = 125;
    t.caption = "查找沟通记录";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    t.items = {
        { "Static", IDC_STATIC, "编号", 7, 10, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "客户名称", 7, 27, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "联系人", 7, 45, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "经理人", 127, 45, 30, 8, label, 0 },
        { "Static", IDC_STATIC, "标题", 7, 65, 45, 8, label, 0 },
        { "Static", IDC_STATIC, "时间", 7, 80, 37, 8, label, 0 },
        { "Edit", IDC_KEYID, "", 55, 7, 158, 14, edit, 0 },
        { "Edit", IDC_CUSTOMERNAME, "", 55, 24, 180, 14, edit, 0 },
        { "Edit", IDC_CONTACT, "", 56, 42, 63, 14, edit, 0 },
        { "Edit", IDC_HANDLER, "", 159, 41, 76, 15, edit, 0 },
        { "Edit", IDC_TITLE, "", 55, 62, 180, 14, edit, 0 },
        { "Edit", IDC_TIME, "", 55, 78, 180, 14, edit, 0 },
        { "Button", IDOK, "确定", 67, 104, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 153, 104, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CTraceSearchDlg::CTraceSearchDlg()
    : CDialog(IDD, nullptr)
{
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CTraceSearchDlg::~CTraceSearchDlg() = default;

BOOL CTraceSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Params.Load(CriteriaFile());
    auto value = [this](const char* key) {
        const char* text = m_Params.GetString(".", key);
        return std::string(text ? text : "");
    };
    // Without a saved time the box starts with the first 7 characters of the current time, the
    // year and month. A search saved with an empty time therefore opens with the current month the
    // next time, not with an empty box.
    std::string month = value("FDTime");
    if (month.empty())
        month = timetext::Now().substr(0, 7);
    SetDlgItemText(IDC_TIME, month);
    SetDlgItemText(IDC_HANDLER, value("Handler"));
    SetDlgItemText(IDC_CUSTOMERNAME, value("CustomerName"));
    SetDlgItemText(IDC_CONTACT, value("Contact"));
    SetDlgItemText(IDC_TITLE, value("Title"));
    SetDlgItemText(IDC_KEYID, value("KeyId"));
    return TRUE;
}

void CTraceSearchDlg::OnOK()
{
    const std::pair<UINT, const char*> boxes[] = {
        { IDC_TIME, "FDTime" },
        { IDC_HANDLER, "Handler" },
        { IDC_CUSTOMERNAME, "CustomerName" },
        { IDC_TITLE, "Title" },
        { IDC_CONTACT, "CONTACT" },
        { IDC_KEYID, "KeyId" },
    };
    // The key is one whole number or nothing, not the leading digits of a text.
    if (int key = 0; !GetDlgItemText(IDC_KEYID).empty() && !ReadWholeNumberBox(*this, IDC_KEYID, "编号", key))
        return;
    for (const auto& [id, key] : boxes)
        m_Params.SetString(".", key, GetDlgItemText(id));
    // The caller's criteria are already in m_Params, so the search itself does not depend on this
    // file being written.
    m_Params.Save(CriteriaFile());
    EndDialog(IDOK);
}

// Returns one condition for each filled criterion, with a leading blank and no "and"; joining them
// is left to the caller. timeField goes into the SQL unquoted, so it must be a column name fixed
// in the code, not null and not text from the user.
std::vector<std::string> CTraceSearchDlg::SearchConditions(CIniDocument& criteria, const char* timeField)
{
    auto value = [&criteria](const char* key) {
        const char* text = criteria.GetString(".", key);
        return std::string(text ? text : "");
    };
    // "%" and "_" typed by the user stay wildcards, as they always were.
    auto contains = [](const char* field, const std::string& text) {
        return std::string(" ") + field + " like " + QuoteSqlText("%" + text + "%");
    };
    std::vector<std::string> conditions;
    // Blanks alone ask for no key, as a blank number box reads; a text that is not one
    // number (an older criteria file's) finds nothing: no key is 0.
    if (std::string v = value("KeyId"); v.find_first_not_of(" \t\r\n\v\f") != std::string::npos) {
        int key = 0;
        // "42" gives KeyId=42 and "42a" gives KeyId=0, which matches no record. Dropping the
        // condition instead would list everything for a mistyped number.
        conditions.push_back(" KeyId=" + std::to_string(text::ReadWholeNumber(v, key) ? key : 0));
    }
    // The wildcard stands only at the end, so the typed text must be the start of the stored time:
    // a year and month finds that month, and a longer text narrows it to a day.
    if (std::string v = value("FDTime"); !v.empty())
        conditions.push_back(std::string(" ") + timeField + " like " + QuoteSqlText(v + "%"));
    // The handler must match whole, unlike the name, contact and title, which match on any part.
    if (std::string v = value("Handler"); !v.empty())
        conditions.push_back(" Handler = " + QuoteSqlText(v));
    if (std::string v = value("CustomerName"); !v.empty())
        conditions.push_back(contains("CustomerName", v));
    if (std::string v = value("Contact"); !v.empty())
        conditions.push_back(contains("Contact", v));
    if (std::string v = value("Title"); !v.empty())
        conditions.push_back(contains("Title", v));
    return conditions;
}
