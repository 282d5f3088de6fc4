// The grid query binder on a real database and an offscreen grid: statements, pages of
// 200 rows stepped from one statement, load failures, fields by name or caption, the
// grid colours of "uiprofile.ini" and the stored column widths.
#include "platform/win/GdiConst.h"
#include "platform/win/GridCtrl.h"
#include "shared/lists/ColumnWidths.h"
#include "shared/lists/GridQuery.h"
#include "shared/settings/IniDocument.h"
#include "shared/ui/SplitterCtrl.h"
#include "tests/support/DatabaseTest.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// Binds a grid query to a real database and checks the text and order of the rows that end up in
// the grid. The fixture's helpers go in sequence: customers are inserted first, then the query
// gets its table, grid, fields and order, and only then do LoadPage, NextPage, PrevPage or
// AppendPage fill the rows. Tests share m_query, so page number, conditions and order stay set
// until a step resets them. Row 0 of the grid is the header, which is why data is read from row 1
// and row counts are compared less one. The statement tests need no database or grid.
class GridQueryTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The host is created without WS_VISIBLE, so a test that needs it on screen has to show it
        // itself.
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "list", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr, 0));
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 580, 380), &m_host, 8001));
        m_grid.SetFixedColumnCount(1);
        m_grid.SetListMode(TRUE);
    }
    void FillCustomers(int count)
    {
        // The recursive select numbers the rows 1 to count, so key, name and phone follow from
        // each other: key 3 is 'C3' with phone 30, key 4 is 'C4' with a NULL phone. The start row
        // is selected unconditionally, so a count of 0 would still insert key 1.
        Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(count)
             + ") insert into CustomerData (KeyId, CustomerName, Phone) select i, 'C' || i, case when i % 2 = 0 "
               "then null else i * 10 end from n");
    }
    void BindCustomers()
    {
        m_query.SetTable("CustomerData");
        // The grid is attached before SetupColumns, which builds the columns from the fields added
        // so far. Field order is column order: 0 key, 1 name, 2 phone, and the tests address cells
        // by these numbers.
        m_query.AttachGrid(&m_grid);
        m_query.AddField("KeyId", "编号");
        m_query.AddField("CustomerName", "客户名称");
        m_query.AddField("Phone", "电话");
        m_query.SetOrderBy(" order by KeyId");
        m_query.SetupColumns();
    }

    std::vector<std::string> ShownKeys() const
    {
        std::vector<std::string> keys;
        // Column 0 is taken as the key, so this only gives keys when the key is the first field
        // added.
        for (int row = 1; row < m_grid.GetRowCount(); ++row)
            keys.push_back(m_grid.GetItemText(row, 0));
        return keys;
    }
    // Customers 1 ... count whose LastTime takes three values only, listed latest first.
    void BindByLastTime(int count)
    {
        // Each of the three times is shared by a third of the rows. With 450 customers that is 150
        // per time, so the page boundaries at 200 and 400 both fall inside a run of equal times,
        // where the order alone does not settle which row comes next.
        FillCustomers(count);
        Exec("update CustomerData set LastTime = case KeyId % 3 when 0 then '2024-03-01 10:00:00' when 1 then "
             "'2024-02-01 10:00:00' else '2024-01-01 10:00:00' end");
        BindCustomers();
        // Has to follow BindCustomers, which sets an order by KeyId of its own.
        m_query.SetOrderBy(" order by LastTime desc ");
    }
    // Every row in list order, paged by 下页 from page 0.
    std::vector<std::string> WalkForward()
    {
        m_query.m_nPage = 0;
        EXPECT_EQ(m_query.LoadPage(&m_db), 1) << m_query.m_strError;
        std::vector<std::string> all = ShownKeys();
        // A row count of 1 means only the header is left. 450 rows take three steps to get there:
        // 200 more, 50 more, then an empty page that ends the loop.
        while (m_grid.GetRowCount() > 1) {
            m_query.NextPage();
            for (const std::string& k : ShownKeys())
                all.push_back(k);
        }
        return all;
    }

    CWnd m_host;
    CGridCtrl m_grid;
    CGridQuery m_query;
};

} // namespace

