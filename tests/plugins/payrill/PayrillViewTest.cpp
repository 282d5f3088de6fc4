// The wage sheet as a user meets it: its columns, cell edits written at once with the
// row's formulas recomputed, month stepping, adding and deleting rows.
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "plugins/payrill/MemoEditDlg.h"
#include "plugins/payrill/PayrillView.h"
#include "tests/plugins/payrill/WageTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <clocale>

namespace {

// Checks the wage sheet by editing its grid and comparing three places: the cells shown, the
// values stored in WageData and the messages raised. A test defines its user columns and adds
// staff first and then opens the view, which builds its columns from those definitions. An edit
// stores its cell and then recomputes the row's formulas; DefineSheet logs updates to the amount
// columns in WriteLog, so Writes can tell which were written and in what order. Most tests save
// through the fixture or through SaveCell, while the key test types into the real editor.
class PayrillViewTest : public WageTest
{
protected:
    // d1 应发 = base + 津贴(d3); d2 实发 = 应发 - 扣款(d4); the reader is defined first.
    void DefineSheet()
    {
        // A formula can name a column by caption, as [扣款], or by field, as [d3]. Since d2 is
        // defined before the d1 it reads, working in definition order would take an old 应发.
        Define("d2", "实发", ":=[应发]-[扣款]");
        Define("d1", "应发", ":=[基本工资]+[d3]");
        Define("d3", "津贴", "");
        Define("d4", "扣款", "");
        Exec("create table WriteLog (Field TEXT)");
        // StaffName is not among the logged fields, so a name edit leaves the log empty unless it
        // causes a formula to be written.
        for (const char* f : { "BaseWage", "d1", "d2", "d3", "d4" })
            LogUpdates("WageData", f, "WriteLog");
    }
    // Gives the fields written since the last call, in order and joined by commas, and empties the
    // log so that the next call sees later writes only.
    std::string Writes()
    {
        std::string log = Column("select Field from WriteLog");
        std::replace(log.begin(), log.end(), ';', ',');
        Exec("delete from WriteLog");
        return log;
    }
    // An empty base is stored as NULL, not as 0, which lets tests start from a row with no
    // amounts.
    void AddStaff(int key, const std::string& month, const std::string& name, const std::string& base = "")
    {
        Exec("insert into WageData (KeyId, WageTerm, StaffName, BaseWage) values (" + std::to_string(key)
            + ", '" + month + "', '" + name + "', " + (base.empty() ? "NULL" : base) + ")");
    }
    void Step(CPayrillView& view, UINT id) { view.SendMessage(WM_COMMAND, id, 0); }
};

} // namespace

