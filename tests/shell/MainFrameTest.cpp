/*
 * Drives the real main frame from start-up to exit, with hooks in place of the user, the file
 * dialogs, the browser and started programs. A test prepares the program directory first, then
 * calls Start, which creates the frame and lets its posted work run; after that it sends menu
 * commands by number and looks at the messages, the current view, the title and the files written.
 * Without a prepared database the start ends in an error message and no login. A recurring rule is
 * that a view must not outlive the user, the data or the connection it was opened with.
 */
#include "shell/MainFrame.h"

#include "platform/db/ConnectionStringText.h"
#include "platform/db/DataLink.h"
#include "platform/sys/AppPath.h"
#include "platform/sys/SecretProtect.h"
#include "platform/win/DataSourceDlg.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"
#include "shared/settings/IniDocument.h"
#include "shell/LoginDlg.h"
#include "shell/QuilletListView.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <dlfcn.h>
#include <filesystem>

namespace {

// Holds a frame together with the scripted answers and the record of what the frame asked for.
// Tests steer the login through m_login and m_password and may replace single hooks, even between
// two commands.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::SetProgramDirForTesting(m_dir.Path());
        sys::SetSecretKeyPathForTesting(m_dir.File("key/secret.key"));
        // The product name set here turns up in the window title and as the section of
        // database.ini that holds the connection string.
        testsupport::WriteFileBytes(m_dir.File("tovrel.ini"), "[.]\r\nProductName=Brindo\r\n");
        m_hooks->messageBox = [this](const win::MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return IDOK;
        };
        // Answers any modal dialog as if it were the login. An empty m_login means the user
        // cancels. Otherwise OnOK decides, and the IDCANCEL below counts only when OnOK has
        // refused.
        m_hooks->modalDialog = [this](CDialog& dialog) {
            ++m_dialogs;
            if (m_login.empty())
                return IDCANCEL;
            dialog.SetDlgItemText(CLoginDlg::kUserEdit, m_login);
            dialog.SetDlgItemText(CLoginDlg::kPassEdit, m_password);
            dialog.OnOK();
            return IDCANCEL;
        };
        // Records the program and its first argument only, and reports success without starting
        // anything.
        m_hooks->startProcess = [this](const std::string& program, const std::vector<std::string>& args) {
            m_started.push_back(program + (args.empty() ? "" : " " + args[0]));
            return true;
        };
    }
    void TearDown() override
    {
        // The frame goes first, while the paths are still redirected and while m_messages and the
        // other records exist. They are declared after m_frame and would otherwise be destroyed
        // before it, although the hooks write to them.
        m_frame.reset();
        sys::SetProgramDirForTesting("");
        sys::SetSecretKeyPathForTesting("");
    }
    void Start()
    {
        m_frame = std::make_unique<CMainFrame>();
        // The unique_ptr owns the frame, so the frame must not delete itself when its window is
        // destroyed. This also lets tests read its members after the exit command.
        m_frame->m_bAutoDelete = false;
        // Closing the frame must not end the Qt application, which the remaining tests of this
        // process still need.
        m_frame->m_bQuitOnDestroy = false;
        ASSERT_TRUE(m_frame->LoadFrame(128, WS_OVERLAPPEDWINDOW));
        m_frame->ShowWindow(SW_SHOWMAXIMIZED);
        // Start-up posts some of its work, such as opening the plan calendar, so it has to be
        // pumped before a test looks at the result.
        Pump();
    }
    static void Pump()
    {
        // Several rounds, because a handled event may post another one that a single pass could
        // leave waiting.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void InstallPlugin(const std::string& name)
    {
        // The same test library is copied under whichever name a command expects. The frame looks
        // for it in the program directory, so the copy must be there before the command runs.
        std::filesystem::copy_file(testsupport::EnvPath("BRINDO_TEST_PLUGIN"), m_dir.File(name));
    }

    testsupport::TempDir m_dir;
    win::ScopedHooks m_hooks;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_started;
    // Empty stands for a user who cancels the dialog.
    std::string m_login;
    std::string m_password;
    int m_dialogs = 0;
};

} // namespace

