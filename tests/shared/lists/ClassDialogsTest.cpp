// The category name dialog and the category chooser, run modally and driven through the
// modal hook: the name typed or kept, the empty name refused, the chooser's path edit
// following the tree, double clicks, OK on the root, and a chooser without a table.
#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "shared/lists/ClassNameDlg.h"
#include "shared/lists/ClassSelectDlg.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <initializer_list>

namespace {

// Sends a real mouse click to the button's widget, so the dialog reacts through its own button
// handling. A missing button ends this helper only; the calling test runs on with the failure
// recorded.
void ClickButton(CWnd& dlg, int id)
{
    CWnd* button = dlg.GetDlgItem(id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button->GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

void SaveShot(CWnd& dlg, const char* name)
{
    // Pictures are written only when the environment variable names a directory; a normal run
    // leaves no files.
    if (const char* dir = std::getenv("BRINDO_SHOTS"))
        dlg.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/" + name);
}

class ClassDialogsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400),
                                     nullptr, 0));
        // ParentId 0 marks a top-level category: A (1) and C (3) sit under the root, and B (2)
        // sits under A. The chooser tests rely on these keys and on this order.
        Exec("insert into CustomerClass (KeyId, ParentId, Name) values (1, 0, 'A'), (2, 1, 'B'), (3, 0, 'C')");
    }
    CWnd m_owner;
};

} // namespace

TEST_F(ClassDialogsTest, NameDialogKeepsRefusesAndTakesNames)
{
    struct Case
    {
        std::string start;
        std::string typed; // "" leaves the edit as it opened
        bool type;
        std::string result;
    };
    // The cases keep a name as it opened, accept three blanks without trimming them, and replace
    // one name by another.
    for (const Case& c : { Case { "旧名", "", false, "旧名" }, Case { "", "   ", true, "   " },
                           Case { "x", "新分类", true, "新分类" } }) {
        CClassNameDlg dlg(&m_owner);
        dlg.m_strName = c.start;
        std::string shown;
        m_hooks->modalDialog = [&](CDialog& d) {
            shown = d.GetDlgItemText(6001);
            if (c.type)
                d.SetDlgItemText(6001, c.typed);
            SaveShot(d, "classname.png");
            ClickButton(d, IDOK);
            // The test expects IDOK although the hook returns IDCANCEL, so the result has to come
            // from the click on OK. Had the click not closed the dialog, the comparison after
            // DoModal would fail.
            return IDCANCEL;
        };
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.start;
        EXPECT_EQ(shown, c.start);
        EXPECT_EQ(dlg.m_strName, c.result);
    }
    EXPECT_TRUE(m_messages.empty());

    CClassNameDlg empty(&m_owner);
    bool stayedOpen = false;
    m_hooks->modalDialog = [&](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "输入分类名称");
        ClickButton(d, IDOK);
        // Taken between the two clicks: after the refused OK the window must still exist and be
        // visible, otherwise the Cancel click would have nothing to act on.
        stayedOpen = d.GetSafeHwnd() && d.IsWindowVisible();
        ClickButton(d, IDCANCEL);
        // A value that neither button gives, so the IDCANCEL expected below can only stem from the
        // Cancel click.
        return IDABORT;
    };
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "名称不能为空");

    // "/" separates the levels of a path: a top-level "A/B" would file its records where
    // the sub-category B of A has them.
    for (const char* typed : { "A/B", "/", "办公/" }) {
        // Each name is checked against the complete message list, so the messages of the name
        // before it have to go first.
        m_messages.clear();
        CClassNameDlg slash(&m_owner);
        stayedOpen = false;
        m_hooks->modalDialog = [&](CDialog& d) {
            d.SetDlgItemText(6001, typed);
            ClickButton(d, IDOK);
            stayedOpen = d.GetSafeHwnd() && d.IsWindowVisible();
            ClickButton(d, IDCANCEL);
            return IDABORT;
        };
        EXPECT_EQ(slash.DoModal(), IDCANCEL) << typed;
        EXPECT_TRUE(stayedOpen) << typed;
        EXPECT_EQ(m_messages, std::vector<std::string> { "名称不能包含 /" }) << typed;
    }
}

