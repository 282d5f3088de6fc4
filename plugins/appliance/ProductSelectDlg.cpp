/*
 * Finds products by typed conditions and lets the user choose one. OnInitDialog builds the form
 * and loads unfiltered rows; OnSearch turns the filled boxes into conditions and loads again.
 * Selecting a grid row copies it into those same boxes, so the key box is the one link to OnOK,
 * which reads the product from the database by that key and not from the grid. Both queries use
 * m_pConnection, which must be set before the dialog runs.
 */
#include "plugins/appliance/ProductSelectDlg.h"

#include "platform/text/Numbers.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Styles.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/SqlText.h"
#include "shared/lists/ColumnWidths.h"
#include "shared/settings/TextHelpers.h"
#include "shared/ui/ImageBitmap.h"

namespace {
constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr const char* kWidthKey = "CProductSelectDlg";
} // namespace

CProductSelectDlg::CProductSelectDlg() = default;

CProductSelectDlg::~CProductSelectDlg() = default;

BOOL CProductSelectDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    ModifyStyle(0, WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    BuildLayout();
    // The bitmap can be local because the image list copies it, but the list itself is a member,
    // since the grid draws from it later. If the picture can't be loaded, the grid just has no
    // icons.
    CImageBitmap folder(kWhite);
    if (folder.LoadImage((GetAppDir() + "images\\folder.gif").c_str(), kWhite)) {
        m_imgList.Create(16, 15, ILC_COLOR24 | ILC_MASK, 1, 1);
        m_imgList.Add(&folder, kWhite);
        m_wndGrid.SetImageList(&m_imgList);
    }
    m_query.LoadPage(m_pConnection);
    return TRUE;
}

void CProductSelectDlg::BuildLayout()
{
    SetWindowText("选择产品");
    SetSize(600, 480);
    CLayout& l = m_Layout;
    l.m_pOwner = this;
    auto field = [&l](CLayoutRow* r, const char* caption, UINT id) {
        l.AddLabel(r, caption, 0, 60, kFixed);
        l.AddEdit(r, id, 80, kFixed);
    };
    CLayoutRow* r = l.AddRow(24, kFixed);
    field(r, "产品编号", IDC_KEYID);
    field(r, "产品名称", IDC_NAME);
    field(r, "型号", IDC_MODEL);
    r = l.AddRow(24, kFixed);
    field(r, "供应商", IDC_PROVIDER);
    field(r, "分类", IDC_CLASSPATH);
    l.AddButton(r, "查询", IDC_SEARCH, 60, kFixed);
    l.AddButton(r, "选定", IDOK, 80, kFixed);
    l.AddButton(r, "取消", IDCANCEL, 80, kFixed);
    m_wndGrid.Create(CRect(0, 0, 0, 0), this, IDC_GRID, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    l.AddRow(100, kStretch)->AddItem(&m_wndGrid, 100, kStretch);

    UpdateWindow();
    CenterWindow();
    ShowWindow(SW_SHOW);
    // The controls were created with empty rectangles; this first layout gives them their places.
    CRect rc;
    GetClientRect(&rc);
    l.Layout(rc.Width(), rc.Height());

    m_wndGrid.SetFixedRowCount(1);
    m_wndGrid.SetFixedColumnCount(1);
    m_wndGrid.SetEditable(FALSE);
    m_wndGrid.SetListMode(TRUE);
    m_query.SetTable("ProductData");
    m_query.AttachGrid(&m_wndGrid);
    m_query.AddField("KeyId", "编号");
    m_query.AddField("Name", "产品名称");
    m_query.AddField("Provider", "供应商");
    m_query.AddField("Model", "规格型号");
    m_query.AddField("Price", "价格");
    m_query.AddField("ClassPath", "产品分类");
    // The columns come from the fields added above, and saved widths can only be applied once
    // those columns exist.
    m_query.SetupColumns();
    LoadColumnWidths(&m_wndGrid, kWidthKey);
}

void CProductSelectDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_Layout.Layout(cx, cy);
}

