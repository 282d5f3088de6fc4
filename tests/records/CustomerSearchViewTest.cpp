// The customer search view on a real database and real widgets: the criteria and their
// file, paging, delete with related records, a GBK CSV written by python's csv module
// imported through the column mapping, and the address list exports read back.
#include "records/AddressList.h"
#include "records/CustomerSearchDlg.h"
#include "records/CustomerSearchView.h"
#include "records/RecordMenus.h"
#include "shared/lists/ImportCSVDlg.h"
#include "tests/support/BlankFieldCases.h"
#include "tests/support/RecordViewTest.h"

#include "platform/text/Gbk.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Opens the search view under a chosen filter and user, then works it through commands and hooked
// dialogs. Open has to be called before Command, Cells or Search, which all use m_view.
class CustomerSearchViewTest : public RecordViewTest
{
protected:
    // The defaults list customers that are no providers, for the user whom the address exports
    // accept. A second call makes the other helpers work on the new view.
    CCustomerSearchView& Open(const std::string& filter = " IsProvider < 1 ", const std::string& user = "roded")
    {
        m_view = &OpenView<CCustomerSearchView>(user, filter);
        return *m_view;
    }
    void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
    std::string Cells(int col) { return GridColumn(m_view->GetGrid(), col); }
    // Answers the search dialog: the boxes it showed, then the criteria typed (id, text).
    void Search(const std::vector<std::pair<UINT, std::string>>& typed, std::vector<std::string>* shown = nullptr,
                bool ok = true)
    {
        // The boxes are read before anything is typed, so shown receives what the dialog
        // remembered, in the fixed order of the ids below. With ok false the text is typed but
        // OnOK is not called, which leaves the stored criteria alone.
        m_hooks->modalDialog = [&](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "客户查询");
            if (shown)
                for (UINT id : { 1000u, 1001u, 1025u, 1010u, 1126u, 1021u })
                    shown->push_back(d.GetDlgItemText(id));
            for (const auto& [id, text] : typed)
                d.SetDlgItemText(id, text);
            if (ok)
                d.OnOK();
            return IDCANCEL;
        };
        Command(CRecordListView::ID_LIST_FIND);
        // The hook refers to this call's parameters, so it must not stay installed after the
        // return.
        m_hooks->modalDialog = nullptr;
    }
    // n customers named C1..Cn with LastTime in key order.
    void FillMany(int n)
    {
        // Record i is stamped i seconds after midnight: 450 gives 00:07:30. Newest first therefore
        // means highest key first.
        Exec("with recursive k(i) as (select 1 union all select i + 1 from k where i < " + std::to_string(n) +
             ") insert into CustomerData (KeyId, CustomerName, Email, Mobile, Fax, IsProvider, LastTime) "
             "select i, 'C' || i, 'c' || i || '@x.cn', '139' || i, '021-' || i, 0, "
             "'2024-01-01 ' || " + TwoDigits("i / 3600") + " || ':' || " + TwoDigits("i / 60 % 60") + " || ':' || " +
             TwoDigits("i % 60") + " from k");
    }
    // The integer expression in two digits, in SQL both engines read.
    static std::string TwoDigits(const std::string& expr)
    {
        // For i = 65, "i % 60" is 5 and gives '05', while "i / 60 % 60" is 1 and gives '01'. The
        // '' || in the other branch makes that result text as well. The expression is put in
        // brackets there because || would otherwise bind to part of it.
        return "case when " + expr + " < 10 then '0' || (" + expr + ") else '' || (" + expr + ") end";
    }

    // Set by Open and null until then.
    CCustomerSearchView* m_view = nullptr;
};

} // namespace