TEST_F(ClassDialogsTest, ChooserFollowsTheSelectionAndRefusesTheRoot)
{
    CClassSelectDlg dlg(&m_owner);
    // Connection and table are set before DoModal, because the hook already finds the tree filled.
    dlg.m_pConnection = &m_db;
    dlg.m_strTable = "CustomerClass";
    dlg.m_strTitle = "采购项目";
    std::vector<std::string> paths;
    bool openAfterRootOk = false;
    bool openAfterRootDbl = false;
    m_hooks->modalDialog = [&](CDialog& d) {
        // The hook is handed the base type; the only dialog run here is the chooser, so the cast
        // gives access to its tree.
        auto& self = static_cast<CClassSelectDlg&>(d);
        EXPECT_EQ(self.GetWindowText(), "采购项目");
        CClassTreeCtrl& tree = self.m_Tree;
        HTREEITEM root = tree.GetRootItem();
        EXPECT_EQ(tree.GetItemText(root), "采购项目");
        // The path edit is disabled: the path changes through the tree and cannot be typed.
        EXPECT_FALSE(self.GetDlgItem(6001)->IsWindowEnabled());

        ClickButton(self, IDOK); // nothing selected
        tree.SelectItem(root);
        paths.push_back(self.GetDlgItemText(6001));
        ClickButton(self, IDOK);
        // The root shows the path "/" but is no category, so OK must leave the dialog open. The
        // flag is kept for a check after DoModal.
        openAfterRootOk = self.GetSafeHwnd() && self.IsWindowVisible();

        // A double click on the root does nothing.
        QApplication::processEvents();
        CRect r;
        // TRUE asks for the rectangle of the label alone, so the centre of it lies on the text and
        // not on the expand button.
        tree.GetItemRect(root, &r, TRUE);
        QTest::mouseDClick(tree.GetClientWidget(),
                           Qt::LeftButton, {}, QPoint(r.CenterPoint().x, r.CenterPoint().y));
        openAfterRootDbl = self.GetSafeHwnd() && self.IsWindowVisible();

        HTREEITEM a = tree.GetChildItem(root);
        HTREEITEM b = tree.GetChildItem(a);
        // Selecting an item from code has to refresh the path edit at once, as the path is read on
        // the next line.
        tree.SelectItem(a);
        paths.push_back(self.GetDlgItemText(6001));
        tree.SelectItem(b);
        paths.push_back(self.GetDlgItemText(6001));
        SaveShot(self, "classselect.png");
        // A double click on a category closes with it.
        tree.Expand(a, TVE_EXPAND);
        // B has a rectangle on screen only after A is expanded, and the pending events let that
        // layout happen before the position is asked for.
        QApplication::processEvents();
        tree.GetItemRect(b, &r, TRUE);
        QTest::mouseDClick(tree.GetClientWidget(),
                           Qt::LeftButton, {}, QPoint(r.CenterPoint().x, r.CenterPoint().y));
        // By now the double click has closed the dialog with OK, so this value must not become the
        // result.
        return IDCANCEL;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(openAfterRootOk);
    EXPECT_TRUE(openAfterRootDbl);
    // One entry for each selection made: the root, A, and B below A.
    EXPECT_EQ(paths, (std::vector<std::string> { "/", "/A/", "/A/B/" }));
    EXPECT_EQ(dlg.m_strPath, "/A/B/");
    // The key belongs to B, the item that was double clicked, just as the path does.
    EXPECT_EQ(dlg.m_nKeyId, 2);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ClassDialogsTest, ChooserOkTakesTheSelectedCategory)
{
    CClassSelectDlg dlg(&m_owner);
    dlg.m_pConnection = &m_db;
    dlg.m_strTable = "CustomerClass";
    // The title a chooser has when its caller sets none.
    EXPECT_EQ(dlg.m_strTitle, "分类");
    m_hooks->modalDialog = [&](CDialog& d) {
        auto& self = static_cast<CClassSelectDlg&>(d);
        // The first child of the root is A, and the sibling after it is C; B lies one level deeper
        // and is not met on this way.
        HTREEITEM c = self.m_Tree.GetNextSiblingItem(self.m_Tree.GetChildItem(self.m_Tree.GetRootItem()));
        self.m_Tree.SelectItem(c);
        ClickButton(self, IDOK);
        return IDCANCEL;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPath, "/C/");
    EXPECT_EQ(dlg.m_nKeyId, 3);
}

TEST_F(ClassDialogsTest, ChooserWithoutATableSaysSoAndOnlyCancels)
{
    CClassSelectDlg dlg(&m_owner);
    // The table name is left unset on purpose; the connection alone is not enough to fill the
    // tree.
    dlg.m_pConnection = &m_db;
    bool empty = false;
    m_hooks->modalDialog = [&](CDialog& d) {
        auto& self = static_cast<CClassSelectDlg&>(d);
        // Read inside the hook, while the tree's window still exists, and checked after the dialog
        // has closed.
        empty = self.m_Tree.GetRootItem() == nullptr;
        // OK must not close the dialog, or DoModal would not return IDCANCEL. Opening and this
        // click together may raise one message only.
        ClickButton(self, IDOK);
        ClickButton(self, IDCANCEL);
        return IDABORT;
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(empty);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "表名未定义!");
}

namespace {

// The share of pixels of the button's outer ring (two pixels wide) that differ from those
// of a standard button of the same kind, size and text: 0 when the two look alike.
double RingDifference(CWnd& dlg, UINT id, DWORD referenceType)
{
    // The ASSERT macros need a function without a result, so a missing button is reported with
    // EXPECT and then returns 1, the largest share, which also fails the callers' limit of 0.05.
    CWnd* button = dlg.GetDlgItem(int(id));
    EXPECT_NE(button, nullptr);
    if (!button)
        return 1;
    QWidget* w = button->GetSafeHwnd();
    // The reference gets the same parent, text and size, so that what differs in the pictures
    // comes from the way the button is drawn.
    CButton reference;
    EXPECT_TRUE(reference.Create(button->GetWindowText().c_str(), WS_CHILD | WS_VISIBLE | referenceType,
                                 CRect(0, 0, w->width(), w->height()), &dlg, 7777));
    const QImage a = w->grab().toImage();
    const QImage b = reference.GetSafeHwnd()->grab().toImage();
    int ring = 0, differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Skips the inside, where the text is. For a button of 75 by 23 pixels, x from 2 to 72
            // and y from 2 to 20 are passed over, which leaves 1725 - 1349 = 376 ring pixels; a
            // share below 0.05 then allows at most 18 of them to differ.
            if (x > 1 && y > 1 && x < a.width() - 2 && y < a.height() - 2)
                continue;
            ++ring;
            QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // The three colour differences are added up: 8 in each channel gives 24 and still
            // counts as equal, 9 + 8 + 8 = 25 does not.
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 24)
                ++differ;
        }
    // Removed again so the extra button does not cover the dialog in a later picture or
    // comparison.
    reference.DestroyWindow();
    // An empty picture has no ring; it counts as fully different instead of dividing by zero.
    return ring ? double(differ) / ring : 1;
}