// No database is put into the directory, so opening fails. The frame stays up with its default
// title, the data and mailrecv directories are still created, but database.ini is not written.
TEST_F(MainFrameTest, FailedOpenShowsOneMessageAndNoLogin)
{
    Start();
    ASSERT_EQ(m_messages.size(), 1u);
    // The box shows the connection's own error text, so the user reads the real cause.
    EXPECT_EQ(m_messages[0], m_frame->m_Connection.m_strError);
    EXPECT_FALSE(m_messages[0].empty());
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_EQ(m_frame->GetWindowText(), "业务跟踪管理系统");
    EXPECT_TRUE(m_frame->m_strProductName.empty());
    EXPECT_FALSE(testsupport::FileExists(m_dir.File("database.ini")));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.File("data")));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.File("mailrecv")));
    EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), nullptr);
    // A command before any login runs with an empty user: roded-only commands refuse.
    m_frame->RunCommand(32806);
    EXPECT_EQ(m_messages.back(), "权限不足");
}

TEST_F(MainFrameTest, StartUpLogsInStartsUpdaterAndPostsThePlanCalendar)
{
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    // Typed in capitals on purpose: the frame must take over the stored name, because commands
    // reserved to roded depend on it.
    m_login = "RODED";
    m_password = "roded";
    Start();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(m_frame->m_strUserName, "roded");
    EXPECT_EQ(m_frame->m_strProductName, "Brindo");
    // One start, with the argument auto; it belongs to the first login only, as the unchanged
    // count after the second login confirms.
    EXPECT_EQ(m_started, (std::vector<std::string> { m_dir.File("updater") + " auto" }));
    // Quillet is not installed: the posted plan calendar reports the missing library.
    EXPECT_EQ(m_messages, (std::vector<std::string> { "模块加载失败:\r\n" + m_dir.Path() + "Quillet.so" }));
    CIniDocument ini;
    ASSERT_EQ(ini.Load(m_dir.File("database.ini")), 1);
    EXPECT_STREQ(ini.GetString("MailReceiver", "Connect"),
                 ("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + m_dir.Path() + "brindo.mdb").c_str());
    // A null pointer means the key is absent: start-up writes the connection for the mail receiver
    // but adds none under the product's section.
    EXPECT_EQ(ini.GetString("Brindo", "Connect"), nullptr);

    // A second login from the menu: no second updater start; cancelling keeps the user.
    m_login = "li";
    m_password = "li";
    // The menu command for logging in again. With li now scripted, the user changes while the
    // frame stays open.
    m_frame->RunCommand(32818);
    Pump();
    EXPECT_EQ(m_frame->m_strUserName, "li");
    EXPECT_EQ(m_started.size(), 1u);
    // Cancelling a later login differs from cancelling the first one: the frame and the current
    // user both remain.
    m_login.clear();
    m_frame->RunCommand(32818);
    Pump();
    EXPECT_EQ(m_frame->m_strUserName, "li");
    EXPECT_TRUE(m_frame->GetSafeHwnd());
}

TEST_F(MainFrameTest, ALaterLoginClosesTheViewOpenedForTheUserBefore)
{
    // roded opens the provider list (reserved to roded); li logs in from the menu. The list
    // was built for roded: left on screen it would serve li with roded's rights and name.
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    m_login = "roded";
    m_password = "roded";
    Start();
    // The command for the provider list. The check after it makes sure there is a view, without
    // which the later checks for its closing would prove nothing.
    m_frame->RunCommand(32806);
    ASSERT_NE(m_frame->m_wndViewHolder.GetView(), nullptr);
    // A login that is cancelled, or one of the same user, changes no user: the view stays.
    m_login.clear();
    m_frame->RunCommand(32818);
    Pump();
    EXPECT_NE(m_frame->m_wndViewHolder.GetView(), nullptr);
    m_login = "roded";
    m_frame->RunCommand(32818);
    Pump();
    EXPECT_NE(m_frame->m_wndViewHolder.GetView(), nullptr);

    m_login = "li";
    m_password = "li";
    m_frame->RunCommand(32818);
    Pump();
    EXPECT_EQ(m_frame->m_strUserName, "li");
    EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), nullptr);
    // Emptied so that the comparison below sees only what the reserved command says to the new
    // user.
    m_messages.clear();
    m_frame->RunCommand(32806);
    EXPECT_EQ(m_messages, (std::vector<std::string> { "权限不足" }));
    EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), nullptr);
}

