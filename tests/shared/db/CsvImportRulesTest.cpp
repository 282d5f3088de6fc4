// What an import stores is what the file says, on both engines: a field a column cannot
// hold whole fails its record, counted and reported, never stored as a part of itself.

#include "shared/db/CsvImporter.h"
#include "shared/db/FieldDefList.h"
#include "shared/settings/TraceLog.h"
#include "tests/support/DatabaseTest.h"

// Each test writes a CSV file into the temporary directory, imports it over the inherited
// connection and then reads the table back, so that both the counts and the stored values are
// checked.
class CsvImportRulesTest : public DatabaseTest
{
protected:
    // Imports one record "row,\"field\"" into CustomerName and column; true when it was stored.
    bool ImportOne(const std::string& column, const std::string& field)
    {
        // The quotes keep a comma inside the value: 1,234 arrives as one field, not two. Nothing
        // is escaped here, so a field passed in must not hold a double quote itself.
        testsupport::WriteFileBytes(m_dir.File("in.csv"), "name,value\r\nrow,\"" + field + "\"\r\n");
        // Emptied first, so a later read of OrderData shows the row of this call alone.
        m_db.Execute("delete from OrderData");
        CCsvImporter importer;
        importer.SetConnection(&m_db);
        std::vector<std::string> columns = {"CustomerName", column};
        const int stored = importer.Import(m_dir.File("in.csv"), "OrderData", &columns);
        // The importer ends with this call; its message is copied so the caller can look at it.
        m_strError = importer.m_strError;
        // The file has one record below its heading, so a record that was neither stored nor
        // counted as failed shows up here.
        EXPECT_EQ(stored + importer.m_nFailed, 1) << field;
        return stored == 1;
    }
    std::string m_strError;
};

TEST_F(CsvImportRulesTest, ANumberFieldIsStoredWholeOrFailsItsRecord)
{
    // Worked through: 12.500e1 moves the point one place and leaves only zeros behind it, so 125
    // is stored, while 2.9 keeps a digit after the point and fails. +00021474836.47e2 comes to
    // 2147483647, the largest signed 32-bit value; 2147483648 is one too many. 1.0000000000000001
    // would become exactly 1 as a double, so a check made after conversion would let it through.
    struct Case
    {
        const char* column;
        const char* field;
        const char* stored; // null: the record fails, naming the field
    } cases[] = {
        {"Quantity", "12", "12"},       {"Quantity", " 7 ", "7"},      {"Quantity", "1e3", "1000"},
        {"Quantity", "-4", "-4"},       {"Quantity", "2.9", nullptr},  {"Quantity", "1,234", nullptr},
        {"Quantity", "1abc", nullptr},  {"Quantity", "abc", nullptr},  {"Quantity", "99999999999", nullptr},
        {"Price", "2.5", "2.5"},        {"Price", "1e3", "1000"},      {"Price", "1,5", nullptr},
        {"Price", "3e1x", nullptr},     {"Price", "1e999", nullptr},   {"Price", "0x10", nullptr},
        // Whole by the digits written, however near a whole number the text's double lies.
        {"Quantity", "1.0000000000000001", nullptr}, {"Quantity", "0.99999999999999999", nullptr},
        {"Quantity", "2147483647.0000001", nullptr}, {"Quantity", "1e-400", nullptr},
        {"Quantity", "2147483648", nullptr},         {"Quantity", "-2147483649.0", nullptr},
        {"Quantity", "12.500e1", "125"},             {"Quantity", "1000e-3", "1"},
        {"Quantity", "-2147483648.000", "-2147483648"}, {"Quantity", "0.0e99999", "0"},
        {"Quantity", "+00021474836.47e2", "2147483647"},
    };
    for (const Case& c : cases) {
        const bool stored = ImportOne(c.column, c.field);
        EXPECT_EQ(stored, c.stored != nullptr) << c.column << " " << c.field << ": " << m_strError;
        if (c.stored)
            EXPECT_EQ(Values(c.column, "OrderData"), c.stored) << c.field;
        else
            EXPECT_NE(m_strError.find(std::string("字段 ") + c.column + " 的值 \"" + c.field + "\""), std::string::npos)
                << m_strError;
    }
    // The loop only looks for the field and its value in the message. 1e999 is beyond the largest
    // double, about 1.8e308, and its message must give that reason too.
    ImportOne("Price", "1e999");
    EXPECT_NE(m_strError.find("超出范围"), std::string::npos) << m_strError;
}