// Every control keeps the dialog's margins off the client area's edges.
void ExpectInsideMargins(CTemplateDlg& dlg, std::initializer_list<UINT> ids)
{
    // The four members are distances from the edges, not corners of a rectangle, which is why
    // right and bottom are subtracted below.
    const CRect margins = dlg.GetContentMargins();
    EXPECT_GE(margins.left, 7);
    QWidget* client = dlg.GetClientWidget();
    const QRect inner = client->rect().adjusted(margins.left, margins.top, -margins.right, -margins.bottom);
    for (UINT id : ids) {
        QWidget* w = dlg.GetDlgItem(int(id))->GetSafeHwnd();
        // A control may sit inside another widget, so its origin is mapped to the client area
        // before the two rectangles are compared.
        QRect r(w->mapTo(client, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inner.contains(r)) << "control " << id;
    }
}

} // namespace

TEST_F(ClassDialogsTest, TheDialogsLookLikeTheResourceDialogs)
{
    CClassNameDlg name(&m_owner);
    m_hooks->modalDialog = [&](CDialog& d) {
        // Takes the captured dialog rather than d, because the margins belong to CTemplateDlg and
        // the hook only passes a CDialog.
        ExpectInsideMargins(name, { 6001, IDOK, IDCANCEL });
        // Grown to hold its form, it stays centred where it was put.
        CRect dialogRect, ownerRect;
        d.GetWindowRect(&dialogRect);
        m_owner.GetWindowRect(&ownerRect);
        EXPECT_GT(dialogRect.Width(), 300);
        // Two pixels of tolerance cover the rounding when a width is odd and has no whole centre.
        EXPECT_LE(std::abs(dialogRect.CenterPoint().x - ownerRect.CenterPoint().x), 2);
        EXPECT_LT(RingDifference(d, IDOK, BS_DEFPUSHBUTTON), 0.05);
        EXPECT_LT(RingDifference(d, IDCANCEL, BS_PUSHBUTTON), 0.05);
        SaveShot(d, "classname-look.png");
        return IDCANCEL;
    };
    // The result does not matter here: the hook looks at the open dialog and ends it without a
    // click.
    name.DoModal();

    CClassSelectDlg chooser(&m_owner);
    chooser.m_pConnection = &m_db;
    chooser.m_strTable = "CustomerClass";
    m_hooks->modalDialog = [&](CDialog& d) {
        ExpectInsideMargins(chooser, { 6001, 6002, IDOK, IDCANCEL });
        EXPECT_LT(RingDifference(d, IDOK, BS_DEFPUSHBUTTON), 0.05);
        EXPECT_LT(RingDifference(d, IDCANCEL, BS_PUSHBUTTON), 0.05);
        SaveShot(d, "classselect-look.png");
        return IDCANCEL;
    };
    chooser.DoModal();
}
