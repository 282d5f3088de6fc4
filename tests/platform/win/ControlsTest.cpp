// Standard controls and outward calls: tree and tab notifications, image lists, menus and
// popup tracking, the resource registry and module switch, links, process start, file
// dialogs, the profile store and window scroll bars.
#include "platform/win/Bitmap.h"
#include "platform/win/FileDialog.h"
#include "platform/win/Hooks.h"
#include "platform/win/ImageList.h"
#include "platform/win/Menu.h"
#include "platform/win/ProfileStore.h"
#include "platform/win/ProgressCtrl.h"
#include "platform/win/QtTranslations.h"
#include "platform/win/ResourceRegistry.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/Shell.h"
#include "platform/win/SysMetrics.h"
#include "platform/win/TabCtrl.h"
#include "platform/win/TreeCtrl.h"
#include "platform/win/Wnd.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

// Collects WM_NOTIFY and WM_COMMAND codes that reach it.
class Listener : public CWnd
{
public:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override
    {
        // NMHDR is the first member of the larger notification structures, so the code can be read
        // through it before the real type is known.
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        m_codes.push_back(hdr->code);
        // The wider cast is valid only for this code. Other notifications may carry a bare NMHDR,
        // and reading itemNew from one would run past its end.
        if (hdr->code == TVN_SELCHANGED)
            m_lastNewData = reinterpret_cast<NMTREEVIEW*>(lParam)->itemNew.lParam;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word of wParam is the command ID; the high word holds a notification code and is
        // dropped.
        m_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    // The position is deliberately left alone: the scroll bar tests rely on this to show that the
    // thumb stays where the program put it.
    void OnVScroll(UINT nSBCode, UINT, CScrollBar*) override { m_scrollCodes.push_back(nSBCode); }
    std::vector<UINT> m_codes;
    std::vector<UINT> m_commands;
    std::vector<UINT> m_scrollCodes;
    // No item in the tests carries -1, so this value means that no selection change has arrived
    // yet.
    LPARAM m_lastNewData = -1;
};

class ReflectingTab : public CTabCtrl
{
public:
    // The result decides the route: TRUE ends the notification here, FALSE lets it go on to the
    // parent's OnNotify. The code is recorded first, so m_reflected also holds those that are
    // passed on.
    BOOL OnReflectNotify(NMHDR* hdr, LRESULT*) override
    {
        m_reflected.push_back(hdr->code);
        return hdr->code == TCN_SELCHANGE; // keeps the change to itself, passes SELCHANGING on
    }
    std::vector<UINT> m_reflected;
};

// Two cells of 16 by 15 pixels side by side, with a red dot at (1, 1) of the first and a blue one
// at the same place of the second (17 - 16 = 1). A wrong cut or a swapped order therefore shows in
// one pixel.
QImage Strip()
{
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(Qt::white);
    strip.setPixel(1, 1, qRgb(255, 0, 0));
    strip.setPixel(17, 1, qRgb(0, 0, 255));
    return strip;
}

} // namespace

