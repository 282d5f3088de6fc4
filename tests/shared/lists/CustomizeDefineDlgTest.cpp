// The user-defined field definition editor against real columns: adding, deleting and
// retyping keep the definition and its column together, a refused change leaves both (and
// the grid) as they were, cell edits and the nullable toggle are written at once, and the
// column widths come back after OK.
#include "platform/text/Gbk.h"
#include "shared/lists/CustomizeDefineDlg.h"
#include "shared/settings/IniDocument.h"
#include "shared/db/DbRecordset.h"
#include "shared/settings/TextHelpers.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

using Dlg = CCustomizeDefineDlg;

// Runs the editor on a real database with an owner window. Each Run opens a new dialog, so a
// second Run shows what was stored and not what the first one still held in memory.
class CustomizeDefineDlgTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600),
                                     nullptr, 0));
    }

    // Opens the editor on the table, runs the body inside it and closes it with `end`.
    int Run(const std::function<void(Dlg&)>& body, int end = IDCANCEL, const std::string& table = "OrderData")
    {
        // Connection and table are set before DoModal, since the body already expects a filled
        // grid.
        Dlg dlg(&m_owner);
        dlg.m_pConnection = &m_db;
        dlg.m_strTable = table;
        m_hooks->modalDialog = [&](CDialog& d) {
            auto& self = static_cast<Dlg&>(d);
            // A failed ASSERT in the body only leaves the body; the dialog is still closed
            // afterwards.
            body(self);
            // OnOK is called directly so that the dialog's own OK handling runs, which the test of
            // the column widths needs; handing back a code presses no button.
            if (end == IDOK)
                self.OnOK();
            return end;
        };
        return dlg.DoModal();
    }

    // The declared type of the column in capitals, empty when the table has no such column.
    // Read through the layer's "PRAGMA table_info", which each engine answers.
    std::string ColumnType(const std::string& column, const std::string& table = "OrderData")
    {
        CDbRecordset rs(&m_db);
        EXPECT_EQ(rs.Open("PRAGMA table_info(" + table + ")"), 1) << rs.m_strError;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            // The name may come back as null, and a std::string must not be built from that.
            const char* name = rs.GetFieldString("name");
            if (name && std::string(name) == column) {
                std::string type = rs.GetFieldString("type");
                // Only the letters a to z are changed, so "varchar(100)" reads VARCHAR(100)
                // whichever case the engine reports.
                for (char& c : type)
                    c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
                return type;
            }
        }
        return "";
    }

    // The open cell editor of the grid.
    template <class T>
    static T* Editor(CGridCtrl& grid)
    {
        // Searches by widget type and takes the first visible one; hidden editors of that type are
        // passed over.
        for (T* w : grid.GetSafeHwnd()->findChildren<T*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // Edits a cell the way a user does: open it, fill in the text, leave it. Writing to the
    // database, or refusing and restoring the old text, happens while the editing ends, so callers
    // can check the grid and the table right after this.
    static void EditText(CGridCtrl& grid, int row, int col, const std::string& text)
    {
        ASSERT_TRUE(grid.EditCell(row, col));
        auto* edit = Editor<QLineEdit>(grid);
        ASSERT_NE(edit, nullptr);
        edit->setText(text::ToQString(text));
        grid.EndEditing();
    }

    // Picks a type by its position in the list of three: 1 is 整数 and 2 is 浮点数. The cell must be
    // open first, as the combo box is looked up among the visible editors.
    static void ChooseType(CGridCtrl& grid, int row, int index)
    {
        ASSERT_TRUE(grid.EditCell(row, Dlg::COL_DATATYPE));
        auto* box = Editor<QComboBox>(grid);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->count(), 3);
        box->setCurrentIndex(index);
        // The column is altered, or the change refused, when the editing ends and not when the
        // index is set.
        grid.EndEditing();
    }

    // Selects one row from the caption to the last column; DeleteUserFields works on what is
    // selected.
    static void SelectRow(CGridCtrl& grid, int row)
    {
        grid.SetSelectedRange(row, Dlg::COL_CAPTION, row, grid.GetColumnCount() - 1);
    }

    CWnd m_owner;
};

} // namespace