TEST_F(MainFrameTest, ARestoreClosesTheListOfTheDataBefore)
{
    // The rows of a list shown before a restore name keys that may stand for other records
    // now: deleting one of them would delete the restored record with everything about it.
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    m_login = "roded";
    m_password = "roded";
    Start();
    // The file dialog's answer, captured by reference so that it can change between commands. A
    // path means the file was chosen; no value means the dialog was cancelled.
    std::optional<std::string> chosen = m_dir.File("day.bak");
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) { return chosen; };
    // Writes the backup to day.bak. It has to come before the restore commands, which read that
    // file.
    m_frame->RunCommand(32842);
    m_frame->RunCommand(32815);
    ASSERT_NE(m_frame->m_wndViewHolder.GetView(), nullptr);
    // Cancelled: nothing was replaced and the list stays.
    chosen.reset();
    m_frame->RunCommand(32843);
    EXPECT_NE(m_frame->m_wndViewHolder.GetView(), nullptr);

    chosen = m_dir.File("day.bak");
    // Drops the messages of the backup and the cancelled restore, so exactly one success message
    // must remain.
    m_messages.clear();
    m_frame->RunCommand(32843);
    EXPECT_EQ(m_messages, (std::vector<std::string> { "数据恢复成功\r\n" + m_dir.File("day.bak") }));
    EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), nullptr);
}

TEST_F(MainFrameTest, CancellingTheFirstLoginEndsTheProgram)
{
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    // m_login is still empty, so the only dialog is cancelled. The window disappears, but the
    // frame object stays and can be asked for its handle.
    Start();
    EXPECT_EQ(m_dialogs, 1);
    // No one is logged in, so the program must not go on, and the updater must not have been
    // started either.
    EXPECT_FALSE(m_frame->GetSafeHwnd()) << "the exit command closed the frame";
    EXPECT_TRUE(m_started.empty());
}

// li may open the list but none of the six reserved commands. Each refusal must show its message
// and leave the view already on screen untouched.
TEST_F(MainFrameTest, CommandsByUser)
{
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    m_login = "li";
    m_password = "li";
    Start();
    m_messages.clear();
    m_frame->RunCommand(32820);
    CWnd* pShown = m_frame->m_wndViewHolder.GetView();
    ASSERT_NE(dynamic_cast<CQuilletListView*>(pShown), nullptr);
    // The view borrows the frame's own connection instead of opening a second one, which is why
    // views have to be destroyed before that connection.
    EXPECT_EQ(dynamic_cast<CQuilletListView*>(pShown)->m_pConnection, &m_frame->m_Connection);
    for (UINT id : { 32806u, 32807u, 32797u, 32805u, 32846u, 32855u }) {
        m_frame->RunCommand(id);
        EXPECT_EQ(m_messages.back(), "权限不足") << id;
        EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), pShown) << id;
    }
    // Six commands, six messages: no refusal reports twice.
    EXPECT_EQ(m_messages.size(), 6u);
    // Choosing the placeholder again builds a new view.
    m_frame->RunCommand(32820);
    // Only the presence of a view is checked. A new object may be given the address of a destroyed
    // one, so comparing pointers would not show that it is new.
    EXPECT_NE(m_frame->m_wndViewHolder.GetView(), nullptr);
}