TEST_F(PayrillViewTest, ShowsTheMonthWithItsUserColumnsAndShadesTheFormulas)
{
    DefineSheet();
    // Names that are not a user column of the table never reach a statement.
    Exec("insert into CustomizeField (TableName, FieldName, Caption) values ('WageData', 'd9', '无列'), "
         "('WageData', 'StaffName', '姓名2'), ('WageData', 'd1;drop table WageData', 'x'), "
         "('CustomerData', 'd5', '别表')");
    AddStaff(1, m_month, "张三", "3000");
    AddStaff(2, m_month, "李四");
    AddStaff(3, "2001-01", "王五");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    // The column numbers in the tests follow from this order: 0 to 5 are built in, and user
    // columns come after them as they were defined. With DefineSheet, 6 is 实发, 7 应发, 8 津贴 and 9
    // 扣款.
    EXPECT_EQ(Headings(grid), "编号|月份|姓名|部门|职位|基本工资|实发|应发|津贴|扣款");
    EXPECT_EQ(grid.GetFixedColumnCount(), 2);
    EXPECT_TRUE(grid.IsEditable());
    // The newest key comes first, and key 3 is missing because it belongs to another month.
    EXPECT_EQ(ColumnText(grid, 0), "2;1");
    EXPECT_EQ(view->GetMonth(), m_month);
    // Row 0 holds the headings, so the staff rows start at 1.
    for (int row = 1; row <= 2; ++row) {
        for (int col : { 6, 7 }) {
            EXPECT_TRUE(grid.GetItemState(row, col) & GVIS_READONLY);
            EXPECT_EQ(grid.GetItemBkColour(row, col), CWageView::kFormulaBack);
        }
        EXPECT_FALSE(grid.GetItemState(row, 8) & GVIS_READONLY);
    }
    EXPECT_EQ(view->m_attributes.GetString("d2", "Description"), std::string(":=[应发]-[扣款]"));
    // The unusable definitions are dropped without a message.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PayrillViewTest, AnEditIsStoredAndItsDependentFormulasEndConsistent)
{
    DefineSheet();
    AddStaff(1, m_month, "张三");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    // Empty cells count as 0 here: 应发 is 0+500 and 实发 is 500-0.
    Edit(*view, grid, 1, 8, "500"); // 津贴
    EXPECT_EQ(Values("d3, d1, d2", "WageData"), "500|500|500");
    // 应发 is written before 实发 although it is defined after it: the order follows the references.
    EXPECT_EQ(Writes(), "d3,d1,d2");
    Edit(*view, grid, 1, 5, "3000"); // 基本工资
    // 3000+500, with 扣款 still empty, so 实发 below comes to the same.
    EXPECT_EQ(grid.GetItemText(1, 7), "3500.00");
    EXPECT_EQ(grid.GetItemText(1, 6), "3500.00");
    // A negative deduction is subtracted as a number.
    Edit(*view, grid, 1, 9, "-100");
    // 3500-(-100)=3600.
    EXPECT_EQ(grid.GetItemText(1, 6), "3600.00");
    // The table keeps plain numbers; the two decimals belong to the display.
    EXPECT_EQ(Values("BaseWage, d1, d2, d4", "WageData"), "3000|3500|3600|-100");
    // Only the cell edited and the results that change are written.
    Writes();
    Edit(*view, grid, 1, 2, "张三丰");
    // The name reached the table, as the next line shows, and no formula was rewritten for it.
    EXPECT_EQ(Writes(), "");
    EXPECT_EQ(Column("select StaffName from WageData"), "张三丰");
    Edit(*view, grid, 1, 9, "-100");
    // The same -100 is stored again, but 应发 and 实发 come out as before and are not written.
    EXPECT_EQ(Writes(), "d4");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PayrillViewTest, ARefusedValueIsReportedByItsColumnAndNothingIsWritten)
{
    DefineSheet();
    AddStaff(1, m_month, "张三", "3000");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    struct Case
    {
        int col;
        std::string typed;
        std::string message; // its opening
    };
    // One value is not a number, the other is one character over the limit of 50. The message must
    // name the column by its caption.
    const Case cases[] = {
        { 5, "三千", "字段 基本工资 的值 \"三千\"" },
        { 2, std::string(51, 'x'), "字段 姓名 最多 50 个字符" },
    };
    for (const Case& c : cases) {
        m_messages.clear();
        grid.SetItemText(1, c.col, c.typed);
        // SetItemText stands in for the editor here, and SaveCell then judges what the cell holds.
        // GVN_EDITAGAIN asks the grid to put the cell back into edit, so the typed text can be
        // corrected.
        EXPECT_EQ(view->SaveCell(1, c.col), GVN_EDITAGAIN) << c.message;
        ASSERT_EQ(m_messages.size(), 1u) << c.message;
        EXPECT_EQ(m_messages[0].rfind(c.message, 0), 0u) << m_messages[0];
    }
    EXPECT_EQ(Values("StaffName, BaseWage", "WageData"), "张三|3000");
    // Opening the view does not compute formulas, so the cell is still empty. A recalculation
    // after the refused edit would have shown 3000.00.
    EXPECT_EQ(grid.GetItemText(1, 7), ""); // no recalculation
    EXPECT_EQ(Writes(), "");

    m_messages.clear();
    Exec("delete from WageData");
    grid.SetItemText(1, 2, "李四");
    // With the row gone there is nothing to correct, so the answer differs from GVN_EDITAGAIN and
    // the edit is given up.
    EXPECT_EQ(view->SaveCell(1, 2), -1); // the old text comes back
    EXPECT_EQ(m_messages, std::vector<std::string> { "记录不存在" });
}

TEST_F(PayrillViewTest, AZeroTypedWithASignIsStoredAndShownAsZero)
{
    DefineSheet();
    AddStaff(1, m_month, "张三", "3000");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    Edit(*view, grid, 1, 5, "-0");
    // The spaces around the number are accepted and dropped.
    Edit(*view, grid, 1, 9, " -0.0 "); // 扣款
    EXPECT_EQ(grid.GetItemText(1, 5), "0");
    EXPECT_EQ(grid.GetItemText(1, 9), "0");
    // 0 + empty - 0 must show without a sign as well, not as -0.00.
    EXPECT_EQ(grid.GetItemText(1, 6), "0.00");
    EXPECT_EQ(Values("BaseWage, d4", "WageData"), "0|0");
    // As numbers -0 and 0 compare equal, so the sign is looked for in the stored value's text.
    EXPECT_EQ(Column("select count(*) from WageData where cast(BaseWage as text) like '-%' or cast(d4 as text) "
                     "like '-%'"),
        "0");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PayrillViewTest, CyclesAndFailuresEmptyTheirCellsAndAreReportedOncePerFormula)
{
    // 甲 and 乙 refer to each other, so neither has a value to start from. 比例 fails only while 人数 is
    // 0.
    Define("d1", "甲", ":=[乙]+1");
    Define("d2", "乙", ":=[甲]*2");
    Define("d3", "比例", ":=[基本工资]/[d4]");
    Define("d4", "人数", "");
    // The old results 7, 8 and 9 are put in so that NULL afterwards proves the cells were emptied,
    // not just left alone.
    Exec("insert into WageData (KeyId, WageTerm, BaseWage, d1, d2, d3) values (1, '" + m_month
        + "', 100, 7, 8, 9)");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    // Typing in 人数 touches neither 甲 nor 乙, yet they are checked and reported too: an edit
    // recomputes the whole row. The three failures share one message.
    Edit(*view, grid, 1, 9, "0");
    EXPECT_EQ(Column("select count(*) from WageData where d1 is null and d2 is null and d3 is null"), "1");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("甲: 循环引用"), std::string::npos);
    EXPECT_NE(m_messages[0].find("乙: 循环引用"), std::string::npos);
    EXPECT_NE(m_messages[0].find("比例: 除数为零"), std::string::npos);
    // Not again on the next edit; a new reason is new.
    m_messages.clear();
    Edit(*view, grid, 1, 5, "200");
    EXPECT_TRUE(m_messages.empty());
    Edit(*view, grid, 1, 9, "4");
    // 200/4. The formula recovers once its divisor is usable, while the cycle is still there and
    // is not reported again.
    EXPECT_EQ(grid.GetItemText(1, 8), "50.00");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PayrillViewTest, MonthsStepWithinTheYears2000To2100)
{
    AddStaff(1, "2007-02", "张三");
    AddStaff(2, "2000-01", "李四");
    auto view = Open<CPayrillView>();
    struct Case
    {
        const char* shown;
        UINT command;
        const char* expected;
    };
    // Stepping accepts a month of one digit and writes two, carries over the year's end both ways,
    // and stays put at 2000-01 and 2100-12. From 1999-12 the next month is already in range, so
    // that step is allowed. Text without a dash is not a month and is left as it stands.
    const Case cases[] = {
        { "2007-1", CPayrillView::ID_NEXT_MONTH, "2007-02" },
        { "2007-03", CPayrillView::ID_PREV_MONTH, "2007-02" },
        { "2007-12", CPayrillView::ID_NEXT_MONTH, "2008-01" },
        { "2008-01", CPayrillView::ID_PREV_MONTH, "2007-12" },
        { "2000-02", CPayrillView::ID_PREV_MONTH, "2000-01" },
        { "2000-01", CPayrillView::ID_PREV_MONTH, "2000-01" },
        { "2100-12", CPayrillView::ID_NEXT_MONTH, "2100-12" },
        { "2100-11", CPayrillView::ID_NEXT_MONTH, "2100-12" },
        { "1999-12", CPayrillView::ID_NEXT_MONTH, "2000-01" },
        { "200701", CPayrillView::ID_NEXT_MONTH, "200701" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.command == CPayrillView::ID_NEXT_MONTH ? " >" : " <"));
        view->ShowMonth(c.shown);
        Step(*view, c.command);
        EXPECT_EQ(view->GetMonth(), c.expected);
    }
    view->ShowMonth("2007-01");
    Step(*view, CPayrillView::ID_NEXT_MONTH);
    // A step also loads the rows of the month it arrives at, here key 1 in 2007-02.
    EXPECT_EQ(ColumnText(view->GetGrid(), 2), "张三");
    EXPECT_TRUE(m_messages.empty());
    // A month that cannot load shows why and keeps no rows of the month before.
    Exec("alter table WageData rename to WageGone");
    // With the table renamed the query fails. The month still moves on from 2007-02 to 2007-03,
    // and the one row left in the grid is the heading.
    Step(*view, CPayrillView::ID_NEXT_MONTH);
    EXPECT_EQ(view->GetMonth(), "2007-03");
    EXPECT_EQ(view->GetGrid().GetRowCount(), 1);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(PayrillViewTest, AddPutsTheNewRowOnTopAndDeleteRemovesTheMarkedRows)
{
    DefineSheet();
    AddStaff(1, m_month, "张三");
    AddStaff(2, m_month, "李四");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    // The row is inserted in the table at once, with the shown month and no name, and takes key 3,
    // so it belongs on top.
    view->SendMessage(WM_COMMAND, CPayrillView::ID_WAGE_ADD, 0);
    EXPECT_EQ(ColumnText(grid, 0), "3;2;1");
    EXPECT_EQ(grid.GetItemText(1, 1), m_month);
    EXPECT_EQ(grid.GetItemText(1, 2), "");
    // A row added later needs the same locking and shading of its formula cells as the rows loaded
    // at the start.
    EXPECT_TRUE(grid.GetItemState(1, 6) & GVIS_READONLY);
    EXPECT_EQ(grid.GetItemBkColour(1, 7), CWageView::kFormulaBack);
    EXPECT_EQ(Column("select WageTerm from WageData where KeyId=3"), m_month);

    // A fresh row is not marked by being added, so there is nothing to delete yet.
    view->SendMessage(WM_COMMAND, CPayrillView::ID_WAGE_DELETE, 0);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要删除的职员信息" });
    m_messages.clear();
    // Two cells in a row are enough to mark the whole row for deletion.
    grid.SetSelectedRange(1, 2, 2, 3); // rows of keys 3 and 2
    // Holds one answer, used up by the first question. The second delete gets the fixture's
    // default reply, which has to confirm, as the rows are gone afterwards.
    m_answers = { IDCANCEL };
    view->SendMessage(WM_COMMAND, CPayrillView::ID_WAGE_DELETE, 0);
    EXPECT_EQ(Column("select count(*) from WageData"), "3");
    view->SendMessage(WM_COMMAND, CPayrillView::ID_WAGE_DELETE, 0);
    EXPECT_EQ(m_messages.back(), "确定要删除选择的职员信息吗?");
    EXPECT_EQ(Column("select KeyId from WageData"), "1");
    EXPECT_EQ(ColumnText(grid, 0), "1");
    // Key 1 has moved up from row 3 to row 1 and must bring its locked formula cells along.
    EXPECT_TRUE(grid.GetItemState(1, 7) & GVIS_READONLY);
}

