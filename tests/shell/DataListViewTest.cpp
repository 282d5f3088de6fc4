// The table-definition list on the payment methods and on definitions of its own: the
// definition it writes, its toolbar, the record and search forms, deletes that partly
// fail, searches on numbers and texts, counts, and CSV import under the progress window,
// cancelled or closed in the middle.
#include "shell/DataListView.h"

#include "platform/db/Recordset.h"
#include "platform/win/Edit.h"
#include "shared/lists/ImportCSVDlg.h"
#include "shared/ui/ImageButton.h"
#include "shell/CloseRequest.h"
#include "shell/DataDialogs.h"
#include "shell/PopupProgress.h"
#include "tests/support/BlankFieldCases.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>

namespace {

class DataListViewTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ::setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
        std::filesystem::create_directories(m_dir.File("images"));
        const char* source = std::getenv("BRINDO_SOURCE_DIR");
        std::filesystem::copy_file(std::string(source ? source : ".") + "/resources/app/images/item.gif",
                                   m_dir.File("images/item.gif"));
        Exec("insert into PayMode (KeyId, Name) values (1, '现金'), (2, '转帐'), (3, '支票')");
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 500),
                                     nullptr, 0));
    }
    void TearDown() override
    {
        m_view.reset();
        m_frame.DestroyWindow();
        closereq::SetCloseRequested(false);
        ::unsetenv("XDG_CONFIG_HOME");
        DatabaseTest::TearDown();
    }
    // The file dialog chooses `name` of the test folder, written with `csv`.
    void ChooseImportFile(const std::string& name, const std::string& csv)
    {
        testsupport::WriteFileBytes(m_dir.File(name), csv);
        m_hooks->fileDialog = [this, name](const win::FileDialogRequest&) -> std::optional<std::string> {
            return m_dir.File(name);
        };
    }
    // The import reads "in.csv" of the test folder, its two columns mapped to KeyId and Name.
    void ImportFileMappedToKeyAndName()
    {
        m_hooks->fileDialog = [this](const win::FileDialogRequest&) -> std::optional<std::string> {
            return m_dir.File("in.csv");
        };
        m_hooks->modalDialog = [](CDialog& d) {
            auto& map = dynamic_cast<CImportCSVDlg&>(d);
            map.m_Grid.SetItemText(1, 1, "KeyId");
            map.m_Grid.SetItemText(2, 1, "Name");
            map.OnOK();
            return IDCANCEL;
        };
    }
    CDataListView& OpenPayMode() { return OpenTable("PayMode"); }
    CDataListView& OpenTable(const std::string& table)
    {
        m_view = std::make_unique<CDataListView>();
        m_view->m_pConnection = &m_db;
        EXPECT_EQ(m_view->CreateDefinition(table, "测试表"), 1);
        EXPECT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
        return *m_view;
    }
    // A view of a definition written here (section "." and fields).
    CDataListView& OpenDefinition(const std::string& ini)
    {
        testsupport::WriteFileBytes(m_dir.File("def.ini"), ini);
        m_view = std::make_unique<CDataListView>();
        m_view->m_pConnection = &m_db;
        m_view->m_Definition.Load(m_dir.File("def.ini"));
        EXPECT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_frame, 100));
        return *m_view;
    }
    void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }
    void SelectRows(int first, int last)
    {
        m_view->GetGrid().SetSelectedRange(first, 0, last, m_view->GetGrid().GetColumnCount() - 1);
    }
    std::string GridColumn(int col)
    {
        std::string out;
        for (int r = 1; r < m_view->GetGrid().GetRowCount(); ++r)
            out += (r > 1 ? ";" : "") + m_view->GetGrid().GetItemText(r, col);
        return out;
    }
    // Answers the record form: checks it, types, and presses OK.
    void OnEditForm(std::function<void(CDataEditDlg&)> body)
    {
        m_hooks->modalDialog = [body](CDialog& d) {
            auto* form = dynamic_cast<CDataEditDlg*>(&d);
            EXPECT_NE(form, nullptr);
            if (form)
                body(*form);
            return IDCANCEL;
        };
    }

    CWnd m_frame;
    std::unique_ptr<CDataListView> m_view;
};

const char* kSearchDefinition = "[.]\r\nTableName=ProductData\r\nName=List_Product\r\nShowToolBar=1\r\n"
                                "[Field1]\r\nName=KeyId\r\nCaption=编号\r\nList=1\r\nDataType=3\r\n"
                                "[Field2]\r\nName=Name\r\nCaption=名称\r\nList=1\r\nSearch=1\r\nSearchType=like\r\n"
                                "NotNull=1\r\n"
                                "[Field3]\r\nName=Price\r\nList=1\r\nSearch=1\r\nSearchType=>\r\nDataType=5\r\n"
                                "[Field4]\r\nName=Model\r\nList=1\r\nSearch=1\r\nSearchType=; drop table x\r\n"
                                "[Action1]\r\nName=AddData\r\nCaption=导出\r\nId=6005\r\nImage=next.gif\r\n"
                                "[Action2]\r\nName=searchdata\r\nCaption=查询\r\n";

} // namespace