TEST(GridQueryStatement, StatementAndWhereText)
{
    CGridQuery q;
    // Without table and fields there is no statement, and null is returned instead of an empty
    // text.
    EXPECT_EQ(q.BuildSQL(), nullptr);
    q.AddCondition("Handler='a'");
    EXPECT_EQ(q.BuildWhere(), nullptr) << "conditions without fields";
    EXPECT_EQ(q.LoadPage(nullptr), -1);

    // The condition was stored although no WHERE text could be built from it, so it must go before
    // the next statements are compared.
    q.m_arrConditions.clear();
    q.SetTable("PayMode");
    q.AddField("KeyId");
    q.AddField("Name");
    EXPECT_STREQ(q.BuildSQL(), "select KeyId,Name from PayMode ");
    EXPECT_STREQ(q.BuildWhere(), "");
    // The order text is given here without a leading blank and joined as it stands. The blank
    // before it comes from the end of the table or condition part, so an order that brings its own
    // blank yields two.
    q.SetOrderBy("order by KeyId");
    EXPECT_STREQ(q.BuildSQL(), "select KeyId,Name from PayMode order by KeyId");
    q.AddCondition("KeyId>3");
    q.AddCondition("Name like 'A%'");
    EXPECT_STREQ(q.BuildSQL(), "select KeyId,Name from PayMode where KeyId>3 and Name like 'A%' order by KeyId");
    EXPECT_STREQ(q.BuildWhere(), " where KeyId>3 and Name like 'A%'");
    EXPECT_EQ(q.m_strSQL, "select KeyId,Name from PayMode where KeyId>3 and Name like 'A%' order by KeyId");

    CGridQuery trailing;
    trailing.SetTable("T");
    trailing.AddField("a");
    // An empty last field must leave no comma behind, which would make the statement invalid.
    trailing.AddField("");
    EXPECT_STREQ(trailing.BuildSQL(), "select a from T ");
}

TEST(GridQueryStatement, FieldIndexByNameOrCaptionIgnoringCase)
{
    CGridQuery q;
    q.AddField("KeyId", "编号");
    q.AddField("CustomerName", "客户名称");
    q.AddField("Contact", "");
    q.AddField("Name", "customername");
    // The text matches the name of field 1 and the caption of field 3. Fields are tried in order,
    // so the answer is 1.
    EXPECT_EQ(q.FieldIndex("customername"), 1) << "a name match on an earlier field wins";
    EXPECT_EQ(q.FieldIndex("客户名称"), 1);
    EXPECT_EQ(q.FieldIndex("KEYID"), 0);
    EXPECT_EQ(q.FieldIndex("contact"), 2);
    EXPECT_EQ(q.FieldIndex(""), 2) << "an empty caption is stored and matches";
    EXPECT_EQ(q.FieldIndex("missing"), -1);
    EXPECT_EQ(q.GetCellText(1, "KeyId"), nullptr) << "no grid";
    EXPECT_EQ(q.SetCellText(1, "KeyId", "x"), -1);
}