TEST_F(PayrillViewTest, TheCommentOpensOnItsColumnAndIsSaved)
{
    Define("d1", "应付工资", "");
    AddStaff(1, m_month, "张三");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    // No cell has the focus yet, so the command does not know whose comment to open.
    view->SendMessage(WM_COMMAND, CPayrillView::ID_WAGE_COMMENT, 0);
    EXPECT_EQ(m_messages, std::vector<std::string> { "请选择要修改的信息!" });

    std::string title;
    // The title doubles as a sign that the dialog opened: it stays empty until this hook has run.
    m_hooks->modalDialog = [&](CDialog& dlg) {
        auto& memo = dynamic_cast<CMemoEditDlg&>(dlg);
        title = memo.GetWindowText();
        memo.SetDlgItemText(CMemoEditDlg::IDC_MEMO, "三月加班");
        memo.OnOK();
        return IDOK;
    };
    // The focus picks the row, and with it the name in the dialog's title.
    grid.SetFocusCell(1, 3);
    NM_GRIDVIEW nm {};
    nm.hdr.idFrom = CWageView::IDC_WAGE_GRID;
    nm.hdr.code = NM_DBLCLK;
    nm.iRow = 1;
    nm.iColumn = 3; // not the comment column
    view->SendMessage(WM_NOTIFY, nm.hdr.idFrom, LPARAM(&nm));
    // Delivers what the double click may have posted before the title is read. Otherwise an empty
    // title could just mean that the dialog had not opened yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(title, "");
    // Number 6 is d1, the single user column of this sheet.
    nm.iColumn = 6;
    view->SendMessage(WM_NOTIFY, nm.hdr.idFrom, LPARAM(&nm));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(title, "张三 - 工资备注");
    EXPECT_EQ(Column("select WageComment from WageData"), "三月加班");
}

