// The record form of a table-definition list on two desks: a save never overwrites what the
// other desk changed since the form read the record, whether the table is keyed by KeyId or
// by a text column whose value holds a quote.
#include "shell/DataDialogs.h"

#include "tests/support/TwoDesks.h"

#include <ostream>

namespace {

struct FormCase
{
    const char* name;
    std::vector<const char*> setup;
    // The definition: [.] keys, then one section per field (name, data type).
    std::vector<std::pair<const char*, const char*>> settings;
    std::vector<std::pair<const char*, int>> fields;
    const char* key; // the record edited
    const char* table;
    const char* where; // the record's condition in the checks
    TwoDesks::Edit other; // desk B's change
    const char* otherColumn;
    TwoDesks::Edit own; // desk A's change
    const char* ownColumn;
    const char* untouched; // another record's value, the same before and after
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

const FormCase kForms[] = {
    { "numbered", { "insert into PayMode (KeyId, Name) values (1, '现金'), (2, '转帐')" },
        { { "TableName", "PayMode" } }, { { "KeyId", 3 }, { "Name", 200 } }, "2", "PayMode", "KeyId=2",
        { 6003, "银行转帐" }, "Name", { 6003, "电汇" }, "Name", "select Name from PayMode where KeyId=1" },
    // A text key with a quote in another column than KeyId: it is matched as a literal.
    { "text key",
        { "create table Currency (Code varchar(10) primary key, Name varchar(20), Rate double)",
            "insert into Currency values ('A''B', 'quoted', 1), ('AB', 'plain', 2)" },
        { { "TableName", "Currency" }, { "PrimaryKey", "Code" } },
        { { "Code", 200 }, { "Name", 200 }, { "Rate", 5 } }, "A'B", "Currency", "Code='A''B'",
        { 6004, "7.5" }, "Rate", { 6003, "引号" }, "Name", "select Name || Rate from Currency where Code='AB'" },
};

} // namespace

class DataEditDlgTwoDesksTest : public DatabaseTest, public ::testing::WithParamInterface<FormCase>
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_desks.Open();
        for (const char* sql : GetParam().setup)
            Exec(sql);
        m_untouched = Column(GetParam().untouched);
    }
    TwoDesks::MakeDialog Make()
    {
        return [](CDbConnection* pDb) -> std::unique_ptr<CDialog> {
            const FormCase& c = GetParam();
            auto dlg = std::make_unique<CDataEditDlg>();
            dlg->m_pConnection = pDb;
            for (const auto& [key, value] : c.settings)
                dlg->m_Params.SetString(".", key, value);
            int n = 0;
            for (const auto& [name, type] : c.fields) {
                const std::string section = "Field" + std::to_string(++n);
                dlg->m_Params.SetString(section, "Name", name);
                dlg->m_Params.SetInt(section, "DataType", type);
            }
            dlg->m_Params.SetString("Field1", "Value", c.key);
            return dlg;
        };
    }
    std::string Stored(const char* column)
    {
        const FormCase& c = GetParam();
        return Column(std::string("select ") + column + " from " + c.table + " where " + c.where);
    }

    TwoDesks m_desks { *this };
    std::string m_untouched;
};

TEST_P(DataEditDlgTwoDesksTest, AChangeMadeMeanwhileIsOfferedForReloadNeverOverwritten)
{
    const FormCase& c = GetParam();
    TwoDesks::Outcome out = m_desks.EditOnBoth(Make(), c.other, c.own);
    EXPECT_EQ(out.resultB, IDOK);
    EXPECT_EQ(
        m_messages, (std::vector<std::string> { TwoDesks::kChangedQuestion, TwoDesks::kChangedQuestion }));
    EXPECT_EQ(out.ownAfterNo, c.own.text);
    EXPECT_EQ(out.otherAfterReload, c.other.text);
    EXPECT_EQ(out.resultA, IDOK);
    // Typed again after the reload: desk A's change is stored beside B's (one column: A's).
    EXPECT_EQ(Stored(c.ownColumn), c.own.text);
    if (c.other.box != c.own.box) {
        EXPECT_EQ(Stored(c.otherColumn), c.other.text);
    }
    EXPECT_EQ(Column(c.untouched), m_untouched);
}

TEST_P(DataEditDlgTwoDesksTest, ARecordRemovedMeanwhileIsReportedAndNotWrittenAgain)
{
    const FormCase& c = GetParam();
    std::string typed;
    m_hooks->modalDialog = [&](CDialog& d) {
        EXPECT_EQ(m_desks.m_other.Execute(std::string("delete from ") + c.table + " where " + c.where), 1)
            << m_desks.m_other.m_strError;
        TwoDesks::Type(d, c.own);
        TwoDesks::Ok(d);
        typed = d.GetDlgItemText(c.own.box);
        return TwoDesks::kStillOpen;
    };
    EXPECT_EQ(Make()(&m_db)->DoModal(), TwoDesks::kStillOpen);
    EXPECT_EQ(m_messages, std::vector<std::string> { "指定的数据不存在!" });
    EXPECT_EQ(typed, c.own.text);
    EXPECT_EQ(Column(std::string("select count(*) from ") + c.table), "1");
    EXPECT_EQ(Column(c.untouched), m_untouched);
}

INSTANTIATE_TEST_SUITE_P(Forms, DataEditDlgTwoDesksTest, ::testing::ValuesIn(kForms),
    [](const ::testing::TestParamInfo<FormCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });
