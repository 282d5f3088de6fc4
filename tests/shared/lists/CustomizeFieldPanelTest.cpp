// The user-defined fields panel inside a small record form: the rows it builds (edits,
// fixed and queried choice lists, names that may not enter SQL skipped), the values it
// shows for new and stored records, the required check, and the one update it writes.
#include "platform/win/ComboBox.h"
#include "shared/db/FieldDefList.h"
#include "shared/lists/CustomizeFieldPanel.h"
#include "shared/settings/TraceLog.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>

#include <functional>

namespace {

// A record form as a derived dialog builds it: a field of its own, the panel's rows, OK.
class TestForm : public CCustomizeFieldPanel
{
public:
    using CCustomizeFieldPanel::CCustomizeFieldPanel;

    BOOL OnInitDialog() override
    {
        CCustomizeFieldPanel::OnInitDialog();
        SetWindowText("订单资料");
        m_Layout.m_pOwner = this;
        CLayoutRow* row = m_Layout.AddRow(24, 3);
        m_Layout.AddLabel(row, "产品名称", 0, 80, 3);
        m_Layout.AddEdit(row, 1000, 100, 0);
        LoadFields("OrderData");
        m_Layout.AddRow(10, 3);
        row = m_Layout.AddRow(24, 3);
        row->AddItem(nullptr, 20, 0);
        m_Layout.AddButton(row, "确定", IDOK, 80, 3);
        m_Layout.AddButton(row, "取消", IDCANCEL, 80, 3);
        row->AddItem(nullptr, 20, 0);
        CSize min;
        m_Layout.GetMinSize(&min);
        SetSize(min.cx + 140, min.cy + 60);
        m_Scroll.SetDisplaySize(min.cx, min.cy);
        CRect rc;
        GetClientRect(&rc);
        m_Layout.Layout(rc.Width(), rc.Height());
        const char* key = m_Params.GetString(".", "KeyId");
        m_nLoaded = key && *key ? LoadValues("OrderData") : -1;
        return TRUE;
    }
    void OnOK() override
    {
        m_nSaved = SaveValues("OrderData");
        if (m_nSaved)
            CCustomizeFieldPanel::OnOK();
    }

    int m_nLoaded = -1;
    int m_nSaved = -1;
};

class CustomizeFieldPanelTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600),
                                     nullptr, 0));
        Exec("insert into OrderData (KeyId, ProductName) values (1, 'P')");
        Exec("insert into PayMode (KeyId, Name) values (1, '现金'), (2, '支票'), (3, '汇款')");
    }

    // Adds column and definition: name, type code of the definition, SQL column type.
    void Define(const std::string& field, int type, const std::string& columnType, const std::string& caption,
                int nullable = 1, const std::string& foreignKey = "", const std::string& defaultValue = "")
    {
        Exec("alter table OrderData add " + field + " " + columnType);
        Exec("insert into CustomizeField (TableName, FieldName, Caption, DataType, Nullable, ForeignKey, DefaultValue,"
             " Description) values ('OrderData', '" + field + "', '" + caption + "', " + std::to_string(type) + ", " +
             std::to_string(nullable) + ", '" + foreignKey + "', '" + defaultValue + "', '提示" + caption + "')");
    }

    // Runs the form on the record (0: a new one) with the body inside it.
    int Run(int key, const std::function<void(TestForm&)>& body, int end = IDCANCEL)
    {
        TestForm form(&m_owner);
        form.m_pConnection = &m_db;
        if (key)
            form.m_Params.SetInt(".", "KeyId", key);
        m_hooks->modalDialog = [&](CDialog& d) {
            body(static_cast<TestForm&>(d));
            return end;
        };
        int result = form.DoModal();
        m_lastWarnings = form.m_arrLastWarnings;
        m_lastSaved = form.m_nSaved;
        return result;
    }

    static std::vector<std::string> Items(CWnd& form, UINT id)
    {
        std::vector<std::string> items;
        auto* combo = dynamic_cast<CComboBox*>(form.GetDlgItem(id));
        if (!combo)
            return { "<no list>" };
        for (int i = 0; i < combo->GetCount(); ++i)
            items.push_back(combo->GetLBText(i));
        return items;
    }
    static std::string Selected(CWnd& form, UINT id)
    {
        auto* combo = dynamic_cast<CComboBox*>(form.GetDlgItem(id));
        return combo && combo->GetCurSel() >= 0 ? combo->GetLBText(combo->GetCurSel()) : "<none>";
    }
    static void Select(CWnd& form, UINT id, const char* text)
    {
        auto* combo = dynamic_cast<CComboBox*>(form.GetDlgItem(id));
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(combo->FindStringExact(-1, text));
    }

    CWnd m_owner;
    std::vector<std::string> m_lastWarnings;
    int m_lastSaved = -1;
};

} // namespace