TEST_F(MainFrameTest, PluginCommandsShowViewsAndSetTitles)
{
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    // Both libraries must be in place before Start, because the plan calendar is requested during
    // start-up and would otherwise report a missing module.
    InstallPlugin("Tessarine.so");
    InstallPlugin("Quillet.so");
    m_login = "zhang";
    m_password = "Pw1";
    Start();
    ASSERT_TRUE(m_messages.empty()) << m_messages[0];
    // The login's plan calendar came from the plug-in, with the user parameter.
    CWnd* pCalendar = m_frame->m_wndViewHolder.GetView();
    ASSERT_NE(pCalendar, nullptr);
    // RTLD_NOLOAD returns a handle only if the library is already loaded. The test therefore reads
    // the counters of the very instance the frame uses and never loads one itself.
    void* module = ::dlopen(m_dir.File("Quillet.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto lastParam = reinterpret_cast<const char* (*)()>(::dlsym(module, "testLastParam"));
    auto deleted = reinterpret_cast<int (*)()>(::dlsym(module, "testViewsDeleted"));
    EXPECT_STREQ(lastParam(), "UserName=zhang");
    // The calendar names itself after its key: a second choice keeps it and frees the new one.
    const int before = deleted();
    m_frame->RunCommand(32857);
    EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), pCalendar);
    // The count grows by exactly one: the view made for the second request was deleted and the
    // calendar on screen was not.
    EXPECT_EQ(deleted(), before + 1);

    m_frame->RunCommand(32848);
    // The title is made of the plug-in view's name and the product name from tovrel.ini.
    EXPECT_EQ(m_frame->GetWindowText(), "群发短信 - Brindo");
    EXPECT_NE(m_frame->m_wndViewHolder.GetView(), pCalendar);
    m_frame->RunCommand(32820);
    EXPECT_EQ(m_frame->GetWindowText(), "群发短信 - Brindo") << "own views keep the plug-in's title";

    m_frame->RunCommand(32847);
    EXPECT_EQ(m_messages, (std::vector<std::string> { "模块加载失败:\r\n" + m_dir.Path() + "Pelliton.so" }));
    // A module that fails to load must leave the title as it was.
    EXPECT_EQ(m_frame->GetWindowText(), "群发短信 - Brindo");
}

// The list keeps a pointer to the frame's connection. Closing must therefore destroy the view
// first, and the connection is still open when the window is already gone.
TEST_F(MainFrameTest, ClosingDestroysTheViewBeforeTheConnectionCloses)
{
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    m_login = "li";
    m_password = "li";
    Start();
    m_frame->RunCommand(32820);
    ASSERT_NE(m_frame->m_wndViewHolder.GetView(), nullptr);
    m_frame->RunCommand(57665); // exit
    Pump();
    EXPECT_FALSE(m_frame->GetSafeHwnd());
    // The holder must have let go of the view as well, or it would keep a pointer to a destroyed
    // window.
    EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), nullptr);
    EXPECT_EQ(m_frame->m_Connection.m_nState, 1) << "the connection closes with the frame object, after the views";
}

