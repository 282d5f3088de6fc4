#include "shared/db/DbConnection.h"
#include "shared/db/RecordTable.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

TEST(RecordTable, LoadsRowsAndReadsByNameIgnoringCase)
{
    testsupport::TempDir dir;
    CDbConnection db;
    ASSERT_EQ(db.Open(dbtest::MakeDatabase(dir, dbtest::SchemaScript())), 1);
    CRecordTable table;
    table.m_pConnection = db.m_pConnection;

    ASSERT_EQ(table.Load("select * from CustomizeField"), 1);
    EXPECT_EQ(table.m_nRows, 0);
    EXPECT_TRUE(table.IsEOF());
    EXPECT_EQ(table.GetValue("FieldName"), nullptr);

    ASSERT_EQ(db.Execute("insert into CustomizeField(TableName, FieldName, DataType, Caption) values ('OrderData', 'd1', 3, NULL)"), 1);
    ASSERT_EQ(db.Execute("insert into CustomizeField(TableName, FieldName, DataType, Caption) values ('OrderData', 'd2', 5, '金额')"), 1);
    ASSERT_EQ(table.Load("select FieldName, DataType, Caption from CustomizeField order by KeyId"), 1);
    EXPECT_EQ(table.m_nRows, 2);
    EXPECT_STREQ(table.GetValue("fieldname"), "d1");
    EXPECT_EQ(table.GetInt("DATATYPE"), 3);
    EXPECT_STREQ(table.GetValue("Caption"), ""); // NULL reads as empty text and as 0
    EXPECT_EQ(table.GetInt("Caption"), 0);
    EXPECT_EQ(table.GetValue("Missing"), nullptr);
    EXPECT_EQ(table.GetValueAt(3), nullptr);
    EXPECT_EQ(table.MoveNext(), 1);
    EXPECT_STREQ(table.GetValue("Caption"), "金额");
    EXPECT_EQ(table.MoveNext(), 2);
    EXPECT_TRUE(table.IsEOF());
    EXPECT_EQ(table.MoveNext(), 2);
    EXPECT_EQ(table.GetValue("FieldName"), nullptr);

    // A failed query keeps what was loaded.
    EXPECT_EQ(table.Load("select * from Nowhere"), 0);
    EXPECT_FALSE(table.m_strError.empty());
    EXPECT_EQ(table.m_nRows, 2);

    // A result without columns has no rows.
    ASSERT_EQ(table.Load("PRAGMA user_version=0"), 1);
    EXPECT_EQ(table.m_nRows, 0);
    EXPECT_TRUE(table.IsEOF());
    EXPECT_EQ(table.GetValueAt(0), nullptr);

    table.Clear();
    EXPECT_EQ(table.m_nCursor, 0);
    EXPECT_TRUE(table.IsEOF());
}
