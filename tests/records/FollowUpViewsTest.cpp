// Communication records and track plans on a real database and real widgets: the search
// with the frame's base condition, the criteria file, the tints by date under a fixed clock,
// the record dialogs, completing a plan (both writes or neither), and the customer pages.
#include "records/CustomerTabView.h"
#include "records/FollowUpEditDlg.h"
#include "records/FollowUpSearchView.h"
#include "records/TraceSearchDlg.h"
#include "records/TrackPlanSearchView.h"
#include "shared/db/SqlText.h"
#include "shared/db/TimeText.h"
#include "shared/settings/IniDocument.h"

#include "tests/support/RecordViewTest.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <memory>

// Fixture for communication records and track plans. It adds two customers to what RecordViewTest
// sets up and derives its dates from m_now, so the tints and default months come out the same on
// whatever day the tests run. Most tests install a modalDialog hook or AnswerWithOk, send a
// command to the view, then compare the grid's keys or tints and the database rows.
class FollowUpViewsTest : public RecordViewTest
{
protected:
    void SetUp() override
    {
        RecordViewTest::SetUp();
        // The two customers have different handlers, so a base condition on Handler separates
        // their records.
        Exec("insert into CustomerData(KeyId, CustomerName, Handler, Contact) values "
             "(3, '华东贸易', '张三', '王五'), (4, '江南机电', '李四', '赵六')");
        // Format gives date and time, and the first ten characters are the date: "2024-03-01
        // 09:00:00" becomes "2024-03-01". A day is 86400 seconds.
        m_today = timetext::Format(m_now).substr(0, 10);
        m_yesterday = timetext::Format(m_now - 86400).substr(0, 10);
        m_tomorrow = timetext::Format(m_now + 86400).substr(0, 10);
    }
    template <class View> View& Open(const std::string& filter = "") { return OpenView<View>("", filter); }
    CCustomerTabView& Tabs(int customer) { return OpenTabs<CCustomerTabView>(customer); }
    // The tint of each data row's cells 0 and 1 as "key:c0/c1" ("-": none).
    static std::string Tints(CGridCtrl& grid)
    {
        auto name = [](COLORREF c) -> std::string {
            // A COLORREF holds blue, green and red from the high byte to the low one, so 0xE0E0FF
            // has full red and is a light red, not a light blue.
            switch (c) {
            case 0xE0FFE0: return "green";
            case 0xF0FFF0: return "pale";
            case 0xE0E0FF: return "red";
            default: return "-"; // the grid's own colour
            }
        };
        std::string out;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            out += (row > 1 ? ";" : "") + grid.GetItemText(row, 0) + ":" + name(grid.GetItemBkColour(row, 0)) + "/"
                + name(grid.GetItemBkColour(row, 1));
        return out;
    }
    static void SelectRow(CGridCtrl& grid, int row) { SelectRows(grid, row, row); }

    std::string m_today, m_yesterday, m_tomorrow;
};