TEST_F(MainFrameTest, HomePageOpensOnlyWebAddresses)
{
    std::vector<std::string> opened;
    m_hooks->openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    Start();
    // Start has already reported the missing database; that message does not belong to the table
    // below.
    m_messages.clear();
    struct Case
    {
        const char* homepage; // null: no key
        bool opens;
        bool message;
    };
    // The scheme is compared without regard to case, so HTTPS opens too. A missing or empty
    // address is explained to the user, while an address with another scheme is ignored without a
    // message.
    const Case cases[] = {
        { nullptr, false, true },
        { "", false, true },
        { "http://www.example.com/", true, false },
        { "HTTPS://www.example.com/a?b=1", true, false },
        { "file:///etc/passwd", false, false },
        { "javascript:alert(1)", false, false },
    };
    for (const Case& c : cases) {
        std::string ini = "[.]\r\nProductName=Brindo\r\n[Register]\r\n";
        if (c.homepage)
            ini += std::string("Homepage=") + c.homepage + "\r\n";
        // The file is rewritten while the frame runs, so the command has to read the address anew
        // each time and not keep the one from start-up.
        testsupport::WriteFileBytes(m_dir.File("tovrel.ini"), ini);
        opened.clear();
        m_messages.clear();
        m_frame->RunCommand(32836);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << (c.homepage ? c.homepage : "(none)");
        EXPECT_EQ(m_messages.size(), c.message ? 1u : 0u) << (c.homepage ? c.homepage : "(none)");
        if (c.message && !m_messages.empty()) {
            EXPECT_EQ(m_messages[0], "未设置产品主页地址[Register/Homepage]");
        }
    }
}

// The hidden form command says when its form cannot be read instead of showing an empty
// dialog, and shows the form when it can.
TEST_F(MainFrameTest, FormCommandSaysWhenItsFormCannotBeRead)
{
    Start();
    m_messages.clear();
    m_dialogs = 0;
    m_frame->RunCommand(32839);
    // The message names the path with a backslash, although the file is created below as
    // res/test_active_html_dlg.htm. The command must accept its Windows-style path on this system.
    EXPECT_EQ(m_messages, std::vector<std::string> { "无法读取表单文件:" + m_dir.Path() + "res\\test_active_html_dlg.htm" });
    EXPECT_EQ(m_dialogs, 0);

    std::filesystem::create_directories(m_dir.File("res"));
    testsupport::WriteFileBytes(m_dir.File("res/test_active_html_dlg.htm"), "<html><title>表单</title><input name=a>");
    m_messages.clear();
    m_frame->RunCommand(32839);
    EXPECT_TRUE(m_messages.empty());
    // The fixture's hook counts the form like any other dialog and, with no login set, cancels it.
    EXPECT_EQ(m_dialogs, 1);
}

