// The layout host and the image button inside a view: clicks and menu commands reach the
// view, the user-interface colour file paints hosts and their buttons.
#include "shared/ui/ImageButton.h"
#include "shared/ui/LabelCtrl.h"
#include "shared/ui/LayoutCtrl.h"
#include "platform/sys/AppPath.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Hooks.h"
#include "platform/win/Menu.h"
#include "platform/win/ResourceRegistry.h"
#include "platform/win/SysMetrics.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives layout hosts with simulated mouse input and compares rendered pixels with colours read
// from uiprofile.ini. A click on a plain button passes through its host to the View, whose
// OnCommand appends a Command that the test then reads. A button with a menu queues the id of the
// chosen item instead, and it arrives once events are processed. ProgramDir points the program
// directory at a temporary folder, and the tests set it up before they create a host.
struct Command
{
    UINT id;
    UINT code;
    bool buttonHadFocus;
};

// A view with a host in its first row, as the list views build it.
class View : public CWnd
{
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // Focus is sampled while the command is being handled, which shows whether the button took
        // it before notifying. With m_pButton left null the result is false.
        const CWnd* focus = GetFocus();
        m_commands.push_back({LOWORD(wParam), HIWORD(wParam), focus && focus == m_pButton});
        return TRUE;
    }
    std::vector<Command> m_commands;
    CWnd* m_pButton = nullptr;
};

class ProgramDir
{
public:
    ProgramDir() { sys::SetProgramDirForTesting(m_dir.Path()); }
    // The destructor body runs before m_dir is destroyed, so the setting is dropped while the
    // folder still exists.
    ~ProgramDir() { sys::SetProgramDirForTesting(""); }
    void WriteProfile(const std::string& text) { testsupport::WriteFileBytes(m_dir.File("uiprofile.ini"), text); }

private:
    testsupport::TempDir m_dir;
};

QRgb Pixel(CWnd& wnd, int x, int y)
{
    return wnd.GetSafeHwnd()->grab().toImage().pixel(x, y);
}

// Focus moves only inside the active window.
void Activate(CWnd& top)
{
    top.GetSafeHwnd()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top.GetSafeHwnd(), 1000));
}