BOOL CProductSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A button notification counts only when it is a click; lParam 0 means the command came from
    // no control.
    if (LOWORD(wParam) == IDC_SEARCH && (HIWORD(wParam) == BN_CLICKED || lParam == 0)) {
        OnSearch();
        return TRUE;
    }
    return CTemplateDlg::OnCommand(wParam, lParam);
}

BOOL CProductSelectDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    if (pHdr && pHdr->idFrom == IDC_GRID) {
        if (pHdr->code == GVN_SELCHANGED) {
            FillFromRow();
        } else if (pHdr->code == NM_DBLCLK) {
            // The boxes are filled here too, so the choice does not depend on an earlier selection
            // message. IDOK is posted so that the dialog ends after the grid has finished with the
            // click.
            FillFromRow();
            PostMessage(WM_COMMAND, IDOK, 0);
        }
    }
    return CTemplateDlg::OnNotify(wParam, lParam, pResult);
}

void CProductSelectDlg::FillFromRow()
{
    CCellRange range = m_wndGrid.GetSelectedCellRange();
    // Row 0 holds the captions, so a click there leaves the boxes as they are.
    if (!range.IsValid() || range.GetMinRow() < 1)
        return;
    const int row = range.GetMinRow();
    struct
    {
        const char* field;
        UINT id;
    } const cells[] = {
        { "KeyId", IDC_KEYID },
        { "Name", IDC_NAME },
        { "Provider", IDC_PROVIDER },
        { "Model", IDC_MODEL },
        { "ClassPath", IDC_CLASSPATH },
    };
    for (const auto& cell : cells) {
        const char* text = m_query.GetCellText(row, cell.field);
        SetDlgItemText(cell.id, text ? text : "");
    }
}

// The whole box is the key: "12abc" names no product, not product 12. Anything that is no
// whole number reads as 0, which no product has.
int CProductSelectDlg::TypedKey()
{
    int key = 0;
    return text::ReadWholeNumber(GetDlgItemText(IDC_KEYID), key) ? key : 0;
}

void CProductSelectDlg::OnSearch()
{
    // Conditions are rebuilt from the boxes each time. A key box with "12abc" still adds one,
    // keyid = 0, so the search finds nothing instead of ignoring the box.
    m_query.m_arrConditions.clear();
    if (!GetDlgItemText(IDC_KEYID).empty())
        m_query.AddCondition(" keyid = " + std::to_string(TypedKey()) + " ");
    // Typed % and _ stay wildcards, as users of this search know them.
    struct
    {
        UINT id;
        const char* column;
    } const contains[] = {
        { IDC_NAME, "name" },
        { IDC_PROVIDER, "provider" },
        { IDC_MODEL, "model" },
        { IDC_CLASSPATH, "classpath" },
    };
    // Empty boxes add no condition; "pen" in the name box looks for the pattern %pen%, a match
    // anywhere in the name.
    for (const auto& c : contains) {
        std::string value = GetDlgItemText(c.id);
        if (!value.empty())
            m_query.AddCondition(
                std::string(" ") + c.column + " like " + QuoteSqlText("%" + value + "%") + " ");
    }
    // The page reached in the former result may not exist in the new one.
    m_query.m_nPage = 0;
    m_query.LoadPage(m_pConnection);
}

void CProductSelectDlg::OnOK()
{
    // Kept before anything else: also when the choice then fails.
    SaveColumnWidths(&m_wndGrid, kWidthKey);
    const int key = TypedKey();
    // Without a usable key the dialog stays open and shows no message.
    if (key < 1)
        return;
    const std::string sql = "select * from ProductData where keyid=" + std::to_string(key);
    CDbRecordset rs(m_pConnection);
    if (!rs.Open(sql)) {
        MessageBox(DbErrorMessage(rs.m_strError, sql));
        return;
    }
    if (rs.IsEOF()) {
        MessageBox("无效的产品编号");
        return;
    }
    m_Params.SetInt(".", "KeyId", rs.GetFieldLong("KeyId"));
    for (const char* field : { "Name", "Provider", "Model", "ClassPath" }) {
        const char* value = rs.GetFieldString(field);
        m_Params.SetString(".", field, value ? value : "");
    }
    // Set only once the row has been found, so a failed choice leaves the former value.
    m_nKeyId = key;
    EndDialog(IDOK);
}
