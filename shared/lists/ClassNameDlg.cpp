/*
 * Shows a one-box form for a category name and hands the text back in m_strName. OnInitDialog
 * builds the controls before it fills the box from m_strName; OnOK reads the box back and closes
 * the dialog only when the name can serve as one level of a category path. Captions lends the
 * box's label to error messages raised elsewhere.
 */
#include "shared/lists/ClassNameDlg.h"

#include "platform/win/Styles.h"
#include "shared/db/FieldDefList.h"

namespace {

constexpr UINT kNameEdit = 6001;
constexpr int kFixed = 3;
constexpr int kStretch = 0;

} // namespace

CClassNameDlg::CClassNameDlg(CWnd* pParent)
{
    InitModalIndirect(pParent);
}

CClassNameDlg::~CClassNameDlg() = default;

BOOL CClassNameDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    BuildForm();
    SetDlgItemText(kNameEdit, m_strName);
    return TRUE;
}

const CFieldDefList& CClassNameDlg::Captions()
{
    // One list serves all callers; the count test fills it on the first call only.
    static CFieldDefList captions;
    if (captions.GetCount() == 0)
        captions.Add("Name", kNameCaption, 200);
    return captions;
}

void CClassNameDlg::BuildForm()
{
    SetWindowText("输入分类名称");
    SetSize(300, 200);
    m_Layout.m_pOwner = this;
    CLayoutRow* row = m_Layout.AddRow(24, kFixed);
    m_Layout.AddLabel(row, (std::string(kNameCaption) + ":").c_str(), 0, 80, kFixed);
    m_Layout.AddEdit(row, kNameEdit, 100, kStretch);
    m_Layout.AddRow(60, kFixed);
    row = m_Layout.AddRow(24, kFixed);
    row->AddItem(nullptr, 60, kStretch);
    m_Layout.AddButton(row, "确定", IDOK, 80, kFixed);
    row->AddItem(nullptr, 60, kStretch);
    m_Layout.AddButton(row, "取消", IDCANCEL, 80, kFixed);
    row->AddItem(nullptr, 60, kStretch);
    UpdateWindow();
    CenterWindow();
    ShowWindow(SW_SHOW);
    // The first layout is done by hand with the client size; later ones come through OnSize.
    CRect rc;
    GetClientRect(&rc);
    m_Layout.Layout(rc.Width(), rc.Height());
}

void CClassNameDlg::OnOK()
{
    // m_strName is overwritten before the checks, so its value counts only after the dialog ends
    // with OK.
    m_strName = GetDlgItemText(kNameEdit);
    if (m_strName.empty()) {
        MessageBox("名称不能为空");
        return;
    }
    // "/" separates the levels of the paths records are filed and found by (never a
    // double-byte character's trail byte).
    if (m_strName.find('/') != std::string::npos) {
        MessageBox("名称不能包含 /");
        return;
    }
    CTemplateDlg::OnOK();
}

void CClassNameDlg::OnSize(UINT nType, int cx, int cy)
{
    CTemplateDlg::OnSize(nType, cx, cy);
    m_Layout.Layout(cx, cy);
}
