/*
 * Lets the user pick one customer from a grid filled by a query. Opening the dialog sets up the
 * grid and the query columns and loads the unsearched list; each search rebuilds the conditions
 * and loads again. A double click is turned into the OK command, so both ways of choosing end in
 * OnOK, which copies the key and name out of the grid for the caller.
 */
#include "records/SelectCustomerDlg.h"

#include "platform/win/DialogTemplate.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/SqlText.h"
#include "shared/lists/ColumnWidths.h"
#include "shared/views/ListSql.h"

namespace {
// Loading and saving the column widths must use the same key, or the saved widths would not be
// found again.
constexpr const char* kWidthKey = "CSelectCustomerDlg";
} // namespace

void CSelectCustomerDlg::RegisterTemplate()
{
    win::DialogTemplate t;
    t.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 308;
    t.cy = 298;
    t.caption = "选择客户";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    t.items = {
        { "Edit", IDC_SEARCH_TEXT, "", 4, 3, 96, 17, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0 },
        // The default button: Return in the search text searches.
        { "Button", IDC_SEARCH, "查询", 110, 4, 50, 16, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0 },
        { "Button", IDOK, "确定", 194, 4, 50, 16, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
        { "Button", IDCANCEL, "取消", 252, 4, 50, 16, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CSelectCustomerDlg::CSelectCustomerDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CSelectCustomerDlg::~CSelectCustomerDlg() = default;

BOOL CSelectCustomerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rc;
    GetClientRect(&rc);
    // Leaves the top 32 pixels of the client area to the search box and the buttons.
    rc.top += 32;
    m_wndGrid.Create(rc, this, IDC_GRID, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    m_wndGrid.SetFixedRowCount(1);
    m_wndGrid.SetFixedColumnCount(1);
    m_wndGrid.SetEditable(FALSE);
    m_wndGrid.SetListMode(TRUE);

    m_query.SetTable("CustomerData");
    m_query.AttachGrid(&m_wndGrid);
    // The order of the fields is the order of the grid columns. OnOK reads the key from column 0
    // and the name from column 1, so these two must stay first.
    m_query.AddField("KEYID", "编号");
    m_query.AddField("CustomerName", "客户名称");
    m_query.AddField("Contact", "联系人");
    m_query.AddField("Province", "省份");
    m_query.AddField("City", "城市");
    m_query.SetupColumns();
    m_query.SetOrderBy(" order by lasttime desc ");
    Load("");
    // Applied last, once the columns exist and the first page has been loaded.
    LoadColumnWidths(&m_wndGrid, kWidthKey);
    return TRUE;
}

void CSelectCustomerDlg::Load(const std::string& text)
{
    // The conditions are rebuilt from nothing on each load, so an earlier search text does not
    // linger; the category has to be added again for the same reason.
    m_query.m_arrConditions.clear();
    if (!m_strCategory.empty())
        m_query.AddCondition(" Category=" + QuoteSqlText(m_strCategory));
    // "%" and "_" typed by the user stay wildcards, as they always were.
    if (!text.empty()) {
        std::string pattern = QuoteSqlText("%" + text + "%");
        // The parentheses keep the two alternatives together beside the category condition.
        // Without them a match on the contact could bring in customers of another category. The
        // text "abc" looks for '%abc%' in both columns.
        m_query.AddCondition(" (CustomerName like " + pattern + " or Contact like " + pattern + ")");
    }
    m_query.m_nPage = 0;
    if (m_query.LoadPage(m_pConnection) != 1) {
        // A failed search must not look like its result.
        m_wndGrid.DeleteNonFixedRows();
        m_wndGrid.Invalidate();
        // The statement is built again only for the message, and a null result is shown as empty
        // text.
        const char* sql = m_query.BuildSQL();
        MessageBox(DbErrorMessage(m_query.m_strError, sql ? sql : ""));
    }
}

void CSelectCustomerDlg::Search() { Load(GetDlgItemText(IDC_SEARCH_TEXT)); }

BOOL CSelectCustomerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_SEARCH && HIWORD(wParam) == BN_CLICKED) {
        Search();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CSelectCustomerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    if (pHdr && pHdr->idFrom == IDC_GRID && pHdr->code == NM_DBLCLK) {
        // Posted rather than called directly, so the grid finishes its own double-click handling
        // before the dialog closes.
        PostMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CSelectCustomerDlg::OnOK()
{
    CCellRange range = m_wndGrid.GetSelectedCellRange();
    // With no valid selection the key is 0, and the user is asked to choose while the dialog stays
    // open. When several rows are selected, the topmost one counts.
    int key = range.IsValid() ? listsql::ParseRowKey(m_wndGrid.GetItemText(range.GetMinRow(), 0).c_str()) : 0;
    if (key < 1) {
        MessageBox("请选择客户资料!");
        return;
    }
    m_nCustomerId = key;
    m_strCustomerName = m_wndGrid.GetItemText(range.GetMinRow(), 1);
    // The widths are saved here after a valid choice; leaving by Cancel does not pass through this
    // method.
    SaveColumnWidths(&m_wndGrid, kWidthKey);
    EndDialog(IDOK);
}