TEST_F(GridQueryTest, PagesOf200AreSteppedFromOneStatement)
{
    FillCustomers(450);
    BindCustomers();
    EXPECT_EQ(m_grid.GetItemText(0, 1), "客户名称");
    // Kept from before any load, so that each page can be compared with it.
    std::string statement = m_query.BuildSQL();
    struct Page
    {
        int page;
        int rows;
        std::string first;
    };
    // 450 rows make two full pages and one of 50. Page 3 lies past the end: the load still
    // succeeds with 1, shows no rows, and reading the absent row 1 gives an empty text.
    for (const Page& p : { Page { 0, 200, "1" }, Page { 1, 200, "201" }, Page { 2, 50, "401" }, Page { 3, 0, "" } }) {
        m_query.m_nPage = p.page;
        ASSERT_EQ(m_query.LoadPage(&m_db), 1) << m_query.m_strError;
        EXPECT_EQ(m_grid.GetRowCount() - 1, p.rows) << "page " << p.page;
        EXPECT_EQ(m_grid.GetItemText(1, 0), p.first);
        EXPECT_EQ(m_query.m_strSQL, statement) << "the statement is never changed for paging";
    }
    m_query.m_nPage = 0;
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    EXPECT_EQ(m_grid.GetItemText(200, 0), "200");
    EXPECT_EQ(m_grid.GetItemText(1, 2), "10") << "numbers in plain text";
    EXPECT_EQ(m_grid.GetItemText(2, 2), "") << "NULL is an empty cell";
    EXPECT_EQ(m_grid.GetRowHeight(1), 20);
    EXPECT_EQ(m_grid.GetDefaultCell(FALSE, FALSE)->GetMargin(), 2u);

    // Another page size reads that many rows, by number and from a neighbour, and back.
    for (int size : { 3, 200 }) {
        // With size 3, page 1 starts at key 4, the step forward at key 7, and page 0 ends at key
        // 3. With size 200 the same steps give 201, 401 with only 50 rows left, and 200. Going
        // back to 200 also restores the size the checks below rely on.
        m_query.m_nPageSize = size;
        m_query.m_nPage = 1;
        ASSERT_EQ(m_query.LoadPage(&m_db), 1) << m_query.m_strError;
        EXPECT_EQ(ShownKeys().front(), std::to_string(size + 1));
        m_query.NextPage();
        EXPECT_EQ(ShownKeys().size(), size == 3 ? 3u : 50u);
        EXPECT_EQ(ShownKeys().front(), std::to_string(2 * size + 1));
        m_query.m_nPage = 0;
        ASSERT_EQ(m_query.LoadPage(&m_db), 1) << m_query.m_strError;
        EXPECT_EQ(ShownKeys().back(), std::to_string(size));
    }

    // Page 0 is shown, so there is nothing before it: 0 is returned and the page stays. A step
    // that moves returns 1.
    EXPECT_EQ(m_query.PrevPage(), 0);
    EXPECT_EQ(m_query.NextPage(), 1);
    EXPECT_EQ(m_grid.GetItemText(1, 0), "201");
    EXPECT_EQ(m_query.PrevPage(), 1);
    EXPECT_EQ(m_grid.GetItemText(1, 0), "1");
    EXPECT_STREQ(m_query.GetCellText(3, "客户名称"), "C3");
    EXPECT_EQ(m_query.SetCellText(3, "customername", "改名"), 1);
    EXPECT_EQ(m_grid.GetItemText(3, 1), "改名");
    EXPECT_EQ(m_query.SetCellText(3, "Nope", "x"), -1);

    // The shared text buffer: a cell read overwrites the WHERE text.
    m_query.AddCondition("KeyId>0");
    // The pointer stays usable but the text behind it does not last: the cell read below turns it
    // into "1". Code that needs the WHERE text after reading cells has to copy it first.
    const char* where = m_query.BuildWhere();
    EXPECT_STREQ(where, " where KeyId>0");
    m_query.GetCellText(1, "KeyId");
    EXPECT_STREQ(where, "1");

    // Integers show in plain decimal on every engine, a negative one and a wide one too.
    Exec("insert into CustomerData (KeyId, CustomerName, IsProvider) values (-7, 'N', -9000000000)");
    // The KeyId>0 condition left from above would exclude the row with key -7.
    m_query.m_arrConditions.clear();
    m_query.AddField("IsProvider", "供应商");
    // A field added after the columns were built needs them built again; it becomes column 3.
    m_query.SetupColumns();
    m_query.AddCondition("KeyId < 0");
    m_query.m_nPage = 0;
    ASSERT_EQ(m_query.LoadPage(&m_db), 1) << m_query.m_strError;
    EXPECT_EQ(ShownKeys(), std::vector<std::string> { "-7" });
    EXPECT_EQ(m_grid.GetItemText(1, 3), "-9000000000");
}

TEST_F(GridQueryTest, AppendedPagesFollowTheRowsShownUntilTheLast)
{
    FillCustomers(450);
    BindCustomers();
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    EXPECT_FALSE(m_query.IsAtEnd());
    EXPECT_EQ(m_query.AppendPage(&m_db), 200);
    EXPECT_EQ(m_grid.GetRowCount() - 1, 400);
    EXPECT_EQ(m_grid.GetItemText(201, 0), "201");
    // The third page holds only keys 401 to 450, which brings the grid to 450 rows and marks the
    // end.
    EXPECT_EQ(m_query.AppendPage(&m_db), 50);
    EXPECT_EQ(m_grid.GetItemText(450, 0), "450");
    EXPECT_TRUE(m_query.IsAtEnd());
    // Once every row is shown, no statement runs: a broken one would fail.
    m_query.AddCondition("NoSuchColumn = 1");
    EXPECT_EQ(m_query.AppendPage(&m_db), 0);
    EXPECT_EQ(m_grid.GetRowCount() - 1, 450);
    // The broken condition is still stored and would make the reload below fail.
    m_query.m_arrConditions.clear();

    // A reload starts again from its page; a page ending exactly on the last row says so.
    m_query.m_nPage = 1;
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    EXPECT_EQ(m_grid.GetItemText(1, 0), "201");
    // The reload dropped the appended rows and began at key 201, so the rows after it are 401 to
    // 450: 200 shown plus 50 appended make 250.
    EXPECT_EQ(m_query.AppendPage(&m_db), 50);
    EXPECT_EQ(m_grid.GetRowCount() - 1, 250);
    m_query.m_nPage = 0;
    m_query.AddCondition("KeyId <= 200");
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    // Exactly 200 rows match, so the page is full and still the last. A full page must not be
    // taken as a sign that more rows follow.
    EXPECT_TRUE(m_query.IsAtEnd());
    EXPECT_EQ(m_query.AppendPage(&m_db), 0);
}

