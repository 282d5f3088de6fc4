/*
 * Checks the exact SQL text that the insert and update builders return, with no database involved.
 * Each test names a table, hands over typed values and compares the result of Build; a null result
 * means no statement could be made, and for a refused number m_strError holds the name of its
 * column. Both builders list the columns sorted by name, not in the order of the setter calls, so
 * the expected strings follow that order.
 */
#include "shared/db/SqlInsert.h"
#include "shared/db/SqlText.h"
#include "shared/db/SqlUpdate.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SqlText, QuotesDoubledAndGbkKeptWhole)
{
    EXPECT_EQ(QuoteSqlText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuoteSqlText(""), "''");
    // Two quotes become four, and the enclosing pair makes six.
    EXPECT_EQ(QuoteSqlText("''"), "''''''");
    EXPECT_EQ(QuoteSqlText("客户'表"), "'客户''表'");
}

TEST(SqlInsert, BuildsFromTheValueMap)
{
    CSqlInsert ins;
    ins.SetTable("CustomerData");
    // A table without a value gives null, not an insert with an empty column list.
    EXPECT_EQ(ins.Build(), nullptr);
    ins.SetString("CustomerName", "Lee's shop");
    ins.SetLong("KeyId", 12);
    EXPECT_STREQ(ins.Build(), "insert into CustomerData(CustomerName,KeyId) values ('Lee''s shop',12)");

    struct Case
    {
        void (*set)(CSqlInsert&);
        const char* sql;
    } cases[] = {
        {[](CSqlInsert& b) { b.SetDouble("Price", 3); }, "insert into T(Price) values (3.000000)"},
        {[](CSqlInsert& b) { b.SetDouble("Price", 12.5); }, "insert into T(Price) values (12.500000)"},
        // Six decimals where they hold the number; more digits where they would cut it.
        {[](CSqlInsert& b) { b.SetDouble("Price", -0.0000004); }, "insert into T(Price) values (-0.0000004)"},
        {[](CSqlInsert& b) { b.SetDouble("Rate", 0.1234567); }, "insert into T(Rate) values (0.1234567)"},
        {[](CSqlInsert& b) { b.SetDouble("Rate", 1e-9); }, "insert into T(Rate) values (1e-09)"},
        {[](CSqlInsert& b) { b.SetLong("Q", -5); }, "insert into T(Q) values (-5)"},
        {[](CSqlInsert& b) { b.SetString("Name", ""); }, "insert into T(Name) values ('')"},
        {[](CSqlInsert& b) {
             // The second value replaces the first, so the column appears once.
             b.SetString("Phone", "1");
             b.SetString("Phone", "2");
         },
         "insert into T(Phone) values ('2')"},
        {[](CSqlInsert& b) {
             // Names that differ in case are two columns here. PHONE comes first because capital H
             // sorts before small h.
             b.SetString("Phone", "1");
             b.SetString("PHONE", "2");
         },
         "insert into T(PHONE,Phone) values ('2','1')"},
    };
    for (const Case& c : cases) {
        CSqlInsert b;
        b.SetTable("T");
        c.set(b);
        EXPECT_STREQ(b.Build(), c.sql);
    }
}

TEST(SqlUpdate, BuildsSetListAndConditions)
{
    CSqlUpdate up;
    up.SetTable("CustomerData");
    up.AddCondition("KeyId=12");
    // A condition alone is not enough: without a value to set there is no statement.
    EXPECT_EQ(up.Build(), nullptr);
    up.SetString("Phone", "123");
    up.SetLong("IsReseller", 0);
    EXPECT_STREQ(up.Build(), "update CustomerData set IsReseller =0,Phone ='123' where KeyId=12");
    // Conditions are joined with " and " and pasted as given, so the argument's own leading blank
    // makes two blanks after "and".
    up.AddCondition(" Handler='x' ");
    EXPECT_STREQ(up.Build(), "update CustomerData set IsReseller =0,Phone ='123' where KeyId=12 and  Handler='x' ");

    // Without a condition the where clause is left out, and such a statement covers the whole
    // table.
    CSqlUpdate all;
    all.SetTable("T");
    all.SetDouble("Price", 3);
    all.SetString("Name", "it's");
    EXPECT_STREQ(all.Build(), "update T set Name ='it''s',Price =3.000000");
}

TEST(SqlBuilders, RefuseNumbersWithoutALiteral)
{
    // "1e999" read as a double is infinite; SQL has no literal for it.
    for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        CSqlInsert ins;
        ins.SetTable("T");
        // The valid Name beside the bad Price shows that one bad number refuses the whole
        // statement.
        ins.SetString("Name", "x");
        ins.SetDouble("Price", bad);
        EXPECT_EQ(ins.Build(), nullptr);
        EXPECT_NE(ins.m_strError.find("Price"), std::string::npos) << ins.m_strError;
        CSqlUpdate up;
        up.SetTable("T");
        up.SetDouble("Price", bad);
        EXPECT_EQ(up.Build(), nullptr);
        EXPECT_NE(up.m_strError.find("Price"), std::string::npos) << up.m_strError;
    }
}