TEST(CustomerSearchConditionsTest, EachCriterionMatchesAsItShould)
{
    CIniDocument doc;
    // A document without criteria adds no condition at all.
    EXPECT_TRUE(CustomerSearchConditions(doc).empty());
    doc.SetString(".", "RegTime", "2024-01");
    doc.SetString(".", "Handler", "O'Neil");
    doc.SetString(".", "CustomerName", "贸易");
    doc.SetString(".", "Contact", "张");
    doc.SetString(".", "Phone", "021");
    doc.SetString(".", "City", "上海");
    // The conditions come in an order of their own, not in that of the SetString calls. Time and
    // city match from the start, name, contact and phone anywhere, and the handler only as a
    // whole. The quote in O'Neil is doubled so that it stays inside the SQL string.
    EXPECT_EQ(CustomerSearchConditions(doc),
              (std::vector<std::string> { " RegTime like '2024-01%'", " CustomerName like '%贸易%'",
                                          " Contact like '%张%'", " Handler = 'O''Neil'", " City like '上海%'",
                                          " (Phone like '%021%' or Mobile like '%021%') " }));
}

TEST_F(CustomerSearchViewTest, SearchesWithRememberedCriteriaFromTheFirstPage)
{
    // At 200 records a page, 450 records make pages of 200, 200 and 50.
    FillMany(450);
    Exec("update CustomerData set Handler='张三', City='上海浦东', Contact='王五', Phone='021-555' where KeyId=7");
    Exec("update CustomerData set Mobile='021-555', Handler='张三' where KeyId=8");
    Exec("update CustomerData set IsProvider=1, Handler='张三' where KeyId=9");
    Open();
    // The heading row and the 200 records of a full page.
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 201);
    EXPECT_EQ(m_view->GetGrid().GetItemText(0, 9), "时间");
    Command(CRecordListView::ID_LIST_NEXTPAGE);
    Command(CRecordListView::ID_LIST_NEXTPAGE);
    // Pages count from 0, so two steps forward reach the third and last.
    EXPECT_EQ(m_view->GetQuery().m_nPage, 2);

    std::vector<std::string> shown;
    Search({ { 1001, "张三" }, { 1126, "555" } }, &shown);
    EXPECT_EQ(shown, std::vector<std::string>(6, ""));
    // The search was started on page 2. Two matches fill only part of the first page, so keeping
    // the page number would show nothing.
    EXPECT_EQ(m_view->GetQuery().m_nPage, 0);
    EXPECT_EQ(Cells(0), "8;7") << "either phone column matches; the provider stays out";

    // Cancel keeps the last criteria; a new dialog (as after a restart) shows them.
    shown.clear();
    Search({ { 1001, "李四" } }, &shown, false);
    // The second and fifth boxes are handler and phone. 李四 was typed into a dialog that was
    // cancelled and does not appear.
    EXPECT_EQ(shown, (std::vector<std::string> { "", "张三", "", "", "555", "" }));
    CIniDocument file;
    // Reads the settings file directly, to show that the criteria are on disk and not just in the
    // view.
    ASSERT_EQ(file.Load(CCustomerSearchDlg::SettingsPath()), 1);
    EXPECT_EQ(file.GetString(".", "Handler"), std::string("张三"));

    // Emptied boxes drop their conditions, which leaves the city alone. Only record 7 has one.
    Search({ { 1001, "" }, { 1126, "" }, { 1021, "上海" } });
    EXPECT_EQ(Cells(0), "7");
    Search({ { 1021, "" } });
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 201) << "no criteria: every record of the frame's condition";
    EXPECT_TRUE(m_messages.empty());
    // Pictures are saved only when the environment variable names a folder; nothing is checked
    // here.
    if (const char* dir = std::getenv("BRINDO_SHOTS")) {
        m_frame.ShowWindow(SW_SHOW);
        // Lets the window just shown paint itself before it is grabbed.
        QApplication::processEvents();
        m_frame.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/customer_search_view.png");
        m_hooks->modalDialog = [&](CDialog& d) {
            d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/customer_search_dlg.png");
            return IDCANCEL;
        };
        Command(CRecordListView::ID_LIST_FIND);
    }
}

