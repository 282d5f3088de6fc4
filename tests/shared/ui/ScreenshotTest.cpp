// What a person sees of a list view's frame: a host row of image buttons and a caption
// over a splitter. The picture is saved when BRINDO_SHOTS names a folder.
#include "shared/ui/ImageButton.h"
#include "shared/ui/LabelCtrl.h"
#include "shared/ui/LayoutCtrl.h"
#include "shared/ui/SplitterCtrl.h"
#include "platform/sys/AppPath.h"
#include "platform/win/Bitmap.h"
#include "platform/win/Edit.h"
#include "platform/win/GdiConst.h"
#include "platform/win/SysMetrics.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Assembles a list view's frame from real controls, renders it and checks a few pixels whose place
// follows from the layout. OnCreate builds the rows and panes with empty rectangles, and OnSize
// then gives them their places, so the picture is right only after both have run. The outer layout
// stacks the button bar, the splitter and the status line, while the bar's own members are placed
// by the host inside it.
QImage Icon(QColor colour)
{
    // The white ground matches the colour that OnCreate hands to SetBitmapHandles along with the
    // picture. The painter does not smooth edges by default, so no blended pixels arise around the
    // disc.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(2, 2, 12, 12);
    return img;
}

class View : public CWnd
{
public:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        if (CWnd::OnCreate(cs) == -1)
            return -1;
        m_layout.m_pOwner = this;
        m_layout.m_nSpacing = 0;
        m_host.Create(CRect(0, 0, 0, 0), this, 0);
        CLayoutRow* bar = m_host.AddRow(24, 2);
        bar->m_nSpacing = 0;
        const char* captions[] = {"添加", "修改", "删除", "查找"};
        const QColor colours[] = {Qt::darkGreen, Qt::blue, Qt::red, Qt::darkYellow};
        for (int i = 0; i < 4; ++i) {
            CImageButton* b = m_host.AddButton(bar, captions[i], 32790 + i, 70, 3);
            GdiBitmap bmp{Icon(colours[i]), false};
            b->SetBitmapHandles(&bmp, RGB(255, 255, 255), CImageButton::GreyCopy());
            m_buttons.push_back(b);
        }
        // The spacer takes up the spare width and pushes the caption to the right: 640 - 4 * 70 -
        // 160 leaves it 200 pixels, and the caption starts at 480.
        bar->AddItem(nullptr, 10, 2);
        CLabelCtrl* caption = m_host.AddLabel(bar, "客户分类：全部", 0, 160, 3);
        caption->SetStyle(1);
        CLayoutRow* row = m_layout.AddRow(24, 2);
        row->m_nSpacing = 0;
        row->AddItem(&m_host, 100, 2);
        row = m_layout.AddRow(100, 0);
        row->m_nSpacing = 0;
        // The splitter has to exist before the two edits, which are created as its children.
        m_splitter.Create(this, 1, 2, 0xE900);
        row->AddItem(&m_splitter, 100, 0);
        m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(0, 0, 0, 0), &m_splitter, 1);
        m_tree.SetWindowText("全部客户\r\n  代理商\r\n  终端客户");
        m_grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(0, 0, 0, 0), &m_splitter, 2);
        m_grid.SetWindowText("编号  名称\r\n1     北京办公用品有限公司");
        m_splitter.SetPane(0, &m_tree);
        m_splitter.SetPane(1, &m_grid);
        row = m_layout.AddRow(20, 2);
        row->m_nSpacing = 0;
        m_status = new CLabelCtrl;
        m_status->SetBackColor(9457929);
        m_status->SetTextColor(RGB(255, 255, 255));
        m_status->Create("共 1 条记录", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0);
        // The label comes from new and is handed to the layout as an owned item. The host and the
        // splitter are members of the view and go in through AddItem, which leaves them with the
        // view.
        row->AddOwnedItem(m_status, 100, 2);
        return 0;
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        CWnd::OnSize(type, cx, cy);
        m_layout.Layout(cx, cy);
        // Done after the layout has sized the splitter, and again on each resize, so the left pane
        // goes back to 150 pixels.
        m_splitter.SetPaneSize(0, 150);
    }
    CLayout m_layout;
    CLayoutCtrl m_host;
    CSplitterCtrl m_splitter;
    CEdit m_tree;
    CEdit m_grid;
    CLabelCtrl* m_status = nullptr;
    std::vector<CImageButton*> m_buttons;
};

} // namespace

TEST(Screenshot, ListViewFrame)
{
    testsupport::TempDir dir;
    // The folder is empty, so there is no colour profile and the host keeps the button face
    // expected below. This has to come before the view creates its host.
    sys::SetProgramDirForTesting(dir.Path());
    View view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "客户管理", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 360), nullptr, 0));
    // Sent straight to the second button, so the picture does not depend on where the real pointer
    // is.
    view.m_buttons[1]->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); // one button under the pointer
    const QImage shot = view.GetSafeHwnd()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(640, 360));

    // The bar, the splitter's bar and the status line are where the layout put them.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // With no gaps the rows cover 0 to 24, 24 to 340 and 340 to 360. The three points fall in the
    // caption past its text, on the splitter's bar just right of the 150 pixel pane, and in the
    // status line.
    EXPECT_EQ(shot.pixel(600, 12), qRgb(GetRValue(face), GetGValue(face), GetBValue(face)));
    EXPECT_EQ(shot.pixel(151, 200), qRgb(GetRValue(face), GetGValue(face), GetBValue(face)));
    EXPECT_EQ(shot.pixel(600, 350), qRgb(9, 81, 144));
    if (const char* out = std::getenv("BRINDO_SHOTS"))
        shot.save(QString::fromLocal8Bit(out) + "/listview.png");
    sys::SetProgramDirForTesting("");
}
