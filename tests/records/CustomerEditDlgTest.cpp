// The customer record dialog on a real database: insert, update, refusals, the duplicate
// warnings and the location button, driven through its real controls.
#include "records/CustomerEditDlg.h"

#include "platform/win/Edit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/TwoDesks.h"
#include "tests/shared/net/NetPeers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <functional>

namespace {

// It differs from IDOK and IDCANCEL. When a click does end the dialog, DoModal returns that result
// instead of this one, so a test can tell a refused save from a finished one.
constexpr int kStillOpen = 4242; // what the hook returns when the dialog did not end

void Type(CDialog& dlg, int id, const std::string& text) { dlg.GetDlgItem(id)->SetWindowText(text); }
void Click(CDialog& dlg, int id) { QTest::mouseClick(dlg.GetDlgItem(id)->GetSafeHwnd(), Qt::LeftButton); }
// Leaves the box the way a user does: focus moves on to the next box.
void Leave(CDialog& dlg, int id)
{
    // Qt delivers focus changes only within the active window, so the wait comes first; otherwise
    // the box might not see that it lost the focus. Passing 1012 itself as the id would move no
    // focus away.
    dlg.GetSafeHwnd()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.GetSafeHwnd()));
    dlg.GetDlgItem(id)->SetFocus();
    dlg.GetDlgItem(1012)->SetFocus();
}

} // namespace

// Opens the dialog through DoModal and uses the fixture's modalDialog hook to act as the user
// while its controls exist. Tests copy what the controls show into locals inside the action, then
// check the result, m_Params, the collected messages and the table after Run returns.
class CustomerEditDlgTest : public DatabaseTest
{
protected:
    // Runs the dialog with the actions; returns DoModal's result.
    int Run(CCustomerEditDlg& dlg, std::function<void(CCustomerEditDlg&)> act)
    {
        // Cleared on each run, because a dialog may end before the hook is reached, and a value
        // left from an earlier run would hide that.
        m_hookCalled = false;
        m_hooks->modalDialog = [&](CDialog& d) {
            m_hookCalled = true;
            act(static_cast<CCustomerEditDlg&>(d));
            return kStillOpen;
        };
        // The connection has to be set before DoModal, as the dialog reads its record and writes
        // to the table through it.
        dlg.m_pConnection = &m_db;
        return int(dlg.DoModal());
    }
    // Tells whether the last Run got as far as the user's actions.
    bool m_hookCalled = false;
};