TEST_F(GridQueryTest, WhatAViewSetsOnARowStaysWithItAndNeverReachesTheNextPage)
{
    FillCustomers(450);
    BindCustomers();
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    // Row 3 gets a colour, a format and a data value in three different columns, and row 5 the
    // selection, so that each kind of mark can be followed separately through appending and
    // paging.
    m_grid.SetItemBkColour(3, 1, 0x0000FF);
    m_grid.SetItemFormat(3, 2, DT_RIGHT);
    m_grid.SetItemData(3, 0, 77);
    m_grid.SetSelectedRange(5, 1, 5, 2);
    auto* view = qobject_cast<QAbstractScrollArea*>(m_grid.GetCellWidget()->parentWidget());
    ASSERT_NE(view, nullptr);
    // Pending events are handled before the scroll range is read. The assertion on the position
    // below keeps the later comparison from passing merely because the bar stood at 0.
    QApplication::processEvents();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    // Appended rows go below: the rows shown keep their marks, the selection and the scroll.
    ASSERT_EQ(m_query.AppendPage(&m_db), 200);
    QApplication::processEvents();
    EXPECT_EQ(m_grid.GetItemBkColour(3, 1), 0x0000FFu);
    EXPECT_EQ(m_grid.GetItemData(3, 0), 77);
    EXPECT_EQ(m_grid.GetSelectedCellRange().GetMinRow(), 5);
    EXPECT_EQ(m_grid.GetSelectedCellRange().GetMaxRow(), 5);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(m_grid.GetItemText(203, 0), "203");

    // The next page reuses the rows' cells without the marks.
    m_query.NextPage();
    // Row 3 shows 203 and not 403: the step counts from the page that was loaded, not from the
    // last appended row, so keys 201 to 400 are shown again.
    ASSERT_EQ(m_grid.GetItemText(3, 0), "203") << "page 1, after the page shown with its appended rows";
    EXPECT_EQ(m_grid.GetItemBkColour(3, 1), m_grid.GetTextBkColor());
    // Row 4 was never given a format, so it serves as the measure for an unmarked row.
    EXPECT_EQ(m_grid.GetItemFormat(3, 2), m_grid.GetItemFormat(4, 2));
    EXPECT_EQ(m_grid.GetItemData(3, 0), 0);
    EXPECT_EQ(m_grid.GetSelectedCount(), 0);
}

TEST_F(GridQueryTest, RowsWithEqualOrderValuesComeByKeyOncePerListOnEveryEngine)
{
    BindByLastTime(450);
    // Latest first; among equal times the larger key first.
    std::vector<std::string> expected;
    // Remainder 0 has the latest time, then 1, then 2. This gives 450, 447 ... 3, then 448 ... 1,
    // then 449 ... 2. Page 1 therefore starts at index 200, which is key 298 in the middle of the
    // second run.
    for (int rest : { 0, 1, 2 })
        for (int key = 450; key >= 1; --key)
            if (key % 3 == rest)
                expected.push_back(std::to_string(key));
    EXPECT_EQ(WalkForward(), expected) << "下页 from the rows shown, across boundaries inside one time";
    // The step onto the empty page is counted too: pages 1 and 2 have rows, page 3 has none.
    EXPECT_EQ(m_query.m_nPage, 3);

    // Pages named by number show the same rows.
    std::vector<std::string> named;
    for (int page = 0; page < 3; ++page) {
        m_query.m_nPage = page;
        ASSERT_EQ(m_query.LoadPage(&m_db), 1);
        for (const std::string& k : ShownKeys())
            named.push_back(k);
    }
    EXPECT_EQ(named, expected);

    // 上页 after 下页 shows the page left, row for row.
    m_query.m_nPage = 0;
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    const std::vector<std::string> page0 = ShownKeys();
    m_query.NextPage();
    const std::vector<std::string> page1 = ShownKeys();
    m_query.NextPage();
    EXPECT_EQ(m_query.PrevPage(), 1);
    EXPECT_EQ(ShownKeys(), page1);
    // The end was reached on page 2; stepping back must clear that, or appending would stop here.
    EXPECT_FALSE(m_query.IsAtEnd());
    EXPECT_EQ(m_query.PrevPage(), 1);
    EXPECT_EQ(ShownKeys(), page0);
    EXPECT_EQ(m_query.m_nPage, 0);
    // The text must not show the key that decides between equal times. The two blanks before
    // "order" are the one after the table name and the one the order text begins with.
    EXPECT_EQ(m_query.m_strSQL, "select KeyId,CustomerName,Phone from CustomerData  order by LastTime desc ")
        << "the owner's statement, as totals and exports reuse it";

    if (OnServer()) {
        // Pages after or before the rows shown run on the one plan the server made without
        // the values, instead of being planned again at each 下页 and 上页.
        EXPECT_EQ(Values("count(*) >= 2, sum(custom_plans), sum(generic_plans) > 0",
                         "pg_prepared_statements where statement like '%(LastTime,KeyId)%'"),
                  "1|0|1")
            << "下页 and 上页 statements, never planned for their values";
    }
}

