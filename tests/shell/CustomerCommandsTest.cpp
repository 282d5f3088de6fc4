// The customer list and search commands show their view with their own condition and user
// name, on the frame's connection; 查询联系人 shows every customer's contacts.
#include "records/ContactSearchView.h"
#include "records/CustomerListView.h"
#include "records/CustomerSearchView.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"

#include "platform/sys/AppPath.h"
#include "platform/sys/SecretProtect.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/FrameLogin.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

// Runs each command on one frame and reads the resulting view's type, connection, filter, user
// name and rows. Checking the rows as well as the filter text shows that the condition really
// reached the query.
TEST(CustomerCommands, ShowTheCustomerListOrSearchWithTheirCondition)
{
    testsupport::TempDir dir;
    sys::SetProgramDirForTesting(dir.Path());
    sys::SetSecretKeyPathForTesting(dir.File("key/secret.key"));
    ASSERT_TRUE(shelltest::MakeProgramDatabase(dir.Path()));
    win::ScopedHooks hooks;
    std::vector<std::string> messages;
    // Answers any box at once, so none can block the test.
    hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        messages.push_back(r.text);
        return IDOK;
    };

    auto frame = testsupport::StartFrameAs(hooks, "roded", "roded");
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->m_strUserName, "roded");
    ASSERT_EQ(frame->m_Connection.Execute("insert into CustomerClass values (1, 0, 'A', '/A')"), 1);
    // One customer of each kind. Customer 2 has IsReseller 0 and counts as a reseller by its
    // Category alone, so it tests the second half of the "or" condition.
    ASSERT_EQ(frame->m_Connection.Execute(
                  "insert into CustomerData(KeyId, CustomerName, ClassPath, IsProvider, IsReseller, Category, LastTime) values "
                  "(1, 'c', '/A/', 0, 0, '直接客户', '2024-02'), (2, 'r', '/A/', 0, 0, '代理商', '2024-01'), (3, 'p', '/A/', 1, 0, '供应商', '2024-03')"),
              1);

    // The keys field lists the expected KeyId values in row order, joined by semicolons. The two
    // provider commands expect no user name, although roded is logged in.
    struct Case
    {
        UINT id;
        const char* filter;
        const char* user;
        const char* keys;
        bool search;
    } cases[] = {
        { 32773, " IsProvider<1 ", "roded", "1;2", false },
        { 32802, " (IsReseller=1 or Category='代理商')", "roded", "2", false },
        { 32806, " IsProvider=1 ", "", "3", false },
        { 32815, " IsProvider < 1 ", "roded", "1;2", true },
        { 32804, " (IsReseller=1 or Category='代理商') ", "roded", "2", true },
        { 32807, " IsProvider=1 ", "", "3", true },
    };
    for (const Case& c : cases) {
        frame->RunCommand(c.id);
        // The list and search views share this base, so one loop can check both; the next line
        // tells them apart. The pointer is good only until the next command changes the view.
        auto* pView = dynamic_cast<CRecordListView*>(frame->m_wndViewHolder.GetView());
        ASSERT_NE(pView, nullptr) << c.id;
        EXPECT_EQ(dynamic_cast<CCustomerSearchView*>(pView) != nullptr, c.search) << c.id;
        EXPECT_EQ(pView->m_pConnection, &frame->m_Connection);
        EXPECT_EQ(pView->m_strFilter, c.filter) << c.id;
        EXPECT_EQ(pView->m_strUserName, c.user) << c.id;
        std::string keys;
        // Row 0 is the header and column 0 holds the KeyId. Customers 1 and 2 give "1;2".
        for (int row = 1; row < pView->GetGrid().GetRowCount(); ++row)
            keys += (row > 1 ? ";" : "") + pView->GetGrid().GetItemText(row, 0);
        EXPECT_EQ(keys, c.keys) << c.id;
    }
    // One contact belongs to an ordinary customer and one to a provider, so a leftover provider
    // condition would lose one of them.
    ASSERT_EQ(frame->m_Connection.Execute("insert into ContactData(KeyId, Name, CustomerId) values (1, 'a', 1), (2, 'b', 3)"),
              1);
    frame->RunCommand(32813);
    auto* pContacts = dynamic_cast<CContactSearchView*>(frame->m_wndViewHolder.GetView());
    ASSERT_NE(pContacts, nullptr);
    EXPECT_EQ(pContacts->m_pConnection, &frame->m_Connection);
    EXPECT_EQ(pContacts->GetGrid().GetItemText(1, 0), "2");
    // The header and both contacts; contact 2 comes first.
    EXPECT_EQ(pContacts->GetGrid().GetRowCount(), 3);
    // The frame goes while the test's hooks and directory still exist.
    frame.reset();
    // Windows are deleted later; make it now, before another test processes events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sys::SetProgramDirForTesting("");
    sys::SetSecretKeyPathForTesting("");
}
