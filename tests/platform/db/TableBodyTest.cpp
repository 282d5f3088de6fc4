// A CREATE TABLE is read as the embedded engine reads it: quoted text and names (quotes
// doubled inside), comments and nested parentheses split no column and end no clause.
// The engine itself is the reference for the names and types.

#include "platform/db/Engine.h"
#include "platform/db/PgSql.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlWords.h"
#include "platform/db/TableBody.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Column
{
    std::string name;
    std::string type;
    bool operator==(const Column&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Column& c) { return os << c.name << ":" << c.type; }

std::vector<Column> EngineColumns(const std::shared_ptr<db::Connection>& c, const std::string& table)
{
    std::vector<Column> out;
    db::Recordset rs(c);
    EXPECT_TRUE(rs.Open("PRAGMA table_info(" + table + ")")) << rs.LastError();
    std::string name, type;
    bool isNull = false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        rs.GetText(1, name, isNull);
        rs.GetText(2, type, isNull);
        out.push_back({name, type});
    }
    return out;
}

} // namespace

TEST(TableBody, ColumnsAreReadAsTheEngineReadsThem)
{
    struct Case
    {
        std::string create;
        std::string server; // the server's CREATE TABLE body
        const char* retype; // a column whose type changes on the file, the rest kept as written
    } cases[] = {
        // A literal holding ")" and "," inside the number check's list; nested parentheses.
        {"CREATE TABLE t (a INTEGER CHECK (typeof(a) IN ('integer', ')) , b TEXT DEFAULT ')), c TEXT)",
         "\"a\" bigint,\n  \"c\" text", "c"},
        {"CREATE TABLE t (a INTEGER CHECK (typeof(a) IN (lower('INTEGER'))), b TEXT)", "\"a\" bigint,\n  \"b\" text",
         "b"},
        {"CREATE TABLE t (k INTEGER PRIMARY KEY, v DOUBLE DEFAULT ((1 + (2))) CHECK (typeof(v) IN ('integer','real')))",
         "\"k\" bigint PRIMARY KEY,\n  \"v\" double precision DEFAULT ((1 + (2)))", "v"},
        // Comments, in both forms, between and inside items.
        {"CREATE TABLE t (a TEXT /* , x */, b INT -- , y )\n, c /* ( */ TEXT COLLATE NOCASE)",
         "\"a\" text,\n  \"b\" bigint,\n  \"c\" citext", "a"},
        {"CREATE TABLE t (a INTEGER CHECK /* ) */ (typeof(a) -- )\n IN ('integer')), b TEXT)",
         "\"a\" bigint,\n  \"b\" text", "b"},
        // Quoted names of every kind, quotes doubled inside; a literal where a name goes.
        {"CREATE TABLE t (\"c\"\"d\" TEXT, 'my col' INT, [a b] VARCHAR(10) NOT NULL, `x``y` TEXT DEFAULT 'it''s, (here)')",
         "\"c\"\"d\" text,\n  \"my col\" bigint,\n  \"a b\" text NOT NULL,\n  \"x`y\" text DEFAULT 'it''s, (here)'",
         "my col"},
        // A dropped check leaves the words around it apart; a table check that was only a
        // number check leaves no item.
        {"CREATE TABLE t (a INTEGER NOT NULL CHECK (typeof(a) IN ('integer'))DEFAULT 1, b TEXT, "
         "CHECK (typeof(a) IN ('integer')))",
         "\"a\" bigint NOT NULL DEFAULT 1,\n  \"b\" text", "a"},
        // A "--" comment keeps the line end that closes it when what stood after it goes.
        {"CREATE TABLE t (a TEXT NOT NULL -- c\n COLLATE NOCASE, n INTEGER NOT NULL -- d\n CHECK (typeof(n) IN "
         "('integer')) DEFAULT 1, g GENERATED b, CHECK (typeof(n) IN ('integer')) -- e\n)",
         "\"a\" citext NOT NULL,\n  \"n\" bigint NOT NULL -- d\n DEFAULT 1,\n  \"g\" double precision", "g"},
        // Words in quotes and comments are no constraint: the column is no key.
        {"CREATE TABLE t (k INTEGER PRIMARY KEY, d1 TEXT DEFAULT 'primary' /* collate */)",
         "\"k\" bigint PRIMARY KEY,\n  \"d1\" text DEFAULT 'primary'", "d1"},
        // "$" inside a name is part of it.
        {"CREATE TABLE t (a$b INTEGER, c TEXT)", "\"a$b\" bigint,\n  \"c\" text", "c"},
        // A type with a comma inside, a constraint naming several columns.
        {"CREATE TABLE t (a DECIMAL(10, 2) NOT NULL, b TEXT CHECK (b <> ')'), CONSTRAINT pk PRIMARY KEY (a, b))",
         "\"a\" double precision NOT NULL,\n  \"b\" text CHECK (b <> ')'),\n  CONSTRAINT pk PRIMARY KEY (a, b)", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create);
        testsupport::TempDir dir;
        auto file = dbtest::OpenDatabase(dbtest::MakeDatabase(dir, c.create + ";"));
        const std::vector<Column> engine = EngineColumns(file, "t");

        db::sql::CreateTable table;
        ASSERT_TRUE(db::sql::ReadCreateTable(c.create, table));
        std::vector<Column> ours;
        for (const db::sql::Span& item : table.items) {
            db::sql::ColumnDefinition d;
            if (db::sql::IsTableConstraint(c.create, item))
                continue;
            ASSERT_TRUE(db::sql::ReadColumnDefinition(c.create, item, d));
            ours.push_back({db::Unquote(c.create.substr(d.name.begin, d.name.end - d.name.begin)),
                            c.create.substr(d.type.begin, d.type.end - d.type.begin)});
        }
        EXPECT_EQ(ours, engine);

        std::vector<std::string> out;
        std::string error;
        ASSERT_TRUE(db::pg::TranslateCreateTable(c.create, out, error)) << error;
        EXPECT_EQ(out[0], "CREATE TABLE \"t\" (\n  " + c.server + "\n)");
        for (const Column& column : engine)
            EXPECT_NE(std::find(out.begin(), out.end(),
                                "COMMENT ON COLUMN \"t\"." + db::QuoteIdentifier(column.name) + " IS " +
                                    db::pg::Literal(db::pg::ColumnComment(column.name, column.type))),
                      out.end())
                << column;

        // A retype rebuilds the table from this text: every other column stays as it was.
        const std::string retype = c.retype;
        ASSERT_TRUE(file->Execute("alter table t alter column " + db::QuoteIdentifier(retype) + " VARCHAR(20)"))
            << file->LastError();
        std::vector<Column> expected = engine;
        for (Column& column : expected)
            if (column.name == retype)
                column.type = "VARCHAR(20)";
        EXPECT_EQ(EngineColumns(file, "t"), expected);
    }
    // The server has no empty name, which the embedded engine takes.
    std::vector<std::string> out;
    std::string error;
    EXPECT_FALSE(db::pg::TranslateCreateTable("CREATE TABLE t (a TEXT, '' TEXT)", out, error));
    EXPECT_FALSE(db::pg::TranslateCreateTable("CREATE TABLE \"\" (a TEXT)", out, error));
}