// Walks one frame through four choices of data source: a file that is no database, a server that
// cannot be reached, the real database, and that database again with a list open. Messages are
// counted across the middle steps, so their order matters.
TEST_F(MainFrameTest, DataSourceWritesBaseIniAndReportsAFailedOpen)
{
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    m_login = "roded";
    m_password = "roded";
    Start();
    m_messages.clear();
    win::InstallDataSourceChooser(); // the application object does this at start-up
    auto chooseFile = [this](const std::string& path) {
        // Replaces the login hook for the rest of the test. The path is captured by value because
        // the parameter ends with this call, while the hook runs later.
        m_hooks->modalDialog = [path](CDialog& dialog) {
            dialog.SetDlgItemText(CDataSourceDlg::IDC_PATH, path);
            dialog.OnOK();
            return IDCANCEL;
        };
    };

    // A chosen file that is no database: the string is kept, the failure is shown.
    testsupport::WriteFileBytes(m_dir.File("notes.txt"), "plain text\r\n");
    chooseFile(m_dir.File("notes.txt"));
    m_frame->RunCommand(32775);
    CIniDocument base;
    ASSERT_EQ(base.Load(m_dir.File("base.ini")), 1);
    // The choice is stored even though opening it failed, so base.ini shows what the user picked
    // last.
    EXPECT_NE(std::string(base.GetString("Database", "Connect")).find("notes.txt"), std::string::npos);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], m_frame->m_Connection.m_strError);

    // A server that cannot be reached: its password is neither stored in the clear nor shown.
    m_hooks->modalDialog = [](CDialog& dialog) {
        dialog.CheckDlgButton(CDataSourceDlg::IDC_FILE, BST_UNCHECKED);
        dialog.CheckDlgButton(CDataSourceDlg::IDC_SERVER, BST_CHECKED);
        // PostgreSQL clients take a host starting with a slash as a socket directory. As it does
        // not exist, the connection fails at once and needs no network.
        dialog.SetDlgItemText(CDataSourceDlg::IDC_HOST, "/nonexistent-socket-dir");
        dialog.SetDlgItemText(CDataSourceDlg::IDC_DATABASE, "brindo");
        dialog.SetDlgItemText(CDataSourceDlg::IDC_USER, "li");
        // The password contains a semicolon, which separates the parts of a connection string. The
        // checks search for the piece before it, so they would notice a password that was cut
        // there as well.
        dialog.SetDlgItemText(CDataSourceDlg::IDC_PASSWORD, "Pw-4711;x");
        dialog.OnOK();
        return IDCANCEL;
    };
    m_frame->RunCommand(32775);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("base.ini")).find("Pw-4711"), std::string::npos);
    ASSERT_EQ(base.Load(m_dir.File("base.ini")), 1);
    EXPECT_NE(std::string(base.GetString("Database", "Connect")).find("Provider=PostgreSQL"), std::string::npos);
    // One message from the text file and one from the server; the second must not reveal the
    // password.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1].find("Pw-4711"), std::string::npos) << m_messages[1];

    // The real database again: reopened without a message.
    chooseFile(m_dir.File("brindo.mdb"));
    m_frame->RunCommand(32775);
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_frame->m_Connection.m_nState, 1);

    // A list shown closes with the database its rows came from.
    m_frame->RunCommand(32815);
    ASSERT_NE(m_frame->m_wndViewHolder.GetView(), nullptr);
    // Even choosing the same database again reopens the connection, so the list has to close here
    // too.
    m_frame->RunCommand(32775);
    EXPECT_EQ(m_frame->m_Connection.m_nState, 1);
    EXPECT_EQ(m_frame->m_wndViewHolder.GetView(), nullptr);
    // The chooser hook is set for the whole process and is removed so that later tests start
    // without it.
    db::SetChooseDataSourceHook(nullptr);
}

TEST_F(MainFrameTest, LoginOpensOverTheFrameAndTheRestoredFrameFitsTheWorkArea)
{
    ASSERT_TRUE(shelltest::MakeProgramDatabase(m_dir.Path()));
    QRect login;
    QRect frame;
    QWidget* owner = nullptr;
    // Measures both windows while the login is open, since the dialog no longer exists once Start
    // returns, and then logs in as li.
    m_hooks->modalDialog = [&](CDialog& dialog) {
        login = dialog.GetSafeHwnd()->frameGeometry();
        frame = m_frame->GetSafeHwnd()->frameGeometry();
        owner = dialog.GetSafeHwnd()->parentWidget();
        dialog.SetDlgItemText(CLoginDlg::kUserEdit, "li");
        dialog.SetDlgItemText(CLoginDlg::kPassEdit, "li");
        dialog.OnOK();
        return IDCANCEL;
    };
    Start();
    ASSERT_EQ(m_frame->m_strUserName, "li");
    EXPECT_EQ(owner, m_frame->GetSafeHwnd());
    // Compares centres, with three pixels allowed for rounding and window borders.
    EXPECT_LE(std::abs(login.center().x() - frame.center().x()), 3) << "not at the top-left of the screen";
    EXPECT_LE(std::abs(login.center().y() - frame.center().y()), 3);
    // The frame is made 1024 x 768, larger than the test screen: restored, it fits.
    m_frame->ShowWindow(SW_RESTORE);
    Pump();
    // The available geometry leaves out areas such as task bars, and the frame's geometry includes
    // its borders, so the whole window must fit the usable area.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(work.contains(m_frame->GetSafeHwnd()->frameGeometry()));
}

