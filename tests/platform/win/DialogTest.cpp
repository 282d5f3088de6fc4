// Dialogs and modal calls: code-built dialogs that refuse OK, Enter and Escape, the close
// box, dialog units, message boxes and their caption, all answered through the hooks.
#include "platform/win/Button.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Dialog.h"
#include "platform/win/Edit.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ProgressCtrl.h"
#include "tests/platform/win/NameDialog.h"

#include "platform/text/Gbk.h"
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using wintest::kTemplate;
using wintest::NameDialog;

// An OK click on an empty name is refused and counted, and a second click with a name ends the
// dialog. The hook runs where the modal loop would, with the window already made.
TEST(Dialog, OkThatRefusesKeepsTheDialogOpen)
{
    win::ScopedHooks hooks;
    bool stillOpenAfterRefusal = false;
    hooks->modalDialog = [&](CDialog& dlg) {
        auto& d = static_cast<NameDialog&>(dlg);
        QTest::mouseClick(d.m_ok.GetSafeHwnd(), Qt::LeftButton);
        // Worked out inside the hook because the window no longer exists once DoModal has
        // returned.
        stillOpenAfterRefusal = d.GetSafeHwnd() && d.IsWindowVisible() && d.m_okTries == 1;
        d.m_edit.SetWindowText("客户");
        QTest::mouseClick(d.m_ok.GetSafeHwnd(), Qt::LeftButton);
        return IDABORT; // not used: the dialog ended itself
    };
    NameDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate)));
    // IDOK and not the hook's IDABORT: once a dialog has ended itself, its own result wins over
    // the value the hook returns.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpenAfterRefusal);
    EXPECT_EQ(dlg.m_okTries, 2);
    EXPECT_EQ(dlg.m_name, "客户");
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr); // the window is gone, the object stays
}

// Runs each way of leaving the dialog from the keyboard or the title bar on a fresh NameDialog,
// and compares what DoModal returns.
TEST(Dialog, EnterEscapeAndCloseBox)
{
    win::ScopedHooks hooks;
    struct Case
    {
        const char* what;
        // Does the user's action on the open dialog; it has to end the dialog by itself.
        std::function<void(NameDialog&)> act;
        int expected;
    };
    std::vector<Case> cases = {
        { "enter in the edit presses the default button",
          [](NameDialog& d) {
              // OK is refused while the edit is empty, so it gets a text first; otherwise Enter
              // would leave the dialog open.
              d.m_edit.SetWindowText("x");
              QTest::keyClick(d.m_edit.GetSafeHwnd(), Qt::Key_Return);
          },
          IDOK },
        { "escape cancels", [](NameDialog& d) { QTest::keyClick(d.m_edit.GetSafeHwnd(), Qt::Key_Escape); }, IDCANCEL },
        { "the close box cancels", [](NameDialog& d) { d.GetSafeHwnd()->close(); }, IDCANCEL },
        { "enter on the focused cancel button presses it",
          [](NameDialog& d) {
              // With a text in place OK would be accepted, so IDCANCEL can only mean that Enter
              // pressed the cancel button and not the default one.
              d.m_edit.SetWindowText("x");
              QTest::keyClick(d.m_cancel.GetSafeHwnd(), Qt::Key_Return);
          },
          IDCANCEL },
    };
    for (const Case& c : cases) {
        hooks->modalDialog = [&](CDialog& dlg) {
            c.act(static_cast<NameDialog&>(dlg));
            // No case expects -5, so an action that fails to close the dialog shows up as a
            // mismatch.
            return -5;
        };
        NameDialog dlg;
        dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate));
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.what;
    }
}

// Enter belongs to a multi-line edit made with ES_WANTRETURN, while Escape still cancels the
// dialog from inside it.
TEST(Dialog, MultiLineEditKeepsEnterButNotEscape)
{
    win::ScopedHooks hooks;
    std::string text;
    hooks->modalDialog = [&](CDialog& dlg) {
        auto& d = static_cast<NameDialog&>(dlg);
        // The dialog's own edit is destroyed and the same member is created again, because the
        // test needs the multi-line styles from the start.
        d.m_edit.DestroyWindow();
        d.m_edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 100, 60), &d, 6001);
        d.m_edit.SetFocus();
        QWidget* w = d.m_edit.GetSafeHwnd();
        QTest::keyClicks(w, "ab");
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClicks(w, "c");
        // Read before Escape, which ends the dialog and takes the edit with it.
        text = d.m_edit.GetWindowText();
        QTest::keyClick(w, Qt::Key_Escape);
        return -1;
    };
    NameDialog dlg;
    dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The line break is read back as a carriage return and a line feed, the Windows form, whatever
    // the widget holds inside.
    EXPECT_EQ(text, "ab\r\nc");
    // Zero tries show that Enter went into the text and did not press the default button as well.
    EXPECT_EQ(dlg.m_okTries, 0);
}