TEST_F(FollowUpViewsTest, TraceSearchKeepsTheBaseConditionAndCombinesTheCriteria)
{
    const std::string month = m_today.substr(0, 7);
    // Record 14 lies outside the current month and its contact contains a quote, doubled here for
    // SQL. Record 16 belongs to the other handler and must stay hidden throughout.
    Exec("insert into TraceData(KeyId, CustomerId, CustomerName, Contact, Handler, Title, FDTime) values "
         "(14, 3, '华东贸易', 'O''Neil', '张三', '报价', '2008-05-02 09:00:00'), "
         "(15, 3, '华东贸易', '王五', '张三', '回访', '"
        + m_today + " 09:00:00'), (16, 4, '江南机电', '赵六', '李四', '回访', '" + m_today + " 10:00:00')");
    auto& view = Open<CTraceSearchView>(" Handler='张三' ");
    // Opening the view applies the base condition alone; the month default comes in with the
    // search dialog.
    EXPECT_EQ(GridKeys(view.GetGrid()), "15;14");
    struct Case
    {
        // Pairs of control id and text to type. A box that is not listed keeps what the dialog
        // opened with, so {} searches the current month, and { 1020, "" } is needed to lift that
        // limit.
        std::vector<std::pair<UINT, std::string>> typed;
        const char* keys;
    } cases[] = {
        { { { 1020, "" } }, "15;14" },
        { {}, "15" }, // the dialog opens on the current month
        { { { 1001, "李四" } }, "" }, // the base condition holds whatever the 经理人 criterion says
        { { { 1005, "15" } }, "15" }, // key and month both apply
        { { { 1005, "14" } }, "" },
        { { { 1005, "14" }, { 1020, "2008-05" } }, "14" },
        { { { 1020, "" }, { 1010, "'" } }, "14" }, // a quote in a criterion
        { { { 1020, "" }, { 1024, "回" }, { 1030, "华东" } }, "15" },
    };
    for (const Case& c : cases) {
        // Each search starts from empty criteria, as a user clears the boxes.
        std::filesystem::remove(m_dir.File("data/trace_search.ini"));
        // Has to be arranged before the command, since the dialog opens and closes within
        // SendMessage.
        AnswerWithOk(c.typed);
        view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_FIND, 0);
        EXPECT_EQ(GridKeys(view.GetGrid()), c.keys) << c.keys;
    }
    EXPECT_TRUE(m_messages.empty());
}

// The 编号 criterion is one whole number or nothing: "15abc" is refused in the dialog
// rather than find record 15, and such a text in an older criteria file finds no record.
TEST_F(FollowUpViewsTest, AKeyCriterionThatIsNotOneWholeNumberFindsNothing)
{
    Exec("insert into TraceData(KeyId, CustomerId, FDTime) values (15, 3, '2008-05-02 09:00:00')");
    auto& view = Open<CTraceSearchView>();
    ASSERT_EQ(GridKeys(view.GetGrid()), "15");
    // Lenient parsing would accept the leading digits of these texts, for instance 15 from "15abc"
    // or 1 from "1 5".
    for (const char* typed : { "15abc", "1 5", "15.0" }) {
        m_messages.clear();
        std::filesystem::remove(m_dir.File("data/trace_search.ini"));
        bool refused = false;
        // Clears the month, because record 15 is from 2008, and presses OK on the bad key. The
        // refusal is judged inside the hook, while the dialog can still be looked at: it must be
        // visible and must have given a message.
        m_hooks->modalDialog = [&](CDialog& d) {
            d.SetDlgItemText(1020, "");
            d.SetDlgItemText(1005, typed);
            Ok(d);
            refused = d.GetSafeHwnd() && d.IsWindowVisible() && !m_messages.empty();
            return IDCANCEL;
        };
        view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_FIND, 0);
        EXPECT_TRUE(refused) << typed;
        ASSERT_EQ(m_messages.size(), 1u) << typed;
        EXPECT_NE(m_messages[0].find("编号"), std::string::npos) << m_messages[0];
        // A refused entry must not reach the criteria file, or the next search would open with it.
        EXPECT_FALSE(std::filesystem::exists(m_dir.File("data/trace_search.ini"))) << "nothing saved for " << typed;
    }
    AnswerWithOk({ { 1020, "" }, { 1005, " 15 " } });
    view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_FIND, 0);
    EXPECT_EQ(GridKeys(view.GetGrid()), "15") << "blanks around the number are no fault";
    // The grid already shows "15" from the search before. A second record makes the next result,
    // "16;15", differ from it, so a search that did nothing would be noticed.
    Exec("insert into TraceData(KeyId, CustomerId, FDTime) values (16, 3, '2008-05-02 10:00:00')");
    AnswerWithOk({ { 1020, "" }, { 1005, "  " } });
    view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_FIND, 0);
    EXPECT_EQ(GridKeys(view.GetGrid()), "16;15") << "a box of blanks asks for no key, not for key 0";

    CIniDocument older;
    older.SetString(".", "KeyId", "15abc");
    // The bad text becomes the condition KeyId=0, which matches none of the records here. Dropping
    // the condition instead would list all of them.
    EXPECT_EQ(CTraceSearchDlg::SearchConditions(older, "FDTime"), std::vector<std::string> { " KeyId=0" });
}