TEST_F(DataListViewTest, PayModeListsEveryColumnWithThreeButtonsAndWritesItsDefinition)
{
    CDataListView& view = OpenPayMode();
    EXPECT_EQ(GridColumn(0), "1;2;3");
    EXPECT_EQ(view.GetGrid().GetItemText(0, 0), "KeyId");
    EXPECT_EQ(view.GetGrid().GetItemText(0, 1), "Name");
    EXPECT_EQ(view.m_nKeyField, 1);
    CWnd* toolbar = view.GetDlgItem(0);
    ASSERT_NE(toolbar, nullptr);
    const char* captions[] = { "添加", "编辑", "删除" };
    for (UINT id = 6001; id <= 6003; ++id) {
        auto* button = dynamic_cast<CImageButton*>(toolbar->GetDlgItem(int(id)));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetWindowText(), captions[id - 6001]);
        EXPECT_TRUE(button->HasImage()) << id;
    }
    const std::string written = testsupport::ReadFileBytes(m_dir.File("res/list_PayMode.ini"));
    for (const char* line : { "Name=List_PayMode", "Caption=测试表", "TableName=PayMode", "ShowToolBar=1",
                              "[Action3]", "Name=DropData", "[Field2]", "Name=Name", "List=1" })
        EXPECT_NE(written.find(line), std::string::npos) << line;
    EXPECT_EQ(written.find("Search="), std::string::npos);
    if (const char* dir = std::getenv("BRINDO_SHOTS"))
        m_frame.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/datalist.png");

    // A table that cannot be read is said and gives no view.
    CDataListView broken;
    broken.m_pConnection = &m_db;
    EXPECT_EQ(broken.CreateDefinition("NoSuchTable", "x"), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "select * from NoSuchTable"));
}

TEST_F(DataListViewTest, EditingChangesOnlyTheRecordItWasOpenedOn)
{
    OpenPayMode();
    SelectRows(2, 2);
    OnEditForm([](CDataEditDlg& form) {
        EXPECT_EQ(form.GetWindowText(), "编辑");
        EXPECT_EQ(form.GetDlgItemText(6002), "2");
        EXPECT_EQ(form.GetDlgItemText(6003), "转帐");
        EXPECT_FALSE(form.GetDlgItem(6002)->IsWindowEnabled());
        CRect rc;
        form.GetWindowRect(&rc);
        // The form's size, widened where its button row needs more room.
        EXPECT_GE(rc.Width(), 320);
        EXPECT_GE(rc.Height() - (22 * 2 + 80), 0);
        EXPECT_LE(rc.Height() - (22 * 2 + 80), 8);
        form.SetDlgItemText(6002, "3"); // a key typed over cannot move the edit elsewhere
        form.SetDlgItemText(6003, "银行转帐");
        form.OnOK();
    });
    Command(6002);
    EXPECT_EQ(Column("select Name from PayMode order by KeyId"), "现金;银行转帐;支票");
    EXPECT_EQ(m_view->GetGrid().GetItemText(2, 1), "银行转帐");
    EXPECT_EQ(m_view->GetGrid().GetItemText(2, 0), "2");

    // The record went meanwhile: said, not reported as saved.
    SelectRows(1, 1);
    OnEditForm([this](CDataEditDlg& form) {
        Exec("delete from PayMode where KeyId=1");
        form.SetDlgItemText(6003, "x");
        form.OnOK();
        EXPECT_EQ(m_messages.back(), "指定的数据不存在!");
    });
    Command(6002);
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 1), "现金");
    EXPECT_EQ(Column("select count(*) from PayMode"), "2");
}

TEST_F(DataListViewTest, AFormWithTextLongerThanItsColumnStaysOpenAndWritesNothing)
{
    OpenPayMode();
    std::string fiftyOne;
    for (int i = 0; i < 51; ++i)
        fiftyOne += "汇";
    for (UINT command : { 6001u, 6002u }) { // add, then edit the selected record
        SelectRows(2, 2);
        m_messages.clear();
        bool ended = true;
        OnEditForm([&](CDataEditDlg& form) {
            form.SetDlgItemText(6003, fiftyOne);
            form.OnOK();
            ended = form.GetModalResult() != -1;
        });
        Command(command);
        EXPECT_FALSE(ended) << command;
        EXPECT_EQ(m_messages, std::vector<std::string> { "字段 Name 最多 50 个字符，现有 51 个。" }) << command;
    }
    EXPECT_EQ(Column("select Name from PayMode order by KeyId"), "现金;转帐;支票");
}