TEST(Dialog, EnterWithEmptyEditIsRefusedByOnOk)
{
    win::ScopedHooks hooks;
    hooks->modalDialog = [](CDialog& dlg) {
        auto& d = static_cast<NameDialog&>(dlg);
        QTest::keyClick(d.m_edit.GetSafeHwnd(), Qt::Key_Return);
        // 77 is returned only when the window is still open. DoModal passes the hook's value on in
        // that case, so 77 at the caller means the refusal held.
        return d.GetSafeHwnd() && d.IsWindowVisible() ? 77 : -1;
    };
    NameDialog dlg;
    dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate));
    EXPECT_EQ(dlg.DoModal(), 77);
    // One try shows that Enter did reach the OK handling and was turned down there, and was not
    // simply lost.
    EXPECT_EQ(dlg.m_okTries, 1);
}

// Dialog units follow the font: a horizontal unit is a quarter of the base width, a vertical one
// an eighth of the base height. The template's 280 by 160 units become 420 by 240 pixels when the
// base is 6 by 12.
TEST(Dialog, TemplateSizeInDialogUnitsOfTheSystemFont)
{
    win::ScopedHooks hooks;
    CSize size;
    hooks->modalDialog = [&](CDialog& dlg) {
        CRect rc;
        dlg.GetClientRect(&rc);
        size = rc.Size();
        return IDCANCEL;
    };
    CDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(kTemplate, nullptr, sizeof(kTemplate)));
    dlg.DoModal();
    CSize base = CDialog::GetDialogBaseUnits(nullptr);
    EXPECT_EQ(base.cy, 12); // "宋体" 9 points: a 12-pixel em
    // The average character width depends on the installed font, so a range is accepted here; the
    // size check below uses the measured value.
    EXPECT_GE(base.cx, 5);
    EXPECT_LE(base.cx, 8);
    EXPECT_EQ(size, CSize(MulDiv(280, base.cx, 4), MulDiv(160, base.cy, 8)));
}

TEST(Dialog, TheTitleBarOffersTheButtonsTheStyleAsksFor)
{
    // Minimise and maximise boxes as the style has them: none on a plain template dialog,
    // maximise on the scrolling forms that ask for it.
    struct Case
    {
        // Style bits added to those the template already has.
        DWORD extra;
        bool minimize, maximize;
    };
    for (const Case& c : { Case { 0, false, false }, Case { WS_MAXIMIZEBOX, false, true },
             Case { WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, true } }) {
        // A copy is changed because kTemplate is shared with the other tests.
        unsigned char tmpl[sizeof kTemplate];
        std::copy(std::begin(kTemplate), std::end(kTemplate), tmpl);
        // The style is the template's first four bytes, lowest byte first. For WS_MAXIMIZEBOX,
        // 0x00010000, the shift by 16 gives 1, so only bit 0 of the third byte is added.
        for (int i = 0; i < 4; ++i)
            tmpl[i] |= static_cast<unsigned char>(c.extra >> (8 * i));
        win::ScopedHooks hooks;
        Qt::WindowFlags flags;
        hooks->modalDialog = [&](CDialog& dlg) {
            // Read while the dialog is open, as the widget is gone after DoModal.
            flags = dlg.GetSafeHwnd()->windowFlags();
            return IDCANCEL;
        };
        CDialog dlg;
        ASSERT_TRUE(dlg.InitModalIndirect(tmpl, nullptr, sizeof(tmpl)));
        dlg.DoModal();
        SCOPED_TRACE(c.extra);
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "the window manager would add its own buttons";
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimize);
        EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximize);
    }
}

// Builds a dialog from a table instead of template bytes, and checks the controls' places in
// pixels and the class name of the combo box.
TEST(Dialog, ResourceDialogTableConvertsUnitsAndMakesControls)
{
    win::ScopedHooks hooks;
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 200;
    t.cy = 100;
    t.caption = "登录";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // Each row gives class, id, text, x, y, width, height, style and extended style, with places
    // and sizes in dialog units.
    t.items = {
        { "Static", IDC_STATIC, "用户名:", 7, 9, 40, 8, WS_VISIBLE, 0 },
        { "Edit", 1000, "", 50, 7, 100, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0 },
        { "ComboBox", 1001, "", 50, 27, 100, 60, WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 0 },
        { "Button", IDOK, "确定", 40, 80, 50, 14, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0 },
    };
    // Registration has to come before DoModal, which finds the template by the number 300 given to
    // the CDialog constructor.
    CDialog::RegisterTemplate(nullptr, 300, t);
    CRect edit, combo;
    std::string cls;
    hooks->modalDialog = [&](CDialog& dlg) {
        // The rectangle arrives in screen coordinates and is moved to the dialog's client area, so
        // that it can be compared with the template's numbers.
        dlg.GetDlgItem(1000)->GetWindowRect(&edit);
        dlg.ScreenToClient(&edit);
        dlg.GetDlgItem(1001)->GetWindowRect(&combo);
        dlg.ScreenToClient(&combo);
        cls = dlg.GetDlgItem(1001)->GetClassName();
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return -1;
    };
    CDialog dlg(300);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CSize base = CDialog::GetDialogBaseUnits(nullptr);
    // The right and bottom edges are x plus width and y plus height: 50 + 100 = 150 and 7 + 14 =
    // 21. With a base width of 6, the left edge is at pixel 75 and the right one at 225.
    EXPECT_EQ(edit, CRect(MulDiv(50, base.cx, 4), MulDiv(7, base.cy, 8), MulDiv(150, base.cx, 4), MulDiv(21, base.cy, 8)));
    EXPECT_EQ(cls, "ComboBox");
    // The combo box keeps its field height; the template's height is its list's.
    EXPECT_LT(combo.Height(), MulDiv(60, base.cy, 8));
}