TEST_F(GridQueryTest, RowsAddedOrDeletedBetweenPagesNeitherRepeatNorDrop)
{
    BindByLastTime(450);
    // The full order before any change; the expectations below are slices of it.
    const std::vector<std::string> before = WalkForward();
    m_query.m_nPage = 0;
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    const std::vector<std::string> page0 = ShownKeys();

    // Another desk adds a customer that sorts first and deletes two shown on this page.
    Exec("insert into CustomerData (KeyId, CustomerName, LastTime) values (9000, 'new', '2025-01-01 00:00:00')");
    // One row more and two fewer in front leave 199 rows before before[200]. Paging by number
    // would skip 200 rows and start at before[201], losing one row; stepping from the last row
    // shown does not.
    Exec("delete from CustomerData where KeyId in (" + page0[5] + ", " + page0[150] + ")");
    m_query.NextPage();
    EXPECT_EQ(ShownKeys(), std::vector<std::string>(before.begin() + 200, before.begin() + 400))
        << "the page after the last row shown";

    // 上页: fewer than a page lies before it now, so the first page shows.
    EXPECT_EQ(m_query.PrevPage(), 1);
    std::vector<std::string> first = { "9000" };
    for (const std::string& k : page0)
        if (k != page0[5] && k != page0[150])
            first.push_back(k);
    // 9000 and the 198 rows left of the old page make 199, so the first row of the following page
    // moves up to fill the 200.
    first.push_back(before[200]);
    EXPECT_EQ(ShownKeys(), first);
    EXPECT_EQ(m_query.m_nPage, 0);

    // A row deleted behind the page shown and one added after it.
    m_query.NextPage();
    const std::vector<std::string> page1 = ShownKeys();
    // The page now runs from before[201] to before[400]. Its last row, the very one the next step
    // starts from, is deleted, so the step has to work from remembered values and not by finding
    // that row again.
    Exec("delete from CustomerData where KeyId = " + page1.back());
    m_query.NextPage();
    EXPECT_EQ(ShownKeys().front(), before[401]) << "past the deleted row, no row dropped";

    // The rows of the first page are deleted: the page before the one shown is the first
    // now, numbered 0, and 上页 stops there.
    EXPECT_EQ(m_query.m_nPage, 2);
    std::string gone = "9000";
    for (size_t i = 0; i < 200; ++i)
        gone += "," + before[i];
    Exec("delete from CustomerData where KeyId in (" + gone + ")");
    // Between the deleted rows and the page shown lie before[200] to before[399], exactly one
    // page. It is full, yet nothing precedes it, so its number has to become 0 and not 2 - 1 = 1.
    EXPECT_EQ(m_query.PrevPage(), 1);
    EXPECT_EQ(ShownKeys(), std::vector<std::string>(before.begin() + 200, before.begin() + 400));
    EXPECT_EQ(m_query.m_nPage, 0);
    EXPECT_EQ(m_query.PrevPage(), 0);
}

TEST_F(GridQueryTest, OrdersOfMixedDirectionsAndTextsTakenAsWrittenPageAlike)
{
    FillCustomers(450);
    Exec("update CustomerData set Handler = case when KeyId % 3 = 0 then 'a' else 'b' end");
    BindCustomers();
    struct Case
    {
        const char* orderBy;
        std::function<bool(int, int)> before; // whether key x comes before key y
    };
    auto handler = [](int k) { return k % 3 == 0 ? 'a' : 'b'; };
    const Case cases[] = {
        // Handler descending, then the name ascending ('C10' before 'C9'), then the key.
        { " order by Handler desc, CustomerName",
          [&](int x, int y) {
              if (handler(x) != handler(y))
                  return handler(x) > handler(y);
              // Names are compared as text, like the column. No two are equal, so the key never
              // has to decide in this case.
              return "C" + std::to_string(x) < "C" + std::to_string(y);
          } },
        { "", [](int x, int y) { return x < y; } }, // no order: by the key
        { " ORDER BY keyid DESC ", [](int x, int y) { return x > y; } },
        // Not plain columns: taken as written, pages by number.
        { " order by -KeyId", [](int x, int y) { return x > y; } },
    };
    for (const Case& c : cases) {
        m_query.SetOrderBy(c.orderBy);
        std::vector<int> keys;
        for (int k = 1; k <= 450; ++k)
            keys.push_back(k);
        std::sort(keys.begin(), keys.end(), c.before);
        std::vector<std::string> expected;
        for (int k : keys)
            expected.push_back(std::to_string(k));
        // WalkForward sets the page back to 0, so the cases can share one query although each
        // leaves it on another page.
        EXPECT_EQ(WalkForward(), expected) << c.orderBy;
        // Page 2 is reached by number here and not by stepping, and the step back from it must
        // still land on rows 200 to 399 of the order.
        m_query.m_nPage = 2;
        ASSERT_EQ(m_query.LoadPage(&m_db), 1);
        m_query.PrevPage();
        EXPECT_EQ(ShownKeys(), std::vector<std::string>(expected.begin() + 200, expected.begin() + 400)) << c.orderBy;
    }
}