TEST_F(DataListViewTest, AddingWithAnEmptyKeyLetsTheTableNumberIt)
{
    OpenPayMode();
    OnEditForm([](CDataEditDlg& form) {
        EXPECT_TRUE(form.GetDlgItem(6002)->IsWindowEnabled());
        form.SetDlgItemText(6003, "信用卡");
        form.OnOK();
    });
    Command(6001);
    EXPECT_EQ(Column("select KeyId || '=' || Name from PayMode order by KeyId"), "1=现金;2=转帐;3=支票;4=信用卡");
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 0), "4");
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 1), "信用卡");

    // A typed key that exists already does not overwrite that record.
    OnEditForm([this](CDataEditDlg& form) {
        form.SetDlgItemText(6002, "1");
        form.SetDlgItemText(6003, "覆盖");
        form.OnOK();
        EXPECT_FALSE(m_messages.empty());
    });
    Command(6001);
    EXPECT_EQ(Column("select Name from PayMode where KeyId=1"), "现金");
}

TEST_F(DataListViewTest, TextKeysWithQuotesAndRequiredFields)
{
    Exec("create table Currency (Code varchar(10) primary key, Name varchar(20), KeyId integer)");
    Exec("insert into Currency values ('A''B', 'quoted', 1), ('AB', 'plain', 2)");
    OpenDefinition("[.]\r\nTableName=Currency\r\nPrimaryKey=Code\r\nShowToolBar=1\r\n"
                   "[Field1]\r\nName=Code\r\nList=1\r\nDataType=200\r\n"
                   "[Field2]\r\nName=Name\r\nCaption=名称\r\nList=1\r\nNotNull=1\r\n"
                   "[Field3]\r\nName=KeyId\r\nList=1\r\nDataType=3\r\n");
    SelectRows(1, 1);
    ASSERT_EQ(m_view->GetGrid().GetItemText(1, 0), "A'B");
    OnEditForm([this](CDataEditDlg& form) {
        EXPECT_EQ(form.GetDlgItemText(6003), "quoted");
        form.SetDlgItemText(6003, "");
        form.OnOK();
        EXPECT_EQ(m_messages.back(), "名称不能为空");
        form.SetDlgItemText(6003, "引号");
        // A number field holding no whole number, or one beyond 32 bits, is refused by its caption.
        for (const char* typed : { "1,5", "2x", "99999999999" }) {
            form.SetDlgItemText(6004, typed);
            form.OnOK();
            EXPECT_EQ(m_messages.back().rfind("字段 KeyId 的值 \"" + std::string(typed) + "\"", 0), 0u) << m_messages.back();
            EXPECT_EQ(Column("select Name from Currency order by KeyId"), "quoted;plain");
        }
        form.SetDlgItemText(6004, " 1");
        form.OnOK();
    });
    Command(6002);
    EXPECT_EQ(Column("select Name from Currency order by KeyId"), "引号;plain");
}

// The grid row after the form holds what the table holds, not the text as typed; a text
// key the table cannot number must be typed, or nothing is written.
TEST_F(DataListViewTest, TheGridShowsWhatTheFormStoredAndATextKeyIsRequired)
{
    Exec("create table Currency (Code varchar(10) primary key, Name varchar(20), Rate double, KeyId integer)");
    Exec("insert into Currency values ('EU', 'euro', 7.5, 1)");
    OpenDefinition("[.]\r\nTableName=Currency\r\nPrimaryKey=Code\r\nShowToolBar=1\r\n"
                   "[Field1]\r\nName=Code\r\nCaption=代码\r\nList=1\r\nDataType=200\r\n"
                   "[Field2]\r\nName=Name\r\nList=1\r\n"
                   "[Field3]\r\nName=Rate\r\nList=1\r\nDataType=5\r\n"
                   "[Field4]\r\nName=KeyId\r\nList=1\r\nDataType=3\r\n");
    const std::string loaded = m_view->GetGrid().GetItemText(1, 2); // a rate as the table gives it back
    SelectRows(1, 1);
    OnEditForm([](CDataEditDlg& form) {
        form.SetDlgItemText(6004, " 7.50 ");
        form.SetDlgItemText(6005, "");
        form.OnOK();
    });
    Command(6002);
    EXPECT_EQ(Column("select Rate || '/' || KeyId from Currency"), "7.5/0");
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 2), loaded);
    EXPECT_EQ(m_view->GetGrid().GetItemText(1, 3), "0");

    bool ended = true;
    m_messages.clear();
    OnEditForm([&](CDataEditDlg& form) {
        form.SetDlgItemText(6003, "dollar");
        form.OnOK();
        ended = form.GetModalResult() != -1;
    });
    Command(6001);
    EXPECT_FALSE(ended);
    EXPECT_EQ(m_messages, std::vector<std::string> { "代码不能为空" });
    EXPECT_EQ(Column("select count(*) from Currency"), "1");
}