TEST(Controls, TreeSelectionNotifiesWithItemData)
{
    Listener top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 180, 180),
                            &top, 77));
    EXPECT_EQ(tree.GetClassName(), "SysTreeView32");
    HTREEITEM root = tree.InsertItem("全部分类");
    tree.SetItemData(root, 0);
    HTREEITEM b = tree.InsertItem("代理商", root);
    tree.SetItemData(b, 12);
    // Inserted after the other child but with TVI_FIRST, so it goes in front of it.
    HTREEITEM a = tree.InsertItem("客户", root, TVI_FIRST);
    tree.SetItemData(a, 11);
    // TVI_SORT places the item by its text, and "VIP" comes before both Chinese names. The
    // children now read VIP, 客户, 代理商.
    HTREEITEM sorted = tree.InsertItem("VIP", root, TVI_SORT);
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_EQ(tree.GetChildItem(root), sorted);
    EXPECT_EQ(tree.GetNextSiblingItem(sorted), a);
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetParentItem(b), root);
    EXPECT_EQ(tree.GetItemText(b), "代理商");
    EXPECT_TRUE(top.m_codes.empty()); // building the tree notifies nothing

    EXPECT_TRUE(tree.SelectItem(b));
    EXPECT_EQ(tree.GetSelectedItem(), b);
    // Selecting under a collapsed parent opens the parent first, as the system's tree does.
    EXPECT_EQ(top.m_codes, (std::vector<UINT> { TVN_ITEMEXPANDED, TVN_SELCHANGED }));
    EXPECT_EQ(top.m_lastNewData, 12);

    // Cleared after the expansion, so that the list below holds nothing but what the click causes.
    tree.Expand(root, TVE_EXPAND);
    top.m_codes.clear();
    CRect rc;
    // TRUE asks for the rectangle of the text alone, so its centre lies on the label and not on
    // the expand button or the empty part of the row.
    ASSERT_TRUE(tree.GetItemRect(a, &rc, TRUE));
    EXPECT_EQ(tree.HitTest(rc.CenterPoint()), a);
    // The rectangle is in client coordinates, so the click must go to the client widget and not to
    // the outer one.
    QTest::mouseClick(tree.GetClientWidget(), Qt::LeftButton, {}, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    EXPECT_EQ(top.m_lastNewData, 11);
    // The selection changes before the click is reported, so a click handler already sees the new
    // item.
    EXPECT_EQ(top.m_codes, (std::vector<UINT> { TVN_SELCHANGED, NM_CLICK }));

    EXPECT_TRUE(tree.DeleteItem(b));
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

// Follows a tab change along its route: the control's own OnReflectNotify is asked first, and the
// parent gets what it doesn't keep.
TEST(Controls, TabChoiceIsReflectedFirst)
{
    Listener top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ReflectingTab tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &top, 5));
    tab.InsertItem(TCIF_TEXT | TCIF_PARAM, 0, "基本信息", -1, 1000);
    tab.InsertItem(TCIF_TEXT | TCIF_PARAM, 1, "联系人", -1, 2000);
    EXPECT_EQ(tab.GetItemCount(), 2);
    // The first page becomes the current one without any call to SetCurSel.
    EXPECT_EQ(tab.GetCurSel(), 0);
    TCITEM item {};
    // The mask names the fields that GetItem has to fill; lParam is read below, so TCIF_PARAM is
    // needed.
    item.mask = TCIF_PARAM;
    ASSERT_TRUE(tab.GetItem(1, &item));
    EXPECT_EQ(item.lParam, 2000);
    EXPECT_EQ(tab.GetItemText(1), "联系人");

    tab.SetCurSel(1); // the program's own choice notifies nothing
    EXPECT_TRUE(tab.m_reflected.empty());
    CRect r;
    ASSERT_TRUE(tab.GetItemRect(0, &r));
    // The click goes to the inner QTabBar to take the user's path, since SetCurSel notifies
    // nothing.
    auto* bar = tab.GetSafeHwnd()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_EQ(tab.m_reflected, (std::vector<UINT> { TCN_SELCHANGING, TCN_SELCHANGE }));
    // TCN_SELCHANGE is absent because ReflectingTab returned TRUE for it.
    EXPECT_EQ(top.m_codes, std::vector<UINT> { TCN_SELCHANGING });
    CRect page(0, 0, 300, 200);
    // FALSE turns the control's outer rectangle into the area left for a page, so the top edge
    // moves down below the row of tabs.
    tab.AdjustRect(FALSE, &page);
    EXPECT_GT(page.top, 20);
}

TEST(Controls, ProgressRangeAndSteps)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 50), nullptr, 0));
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &top, 12));
    bar.SetRange32(0, 50);
    bar.SetStep(20);
    // SetPos and StepIt return the position before the call: 0 here, then 10, while the bar moves
    // on to 10 + 20 = 30.
    EXPECT_EQ(bar.SetPos(10), 0);
    EXPECT_EQ(bar.StepIt(), 10);
    EXPECT_EQ(bar.GetPos(), 30);
    // A position beyond the range is limited to its upper end of 50, not refused.
    bar.SetPos(99);
    EXPECT_EQ(bar.GetPos(), 50);
}