TEST_F(CustomerEditDlgTest, InsertNumbersFromOneStampsBothTimesAndFilesTheCategory)
{
    Exec("insert into CustomerClass values (3, 1, '上海', '/华东/上海')");
    CCustomerEditDlg dlg;
    // Category, path and handler are handed over before the dialog opens. The path carries a
    // closing slash that the CustomerClass row does not have, and it is saved exactly as given
    // here.
    dlg.m_nClassId = 3;
    dlg.m_strClassPath = "/华东/上海/";
    dlg.m_strCategory = "代理商";
    dlg.m_strHandler = "张三";
    std::string handlerShown;
    int result = Run(dlg, [&](CCustomerEditDlg& d) {
        handlerShown = d.GetDlgItemText(1001);
        // The apostrophe would end a quoted SQL literal early if it were pasted in raw, so the
        // saved name also checks how values reach the statement.
        Type(d, 1012, "O'Neil 贸易");
        Type(d, 1126, "021-5555");
        Type(d, 1007, "第一行\r\n第二行");
        // Ticks the reseller box, which is why the row below reads 1 for IsReseller and 0 for
        // IsProvider.
        Click(d, 1033);
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK) << (m_messages.empty() ? "" : m_messages.back());
    EXPECT_EQ(handlerShown, "张三");
    EXPECT_EQ(Column("select KeyId||'|'||CustomerName||'|'||Phone||'|'||Handler||'|'||IsReseller||'|'||IsProvider||'|'||"
                     "CustomerClass||'|'||ClassPath||'|'||Category from CustomerData"),
              "1|O'Neil 贸易|021-5555|张三|1|0|3|/华东/上海/|代理商");
    EXPECT_EQ(Column("select Comment from CustomerData"), "第一行\r\n第二行");
    // Both times are compared with the fixture's m_now, so the result does not depend on how long
    // the test takes.
    std::string stamp = timetext::Format(m_now);
    EXPECT_EQ(Column("select RegTime||'|'||LastTime from CustomerData"), stamp + "|" + stamp);
    // After OK the document in m_Params holds the saved record, including the new key; a caller
    // can show the row without reading it again.
    EXPECT_STREQ(dlg.m_Params.GetString(".", "KeyId"), "1");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "CustomerName"), "O'Neil 贸易");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "IsReseller"), "1");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "IsProvider"), "0");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "Handler"), "张三");
    EXPECT_EQ(std::string(dlg.m_Params.GetString(".", "RegTime")) + "|" + dlg.m_Params.GetString(".", "LastTime"),
              stamp + "|" + stamp)
        << "the lists show the new row's times from the document";

    // The next one takes the largest key plus one, whatever gaps lie below it.
    Exec("insert into CustomerData(KeyId, CustomerName) values (41, 'x')");
    CCustomerEditDlg second;
    ASSERT_EQ(Run(second, [](CCustomerEditDlg& d) { Type(d, 1012, "y"); Click(d, IDOK); }), IDOK);
    // Keys 1 and 41 are on file, so the next is 41 + 1 = 42, not the free 2.
    EXPECT_STREQ(second.m_Params.GetString(".", "KeyId"), "42");
    // With no category, path or class set by the caller, the record falls back to these defaults.
    EXPECT_EQ(Column("select ClassPath||'|'||Category||'|'||CustomerClass from CustomerData where KeyId=42"),
              "未分类/|直接客户|0");
}

TEST_F(CustomerEditDlgTest, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    struct Case
    {
        const char* what;
        // Runs before the dialog opens, to bring the database into the state the case needs.
        std::function<void(DatabaseTest&)> prepare;
        std::string name;
        // An empty text accepts whatever message comes, for a failure whose wording belongs to the
        // database.
        std::string message; // start of the message shown
        int classId = 0; // the category the new customer is filed under
    };
    std::string longName;
    // 101 characters, one more than the column takes.
    for (int i = 0; i < 101; ++i)
        longName += "丙";
    // The order matters: the last case renames CustomerData to Gone, so a case placed after it
    // would find no table.
    std::vector<Case> cases = {
        { "empty name", [](DatabaseTest&) {}, "", "客户名称不能为空" },
        { "name longer than its column", [](DatabaseTest&) {}, longName, "字段 客户名称 最多 100 个字符" },
        { "category removed by another desk", [](DatabaseTest&) {}, "x", "指定的数据不存在!", 9 },
        { "largest-key query fails", [](DatabaseTest& t) { t.m_db.Execute("alter table CustomerData rename to Gone"); },
          "x", "" },
    };
    for (const Case& c : cases) {
        m_messages.clear();
        c.prepare(*this);
        CCustomerEditDlg dlg;
        dlg.m_nClassId = c.classId;
        bool openAfterOk = false;
        int result = Run(dlg, [&](CCustomerEditDlg& d) {
            Type(d, 1012, c.name);
            Click(d, IDOK);
            // The window handle is tested first, since a dialog that had closed would have no
            // window to ask about visibility.
            openAfterOk = d.GetSafeHwnd() && d.IsWindowVisible();
        });
        EXPECT_EQ(result, kStillOpen) << c.what;
        EXPECT_TRUE(openAfterOk) << c.what;
        ASSERT_EQ(m_messages.size(), 1u) << c.what;
        // rfind with position 0 can match only at the start, so this is a starts-with test, and an
        // empty c.message passes it.
        EXPECT_EQ(m_messages[0].rfind(c.message, 0), 0u) << c.what << ": " << m_messages[0];
        // A key in the document would make a refused record look saved, so it must still be
        // missing.
        EXPECT_EQ(dlg.m_Params.GetString(".", "KeyId"), nullptr) << c.what;
    }
    // The rows are counted under the new table name, and cover the refusals before the rename as
    // well.
    EXPECT_EQ(Column("select count(*) from Gone"), "0");
}