TEST_F(DataListViewTest, FormsIgnoreEscapeAndHaveTheirSizes)
{
    OpenDefinition(kSearchDefinition);
    m_hooks->modalDialog = [](CDialog& d) {
        MSG escape { d.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, { 0, 0 } };
        EXPECT_TRUE(d.PreTranslateMessage(&escape));
        CRect rc;
        d.GetWindowRect(&rc);
        // The form's size (a frame of a few pixels), widened where its button row needs more.
        const bool search = dynamic_cast<CDataSearchDlg*>(&d) != nullptr;
        EXPECT_GE(rc.Width(), search ? 500 : 320);
        const int frame = rc.Height() - (search ? 20 * 3 + 80 : 22 * 4 + 80);
        EXPECT_GE(frame, 0);
        EXPECT_LE(frame, 8);
        if (search) {
            EXPECT_EQ(d.GetWindowText(), "查询");
        }
        return IDCANCEL;
    };
    Command(6004);
    Command(6001);
}

TEST_F(DataListViewTest, DeletingGoesOnPastAFailureWhenAskedTo)
{
    Exec("insert into PayMode (KeyId, Name) values (4, '汇票')");
    RefuseWrites("keep2", "delete", "PayMode", "old.KeyId=2", "locked");
    for (int answer : { IDYES, IDNO }) {
        m_view.reset();
        OpenPayMode();
        SelectRows(1, m_view->GetGrid().GetRowCount() - 1);
        m_messages.clear();
        m_answers = { IDOK, answer };
        Command(6003);
        ASSERT_EQ(m_messages.size(), 2u);
        EXPECT_EQ(m_messages[0], "确定要删除选择的信息吗?");
        EXPECT_NE(m_messages[1].find("\r\n\r\n是否继续?"), std::string::npos);
        if (answer == IDYES) {
            EXPECT_EQ(GridColumn(0), "2");
            EXPECT_EQ(Column("select KeyId from PayMode"), "2");
        }
    }
    // No: rows after the failure (bottom up) stay.
    Exec("insert into PayMode (KeyId, Name) values (1, 'a'), (3, 'c')");
    m_view.reset();
    OpenPayMode();
    // The list names no order, so rows come in the engine's order: bottom up, the rows
    // below key 2 go, 2 and the rows above it stay.
    const std::string shown = GridColumn(0);
    const std::string kept = shown.substr(0, shown.find('2') + 1);
    SelectRows(1, 3);
    m_answers = { IDOK, IDNO };
    Command(6003);
    EXPECT_EQ(GridColumn(0), kept);
    EXPECT_EQ(Column("select count(*) from PayMode"), std::to_string((kept.size() + 1) / 2));
}

TEST_F(DataListViewTest, SearchBuildsSafeConditionsAndKeepsTheGridOnFailure)
{
    Exec("insert into ProductData (KeyId, Name, Price, Model) values (1, 'O''Brien pen', 5, 'x'), "
         "(2, 'pencil', 15, 'y'), (3, 'eraser', 25, 'z')");
    CDataListView& view = OpenDefinition(kSearchDefinition);
    CWnd* toolbar = view.GetDlgItem(0);
    ASSERT_NE(toolbar->GetDlgItem(6005), nullptr); // Id wins over the action's name
    ASSERT_NE(toolbar->GetDlgItem(6004), nullptr); // names ignore case
    EXPECT_EQ(GridColumn(0), "1;2;3");

    struct Case
    {
        const char* name;
        const char* price;
        const char* keys; // null: the search fails and the grid keeps its rows
    };
    for (const Case& c : { Case { "pen", "", "1;2" }, Case { "O'B", "", "1" }, Case { "", "12abc", "2;3" },
                           Case { "", "1-2", "1;2;3" }, Case { "", "abc", nullptr } }) {
        const std::string before = GridColumn(0);
        m_messages.clear();
        m_hooks->modalDialog = [&](CDialog& d) {
            d.SetDlgItemText(6003, c.name);
            d.SetDlgItemText(6004, c.price);
            d.SetDlgItemText(6005, "'; drop table PayMode; --");
            d.OnOK();
            return IDCANCEL;
        };
        Command(6004);
        if (c.keys) {
            EXPECT_EQ(GridColumn(0), c.keys) << c.name << c.price;
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        } else {
            EXPECT_EQ(GridColumn(0), before);
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_TRUE(OnlyInTrace(m_messages[0], "Price > "));
        }
    }
    EXPECT_EQ(Column("select count(*) from PayMode"), "3");

    m_hooks->modalDialog = [](CDialog& d) {
        d.SetDlgItemText(6004, "10");
        d.OnOK();
        return IDCANCEL;
    };
    Command(6004);
    m_messages.clear();
    Command(6007);
    EXPECT_EQ(m_messages, std::vector<std::string> { "记录个数: 2" });
}

