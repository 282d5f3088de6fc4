// The wage search: roded searches everyone, anyone else only his own rows.
#include "plugins/payrill/MemoEditDlg.h"
#include "plugins/payrill/WageSearchView.h"
#include "shared/db/SqlText.h"
#include "tests/plugins/payrill/WageTest.h"

namespace {

// Searches a small wage table through the view's own toolbar fields and search command, and
// compares the keys shown in the grid with the rows expected. SetUp adds one formula column and
// seven rows with known keys, so a result such as "3;2;1" names its rows and their order at once.
// Search fills the fields and sends the command, Keys reads the grid, and the message list of the
// fixture tells whether the view complained.
class WageSearchViewTest : public WageTest
{
protected:
    void SetUp() override
    {
        WageTest::SetUp();
        Define("d1", "实发", ":=[基本工资]-100");
        const char* rows[][4] = {
            { "2007-01", "张三", "销售部", "经理" },
            { "2007-09", "张三", "销售部", "经理" },
            { "2007-10", "张三", "销售部", "经理" },
            { "2008-01", "张三", "销售部", "经理" },
            { "2007-02", "李四", "财务部", "会计" },
            { "2007-03", "O'Neil", "财务部", "出纳" },
        };
        // Keys follow the order of the table above: 1 to 4 are 张三, 5 is 李四 and 6 is O'Neil.
        int key = 1;
        for (const auto& r : rows)
            Exec("insert into WageData (KeyId, WageTerm, StaffName, Department, JobTitle, BaseWage) values ("
                + std::to_string(key++) + ", '" + r[0] + "', " + QuoteSqlText(r[1]) + ", '" + r[2] + "', '"
                + r[3] + "', 1000)");
        // Row 7 is the only one in the current month, the month a view shows when it opens.
        Exec("insert into WageData (KeyId, WageTerm, StaffName) values (7, '" + m_month + "', '张三')");
    }
    // Types the criteria (null: leave the field as it is) and searches.
    void Search(CWageSearchView& view, const char* month, const char* staff = nullptr,
        const char* department = nullptr, const char* job = nullptr)
    {
        const std::pair<UINT, const char*> fields[] = { { CWageSearchView::IDC_MONTH_EDIT, month },
            { CWageSearchView::IDC_STAFF_EDIT, staff }, { CWageSearchView::IDC_DEPARTMENT_EDIT, department },
            { CWageSearchView::IDC_JOB_EDIT, job } };
        // A field the view does not have is skipped like a null text, since the view of an
        // ordinary user has no staff field.
        for (const auto& [id, text] : fields)
            if (CWnd* pEdit = text ? view.GetToolbar().GetDlgItem(int(id)) : nullptr)
                pEdit->SetWindowText(text);
        view.SendMessage(WM_COMMAND, CWageSearchView::ID_WAGE_SEARCH, 0);
    }
    static std::string Keys(CWageSearchView& view) { return ColumnText(view.GetGrid(), 0); }
};

} // namespace

