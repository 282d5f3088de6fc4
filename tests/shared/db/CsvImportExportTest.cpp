#include "shared/db/CsvExporter.h"
#include "shared/db/CsvImporter.h"
#include "shared/db/CsvReader.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/FieldDefList.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

using testsupport::TempDir;

class CsvImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_db.Open(dbtest::MakeDatabase(m_dir, dbtest::SchemaScript() +
                                                            "create table Checked(KeyId INTEGER PRIMARY KEY, Name "
                                                            "VARCHAR(50) CHECK (Name <> 'bad'), N INTEGER, P DOUBLE);")),
                  1);
        m_importer.SetConnection(&m_db);
    }
    std::string Column(const std::string& sql)
    {
        std::string out;
        EXPECT_GE(QueryFirstColumn(&m_db, sql, out), 0) << m_db.m_strError;
        return out;
    }
    TempDir m_dir;
    CDbConnection m_db;
    CCsvImporter m_importer;
};

TEST_F(CsvImportTest, NumbersNewKeysInFileOrderSkippingFailedRecords)
{
    ASSERT_EQ(m_db.Execute("insert into Checked(KeyId, Name) values (5, 'old')"), 1);
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Name,N,P\r\n"
                                                      "甲,1,1.5\r\n"
                                                      "bad,2,2\r\n"
                                                      "\r\n"
                                                      "丁,  42abc,3e1x\r\n");
    CFieldDefList defs;
    defs.Add("Name", "名称", 200);
    defs.Add("N", "数量", 3);
    defs.Add("P", "价格", 5);
    defs.GetAt(0)->m_strDefault = "无名";
    m_importer.m_pFieldDefs = &defs;
    std::vector<std::string> columns = {"Name", "N", "P", "#"};
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "Checked", &columns), 3);
    EXPECT_TRUE(m_importer.HasKeyColumn());
    EXPECT_NE(m_importer.m_strError.find("'bad'"), std::string::npos) << m_importer.m_strError;
    EXPECT_EQ(m_importer.m_strError.find("insert into Checked("), 0u);
    // Key 7 belonged to the failed record; the empty line became a record of defaults.
    EXPECT_EQ(Column("select KeyId || ':' || Name || ':' || ifnull(N,'-') from Checked order by KeyId"),
              "5:old:-;6:甲:1;8:无名:0;9:丁:42");
    EXPECT_EQ(Column("select P from Checked order by KeyId"), ";1.5;0;30");
    EXPECT_FALSE(m_db.m_pConnection->InTransaction());
}

TEST_F(CsvImportTest, WithoutDefinitionsEveryColumnIsTextAndShortRecordsGetEmptyValues)
{
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "a,b,c\r\nAcme,skip me,021-1\r\nShort\r\n");
    std::vector<std::string> columns = {"CustomerName", "", "Phone"};
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "CustomerData", &columns), 2);
    EXPECT_EQ(Column("select CustomerName || '|' || Phone || '|' || IsProvider from CustomerData order by rowid"),
              "Acme|021-1|0;Short||0");
    // Imported customers show in the customer lists.
    EXPECT_EQ(Column("select count(*) from CustomerData where IsProvider<1"), "2");
}

TEST_F(CsvImportTest, TableColumnsWhenNoListIsGiven)
{
    std::vector<std::string> names;
    EXPECT_EQ(m_importer.ReadTableColumns(names), 0); // no table yet
    m_importer.m_strTable = "Checked";
    ASSERT_EQ(m_importer.ReadTableColumns(names), 4);
    EXPECT_EQ(names, (std::vector<std::string>{"KeyId", "Name", "N", "P"}));
    m_importer.m_strTable = "Nowhere";
    EXPECT_EQ(m_importer.ReadTableColumns(names), 0);
    EXPECT_EQ(m_importer.m_strError.find("select * from Nowhere\r\n"), 0u);

    testsupport::WriteFileBytes(m_dir.File("in.csv"), "KeyId,Name,N,P\r\n3,x,1,2\r\n");
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "Checked"), 1);
    EXPECT_EQ(Column("select KeyId || Name from Checked"), "3x");
}