TEST_F(DataListViewTest, ExportThenImportUnderTheProgressWindow)
{
    OpenPayMode();
    m_hooks->fileDialog = [this](const win::FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_EQ(r.defaultExt, ".csv");
        return m_dir.File("paymode.csv");
    };
    m_messages.clear();
    Command(6005);
    const std::string exported = testsupport::ReadFileBytes(m_dir.File("paymode.csv"));
    EXPECT_NE(exported.find("转帐"), std::string::npos);
    EXPECT_TRUE(m_messages.empty());

    // A file that cannot be written is reported with its path, not passed over in silence.
    m_hooks->fileDialog = [this](const win::FileDialogRequest&) -> std::optional<std::string> {
        return m_dir.File("no/such/folder/paymode.csv");
    };
    Command(6005);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("导出失败: " + m_dir.File("no/such/folder/paymode.csv"), 0), 0u) << m_messages[0];

    // Short records give empty text and 0; only the mapped columns are written.
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Id,名称,备注\r\n,新方式,x\r\n12\r\n");
    Exec("delete from PayMode");
    m_hooks->fileDialog = [this](const win::FileDialogRequest&) -> std::optional<std::string> {
        return m_dir.File("in.csv");
    };
    bool sawProgress = false;
    m_hooks->modalDialog = [&](CDialog& d) {
        auto& map = dynamic_cast<CImportCSVDlg&>(d);
        map.m_Grid.SetItemText(1, 1, "KeyId");
        map.m_Grid.SetItemText(2, 1, "Name");
        map.m_Grid.SetItemText(3, 1, "");
        map.OnOK();
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<CPopupProgress*>(CWnd::FromHandle(w)); p && w->isVisible())
                    sawProgress = !m_frame.IsWindowEnabled();
        });
        return IDCANCEL;
    };
    m_messages.clear();
    Command(6006);
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(m_frame.IsWindowEnabled());
    EXPECT_EQ(m_messages, std::vector<std::string> { "2条记录成功导入" });
    // The empty Id is left to the database to number (engines number differently), the
    // other is stored as given.
    EXPECT_EQ(Column("select coalesce(Name, 'null') from PayMode order by KeyId"), "新方式;");
    const std::string keys = Column("select KeyId from PayMode order by KeyId");
    EXPECT_EQ(keys.substr(keys.find(';') + 1), "12");
    EXPECT_EQ(GridColumn(0), keys);
}

