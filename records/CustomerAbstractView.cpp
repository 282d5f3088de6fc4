/*
 * Shows one customer as label and value rows and offers buttons to reach that customer. OnCreate
 * builds toolbar and grid and restores the column widths, which OnDestroy saves again. SetCustomer
 * stores the number and fills the grid from CardRows. The mail and home page commands don't read
 * the card: they query the record again through OpenCustomer, so they use the values stored at
 * that moment. All queries go through m_pConnection and m_nCustomerId, which must be set before a
 * command runs.
 */
#include "records/CustomerAbstractView.h"

#include "platform/win/Artwork.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Messages.h"
#include "records/ContactLinks.h"
#include "records/SmsTrace.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/lists/ColumnWidths.h"
#include "shared/ui/ImageButton.h"

namespace {

constexpr const char* kWidthKey = "CCustomerAbstractView";
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLabelBack = 0xB0C4DE;
// Row 0 is the heading, so the ten pairs of CardRows fill rows 1 to 10 and the comment, being
// last, lands in row 10. Adding or removing a pair means changing this number too.
constexpr int kCommentRow = 10;

} // namespace

CCustomerAbstractView::CCustomerAbstractView() = default;

CCustomerAbstractView::~CCustomerAbstractView()
{
    // The window has to go while this class and its members are still alive: OnDestroy reads
    // m_wndGrid to save the widths, and a base class destructor would no longer reach this
    // override.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCustomerAbstractView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
    SetClassBackground(CLR_INVALID);
    return TRUE;
}

int CCustomerAbstractView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    win::RegisterProgramArtwork();
    // The children start with an empty rectangle; the Layout call further down gives them their
    // real size.
    const CRect none(0, 0, 0, 0);

    m_wndToolbar.Create(none, this, 0, WS_CHILD | WS_VISIBLE);
    CLayoutRow* pButtons = m_wndToolbar.AddRow(20, 3);
    const struct
    {
        const char* text;
        UINT id;
    } buttons[]
        = { { "发送短信", ID_SEND_SMS }, { "访问网站", ID_VISIT_HOMEPAGE }, { "发送邮件", ID_SEND_MAIL } };
    for (const auto& b : buttons)
        if (CImageButton* pButton = m_wndToolbar.AddButton(pButtons, b.text, b.id, 80, 3))
            pButton->SetBitmaps(win::IDB_TOOLBAR_IMAGE, kWhite);
    m_wndToolbar.AddRow(5, 3);

    m_wndGrid.Create(none, this, IDC_GRID, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    m_wndGrid.SetColumnCount(2);
    m_wndGrid.SetRowCount(1);
    m_wndGrid.SetFixedRowCount(1);
    m_wndGrid.SetFixedColumnCount(1);
    m_wndGrid.SetFixedBkColor(kLabelBack);
    m_wndGrid.SetEditable(FALSE);
    m_wndGrid.SetListMode(TRUE);
    m_wndGrid.EnableTitleTips(FALSE);
    // A heading row too low to show: the card has no heading.
    m_wndGrid.SetRowHeight(0, 5);
    m_wndGrid.SetColumnWidth(0, 80);
    m_wndGrid.SetColumnWidth(1, 640);

    m_layout.m_pOwner = this;
    m_layout.m_nSpacing = 0;
    m_layout.AddRow(28, 3)->AddItem(&m_wndToolbar, 100, 0);
    m_layout.AddRow(100, 0)->AddItem(&m_wndGrid, 100, 0);
    CRect rc;
    GetClientRect(&rc);
    m_layout.Layout(rc.Width(), rc.Height());

    // Comes after the default widths of 80 and 640, so that saved widths replace them and not the
    // other way round.
    LoadColumnWidths(&m_wndGrid, kWidthKey);
    return 0;
}

void CCustomerAbstractView::OnDestroy()
{
    // Saved before the base class call, while the grid still has its window. The grid has none if
    // OnCreate gave up early.
    if (m_wndGrid.GetSafeHwnd())
        SaveColumnWidths(&m_wndGrid, kWidthKey);
    CWnd::OnDestroy();
}

void CCustomerAbstractView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    m_layout.Layout(cx, cy);
}

