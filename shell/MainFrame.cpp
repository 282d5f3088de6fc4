#include "shell/MainFrame.h"

#include "platform/db/Connection.h"
#include "platform/db/DataLink.h"
#include "platform/db/ServerLinkEvents.h"
#include "platform/sys/AppPath.h"
#include "platform/text/Gbk.h"
#include "platform/win/Cursor.h"
#include "platform/win/Hooks.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Shell.h"
#include "shared/db/DbFunctions.h"
#include "shared/settings/IniDocument.h"
#include "shared/settings/Privilege.h"
#include "shared/settings/TextHelpers.h"
#include "shared/ui/HtmlFormDlg.h"
#include "shell/AboutDlg.h"
#include "shell/CommandTable.h"
#include "shell/DatabaseBackup.h"
#include "shell/LoginDlg.h"
#include "shell/PaintHold.h"
#include "shell/PluginLoader.h"
#include "shell/StartupSettings.h"
#include "shell/ViewFactory.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <sys/stat.h>

namespace {

constexpr const char* kAppTitle = "业务跟踪管理系统";

QString Q(std::string_view gbk)
{
    return text::ToQString(gbk);
}

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    m_bAutoDelete = false;
    if (GetSafeHwnd())
        DestroyWindow();
}

QMainWindow* CMainFrame::GetMainWindow() const
{
    return m_pWindow.data();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    SetClassCursor(nullptr);
    SetClassBackground(CLR_INVALID);
    return TRUE;
}

QWidget* CMainFrame::CreateWidget(const CREATESTRUCT&, QWidget* parent)
{
    // The frame window with its menu bar and status bar; the children of the frame live in
    // the central widget, which is the frame's client area.
    auto* window = new QMainWindow(parent);
    auto* client = new QWidget(window);
    client->setAttribute(Qt::WA_OpaquePaintEvent);
    window->setCentralWidget(client);
    m_pWindow = window;
    m_pClient = client;
    return window;
}

BOOL CMainFrame::LoadFrame(UINT, DWORD dwStyle)
{
    win::SetAppTitle(kAppTitle);
    if (!CreateEx(0, nullptr, kAppTitle, dwStyle, CRect(0, 0, 1024, 768), nullptr, 0))
        return FALSE;
    return TRUE;
}

void CMainFrame::BuildMenu()
{
    QMenuBar* bar = m_pWindow->menuBar();
    for (const cmd::Popup& popup : cmd::MainMenu()) {
        QMenu* menu = bar->addMenu(Q(popup.caption));
        for (const cmd::Entry& e : popup.entries) {
            if (!e.caption) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(Q(e.caption));
            const UINT id = e.id;
            // Only the About and Exit commands carry a prompt, shown while highlighted.
            if (id == cmd::kAbout)
                action->setStatusTip(Q("显示程序信息，版本号和版权"));
            else if (id == cmd::kExit)
                action->setStatusTip(Q("退出应用程序；提示保存文档"));
            QObject::connect(action, &QAction::triggered, m_pWindow, [this, id] {
                PostMessage(WM_COMMAND, WPARAM(id), 0);
            });
        }
    }
}

BOOL CMainFrame::CreateStatusBar()
{
    QStatusBar* status = m_pWindow->statusBar();
    if (!status)
        return FALSE;
    m_pIdle = new QLabel(Q("就绪"));
    status->addWidget(m_pIdle, 1);
    for (const char* indicator : { "大写", "数字", "滚动" }) {
        auto* label = new QLabel(Q(indicator));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setEnabled(false); // the lock states are not read; shown as off
        status->addPermanentWidget(label);
    }
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    BuildMenu();
    if (!OnCreateClient())
        return -1;
    if (!CreateStatusBar())
        return -1;
    return 0;
}

BOOL CMainFrame::OnCreateClient()
{
    if (!m_wndSplitter.Create(this, 1, 2, 0xE900))
        return FALSE;
    m_wndViewHolder.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), &m_wndSplitter,
                           0xE900);
    m_wndSplitter.SetPane(1, &m_wndViewHolder);
    m_wndSmallBar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_wndSplitter, kSmallBarId);
    m_wndSplitter.SetPane(0, &m_wndSmallBar);

    m_wndSmallBar.SetOwner(this);
    m_wndSmallBar.m_nAnimDelay = 20;
    m_wndSmallBar.m_nIconWidth = 16;
    m_wndSmallBar.m_nIconHeight = 16;
    m_wndSmallBar.SetTextColor(0x000000);
    m_wndSmallBar.m_crBack = 0xF3CBCD;
    m_wndSmallBar.m_crFace = 0xEDAFB3;

    const std::string appDir = GetAppDir();
    const int saveDelay = m_wndSmallBar.m_nAnimDelay;
    m_wndSmallBar.m_nAnimDelay = -1; // filling the folders is not a user's folder switch
    const auto& folders = cmd::NavigationFolders();
    for (size_t f = 0; f < folders.size(); ++f) {
        const int folder = m_wndSmallBar.AddFolder(folders[f].caption, DWORD(f));
        for (const cmd::Entry& item : folders[f].items)
            m_wndSmallBar.InsertItem(folder, -1, item.caption, 0, item.id);
    }
    for (size_t f = 0; f < folders.size(); ++f) {
        m_wndSmallBar.SetActiveFolder(int(f));
        for (size_t i = 0; i < folders[f].items.size(); ++i)
            m_wndSmallBar.SetItemImage(int(i), (appDir + "images\\list_site.jpg").c_str());
    }
    m_wndSmallBar.SetActiveFolder(0);
    m_wndSmallBar.m_nAnimDelay = saveDelay;

    CRect client;
    GetClientRect(&client);
    m_wndSplitter.MoveWindow(&client);
    m_wndSplitter.SetPaneSize(0, kBarWidth);
    m_wndSplitter.SetPaneSize(1, std::max(0, int(client.Width()) - kBarWidth));

    for (const char* folder : { "data", "mailrecv" })
        ::mkdir(text::NativePath(appDir + folder).c_str(), 0755); // an existing folder is fine

    OpenDatabase();
    return TRUE;
}