TEST_F(DataListViewTest, ABlankCellTakesItsColumnsDefaultOrWhatTheRecordFormStoresAndSurvivesExportAndImport)
{
    Exec("create table Blanks (KeyId INTEGER PRIMARY KEY, Name VARCHAR(20), N INTEGER DEFAULT 7, M INTEGER,"
         " P DOUBLE DEFAULT 2.5, Q DOUBLE, R INTEGER DEFAULT -1)");
    blankfields::Define(m_db, "Blanks");
    OpenTable("Blanks");
    testsupport::WriteFileBytes(m_dir.File("in.csv"),
                                blankfields::Csv("名称,N,M,P,Q,R", blankfields::Records("空白,,,, ,", "填写,1,2,3.5,4,5",
                                                                                     { "甲,,,,,", "乙,,,,,", "丙,,,,," })));
    m_hooks->fileDialog = [this](const win::FileDialogRequest&) -> std::optional<std::string> {
        return m_dir.File("in.csv");
    };
    m_hooks->modalDialog = [](CDialog& d) {
        auto& map = dynamic_cast<CImportCSVDlg&>(d);
        std::vector<std::string> targets = { "Name", "N", "M", "P", "Q", "R" };
        for (const blankfields::Case& c : blankfields::Cases())
            targets.push_back(c.field);
        for (size_t i = 0; i < targets.size(); ++i)
            map.m_Grid.SetItemText(int(i) + 1, 1, targets[i]);
        map.OnOK();
        return IDCANCEL;
    };
    m_answers = { IDYES, IDYES, IDYES };
    m_messages.clear();
    Command(6006);
    std::vector<std::string> refusals;
    for (const blankfields::Case* c : blankfields::Refused())
        refusals.push_back("字段 " + std::string(c->caption) + " 不能为空。\r\n\r\n继续?");
    refusals.push_back("2条记录成功导入");
    EXPECT_EQ(m_messages, refusals);
    // A number column's blank takes its default, or is empty without one; never a 0.
    EXPECT_EQ(Values("Name, coalesce(N, -9), coalesce(M, -9), coalesce(P, -9), coalesce(Q, -9), R",
                     "Blanks where Name='空白'"), "空白|7|-9|2.5|-9|-1");
    EXPECT_EQ(Values("Name, N, M, P, Q, R", "Blanks where Name='填写'"), "填写|1|2|3.5|4|5");
    blankfields::ExpectStored(m_db, "Blanks", "Name='空白'", false);
    blankfields::ExpectStored(m_db, "Blanks", "Name='填写'", true);

    // Exported and imported again: what was empty comes back empty.
    auto rows = [this] {
        CDbRecordset rs(&m_db);
        EXPECT_EQ(rs.Open("select * from Blanks order by KeyId"), 1) << rs.m_strError;
        std::string out;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            for (int i = 0; i < rs.GetFieldCount(); ++i) {
                const char* v = rs.GetFieldStringAt(i);
                out += std::string(v ? v : "NULL") + "|";
            }
            out += "\n";
        }
        return out;
    };
    const std::string before = rows();
    m_hooks->fileDialog = [this](const win::FileDialogRequest&) -> std::optional<std::string> {
        return m_dir.File("out.csv");
    };
    Command(6005);
    Exec("delete from Blanks");
    m_hooks->fileDialog = [this](const win::FileDialogRequest&) -> std::optional<std::string> {
        return m_dir.File("out.csv");
    };
    m_hooks->modalDialog = [](CDialog& d) {
        dynamic_cast<CImportCSVDlg&>(d).OnOK(); // every column preset by its name
        return IDCANCEL;
    };
    m_messages.clear();
    Command(6006);
    EXPECT_EQ(m_messages, std::vector<std::string> { "2条记录成功导入" });
    EXPECT_EQ(rows(), before);
}

TEST_F(DataListViewTest, ImportRefusesRecordsWhoseFieldsTheColumnsCannotHoldWhole)
{
    OpenPayMode();
    std::string fifty;
    for (int i = 0; i < 50; ++i)
        fifty += "汇";
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Id,名称\r\n1abc,甲\r\n2.9,乙\r\n1e1," + fifty + "x\r\n8," + fifty
                                                          + "\r\n");
    Exec("delete from PayMode");
    ImportFileMappedToKeyAndName();
    m_answers = {IDYES, IDYES, IDYES};
    m_messages.clear();
    Command(6006);
    ASSERT_EQ(m_messages.size(), 4u);
    EXPECT_NE(m_messages[0].find("\"1abc\" 不是数字"), std::string::npos) << m_messages[0];
    EXPECT_NE(m_messages[1].find("\"2.9\" 不是整数"), std::string::npos) << m_messages[1];
    EXPECT_NE(m_messages[2].find("Name 最多 50 个字符"), std::string::npos) << m_messages[2];
    EXPECT_EQ(m_messages[3], "1条记录成功导入");
    EXPECT_EQ(Column("select KeyId from PayMode"), "8");
}

TEST_F(DataListViewTest, AQuoteLeftOpenFailsItsRecordAndTellsHowMuchOfTheFileWentUnread)
{
    // The second record's name lacks its closing quote: the rest of the file went into it.
    // The first record's name spans two lines properly and is one value.
    OpenPayMode();
    Exec("delete from PayMode");
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Id,名称\r\n1,\"现金\r\n零钱\"\r\n2,\"转帐\r\n3,支票\r\n4,汇票\r\n");
    ImportFileMappedToKeyAndName();
    m_messages.clear();
    Command(6006);
    // Told, not asked whether to go on: nothing is left to go on with.
    const std::string why = "第 4 行开始的引号没有结束，其后的 2 行没有导入。";
    EXPECT_EQ(m_messages, (std::vector<std::string> { why, "1条记录成功导入" }));
    EXPECT_NE(Trace().find(why), std::string::npos) << Trace();
    EXPECT_EQ(Column("select KeyId || '|' || Name from PayMode"), "1|现金\r\n零钱");

    // A heading left open leaves no record to import, and says so.
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "\"Id,名称\r\n5,本票\r\n");
    m_hooks->modalDialog = [](CDialog& d) {
        dynamic_cast<CImportCSVDlg&>(d).OnOK();
        return IDCANCEL;
    };
    m_messages.clear();
    Command(6006);
    EXPECT_EQ(m_messages, std::vector<std::string> { "读取字段名失败\r\n第 1 行开始的引号没有结束，其后的 1 行没有导入。" });
    EXPECT_EQ(Column("select count(*) from PayMode"), "1");
}