TEST_F(CustomerSearchViewTest, ARecordAddedToAListStaysInItAfterReload)
{
    // Each list has its own filter, and a record added there must be stored with flags that
    // satisfy it, or it would vanish at the next reload.
    struct Case
    {
        const char* filter;
        const char* flags; // IsReseller|IsProvider stored
    } cases[] = {
        { " IsProvider < 1 ", "0|0" },
        { " (IsReseller=1 or Category='代理商') ", "1|0" },
        { " IsProvider=1 ", "0|1" },
    };
    // The cases share one database, so the counter gives each added record a name of its own for
    // the query below.
    int name = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Open(c.filter);
        const std::string added = "新记录" + std::to_string(++name);
        // Fills in the name and clicks the real OK button, so the record is saved the way a user
        // would save it.
        m_hooks->modalDialog = [&](CDialog& dlg) {
            dlg.GetDlgItem(1012)->SetWindowText(added);
            QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
            return IDCANCEL;
        };
        Command(CRecordListView::ID_LIST_ADD);
        m_hooks->modalDialog = nullptr;
        EXPECT_EQ(Column("select IsReseller || '|' || IsProvider from CustomerData where CustomerName='" + added + "'"),
                  c.flags);
        Command(CCustomerSearchView::ID_LIST_RELOAD);
        // Semicolons around both the list and the name make the search match a whole cell and not
        // a part of a longer name.
        EXPECT_NE((";" + Cells(1) + ";").find(";" + added + ";"), std::string::npos) << "after the reload";
    }
}

TEST_F(CustomerSearchViewTest, DeleteRemovesTheCustomerWithItsRecordsOrNothing)
{
    // The times fall as the keys rise, so the grid reads 1;2;3 and row numbers equal keys.
    Exec("insert into CustomerData (KeyId, CustomerName, LastTime) values (1, 'a', '2024-01-03'),"
         " (2, 'b', '2024-01-02'), (3, 'c', '2024-01-01')");
    // Customers 2 and 3 have a contact each, but only customer 2 has a trace record. A refused
    // trace delete below thus concerns customer 2 alone.
    Exec("insert into ContactData (KeyId, CustomerId) values (1, 3), (2, 2)");
    Exec("insert into TraceData (KeyId, CustomerId) values (1, 2)");
    Open();
    Command(CRecordListView::ID_LIST_DELETE);
    EXPECT_EQ(m_messages.back(), "请选择要删除的信息!");

    // Cancel changes nothing.
    m_view->GetGrid().SetSelectedRange(3, 1, 3, 9);
    // Covers only the first delete. The one after it finds no queued answer and is confirmed.
    m_answers = { IDCANCEL };
    Command(CRecordListView::ID_LIST_DELETE);
    EXPECT_EQ(Cells(0), "1;2;3");

    // The last row: the row above is selected.
    Command(CRecordListView::ID_LIST_DELETE);
    EXPECT_EQ(Cells(0), "1;2");
    // Row 2 is customer 2, and the next delete relies on this selection without choosing a row
    // itself.
    EXPECT_EQ(m_view->GetGrid().GetSelectedCellRange().GetMinRow(), 2);
    EXPECT_EQ(Column("select count(*) from ContactData where CustomerId=3"), "0");

    // A related delete that fails keeps everything of that customer, and the row.
    RefuseWrites("keep", "delete", "TraceData", "", "trace kept");
    m_messages.clear();
    Command(CRecordListView::ID_LIST_DELETE);
    EXPECT_EQ(Cells(0), "1;2");
    // The contact is still there although the trace delete failed: the deletes for one customer
    // stand or fall together.
    EXPECT_EQ(Column("select count(*) from ContactData where CustomerId=2"), "1");
    EXPECT_EQ(Column("select count(*) from CustomerData"), "2");
    // The question comes first, the failure second.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(OnlyInTrace(m_messages[1], "trace kept")) << m_messages[1];
    // Lifted again, because the deletes below have to succeed.
    AllowWrites("keep", "TraceData");

    // Several selected: only the top one goes. The only row: the grid is empty.
    m_view->GetGrid().SetSelectedRange(1, 1, 2, 9);
    Command(CRecordListView::ID_LIST_DELETE);
    EXPECT_EQ(Cells(0), "2");
    m_view->GetGrid().SetSelectedRange(1, 1, 1, 9);
    Command(CRecordListView::ID_LIST_DELETE);
    // Only the heading row is left.
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 1);
    EXPECT_EQ(Column("select count(*) from CustomerData"), "0");
}