TEST_F(CustomizeDefineDlgTest, AddsAndDeletesDefinitionsWithTheirColumns)
{
    Run([&](Dlg& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "自定义信息");
        CGridCtrl& grid = dlg.m_Grid;
        EXPECT_EQ(grid.GetItemText(0, Dlg::COL_CAPTION), "字段名");
        for (int i = 0; i < 3; ++i)
            dlg.AddUserField();
        // Row 0 holds the headings, so three fields make four rows and field n is in row n.
        ASSERT_EQ(grid.GetRowCount(), 4);
        EXPECT_EQ(grid.GetItemText(1, Dlg::COL_FIELDNAME), "d1");
        EXPECT_EQ(grid.GetItemText(1, Dlg::COL_DATATYPE), "文字");
        // A row just added shows 是, while the same state shows √ once it is read back or toggled;
        // other tests expect that sign.
        EXPECT_EQ(grid.GetItemText(1, Dlg::COL_NULLABLE), "是");
        // The key the database gave the new record must reach the grid, because later edits and
        // deletes have to find that record.
        EXPECT_EQ(grid.GetItemText(1, Dlg::COL_KEYID),
                  Column("select KeyId from CustomizeField where FieldName='d1' and TableName='OrderData'"));

        // Delete d2: its definition and its column go, the others stay.
        SelectRow(grid, 2);
        dlg.DeleteUserFields();
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetItemText(2, Dlg::COL_FIELDNAME), "d3");
        dlg.AddUserField();
        EXPECT_EQ(grid.GetItemText(3, Dlg::COL_FIELDNAME), "d2") << "the smallest free name is taken again";
    });
    // The editor was closed with Cancel, yet all changes are stored: they are written when made,
    // not on OK. The new d2 has the highest key and therefore comes last.
    EXPECT_EQ(Column("select FieldName||','||DataType||','||Nullable from CustomizeField order by KeyId"),
              "d1,200,1;d3,200,1;d2,200,1");
    EXPECT_EQ(ColumnType("d1"), "VARCHAR(100)");
    EXPECT_EQ(ColumnType("d2"), "VARCHAR(100)");
    EXPECT_EQ(ColumnType("d3"), "VARCHAR(100)");
    // Adding asks nothing; the single message is the question before the delete.
    EXPECT_EQ(m_messages, (std::vector<std::string> { "确定要删除选择的信息吗?" }));
}

TEST_F(CustomizeDefineDlgTest, NamesInUseAndTheSixtyFifthFieldAreRefused)
{
    // A column left over without a definition is not reused.
    Exec("alter table OrderData add d1 VARCHAR(100)");
    // The name d1 is taken by the bare column, so the new field becomes d2.
    Run([&](Dlg& dlg) { dlg.AddUserField(); });
    EXPECT_EQ(Column("select FieldName from CustomizeField"), "d2");

    Exec("delete from CustomizeField");
    // Definitions without columns are enough here, as the limit counts definitions.
    for (int n = 1; n <= 64; ++n)
        Exec("insert into CustomizeField (TableName, FieldName) values ('OrderData', 'd" + std::to_string(n) + "')");
    Run([&](Dlg& dlg) {
        // The heading and 64 fields. The next add must leave this count and the table as they are.
        ASSERT_EQ(dlg.m_Grid.GetRowCount(), 65);
        dlg.AddUserField();
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 65);
    });
    EXPECT_EQ(m_messages.back(), "自定义字段信息不能超过64个");
    EXPECT_EQ(Column("select count(*) from CustomizeField"), "64");
}