// A stored server password this user cannot read: the server's fields are offered to type
// it; cancelling ends the program rather than leaving a frame with no login.
TEST_F(MainFrameTest, AnUnreadableServerPasswordIsAskedForOrEndsTheProgram)
{
    PgServer* server = PgServer::Shared();
    ASSERT_TRUE(server->IsUp()) << server->Reason();
    std::string database, error, stored;
    const char* source = std::getenv("BRINDO_SOURCE_DIR");
    // The schema is read from the source tree, or from the current directory when the variable is
    // not set.
    ASSERT_TRUE(server->CreateFromSchema(
        testsupport::ReadFileBytes(std::string(source ? source : ".") + "/resources/schema.sql"), database, error))
        << error;
    ASSERT_TRUE(server->ExecIn(database, "INSERT INTO userdata(keyid, username, userpass, privilege) VALUES (3, 'li', 'li', '')",
                               error))
        << error;
    // The password is protected under one key, and then the path is switched to another. The frame
    // thus finds a stored password that it cannot turn back, as if another user had saved it.
    sys::SetSecretKeyPathForTesting(m_dir.File("another-user/secret.key"));
    ASSERT_TRUE(db::ProtectConnectionPassword(server->ConnectionString(database), stored, nullptr));
    sys::SetSecretKeyPathForTesting(m_dir.File("key/secret.key"));
    // The section bears the product name from tovrel.ini, under which the frame looks for its
    // connection string.
    testsupport::WriteFileBytes(m_dir.File("database.ini"), "[Brindo]\r\nConnect=" + stored + "\r\n");
    win::InstallDataSourceChooser();

    // First the password is typed, then the question is cancelled. The second pass must be asked
    // again, so the password typed in the first must not carry over to the next start.
    for (bool typed : {true, false}) {
        SCOPED_TRACE(typed);
        m_messages.clear();
        std::vector<std::string> shown;
        m_hooks->modalDialog = [&](CDialog& dialog) {
            // Two kinds of dialog arrive through this hook. The data source dialog is recognised
            // by its type and handled here; anything else is treated as the login and counted.
            if (auto* source = dynamic_cast<CDataSourceDlg*>(&dialog)) {
                shown = {source->GetDlgItemText(CDataSourceDlg::IDC_HOST), source->GetDlgItemText(CDataSourceDlg::IDC_DATABASE),
                         source->GetDlgItemText(CDataSourceDlg::IDC_USER), source->GetDlgItemText(CDataSourceDlg::IDC_PASSWORD)};
                if (!typed)
                    return IDCANCEL;
                source->SetDlgItemText(CDataSourceDlg::IDC_PASSWORD, server->Password());
                source->OnOK();
                return IDCANCEL;
            }
            ++m_dialogs;
            dialog.SetDlgItemText(CLoginDlg::kUserEdit, "li");
            dialog.SetDlgItemText(CLoginDlg::kPassEdit, "li");
            dialog.OnOK();
            return IDCANCEL;
        };
        m_dialogs = 0;
        Start();
        ASSERT_FALSE(m_messages.empty());
        EXPECT_NE(m_messages[0].find("请重新输入密码"), std::string::npos) << m_messages[0];
        // Host, database and user are filled in from the stored string; only the password is left
        // empty for the user to type.
        EXPECT_EQ(shown, (std::vector<std::string>{server->SocketDir(), database, server->User(), ""}));
        if (typed) {
            EXPECT_EQ(m_dialogs, 1);
            EXPECT_EQ(m_frame->m_strUserName, "li");
        } else {
            // Without a database connection no login may be offered, and the window must be gone.
            EXPECT_EQ(m_dialogs, 0);
            EXPECT_FALSE(m_frame->GetSafeHwnd()) << "the program ends";
        }
        // Destroys the frame while shown and typed, which the hook holds by reference, still
        // exist, and before the next pass creates another.
        m_frame.reset();
    }
    db::SetChooseDataSourceHook(nullptr);
    // Dropped last, because PostgreSQL refuses to drop a database that still has connections; both
    // frames are gone by now.
    server->DropDatabase(database, error);
}