TEST_F(CustomerSearchViewTest, ImportsAGbkCsvThroughTheMappingAndShowsIt)
{
    // A user-defined customer field is offered as a target.
    Exec("alter table CustomerData add d1 VARCHAR(100)");
    // The caption stored here is the name under which the mapping dialog offers d1.
    Exec("insert into CustomizeField (TableName, FieldName, Caption, DataType) values ('CustomerData', 'd1', '行业', 200)");
    // Key 5 makes the imported records start at 6, and the old time keeps this one last in the
    // list.
    Exec("insert into CustomerData (KeyId, CustomerName, LastTime) values (5, '老客户', '2020-01-01 00:00:00')");
    std::string csv = m_dir.File(text::ToUtf8Lenient("客户.csv")); // native, UTF-8
    std::string script = testsupport::FixturePath("csv/write_customers.py");
    // The rest of the test needs the file, so it stops here if the script fails. The quotes keep a
    // path with blanks in one piece for the shell.
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + csv + "'").c_str()), 0);

    Open(" IsProvider < 1 ", "张三");
    // The script was given the path in native form, while the program receives it converted to its
    // own text form.
    m_hooks->fileDialog = [&](const win::FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_TRUE(r.open);
        EXPECT_EQ(r.filter, "CSV文本文件 (*.csv)|*.csv|所有文件 (*.*)|*.*||");
        return text::FromNativePath(csv);
    };
    std::vector<std::string> presets;
    std::vector<std::string> options;
    m_hooks->modalDialog = [&](CDialog& d) {
        // The cast to a reference throws if some other dialog opens, so the test cannot go on with
        // the wrong one.
        auto& dlg = dynamic_cast<CImportCSVDlg&>(d);
        EXPECT_EQ(dlg.GetWindowText(), "导入数据");
        CGridCtrl& grid = dlg.m_Grid;
        // Collected before the mapping is changed below, so these pairs show what the dialog chose
        // by itself: a CSV heading and the field proposed for it.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            presets.push_back(grid.GetItemText(row, 0) + "=" + grid.GetItemText(row, 1));
        if (auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 1)))
            options = combo->GetOptions();
        // Row 5 is 所属行业, for which the dialog proposed nothing; it is sent to the user-defined
        // field.
        grid.SetItemText(5, 1, "行业");
        grid.SetItemText(2, 1, ""); // 联系人 is skipped
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            dlg.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/import_csv_dlg.png");
        dlg.OnOK();
        return IDCANCEL;
    };
    Command(CCustomerSearchView::ID_LIST_IMPORT);
    // EMAIL is matched to 电子邮件 although the two differ, and 所属行业 stays blank because no field
    // bears that name.
    EXPECT_EQ(presets, (std::vector<std::string> { "客户名称=客户名称", "联系人=联系人", "EMAIL=电子邮件",
                                                   "手机号码=手机号码", "所属行业=", "备注=备注" }));
    ASSERT_EQ(options.size(), 16u);
    EXPECT_EQ(options.back(), "行业");
    EXPECT_EQ(m_messages, std::vector<std::string> { "3条记录成功导入" });
    EXPECT_EQ(Cells(0), "5") << "the grid is not reloaded";

    // Joining with a null gives null, so coalesce keeps an empty column from blanking the whole
    // row. The contact is empty in all three records since its column was unmapped. Record 7 shows
    // that quotes, a comma and a line break inside a CSV field survive. ClassPath, Category,
    // IsProvider and RegTime have no column in the CSV and are filled in by the import.
    EXPECT_EQ(Column("select KeyId||'|'||CustomerName||'|'||coalesce(Contact,'')||'|'||coalesce(Email,'')||'|'||"
                     "coalesce(d1,'')||'|'||coalesce(Comment,'')||'|'||ClassPath||'|'||Category||'|'||IsProvider||'|'||"
                     "RegTime from CustomerData where KeyId > 5 order by KeyId"),
              "6|华东贸易有限公司||zhang@example.com|纺织|老客户|未分类/|直接客户|0|" + timetext::Now() + ";"
              "7|\"金桥\"机电, 上海|||机电|第一行\r\n第二行|未分类/|直接客户|0|" + timetext::Now() + ";"
              "8|南方渔具||nanfang@example.com|||未分类/|直接客户|0|" + timetext::Now());

    // The next search shows them first (they carry the import time), as stored.
    Search({});
    CGridCtrl& grid = m_view->GetGrid();
    // The heading row, three imported records and the old one.
    ASSERT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetItemText(4, 0), "5");
    std::vector<std::string> shown;
    for (int row = 1; row <= 3; ++row)
        shown.push_back(grid.GetItemText(row, 0) + "|" + grid.GetItemText(row, 1) + "|" + grid.GetItemText(row, 4));
    // The imported records may carry the same time, so their order among themselves is not relied
    // on.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string> { "6|华东贸易有限公司|13800000001", "7|\"金桥\"机电, 上海|13800000002",
                                                 "8|南方渔具|" }));
}