TEST_F(CustomizeDefineDlgTest, AFailedColumnAddKeepsNoDefinition)
{
    // A view cannot take a column: the definition written before the refusal rolls back.
    Exec("create view OrderView as select * from OrderData");
    Run([&](Dlg& dlg) {
        dlg.AddUserField();
        // Only the heading is left: a field whose column could not be added must not stay in the
        // grid either.
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 1);
    }, IDCANCEL, "OrderView");
    EXPECT_EQ(Column("select count(*) from CustomizeField"), "0");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "alter table OrderView add  d1  VARCHAR(100)"));

    // A table name that is not a plain name never reaches a statement.
    m_messages.clear();
    bool built = false;
    // The missing grid window shows that the dialog gave up before it built anything for this
    // name.
    Run([&](Dlg& dlg) { built = dlg.m_Grid.GetSafeHwnd() != nullptr; }, IDCANCEL, "OrderData; drop table UserData");
    EXPECT_FALSE(built);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(CustomizeDefineDlgTest, CellEditsAndTheNullableToggleAreWrittenAtOnce)
{
    Run([&](Dlg& dlg) {
        dlg.AddUserField();
        CGridCtrl& grid = dlg.m_Grid;
        // The quote in the caption would end the SQL text early if it were not doubled on the way
        // to the table.
        EditText(grid, 1, Dlg::COL_CAPTION, "客户's 等级");
        EditText(grid, 1, Dlg::COL_FOREIGNKEY, "A;B;C");
        EditText(grid, 1, Dlg::COL_DESCRIPTION, "提示");
        EditText(grid, 1, Dlg::COL_DEFAULT, "B");

        std::vector<std::string> states;
        for (int i = 0; i < 2; ++i) {
            // Lets the grid finish its layout, so that the cell rectangle fits what is on screen.
            QApplication::processEvents();
            CRect rc;
            ASSERT_TRUE(grid.GetCellRect(1, Dlg::COL_NULLABLE, &rc));
            // The rectangle is given in the grid window's coordinates, while the click goes to the
            // inner cell widget, so the point is translated.
            QPoint centre = grid.GetCellWidget()->mapFrom(grid.GetSafeHwnd(), QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
            QTest::mouseClick(grid.GetCellWidget(), Qt::LeftButton, {}, centre);
            // Grid and table are read together after each click. The field starts as nullable: the
            // first click gives an empty cell and 0, the second the tick and 1.
            states.push_back(grid.GetItemText(1, Dlg::COL_NULLABLE) + "/" + Column("select Nullable from CustomizeField"));
        }
        EXPECT_EQ(states, (std::vector<std::string> { "/0", "√/1" }));

        // A caption longer than its column is refused and undone.
        EditText(grid, 1, Dlg::COL_CAPTION, std::string(101, 'x'));
        EXPECT_EQ(grid.GetItemText(1, Dlg::COL_CAPTION), "客户's 等级");
        EXPECT_EQ(Column("select Caption from CustomizeField"), "客户's 等级");

        // The definition vanished behind the editor: the edit is refused and undone.
        Exec("delete from CustomizeField");
        // The record is gone, so the update finds no row. That must count as a refusal and not as
        // a success that changed nothing.
        EditText(grid, 1, Dlg::COL_CAPTION, "新的");
        EXPECT_EQ(grid.GetItemText(1, Dlg::COL_CAPTION), "客户's 等级");
    });
    EXPECT_EQ(m_messages,
              (std::vector<std::string> { "字段 字段名 最多 100 个字符，现有 101 个。", "指定的数据不存在!" }));
}

TEST_F(CustomizeDefineDlgTest, TypeChangesAlterTheColumnOrChangeNothing)
{
    // Without a row there would be no value for the type changes to convert.
    Exec("insert into OrderData (KeyId) values (1)");
    // Closes the editor after adding the two fields, so that their values can be set and the next
    // Run loads the definitions from the table.
    Run([&](Dlg& dlg) {
        dlg.AddUserField();
        dlg.AddUserField();
    });
    Exec("update OrderData set d1='42', d2='abc'");
    Run([&](Dlg& dlg) {
        CGridCtrl& grid = dlg.m_Grid;
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetItemText(1, Dlg::COL_NULLABLE), "√") << "a stored definition shows the tick";
        ChooseType(grid, 1, 1); // 整数
        EXPECT_EQ(grid.GetItemText(1, Dlg::COL_DATATYPE), "整数");
        ChooseType(grid, 2, 1); // "abc" cannot become a number
        EXPECT_EQ(grid.GetItemText(2, Dlg::COL_DATATYPE), "文字");
        // After the refusal the cell must be an ordinary one again, with no combo left in it.
        EXPECT_EQ(dynamic_cast<CGridCellCombo*>(grid.GetCell(2, Dlg::COL_DATATYPE)), nullptr);
        ChooseType(grid, 1, 2); // 浮点数
    });
    // d1 went from text to 整数 and on to 浮点数, stored as 5; d2 stayed text, stored as 200.
    EXPECT_EQ(Column("select DataType from CustomizeField order by KeyId"), "5;200");
    EXPECT_EQ(ColumnType("d1"), "DOUBLE");
    EXPECT_EQ(ColumnType("d2"), "VARCHAR(100)");
    // The value in d1 survived both changes, and the refused one left "abc" in d2 untouched.
    EXPECT_EQ(Column("select d1 from OrderData") + "," + Column("select d2 from OrderData"), "42,abc");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(OnlyInTrace(m_messages[0], "alter table OrderData alter column d2  Integer"));
    EXPECT_NE(m_messages[0].find("d2 的值 \"abc\""), std::string::npos) << m_messages[0];

    // With no value in the column there is nothing that could fail to convert, so going back to 整数
    // succeeds.
    Exec("update OrderData set d1=NULL");
    Run([&](Dlg& dlg) {
        EXPECT_EQ(dlg.m_Grid.GetItemText(1, Dlg::COL_DATATYPE), "浮点数");
        ChooseType(dlg.m_Grid, 1, 1);
    });
    EXPECT_EQ(ColumnType("d1"), "INTEGER");
}