TEST_F(CustomerEditDlgTest, UpdateChangesTheShownFieldsAndLastTimeOnly)
{
    Exec("insert into CustomerData(KeyId, CustomerName, Handler, Mobile, IsProvider, CustomerClass, ClassPath, Category, "
         "RegTime, LastTime, Comment) values (7, '旧名', '李四', '13900000000', 1, 5, '/A/B/', '代理商', "
         "'2020-01-01 08:00:00', '2020-01-01 08:00:00', NULL)");
    Exec("insert into CustomerData(KeyId, CustomerName, Mobile) values (8, '别家', '13911111111')");
    CCustomerEditDlg dlg;
    dlg.m_strHandler = "张三"; // the record's own handler wins
    // A KeyId in the document before opening makes this an edit of that record instead of an
    // insert.
    dlg.m_Params.SetString(".", "KeyId", "7");
    std::string shown;
    int result = Run(dlg, [&](CCustomerEditDlg& d) {
        // Ends with box 1007, whose Comment is NULL in the table and must show as empty, so the
        // expected text closes with a bare bar.
        shown = d.GetDlgItemText(1005) + "|" + d.GetDlgItemText(1012) + "|" + d.GetDlgItemText(1001) + "|"
            + d.GetDlgItemText(1003) + "|" + std::to_string(d.IsDlgButtonChecked(1034)) + "|"
            + std::to_string(d.IsDlgButtonChecked(1033)) + "|" + d.GetDlgItemText(1007);
        Type(d, 1012, "新名");
        // This is the mobile number of customer 8, which would bring up the warning on a new
        // record.
        Type(d, 1003, "13911111111");
        Leave(d, 1003); // no duplicate warning while editing, even for a number on file
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(shown, "7|旧名|李四|13900000000|1|0|");
    // Handler, category and RegTime keep their old values while LastTime moves from 2020 to m_now.
    EXPECT_EQ(Column("select CustomerName||'|'||Handler||'|'||Mobile||'|'||IsProvider||'|'||CustomerClass||'|'||"
                     "ClassPath||'|'||Category||'|'||RegTime||'|'||LastTime from CustomerData where KeyId=7"),
              "新名|李四|13911111111|1|5|/A/B/|代理商|2020-01-01 08:00:00|" + timetext::Format(m_now));
    EXPECT_STREQ(dlg.m_Params.GetString(".", "KeyId"), "7");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "IsProvider"), "1");
    EXPECT_STREQ(dlg.m_Params.GetString(".", "CustomerName"), "新名");
    EXPECT_EQ(std::string(dlg.m_Params.GetString(".", "LastTime")), timetext::Format(m_now));
}

TEST_F(CustomerEditDlgTest, AnUpdateWithTextLongerThanItsColumnKeepsTheDialogOpenAndTheRecordAsItWas)
{
    Exec("insert into CustomerData(KeyId, CustomerName, Phone) values (7, '旧名', '1')");
    CCustomerEditDlg dlg;
    dlg.m_Params.SetString(".", "KeyId", "7");
    bool openAfterOk = false;
    int result = Run(dlg, [&](CCustomerEditDlg& d) {
        Type(d, 1012, "新名");
        // 101 digits against a limit of 100; the name typed above is valid by itself.
        Type(d, 1126, std::string(101, '9'));
        Click(d, IDOK);
        openAfterOk = d.GetSafeHwnd() && d.IsWindowVisible();
    });
    EXPECT_EQ(result, kStillOpen);
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "字段 联系电话 最多 100 个字符，现有 101 个。");
    // The valid new name is not saved either: one field that does not fit refuses the whole
    // update.
    EXPECT_EQ(Column("select CustomerName||'|'||Phone from CustomerData"), "旧名|1");
}