TEST_F(CustomerSearchViewTest, ABlankUserDefinedFieldIsStoredAsTheRecordFormStoresIt)
{
    // Adds the user-defined fields to the table, so it comes before the view and the import that
    // use them.
    blankfields::Define(m_db, "CustomerData");
    Open();
    const std::string csv = m_dir.File("blanks.csv");
    testsupport::WriteFileBytes(csv, blankfields::Csv("客户名称", blankfields::Records("空白", "填写", { "甲", "乙", "丙" })));
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return csv; };
    m_hooks->modalDialog = [&](CDialog& d) {
        // Every column is preset by its caption; a required field with a default is offered too.
        auto& dlg = dynamic_cast<CImportCSVDlg&>(d);
        // The mapping is only looked at, then accepted with its presets.
        EXPECT_EQ(dlg.m_Grid.GetItemText(4, 1), "整数必填有缺省");
        dlg.OnOK();
        return IDCANCEL;
    };
    Command(CCustomerSearchView::ID_LIST_IMPORT);
    // A record whose required field without a default is blank fails, named by the caption,
    // and is counted; the others are stored.
    EXPECT_EQ(m_messages, std::vector<std::string> { "2条记录成功导入\r\n第 5 条记录没有导入：字段 文字必填 不能为空。" });
    // The last argument tells the blank record from the one with its fields filled.
    blankfields::ExpectStored(m_db, "CustomerData", "CustomerName='空白'", false);
    blankfields::ExpectStored(m_db, "CustomerData", "CustomerName='填写'", true);
    EXPECT_EQ(Column("select count(*) from CustomerData"), "2");
}

