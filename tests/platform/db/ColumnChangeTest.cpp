// Column changes read from the statements the table and field editors send, and the number
// checks a retyped column sheds.

#include "platform/db/ColumnChange.h"
#include "platform/db/SqlTokens.h"
#include "platform/text/Gbk.h"

#include <gtest/gtest.h>

namespace {

using Kind = db::ColumnChange::Kind;

// The test's literals are the program's GBK; the reader sees them as UTF-8, converted first.
std::string Utf8(const char* gbk)
{
    std::string utf8;
    EXPECT_TRUE(text::GbkToUtf8(gbk, utf8)) << gbk;
    return utf8;
}

TEST(ColumnChange, ReadsWhatTheEditorsSendAndNothingElse)
{
    struct Case
    {
        const char* sql;
        Kind kind;
        const char* table;
        const char* column;
        const char* type;
        const char* constraints;
    } cases[] = {
        // As the field editor sends them: a doubled blank after "add", the type after a blank.
        {"alter table OrderView add  d1  VARCHAR(100)", Kind::Add, "OrderView", "d1", "VARCHAR(100)", ""},
        {"alter table OrderData alter column d2  Integer", Kind::Alter, "OrderData", "d2", "Integer", ""},
        {"alter table OrderData alter column d2  Double ", Kind::Alter, "OrderData", "d2", "Double", ""},
        {"  ALTER\tTABLE\n[客户 资料] ADD COLUMN \"备 注\" TEXT(100) ;; ", Kind::Add, "[客户 资料]", "\"备 注\"",
         "TEXT(100)", ""},
        {"alter table 客户资料 alter column 备注 VARCHAR(50);", Kind::Alter, "客户资料", "备注", "VARCHAR(50)", ""},
        {"alter table [沒有] add [淺色] VARCHAR(50)", Kind::Add, "[沒有]", "[淺色]", "VARCHAR(50)", ""},
        {"alter table main.T /* why */ add column [d3] DOUBLE DEFAULT 0 -- zero\n", Kind::Add, "main.T", "[d3]",
         "DOUBLE", " DEFAULT 0"},
        // The type ends at the first constraint word outside parentheses and quotes.
        {"alter table T add d1 DECIMAL(10, 2)  NOT NULL DEFAULT 'a unique b'", Kind::Add, "T", "d1",
         "DECIMAL(10, 2)", "  NOT NULL DEFAULT 'a unique b'"},
        {"alter table T add d1 INTEGER CONSTRAINT c CHECK (d1 > 0)", Kind::Add, "T", "d1", "INTEGER",
         " CONSTRAINT c CHECK (d1 > 0)"},
        {"alter table T add d1 varchar(10) collate nocase primary key", Kind::Add, "T", "d1", "varchar(10)",
         " collate nocase primary key"},
        {"alter table T add d1 NOT_NULL_TYPE", Kind::Add, "T", "d1", "NOT_NULL_TYPE", ""},
        // "column" is a name when nothing after it could be a column and its type.
        {"alter table T add column int", Kind::Add, "T", "column", "int", ""},
    };
    for (const Case& c : cases) {
        db::ColumnChange change;
        ASSERT_TRUE(db::ReadColumnChange(Utf8(c.sql), change)) << c.sql;
        EXPECT_EQ(change.kind, c.kind) << c.sql;
        EXPECT_EQ(change.table, Utf8(c.table)) << c.sql;
        EXPECT_EQ(change.column, Utf8(c.column)) << c.sql;
        EXPECT_EQ(change.type, c.type) << c.sql;
        EXPECT_EQ(change.constraints, c.constraints) << c.sql;
    }
    // Other statements go to the engine as written.
    for (const char* sql : {"alter table T add constraint pk primary key (a)", "alter table T add primary key (a)",
                            "alter table T drop column d1", "alter table T rename to U", "alter table T add d1",
                            "alter table T alter column d1 ", "alter table T add d1 not null",
                            "alter table T add d1 int; drop table U", "update T set a = 'alter table T add d1 int'",
                            "-- alter table T add d1 int", ""}) {
        db::ColumnChange change;
        EXPECT_FALSE(db::ReadColumnChange(sql, change)) << sql;
    }
}

TEST(ColumnChange, NumberChecksGoOutsideQuotesOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {" CHECK (typeof(\"Tail\") IN ('integer','real','null'))", ""},
        {" NOT NULL\tcheck( typeof ( [Tail] )in( 'integer' , 'null' ) ) UNIQUE", " NOT NULL UNIQUE"},
        {" DEFAULT 'CHECK (typeof(x) IN (1))' CHECK (typeof(x) IN ('integer'))", " DEFAULT 'CHECK (typeof(x) IN (1))'"},
        {" CHECK (x > 0) /* CHECK (typeof(x) IN (1)) */", " CHECK (x > 0) /* CHECK (typeof(x) IN (1)) */"},
        {" CHECK (typeof(x) IN ('integer')", " CHECK (typeof(x) IN ('integer')"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(db::sql::DropNumberChecks(in), out) << in;
}

} // namespace