// A list that shows an order column reads it there; one that does not, or whose columns
// hold an expression with commas of its own, reads it beside them. Pages alike either way.
TEST_F(GridQueryTest, OrderValuesAreReadFromTheListsColumnsOrBesideThem)
{
    FillCustomers(450);
    struct Case
    {
        // The middle case has a comma inside its expression, so cutting the column list at commas
        // would look for the name in the wrong place. The last one writes its columns in another
        // case than the order does.
        std::vector<const char*> fields;
        int nameColumn;
    };
    const Case cases[] = {
        { { "CustomerName", "Phone" }, 0 }, // the key not shown
        { { "coalesce(Phone, Fax)", "CustomerName" }, 1 },
        { { "Phone", "KEYID", "customername" }, 2 },
    };
    // By name descending ('C99' before 'C450'), then by key.
    std::vector<std::string> names;
    for (int k = 1; k <= 450; ++k)
        names.push_back("C" + std::to_string(k));
    // Sorting through reverse iterators leaves the names in descending order.
    std::sort(names.rbegin(), names.rend());
    for (const Case& c : cases) {
        // A new query for each case starts with no fields and on page 0, while the grid is shared
        // and gets its columns rebuilt.
        CGridQuery query;
        query.SetTable("CustomerData");
        query.AttachGrid(&m_grid);
        for (const char* f : c.fields)
            query.AddField(f);
        query.SetOrderBy(" order by CustomerName desc");
        query.SetupColumns();
        std::vector<std::string> shown;
        auto take = [&] {
            // Rows are told apart by name because the key is not a column in every case.
            for (int row = 1; row < m_grid.GetRowCount(); ++row)
                shown.push_back(m_grid.GetItemText(row, c.nameColumn));
        };
        ASSERT_EQ(query.LoadPage(&m_db), 1) << query.m_strError;
        take();
        query.NextPage();
        take();
        query.NextPage();
        take();
        EXPECT_EQ(shown, names) << c.fields.front();
        query.PrevPage();
        EXPECT_EQ(m_grid.GetItemText(1, c.nameColumn), names[200]) << "上页 after 下页";
    }
}

TEST_F(GridQueryTest, ATableWithoutKeyIdIsPagedByNumberInTheOwnersOrder)
{
    Exec("create table TextKeyed (Code varchar(10) primary key, Name varchar(20))");
    // Adding 1000 gives codes of equal length, K1001 to K1250, so text order and number order
    // agree. Descending, page 0 runs from K1250 to K1051 and page 1 starts at K1050 with 50 rows.
    Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 250) insert into TextKeyed "
         "select 'K' || (1000 + i), 'N' || i from n");
    m_query.SetTable("TextKeyed");
    m_query.AttachGrid(&m_grid);
    m_query.AddField("Code");
    m_query.AddField("Name");
    m_query.SetOrderBy(" order by Code desc");
    m_query.SetupColumns();
    ASSERT_EQ(m_query.LoadPage(&m_db), 1) << m_query.m_strError;
    EXPECT_EQ(ShownKeys().front(), "K1250");
    m_query.NextPage();
    EXPECT_EQ(ShownKeys().size(), 50u);
    EXPECT_EQ(ShownKeys().front(), "K1050");
    EXPECT_TRUE(m_query.IsAtEnd());
}