// The height given to a drop-down combo box is that of its opened list; the closed field keeps a
// height of its own. This holds on creation and again on resizing.
TEST(Dialog, ComboHeightRule)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300), nullptr, 0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), &top, 1));
    CRect rc;
    combo.GetClientRect(&rc);
    int field = combo.GetFieldHeight();
    EXPECT_EQ(rc.Height(), field);
    EXPECT_EQ(combo.GetDroppedHeight(), 200);
    // The width of 120 is taken over, but the height of 24 goes to the list and leaves the field
    // as it was.
    combo.SetWindowPos(nullptr, 5, 5, 120, 24, SWP_NOZORDER);
    combo.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 120, field));
    EXPECT_EQ(combo.GetDroppedHeight(), 24);
}

// Covers a sorted list, whose return values are the places the items were sorted into, and an
// editable box whose text is independent of its items.
TEST(Dialog, ComboItemsSortingAndSelection)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300), nullptr, 0));
    CComboBox sorted;
    ASSERT_TRUE(sorted.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 100, 200), &top, 1));
    EXPECT_EQ(sorted.AddString("beta"), 0);
    // Alpha sorts before beta and so also gets index 0, pushing beta to 1; gamma then lands at 2.
    EXPECT_EQ(sorted.AddString("Alpha"), 0);
    EXPECT_EQ(sorted.AddString("gamma"), 2);
    EXPECT_EQ(sorted.GetCurSel(), CB_ERR); // adding selects nothing
    EXPECT_EQ(sorted.GetLBText(1), "beta");
    // The search ignores case, and -1 starts it at the first item.
    EXPECT_EQ(sorted.FindStringExact(-1, "ALPHA"), 0);
    EXPECT_EQ(sorted.SetCurSel(2), 2);
    EXPECT_EQ(sorted.GetWindowText(), "gamma");
    // An index past the end reports CB_ERR and also clears the selection of gamma made just
    // before.
    EXPECT_EQ(sorted.SetCurSel(9), CB_ERR);
    EXPECT_EQ(sorted.GetCurSel(), CB_ERR);

    // An editable combo's box keeps what it held while items are added: the first item
    // is not chosen for the user.
    CComboBox plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 100, 200), &top, 2));
    plain.AddString("b");
    EXPECT_EQ(plain.GetWindowText(), "");
    EXPECT_EQ(plain.GetCurSel(), CB_ERR);
    plain.SetWindowText("typed");
    // The new item goes in front and moves "b" to index 1, while the typed text stays in the box.
    plain.InsertString(0, "a");
    EXPECT_EQ(plain.GetWindowText(), "typed");
    EXPECT_EQ(plain.GetLBText(0), "a");
    EXPECT_EQ(plain.GetLBText(1), "b");
    plain.SetWindowText("自由文本");
    EXPECT_EQ(plain.GetWindowText(), "自由文本");
}

// Guards against the automatic completion of an editable QComboBox: each typed text begins one of
// the items, with "al" differing in case as well.
TEST(Dialog, AnEditableComboKeepsWhatIsTypedWithoutCompletingIt)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 150, 200), &top, 1));
    combo.AddString("淘宝旺旺");
    combo.AddString("Alpha");
    auto* box = qobject_cast<QComboBox*>(combo.GetSafeHwnd());
    // The line edit exists only on an editable box, and the steps below type into it directly.
    ASSERT_TRUE(box && box->lineEdit());
    top.GetSafeHwnd()->activateWindow();
    // Activation comes from the window system some time after the request, so the test waits for
    // it before setting the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(top.GetSafeHwnd()));
    box->lineEdit()->setFocus();
    for (const char* typed : { "淘", "al", "Alp" }) {
        box->lineEdit()->clear();
        const QString text = text::ToQString(typed);
        // Plain ASCII can be typed key by key; other text has no key of its own and arrives as a
        // committed string.
        if (text.front().unicode() < 0x80) {
            QTest::keyClicks(box->lineEdit(), text);
        } else {
            QInputMethodEvent commit; // as an input method hands over a Chinese character
            commit.setCommitString(text);
            QApplication::sendEvent(box->lineEdit(), &commit);
        }
        EXPECT_EQ(combo.GetWindowText(), typed) << "nothing the user did not type is added";
        EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    }
}