TEST_F(CsvImportTest, StopsWhenItCannotReadTheLargestKeyOrTheFile)
{
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "a\r\nx\r\n");
    std::vector<std::string> columns = {"Name", "#"};
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "Nowhere", &columns), 0);
    EXPECT_FALSE(m_importer.m_strError.empty());
    EXPECT_EQ(m_importer.Import(m_dir.File("missing.csv"), "Checked", &columns), 0);
    EXPECT_EQ(m_importer.m_strError, "打开源文件失败!");
    EXPECT_EQ(Column("select count(*) from Checked"), "0");
}

TEST_F(CsvImportTest, ExportWritesQuotedTextAndReadsBackTheSameValues)
{
    ASSERT_EQ(m_db.Execute("insert into Checked values (1, 'He said \"hi\", then left', 3, 2.5)"), 1);
    ASSERT_EQ(m_db.Execute("insert into Checked values (2, NULL, NULL, 0.1)"), 1);
    ASSERT_EQ(m_db.Execute("insert into Checked values (3, '两行' || char(13) || char(10) || '文字', -4, 3.0)"), 1);
    CCsvExporter exporter;
    EXPECT_EQ(exporter.Export(m_dir.File("out.csv"), "select * from Checked"), 0); // no connection
    exporter.SetDatabase(&m_db);
    ASSERT_EQ(exporter.Export(m_dir.File("out.csv"), "select * from Checked order by KeyId"), 1);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("out.csv")),
              "KeyId,Name,N,P\r\n"
              "1,\"He said \"\"hi\"\", then left\",3,2.5\r\n"
              "2,\"\",,0.1\r\n"
              "3,\"两行\r\n文字\",-4,3\r\n");

    CCsvReader reader;
    ASSERT_NE(reader.Open(m_dir.File("out.csv")), 0);
    std::vector<std::string> fields;
    reader.ReadRecord(fields);
    ASSERT_EQ(reader.ReadRecord(fields), 4);
    EXPECT_EQ(fields[1], "He said \"hi\", then left");
    reader.ReadRecord(fields);
    ASSERT_EQ(reader.ReadRecord(fields), 4);
    EXPECT_EQ(fields[1], "两行\r\n文字");

    ASSERT_EQ(exporter.Export(m_dir.File("empty.csv"), "select Name, N from Checked where 0"), 1);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("empty.csv")), "Name,N\r\n");

    testsupport::WriteFileBytes(m_dir.File("old.csv"), "previous content");
    EXPECT_EQ(exporter.Export(m_dir.File("old.csv"), "select * from Nowhere"), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("old.csv")), "");
    EXPECT_EQ(exporter.Export(m_dir.File("no/such/dir/x.csv"), "select * from Checked"), 0);
}

TEST(FieldDefList, LooksUpByNameOrCaption)
{
    CFieldDefList defs;
    EXPECT_EQ(defs.Add("CustomerName", "客户名称", 202), 0);
    EXPECT_EQ(defs.Add("Price", "Price Each", 5), 1);
    EXPECT_EQ(defs.GetCount(), 2);
    EXPECT_EQ(defs.GetAt(2), nullptr);
    EXPECT_STREQ(defs.CaptionOf("customername"), "客户名称");
    EXPECT_STREQ(defs.NameOf("客户名称"), "CustomerName");
    EXPECT_STREQ(defs.NameOf("price each"), "Price");
    EXPECT_EQ(defs.NameOf("Nothing"), nullptr);
    EXPECT_EQ(defs.TypeOf("PRICE"), 5);
    EXPECT_EQ(defs.TypeOf("Price Each"), 200); // types and defaults go by name only
    EXPECT_STREQ(defs.DefaultOf("Price"), "");
    EXPECT_EQ(defs.DefaultOf("Nothing"), nullptr);
}