TEST_F(GridQueryTest, LoadFailuresLeaveTheGridAsItWas)
{
    FillCustomers(3);
    BindCustomers();
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    ASSERT_EQ(m_grid.GetRowCount(), 4);

    m_query.AddCondition("NoSuchColumn = 1");
    EXPECT_EQ(m_query.LoadPage(&m_db), -3);
    EXPECT_FALSE(m_query.m_strError.empty());
    EXPECT_EQ(m_grid.GetRowCount(), 4) << "a refused statement leaves the grid";
    EXPECT_EQ(m_grid.GetItemText(3, 1), "C3");

    // Failing while it runs on the server: refused, and the connection reads the next page
    // as before.
    if (OnServer()) {
        // The statement itself is valid; the division by zero only happens once a row is
        // evaluated. This reaches a later point of failure than the unknown column above, with the
        // same result of -3.
        m_query.m_arrConditions = { "1/(KeyId-KeyId) = 1" };
        EXPECT_EQ(m_query.LoadPage(&m_db), -3);
        EXPECT_EQ(m_grid.GetRowCount(), 4);
        m_query.m_arrConditions.clear();
        ASSERT_EQ(m_query.LoadPage(&m_db), 1) << m_query.m_strError;
    }
    m_query.m_arrConditions.clear();

    // A stored text that does not convert: the page is refused whole before the grid changes.
    if (!OnServer()) {
        // The byte ff never occurs in UTF-8, so the text cannot be converted. The message counts
        // columns from 1, so CustomerName, field 1, is reported as column 2. Row 2 keeps "C2" from
        // the last load that succeeded.
        Exec("update CustomerData set CustomerName = cast(x'41ff' as text) where KeyId = 2");
        EXPECT_EQ(m_query.LoadPage(&m_db), -3);
        EXPECT_NE(m_query.m_strError.find("第 2 列"), std::string::npos) << m_query.m_strError;
        EXPECT_EQ(m_grid.GetRowCount(), 4);
        EXPECT_EQ(m_grid.GetItemText(2, 1), "C2");
    }

    EXPECT_EQ(m_query.LoadPage(nullptr), -1);
    EXPECT_EQ(m_query.m_pConnection, nullptr) << "kept even when null";
    CGridQuery noGrid;
    noGrid.AddField("KeyId");
    // A missing grid gives -1 like a missing connection; with both present but no fields to
    // select, the result is -2.
    EXPECT_EQ(noGrid.LoadPage(&m_db), -1);
    CGridQuery noFields;
    noFields.AttachGrid(&m_grid);
    noFields.AddCondition("1=1");
    EXPECT_EQ(noFields.LoadPage(&m_db), -2);
}

TEST_F(GridQueryTest, ColoursComeFromTheUiProfile)
{
    BindCustomers();
    EXPECT_EQ(m_grid.GetBkColor(), 15788232u);
    EXPECT_EQ(m_grid.GetFixedBkColor(), 14730375u);

    struct Case
    {
        const char* ini;
        COLORREF back;
        COLORREF fixed;
    };
    // An empty or absent value gives the default colour, while a text that is no number gives 0.
    // AttachGrid reads the file, so each case has to attach the grid again after writing it.
    for (const Case& c : { Case { "[DataGrid]\r\nBackColor=\r\nFixedColor=255\r\n", 15788232, 255 },
                           Case { "[DataGrid]\r\nBackColor=abc\r\n", 0, 14730375 },
                           Case { "[DataGrid]\r\nBackColor=65280\r\nFixedColor=11584734\r\n", 65280, 11584734 } }) {
        testsupport::WriteFileBytes(m_dir.File("uiprofile.ini"), c.ini);
        m_grid.SetFixedBkColor(11584734);
        m_query.AttachGrid(&m_grid);
        EXPECT_EQ(m_grid.GetBkColor(), c.back) << c.ini;
        EXPECT_EQ(m_grid.GetFixedBkColor(), c.fixed) << c.ini;
    }
}