// The same bitmap ID is registered for the main program (null) and for "Plugin" with different
// pictures, so one pixel tells which module a load came from.
TEST(Resources, BitmapsMenusAndModuleSwitch)
{
    win::CResourceRegistry::RegisterBitmap(nullptr, 139, [] { return Strip(); });
    win::CResourceRegistry::RegisterBitmap("Plugin", 139, [] {
        QImage i(16, 15, QImage::Format_RGB32);
        i.fill(Qt::black);
        return i;
    });
    // The first number of each row is its depth: the four rows with 1 become the entries of the
    // popup opened by the row with 0.
    win::CResourceRegistry::RegisterMenu(nullptr, 136, [](CMenu& m) {
        m.LoadMenuTable({ { 0, MF_POPUP, 0, "分类" },
                          { 1, MF_STRING, 32799, "添加分类" },
                          { 1, MF_STRING, 32800, "变更分类名称" },
                          { 1, MF_SEPARATOR, 0, nullptr },
                          { 1, MF_STRING, 32801, "删除分类" } });
    });

    CImageList images;
    ASSERT_TRUE(images.Create(139, 16, 1, RGB(255, 255, 255)));
    // The strip is 32 pixels wide and each image 16, which makes two.
    EXPECT_EQ(images.GetImageCount(), 2);
    EXPECT_EQ(images.GetImage(0).pixel(0, 0), 0u); // white is the mask colour
    EXPECT_EQ(images.GetImage(0).pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(images.GetImage(1).pixel(1, 1), qRgb(0, 0, 255));
    {
        // The switch lasts as long as this object. The closing brace ends it, and the null handle
        // checked after the block shows that the main program is current again.
        win::CModuleStateSwitch state("Plugin");
        CBitmap own;
        ASSERT_TRUE(own.LoadBitmap(139));
        // Black is the plug-in's picture; the main program's strip is white at this pixel.
        EXPECT_EQ(own.GetImage()->pixel(0, 0), qRgb(0, 0, 0));
        CMenu fallback; // not in the plug-in: found in the main program
        EXPECT_TRUE(fallback.LoadMenu(136));
    }
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    CBitmap main;
    ASSERT_TRUE(main.LoadBitmap(139));
    EXPECT_EQ(main.GetBitmapDimension(), CSize(32, 15));
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(4242));

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(136));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 4u);
    // The separator counts as an entry, takes position 2 and has the ID 0.
    EXPECT_EQ(popup->GetMenuItemID(2), 0u);
    std::string text;
    // MF_BYCOMMAND makes 32801 a command ID; by position there would be no such entry.
    popup->GetMenuString(32801, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "删除分类");
}