TEST_F(DataListViewTest, AnImportWhoseCommitFailsKeepsNothingAndSaysSo)
{
    OpenPayMode();
    Exec("delete from PayMode");
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Id,名称\r\n7,甲\r\n8,乙\r\n");
    ImportFileMappedToKeyAndName();
    // The commit is refused: on the server by a check deferred to it, on a file by another
    // desk's read that keeps the file from being written past a short busy time-out.
    auto reader = std::make_shared<db::Connection>();
    db::Recordset reading(reader);
    if (OnServer()) {
        std::string error;
        ASSERT_TRUE(PgServer::Shared()->ExecIn(
            m_strServerDb,
            "create function refuse_commit() returns trigger language plpgsql as $f$ begin raise exception "
            "'refused at commit'; end $f$; create constraint trigger refuse_at_commit after insert on PayMode "
            "deferrable initially deferred for each row execute function refuse_commit()",
            error))
            << error;
    } else {
        ASSERT_TRUE(reader->Open(m_strConnect)) << reader->LastError();
        ASSERT_TRUE(reading.Open("select name from sqlite_master")) << reader->LastError(); // read halfway
        m_db.m_pConnection->SetBusyTimeout(100);
    }
    m_messages.clear();
    Command(6006);
    reading.Close();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("导入中止，没有导入任何记录。"), std::string::npos) << m_messages[0];
    EXPECT_FALSE(m_db.m_pConnection->InTransaction());
    EXPECT_EQ(Column("select count(*) from PayMode"), "0");
    EXPECT_EQ(m_view->GetGrid().GetRowCount(), 1); // the heading row: the list shows what is stored
}

namespace {

// Imports many records and, after some pumps of the progress window, does `act`.
struct InterruptedImport
{
    int pumps = 0;
    QTimer timer;
};

} // namespace

TEST_F(DataListViewTest, CancelCloseRequestOrALostWindowStopTheImportAndKeepTheRowsDone)
{
    std::string csv = "KeyId,Name\r\n";
    for (int i = 100; i < 400; ++i)
        csv += std::to_string(i) + ",n" + std::to_string(i) + "\r\n";
    ChooseImportFile("many.csv", csv);
    enum class Stop
    {
        Cancel,
        CloseRequest,
        ViewGone
    };
    for (Stop stop : { Stop::Cancel, Stop::CloseRequest, Stop::ViewGone }) {
        Exec("delete from PayMode");
        closereq::SetCloseRequested(false);
        m_view.reset();
        OpenPayMode();
        InterruptedImport run;
        QObject::connect(&run.timer, &QTimer::timeout, [&] {
            if (++run.pumps != 20)
                return;
            if (stop == Stop::Cancel) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = dynamic_cast<CPopupProgress*>(CWnd::FromHandle(w)))
                        p->OnCancel();
            } else if (stop == Stop::CloseRequest) {
                closereq::SetCloseRequested(true);
            } else {
                m_view->DestroyWindow();
            }
        });
        m_hooks->modalDialog = [&](CDialog& d) {
            d.OnOK(); // the columns' own names map themselves
            run.timer.start(0);
            return IDCANCEL;
        };
        m_messages.clear();
        Command(6006);
        run.timer.stop();
        const int rows = std::stoi(Column("select count(*) from PayMode"));
        EXPECT_GT(rows, 0) << int(stop);
        EXPECT_LT(rows, 300) << int(stop);
        EXPECT_TRUE(m_frame.IsWindowEnabled()) << int(stop);
        if (stop == Stop::ViewGone) {
            EXPECT_TRUE(m_messages.empty());
        } else {
            EXPECT_EQ(m_messages, std::vector<std::string> { std::to_string(rows) + "条记录成功导入" });
        }
        EXPECT_EQ(m_db.m_pConnection->InTransaction(), false);
    }
}