TEST_F(CustomerSearchViewTest, ImportFailuresAreReportedWithTheCount)
{
    Open();
    std::string csv = m_dir.File("bad.csv");
    // Neither heading names a field, so the dialog proposes no mapping and plain OK imports
    // nothing.
    testsupport::WriteFileBytes(csv, "Nm,Tel\r\nA,1\r\nB,2\r\n");
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return csv; };
    // Nothing mapped: nothing is imported.
    m_hooks->modalDialog = [&](CDialog& d) {
        dynamic_cast<CImportCSVDlg&>(d).OnOK();
        return IDCANCEL;
    };
    Command(CCustomerSearchView::ID_LIST_IMPORT);
    EXPECT_EQ(m_messages, std::vector<std::string> { "没有要导入的列。" });

    // Rows the database refuses are not counted, and the reason is shown; the count is what
    // the table holds.
    RefuseWrites("refuse", "insert", "CustomerData", "new.CustomerName='B'", "no B");
    m_messages.clear();
    m_hooks->modalDialog = [&](CDialog& d) {
        auto& dlg = dynamic_cast<CImportCSVDlg&>(d);
        // Row 1 is the heading Nm. Tel stays unmapped, so only the names are imported.
        dlg.m_Grid.SetItemText(1, 1, "客户名称");
        dlg.OnOK();
        return IDCANCEL;
    };
    Command(CCustomerSearchView::ID_LIST_IMPORT);
    ASSERT_EQ(m_messages.size(), 1u);
    const std::string& shown = m_messages[0];
    // Cuts the number off in front of the fixed text and compares it with the rows actually in the
    // table, so a count that drifts from the database fails the test.
    size_t end = shown.find("条记录成功导入\r\n");
    ASSERT_NE(end, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(0, end), Column("select count(*) from CustomerData"));
    // B is number 2 because the heading line is not counted.
    EXPECT_NE(shown.find("\r\n第 2 条记录没有导入："), std::string::npos) << shown;
    EXPECT_TRUE(OnlyInTrace(shown, "no B"));
    EXPECT_TRUE(OnlyInTrace(shown, "insert into CustomerData"));
    EXPECT_EQ(Column("select count(*) from CustomerData where CustomerName='B'"), "0");

    // A value its column cannot hold is refused naming the field as the user knows it.
    testsupport::WriteFileBytes(csv, "Nm,Tel\r\n" + std::string(101, 'x') + ",1\r\n");
    m_messages.clear();
    // The file is read anew on each import, and the two hooks from above still give the same path
    // and mapping. The name has 101 characters where the column takes 100.
    Command(CCustomerSearchView::ID_LIST_IMPORT);
    EXPECT_EQ(m_messages, std::vector<std::string> { "0条记录成功导入\r\n第 1 条记录没有导入：字段 客户名称 最多 100 个字符，现有 101 个。" });

    // Cancel in the mapping dialog imports nothing.
    m_messages.clear();
    // No message appears after Cancel, not even a count of 0.
    m_hooks->modalDialog = [&](CDialog&) { return IDCANCEL; };
    Command(CCustomerSearchView::ID_LIST_IMPORT);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(CustomerSearchViewTest, AQuoteLeftOpenFailsItsRecordAndTellsHowMuchOfTheFileWentUnread)
{
    // Five customers; the second's phone lacks its closing quote, so the rest of the file
    // went into that field. The first one's phone spans two lines properly: one value.
    Open();
    const std::string csv = m_dir.File("open.csv");
    testsupport::WriteFileBytes(csv, "客户名称,电话\r\n甲,\"5551\r\n分机 2\"\r\n乙,\"5552\r\n丙,5553\r\n丁,5554\r\n"
                                     "戊,5555\r\n");
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> { return csv; };
    m_hooks->modalDialog = [&](CDialog& d) {
        dynamic_cast<CImportCSVDlg&>(d).OnOK(); // the headings name their fields
        return IDCANCEL;
    };
    Command(CCustomerSearchView::ID_LIST_IMPORT);
    const std::string why = "第 4 行开始的引号没有结束，其后的 3 行没有导入。";
    EXPECT_EQ(m_messages, std::vector<std::string> { "1条记录成功导入\r\n第 2 条记录没有导入：" + why });
    EXPECT_NE(Trace().find(why), std::string::npos) << Trace();
    // 甲 is the only row stored and keeps the line break in its phone; 乙 is not stored with the
    // swallowed text.
    EXPECT_EQ(Column("select CustomerName || '|' || Phone from CustomerData"), "甲|5551\r\n分机 2");

    // A heading left open leaves no record to import, and says so.
    testsupport::WriteFileBytes(csv, "客户名称,\"电话\r\n乙,5552\r\n");
    m_messages.clear();
    Command(CCustomerSearchView::ID_LIST_IMPORT);
    EXPECT_EQ(m_messages, std::vector<std::string> { "0条记录成功导入\r\n第 1 行开始的引号没有结束，其后的 1 行没有导入。" });
    EXPECT_EQ(Column("select count(*) from CustomerData"), "1");
}