TEST_F(CustomizeDefineDlgTest, ADefaultItsFieldCannotHoldIsRefusedByName)
{
    Run([&](Dlg& dlg) {
        CGridCtrl& grid = dlg.m_Grid;
        for (int i = 0; i < 3; ++i)
            dlg.AddUserField();
        // Only d1 gets a caption. The messages below name a field by its caption when it has one,
        // 数量, and otherwise by its field name, d2 or d3.
        EditText(grid, 1, Dlg::COL_CAPTION, "数量");
        ChooseType(grid, 1, 1); // 整数
        ChooseType(grid, 2, 2); // 浮点数, no caption yet
        // Read as the field's box reads a value: a refused one leaves the stored default.
        struct Case
        {
            int row;
            const char* text;
            bool kept;
        };
        // Row 1 is 整数, row 2 浮点数 and row 3 text. A comma is refused in both number types,
        // 99999999999 lies above 2147483647, and 1e999 is too large for a double. " -7 " is stored
        // with its blanks, and an empty text clears the default.
        const Case cases[] = {
            { 1, "12", true }, { 1, "abc", false }, { 1, "2.5", false }, { 1, "99999999999", false },
            { 1, "1,500", false }, { 1, " -7 ", true }, { 1, "", true },
            { 2, "0.125", true }, { 2, "1,5", false }, { 2, "1e999", false }, { 2, "12kg", false },
            { 3, "abc", true },
        };
        for (const Case& c : cases) {
            const std::string where = " from CustomizeField where FieldName='d" + std::to_string(c.row) + "'";
            // The order of the cases matters, as a refused text must leave the value of the case
            // before it: after "abc" and "2.5" the default of d1 is still "12".
            const std::string before = Column("select DefaultValue" + where);
            m_messages.clear();
            EditText(grid, c.row, Dlg::COL_DEFAULT, c.text);
            const std::string now = Column("select DefaultValue" + where);
            EXPECT_EQ(now, c.kept ? c.text : before) << c.text;
            EXPECT_EQ(grid.GetItemText(c.row, Dlg::COL_DEFAULT), now) << c.text;
            EXPECT_EQ(m_messages.size(), c.kept ? 0u : 1u) << c.text;
        }
        // A text field's default is held to its column's length, in characters.
        const std::string fits(100, 'x');
        // 101 characters are refused and the 100 below are taken, so the limit itself still fits.
        EditText(grid, 3, Dlg::COL_DEFAULT, fits + "y");
        EXPECT_EQ(Column("select DefaultValue from CustomizeField where FieldName='d3'"), "abc");
        EditText(grid, 3, Dlg::COL_DEFAULT, fits);
        EXPECT_EQ(Column("select DefaultValue from CustomizeField where FieldName='d3'"), fits);
        // Gives d3 a short default that is no number, which the type change at the end must run
        // into.
        EditText(grid, 3, Dlg::COL_DEFAULT, "abc");
        EditText(grid, 1, Dlg::COL_DEFAULT, "abc");
        EditText(grid, 2, Dlg::COL_DEFAULT, "1,5");
        // A type its default cannot follow is refused as well: column and definition stay.
        ChooseType(grid, 3, 1);
        EXPECT_EQ(grid.GetItemText(3, Dlg::COL_DATATYPE), "文字");
    });
    // The list was cleared before the last case of the table, which raised nothing, so these four
    // come from the steps after the loop, in their order.
    EXPECT_EQ(m_messages, (std::vector<std::string> {
        "字段 d3 的缺省值 最多 100 个字符，现有 101 个。",
        "字段 数量 的缺省值 \"abc\" 不是整数，或超出范围 (-2147483648 到 2147483647)。",
        "字段 d2 的缺省值 \"1,5\" 不是一个数 (如 1234.56)。",
        "字段 d3 的缺省值 \"abc\" 不是整数，或超出范围 (-2147483648 到 2147483647)。",
    }));
    // d1 is stored as type 3 and its default is empty, since its last accepted text was the empty
    // one.
    EXPECT_EQ(Column("select DataType||','||DefaultValue from CustomizeField order by KeyId"), "3,;5,0.125;200,abc");
    EXPECT_EQ(ColumnType("d3"), "VARCHAR(100)");
}