TEST_F(CustomerEditDlgTest, ARecordThatCannotBeLoadedIsNeverSavedOver)
{
    Exec("insert into CustomerData(KeyId, CustomerName) values (3, 'a')");
    // Customer 3 is on file. 99 matches nobody, while "3 or 1=1" would find customer 3 if it went
    // into the where clause as it stands.
    for (const char* key : { "99", "3 or 1=1", "-3" }) {
        m_messages.clear();
        CCustomerEditDlg dlg;
        dlg.m_Params.SetString(".", "KeyId", key);
        // The empty action is never reached: loading fails, the dialog cancels itself, and
        // m_hookCalled stays false.
        EXPECT_EQ(Run(dlg, [](CCustomerEditDlg&) {}), IDCANCEL) << key;
        EXPECT_FALSE(m_hookCalled) << key;
        EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" }) << key;
    }
    // Removed while the dialog was open: the save says so and stays open.
    m_messages.clear();
    CCustomerEditDlg dlg;
    dlg.m_Params.SetString(".", "KeyId", "3");
    int result = Run(dlg, [&](CCustomerEditDlg& d) {
        // The record was loaded by now, so the dialog still holds its values when the save finds
        // no row to update.
        Exec("delete from CustomerData where KeyId=3");
        Click(d, IDOK);
    });
    EXPECT_EQ(result, kStillOpen);
    EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
    // The save must not bring the removed customer back as a new row.
    EXPECT_EQ(Column("select count(*) from CustomerData"), "0");
}

TEST_F(CustomerEditDlgTest, DuplicateNumbersWarnWithoutBlockingOnNewRecords)
{
    Exec("insert into CustomerData(KeyId, CustomerName, Phone, Mobile) values (1, '老客户', '0571-888', '13812345678')");
    struct Case
    {
        int box;
        const char* typed;
        // The messages in order; an empty list means no warning at all.
        std::vector<std::string> expected;
    };
    // Quotes are dropped before the search, so 0571'-888' finds 0571-888 and a lone quote counts
    // as nothing typed. Customers saved by earlier rounds stay: from the second round on, more
    // than one has the phone 0571-888, yet a single warning names the first customer. Those saved
    // without a phone must not match an empty box.
    std::vector<Case> cases = {
        { 1126, "0571-888", { "此客户资料已经存在:\r\n老客户\r\n电话:0571-888" } },
        { 1126, "0571'-888'", { "此客户资料已经存在:\r\n老客户\r\n电话:0571-888" } },
        { 1003, "13812345678", { "此客户资料已经存在:\r\n老客户\r\n手机:13812345678" } },
        { 1003, "13800000000", {} },
        { 1126, "'", {} },
        { 1126, "", {} },
    };
    for (const Case& c : cases) {
        m_messages.clear();
        CCustomerEditDlg dlg;
        int result = Run(dlg, [&](CCustomerEditDlg& d) {
            Type(d, 1012, "新客户");
            Type(d, c.box, c.typed);
            Leave(d, c.box);
            // Saving after the warning shows that it only informs.
            Click(d, IDOK);
        });
        EXPECT_EQ(result, IDOK) << c.typed;
        EXPECT_EQ(m_messages, c.expected) << c.typed;
    }
    // The customer on file plus six saved by the cases makes 7.
    EXPECT_EQ(Column("select count(*) from CustomerData"), "7");
}

TEST_F(CustomerEditDlgTest, LocationButtonNeedsSevenDigitsAndSaysWhenTheLookupFails)
{
    // No lookup service is configured in the test's program folder.
    for (const auto& [mobile, expected] : std::vector<std::pair<std::string, std::vector<std::string>>> {
             { "138123", {} }, { "13812345678", { "查询失败" } } }) {
        m_messages.clear();
        CCustomerEditDlg dlg;
        std::string province = "unchanged";
        Run(dlg, [&](CCustomerEditDlg& d) {
            Type(d, 1003, mobile);
            // The marker would be lost if a skipped or failed lookup cleared or refilled the box.
            Type(d, 1020, "unchanged");
            Click(d, 1040);
            province = d.GetDlgItemText(1020);
        });
        // 138123 has six digits, so nothing is asked and nothing is said; the eleven digits of the
        // other number do start a lookup, which fails.
        EXPECT_EQ(m_messages, expected) << mobile;
        EXPECT_EQ(province, "unchanged");
    }
}

