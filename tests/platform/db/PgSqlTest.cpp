// The server's spelling of the system's SQL, as text.

#include "platform/db/PgSql.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace pg = db::pg;

// Both rewrites have to skip strings, quoted names and comments, so most cases hide a question
// mark or the word like in one of them. Output is compared whole, which also shows that the text
// around a change is kept.
TEST(PgSql, PlaceholdersAndLikePatternsOutsideQuotesAndComments)
{
    struct Case
    {
        const char* in;
        const char* out;
        // Placeholders numbered, which is also the highest $n: 2 for the second case, although its
        // text holds six question marks.
        int count;
    } cases[] = {
        {"insert into T(a,b) values (?,?)", "insert into T(a,b) values ($1,$2)", 2},
        {"select '?', \"a?\" from T where x=? -- why?\n and y=? /* ? */", "select '?', \"a?\" from T where x=$1 -- why?\n and y=$2 /* ? */", 2},
        {"select 'it''s ?' where a = ?", "select 'it''s ?' where a = $1", 1},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a count that was not written shows up.
        int count = -1;
        EXPECT_EQ(pg::NumberPlaceholders(c.in, &count), c.out);
        EXPECT_EQ(count, c.count) << c.in;
    }
    // PostgreSQL takes a backslash in a LIKE pattern as an escape unless told otherwise, while
    // SQLite takes it literally; ESCAPE '' restores the plain meaning. It is added after a pattern
    // made of literals and $n. A pattern that contains a column or a cast is left alone, and so is
    // one that already has its own escape clause, even behind a comment.
    const std::pair<const char*, const char*> likes[] = {
        {"where Name like '%a\\b%'", "where Name like '%a\\b%' ESCAPE ''"},
        {"where Name LIKE 'it''s' and x=1", "where Name LIKE 'it''s' ESCAPE '' and x=1"},
        {"where classpath like '1\\_%' escape '\\' ", "where classpath like '1\\_%' escape '\\' "},
        {"where a like $1", "where a like $1 ESCAPE ''"},
        {"where a like b || '%'", "where a like b || '%'"},
        {"select 'like ''x''' as unlike", "select 'like ''x''' as unlike"},
        // Comments and quoted names hide what they hold: an apostrophe there quotes nothing.
        {"-- the customer's list\nselect * from T where Memo = 'like ?' AND KeyId = $1",
         "-- the customer's list\nselect * from T where Memo = 'like ?' AND KeyId = $1"},
        {"/* it's */ where a like $1 /* don't */ and \"it's\" like 'x'",
         "/* it's */ where a like $1 ESCAPE '' /* don't */ and \"it's\" like 'x' ESCAPE ''"},
        {"where [like] = 1 and `like` = 2 and \"like\" = $1", "where [like] = 1 and `like` = 2 and \"like\" = $1"},
        {"where a like /* p */ $1 -- e\n escape '!'", "where a like /* p */ $1 -- e\n escape '!'"},
        // A pattern joined with "||" gets ESCAPE after the whole of it, never before a "||".
        {"where a like '%' || $1 || '%' order by a", "where a like '%' || $1 || '%' ESCAPE '' order by a"},
        {"where a like $1 || b", "where a like $1 || b"},
        {"where a like $1::text", "where a like $1::text"},
        {"where (a like $1) or b not like 'x%'", "where (a like $1 ESCAPE '') or b not like 'x%' ESCAPE ''"},
    };
    for (const auto& [in, out] : likes)
        EXPECT_EQ(pg::PlainLike(in), out);
}

// Whole words decide, not pieces of them: LastUpdate and update_time do not count as update. A
// delete inside the with part makes the statement a write even though its outer statement is a
// select.
TEST(PgSql, WithStatementsWriteOnlyByTheirWordsOutsideQuotesAndComments)
{
    const std::pair<const char*, bool> cases[] = {
        {"select 1", true},
        {" (values (1))", true},
        {"with x as (select 'update') select * from x", true},
        {"with \"Delete\" as (select 1) select * from \"Delete\"", true},
        {"with x as (select 1) -- insert later\nselect * from x /* merge? */", true},
        {"with LastUpdate as (select 1 as update_time) select * from LastUpdate", true},
        {"with d as (delete from T returning KeyId) select * from d", false},
        {"WITH x AS (SELECT 1) INSERT INTO T SELECT * FROM x", false},
        {"with x as (select 1) Update T set a = 1", false},
        {"with x as (select 1) merge into T using x on true when matched then do nothing", false},
        {"insert into T values ('select')", false},
        {"pragma table_info(T)", false},
    };
    for (const auto& [sql, reads] : cases)
        EXPECT_EQ(pg::IsReadingQuery(sql), reads) << sql;
}