TEST_F(CustomizeDefineDlgTest, ColumnWidthsAreKeptOnOkOnly)
{
    Run([&](Dlg& dlg) {
        // The key and the field name are in the grid for the code to read, but have no width and
        // so stay out of sight.
        EXPECT_EQ(dlg.m_Grid.GetColumnWidth(Dlg::COL_KEYID), 0);
        EXPECT_EQ(dlg.m_Grid.GetColumnWidth(Dlg::COL_FIELDNAME), 0);
        dlg.m_Grid.SetColumnWidth(Dlg::COL_CAPTION, 150);
    });
    // The width was changed in that run as well, but Cancel must not write the file.
    EXPECT_FALSE(testsupport::FileExists(m_dir.File("res/gridpos.ini")));
    EXPECT_EQ(Run([&](Dlg& dlg) { dlg.m_Grid.SetColumnWidth(Dlg::COL_CAPTION, 150); }, IDOK), IDOK);
    // Filled inside the next Run and checked after it, so a new dialog has to have read the width
    // from the file.
    int width = 0;
    Run([&](Dlg& dlg) {
        width = dlg.m_Grid.GetColumnWidth(Dlg::COL_CAPTION);
        // The stored widths must not bring the two hidden columns into view.
        EXPECT_EQ(dlg.m_Grid.GetColumnWidth(Dlg::COL_KEYID), 0);
        EXPECT_EQ(dlg.m_Grid.GetColumnWidth(Dlg::COL_FIELDNAME), 0);
        dlg.AddUserField();
        EditText(dlg.m_Grid, 1, Dlg::COL_CAPTION, "等级");
        EditText(dlg.m_Grid, 1, Dlg::COL_FOREIGNKEY, "A;B;C");
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            dlg.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/customize_define.png");
    });
    EXPECT_EQ(width, 150);
}