// A failed record is asked about once the import's transaction has ended (other desks wait
// on its locks while a box stands): Yes passes over it, No stops there; the file is then
// imported again up to that point. A record that fails only in that second read (another
// desk changed the table meanwhile) is passed over and told after the count.
TEST_F(DataListViewTest, FailedRecordsAreAskedAboutWithNoTransactionOpenAndTheAnswersHold)
{
    OpenPayMode();
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Id,名称\r\n1,a\r\nx,b\r\n3,c\r\ny,d\r\n5,e\r\n");
    ImportFileMappedToKeyAndName();
    std::vector<bool> inTransaction; // at each box
    std::function<void()> atQuestion;
    m_hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        inTransaction.push_back(m_db.m_pConnection->InTransaction());
        m_messages.push_back(r.text);
        if (atQuestion && r.text.find("继续?") != std::string::npos)
            std::exchange(atQuestion, nullptr)();
        return m_answers.empty() ? IDOK : TakeAnswer();
    };
    struct Case
    {
        std::vector<int> answers;
        const char* stored;
        int asked;
    };
    for (const Case& c : { Case { { IDYES, IDYES }, "1;3;5", 2 }, Case { { IDYES, IDNO }, "1;3", 2 },
                           Case { { IDNO }, "1", 1 } }) {
        Exec("delete from PayMode");
        m_answers = c.answers;
        m_messages.clear();
        inTransaction.clear();
        Command(6006);
        ASSERT_EQ(m_messages.size(), size_t(c.asked + 1)) << c.stored;
        EXPECT_NE(m_messages[0].find("\"x\" 不是数字"), std::string::npos) << m_messages[0];
        EXPECT_NE(m_messages[0].find("\r\n\r\n继续?"), std::string::npos) << m_messages[0];
        if (c.asked == 2) {
            EXPECT_NE(m_messages[1].find("\"y\" 不是数字"), std::string::npos) << m_messages[1];
        }
        EXPECT_EQ(m_messages.back(), std::to_string(std::count(c.stored, c.stored + strlen(c.stored), ';') + 1)
                                         + "条记录成功导入");
        EXPECT_EQ(inTransaction, std::vector<bool>(m_messages.size(), false)) << c.stored;
        EXPECT_EQ(Column("select KeyId from PayMode order by KeyId"), c.stored);
        EXPECT_EQ(GridColumn(0).size(), std::string(c.stored).size()) << GridColumn(0);
    }

    // Another desk takes key 5 while the first question stands: that record fails in the
    // second read only, is passed over without a question, and is told after the count.
    Exec("delete from PayMode");
    atQuestion = [this] {
        db::Connection desk;
        ASSERT_TRUE(desk.Open(m_strConnect)) << desk.LastError();
        ASSERT_TRUE(desk.Execute("insert into PayMode (KeyId, Name) values (5, 'desk')")) << desk.LastError();
    };
    m_answers = { IDYES, IDYES };
    m_messages.clear();
    inTransaction.clear();
    Command(6006);
    ASSERT_EQ(m_messages.size(), 3u);
    EXPECT_EQ(m_messages[2].rfind("2条记录成功导入\r\n\r\n", 0), 0u) << m_messages[2];
    EXPECT_EQ(m_messages[2].find("继续?"), std::string::npos) << m_messages[2];
    EXPECT_EQ(inTransaction, std::vector<bool>(3, false));
    EXPECT_EQ(Column("select KeyId || Name from PayMode order by KeyId"), "1a;3c;5desk");
}

// Cancel in the first read stops it there; the question about a failure before that point
// comes after it, and the records done up to the Cancel, the failed one passed over, stay.
TEST_F(DataListViewTest, CancelBeforeTheQuestionsKeepsTheRecordsUpToIt)
{
    std::string csv = "KeyId,Name\r\n100,n100\r\nbad,nbad\r\n";
    for (int i = 102; i < 400; ++i)
        csv += std::to_string(i) + ",n" + std::to_string(i) + "\r\n";
    ChooseImportFile("many.csv", csv);
    Exec("delete from PayMode");
    OpenPayMode();
    InterruptedImport run;
    bool cancelled = false;
    QObject::connect(&run.timer, &QTimer::timeout, [&] {
        if (cancelled || ++run.pumps != 20)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<CPopupProgress*>(CWnd::FromHandle(w)); p && w->isVisible()) {
                p->OnCancel();
                cancelled = true;
                run.timer.stop(); // the second read runs to the same point
            }
    });
    m_hooks->modalDialog = [&](CDialog& d) {
        d.OnOK();
        run.timer.start(0);
        return IDCANCEL;
    };
    bool asked = false;
    m_hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        EXPECT_FALSE(m_db.m_pConnection->InTransaction()) << r.text;
        EXPECT_TRUE(cancelled || asked) << r.text; // the first read ran to the Cancel unasked
        asked = true;
        m_messages.push_back(r.text);
        return IDYES;
    };
    m_messages.clear();
    Command(6006);
    ASSERT_TRUE(cancelled);
    const int rows = std::stoi(Column("select count(*) from PayMode"));
    EXPECT_GT(rows, 1);
    EXPECT_LT(rows, 297);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_NE(m_messages[0].find("继续?"), std::string::npos) << m_messages[0];
    EXPECT_EQ(m_messages[1], std::to_string(rows) + "条记录成功导入");
    // Every record from the first to the last stored is there: the second read stopped
    // where the first was cancelled, not earlier and not later.
    EXPECT_EQ(Column("select max(KeyId) from PayMode"), std::to_string(100 + rows));
    EXPECT_FALSE(m_db.m_pConnection->InTransaction());
    EXPECT_TRUE(m_frame.IsWindowEnabled());
}