TEST_F(CsvImportRulesTest, TextLongerThanItsColumnFailsItsRecordCountingCharacters)
{
    // This character takes more than one byte in GBK and in UTF-8 alike, so a limit counted in
    // bytes would refuse a hundred of them as well.
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "丙";
    EXPECT_TRUE(ImportOne("SerialCode", "x")) << m_strError;
    // The first record has exactly 100 characters and must be stored; the second has 101 and must
    // fail.
    testsupport::WriteFileBytes(m_dir.File("long.csv"), "name\r\n" + hundred + "\r\n" + hundred + "x\r\n");
    // The trace log is shared by the whole test program, so its path is kept and put back after
    // the import. No fatal assertion may stand in between: it would return with the path still
    // changed.
    const std::string oldTrace = theTraceLog.GetPath();
    theTraceLog.Close();
    theTraceLog.SetPath(m_dir.File("trace.log"));
    CCsvImporter importer;
    importer.SetConnection(&m_db);
    CFieldDefList captions;
    captions.Add("CustomerName", "客户名称", 200);
    // The importer is given only the address, so the captions must outlive the Import call.
    importer.m_pFieldDefs = &captions;
    std::vector<std::string> columns = {"CustomerName"};
    EXPECT_EQ(importer.Import(m_dir.File("long.csv"), "CustomerData", &columns), 1);
    theTraceLog.Close();
    theTraceLog.SetPath(oldTrace);
    EXPECT_EQ(importer.m_nFailed, 1);
    // Said as the user knows the field; the statement is for whoever reads the trace.
    EXPECT_EQ(importer.m_strError, "第 2 条记录没有导入：字段 客户名称 最多 100 个字符，现有 101 个。");
    EXPECT_NE(testsupport::ReadFileBytes(m_dir.File("trace.log")).find("insert into CustomerData(CustomerName)"),
              std::string::npos);
    // The one row is the record that fitted; the longer one left no shortened row behind.
    EXPECT_EQ(Values("count(*)", "CustomerData"), "1");
}

TEST_F(CsvImportRulesTest, AFieldHoldingANulByteFailsItsRecord)
{
    // In a text column, a number column and a column the import skips alike.
    using namespace std::string_literals;
    // Adjacent literals join into one, and the s suffix makes it a std::string of full length.
    // Without it the text would be taken as a C string and end at the first NUL, after the t of
    // the second record.
    testsupport::WriteFileBytes(m_dir.File("nul.csv"), "name,quantity,memo\r\n"
                                                        "one,1,x\r\n"
                                                        "t\0wo,2,x\r\n"s
                                                        "three,\"3\0\",x\r\n"s
                                                        "four,4,x\0\r\n"s
                                                        "five,5,x\r\n");
    m_db.Execute("delete from OrderData");
    CCsvImporter importer;
    importer.SetConnection(&m_db);
    // Two columns for three headings: memo is the one skipped, yet a NUL in it still fails the
    // record.
    std::vector<std::string> columns = {"CustomerName", "Quantity"};
    EXPECT_EQ(importer.Import(m_dir.File("nul.csv"), "OrderData", &columns), 2) << importer.m_strError;
    EXPECT_EQ(importer.m_nFailed, 3);
    // Records are counted without the heading, so the fourth is "four", and its third field is the
    // skipped memo.
    EXPECT_NE(importer.m_strError.find("第 4 条记录没有导入：第 3 个字段含有空字符 (NUL)。"), std::string::npos)
        << importer.m_strError;
    EXPECT_EQ(Column("select CustomerName from OrderData order by KeyId"), "one;five");
}

TEST_F(CsvImportRulesTest, ABlankNumberFieldTakesItsColumnsDefaultOrStaysEmpty)
{
    // Defaults as each engine reports them: a negative one comes quoted from a server.
    Exec("create table Blanks (KeyId INTEGER PRIMARY KEY, Name VARCHAR(20), N INTEGER DEFAULT 7, M INTEGER,"
         " P DOUBLE DEFAULT 2.5, Q DOUBLE, R INTEGER DEFAULT -1, S DOUBLE DEFAULT -0.5)");
    // The first record leaves its number fields empty, except Q, which holds a single space. The
    // last record ends after the name, so its missing fields must be treated like blank ones.
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Name,N,M,P,Q,R,S\r\n"
                                                      "空白,,,, ,,\r\n"
                                                      "填写,1,2,3.5,4,5,6\r\n"
                                                      "短\r\n");
    CCsvImporter importer;
    importer.SetConnection(&m_db);
    // The list has one entry more, "#", than the file has headings; all three records must still
    // be stored.
    std::vector<std::string> columns = { "Name", "N", "M", "P", "Q", "R", "S", "#" };
    EXPECT_EQ(importer.Import(m_dir.File("in.csv"), "Blanks", &columns), 3) << importer.m_strError;
    // A NULL is shown as -9, which no row holds, so a column left empty can be told from a stored
    // 0. R and S have defaults and are read as they are.
    const std::string shown = "Name, coalesce(N, -9), coalesce(M, -9), coalesce(P, -9), coalesce(Q, -9), R, S";
    EXPECT_EQ(Values(shown, "Blanks where Name='空白'"), "空白|7|-9|2.5|-9|-1|-0.5");
    EXPECT_EQ(Values(shown, "Blanks where Name='短'"), "短|7|-9|2.5|-9|-1|-0.5");
    EXPECT_EQ(Values(shown, "Blanks where Name='填写'"), "填写|1|2|3.5|4|5|6");
}
