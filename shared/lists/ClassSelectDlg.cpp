/*
 * Shows a category table as a tree in a modal dialog and returns the chosen item's path and key.
 * OnInitDialog builds the window, hands connection, table and title to the tree control and has it
 * load itself. Each change of selection copies the item's path into the box at the top, and OK or
 * a double click takes the selected item. The results are written only when a real category is
 * selected.
 */
#include "shared/lists/ClassSelectDlg.h"

#include "platform/win/Edit.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Styles.h"
#include "shared/settings/TextHelpers.h"
#include "shared/ui/ImageBitmap.h"

namespace {

constexpr UINT kPathEdit = 6001;
constexpr UINT kTree = 6002;
constexpr int kFixed = 3;
constexpr int kStretch = 0;
constexpr COLORREF kWhite = RGB(255, 255, 255);

} // namespace

CClassSelectDlg::CClassSelectDlg(CWnd* pParent)
    : m_pConnection(nullptr)
    , m_strTitle("分类")
    , m_nKeyId(0)
{
    InitModalIndirect(pParent);
}

CClassSelectDlg::~CClassSelectDlg() = default;

BOOL CClassSelectDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    BuildForm();
    // Without a table the tree stays empty, so OnOK finds no selection and returns.
    if (m_strTable.empty()) {
        MessageBox("表名未定义!");
        return FALSE;
    }
    // White serves both as the picture's background and as the mask colour, so the area around the
    // folder is drawn transparent. The tree gives its items image 0, the one added here; without
    // the file they simply have no picture.
    CImageBitmap picture(kWhite);
    picture.LoadImage((GetAppDir() + "images\\folder.gif").c_str());
    m_ImageList.Create(16, 15, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (!picture.IsEmpty())
        m_ImageList.Add(&picture, kWhite);
    m_Tree.SetImageList(&m_ImageList, TVSIL_NORMAL);
    // BuildTree reads these three members, so they are set before it runs.
    m_Tree.m_pConnection = m_pConnection;
    m_Tree.m_strTable = m_strTable;
    m_Tree.m_strRootText = m_strTitle;
    m_Tree.BuildTree();
    return TRUE;
}

void CClassSelectDlg::BuildForm()
{
    SetWindowText(m_strTitle);
    m_Layout.m_pOwner = this;
    CLayoutRow* row = m_Layout.AddRow(24, kFixed);
    // The box only displays the path, which OnSelChanged writes; it is disabled so that nobody
    // types into it.
    if (CEdit* path = m_Layout.AddEdit(row, kPathEdit, 100, kStretch))
        path->EnableWindow(FALSE);
    m_Layout.AddButton(row, "确定", IDOK, 80, kFixed);
    m_Layout.AddButton(row, "取消", IDCANCEL, 80, kFixed);
    m_Tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT
                      | TVS_SHOWSELALWAYS,
                  CRect(0, 0, 100, 100), this, kTree);
    row = m_Layout.AddRow(100, kStretch);
    row->AddItem(&m_Tree, 100, kStretch);
    UpdateWindow();
    CenterWindow();
    ShowWindow(SW_SHOW);
    CRect rc;
    GetClientRect(&rc);
    m_Layout.Layout(rc.Width(), rc.Height());
}

void CClassSelectDlg::OnOK()
{
    HTREEITEM selected = m_Tree.GetSelectedItem();
    // The root's data is 0, which is no category's key, so it is treated like no selection and the
    // dialog stays open.
    if (!selected || selected == m_Tree.m_hRootItem)
        return;
    // Both results are stored before the base class closes the dialog.
    m_Tree.GetItemPath(selected, m_strPath);
    m_nKeyId = int(m_Tree.GetItemData(selected));
    CTemplateDlg::OnOK();
}

void CClassSelectDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_Layout.Layout(cx, cy);
}

BOOL CClassSelectDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->idFrom == kTree) {
        if (hdr->code == TVN_SELCHANGED) {
            OnSelChanged(hdr, pResult);
            return TRUE;
        }
        if (hdr->code == NM_DBLCLK) {
            OnDblClk(hdr, pResult);
            return TRUE;
        }
    }
    return CTemplateDlg::OnNotify(wParam, lParam, pResult);
}

void CClassSelectDlg::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    std::string path;
    // When the selection is cleared the item is null, the path comes back empty and the box is
    // emptied.
    m_Tree.GetItemPath(nm->itemNew.hItem, path);
    SetDlgItemText(kPathEdit, path);
    *pResult = 0;
}

void CClassSelectDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Takes the selected item through OnOK, so a double click on the root is ignored there as
    // well.
    OnOK();
    *pResult = 0;
}
