// The customer picker on a real database: the category limit kept across searches, the
// search in name and contact, and what 确定, a double click and 取消 hand back.
#include "records/SelectCustomerDlg.h"

#include "tests/records/GridClicks.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>

class SelectCustomerDlgTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec("insert into CustomerData(KeyId, CustomerName, Contact, Category, LastTime) values "
             "(1, '华东贸易', '王五', '供应商', '2024-01-01 08:00:00'), "
             "(2, 'O''Brien Ltd', '赵六', '供应商', '2024-03-01 08:00:00'), "
             "(3, '江南机电', 'O''Neil', '客户', '2024-02-01 08:00:00'), "
             "(4, '北方钢材', '钱七', '供应商', '2024-02-01 08:00:00')");
    }
    static std::string Keys(CGridCtrl& grid)
    {
        std::string out;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += (row > 1 ? ";" : "") + grid.GetItemText(row, 0);
        return out;
    }
    static void SearchFor(CSelectCustomerDlg& d, const std::string& text)
    {
        d.SetDlgItemText(CSelectCustomerDlg::IDC_SEARCH_TEXT, text);
        QTest::mouseClick(d.GetDlgItem(CSelectCustomerDlg::IDC_SEARCH)->GetSafeHwnd(), Qt::LeftButton);
    }
};

TEST_F(SelectCustomerDlgTest, TheCategoryHoldsAcrossSearchesInNameAndContact)
{
    struct Case
    {
        const char* category;
        const char* text;
        const char* keys;
    } cases[] = {
        { "供应商", nullptr, "2;4;1" }, // newest LastTime first
        { "供应商", "'", "2" }, // a quote in the name
        { "供应商", "王", "1" }, // the contact person
        { "供应商", "O'", "2" }, // 3 matches but is no provider
        { "供应商", "", "2;4;1" }, // an empty text lists the category again
        { "", "O'", "2;3" },
    };
    for (const Case& c : cases) {
        std::string keys;
        m_hooks->modalDialog = [&](CDialog& dlg) {
            auto& d = static_cast<CSelectCustomerDlg&>(dlg);
            if (c.text)
                SearchFor(d, c.text);
            keys = Keys(d.GetGrid());
            return IDCANCEL;
        };
        CSelectCustomerDlg dlg;
        dlg.m_pConnection = &m_db;
        dlg.m_strCategory = c.category;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(keys, c.keys) << c.category << " / " << (c.text ? c.text : "(none)");
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SelectCustomerDlgTest, OkNeedsASelectionAndADoubleClickChoosesTheRow)
{
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto& d = static_cast<CSelectCustomerDlg&>(dlg);
        d.SendMessage(WM_COMMAND, IDOK, 0); // nothing selected: stays open
        EXPECT_EQ(m_messages, std::vector<std::string>({ "请选择客户资料!" }));
        gridclicks::DoubleClick(d.GetGrid(), 2);
        QCoreApplication::processEvents();
        return IDCANCEL;
    };
    CSelectCustomerDlg dlg;
    dlg.m_pConnection = &m_db;
    dlg.m_strCategory = "供应商";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nCustomerId, 4);
    EXPECT_EQ(dlg.m_strCustomerName, "北方钢材");
    EXPECT_NE(testsupport::ReadFileBytes(m_dir.File("res/gridpos.ini")).find("CSelectCustomerDlg"), std::string::npos);
}

TEST_F(SelectCustomerDlgTest, ReturnInTheSearchTextSearchesAsTheTemplateSays)
{
    // 查询 is the template's default push button, so Return searches; 确定 would refuse
    // with a message since nothing is selected.
    std::string keys;
    bool open = false;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto& d = static_cast<CSelectCustomerDlg&>(dlg);
        CWnd* edit = d.GetDlgItem(CSelectCustomerDlg::IDC_SEARCH_TEXT);
        edit->SetWindowText("王");
        edit->SetFocus();
        QTest::keyClick(edit->GetSafeHwnd(), Qt::Key_Return);
        keys = Keys(d.GetGrid());
        open = d.GetSafeHwnd() && d.GetSafeHwnd()->isVisible();
        return IDCANCEL;
    };
    CSelectCustomerDlg dlg;
    dlg.m_pConnection = &m_db;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(keys, "1");
    EXPECT_TRUE(open);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SelectCustomerDlgTest, ASelectionMadeBeforeASearchChoosesNothingAfterIt)
{
    // Row 1 is customer 2 before the search and customer 1, never picked, after it.
    std::vector<std::string> messages;
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto& d = static_cast<CSelectCustomerDlg&>(dlg);
        gridclicks::Click(d.GetGrid(), 1);
        SearchFor(d, "王");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        messages = m_messages;
        return IDCANCEL;
    };
    CSelectCustomerDlg dlg;
    dlg.m_pConnection = &m_db;
    dlg.m_strCategory = "供应商";
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nCustomerId, -1);
    EXPECT_EQ(messages, std::vector<std::string>({ "请选择客户资料!" }));
}