TEST_F(CustomizeDefineDlgTest, AFormulaLongerThanItsColumnIsRefusedWholeNeverCut)
{
    const std::string formula = ":=[基本工资]*0.03";
    // The two characters ":=" and 253 digits make 255, exactly what the column holds; with 254
    // digits it is 256, and the long paste comes to 40002.
    const std::string longest = ":=" + std::string(253, '1');
    // A paste far beyond the editor's old limit of 32767 characters, and one just over the column.
    const std::string pasted = ":=" + std::string(40000, '1');
    const std::string over = ":=" + std::string(254, '1');
    Run(
        [&](Dlg& dlg) {
            dlg.AddUserField();
            CGridCtrl& grid = dlg.m_Grid;
            EditText(grid, 1, Dlg::COL_DESCRIPTION, formula);
            // Both texts meet a stored formula, so a text that was cut and then saved would show
            // up as a difference here.
            for (const std::string& text : { pasted, over }) {
                EditText(grid, 1, Dlg::COL_DESCRIPTION, text);
                EXPECT_EQ(Column("select Description from CustomizeField"), formula) << text.size();
                EXPECT_EQ(grid.GetItemText(1, Dlg::COL_DESCRIPTION), formula);
            }
            EditText(grid, 1, Dlg::COL_DESCRIPTION, longest);
            EXPECT_EQ(Column("select Description from CustomizeField"), longest);
        },
        IDCANCEL, "WageData");
    ASSERT_EQ(m_messages.size(), 2u);
    // The count in the message is that of the whole paste, which shows that the cell editor had
    // not shortened it before the check.
    EXPECT_NE(m_messages[0].find("字段 输入提示 最多 255 个字符，现有 40002 个"), std::string::npos) << m_messages[0];
    EXPECT_NE(m_messages[1].find("现有 256 个"), std::string::npos) << m_messages[1];
}

TEST_F(CustomizeDefineDlgTest, ADefinitionAnotherDeskRemovedIsReportedAndTakesNoColumnWithIt)
{
    Run([&](Dlg& dlg) {
        for (int i = 0; i < 3; ++i)
            dlg.AddUserField();
        // Meanwhile another desk deletes d2 and defines a new field, which takes the name d2
        // again under a key of its own, and an order keeps a value in it.
        CDbConnection other;
        // A connection of its own plays the other desk; the open editor learns nothing of what it
        // does.
        ASSERT_EQ(other.Open(m_strConnect), 1) << other.m_strError;
        ASSERT_EQ(other.Execute("delete from CustomizeField where FieldName='d2'"), 1) << other.m_strError;
        ASSERT_EQ(other.Execute("alter table OrderData drop column d2"), 1) << other.m_strError;
        ASSERT_EQ(other.Execute("alter table OrderData add d2 VARCHAR(100)"), 1) << other.m_strError;
        ASSERT_EQ(other.Execute("insert into CustomizeField (TableName, FieldName, Caption, DataType) values "
                                "('OrderData', 'd2', '发票号', 200)"),
                  1)
            << other.m_strError;
        // The value makes a loss visible: dropping the column d2 would take it along.
        ASSERT_EQ(other.Execute("insert into OrderData (KeyId, CustomerName, d2) values (1, 'A', 'FP-001')"), 1)
            << other.m_strError;

        // This desk still lists the old d2 and deletes it.
        m_messages.clear();
        // The first answer is for the question whether to delete, the second for the message that
        // the record no longer exists.
        m_answers = { IDOK, IDNO };
        // Row 2 still carries the key of the removed record, while its name d2 now belongs to the
        // new one.
        SelectRow(dlg.m_Grid, 2);
        dlg.DeleteUserFields();
        ASSERT_GE(m_messages.size(), 2u);
        EXPECT_NE(m_messages[1].find("指定的数据不存在!"), std::string::npos) << text::ToUtf8Lenient(m_messages[1]);
    });
    // The other desk's field keeps its column and its value.
    EXPECT_EQ(Column("select Caption from CustomizeField where FieldName='d2'"), "发票号");
    EXPECT_EQ(Column("select d2 from OrderData where KeyId=1"), "FP-001");
}