// A semicolon ends a statement only outside strings and comments. This script has five of them and
// yields two statements: one sits in the first comment, one in the default ';' and one in the
// block comment. The comment at the tail adds no empty third statement.
TEST(PgSql, ScriptsSplitIntoStatementsWithoutTheirComments)
{
    auto parts = pg::SplitScript("-- head; note\nCREATE TABLE A (x TEXT DEFAULT ';');\n\n/* b; */ CREATE INDEX i ON A(x);\n-- tail\n");
    // Fatal, since the lines below index both parts.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], "CREATE TABLE A (x TEXT DEFAULT ';')");
    EXPECT_EQ(parts[1], "CREATE INDEX i ON A(x)");
}

// The server table gets lower-case quoted names and a few wide types: INTEGER becomes bigint, text
// with COLLATE NOCASE becomes citext, and DOUBLE and DECIMAL both become double precision. Lengths
// and typeof checks disappear from the table, so the spelling and the declared type travel in
// column comments instead.
TEST(PgSql, CreateTableTakesServerTypesAndKeepsTheDdlSpelling)
{
    std::vector<std::string> out;
    std::string error;
    ASSERT_TRUE(pg::TranslateCreateTable(
        "CREATE TABLE OrderData (\n  KeyId INTEGER PRIMARY KEY,\n  CustomerName VARCHAR(100) COLLATE NOCASE,\n"
        "  Price DOUBLE CHECK (typeof(Price) IN ('integer','real','null')),\n  IsReseller INTEGER DEFAULT 0 CHECK "
        "(typeof(IsReseller) IN ('integer','null')),\n  Comment LONGTEXT COLLATE NOCASE,\n  RegTime VARCHAR(19),\n"
        "  Amount DECIMAL(10,2) NOT NULL\n)",
        out, error))
        << error;
    // Guards the uses of out[0] and out.back(): the table comes first, column comments are among
    // the statements, and the one naming the key's sequence is last.
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0], "CREATE TABLE \"orderdata\" (\n  \"keyid\" bigint PRIMARY KEY,\n  \"customername\" citext,\n"
                      "  \"price\" double precision,\n  \"isreseller\" bigint DEFAULT 0,\n  \"comment\" citext,\n"
                      "  \"regtime\" text,\n  \"amount\" double precision NOT NULL\n)");
    // The comment holds a prefix, the name as the DDL spelled it, a tab and the declared type.
    EXPECT_NE(std::find(out.begin(), out.end(), "COMMENT ON COLUMN \"orderdata\".\"comment\" IS 'brindo:Comment\tLONGTEXT'"),
              out.end());
    EXPECT_NE(out.back().find("brindo_number_key('\"orderdata_keyid_seq\"', 'keyid')"), std::string::npos) << out.back();

    std::string name, declared;
    // The reverse of the comment written above: the tab separates the name from the type, and the
    // length in parentheses stays with the type.
    EXPECT_TRUE(pg::ParseColumnComment("brindo:ZIPCode\tVARCHAR(20)", name, declared));
    EXPECT_EQ(name, "ZIPCode");
    EXPECT_EQ(declared, "VARCHAR(20)");
    // Without the prefix a comment is somebody's own text and must not be read as a column's
    // declaration.
    EXPECT_FALSE(pg::ParseColumnComment("written by someone", name, declared));
    EXPECT_FALSE(pg::TranslateCreateTable("CREATE TABLE", out, error));
}

