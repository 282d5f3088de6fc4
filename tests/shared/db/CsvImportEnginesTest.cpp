// An import stores and reports the same on both engines. On the server checked records go
// in batches (COPY), and a batch the server refuses is written again until each refused
// record stands alone, so the counts, the stored rows and the message match the file's.

#include "shared/db/CsvImporter.h"
#include "tests/platform/db/DbTestUtil.h"
#include "tests/support/DatabaseTest.h"

namespace {

const char kTable[] = "create table Checked(KeyId INTEGER PRIMARY KEY, Name VARCHAR(50) CHECK (Name <> 'bad'), "
                      "N INTEGER, P DOUBLE)";

std::string QuotedCsv(const std::vector<std::string>& fields)
{
    std::string line;
    for (const std::string& f : fields) {
        std::string quoted = "\"";
        for (char c : f)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += (line.empty() ? "" : ",") + quoted + "\"";
    }
    return line + "\r\n";
}

} // namespace

class CsvImportEnginesTest : public DatabaseTest
{
protected:
    struct Outcome
    {
        int stored = 0;
        int failed = 0;
        std::string message;
    };
    Outcome Import(CDbConnection& db, const std::string& csv, const std::vector<std::string>& columns,
                   const char* table = "Checked")
    {
        testsupport::WriteFileBytes(m_dir.File("in.csv"), csv);
        CCsvImporter importer;
        importer.SetConnection(&db);
        Outcome o;
        o.stored = importer.Import(m_dir.File("in.csv"), table, &columns);
        o.failed = importer.m_nFailed;
        o.message = importer.m_strError;
        EXPECT_FALSE(db.m_pConnection->InTransaction());
        return o;
    }
    std::vector<std::string> Rows(CDbConnection& db, const std::string& sql)
    {
        std::vector<std::string> out;
        EXPECT_GE(QueryFirstColumn(&db, sql, out), 0) << sql << ": " << db.m_strError;
        return out;
    }
};

TEST_F(CsvImportEnginesTest, RefusedRecordsAreCountedAndReportedAsOnTheFile)
{
    Exec(kTable);
    testsupport::TempDir fileDir;
    CDbConnection file;
    ASSERT_EQ(file.Open(dbtest::MakeDatabase(fileDir, std::string(kTable) + ";")), 1) << file.m_strError;

    // Forty records, among them a number refused here, a CHECK and a key the engine refuses,
    // and text longer than its column; the last failure in the file is the program's.
    std::string csv = "KeyId,Name,N,P\r\n";
    std::string tooLong;
    for (int i = 0; i < 51; ++i)
        tooLong += "丙";
    for (int i = 1; i <= 40; ++i) {
        std::string name = "客户" + std::to_string(i), n = std::to_string(i), key = std::to_string(100 + i);
        if (i == 5)
            n = "abc";
        if (i == 9)
            name = "bad";
        if (i == 14)
            key = "102";
        if (i == 20)
            name = tooLong;
        if (i == 33)
            n = "x33";
        csv += key + "," + name + "," + n + "," + std::to_string(i) + ".5\r\n";
    }
    // Then one batch more whose last failure is the engine's, after one of the program's.
    std::string more = "KeyId,Name,N,P\r\n";
    for (int i = 1; i <= 12; ++i)
        more += std::to_string(200 + i) + "," + (i == 12 ? "bad" : "乙" + std::to_string(i)) + "," +
                (i == 3 ? "x" : std::to_string(i)) + ",0\r\n";

    const std::vector<std::string> columns = {"KeyId", "Name", "N", "P"};
    const Outcome ours = Import(m_db, csv, columns), onFile = Import(file, csv, columns);
    EXPECT_EQ(ours.stored + ours.failed, 40);
    EXPECT_GE(ours.failed, 4);
    EXPECT_EQ(ours.message, "第 33 条记录没有导入：字段 N 的值 \"x33\" 不是数字。");
    const Outcome oursMore = Import(m_db, more, columns), onFileMore = Import(file, more, columns);
    EXPECT_EQ(oursMore.stored, 10);
    EXPECT_EQ(oursMore.failed, 2);
    EXPECT_EQ(oursMore.message, "第 12 条记录没有导入：数据不符合表的约束，未能保存。");
    for (const auto& [a, b] : {std::pair(ours, onFile), std::pair(oursMore, onFileMore)}) {
        EXPECT_EQ(a.stored, b.stored);
        EXPECT_EQ(a.failed, b.failed);
        EXPECT_EQ(a.message, b.message);
    }
    for (const char* column : {"KeyId", "Name", "N", "P"}) {
        const std::string sql = std::string("select ") + column + " from Checked order by KeyId";
        EXPECT_EQ(Rows(m_db, sql), Rows(file, sql)) << column;
    }
    EXPECT_EQ(Column("select count(*) from Checked where KeyId in (105, 109, 133)"), "0");
}

TEST_F(CsvImportEnginesTest, TextWithTabsBackslashesNewlinesAndCharactersOutsideGbkRoundTrips)
{
    Exec("create table Texts(KeyId INTEGER PRIMARY KEY, A TEXT, B TEXT)");
    // "𠀀" and "😀" take four bytes in the file (literals are GB18030), outside GBK.
    const std::vector<std::string> values = {
        "a\tb",          "C:\\dir\\file",  "第一行\r\n第二行", "\\N",    "\\.",         "end\\",
        "𠀀 😀 客户",     "",               " 两边有空格 ",   "引号\"在中间", "tab\tand\\t",  "\r\n",
    };
    std::string csv = "A,B\r\n";
    for (size_t i = 0; i < values.size(); ++i)
        csv += QuotedCsv({values[i], "b" + std::to_string(i)});
    const Outcome o = Import(m_db, csv, {"A", "B", "#"}, "Texts");
    EXPECT_EQ(o.stored, static_cast<int>(values.size())) << o.message;
    EXPECT_EQ(o.failed, 0);
    EXPECT_EQ(Rows(m_db, "select A from Texts order by KeyId"), values);
    EXPECT_EQ(Column("select count(*) from Texts where A is null"), "0"); // an empty field is empty text
    EXPECT_EQ(Column("select B from Texts where KeyId = 12"), "b11");
}