// Collects the requests for three boxes: one from the global function, one from a window without a
// caption, and one with its own caption.
TEST(MessageBoxes, CaptionIsTheApplicationTitleAndAnswersComeFromTheHook)
{
    win::ScopedHooks hooks;
    win::SetAppTitle("客户管理");
    std::vector<win::MessageBoxRequest> seen;
    hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        seen.push_back(r);
        return IDNO;
    };
    EXPECT_EQ(AfxMessageBox("是否继续?", MB_YESNO | MB_ICONQUESTION), IDNO);
    CWnd top;
    top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 10, 10), nullptr, 0);
    EXPECT_EQ(top.MessageBox("权限不足"), IDNO);
    EXPECT_EQ(top.MessageBox("x", "自定义", MB_OK), IDNO);
    // Stops the test here if a box did not reach the hook, because the lines below index the list.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, "客户管理");
    EXPECT_EQ(seen[0].text, "是否继续?");
    EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(seen[1].caption, "客户管理");
    EXPECT_EQ(seen[1].owner, &top);
    EXPECT_EQ(seen[2].caption, "自定义");
}

// With no answer supplied, a box returns its default button at once: the first one, or the second
// with MB_DEFBUTTON2. A box with no type given returns OK.
TEST(MessageBoxes, UnansweredBoxTakesItsDefaultButtonWithoutBlocking)
{
    win::ScopedHooks hooks;
    // Clears the handler explicitly, so that the result does not depend on what ScopedHooks starts
    // with.
    hooks->messageBox = nullptr;
    EXPECT_EQ(AfxMessageBox("a", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("b", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(AfxMessageBox("c"), IDOK);
}

namespace {

// A dialog whose DoDataExchange serves both directions: on opening it binds the progress bar and
// fills the controls from the members, and on OK it copies the controls back into the members.
// Template 301 has to be registered before DoModal.
class WizardDialog : public CDialog
{
public:
    WizardDialog()
        : CDialog(301)
    {
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 1001, m_progress);
        DDX_Text(pDX, 1000, m_strText);
        DDX_Check(pDX, 1002, m_nAuto);
    }
    // Bound to a window only while the dialog is open; its handle is null again after DoModal.
    CProgressCtrl m_progress;
    std::string m_strText = "检测新版本...";
    int m_nAuto = 1;
};

} // namespace

TEST(Dialog, DataExchangeBindsControlsAndMovesValues)
{
    win::ScopedHooks hooks;
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 200;
    t.cy = 80;
    t.items = {
        { "Edit", 1000, "", 5, 5, 190, 14, WS_VISIBLE | WS_BORDER | ES_MULTILINE, 0 },
        { "msctls_progress32", 1001, "", 5, 25, 190, 10, WS_VISIBLE, 0 },
        { "Button", 1002, "自动", 5, 40, 60, 10, WS_VISIBLE | BS_AUTOCHECKBOX, 0 },
        { "Button", IDOK, "确定", 70, 60, 50, 14, WS_VISIBLE | BS_DEFPUSHBUTTON, 0 },
    };
    CDialog::RegisterTemplate(nullptr, 301, t);
    std::string shown;
    // Neither a checked nor a clear state, so a hook that never ran would be noticed.
    int checked = -1;
    hooks->modalDialog = [&](CDialog& dlg) {
        auto& w = static_cast<WizardDialog&>(dlg);
        // Read before anything is changed, so these are the values the exchange brought from the
        // members.
        shown = w.GetDlgItemText(1000);
        checked = int(w.IsDlgButtonChecked(1002));
        w.m_progress.SetRange32(0, 10);
        w.m_progress.SetPos(4);
        w.SetDlgItemText(1000, "完成");
        w.CheckDlgButton(1002, 0);
        // Enter on the check box does not toggle it but presses the default button, which runs the
        // exchange back and ends the dialog with IDOK.
        QTest::keyClick(w.GetDlgItem(1002)->GetSafeHwnd(), Qt::Key_Return);
        return -1;
    };
    WizardDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, "检测新版本...");
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(dlg.m_strText, "完成"); // OnOK saved the controls
    EXPECT_EQ(dlg.m_nAuto, 0);
    EXPECT_EQ(dlg.m_progress.GetSafeHwnd(), nullptr);
}