TEST(Resources, PopupMenuReturnsOrPostsTheChosenCommand)
{
    win::ScopedHooks hooks;
    Listener owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 50), nullptr, 0));
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 32801, "删除分类");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 32802, "其他");
    std::vector<win::PopupMenuRequest> seen;
    // The hook captures this variable by reference, so a later assignment changes what the next
    // menu call answers.
    UINT answer = 32801;
    // Stands in for the real popup, which would wait for a user. Requests are copied into seen so
    // that they can be checked after the calls.
    hooks->popupMenu = [&](const win::PopupMenuRequest& r) {
        seen.push_back(r);
        return answer;
    };
    // With TPM_RETURNCMD the choice is the return value, and the owner gets no command.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, 10, 20, &owner), 32801);
    EXPECT_TRUE(owner.m_commands.empty());
    menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 20, &owner);
    EXPECT_TRUE(owner.m_commands.empty()); // posted, not sent
    // Delivers the posted command. Without this call the owner's list would stay empty.
    QApplication::processEvents();
    EXPECT_EQ(owner.m_commands, std::vector<UINT> { 32801 });
    answer = 0; // dismissed
    menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 20, &owner);
    QApplication::processEvents();
    // Still the one command from before: a dismissed menu answers 0, and nothing is posted for it.
    EXPECT_EQ(owner.m_commands.size(), 1u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].x, 10);
    EXPECT_EQ(seen[0].menu, &menu);
    EXPECT_EQ(menu.GetMenuState(32802, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

TEST(Shell, OnlyWebAndMailLinksOpen)
{
    win::ScopedHooks hooks;
    std::vector<std::string> opened;
    // Records the link instead of starting a browser, so the list shows exactly which links got
    // past the check.
    hooks->openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    struct Case
    {
        const char* url;
        bool opens;
    } cases[] = {
        { "http://www.example.com/", true },     { "HTTPS://example.com/a?b=1", true },
        { "mailto:support@example.com", true },  { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },        { "http://a.com/ x", false },
        { "http://a.com/\nHost: b", false },     { "", false },
        { "/usr/bin/xterm", false },             { "mailto:", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::OpenUrl(c.url), c.opens) << c.url;
    // The three accepted links are the http one, the one with the scheme in capitals and the mail
    // address; the refused ones didn't reach the hook. The count must come before the next calls,
    // which add to the list.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(ShellExecuteOpenUrl("ftp://x"), SE_ERR_ACCESSDENIED);
    // As with the system's ShellExecute, a result above 32 means success and smaller values are
    // error codes.
    EXPECT_GT(ShellExecuteOpenUrl("http://x.org"), 32);
    hooks->openUrl = [](const std::string&) { return false; };
    // A permitted link that fails to open gives a different code from a link refused for its
    // scheme.
    EXPECT_EQ(ShellExecuteOpenUrl("http://x.org"), SE_ERR_NOASSOC);
}

TEST(Shell, ProgramsStartByAbsolutePathWithArguments)
{
    win::ScopedHooks hooks;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    hooks->startProcess = [&](const std::string& p, const std::vector<std::string>& a) {
        started.emplace_back(p, a);
        return true;
    };
    EXPECT_TRUE(win::StartProcess("/opt/brindo/updater", { "auto" }));
    // A bare name would depend on a search path or the current folder, so it is refused before the
    // hook is called; the count of 1 below confirms this.
    EXPECT_FALSE(win::StartProcess("updater", { "auto" }));
    EXPECT_FALSE(win::StartProcess("", {}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].second, std::vector<std::string> { "auto" });
}

TEST(Shell, FileDialogAnswersAndFilters)
{
    win::ScopedHooks hooks;
    win::FileDialogRequest seen {};
    hooks->fileDialog = [&](const win::FileDialogRequest& r) -> std::optional<std::string> {
        // Copied because the request is passed by reference and is checked after DoModal has
        // returned.
        seen = r;
        return std::string("/tmp/备份.bak");
    };
    // FALSE asks for a save dialog. The filter text is pairs of label and pattern separated by
    // '|', with "||" at its end.
    CFileDialog save(FALSE, ".bak", "", 0, "数据备份文件 (*.bak)|*.bak|所有文件 (*.*)|*.*||");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.defaultExt, ".bak");
    EXPECT_EQ(save.GetPathName(), "/tmp/备份.bak");
    EXPECT_EQ(save.GetFileName(), "备份.bak");
    // The extension comes without its dot, although the default extension was given with one.
    EXPECT_EQ(save.GetFileExt(), "bak");
    // An empty optional means that the user cancelled: DoModal gives IDCANCEL and the path stays
    // empty.
    hooks->fileDialog = [](const win::FileDialogRequest&) { return std::optional<std::string>(); };
    CFileDialog open(TRUE, ".csv");
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_EQ(open.GetPathName(), "");
    // Each pair becomes "label (pattern)" and the pairs are joined by ";;". A label that already
    // names its pattern therefore shows it twice in this form; the next test checks that the
    // dialog shows it once.
    EXPECT_EQ(QString::fromStdString(CFileDialog::ToQtFilters("CSV文本文件 (*.csv)|*.csv|所有文件 (*.*)|*.*||")),
              QStringLiteral("CSV文本文件 (*.csv) (*.csv);;所有文件 (*.*) (*.*)"));
}

TEST(Shell, QtFileDialogSpeaksChineseAndNamesEachFilterOnce)
{
    // The translator is installed for the whole application, not for one dialog, which is why the
    // test deletes it at the end.
    ASSERT_TRUE(win::InstallQtTranslations());
    struct Case
    {
        BOOL open;
        const char* filter;
        QString title;
        QStringList filters;
    } cases[] = {
        { FALSE, "数据备份文件 (*.bak)|*.bak|所有文件 (*.*)|*.*||", QStringLiteral("另存为"),
          { QStringLiteral("数据备份文件 (*.bak)"), QStringLiteral("所有文件 (*.*)") } },
        { TRUE, "CSV文本文件 (*.csv)|*.csv||", QStringLiteral("打开"), { QStringLiteral("CSV文本文件 (*.csv)") } },
    };
    for (const Case& c : cases) {
        CFileDialog file(c.open, ".bak", "brindo.bak", OFN_OVERWRITEPROMPT, c.filter);
        // The caller owns the returned dialog; the unique_ptr deletes it at the end of each round.
        std::unique_ptr<QFileDialog> dialog(file.CreateQtDialog());
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->windowTitle(), c.title);
        // The object name belongs to Qt's own file dialog. A native dialog has no such child, and
        // the check below would fail.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        EXPECT_EQ(shown, c.filters);
        QStringList buttons;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            buttons << b->text();
        EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(u'|').toStdString();
        // When the variable is set, pictures of both dialogs are saved into that folder for a look
        // by eye. The result of the save is not checked.
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            dialog->grab().save(QString::fromLocal8Bit(dir) + (c.open ? "/file-open.png" : "/file-save.png"));
    }
    // The other tests of this program see Qt's own texts again.
    delete QCoreApplication::instance()->findChild<QTranslator*>();
}

TEST(Profile, IniUnderTheUsersConfigFolder)
{
    testsupport::TempDir dir;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because a later setenv may invalidate the pointer that getenv returned.
    std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    win::CProfileStore::SetProgramName("orvane");
    // The folder name is appended directly, so the temporary path must end in a slash.
    EXPECT_EQ(win::CProfileStore::FilePath(), dir.Path() + "Quorvel/Brindo/orvane.ini");
    EXPECT_EQ(win::CProfileStore::GetProfileInt("Progress", "Left", -1), -1);
    EXPECT_TRUE(win::CProfileStore::WriteProfileInt("Progress", "Left", 120));
    EXPECT_TRUE(win::CProfileStore::WriteProfileString("进度", "名称", "窗口\r\n位置"));
    // Section and key are found whatever the case of their ASCII letters.
    EXPECT_EQ(win::CProfileStore::GetProfileInt("progress", "LEFT", -1), 120);
    // The carriage return and the line feed each become a space. Written as they are, they would
    // split the entry, and the rest would be read as a line of its own.
    EXPECT_EQ(win::CProfileStore::GetProfileString("进度", "名称"), "窗口  位置");
    EXPECT_TRUE(win::CProfileStore::WriteProfileInt("Progress", "Left", 7));
    EXPECT_EQ(win::CProfileStore::GetProfileInt("Progress", "Left", -1), 7);
    // '=' separates the key from its value in the file, so a key that contains one couldn't be
    // read back and is refused.
    EXPECT_FALSE(win::CProfileStore::WriteProfileString("Progress", "a=b", "x"));
    // Position 0 means that the file begins with this section, and Left=7 straight after the
    // header shows that the old 120 was replaced, not kept beside the new value.
    EXPECT_TRUE(testsupport::ReadFileBytes(win::CProfileStore::FilePath()).find("[Progress]\nLeft=7\n") == 0);
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(Profile, WithoutHomeTheAccountsOwnHomeNeverASharedFolder)
{
    testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    testsupport::ScopedEnv home("HOME", nullptr);
    // With HOME gone, the expected folder comes from the account entry of the effective user.
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    // A home of "/" counts as empty text here, otherwise the expected path would begin with two
    // slashes.
    const std::string own = std::string(account->pw_dir == std::string("/") ? "" : account->pw_dir)
        + "/.config/Quorvel/Brindo/orvane.ini";
    win::CProfileStore::SetProgramName("orvane");
    EXPECT_EQ(win::CProfileStore::FilePath(), own);
    // A relative HOME would make the file depend on the current folder, so the account's own home
    // is still expected. The three objects for HOME are destroyed in reverse order, the last one
    // first.
    testsupport::ScopedEnv relative("HOME", "relative/home");
    EXPECT_EQ(win::CProfileStore::FilePath(), own);
    testsupport::ScopedEnv set("HOME", "/home/someone/");
    // The slash at the end of HOME must not appear twice in the path.
    EXPECT_EQ(win::CProfileStore::FilePath(), "/home/someone/.config/Quorvel/Brindo/orvane.ini");
}

TEST(ScrollBars, WindowBarsFollowRangePageAndPosition)
{
    Listener w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    CRect rc;
    w.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 200);
    SCROLLINFO si {};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = 299;
    si.nPage = 100;
    // Beyond the end on purpose: with the range 0 to 299 and a page of 100, the last position is
    // 299 - 100 + 1 = 200.
    si.nPos = 500;
    w.SetScrollInfo(SB_VERT, &si);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 200); // limited to max - page + 1
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), 200);
    w.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 200 - GetSystemMetrics(SM_CXVSCROLL));
    auto* bar = w.GetSafeHwnd()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    // Acts like a click on the upper arrow. Qt would move its slider by itself at this point, but
    // the window has to report SB_LINEUP and leave the position to the program.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(w.m_scrollCodes, std::vector<UINT> { SB_LINEUP });
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 200); // the window moves the thumb itself
    EXPECT_EQ(bar->value(), 200);

    // An area that fits: with SIF_DISABLENOSCROLL the bar stays, disabled.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    // A range of 0 to 0 leaves nothing to scroll.
    si.nMax = 0;
    si.nPage = 0;
    si.nPos = 0;
    w.SetScrollInfo(SB_VERT, &si);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isEnabled());
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The same values without SIF_DISABLENOSCROLL hide the bar, and the client area gets its full
    // width of 200 back.
    w.SetScrollInfo(SB_VERT, &si);
    EXPECT_FALSE(bar->isVisible());
    w.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 200);
}