TEST_F(PayrillViewTest, TypedKeysAreWhatIsStoredOrTheCellIsRefused)
{
    DefineSheet();
    // Comes after the four columns of DefineSheet, so it is grid column 10.
    Define("d5", "人数", "", "Integer");
    AddStaff(1, m_month, "张三", "100");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    // Keys as a person types them into the selected cell, then Enter.
    QWidget* window = grid.GetCellWidget()->window();
    // Keys are sent to the focus widget, and there is none until the window is active.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto keys = [](const char* typed) {
        // The focus widget is looked up again for every character, because the first key opens an
        // editor that takes the focus. Sent to the grid, the remaining characters would miss it.
        for (QChar c : QString::fromUtf8(typed))
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    };
    // Enters a value as a person would: select the cell, type, press Enter. Events are processed
    // before returning, so a refused cell is already back in edit when the caller looks.
    auto type = [&](int col, const char* typed) {
        m_messages.clear();
        grid.SetFocusCell(1, col);
        grid.GetCellWidget()->setFocus();
        keys(typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // A refused cell is in edit again on the text typed, all of it selected.
    auto editorText = [&]() -> std::string {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!grid.IsEditing() || !edit)
            return "(not in edit)";
        // The selection matters because the next key then replaces the refused text instead of
        // adding to it.
        if (edit->selectedText() != edit->text())
            return "(not selected)";
        return text::FromQString(edit->text());
    };
    struct Case
    {
        const char* keys;
        const char* stored; // BaseWage afterwards
        bool refused;
    };
    // The order counts: a refused case expects the value that the last accepted one left, here
    // 3000. 99999999999999.99 has 16 digits and its nearest double ends in .984375, while
    // 9999999999999.99, one digit shorter, still comes back to the cent.
    const Case cases[] = {
        { "1234.5", "1234.5", false },
        { "3000", "3000", false },
        { "abc", "3000", true },
        { "1,5", "3000", true },
        { "1,500", "3000", true },
        { "99999999999999.99", "3000", true }, // a double would keep .98
        { "9999999999999.99", "9999999999999.99", false },
        { "5200.5", "5200.5", false },
        { "-0", "0", false },
    };
    // German writes the decimal sign as a comma. The sheet must not follow it: 1234.5 stays valid
    // and 1,5 stays refused in both locales.
    for (const char* locale : { "C", "de_DE.UTF-8" }) {
        // Copied into a string, since a later setlocale call may overwrite the text it returned.
        const std::string old = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        for (const Case& c : cases) {
            // Read before typing, as this is what Escape has to restore after a refusal.
            const std::string shown = grid.GetItemText(1, 5);
            type(5, c.keys);
            EXPECT_EQ(Column("select BaseWage from WageData"), c.stored) << locale << ": " << c.keys;
            ASSERT_EQ(m_messages.size(), c.refused ? 1u : 0u) << locale << ": " << c.keys;
            if (c.refused) {
                EXPECT_EQ(m_messages[0].rfind("字段 基本工资 的值 \"" + std::string(c.keys) + "\"", 0), 0u)
                    << m_messages[0];
                EXPECT_EQ(editorText(), c.keys) << locale;
                // Escape brings back the value shown before.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                EXPECT_FALSE(grid.IsEditing());
                EXPECT_EQ(grid.GetItemText(1, 5), shown) << locale << ": " << c.keys;
            } else {
                EXPECT_FALSE(grid.IsEditing()) << c.keys;
                EXPECT_EQ(grid.GetItemText(1, 5), c.stored) << locale << ": " << c.keys;
            }
        }
        Exec("update WageData set BaseWage=100");
        std::setlocale(LC_ALL, old.c_str());
    }
    // An integer column takes a whole number of 32 bits.
    ASSERT_EQ(grid.GetItemText(0, 10), "人数");
    // The first is above the 32-bit limit of 2147483647, the second is not whole.
    for (const char* typed : { "99999999999", "2.5" }) {
        type(10, typed);
        ASSERT_EQ(m_messages.size(), 1u) << typed;
        EXPECT_EQ(m_messages[0].rfind("字段 人数 ", 0), 0u) << m_messages[0];
        EXPECT_EQ(editorText(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    // Typed again and refused again, Escape still brings back the value before the first
    // refusal; Tab does not leave a refused cell; a value it takes ends the edit.
    type(10, "12");
    EXPECT_EQ(Column("select d5 from WageData"), "12");
    type(10, "x");
    // The refused x is selected, so y replaces it. Tab tries to save y, which is refused in turn,
    // and the focus stays in column 10.
    keys("y");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(editorText(), "y");
    EXPECT_EQ(grid.GetFocusCell().col, 10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // 12 and not x: the value to return to is the one from before the first refusal, however many
    // follow.
    EXPECT_EQ(grid.GetItemText(1, 10), "12");
    type(10, "x");
    // Replaces the selected x, so 13 is saved and not x13.
    keys("13");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetItemText(1, 10), "13");
    EXPECT_EQ(Column("select d5 from WageData"), "13");
    // A text cell keeps its first character too.
    type(2, "abc");
    EXPECT_EQ(Column("select StaffName from WageData"), "abc");
}

TEST_F(PayrillViewTest, FormulaResultsRoundHalfCentsAwayFromZeroAndSumAsByHand)
{
    // 3% of these bases falls on a half cent; rounding from the double sends some down.
    Define("d1", "个税", ":=[基本工资]*0.03");
    const char* bases[] = { "4200.50", "5200.50", "1000.50", "2000.50", "3000.50", "6200.50" };
    for (int i = 0; i < 6; ++i)
        AddStaff(i + 1, m_month, "职员" + std::to_string(i + 1));
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    // Row 1 holds key 6, so bases[6 - row] gives each person the base at the place where they were
    // added.
    for (int row = 1; row <= 6; ++row)
        Edit(*view, grid, row, 5, bases[6 - row]); // rows are in descending key order
    // From the top: 6200.50*0.03 is 186.015 and becomes 186.02, 3000.50 gives 90.015 and 90.02,
    // down to 4200.50 with 126.015 and 126.02.
    EXPECT_EQ(ColumnText(grid, 6), "186.02;90.02;60.02;30.02;156.02;126.02");
    // The stored results add up to the hand sum of what the sheet shows.
    double sum = 0;
    // The added separator ends the last value too, so the loop needs no special case for it.
    std::string stored = Column("select d1 from WageData") + ";";
    for (size_t at = 0, end; (end = stored.find(';', at)) != std::string::npos; at = end + 1) {
        double v = 0;
        EXPECT_TRUE(text::ParseDouble(stored.substr(at, end - at), v)) << stored;
        sum += v;
    }
    // Six rounded amounts give 648.12. Unrounded results would add up to 21603*0.03=648.09, so
    // this shows that the table holds the rounded ones.
    EXPECT_EQ(text::FormatMoney(sum), "648.12") << stored;
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PayrillViewTest, AFormulaInAnIntegerColumnStoresAWholeNumberOrFailsLeavingNoStaleAmount)
{
    // 人数 must come out whole to fit its Integer column, and 合计 reads it. 津贴 is a text column that
    // 应发 uses as a number.
    Define("d1", "人数", ":=[基本工资]/1000", "Integer");
    Define("d2", "合计", ":=[人数]+[基本工资]");
    Define("d3", "津贴", "", "VARCHAR(100)");
    Define("d4", "应发", ":=[基本工资]+[津贴]");
    AddStaff(1, m_month, "张三");
    auto view = Open<CPayrillView>();
    CGridCtrl& grid = view->GetGrid();
    Edit(*view, grid, 1, 5, "12000");
    // 12000/1000, shown without decimals because the column is an integer one; 合计 is then
    // 12+12000.
    EXPECT_EQ(grid.GetItemText(1, 6), "12");
    EXPECT_EQ(grid.GetItemText(1, 7), "12012.00");
    EXPECT_EQ(Values("d1, d2", "WageData"), "12|12012");
    EXPECT_TRUE(m_messages.empty());
    // 12.5 does not go into the integer column: both formulas fail at once, no old amount stays.
    Edit(*view, grid, 1, 5, "12500");
    EXPECT_EQ(grid.GetItemText(1, 6), "");
    EXPECT_EQ(grid.GetItemText(1, 7), "");
    // The base itself is kept: a formula that fails empties its own cell and those that read it
    // but does not refuse the edit.
    EXPECT_EQ(
        Column("select count(*) from WageData where d1 is null and d2 is null and BaseWage=12500"), "1");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("人数: 结果不是整数"), std::string::npos) << m_messages[0];
    EXPECT_NE(m_messages[0].find("合计: 引用的公式列无法计算"), std::string::npos) << m_messages[0];

    // A text cell that is not one number fails its reader rather than count as its first digits.
    m_messages.clear();
    Edit(*view, grid, 1, 8, "1,500");
    // A text column takes the value as typed; it is 应发 that cannot use it.
    EXPECT_EQ(Column("select d3 from WageData"), "1,500");
    EXPECT_EQ(grid.GetItemText(1, 9), "");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("应发: 引用的单元格不是一个数"), std::string::npos) << m_messages[0];
    Edit(*view, grid, 1, 8, "1500");
    // 12500+1500, so the formula works again as soon as the text is one number.
    EXPECT_EQ(grid.GetItemText(1, 9), "14000.00");
    EXPECT_EQ(Column("select d4 from WageData"), "14000");
}
