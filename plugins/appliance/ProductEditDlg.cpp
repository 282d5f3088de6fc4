/*
 * Supplies the product-specific parts of the record dialog. The constructor gives the base class
 * the table, the category table and the column behind each box, and BuildLayout creates the boxes
 * under the same ids. The two must agree, since a box is found only by its id. No record is read
 * or written here.
 */
#include "plugins/appliance/ProductEditDlg.h"

#include "platform/win/Edit.h"
#include "platform/win/Styles.h"

namespace {
constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr UINT kLabelId = 60;
} // namespace

// Key and category boxes are named apart from the list of six columns. A further column needs an
// entry here and a box with its id in BuildLayout.
CProductEditDlg::CProductEditDlg()
    : CCatalogueEditDlg({
        "ProductData",
        "ProductClass",
        IDC_KEYID,
        IDC_CLASSPATH,
        IDC_NAME,
        "产品名称不能为空!",
        {
            { IDC_NAME, "Name", false, "产品名称" },
            { IDC_PROVIDER, "Provider", false, "供应商" },
            { IDC_MODEL, "Model", false, "规格型号" },
            { IDC_PRICE, "Price", true, "价格" },
            { IDC_URL, "URL", false, "网页地址" },
            { IDC_COMMENT, "Comment", false, "备注" },
        },
        false,
        true,
    })
{
}

CProductEditDlg::~CProductEditDlg() = default;

BOOL CProductEditDlg::PreTranslateMessage(MSG* pMsg)
{
    // TRUE marks the key as handled, so the dialog never turns it into IDCANCEL; 取消 still sends
    // that command itself.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return TRUE;
    return CCatalogueEditDlg::PreTranslateMessage(pMsg);
}

void CProductEditDlg::BuildLayout()
{
    SetWindowText("产品资料");
    CLayout& l = m_Layout;
    auto row = [&l] { return l.AddRow(20, kFixed); };
    auto label = [&l](CLayoutRow* r, const char* text) { l.AddLabel(r, text, kLabelId, 80, kFixed); };
    auto gap = [&l](CLayoutRow* r) { l.AddLabel(r, "", 0, 20, kFixed); };

    CLayoutRow* r = row();
    label(r, "编号");
    l.AddEdit(r, IDC_KEYID, 200, kFixed);
    gap(r);
    label(r, "产品分类");
    l.AddEdit(r, IDC_CLASSPATH, 100, kFixed);

    r = row();
    label(r, "产品名称");
    l.AddEdit(r, IDC_NAME, 200, kFixed);
    gap(r);
    label(r, "价格");
    l.AddEdit(r, IDC_PRICE, 100, kFixed);

    r = row();
    label(r, "供应商");
    l.AddEdit(r, IDC_PROVIDER, 200, kFixed);
    gap(r);
    label(r, "规格型号");
    l.AddEdit(r, IDC_MODEL, 100, kFixed);

    r = row();
    label(r, "网页地址");
    l.AddEdit(r, IDC_URL, 300, kFixed);

    label(row(), "备注");
    r = l.AddRow(100, kFixed);
    // ES_WANTRETURN makes Enter start a new line in the comment; without it the key would go to
    // the dialog's default button.
    auto* comment = new CEdit;
    comment->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE
            | ES_AUTOVSCROLL | ES_WANTRETURN,
        CRect(0, 0, 0, 0), this, IDC_COMMENT);
    r->AddOwnedItem(comment, 400, kFixed);

    r = row();
    // Three empty stretching items share the spare width, which spaces the two fixed buttons
    // evenly.
    r->AddItem(nullptr, 20, kStretch);
    l.AddButton(r, "确定", IDOK, 50, kFixed);
    r->AddItem(nullptr, 20, kStretch);
    l.AddButton(r, "取消", IDCANCEL, 50, kFixed);
    r->AddItem(nullptr, 20, kStretch);

    ShowForm(500, 400);
}
