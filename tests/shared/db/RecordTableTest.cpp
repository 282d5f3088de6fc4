// The in-memory record table on both engines: rows read by column name in any case, NULL
// as an empty text and 0, numbers as the data layer writes them, and reads past the end.
#include "shared/db/RecordTable.h"

#include "tests/support/DatabaseTest.h"

using RecordTableTest = DatabaseTest;

TEST_F(RecordTableTest, LoadsRowsAndReadsByNameIgnoringCase)
{
    CRecordTable table;
    table.m_pConnection = m_db.m_pConnection;

    ASSERT_EQ(table.Load("select * from CustomizeField"), 1);
    EXPECT_EQ(table.m_nRows, 0);
    EXPECT_TRUE(table.IsEOF());
    EXPECT_EQ(table.GetValue("FieldName"), nullptr);

    Exec("insert into CustomizeField(KeyId, TableName, FieldName, DataType, Caption) values (1, 'OrderData', 'd1', 3, NULL)");
    Exec("insert into CustomizeField(KeyId, TableName, FieldName, DataType, Caption) values (2, 'OrderData', 'd2', 5, '金额')");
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

    if (!OnServer()) {
        // A result without columns has no rows.
        ASSERT_EQ(table.Load("PRAGMA user_version=0"), 1);
        EXPECT_EQ(table.m_nRows, 0);
        EXPECT_TRUE(table.IsEOF());
        EXPECT_EQ(table.GetValueAt(0), nullptr);
    }

    table.Clear();
    EXPECT_EQ(table.m_nCursor, 0);
    EXPECT_TRUE(table.IsEOF());
}

// What a row holds is read back as stored: texts with their blanks and leading zeros, an
// empty text apart from "0" and from NULL only as text, numbers in their shortest form.
TEST_F(RecordTableTest, NumbersAndTextsReadAsStored)
{
    Exec("insert into OrderData(KeyId, ProductName, SerialCode, Handler, Price, Carriage, FDTotal, Quantity) "
         "values (1, ' 007 ', '', '0', 12.5, 0, NULL, -3)");
    CRecordTable table;
    table.m_pConnection = m_db.m_pConnection;
    ASSERT_EQ(table.Load("select ProductName, SerialCode, Handler, Price, Carriage, FDTotal, Quantity from OrderData"), 1);
    std::string texts;
    for (int i = 0; i < 7; ++i)
        texts += std::string(i ? "|" : "") + table.GetValueAt(i);
    EXPECT_EQ(texts, " 007 ||0|12.5|0||-3");
    EXPECT_EQ(table.GetInt("ProductName"), 7);
    EXPECT_EQ(table.GetInt("Price"), 12); // read as a decimal integer: its whole part
    EXPECT_EQ(table.GetInt("Quantity"), -3);
    EXPECT_EQ(table.GetInt("FDTotal"), 0);
}
