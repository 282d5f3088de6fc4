// A dialog built in code on the template base: its frame, its layout and an OnOK that may
// refuse.
#include "shared/ui/ImageButton.h"
#include "shared/ui/Layout.h"
#include "shared/ui/TemplateDlg.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Hooks.h"
#include "platform/win/SysMetrics.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A name dialog as the category dialogs build theirs.
class NameDlg : public CTemplateDlg
{
public:
    // Builds the rows first, then asks the layout for its minimum size, since that depends on what
    // was added. The dialog is made 40 larger each way and the controls are placed in the client
    // area that results.
    BOOL OnInitDialog() override
    {
        CTemplateDlg::OnInitDialog();
        SetWindowText("分类名称");
        m_layout.m_pOwner = this;
        CLayoutRow* row = m_layout.AddRow(24, 2);
        m_layout.AddLabel(row, "名称", 6000, 60, 3);
        m_pEdit = m_layout.AddEdit(row, 6001, 100, 2);
        m_layout.AddRow(10, 0);
        row = m_layout.AddRow(24, 2);
        // Items without a control, with equal figures at both ends of the row, keep the two
        // buttons between matching gaps.
        row->AddItem(nullptr, 60, 2);
        m_pOk = m_layout.AddButton(row, "确定", IDOK, 80, 3);
        m_layout.AddButton(row, "取消", IDCANCEL, 80, 3);
        row->AddItem(nullptr, 60, 2);
        CSize min;
        m_layout.GetMinSize(&min);
        SetSize(min.cx + 40, min.cy + 40);
        CRect rc;
        GetClientRect(&rc);
        m_layout.Layout(rc.Width(), rc.Height());
        return TRUE;
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        CTemplateDlg::OnSize(type, cx, cy);
        m_layout.Layout(cx, cy);
    }
    // Returning without calling the base is what keeps the dialog open. The text is copied to a
    // member first, so the caller can still read it after DoModal has returned and the edit is
    // gone.
    void OnOK() override
    {
        m_strName = m_pEdit->GetWindowText();
        if (m_strName.empty()) {
            ++m_nRefused;
            return;
        }
        CTemplateDlg::OnOK();
    }
    CLayout m_layout;
    CEdit* m_pEdit = nullptr;
    CImageButton* m_pOk = nullptr;
    std::string m_strName;
    int m_nRefused = 0;
};

} // namespace

TEST(TemplateDlg, TemplateIsAResizableFrameWithoutControls)
{
    CTemplateDlg dlg;
    win::DialogTemplate t;
    // Parses the raw template memory, using its fixed size as the bound, so the checks below see
    // what a dialog would be created from.
    ASSERT_TRUE(win::ParseDialogTemplate(dlg.GetTemplate(), CTemplateDlg::kTemplateSize, t));
    EXPECT_EQ(t.style, 0x90CC0000u);
    EXPECT_EQ(t.exStyle, WS_EX_DLGMODALFRAME);
    // Sizes in a dialog template are dialog units, not pixels.
    EXPECT_EQ(t.cx, 280);
    EXPECT_EQ(t.cy, 160);
    EXPECT_TRUE(t.items.empty());
    EXPECT_TRUE(t.caption.empty());
    EXPECT_FALSE(dlg.SetSize(300, 200)); // no window yet
}

TEST(TemplateDlg, RefusingOkKeepsTheDialogOpen)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    NameDlg dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(&owner));
    win::ScopedHooks hooks;
    bool stayedOpen = false;
    QRgb background = 0;
    int widthBefore = 0;
    int widthAfter = 0;
    // Runs while the dialog is up, after OnInitDialog has set the caption. State such as
    // visibility has to be captured here, because the window is gone once DoModal returns.
    hooks->modalDialog = [&](CDialog& d) {
        auto& self = static_cast<NameDlg&>(d);
        EXPECT_EQ(self.GetWindowText(), "分类名称");
        background = self.GetClientWidget()->grab().toImage().pixel(2, 40);
        // The edit is still empty, so OnOK must refuse once and leave the window visible.
        QTest::mouseClick(self.m_pOk->GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        stayedOpen = self.GetSafeHwnd() && self.GetSafeHwnd()->isVisible() && self.m_nRefused == 1;
        // Growing the dialog stretches the edit.
        CRect rc;
        self.m_pEdit->GetWindowRect(&rc);
        widthBefore = rc.Width();
        // The new size reaches the layout through OnSize, which places the controls again and
        // widens the edit.
        self.SetSize(600, 300);
        self.m_pEdit->GetWindowRect(&rc);
        widthAfter = rc.Width();
        self.m_pEdit->SetWindowText("办公用品");
        QTest::mouseClick(self.m_pOk->GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // The accepted click has already ended the dialog with IDOK. This value must not replace
        // that result, as the check on DoModal shows.
        return IDCANCEL;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dlg.m_strName, "办公用品");
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // COLORREF and QRgb store red and blue in opposite order, so the colour is rebuilt from its
    // components.
    EXPECT_EQ(background, qRgb(GetRValue(face), GetGValue(face), GetBValue(face)));
    EXPECT_GT(widthAfter, widthBefore);
}

TEST(TemplateDlg, BackgroundPictureOrTheButtonFace)
{
    testsupport::TempDir dir;
    // Only 2x2 pixels, while the sampled point is (2, 40). Red there means the picture fills the
    // background beyond its own size.
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(dir.File("back.bmp")), "BMP"));
    ASSERT_TRUE(red.save(QString::fromStdString(dir.File("back.png")), "PNG"));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const QRgb faceRgb = qRgb(GetRValue(face), GetGValue(face), GetBValue(face));
    struct Case { std::string path; QRgb background; };
    // The PNG and the BMP hold the same image, so only the kind of file can explain the different
    // backgrounds.
    const std::vector<Case> cases = {
        {dir.File("missing.bmp"), faceRgb},
        {dir.File("back.png"), faceRgb}, // only bitmap files
        {dir.File("back.bmp"), qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        NameDlg dlg;
        dlg.m_strPicturePath = c.path;
        ASSERT_TRUE(dlg.InitModalIndirect(nullptr));
        win::ScopedHooks hooks;
        QRgb background = 0;
        hooks->modalDialog = [&](CDialog& d) {
            background = d.GetClientWidget()->grab().toImage().pixel(2, 40);
            // No button was clicked in this test, so this value becomes the result of DoModal.
            return IDCANCEL;
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(background, c.background) << c.path;
    }
}