TEST_F(FollowUpViewsTest, TheCriteriaFileKeepsTheContactAndTheMonthDefault)
{
    std::string shown;
    // Runs in both rounds and overwrites shown, so what is compared afterwards is what the second
    // dialog opened with.
    m_hooks->modalDialog = [&](CDialog& d) {
        shown = d.GetDlgItemText(1020) + "|" + d.GetDlgItemText(1010);
        d.SetDlgItemText(1010, "王五");
        d.SetDlgItemText(1020, "");
        // A click that is accepted ends the dialog with IDOK; the IDCANCEL returned below does not
        // replace that, as the assertion on DoModal shows.
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    // A new dialog object in each round, so the contact can come back through nothing but the
    // saved file.
    for (int i = 0; i < 2; ++i) {
        CTraceSearchDlg dlg;
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }
    // Saved empty, the time opens on the month again; the contact comes back.
    EXPECT_EQ(shown, m_today.substr(0, 7) + "|王五");
    EXPECT_NE(testsupport::ReadFileBytes(m_dir.File("data/trace_search.ini")).find("CONTACT"), std::string::npos);
}

TEST_F(FollowUpViewsTest, TracesOfTodayAndYesterdayAreTinted)
{
    // Covers the edges of a day: the last second of yesterday, an empty time, and a date without a
    // time of day.
    Exec("insert into TraceData(KeyId, CustomerId, FDTime) values (1, 3, '" + m_today + " 08:00:00'), (2, 3, '"
        + m_yesterday + " 23:59:59'), (3, 3, '2001-01-01 00:00:00'), (4, 3, ''), (5, 3, '" + m_today + "')");
    auto& view = Open<CTraceSearchView>();
    // The tint is on cell 1 alone: green for today, pale for yesterday, none for older or empty
    // times. Record 5 shows that a bare date counts as today.
    EXPECT_EQ(Tints(view.GetGrid()), "5:-/green;4:-/-;3:-/-;2:-/pale;1:-/green");
}

TEST_F(FollowUpViewsTest, ANewTraceIsPrefilledFromTheCustomerAndGetsItsKey)
{
    // The highest key in use is 40, so the new record is expected to get 41.
    Exec("insert into TraceData(KeyId, CustomerId) values (40, 4)");
    std::string prefilled;
    // Reads the boxes before typing, which captures what the dialog took from customer 3: name,
    // handler and contact, followed by the current time.
    m_hooks->modalDialog = [&](CDialog& d) {
        prefilled = d.GetDlgItemText(1002) + "|" + d.GetDlgItemText(1001) + "|" + d.GetDlgItemText(1010) + "|"
            + d.GetDlgItemText(1020);
        d.SetDlgItemText(1024, "电话回访");
        d.SetDlgItemText(1007, "第一行\r\n第二行");
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    CTraceEditDlg dlg;
    dlg.m_pConnection = &m_db;
    // With a customer id and no KeyId in m_Params the dialog makes a new record; with a KeyId, as
    // further down, it opens an existing one.
    dlg.m_nCustomerId = 3;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(prefilled, "华东贸易|张三|王五|" + timetext::Format(m_now));
    // The key given on saving is put back into m_Params, where the caller can find it.
    EXPECT_STREQ(dlg.m_Params.GetString(".", "KeyId"), "41");
    EXPECT_EQ(Column("select CustomerId || '|' || Title || '|' || FDTime from TraceData where KeyId=41"),
        "3|电话回访|" + timetext::Format(m_now));

    // A record removed meanwhile is not offered with blank boxes.
    m_messages.clear();
    CTraceEditDlg missing;
    missing.m_pConnection = &m_db;
    missing.m_Params.SetInt(".", "KeyId", 99);
    // Key 99 has no record, so DoModal reports this and returns IDCANCEL; an edit dialog must not
    // turn into a new entry.
    EXPECT_EQ(missing.DoModal(), IDCANCEL);
    EXPECT_EQ(m_messages, std::vector<std::string>({ "指定的数据不存在!" }));
}

TEST_F(FollowUpViewsTest, CompletingAPlanWritesTheTraceAndRemovesThePlanOrNeither)
{
    // Plan 8 is due yesterday and plan 9 tomorrow, which gives the row order "8;9" relied on
    // below.
    Exec("insert into TrackPlan(KeyId, CustomerId, CustomerName, Contact, Handler, Title, PlanTime, Comment) values "
         "(8, 3, '华东贸易', '王五', '张三', '送样', '"
        + m_yesterday + " 10:00', '带样品'), (9, 4, '江南机电', '赵六', '李四', '回访', '" + m_tomorrow + "', '')");
    auto& view = Open<CTrackPlanSearchView>();
    CGridCtrl& grid = view.GetGrid();
    ASSERT_EQ(GridKeys(grid), "8;9");

    // Refuses the delete of plan 9 but no write to TraceData. The failure thus strikes the second
    // of the two writes, or prevents the first, depending on their order.
    RefuseWrites("keep9", "delete", "TrackPlan", "old.KeyId=9", "plan 9 is locked");
    SelectRow(grid, 2);
    view.SendMessage(WM_COMMAND, CTrackPlanSearchView::ID_COMPLETE_PLAN, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "plan 9 is locked"));
    // No trace remains after the failed delete, so the two writes stand or fall together. The plan
    // also keeps its row in the grid.
    EXPECT_EQ(Column("select count(*) from TraceData"), "0");
    EXPECT_EQ(GridKeys(grid), "8;9");

    m_messages.clear();
    // The refusal is still in force but applies to plan 9, so plan 8 can be completed.
    SelectRow(grid, 1);
    view.SendMessage(WM_COMMAND, CTrackPlanSearchView::ID_COMPLETE_PLAN, 0);
    EXPECT_TRUE(m_messages.empty());
    // The plan's Comment becomes the trace's FDText, and FDTime is the moment of completion, not
    // the planned time of yesterday.
    EXPECT_EQ(Column("select CustomerId || '|' || CustomerName || '|' || Contact || '|' || Handler || '|' || Title || "
                     "'|' || FDText || '|' || FDTime from TraceData"),
        "3|华东贸易|王五|张三|送样|带样品|" + timetext::Format(m_now));
    EXPECT_EQ(GridKeys(grid), "9");

    // Gone meanwhile: 完成 does nothing.
    AllowWrites("keep9", "TrackPlan");
    // Removes the plan behind the view's back; the grid still shows its row, which is then
    // selected and completed.
    Exec("delete from TrackPlan");
    SelectRow(grid, 1);
    view.SendMessage(WM_COMMAND, CTrackPlanSearchView::ID_COMPLETE_PLAN, 0);
    EXPECT_TRUE(m_messages.empty());
    // Still the single trace of plan 8, so the vanished plan has left no record.
    EXPECT_EQ(Column("select count(*) from TraceData"), "1");
}

TEST_F(FollowUpViewsTest, PlanTintsFollowLoadSearchEditAndDelete)
{
    Exec("insert into TrackPlan(KeyId, CustomerId, PlanTime) values (1, 3, '" + m_yesterday + " 09:00'), (2, 3, '"
        + m_today + " 09:00'), (3, 3, '" + m_tomorrow + " 09:00'), (4, 3, '')");
    auto& view = Open<CTrackPlanSearchView>();
    CGridCtrl& grid = view.GetGrid();
    // Rows are ordered by planned time, with the empty one in front. Red marks plans overdue or
    // without a time, green those of today, and later ones have no tint.
    EXPECT_EQ(Tints(grid), "4:-/red;1:-/red;2:-/green;3:-/-");

    // Plan 1 moved to tomorrow: its row loses the overdue tint.
    m_hooks->modalDialog = [&](CDialog& d) {
        d.SetDlgItemText(1020, m_tomorrow + " 18:00");
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    // Row 2 is plan 1, since plan 4 with its empty time stands first.
    SelectRow(grid, 2);
    view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_EDIT, 0);
    // The edited row is repainted in place: plan 1 stays second although its new time is now the
    // latest.
    EXPECT_EQ(Tints(grid), "4:-/red;1:-/-;2:-/green;3:-/-");

    SelectRow(grid, 1);
    view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_DELETE, 0);
    // Deleting row 1 removes plan 4 and the rest move up; the tints must move with their plans and
    // not stay at their row numbers.
    EXPECT_EQ(Tints(grid), "1:-/-;2:-/green;3:-/-");

    // 时间 is matched against the planned time.
    AnswerWithOk({ { 1020, m_today } });
    view.SendMessage(WM_COMMAND, CRecordListView::ID_LIST_FIND, 0);
    EXPECT_EQ(Tints(grid), "2:-/green");
    EXPECT_TRUE(m_messages.size() == 1u) << m_messages.size(); // the delete question only
}