namespace {

// A main window for the menu bar test: it records commands and adjusts a popup just before it
// opens. Other messages go on to CWnd, which the routing to OnCommand relies on.
class Frame : public CWnd
{
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back(LOWORD(wParam));
        // For a command from a menu lParam is 0; a control would put its window there.
        EXPECT_EQ(lParam, 0);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // wParam holds a pointer to the CMenu that is about to open, so the handler can change its
        // entries directly.
        if (message == WM_INITMENUPOPUP) {
            // A command the user may not use is greyed before the popup opens.
            reinterpret_cast<CMenu*>(wParam)->EnableMenuItem(32802, MF_BYCOMMAND | MF_GRAYED);
            ++m_inits;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> m_commands;
    int m_inits = 0;
};

} // namespace

TEST(Menus, FrameMenuBarSendsCommandsAndInitialisesPopups)
{
    Frame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    CRect before;
    frame.GetClientRect(&before);
    CMenu menu;
    menu.LoadMenuTable({ { 0, MF_POPUP, 0, "客户管理(&M)" },
                         { 1, MF_STRING, 32773, "客户管理" },
                         { 1, MF_STRING, 32802, "供应商" } });
    ASSERT_TRUE(frame.SetMenu(&menu));
    CRect after;
    frame.GetClientRect(&after);
    EXPECT_LT(after.Height(), before.Height()); // the bar takes its room from the client area
    auto* bar = frame.GetSafeHwnd()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* popup = bar->actions()[0]->menu();
    ASSERT_NE(popup, nullptr);
    // Raises the signal by hand, which runs the WM_INITMENUPOPUP handler without showing a popup
    // that would need closing.
    emit popup->aboutToShow();
    EXPECT_EQ(frame.m_inits, 1);
    QList<QAction*> items = popup->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->isEnabled());
    // Greyed by the frame's handler a moment ago: the change to the CMenu must reach the Qt action
    // before the popup is seen.
    EXPECT_FALSE(items[1]->isEnabled());
    // The command arrives during this call, with no event processing in between, unlike the posted
    // one from TrackPopupMenu.
    items[0]->trigger();
    EXPECT_EQ(frame.m_commands, std::vector<UINT> { 32773 });
}

TEST(ScrollBars, ScrollBarControlReportsToItsParent)
{
    Listener top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(80, 0, 97, 100), &top, 9));
    EXPECT_EQ(bar.GetClassName(), "ScrollBar");
    SCROLLINFO si {};
    // nMin is in the range too and is 0 from the empty initialiser. The position 95 is then
    // limited to 99 - 10 + 1 = 90.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 95;
    bar.SetScrollInfo(&si);
    EXPECT_EQ(bar.GetScrollPos(), 90);
    // Here the control's own window is the QScrollBar; the bars of a window are children of it and
    // have to be searched for.
    auto* widget = qobject_cast<QScrollBar*>(bar.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    widget->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(top.m_scrollCodes, std::vector<UINT> { SB_PAGEUP });
    // The page step was reported to the parent, but Listener doesn't move the bar, so the position
    // stays at 90.
    EXPECT_EQ(bar.GetScrollPos(), 90);
}

