// The layout engine on real controls: placement, the combo box height, spacers, minimum
// sizes, the factory without an owner and what clearing destroys.
#include "shared/ui/ImageButton.h"
#include "shared/ui/LabelCtrl.h"
#include "shared/ui/Layout.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

CRect ChildRect(CWnd* wnd)
{
    CRect rc;
    wnd->GetWindowRect(&rc);
    wnd->GetParent()->ScreenToClient(&rc);
    return rc;
}

} // namespace

TEST(Layout, PlacesRowsAndMembers)
{
    CWnd view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CLayout layout;
    layout.m_pOwner = &view;
    CLayoutRow* row1 = layout.AddRow(24, 2);
    CLabelCtrl* label = layout.AddLabel(row1, "名称", 6001, 60, 3);
    CEdit* edit = layout.AddEdit(row1, 6002, 100, 2);
    CLayoutRow* row2 = layout.AddRow(24, 2);
    row2->AddItem(nullptr, 60, 2);
    CImageButton* ok = layout.AddButton(row2, "确定", 1, 80, 3);
    CComboBox* combo = layout.AddCombo(row2, "甲;乙;丙;", 6003, 80, 1);
    layout.AddRow(10, 0); // stretching gap
    ASSERT_TRUE(label && edit && ok && combo);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);

    layout.Layout(400, 300);
    EXPECT_EQ(ChildRect(label), CRect(2, 2, 62, 26));
    // The edit stretches over the rest of the row: 400 - 60 - 100 - 4 gaps = 236 spare.
    EXPECT_EQ(ChildRect(edit), CRect(64, 2, 64 + 336, 26));
    // A spacer moves the next member by its width and the gap; it stretches here.
    const CRect okRc = ChildRect(ok);
    EXPECT_EQ(okRc.top, 28);
    EXPECT_EQ(okRc.Size(), CSize(80, 24));
    // A combo box keeps the height of its list whatever the row gives it (its window is
    // as high as its field; the height given is that of the open list).
    EXPECT_EQ(combo->GetDroppedHeight(), 200);
    EXPECT_EQ(ChildRect(combo).Width(), 80);

    // Every window the layout receives gets its font; the spacer gets nothing.
    EXPECT_EQ(edit->GetFont(), &layout.GetFont());
    EXPECT_EQ(ok->GetFont(), &layout.GetFont());

    CSize min(-1, -1);
    layout.GetMinSize(&min);
    EXPECT_EQ(min, CSize(60 + 80 + 80 + 3 * 2, 24 + 24 + 10 + 3 * 2));
}

TEST(Layout, CallerComboBoxKeepsTheRowHeightAtAdding)
{
    CWnd view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), &view, 5));
    CLayout layout;
    layout.m_nSpacing = 0;
    CLayoutRow* row = layout.AddRow(22, 0);
    row->m_nSpacing = 0;
    row->AddItem(&combo, 100, 0);
    layout.Layout(300, 200);
    EXPECT_EQ(combo.GetDroppedHeight(), 22);
    EXPECT_EQ(ChildRect(&combo).Width(), 300);
}

TEST(Layout, EmptyRowIsAGap)
{
    CWnd view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd below;
    ASSERT_TRUE(below.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &view, 1));
    CLayout layout;
    layout.m_nSpacing = 0;
    layout.AddRow(5, 2);
    CLayoutRow* row = layout.AddRow(20, 0);
    row->m_nSpacing = 0;
    row->AddItem(&below, 100, 0);
    layout.Layout(300, 200);
    EXPECT_EQ(ChildRect(&below), CRect(0, 5, 300, 200));
}

TEST(Layout, FactoryWithoutOwnerAndEmptyLayouts)
{
    CLayout layout;
    CLayoutRow* row = layout.AddRow(24, 2);
    EXPECT_EQ(layout.AddLabel(row, "x", 1, 60, 3), nullptr);
    EXPECT_EQ(layout.AddEdit(row, 2, 60, 3), nullptr);
    EXPECT_EQ(layout.AddButton(row, "x", 3, 60, 3), nullptr);
    EXPECT_EQ(layout.AddCombo(row, "a;b", 4, 60, 3), nullptr);
    EXPECT_EQ(row->GetCount(), 0);

    CLayout empty;
    CSize size(7, 9);
    empty.GetMinSize(&size);
    EXPECT_EQ(size, CSize(7, 9));
    empty.GetMinSize(nullptr);
    empty.Layout(100, 100);
}

TEST(Layout, ClearDestroysOwnedWindowsOnly)
{
    CWnd view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd kept;
    ASSERT_TRUE(kept.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 5, 50, 50), &view, 7));
    CLayout layout;
    layout.m_pOwner = &view;
    CLayoutRow* row = layout.AddRow(24, 2);
    CEdit* edit = layout.AddEdit(row, 6001, 100, 0);
    QPointer<QWidget> editWidget = edit->GetSafeHwnd();
    row->AddItem(&kept, 40, 3);
    layout.Layout(300, 200);
    const CRect keptRc = ChildRect(&kept);
    layout.Clear();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(layout.GetRowCount(), 0);
    EXPECT_TRUE(editWidget.isNull());
    ASSERT_TRUE(kept.GetSafeHwnd());
    EXPECT_TRUE(kept.IsWindowVisible());
    EXPECT_EQ(ChildRect(&kept), keptRc);
}
