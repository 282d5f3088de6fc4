// The data-source dialog answering the data layer's request: a file picked through the
// open-file dialog, a server typed in, and the checks that keep the dialog open.
#include "platform/db/Connection.h"
#include "platform/db/ConnectionStringText.h"
#include "platform/db/DataLink.h"
#include "platform/win/ComboBox.h"
#include "platform/win/DataSourceDlg.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// Sends a real mouse press and release, so the dialog reacts through its own button handling and
// no handler is called directly. The point is given because QTest otherwise clicks the widget's
// centre. The assertion on a missing control returns from this helper alone, and the calling test
// carries on.
void Click(CDialog& dlg, UINT id)
{
    CWnd* button = dlg.GetDlgItem(id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button->GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// Drives the whole path from the data layer's request to the dialog and back: PromptDataSource
// calls the installed chooser, the chooser opens the dialog, and the modalDialog hook plays the
// user. Message boxes are answered and their texts kept, so a test can check why the dialog
// refused.
class DataSourceDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::InstallDataSourceChooser();
        m_hooks->messageBox = [this](const win::MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return IDOK;
        };
    }
    // The chooser is registered with the data layer and not through m_hooks, so it has to be taken
    // out by hand or it would stay installed for later tests.
    void TearDown() override { db::SetChooseDataSourceHook(nullptr); }
    // Runs the command's prompt with the dialog answered by fill.
    bool Prompt(const std::function<void(CDialog&)>& fill, std::string& connect)
    {
        // The lambda holds fill by reference, so it is good for this call alone; the next Prompt
        // puts its own in place.
        m_hooks->modalDialog = [&](CDialog& dlg) {
            fill(dlg);
            // A dialog that refused OK and is still open has no IDOK result, so it counts as
            // cancelled and the prompt returns false.
            return dlg.GetModalResult() == IDOK ? IDOK : IDCANCEL;
        };
        return db::PromptDataSource(connect);
    }

    win::ScopedHooks m_hooks;
    std::vector<std::string> m_messages;
};

} // namespace