// Long texts a restored file can hold: linear time, no deep recursion.
TEST(PgSql, TranslationReadsLongTextsQuickly)
{
    std::vector<std::string> out;
    std::string error;
    // The same 40000 spaces with no name after them must fail, and with a name after them must
    // still be recognised.
    EXPECT_FALSE(pg::TranslateCreateTable("CREATE TABLE" + std::string(40000, ' '), out, error));
    EXPECT_TRUE(pg::IsCreateTable("CREATE TABLE" + std::string(40000, ' ') + "t (a TEXT)"));
    // The long literal sits inside a typeof check, which is dropped whole. Column b shows that
    // reading went on correctly after it.
    ASSERT_TRUE(pg::TranslateCreateTable("CREATE TABLE t (a TEXT CHECK (typeof(a || '" + std::string(40000, 'x') +
                                             "') IN ('text')), b INTEGER)",
                                         out, error))
        << error;
    EXPECT_EQ(out[0], "CREATE TABLE \"t\" (\n  \"a\" text,\n  \"b\" bigint\n)");
    // A declaration of 20000 words, 100000 characters, stands between the column name and the NOT
    // NULL that has to be found behind it.
    std::string words;
    for (int i = 0; i < 20000; ++i)
        words += " word";
    // A steady clock, so that a change of the system time cannot alter the measured span.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pg::TranslateCreateTable("CREATE TABLE t (a" + words + " NOT NULL)", out, error)) << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // out still held the earlier translation, whose first statement has no NOT NULL, so this also
    // shows that the call fills the list anew.
    EXPECT_NE(out[0].find(" NOT NULL"), std::string::npos);
}

TEST(PgSql, NocaseAndNumberChecksLeftOutOutsideQuotesOnly)
{
    bool noCase = false;
    // The collation is found in any letter case and across a tab, and its removal leaves a single
    // space. The same words inside the default's quotes stay.
    EXPECT_EQ(pg::ServerConstraints("NOT NULL  collate\tNoCase DEFAULT 'collate nocase'", &noCase),
              "NOT NULL DEFAULT 'collate nocase'");
    EXPECT_TRUE(noCase);
    EXPECT_EQ(pg::ServerConstraints("DEFAULT 'COLLATE NOCASE' CHECK ( typeof( x ) in ('integer') ) UNIQUE", &noCase),
              "DEFAULT 'COLLATE NOCASE' UNIQUE");
    // The flag was true from the call before, so the function must also clear it.
    EXPECT_FALSE(noCase);
    // An ordinary check is a real constraint and is kept; the typeof form is the one left out.
    EXPECT_EQ(pg::ServerConstraints("CHECK (x > 0)", &noCase), "CHECK (x > 0)");

    std::string query;
    // Loose spacing, quotes round the name and a closing semicolon are accepted. The name reaches
    // the query in lower case and double quotes, matching how TranslateCreateTable names tables.
    EXPECT_TRUE(pg::TranslateTableInfo(" PRAGMA table_info( 'Customer' ) ; ", query));
    EXPECT_NE(query.find("to_regclass('\"customer\"')"), std::string::npos) << query;
    EXPECT_FALSE(pg::TranslateTableInfo("PRAGMA table_info()", query));
    // Text left over after the closing parenthesis makes the call fail instead of being ignored.
    EXPECT_FALSE(pg::TranslateTableInfo("PRAGMA table_info(a) x", query));
}

// SQLite sorts nulls before other values and PostgreSQL after them by default, so an index has to
// say NULLS FIRST to serve the same order. The key column is recognised in any letter case and
// skipped.
TEST(PgSql, SchemaIndexesPlaceNullsFirstOnEveryColumnButTheKey)
{
    // A statement is rewritten as a whole or not at all: with "a DESC, b" even the plain column b
    // stays untouched, and so does a list with no closing parenthesis.
    const std::pair<const char*, const char*> cases[] = {
        {"CREATE INDEX CustomerData_LastTime ON CustomerData(LastTime, KeyId, IsProvider)",
         "CREATE INDEX CustomerData_LastTime ON CustomerData(LastTime NULLS FIRST, KeyId, IsProvider NULLS FIRST)"},
        {"create unique index i on T ( \"Name\" , keyid );", "create unique index i on T ( \"Name\" NULLS FIRST , keyid );"},
        // What the schema never writes is left as it stands.
        {"CREATE INDEX i ON T(a DESC, b)", "CREATE INDEX i ON T(a DESC, b)"},
        {"CREATE INDEX i ON T(lower(a))", "CREATE INDEX i ON T(lower(a))"},
        {"CREATE TABLE T(a INTEGER)", "CREATE TABLE T(a INTEGER)"},
        {"create index i on T(a", "create index i on T(a"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(pg::IndexNullsFirst(in), out) << in;
}