void CMainFrame::OpenDatabase()
{
    const std::string appDir = GetAppDir();
    const std::string iniPath = appDir + "database.ini";
    CIniDocument doc;
    doc.Load(iniPath);
    std::string connect;
    std::string error;
    const std::string stored = startup::ConnectString(doc, appDir);
    if (!startup::RevealConnectString(stored, connect, error)) {
        // The password was kept with another user's key: it is asked for with the server's
        // fields filled until the server takes it; without it the program ends, since a
        // main window without a database has nothing to offer.
        MessageBox(error);
        db::ConnectionTarget target;
        const bool server = db::ParseConnectionString(stored, target, nullptr) && target.server;
        for (;;) {
            if (!server || !db::PromptDataSource(db::ServerChoice(target), connect)) {
                PostMessage(WM_CLOSE);
                return;
            }
            CWaitCursor wait;
            if (m_Connection.Open(connect) >= 1)
                break;
            MessageBox(m_Connection.m_strError);
        }
    } else {
        CWaitCursor wait;
        if (m_Connection.Open(connect) < 1) {
            MessageBox(m_Connection.m_strError);
            return;
        }
    }
    startup::KeepMailReceiver(doc, connect, iniPath); // a failed save is of no consequence
    m_wndSplitter.RecalcLayout();
    CIniDocument product;
    product.Load(appDir + "tovrel.ini");
    const char* name = product.GetString(".", "ProductName");
    m_strProductName = name ? name : "";
    // The login paints first, then the frame behind it: the user sees it sooner.
    m_pLoginPaintsFirst = std::make_unique<CPaintHold>(m_pWindow);
    PostMessage(WM_COMMAND, WPARAM(cmd::kLogin), 0);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (m_wndSplitter.GetSafeHwnd())
        m_wndSplitter.MoveWindow(0, 0, cx, cy);
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    if (m_wndViewHolder.GetSafeHwnd())
        m_wndViewHolder.SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CMainFrame::OnClose()
{
    // Asked while a dialog, box, menu or long operation is open (the update program's
    // signal, the close box over a menu): that loop ends with its cancel answer and the
    // frame closes once it has returned, never under a handler still running.
    if (win::NestedLoopDepth() > 0) {
        QPointer<QWidget> window = GetSafeHwnd();
        win::CloseWhenLoopsEnd([this, window] {
            if (window)
                SendMessage(WM_CLOSE);
        });
        return;
    }
    CWnd::OnClose();
}

void CMainFrame::PostNcDestroy()
{
    const bool quit = m_bQuitOnDestroy;
    if (m_bAutoDelete)
        delete this;
    if (quit)
        QCoreApplication::quit();
}

void CMainFrame::SetFrameTitle(std::string_view caption)
{
    std::string title(caption);
    if (!caption.empty())
        title += " - ";
    title += m_strProductName;
    SetWindowText(title);
}

CWnd* CMainFrame::LoadPluginView(const char* library, const char* entry, const char* param)
{
    PluginLoadResult r = LoadPluginLibraryView(library, entry, param, &m_Connection);
    if (!r.message.empty())
        MessageBox(r.message);
    return r.pView;
}

// ---- commands

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Controls of the frame itself (bar, splitter) report through WM_NOTIFY; a command
    // with a control handle came from a child and is not one of the frame's.
    if (lParam != 0)
        return CWnd::OnCommand(wParam, lParam);
    RunCommand(LOWORD(wParam));
    return TRUE;
}

void CMainFrame::RunCommand(UINT id)
{
    // A link made again while the command runs is told once it has ended, never over its
    // work or its own messages.
    const db::LinkNoticeHold command;
    switch (id) {
    case cmd::kLogin:
        OnLogin();
        return;
    case cmd::kExit:
        SendMessage(WM_CLOSE);
        return;
    case cmd::kHomePage:
        OnHomePage();
        return;
    case cmd::kOnlineUpdate:
        StartUpdater(false);
        return;
    case cmd::kDataSource:
        OnDataSource();
        return;
    case cmd::kBackup:
        backup::Backup(this, m_Connection, m_strUserName);
        return;
    case cmd::kRestore:
        // The rows shown name keys of the data before: a command on one of them would
        // reach whatever record holds that key now.
        if (backup::Restore(this, m_Connection, m_strUserName))
            m_wndViewHolder.DestroyView();
        return;
    case cmd::kAbout:
        OnAbout();
        return;
    case cmd::kHtmlForm:
        OnHtmlForm();
        return;
    default:
        break;
    }
    if (cmd::FindViewCommand(id))
        OnOwnView(id);
    else if (cmd::FindPluginCommand(id))
        OnPluginView(id);
}

