/*
 * Builds the dialog's controls in code, fills them from two ini files and lets a CLayout place
 * them. OnInitDialog works in a fixed order: create the controls without a size, enter them in
 * layout rows, set texts and fonts, then lay out once against the current client area. OnSize
 * repeats only the last step, so the rows and the member controls they point to must live as long
 * as the dialog.
 */
#include "shell/AboutDlg.h"

#include "platform/win/Styles.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/TextHelpers.h"

namespace {

constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr UINT kCaptionId = 80;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Turns a null from GetString into an empty string, since a std::string must not be built from
// null; such a value just leaves its line blank.
std::string Read(CIniDocument& doc, const char* section, const char* key)
{
    const char* value = doc.GetString(section, key);
    return value ? value : "";
}

} // namespace

CAboutDlg::CAboutDlg() = default;

CAboutDlg::~CAboutDlg() = default;

BOOL CAboutDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    const CRect none(0, 0, 0, 0);
    // Set before the first AddLabel call, which is given no parent window of its own.
    m_Layout.m_pOwner = this;

    CLayoutRow* row = m_Layout.AddRow(36, kFixed);
    row->AddItem(nullptr, 100, kFixed);
    m_wndProductName.Create("", kChild, none, this, 0);
    row->AddItem(&m_wndProductName, 100, kStretch);

    struct Line
    {
        const char* caption;
        CWnd* value;
    };
    m_wndVersion.Create("", kChild, none, this, 0);
    m_wndPublishDate.Create("", kChild, none, this, 0);
    m_wndHomepage.Create(nullptr, "", kChild, none, this, 0);
    m_wndSupport.Create(nullptr, "", kChild, none, this, 0);
    m_wndSales.Create("", kChild, none, this, 0);
    m_wndCopyright.Create("", kChild, none, this, 0);
    // The order of this list is the order of the rows. Six rows of 24 under the name row of 36 ask
    // for 180 in height, and the items before each value ask for 150 + 80 = 230 in width.
    for (const Line& line : { Line { "版 本 号", &m_wndVersion }, Line { "发布日期", &m_wndPublishDate },
                              Line { "产品主页", &m_wndHomepage }, Line { "技术支持", &m_wndSupport },
                              Line { "销售热线", &m_wndSales }, Line { "版权所有", &m_wndCopyright } }) {
        row = m_Layout.AddRow(24, kFixed);
        row->AddItem(nullptr, 150, kFixed);
        m_Layout.AddLabel(row, line.caption, kCaptionId, 80, kFixed);
        row->AddItem(line.value, 100, kStretch);
    }

    SetWindowText("关于");
    const std::string appDir = GetAppDir();
    CIniDocument product;
    // The two parts are joined without a separator, so GetAppDir has to end in one, and
    // m_strSettingsFile must be set before the dialog opens.
    product.Load(appDir + m_strSettingsFile);
    m_wndProductName.SetWindowText(Read(product, "Register", "ProductName"));
    m_wndProductName.SetFont("隶书", 24, 0x800000, 0);
    const std::string homepage = Read(product, "Register", "Homepage");
    m_wndHomepage.SetWindowText(homepage);
    m_wndHomepage.SetURL(homepage.c_str());
    const std::string support = Read(product, "Register", "Support");
    m_wndSupport.SetWindowText(support);
    m_wndSupport.SetURL(("mailto:" + support).c_str());
    m_wndSales.SetWindowText(Read(product, "Register", "Sales"));
    m_wndSales.SetFont("宋体", 12, 0x008000, 0);
    m_wndCopyright.SetWindowText(Read(product, "Register", "Copyright"));
    m_wndCopyright.SetFont("宋体", 12, 0x008000, 1);

    CIniDocument settings;
    settings.Load(appDir + "settings.ini");
    m_wndVersion.SetWindowText(Read(settings, "Application", "version"));
    m_wndVersion.SetFont("宋体", 16, 0xA00000, 0);
    m_wndPublishDate.SetWindowText(Read(settings, "Application", "publishdate"));
    m_wndPublishDate.SetFont("宋体", 16, 0xA00000, 0);

    CRect rc;
    GetClientRect(&rc);
    m_Layout.Layout(rc.Width(), rc.Height());
    return TRUE;
}

void CAboutDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    // The client area gets its size after the controls are built: the values stretch to it.
    m_Layout.Layout(cx, cy);
}