TEST_F(WageSearchViewTest, AnotherUserSeesOnlyHisOwnRowsWhateverHeTypes)
{
    // An empty month gives all five of his rows, latest first, but never 5 or 6. "2007-02" finds
    // nothing, because only 李四 has a row in that month, and "2007-1" must not match 2007-10 as a
    // mere prefix would.
    auto view = Open<CWageSearchView>("张三");
    EXPECT_EQ(Keys(*view), "7");
    EXPECT_FALSE(view->GetGrid().IsEditable());
    EXPECT_EQ(view->GetToolbar().GetDlgItem(CWageSearchView::IDC_STAFF_EDIT), nullptr);
    EXPECT_EQ(view->GetToolbar().GetDlgItem(CWageSearchView::IDC_MONTH_EDIT)->GetWindowText(), m_month);
    // A month means that month, however its digits are typed.
    const std::pair<const char*, const char*> cases[] = {
        { "2007-1", "1" },
        { "2007-01", "1" },
        { " 2007-10 ", "3" },
        { "", "7;4;3;2;1" },
        { "2007-02", "" },
        // A year is every month of it, never a neighbouring year's; quotes are dropped.
        { "2007", "3;2;1" },
        { "'2007'", "3;2;1" },
        { "2008", "4" },
    };
    for (const auto& [month, keys] : cases) {
        SCOPED_TRACE(month);
        Search(*view, month);
        EXPECT_EQ(Keys(*view), keys);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(WageSearchViewTest, AMonthThatIsNoneIsRefusedAndTheRowsShownStay)
{
    auto view = Open<CWageSearchView>("roded");
    CWnd* month = view->GetToolbar().GetDlgItem(CWageSearchView::IDC_MONTH_EDIT);
    // An accepted month is written back with two digits. The one row it finds is what must still
    // be shown after each refusal below.
    Search(*view, "2007-1");
    ASSERT_EQ(Keys(*view), "1");
    EXPECT_EQ(month->GetWindowText(), "2007-01");
    for (const char* typed : { "2007-0", "2007-13", "2007-001", "20071", "0000", "200", "%", "abc", "' or '1'='1" }) {
        SCOPED_TRACE(typed);
        m_messages.clear();
        Search(*view, typed);
        ASSERT_EQ(m_messages.size(), 1u);
        // rfind from position 0 tests for a prefix: the message begins with the field's name and
        // the text exactly as typed. That text also stays in the field, so the user can correct
        // it.
        EXPECT_EQ(m_messages[0].rfind("字段 所得期间 的值 \"" + std::string(typed) + "\"", 0), 0u) << m_messages[0];
        EXPECT_EQ(Keys(*view), "1");
        EXPECT_EQ(month->GetWindowText(), typed);
    }
}

TEST_F(WageSearchViewTest, RodedSearchesEveryoneByNameDepartmentAndJob)
{
    auto view = Open<CWageSearchView>("roded");
    EXPECT_EQ(Keys(*view), "7");
    struct Case
    {
        const char* month;
        const char* staff;
        const char* department;
        const char* job;
        const char* keys;
    };
    // Criteria that are filled in must all hold, and empty ones do not limit: the department alone
    // gives 6 and 5, and with month and job only 5 is left.
    const Case cases[] = {
        { "", "", "", "", "7;6;5;4;3;2;1" },
        { "", "", "财务部", "", "6;5" },
        { "2007-2", "", "财务部", "会计", "5" },
        { "", "O'Neil", "", "", "" }, // the quote is removed: "ONeil"
        { "", "张三", "", "", "7;4;3;2;1" },
        { "2007-10", "张三", "", "", "3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.staff + "/" + c.department + "/" + c.job);
        Search(*view, c.month, c.staff, c.department, c.job);
        EXPECT_EQ(Keys(*view), c.keys);
    }
    // With the name stored without its quote the same typed text finds the row, which shows that
    // the quote was removed from the criterion.
    Exec("update WageData set StaffName='ONeil' where KeyId=6");
    Search(*view, "", "O'Neil", "", "");
    EXPECT_EQ(Keys(*view), "6");
    // Formula cells are shaded after every search.
    Search(*view, "", "", "", "");
    // Row 0 holds the headings. Column 6 is d1, the first column after the six fixed ones.
    for (int row = 1; row < view->GetGrid().GetRowCount(); ++row)
        EXPECT_EQ(view->GetGrid().GetItemBkColour(row, 6), CWageView::kFormulaBack);
}

TEST_F(WageSearchViewTest, AFailedSearchIsShownAndLeavesNoRows)
{
    auto view = Open<CWageSearchView>("roded");
    Search(*view, "", "", "", "");
    ASSERT_GT(view->GetGrid().GetRowCount(), 1);
    // With the table gone the query itself fails. Only the heading row may remain, or the rows of
    // the previous search would pass for the result of this one.
    Exec("alter table WageData rename to WageGone");
    Search(*view, "2008-01", "", "", "");
    EXPECT_EQ(view->GetGrid().GetRowCount(), 1);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(WageSearchViewTest, TheCommentIsShownReadOnly)
{
    Exec("update WageData set WageComment='加班' where KeyId=7");
    auto view = Open<CWageSearchView>("张三");
    // Nothing is selected yet, so the command only asks for a selection.
    view->SendMessage(WM_COMMAND, CWageSearchView::ID_VIEW_COMMENT, 0);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要查看的信息!" });
    bool hasSave = true;
    std::string text;
    // The hook stands in for the user: it notes what the dialog offers, then changes the text and
    // presses Enter. The last check reads the database to see that the change was not stored.
    m_hooks->modalDialog = [&](CDialog& dlg) {
        hasSave = dlg.GetDlgItem(IDOK) != nullptr;
        text = dlg.GetDlgItemText(CMemoEditDlg::IDC_MEMO);
        dlg.SetDlgItemText(CMemoEditDlg::IDC_MEMO, "改了");
        dlg.OnOK(); // Enter: nothing in read-only use
        return IDCANCEL;
    };
    view->GetGrid().SetFocusCell(1, 2);
    NM_GRIDVIEW nm {};
    nm.hdr.idFrom = CWageView::IDC_WAGE_GRID;
    nm.hdr.code = NM_DBLCLK;
    nm.iRow = 0; // a heading: the focused row counts
    view->SendMessage(WM_NOTIFY, nm.hdr.idFrom, LPARAM(&nm));
    // Delivers whatever the double click has posted before the noted values are checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(hasSave);
    EXPECT_EQ(text, "加班");
    EXPECT_EQ(Column("select WageComment from WageData where KeyId=7"), "加班");
}