TEST(AddressListTest, LinesOfEachKind)
{
    using addresslist::Kind;
    struct Case
    {
        Kind kind;
        const char* value;
        const char* name;
        const char* line; // nullptr: no line
    };
    // An address without a name still gets its comma, and a comma inside a name is left as it is.
    // Each line break character becomes one blank, so "\r\n" gives two and an entry stays on one
    // line. A fax line holds the digits alone: "021 - 555-01" becomes 02155501. The number
    // starting with 86 and the one without digits give no line.
    const Case cases[] = {
        { Kind::Email, "a@b.cn", "甲, 乙", "a@b.cn,甲, 乙" },
        { Kind::Email, "", "甲", nullptr },
        { Kind::Mobile, "139", "", "139," },
        { Kind::Mobile, "139\r\n2", "多\n行", "139  2,多 行" },
        { Kind::Fax, "021 - 555-01", "x", "02155501" },
        { Kind::Fax, "86-21-555", "x", nullptr },
        { Kind::Fax, " - ", "x", nullptr },
    };
    for (const Case& c : cases) {
        std::string line;
        // The return value tells whether a line was made, so the text is compared only where one
        // is expected.
        bool made = addresslist::LineFor(c.kind, c.value, c.name, line);
        EXPECT_EQ(made, c.line != nullptr) << c.value;
        if (c.line) {
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST_F(CustomerSearchViewTest, AddressListsHoldEveryRecordOfTheQuery)
{
    FillMany(450);
    // Records 1 to 10 lose their mail address and get a fax number that gives no line. Mail and
    // fax lists thus hold 450 - 10 = 440 entries, the mobile list all 450.
    Exec("update CustomerData set Email='', Fax='86-1' where KeyId <= 10");
    // A null name counts as an empty one: the line ends right after the comma.
    Exec("update CustomerData set CustomerName=NULL where KeyId = 11");
    Exec("update CustomerData set CustomerName='逗号,名' where KeyId = 12");

    // Refused without the user roded: no file dialog.
    bool asked = false;
    m_hooks->fileDialog = [&](const win::FileDialogRequest&) -> std::optional<std::string> {
        asked = true;
        return std::nullopt;
    };
    Open(" IsProvider < 1 ", "");
    Command(ID_EXPORT_EMAIL);
    // The user name is compared with its case, so a capital letter is enough to be refused.
    Open(" IsProvider < 1 ", "Roded");
    Command(ID_EXPORT_EMAIL);
    EXPECT_FALSE(asked);
    EXPECT_EQ(m_messages, (std::vector<std::string> { "权限不足", "权限不足" }));

    Open();
    m_messages.clear();
    std::string target = m_dir.File("list.txt");
    // Something to be overwritten: none of this text may remain after the export.
    testsupport::WriteFileBytes(target, "old contents that are longer than nothing\r\n");
    std::string filter;
    // Both filter and target are captured by reference, so a later change of target changes the
    // path the hook answers with.
    m_hooks->fileDialog = [&](const win::FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_FALSE(r.open);
        filter = r.filter;
        return target;
    };
    Command(ID_EXPORT_EMAIL);
    EXPECT_EQ(filter, "邮件地址列表 (*.txt)|*.txt|所有文件 (*.*)|*.*||");
    std::string text = testsupport::ReadFileBytes(target);
    EXPECT_EQ(m_messages.back(), "共导出 440 个邮件地址");
    // One line end for each address counted in the message, over all pages of the query and not
    // just the one shown.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 440);
    EXPECT_NE(text.find("c11@x.cn,\r\n"), std::string::npos);
    EXPECT_NE(text.find("c12@x.cn,逗号,名\r\n"), std::string::npos);
    EXPECT_EQ(text.find("old contents"), std::string::npos);

    Command(ID_EXPORT_FAX);
    EXPECT_EQ(m_messages.back(), "共导出 440 个传真号码");
    text = testsupport::ReadFileBytes(target);
    // The newest record, 450, comes first. Its fax 021-450 becomes six digits, which with the line
    // end makes 8 bytes, and no name follows.
    EXPECT_EQ(text.substr(0, 8), "021450\r\n");

    Command(ID_EXPORT_MOBILE);
    EXPECT_EQ(m_messages.back(), "共导出 450 个手机号码");

    // A query without records writes no file; a failing one neither.
    std::filesystem::remove(target);
    // The condition is put straight into the view's query, which the export uses without a search
    // dialog.
    m_view->GetQuery().m_arrConditions = { " KeyId < 0 " };
    Command(ID_EXPORT_MOBILE);
    EXPECT_EQ(m_messages.back(), "没有符合条件的记录");
    m_view->GetQuery().m_arrConditions = { " NoSuchColumn = 1 " };
    Command(ID_EXPORT_MOBILE);
    EXPECT_TRUE(OnlyInTrace(m_messages.back(), "NoSuchColumn"));
    // The file was removed beforehand, so its absence shows that neither export created one.
    EXPECT_FALSE(testsupport::FileExists(target));

    // A name the program cannot read (bytes another program stored that are no text) is
    // reported, not written as an empty name; the old file stays.
    if (!OnServer()) {
        testsupport::WriteFileBytes(target, "kept");
        m_view->GetQuery().m_arrConditions = { " KeyId = 12 " };
        // The single byte ff is not valid UTF-8, so the name cannot be read as text.
        Exec("update CustomerData set CustomerName=cast(x'ff' as text) where KeyId = 12");
        Command(ID_EXPORT_EMAIL);
        EXPECT_NE(m_messages.back().find("CustomerName"), std::string::npos) << m_messages.back();
        EXPECT_EQ(testsupport::ReadFileBytes(target), "kept");
        // The last export below runs over all records and would otherwise stop at this name.
        Exec("update CustomerData set CustomerName='名' where KeyId = 12");
    }

    // A file that cannot be written is reported, with its path.
    m_view->GetQuery().m_arrConditions.clear();
    // The folder does not exist, so the file cannot be created. The hook returns this new path.
    target = m_dir.File("no/such/folder/list.txt");
    Command(ID_EXPORT_MOBILE);
    // rfind from position 0 finds the path only at the very start of the message.
    EXPECT_EQ(m_messages.back().rfind(target, 0), 0u) << m_messages.back();
}

TEST_F(CustomerSearchViewTest, TypedCriteriaAreKeptAndFindWhatWasTyped)
{
    // 乗 is 0x81 0x5C in GBK: its trail byte is "\". 𠀀 lies outside GBK (four bytes).
    Exec("insert into CustomerData (KeyId, CustomerName, Contact, Handler, City, Phone, IsProvider, LastTime, RegTime) "
         "values (1, 'O''Neil \"&\" Co', '乗务', ' 张三', 'C:\\dir', '021', 0, '2024-01-05', '2024-01-05 10:00:00'),"
         "(2, 'abc\\', '乗', '张三', 'Cx', '[x]=1;', 0, '2024-01-04', '2024-02-01 10:00:00'),"
         "(3, 'ABC Ltd', '务', '张三 ', 'D', '𠀀', 0, '2024-01-03', '2024-01-15 10:00:00')");
    Open();
    // Has to keep the order in which Search reads the boxes, because the position found here is
    // used as an index into shown.
    const UINT boxes[] = { 1000u, 1001u, 1025u, 1010u, 1126u, 1021u };
    // One box, the text typed into it and the keys expected, newest first. "abc" finds 2 and 3
    // because case is ignored, while "abc\" finds 2 alone because the backslash is taken
    // literally. The handler needs its blanks to match, so " 张三" is record 1 and "张三 " record 3.
    // "2024-01" leaves out record 2, registered in February.
    struct Case
    {
        UINT box;
        const char* typed;
        const char* keys;
    } cases[] = {
        { 1025, "O'Neil \"&\"", "1" }, { 1025, "abc\\", "2" },  { 1025, "abc", "2;3" },
        { 1010, "乗", "1;2" },          { 1001, " 张三", "1" },  { 1001, "张三 ", "3" },
        { 1021, "C:\\", "1" },         { 1126, "[x]=1;", "2" }, { 1126, "𠀀", "3" },
        { 1000, "2024-01", "1;3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every box is set, the others to blank. The criteria of the previous case are remembered
        // and would otherwise narrow this search.
        std::vector<std::pair<UINT, std::string>> typed;
        for (UINT box : boxes)
            typed.emplace_back(box, box == c.box ? c.typed : "");
        Search(typed);
        EXPECT_EQ(Cells(0), c.keys);
        // The next dialog shows it as typed, blanks, quotes and brackets included.
        std::vector<std::string> shown;
        // Opens the dialog only to read its boxes and cancels it, so the criteria stay as they
        // are.
        Search({}, &shown, false);
        ASSERT_EQ(shown.size(), 6u);
        // Box 1025 stands at position 2, for example, so its text is shown[2].
        EXPECT_EQ(shown[size_t(std::find(std::begin(boxes), std::end(boxes), c.box) - std::begin(boxes))], c.typed);
    }
    EXPECT_TRUE(m_messages.empty());
}