// The lookup service as it answers: a page sent in chunks, cut inside "&nbsp;" and inside
// a Chinese character. The boxes show the location as the service gave it, and the record
// keeps it.
TEST_F(CustomerEditDlgTest, LocationFromTheServiceFillsTheBoxesAndIsSaved)
{
    std::string error;
    int port = netpeers::SharedOrigin(error);
    // Port 0 means the test service did not start, with the reason in error.
    ASSERT_NE(port, 0) << error;
    // The lookup takes its host and port from this file, so it has to be written before the button
    // is clicked.
    testsupport::WriteFileBytes(m_dir.File("httpclient.ini"),
                                "[MobileLocation]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(port) + "\r\n");
    CCustomerEditDlg dlg;
    std::string province, city;
    int result = Run(dlg, [&](CCustomerEditDlg& d) {
        Type(d, 1012, "广州客户");
        Type(d, 1003, "13900000006");
        Click(d, 1040);
        // Read right after the click, so the lookup must have finished by the time the button's
        // handler returns.
        province = d.GetDlgItemText(1020);
        city = d.GetDlgItemText(1021);
        Click(d, IDOK);
    });
    ASSERT_EQ(result, IDOK) << (m_messages.empty() ? "" : m_messages.back());
    EXPECT_EQ(m_messages, std::vector<std::string>{});
    EXPECT_EQ(province, "广东");
    EXPECT_EQ(city, "广州");
    EXPECT_EQ(Column("select Mobile||'|'||Province||'|'||City from CustomerData"), "13900000006|广东|广州");

    // A port setting nobody can read asks no service, and the message names it.
    testsupport::WriteFileBytes(m_dir.File("httpclient.ini"), "[MobileLocation]\r\nHost=127.0.0.1\r\nPort=80x\r\n");
    CCustomerEditDlg again;
    Run(again, [&](CCustomerEditDlg& d) {
        Type(d, 1003, "13900000006");
        Click(d, 1040);
    });
    // The list was empty after the first run, so this one message comes from the bad port alone.
    EXPECT_EQ(m_messages, std::vector<std::string>{"查询失败\r\nhttpclient.ini 中 [MobileLocation] Port 的值无效: 80x"});
}

// The question another desk's change brings up, as a person sees it, and the dialog after
// the reload it offers.
TEST_F(CustomerEditDlgTest, PictureOfAChangeMadeOnAnotherDesk)
{
    const char* dir = std::getenv("BRINDO_SHOTS");
    // Without the variable there is nowhere to save pictures, so the test is skipped instead of
    // failing.
    if (!dir)
        GTEST_SKIP() << "BRINDO_SHOTS names no folder";
    QString folder = QString::fromLocal8Bit(dir);
    Exec("insert into CustomerData(KeyId, CustomerName, Handler) values (5, '华东贸易', '张三')");
    TwoDesks desks(*this);
    desks.Open();
    // Builds the box and grabs it without running it, then answers Yes in the user's place, so
    // nothing waits for a click.
    m_hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        std::vector<std::pair<QAbstractButton*, int>> buttons;
        std::unique_ptr<QMessageBox> box = win::BuildMessageBox(r.owner->GetSafeHwnd(), r, buttons);
        box->show();
        box->grab().save(folder + "/customer-changed-question.png");
        return IDYES;
    };
    CCustomerEditDlg dlg;
    dlg.m_Params.SetInt(".", "KeyId", 5);
    Run(dlg, [&](CCustomerEditDlg& d) {
        // Written after the dialog loaded customer 5 and before OK, so the save meets a record
        // that has changed since. The result 1 confirms that the row was hit.
        EXPECT_EQ(desks.m_other.Execute("update CustomerData set Phone='021-5555' where KeyId=5"), 1);
        // Gives this desk a change of its own to save against the other desk's phone number.
        Type(d, 1045, "南京路1号");
        Click(d, IDOK);
        // Taken after the question was answered with Yes, while the dialog is still up, to show
        // the reloaded record.
        d.GetSafeHwnd()->grab().save(folder + "/customer-reloaded.png");
    });
}