TEST_F(DataSourceDlgTest, FileThroughTheOpenDialogOrServerTypedIn)
{
    m_hooks->fileDialog = [](const win::FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_TRUE(r.open);
        return std::string("/srv/客户.mdb");
    };
    std::string connect;
    ASSERT_TRUE(Prompt([](CDialog& dlg) {
        // The server's fields wait until the server is chosen.
        EXPECT_FALSE(dlg.GetDlgItem(CDataSourceDlg::IDC_HOST)->IsWindowEnabled());
        // Nothing types a path in this test, so the path in the connection string can only have
        // come from the fileDialog hook.
        Click(dlg, CDataSourceDlg::IDC_BROWSE);
        Click(dlg, IDOK);
    }, connect));
    EXPECT_EQ(connect, "Provider=SQLite;Data Source=/srv/客户.mdb");

    // The second prompt reuses connect, which still holds the SQLite string; the comparison below
    // shows it is replaced and not added to.
    ASSERT_TRUE(Prompt([](CDialog& dlg) {
        Click(dlg, CDataSourceDlg::IDC_SERVER);
        EXPECT_TRUE(dlg.GetDlgItem(CDataSourceDlg::IDC_HOST)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(CDataSourceDlg::IDC_PATH)->IsWindowEnabled());
        // The port is filled in without typing and goes into the result as Port=5432.
        EXPECT_EQ(dlg.GetDlgItemText(CDataSourceDlg::IDC_PORT), "5432");
        dlg.SetDlgItemText(CDataSourceDlg::IDC_HOST, "db.firm.lan");
        dlg.SetDlgItemText(CDataSourceDlg::IDC_DATABASE, "brindo");
        dlg.SetDlgItemText(CDataSourceDlg::IDC_USER, "张三");
        // The semicolon and the key-like text test the quoting: written bare, the password would
        // end at "a" and a second Provider entry would follow.
        dlg.SetDlgItemText(CDataSourceDlg::IDC_PASSWORD, "a;Provider=SQLite");
        // Setting BRINDO_SHOTS to a folder saves a picture of the filled dialog. It is taken
        // before OK, while the window still exists, and no check depends on it.
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            dlg.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/data-source.png");
        Click(dlg, IDOK);
    }, connect));
    EXPECT_EQ(connect, "Provider=PostgreSQL;Host=db.firm.lan;Port=5432;Database=brindo;User ID=张三;"
                       "Password=\"a;Provider=SQLite\"");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DataSourceDlgTest, IncompleteChoiceKeepsTheDialogOpenWithAReason)
{
    struct Case
    {
        // False leaves the file choice the dialog starts with, and the host, port and database
        // texts then play no part in the answer.
        bool server;
        const char* host;
        const char* port;
        const char* database;
        const char* message;
    };
    // Each row has one thing wrong. The port rows lie on both sides of the range: 70000 is above
    // 65535 and 0 is below 1.
    const Case cases[] = {
        {false, "", "", "", "请选择数据库文件。"},
        {true, "", "5432", "brindo", "请输入主机。"},
        {true, "db", "5432", "", "请输入数据库。"},
        {true, "db", "70000", "brindo", "端口应是 1 到 65535 之间的数字。"},
        {true, "db", "0", "brindo", "端口应是 1 到 65535 之间的数字。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The fixture's list lives for the whole test, so without this a case would also see the
        // messages of the cases before it.
        m_messages.clear();
        // A marker value: a cancelled prompt must leave the caller's string as it was.
        std::string connect = "unchanged";
        EXPECT_FALSE(Prompt([&](CDialog& dlg) {
            if (c.server)
                Click(dlg, CDataSourceDlg::IDC_SERVER);
            dlg.SetDlgItemText(CDataSourceDlg::IDC_HOST, c.host);
            dlg.SetDlgItemText(CDataSourceDlg::IDC_PORT, c.port);
            dlg.SetDlgItemText(CDataSourceDlg::IDC_DATABASE, c.database);
            Click(dlg, IDOK);
            // OK must have been refused at this point. Cancel then ends the dialog, as a user
            // giving up would.
            EXPECT_NE(dlg.GetModalResult(), IDOK);
            Click(dlg, IDCANCEL);
        }, connect));
        EXPECT_EQ(connect, "unchanged");
        // Comparing the whole list also catches a second message box for the same mistake.
        EXPECT_EQ(m_messages, std::vector<std::string>{c.message});
    }
}

TEST_F(DataSourceDlgTest, AServersFieldsComeFilledAndTheEncryptionIsChosen)
{
    db::ConnectionTarget target;
    ASSERT_TRUE(db::ParseConnectionString("Provider=PostgreSQL;Host=db.firm.lan;Port=6543;Database=brindo;User ID=li;"
                                          "Password=ENC:unreadable;SSL Mode=Verify-Full;SSL Root Cert=/opt/brindo/ca.crt",
                                          target, nullptr));
    // Sets the hook directly, since Prompt calls the overload that takes no starting choice.
    m_hooks->modalDialog = [](CDialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(CDataSourceDlg::IDC_SERVER), BST_CHECKED);
        EXPECT_TRUE(dlg.GetDlgItem(CDataSourceDlg::IDC_HOST)->IsWindowEnabled());
        // The password field comes up empty although the parsed string has a Password entry, so a
        // password has to be typed before OK.
        for (auto [id, text] : {std::pair{CDataSourceDlg::IDC_HOST, "db.firm.lan"}, std::pair{CDataSourceDlg::IDC_PORT, "6543"},
                                std::pair{CDataSourceDlg::IDC_DATABASE, "brindo"}, std::pair{CDataSourceDlg::IDC_USER, "li"},
                                std::pair{CDataSourceDlg::IDC_PASSWORD, ""},
                                std::pair{CDataSourceDlg::IDC_SSLROOTCERT, "/opt/brindo/ca.crt"}})
            EXPECT_EQ(dlg.GetDlgItemText(id), text) << id;
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            dlg.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/data-source-server.png");
        dlg.SetDlgItemText(CDataSourceDlg::IDC_PASSWORD, "typed");
        Click(dlg, IDOK);
        return dlg.GetModalResult() == IDOK ? IDOK : IDCANCEL;
    };
    std::string connect;
    ASSERT_TRUE(db::PromptDataSource(db::ServerChoice(target), connect));
    // The mode was given as Verify-Full and is written back as verify-full; the typed password
    // takes the place of the stored one.
    EXPECT_EQ(connect, "Provider=PostgreSQL;Host=db.firm.lan;Port=6543;Database=brindo;User ID=li;Password=typed;"
                       "SSL Mode=verify-full;SSL Root Cert=/opt/brindo/ca.crt");

    // The default leaves the key out; disable is written.
    for (auto [index, written] : {std::pair{0, ""}, std::pair{3, ";SSL Mode=disable"}}) {
        // The init-capture makes a plain copy of index, because C++17 does not let a lambda
        // capture a structured binding by name.
        m_hooks->modalDialog = [index = index](CDialog& dlg) {
            Click(dlg, CDataSourceDlg::IDC_SERVER);
            dlg.SetDlgItemText(CDataSourceDlg::IDC_HOST, "db");
            dlg.SetDlgItemText(CDataSourceDlg::IDC_DATABASE, "brindo");
            static_cast<CComboBox*>(dlg.GetDlgItem(CDataSourceDlg::IDC_SSLMODE))->SetCurSel(index);
            Click(dlg, IDOK);
            return dlg.GetModalResult() == IDOK ? IDOK : IDCANCEL;
        };
        // This overload brings no starting choice, so the lambda has to choose the server itself
        // before filling its fields.
        ASSERT_TRUE(db::PromptDataSource(connect));
        EXPECT_EQ(connect, std::string("Provider=PostgreSQL;Host=db;Port=5432;Database=brindo") + written);
    }
}