TEST_F(GridQueryTest, StoredWidthsRoundTripAndKeepOtherLists)
{
    BindCustomers();
    std::filesystem::create_directories(m_dir.File("res"));
    testsupport::WriteFileBytes(m_dir.File("res/gridpos.ini"),
                                "[ListOrder]\r\nColumnWidth=10,20\r\n[ListCustomer]\r\nColumnWidth=0,500,abc,120\r\n");
    LoadColumnWidths(&m_grid, "ListCustomer");
    // On loading, 0 and "abc" become 80 and 500 is cut to 400. The fourth stored width has no
    // column here and is passed over.
    EXPECT_EQ(m_grid.GetColumnWidth(0), 80);
    EXPECT_EQ(m_grid.GetColumnWidth(1), 400);
    EXPECT_EQ(m_grid.GetColumnWidth(2), 80);

    m_grid.SetColumnWidth(0, 0);
    m_grid.SetColumnWidth(2, 555);
    SaveColumnWidths(&m_grid, "ListCustomer");
    CIniDocument doc;
    ASSERT_EQ(doc.Load(m_dir.File("res/gridpos.ini")), 1);
    // Widths are written as they stand, 0 and 555 included; the limits are applied on loading, as
    // the reload below shows. Saving one list must also leave the section of the other in place.
    EXPECT_STREQ(doc.GetString("ListCustomer", "ColumnWidth"), "0,400,555") << "no clamping on save";
    EXPECT_STREQ(doc.GetString("ListOrder", "ColumnWidth"), "10,20");
    LoadColumnWidths(&m_grid, "ListCustomer");
    EXPECT_EQ(m_grid.GetColumnWidth(0), 80) << "a hidden column comes back 80 wide";
    EXPECT_EQ(m_grid.GetColumnWidth(2), 400);

    // A missing file or key changes nothing; saving makes the folder.
    testsupport::TempDir other;
    // The new folder has no "res" yet, so the load finds no file and the save has to create both.
    sys::SetProgramDirForTesting(other.Path());
    LoadColumnWidths(&m_grid, "ListCustomer");
    EXPECT_EQ(m_grid.GetColumnWidth(0), 80);
    SaveColumnWidths(&m_grid, "CCustomerListView");
    EXPECT_TRUE(testsupport::FileExists(other.File("res/gridpos.ini")));
    // Put back before the temporary folder goes out of scope, so the program folder does not go on
    // pointing to it.
    sys::SetProgramDirForTesting(m_dir.Path());
}

TEST_F(GridQueryTest, PictureOfALoadedPage)
{
    FillCustomers(30);
    BindCustomers();
    ASSERT_EQ(m_query.LoadPage(&m_db), 1);
    m_grid.SetSelectedRange(3, 1, 4, 2);
    // The host was created hidden and is shown so that the grid is laid out and painted before the
    // picture is taken.
    m_host.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    QImage shot = m_grid.GetSafeHwnd()->grab().toImage();
    if (const char* dir = std::getenv("BRINDO_SHOTS"))
        shot.save(QString::fromLocal8Bit(dir) + "/page.png");
    // This is the default background 15788232, hex F0E8C8. A COLORREF holds red in its lowest
    // byte, so it reads as red 200, green 232, blue 240.
    EXPECT_EQ(shot.pixelColor(shot.width() - 60, shot.height() / 2), QColor(200, 232, 240));
}

TEST_F(GridQueryTest, GridNotificationsReachTheViewThroughASplitter)
{
    // A view holding its grid in a splitter pane, as the list views do.
    struct View : CWnd
    {
        BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
        {
            auto* nm = reinterpret_cast<NM_GRIDVIEW*>(lParam);
            // Only notifications carrying the grid's own child id are recorded, so those of other
            // controls cannot satisfy the check.
            if (nm->hdr.idFrom == 8001)
                m_rows.push_back(nm->iRow);
            *pResult = 0;
            return TRUE;
        }
        std::vector<int> m_rows;
    } view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300), nullptr, 0));
    CSplitterCtrl splitter;
    ASSERT_TRUE(splitter.Create(&view, 1, 2, 0xE900));
    splitter.MoveWindow(0, 0, 500, 300);
    CGridCtrl grid;
    // The grid's parent is the splitter and not the view, so a notification reaches the view only
    // if the splitter passes it on.
    ASSERT_TRUE(grid.Create(CRect(0, 0, 10, 10), &splitter, 8001));
    splitter.SetPane(1, &grid);
    splitter.SetPaneSize(0, 100);
    // No query sets up this grid, so its header row and columns are made by hand. With row 0
    // fixed, the inserted rows become 1 and 2.
    grid.SetFixedRowCount(1);
    grid.SetColumnCount(2);
    grid.SetListMode(TRUE);
    grid.InsertRow("1");
    grid.InsertRow("2");
    QApplication::processEvents();
    CRect r;
    ASSERT_TRUE(grid.GetCellRect(2, 1, &r));
    // The cell rectangle is relative to the grid window, but the click goes to the widget inside
    // it that draws the cells, so the point is converted first.
    QPoint p = grid.GetCellWidget()->mapFrom(grid.GetSafeHwnd(), QPoint(r.CenterPoint().x, r.CenterPoint().y));
    QTest::mouseClick(grid.GetCellWidget(), Qt::LeftButton, {}, p);
    ASSERT_FALSE(view.m_rows.empty());
    // One click may send several notifications; the last must name the clicked row.
    EXPECT_EQ(view.m_rows.back(), 2);
}