// What the platform delivers for a double click: press, release, double click, release.
void DoubleClick(CWnd& wnd, QPoint at)
{
    QWidget* w = wnd.GetSafeHwnd();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    // This event takes the place of the second press. It is built by hand and needs the position
    // both in the widget and on the screen.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

QRgb Rgb(COLORREF c)
{
    // COLORREF has red in its lowest byte and QRgb in its third. Going through the channels
    // reorders them and sets alpha to 255, as in the opaque pixels it is compared with.
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

TEST(LayoutCtrl, ClickReachesTheViewAfterTheButtonsOwnHandling)
{
    ProgramDir dir;
    View view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    CLayoutCtrl host;
    ASSERT_TRUE(host.Create(CRect(0, 0, 400, 30), &view, 0));
    CLayoutRow* row = host.AddRow(24, 2);
    row->m_nSpacing = 0;
    CImageButton* add = host.AddButton(row, "添加", 32790, 80, 3);
    view.m_pButton = add;
    // Gives the button its 80 by 24 pixels, so that the click at (10, 10) lands inside it.
    host.m_layout.Layout(400, 30);
    Activate(view);

    QTest::mouseClick(add->GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // No events are processed in between, so the command has to arrive during the click itself.
    ASSERT_EQ(view.m_commands.size(), 1u);
    EXPECT_EQ(view.m_commands[0].id, 32790u);
    EXPECT_EQ(view.m_commands[0].code, BN_CLICKED);
    EXPECT_TRUE(view.m_commands[0].buttonHadFocus);

    // A double click acts as two clicks.
    view.m_commands.clear();
    DoubleClick(*add, QPoint(10, 10));
    EXPECT_EQ(view.m_commands.size(), 2u);
}

TEST(LayoutCtrl, DropDownButtonPostsOnlyTheChosenCommand)
{
    ProgramDir dir;
    // The first column is the nesting level: one popup at level 0 holds three items at level 1.
    // The hook below is handed those three, so the button opens the popup and not the level above
    // it.
    win::CResourceRegistry::RegisterMenu(nullptr, 136, [](CMenu& menu) {
        menu.LoadMenuTable({{0, MF_POPUP, 0, "分类"},
                            {1, MF_STRING, 32799, "添加分类"},
                            {1, MF_STRING, 32800, "变更分类名称"},
                            {1, MF_STRING, 32801, "删除分类"}});
    });
    View view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    CLayoutCtrl host;
    ASSERT_TRUE(host.Create(CRect(0, 0, 400, 30), &view, 0));
    CLayoutRow* row = host.AddRow(24, 2);
    CImageButton* button = host.AddButton(row, "分类管理", 32798, 100, 3);
    host.m_layout.Layout(400, 30);
    ASSERT_EQ(button->SetMenu(136, &view, 1, 0, 16, 16, RGB(255, 0, 255), TRUE), 0);
    // An unregistered id gives 1. The menu is set again afterwards, so the rest does not depend on
    // what the failed call left behind.
    EXPECT_EQ(button->SetMenu(999, &view), 1);
    ASSERT_EQ(button->SetMenu(136, &view), 0);

    win::ScopedHooks hooks;
    std::vector<std::string> shown;
    bool pressedWhileOpen = false;
    CPoint at;
    UINT answer = 32801;
    // Stands in for the popup and runs inside the click handling. It returns the chosen id, or 0
    // for a dismissed menu, and reads answer by reference, so the second click below gets the new
    // value.
    hooks->popupMenu = [&](const win::PopupMenuRequest& r) {
        for (UINT i = 0; i < r.menu->GetMenuItemCount(); ++i) {
            std::string text;
            r.menu->GetMenuString(i, text, MF_BYPOSITION);
            shown.push_back(text);
        }
        at = CPoint(r.x, r.y);
        // The button shows pressed while its menu is open.
        const QImage img = button->GetSafeHwnd()->grab().toImage();
        pressedWhileOpen = img.pixel(0, 0) == Rgb(GetSysColor(COLOR_3DSHADOW));
        return answer;
    };
    QTest::mouseClick(button->GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(view.m_commands.empty()); // posted, not sent; and never the click itself
    QApplication::processEvents();
    ASSERT_EQ(view.m_commands.size(), 1u);
    EXPECT_EQ(view.m_commands[0].id, 32801u);
    // BN_CLICKED is 0 as well, so it is the id, 32801 and not the button's 32798, that tells a
    // menu choice from a click.
    EXPECT_EQ(view.m_commands[0].code, 0u);
    EXPECT_EQ(shown, (std::vector<std::string>{"添加分类", "变更分类名称", "删除分类"}));
    EXPECT_TRUE(pressedWhileOpen);
    CRect rc;
    button->GetWindowRect(&rc);
    EXPECT_EQ(at, CPoint(rc.left, rc.bottom));

    // Dismissing the menu posts nothing.
    answer = 0;
    view.m_commands.clear();
    QTest::mouseClick(button->GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_TRUE(view.m_commands.empty());
    win::CResourceRegistry::Unregister(nullptr);
}

TEST(LayoutCtrl, GridColoursFromTheProfile)
{
    ProgramDir dir;
    EXPECT_EQ(ReadUiColor("DataGrid", "BackColor", kDataGridBackColor), RGB(200, 232, 240));
    EXPECT_EQ(ReadUiColor("DataGrid", "FixedColor", kDataGridFixedColor), RGB(135, 196, 224));
    // 65280 is 0xFF00, the green byte at full. In " 12abc" the leading blank is skipped and
    // reading stops at the first letter, which leaves 12. The defaults returned above are not
    // remembered once the file exists.
    dir.WriteProfile("[DataGrid]\r\nBackColor=65280\r\nFixedColor= 12abc\r\n");
    EXPECT_EQ(ReadUiColor("DataGrid", "BackColor", kDataGridBackColor), RGB(0, 255, 0));
    EXPECT_EQ(ReadUiColor("DataGrid", "FixedColor", kDataGridFixedColor), 12u);
}

TEST(LayoutCtrl, ProfileColourPaintsHostAndItsButtons)
{
    struct Case { const char* profile; COLORREF back; };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // An empty value and a missing key both fall back to the button face, but text that does not
    // start with digits counts as 0, which is black.
    const std::vector<Case> cases = {
        {"[LayoutCtrl]\r\nBackColor=255\r\n", RGB(255, 0, 0)},
        {"[LayoutCtrl]\r\nBackColor=\r\n", face},
        {"[LayoutCtrl]\r\nBackColor=red\r\n", 0},
        {"", face},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        dir.WriteProfile(c.profile);
        View view;
        ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
        CLayoutCtrl host;
        ASSERT_TRUE(host.Create(CRect(0, 0, 300, 40), &view, 0));
        CLayoutRow* row = host.AddRow(24, 2);
        CImageButton* button = host.AddButton(row, "", 10, 40, 3);
        CLabelCtrl* label = host.AddLabel(row, "", 11, 40, 3);
        host.m_layout.Layout(300, 40);
        EXPECT_EQ(host.GetBackColor(), c.back) << c.profile;
        EXPECT_EQ(button->GetColor(2), c.back) << c.profile;
        EXPECT_EQ(button->GetColor(4), c.back) << c.profile;
        EXPECT_EQ(button->GetColor(0), face) << c.profile;
        // Two members 40 wide in a row 24 high leave (250, 30) free, so this is the host's own
        // background. Empty captions keep the middle of the button and the label free in the same
        // way.
        EXPECT_EQ(Pixel(host, 250, 30), Rgb(c.back)) << c.profile;
        EXPECT_EQ(Pixel(*button, 20, 12), Rgb(c.back)) << c.profile;
        EXPECT_EQ(Pixel(*label, 20, 12), Rgb(c.back)) << c.profile;

        // A system colour change returns the buttons to the button face.
        button->SendMessage(WM_SYSCOLORCHANGE);
        // In the first case this goes from RGB(255, 0, 0) to the face, so the profile colour does
        // not survive the message.
        EXPECT_EQ(button->GetColor(2), face);
    }
}