TEST_F(FollowUpViewsTest, CustomerPagesLoadPerCustomerAndAddOnTop)
{
    Exec("insert into TraceData(KeyId, CustomerId, Title) values (1, 3, 'a'), (2, 4, 'b'), (3, 3, 'c')");
    Exec("insert into TrackPlan(KeyId, CustomerId, Title, PlanTime) values (1, 3, 'p', '2030-01-01')");
    // Opened with -1, which is no customer, so that the add commands below have nobody to add to.
    CCustomerTabView& tabs = Tabs(-1);
    int dialogs = 0;
    // Counts the dialogs and confirms them with a new title, so an add that went through would
    // also leave a record.
    m_hooks->modalDialog = [&](CDialog& d) {
        ++dialogs;
        d.SetDlgItemText(1024, "新");
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    tabs.GetTracePage().SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    tabs.GetTrackPlanPage().SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    // Add is ignored before any dialog opens, as the new record would belong to no customer.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(GridKeys(tabs.GetTracePage().GetGrid()), "");

    tabs.SetCustomer(3);
    EXPECT_EQ(GridKeys(tabs.GetTracePage().GetGrid()), "3;1");
    EXPECT_EQ(GridKeys(tabs.GetTrackPlanPage().GetGrid()), "1");
    tabs.GetTracePage().SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    tabs.GetTrackPlanPage().SendMessage(WM_COMMAND, CRecordListView::ID_LIST_ADD, 0);
    EXPECT_EQ(dialogs, 2);
    // The new record appears on top without a reload by the test; its key 4 also follows record 2,
    // which belongs to the other customer.
    EXPECT_EQ(GridKeys(tabs.GetTracePage().GetGrid()), "4;3;1");
    EXPECT_EQ(tabs.GetTracePage().GetGrid().GetItemText(1, 2), "新");
    EXPECT_EQ(GridKeys(tabs.GetTrackPlanPage().GetGrid()), "2;1");
    // The plan got its customer from the page, as the hook types in nothing but the title.
    EXPECT_EQ(Column("select CustomerId from TrackPlan where KeyId=2"), "3");

    tabs.SetCustomer(4);
    EXPECT_EQ(GridKeys(tabs.GetTracePage().GetGrid()), "2");
    // Loading another customer leaves no row selected, so edit asks for a selection instead of
    // opening a dialog. Comparing the whole list also proves that the steps before gave no
    // message.
    tabs.GetTracePage().SendMessage(WM_COMMAND, CRecordListView::ID_LIST_EDIT, 0);
    EXPECT_EQ(m_messages, std::vector<std::string>({ "请选择要编辑的信息!" }));
}

TEST_F(FollowUpViewsTest, APlanTimeThatHoldsNoDateIsRefusedAndNothingIsWritten)
{
    Exec("insert into TrackPlan(KeyId, CustomerId, Title, PlanTime) values (1, 3, 'p', '2030-01-01')");
    struct Case
    {
        const char* typed;
        const char* stored; // nullptr: refused
    };
    // The refused texts fail for different reasons: no date at all, a day that February lacks,
    // missing leading zeros, and an hour beyond 23. The accepted ones cover a leap day, blanks
    // trimmed from both ends, and times with and without seconds.
    const Case cases[] = {
        { "not a date", nullptr },
        { " ", "" }, // no time given, as stored plans may hold
        { "2023-02-30", nullptr },
        { "2023-1-5", nullptr },
        { "2023-12-01 24:00", nullptr },
        { "2024-02-29", "2024-02-29" },
        { " 2030-05-01 09:30 ", "2030-05-01 09:30" },
        { "2030-05-02 09:30:15", "2030-05-02 09:30:15" },
    };
    for (const Case& c : cases) {
        m_messages.clear();
        bool stayedOpen = false;
        m_hooks->modalDialog = [&](CDialog& d) {
            d.SetDlgItemText(1020, c.typed);
            QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
            // Read straight after the click, while the dialog exists: still visible means that OK
            // was refused. The hook then returns IDCANCEL to end it.
            stayedOpen = d.IsWindowVisible();
            return IDCANCEL;
        };
        CTrackPlanEditDlg dlg;
        dlg.m_pConnection = &m_db;
        // All cases edit the same plan, so each one starts from the value left by the last
        // accepted case.
        dlg.m_Params.SetInt(".", "KeyId", 1);
        const int end = dlg.DoModal();
        const std::string stored = Column("select PlanTime from TrackPlan where KeyId=1");
        if (c.stored) {
            EXPECT_EQ(end, IDOK) << c.typed;
            EXPECT_EQ(stored, c.stored);
            EXPECT_TRUE(m_messages.empty()) << c.typed;
        } else {
            EXPECT_TRUE(stayedOpen) << c.typed;
            ASSERT_EQ(m_messages.size(), 1u) << c.typed;
            EXPECT_NE(m_messages[0].find("字段 计划时间 "), std::string::npos) << m_messages[0];
            // A refusal leaves the earlier value. After "2023-02-30", for example, PlanTime is
            // still the "" that the case " " stored.
            EXPECT_NE(stored, c.typed);
        }
    }
}

TEST_F(FollowUpViewsTest, EditingTheTitleKeepsTheStoredTextWhole)
{
    // Text pasted from a web page or a document: no-break spaces, a line separator, blank
    // lines and an emoji. Saving a changed title writes the text back as it was read.
    const std::string text = "报价\u00a0100\u00a0元\u2028附件\r\n\r\n  第二段\t😀\r\n";
    // QuoteSqlText turns the text into an SQL literal, so its line breaks and special characters
    // arrive in the table as they are.
    Exec("insert into TraceData(KeyId, CustomerId, Title, FDTime, FDText) values (7, 3, 'old', '2030-01-01', "
        + QuoteSqlText(text) + ")");
    std::string shown;
    // Box 1007 is read but not written. Whatever reaches FDText on OK has therefore passed through
    // the edit box and back.
    m_hooks->modalDialog = [&](CDialog& d) {
        shown = d.GetDlgItemText(1007);
        d.SetDlgItemText(1024, "new");
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
        return IDCANCEL;
    };
    CTraceEditDlg dlg;
    dlg.m_pConnection = &m_db;
    dlg.m_Params.SetInt(".", "KeyId", 7);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, text);
    EXPECT_EQ(Column("select Title from TraceData where KeyId=7"), "new");
    // Compares the stored text in full, so a no-break space turned into a plain one, or a lost
    // line break at the end, would fail here.
    EXPECT_EQ(Column("select FDText from TraceData where KeyId=7"), text);
    // After saving, m_Params must hold the same whole text as the table, as callers may read the
    // record from there.
    EXPECT_STREQ(dlg.m_Params.GetString(".", "FDText"), text.c_str());
}
