// A window with the standard controls, grabbed to a picture when BRINDO_SHOTS names a
// folder, so a person can look at it; always checks that the controls paint.
#include "platform/win/Button.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/ProgressCtrl.h"
#include "platform/win/Static.h"
#include "platform/win/TabCtrl.h"
#include "platform/win/TreeCtrl.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

// Builds one window holding a sample of the common controls, renders it off-screen into an image
// and counts the distinct colours in a grid of its pixels. The controls are given text, a
// selection, a check, a position and an open branch before the grab, so their filled states are
// what gets painted. The colour count decides the result whether or not a picture is saved.
TEST(Screenshot, StandardControls)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "控件", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 420, 260), nullptr, 0));
    CStatic label;
    label.Create("客户名称(&N):", WS_CHILD | WS_VISIBLE, CRect(10, 14, 90, 30), &top);
    CEdit edit;
    edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(95, 10, 260, 32), &top, 1);
    edit.SetWindowText("北京某某贸易有限公司");
    CComboBox combo;
    // A Win32 drop-down's rectangle includes its opened list, so this one reaches down to 240
    // although the check box starts at 72.
    combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(95, 40, 260, 240), &top, 2);
    combo.AddString("代理商");
    combo.AddString("客户");
    combo.SetCurSel(0);
    CButton check;
    check.Create("保存我的密码", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(95, 72, 260, 92), &top, 3);
    check.SetCheck(BST_CHECKED);
    CButton ok;
    ok.Create("确定", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(95, 100, 175, 126), &top, IDOK);
    CProgressCtrl bar;
    bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 136, 260, 152), &top, 4);
    bar.SetPos(60);
    CTreeCtrl tree;
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(270, 10, 410, 150), &top, 5);
    HTREEITEM root = tree.InsertItem("全部分类");
    tree.InsertItem("代理商", root);
    tree.InsertItem("客户", root);
    // Expanded after both children are in, so their rows show in the picture.
    tree.Expand(root, TVE_EXPAND);
    CTabCtrl tab;
    tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 160, 410, 250), &top, 6);
    tab.InsertItem(0, "基本信息");
    tab.InsertItem(1, "联系人");

    QImage shot = top.GetSafeHwnd()->grab().toImage();
    if (const char* dir = std::getenv("BRINDO_SHOTS"))
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/controls.png"));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    // Sampling alternate pixels both ways reads a quarter of them: 210 x 130 points for a 420 x
    // 260 image. A blank window would give very few colours.
    EXPECT_GT(colours.size(), 20u);
}