void CMainFrame::OnOwnView(UINT id)
{
    const cmd::ViewCommand& command = *cmd::FindViewCommand(id);
    if (command.check == cmd::Check::RodedOnly && !cmd::IsRoded(m_strUserName)) {
        MessageBox(cmd::kNoRightText);
        return;
    }
    ViewRequest request;
    request.pConnection = &m_Connection;
    request.setUserName = command.setUserName;
    request.userName = m_strUserName;
    request.filter = cmd::ViewFilter(command, m_strUserName, &request.setFilter);
    request.key = command.key;
    CWnd* pView = CreateOwnView(command.viewClass, request);
    if (!pView)
        return;
    if (!m_wndViewHolder.ShowView(pView, command.key))
        delete pView;
}

void CMainFrame::OnPluginView(UINT id)
{
    const cmd::PluginCommand& command = *cmd::FindPluginCommand(id);
    if (command.check == cmd::Check::RodedOnly && !cmd::IsRoded(m_strUserName)) {
        MessageBox(cmd::kNoRightText);
        return;
    }
    if (command.check == cmd::Check::Right && !CheckPrivilege(command.right))
        return;
    const std::string param = command.userParam ? cmd::UserParam(m_strUserName) : std::string();
    CWnd* pView =
        LoadPluginView(cmd::PluginLibraryFile(command.library).c_str(), command.entry, param.c_str());
    if (!pView)
        return;
    const DWORD shown = m_wndViewHolder.ShowView(pView, command.entry);
    if (!shown)
        delete pView;
    if (command.titleRule == cmd::TitleRule::Always ||
        (command.titleRule == cmd::TitleRule::WhenShown && shown))
        SetFrameTitle(command.title);
}

void CMainFrame::OnLogin()
{
    CLoginDlg dlg;
    dlg.m_pConnection = &m_Connection;
    const INT_PTR answer = dlg.DoModal();
    m_pLoginPaintsFirst.reset(); // also when the login closed unpainted
    if (answer == IDOK) {
        const bool first = m_strUserName.empty();
        // The view shown was built for the user before, with that user's name, filter and
        // rights: it is not handed on to another who logs in now.
        if (!first && dlg.m_strUserName != m_strUserName)
            m_wndViewHolder.DestroyView();
        m_strUserName = dlg.m_strUserName;
        ++m_nLogins;
        PostMessage(WM_COMMAND, WPARAM(cmd::kPlanCalendar), 0);
        if (first)
            StartUpdater(true);
    } else if (m_strUserName.empty()) {
        PostMessage(WM_COMMAND, WPARAM(cmd::kExit), 0);
    }
}

void CMainFrame::StartUpdater(bool automatic)
{
    if (!m_bStartUpdater)
        return;
    const std::string program = sys::ProgramDir() + "updater";
    std::vector<std::string> args;
    if (automatic)
        args.push_back("auto");
    win::StartProcess(program, args); // a missing update program is not reported
}

void CMainFrame::OnAbout()
{
    CAboutDlg dlg;
    dlg.InitModalIndirect(this);
    dlg.m_strSettingsFile = "tovrel.ini";
    dlg.DoModal();
}

void CMainFrame::OnHtmlForm()
{
    // A test of the HTML-described forms; nothing is read back.
    CHtmlFormDlg dlg(this);
    if (dlg.LoadForm("test_active_html_dlg.htm") != 1) {
        MessageBox(dlg.m_strError);
        return;
    }
    dlg.DoModal();
}

void CMainFrame::OnHomePage()
{
    CIniDocument doc;
    doc.Load(GetAppDir() + "tovrel.ini");
    const char* home = doc.GetString("Register", "Homepage");
    std::string url = home ? home : "";
    if (url.empty()) {
        MessageBox("未设置产品主页地址[Register/Homepage]");
        return;
    }
    // Only a web address opens; any other value of the setting is left alone.
    std::string scheme = url.substr(0, 8);
    ToLowerAscii(scheme);
    if (scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0)
        win::OpenUrl(url);
}

void CMainFrame::OnDataSource()
{
    std::string connect;
    if (PromptDataLink(connect) != 1 || connect.empty())
        return;
    startup::SaveDataSource(connect, GetAppDir() + "base.ini");
    CWaitCursor wait;
    // The list shown holds rows and keys of the database left now.
    m_wndViewHolder.DestroyView();
    m_Connection.Close();
    // A failed open leaves the program without a database; say why rather than going on
    // silently with a closed connection.
    if (m_Connection.Open(connect) < 1)
        MessageBox(m_Connection.m_strError);
}