TEST_F(CustomizeFieldPanelTest, WithoutDefinitionsNothingIsAddedOrWritten)
{
    bool noField = false;
    EXPECT_EQ(Run(1, [&](TestForm& f) {
        noField = f.GetDlgItem(7001) == nullptr;
        f.OnOK();
    }), IDOK);
    EXPECT_TRUE(noField);
    EXPECT_EQ(m_lastSaved, 1);
    EXPECT_TRUE(m_messages.empty());
    CFieldDefList list;
    EXPECT_EQ(AppendCustomFields(&list, &m_db, "OrderData"), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CustomizeFieldPanelTest, ChoiceListsComeFromTheListOrFromOneReadOnlySelect)
{
    Define("d1", 200, "VARCHAR(100)", "渠道", 1, "a;b;c");
    Define("d2", 200, "VARCHAR(100)", "付款", 1, "select Name from PayMode order by Name");
    Define("d3", 200, "VARCHAR(100)", "坏查询", 1, "select Nope from Nowhere");
    Define("d4", 200, "VARCHAR(100)", "删除", 1, "delete from PayMode");
    // Names that must not reach a statement are skipped without taking an id.
    Exec("insert into CustomizeField (TableName, FieldName, Caption) values ('OrderData', 'd1;drop', 'x'),"
         " ('OrderData', 'KeyId', 'y'), ('OrderData', 'd9', 'no column')");
    Define("d5", 200, "VARCHAR(100)", "备注2");
    Run(0, [&](TestForm& f) {
        EXPECT_EQ(Items(f, 7001), (std::vector<std::string> { "a", "b", "c" }));
        EXPECT_EQ(Items(f, 7002), (std::vector<std::string> { "支票", "汇款", "现金" })); // in name order
        EXPECT_TRUE(Items(f, 7003).empty());
        EXPECT_TRUE(Items(f, 7004).empty());
        EXPECT_EQ(Selected(f, 7001), "<none>");
        ASSERT_NE(f.GetDlgItem(7005), nullptr);
        EXPECT_EQ(f.GetDlgItem(7006), nullptr);
        EXPECT_EQ(f.m_Params.GetString("Field7005", "FieldName"), std::string("d5"));
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            f.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/customize_panel.png");
    });
    EXPECT_EQ(Column("select count(*) from PayMode"), "3");
    if (OnServer()) {
        // A SELECT that would write through a function is refused as well.
        Exec("create sequence brindo_probe");
        std::vector<std::string> choices;
        EXPECT_EQ(QueryFirstColumn(&m_db, "select nextval('brindo_probe')", choices), -1);
    }

    CFieldDefList list;
    EXPECT_EQ(AppendCustomFields(&list, &m_db, "OrderData"), 1);
    ASSERT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetAt(4)->m_strName, "d5");
    EXPECT_EQ(list.GetAt(4)->m_strCaption, "备注2");
}