BOOL CCustomerAbstractView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    // A double click on the grid ends here with result 1 and does not reach the base class.
    if (pHdr && pHdr->idFrom == IDC_GRID && pHdr->code == NM_DBLCLK) {
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CCustomerAbstractView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == 0 || lParam == 0) {
        switch (LOWORD(wParam)) {
        case ID_SEND_SMS:
            SendSms();
            return TRUE;
        case ID_VISIT_HOMEPAGE:
            VisitHomepage();
            return TRUE;
        case ID_SEND_MAIL:
            SendMail();
            return TRUE;
        // Taken as handled without doing anything, as a single card has no total.
        case ID_TOTAL:
            return TRUE;
        default:
            break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

std::vector<std::pair<std::string, std::string>> CCustomerAbstractView::CardRows(CDbRecordset& rs)
{
    // Returns a copy, because several fields are read within one expression and a record set's
    // text lasts only until the next read.
    auto f = [&rs](const char* name) {
        const char* value = rs.GetFieldString(name);
        return std::string(value ? value : "");
    };
    return {
        { "客户名称", f("CustomerName") + "    编号:" + f("KeyId") },
        { "联系人", f("Contact") + "   注册时间:" + f("RegTime") },
        { "电话", f("Phone") + "   传真:" + f("Fax") + "   手机:" + f("Mobile") },
        { "电子邮件", f("Email") },
        { "网站主页", f("Homepage") },
        { "通讯地址", f("Address") + "    邮政编码:" + f("ZIPCode") },
        { "省份", f("Province") + "    城市:" + f("City") },
        { "客户分类", f("ClassPath") + "    级别:" + f("FDLevel") },
        { "经理人", f("Handler") + "    来源:" + f("FDSource") },
        { "备注", f("Comment") },
    };
}

int CCustomerAbstractView::SetCustomer(int nCustomerId)
{
    // Kept even without a window, so the commands know the customer later; the card itself then
    // needs another call once the window exists.
    m_nCustomerId = nCustomerId;
    if (!m_wndGrid.GetSafeHwnd())
        return 1;
    // Cleared before the query, so a failed or empty read cannot leave the previous customer's
    // data under the new number.
    m_wndGrid.DeleteNonFixedRows();
    CDbRecordset rs(m_pConnection);
    if (OpenCustomer(rs, "*")) {
        for (const auto& [label, value] : CardRows(rs)) {
            int row = m_wndGrid.InsertRow("X");
            m_wndGrid.SetItemText(row, 0, label);
            m_wndGrid.SetItemText(row, 1, value);
        }
        // The comment shows its lines as written, in a tall row.
        m_wndGrid.SetRowHeight(kCommentRow, 200);
        m_wndGrid.SetItemFormat(kCommentRow, 0, DT_LEFT | DT_TOP);
        m_wndGrid.SetItemFormat(kCommentRow, 1, DT_LEFT | DT_TOP);
    }
    m_wndGrid.Invalidate();
    return 1;
}

// The field list goes into the statement as it stands, so callers pass fixed text such as "*" or
// "Homepage", never user input.
bool CCustomerAbstractView::OpenCustomer(CDbRecordset& rs, const char* fields)
{
    std::string sql
        = std::string("select ") + fields + " from CustomerData where keyid=" + std::to_string(m_nCustomerId);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return false;
    }
    return !rs.IsEOF();
}

void CCustomerAbstractView::SendSms()
{
    // Passes no mobile or name, unlike the contact lists, which hand over those of the selected
    // row.
    smstrace::SendToCustomer(this, m_pConnection, m_nCustomerId, nullptr, nullptr);
}

void CCustomerAbstractView::VisitHomepage()
{
    CDbRecordset rs(m_pConnection);
    if (!OpenCustomer(rs, "Homepage"))
        return;
    const char* homepage = rs.GetFieldString("Homepage");
    contactlinks::OpenHomepage(homepage ? homepage : "");
}

void CCustomerAbstractView::SendMail()
{
    CDbRecordset rs(m_pConnection);
    if (!OpenCustomer(rs, "*"))
        return;
    // A record set's text lives until its next read: copy each at once.
    const char* value = rs.GetFieldString("Email");
    const std::string email = value ? value : "";
    // This reuses the pointer, which is why the address was copied first. The name needs no copy,
    // as no further read comes before it is used.
    value = rs.GetFieldString("CustomerName");
    contactlinks::OpenMail(email, value ? value : "");
}