TEST_F(CustomizeFieldPanelTest, RequiredFieldsAreWarnedAndNothingIsWritten)
{
    Define("d1", 200, "VARCHAR(100)", "等级", 0);
    Define("d2", 3, "Integer", "数量", 0);
    Define("d3", 200, "VARCHAR(100)", "可空", 1);
    Exec("update OrderData set d3='old'");
    bool stayedOpen = false;
    Run(1, [&](TestForm& f) {
        f.SetDlgItemText(7003, "new");
        f.OnOK();
        stayedOpen = f.IsWindowVisible() != 0;
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_lastSaved, 0);
    EXPECT_EQ(m_lastWarnings, (std::vector<std::string> { "等级不能为空\r\n", "数量不能为空\r\n" }));
    EXPECT_EQ(Column("select d3 from OrderData"), "old");
}

TEST_F(CustomizeFieldPanelTest, ValuesAreShownAndWrittenByType)
{
    Define("d1", 3, "Integer", "整数", 1, "", "7");
    Define("d2", 200, "VARCHAR(100)", "文字", 1, "", "缺省");
    Define("d3", 4, "Double", "单精度");
    Define("d4", 5, "Double", "双精度");
    Define("d5", 200, "VARCHAR(100)", "前缀", 1, "AB;A;Z");
    Define("d6", 200, "VARCHAR(100)", "精确", 1, "AB;A;Z");
    Define("d7", 200, "VARCHAR(100)", "旧值", 1, "AB;Z");

    // A new record shows the defaults.
    Run(0, [&](TestForm& f) {
        EXPECT_EQ(f.GetDlgItemText(7001), "7");
        EXPECT_EQ(f.GetDlgItemText(7002), "缺省");
    });

    // A stored record shows its values: a prefix selects the first longer choice, an
    // exact choice wins over a prefix, and a value no longer offered is kept.
    Exec("update OrderData set d1=5, d2='x', d3=1.5, d4=2, d5='a', d6='a', d7='Q'");
    Exec("update CustomizeField set ForeignKey='AB;Z' where FieldName='d5'");
    Run(1, [&](TestForm& f) {
        EXPECT_EQ(f.m_nLoaded, 1);
        EXPECT_EQ(f.GetDlgItemText(7001), "5");
        EXPECT_EQ(f.GetDlgItemText(7002), "x");
        EXPECT_EQ(f.GetDlgItemText(7003), "1.5");
        EXPECT_EQ(Selected(f, 7005), "AB");
        EXPECT_EQ(Selected(f, 7006), "A");
        EXPECT_EQ(Selected(f, 7007), "Q");
        f.OnOK();
    });
    EXPECT_EQ(m_lastSaved, 1);
    EXPECT_EQ(Column("select d5||','||d6||','||d7 from OrderData"), "AB,A,Q");

    // A number field holding no number, or one its column cannot hold, is refused with
    // its caption and nothing is written.
    struct Refused
    {
        UINT id;
        const char* text;
        const char* caption;
    };
    const Refused refused[] = {
        { 7003, "2.25kg", "单精度" }, { 7004, "1,5", "双精度" }, { 7001, "1,500", "整数" },
        { 7001, "99999999999", "整数" }, { 7001, "2.5", "整数" }, { 7004, "1e999", "双精度" },
    };
    for (const Refused& r : refused) {
        Run(1, [&](TestForm& f) {
            f.SetDlgItemText(7002, "changed");
            f.SetDlgItemText(r.id, r.text);
            f.OnOK();
        });
        EXPECT_EQ(m_lastSaved, 0) << r.text;
        ASSERT_EQ(m_messages.size(), 1u) << r.text;
        EXPECT_NE(m_messages[0].find(std::string("字段 ") + r.caption + " "), std::string::npos) << m_messages[0];
        EXPECT_EQ(Column("select d2 from OrderData"), "x") << r.text;
        m_messages.clear();
    }

    // Emptied fields that may be empty hold nothing (NULL), whatever their type; blanks
    // around a number are dropped.
    Run(1, [&](TestForm& f) {
        f.SetDlgItemText(7001, "");
        f.SetDlgItemText(7002, "");
        f.SetDlgItemText(7003, " 2.25 ");
        f.SetDlgItemText(7004, "");
        Select(f, 7005, "Z");
        f.OnOK();
    });
    std::string values;
    for (const char* field : {"d1", "d2", "d3", "d4", "d5"})
        values += Column(std::string("select ") + field + " from OrderData") + ",";
    EXPECT_EQ(values, ",,2.25,,Z,");
    EXPECT_EQ(Column("select count(*) from OrderData where d1 is null and d2 is null and d4 is null"), "1");
    // The embedded engine keeps a value's class per row: numbers must be stored as numbers.
    if (!OnServer()) {
        EXPECT_EQ(Column("select typeof(d3) from OrderData"), "real");
    }
    EXPECT_TRUE(m_messages.empty());

    // A floating number comes back as it was typed, not in exponent form.
    for (const char* typed : { "300000", "1000000", "0.0001", "-0.000001234", "1234567.891", "-2.5" }) {
        Run(1, [&](TestForm& f) {
            f.SetDlgItemText(7004, typed);
            f.OnOK();
        });
        Run(1, [&](TestForm& f) { EXPECT_EQ(f.GetDlgItemText(7004), typed); });
    }

    // The record is gone: no success is claimed.
    Run(1, [&](TestForm& f) {
        Exec("delete from OrderData");
        f.OnOK();
    });
    EXPECT_EQ(m_lastSaved, 0);
    EXPECT_EQ(m_messages, (std::vector<std::string> { "指定的数据不存在!" }));
    Run(2, [&](TestForm& f) { EXPECT_EQ(f.m_nLoaded, 0); });
}

TEST_F(CustomizeFieldPanelTest, ADefaultItsFieldCannotHoldIsLeftOutAndNoted)
{
    const std::string oldTrace = theTraceLog.GetPath();
    theTraceLog.Close();
    theTraceLog.SetPath(m_dir.File("trace.log"));
    // Stored before the editor checked defaults; one read as a box reads it is kept.
    Define("d1", 3, "Integer", "数量", 0, "", "abc");
    Define("d2", 5, "Double", "重量", 1, "", "1,5");
    Define("d3", 3, "Integer", "件数", 1, "", " 12 ");
    // A text default longer than its column would be refused by every OK; one that fits is kept.
    Define("d4", 200, "VARCHAR(100)", "备注二", 1, "", std::string(150, 'x'));
    Define("d5", 200, "VARCHAR(100)", "备注三", 1, "", std::string(100, 'y'));
    std::vector<std::string> shown;
    Run(0, [&](TestForm& f) {
        for (UINT id : { 7001u, 7002u, 7003u, 7004u, 7005u })
            shown.push_back(f.GetDlgItemText(id));
        f.m_Params.SetInt(".", "KeyId", 1); // as a derived dialog's insert leaves it
        f.OnOK(); // a required field without a usable default is empty
        EXPECT_EQ(f.m_arrLastWarnings, std::vector<std::string> { "数量不能为空\r\n" });
        f.SetDlgItemText(7001, "3");
        f.OnOK();
    });
    EXPECT_EQ(shown, (std::vector<std::string> { "", "", " 12 ", "", std::string(100, 'y') }));
    EXPECT_EQ(m_lastSaved, 1);
    EXPECT_TRUE(m_messages.empty()) << m_messages[0];
    EXPECT_EQ(Values("d1, d3, d5", "OrderData") + "|" + Column("select count(*) from OrderData where d2 is null and d4 is null"),
              "3|12|" + std::string(100, 'y') + "|1");
    theTraceLog.Close();
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("trace.log")),
              "OrderData.d1: 字段 数量 的缺省值 \"abc\" 不是整数，或超出范围 (-2147483648 到 2147483647)。已忽略。\r\n"
              "OrderData.d2: 字段 重量 的缺省值 \"1,5\" 不是一个数 (如 1234.56)。已忽略。\r\n"
              "OrderData.d4: 字段 备注二 的缺省值 最多 100 个字符，现有 150 个。已忽略。\r\n");
    theTraceLog.SetPath(oldTrace);
}
