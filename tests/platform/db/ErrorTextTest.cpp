/*
 * Checks the wording of database failures from two sides: how an engine's code and text become a
 * message, and how such a message is read back. The first test provokes real SQLite failures
 * through a Connection and looks at LastError; the later ones mostly hand codes and texts straight
 * to DescribeEngineError and DescribeServerError. Their output then goes into ReadEngineFailure
 * and IsServerUnreachable, so the layout, Chinese reason first and engine words after, is a
 * contract between the functions that write a message and those that parse it.
 */
#include "platform/db/ErrorText.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>

using testsupport::TempDir;

namespace {

const char kScript[] = "create table T (KeyId INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
                       "insert into T values (1, 'one');";

// Each common failure, brought about on a real database file: the user reads what
// happened in Chinese first, and the engine's own words follow.
TEST(EngineErrorText, CommonConditionsAreDescribedBeforeTheEngineText)
{
    struct Case
    {
        const char* name;
        // Brings the opened database into the failing state; null where the statement fails by
        // itself.
        std::function<void(const std::string& file, db::Connection& c)> arrange;
        std::string sql;
        const char* described;
        const char* engine;
    };
    // A second connection, opened by the "locked" case and captured there by reference. It lives
    // outside the table because its transaction has to last until the statement under test has
    // run.
    sqlite3* holder = nullptr;
    const Case cases[] = {
        { "locked",
          [&](const std::string& file, db::Connection& c) {
              // Another desk is writing; this one does not wait for it.
              ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
              // The transaction is neither committed nor rolled back here, so the lock holds until
              // holder is closed.
              ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
              c.SetBusyTimeout(0);
          },
          "insert into T values (2, 'two')", "已锁定", "database is locked" },
        { "read-only", [](const std::string&, db::Connection& c) { ASSERT_TRUE(c.Execute("PRAGMA query_only=1")); },
          "insert into T values (2, 'two')", "只读", "attempt to write a readonly database" },
        { "disk full",
          [](const std::string&, db::Connection& c) {
              // Two pages are what the file already uses: one for the schema, one for T. The
              // insert turns 20000 random bytes into 40000 hex characters, about ten pages of 4096
              // bytes, so it cannot fit.
              ASSERT_TRUE(c.Execute("PRAGMA max_page_count=2"));
          },
          "insert into T values (2, hex(randomblob(20000)))", "磁盘已满", "database or disk is full" },
        { "duplicate key", nullptr, "insert into T values (1, 'again')", "记录重复", "UNIQUE constraint failed" },
        { "missing value", nullptr, "insert into T values (3, null)", "不能为空", "NOT NULL constraint failed" },
        { "damaged file",
          [](const std::string& file, db::Connection&) {
              // The table's page (the second of the file) overwritten by rubbish.
              std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
              // Offset 4096 is the second page with pages of 4096 bytes. The schema page before it
              // stays whole, so the statement still compiles and fails when it reads T.
              f.seekp(4096);
              f << std::string(4096, '\x5A');
          },
          "select * from T where Name='x'", "已损坏", "malformed" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new database per case keeps a page limit or damage from reaching the next one. Being
        // declared before c, dir is destroyed after it.
        TempDir dir;
        std::string connect = dbtest::MakeDatabase(dir, kScript);
        db::Connection c;
        ASSERT_TRUE(c.Open(connect)) << c.LastError();
        if (k.arrange)
            k.arrange(dir.File("brindo.mdb"), c);
        EXPECT_FALSE(c.Execute(k.sql));
        const std::string& error = c.LastError();
        size_t described = error.find(k.described);
        size_t engine = error.find(k.engine);
        // Both searches are checked before the order, because npos is the largest size_t: a
        // missing engine text would pass the less-than below.
        EXPECT_NE(described, std::string::npos) << error;
        EXPECT_NE(engine, std::string::npos) << error;
        EXPECT_LT(described, engine) << error;
        // Closing ends the lock, and the null keeps later cases from closing the same handle
        // twice.
        if (holder) {
            sqlite3_close(holder);
            holder = nullptr;
        }
    }
}

// A condition without a Chinese description passes through unchanged. Whole strings are compared,
// so any added prefix or bracket would fail.
TEST(EngineErrorText, OtherFailuresKeepTheEngineTextAlone)
{
    TempDir dir;
    auto c = dbtest::OpenDatabase(dbtest::MakeDatabase(dir, kScript));
    db::Recordset rs(c);
    EXPECT_FALSE(rs.Open("select Missing from T"));
    EXPECT_EQ(rs.LastError(), "no such column: Missing");
    EXPECT_EQ(db::DescribeEngineError(SQLITE_ERROR, "near \"x\": syntax error"), "near \"x\": syntax error");
}

// The server's conditions read as the embedded engine's; its own words follow.
TEST(EngineErrorText, ServerConditionsReadAsTheEmbeddedEnginesDo)
{
    // Each SQLSTATE stands beside the SQLite code whose description it must share. Both calls get
    // the same engine text, so a difference can come only from the description.
    const std::pair<const char*, int> same[] = {
        {"23505", SQLITE_CONSTRAINT_UNIQUE}, {"23502", SQLITE_CONSTRAINT_NOTNULL}, {"23514", SQLITE_CONSTRAINT_CHECK},
        {"23503", SQLITE_CONSTRAINT_FOREIGNKEY}, {"55P03", SQLITE_BUSY}, {"40P01", SQLITE_BUSY},
        {"25006", SQLITE_READONLY}, {"53100", SQLITE_FULL}, {"42501", SQLITE_PERM},
    };
    for (const auto& [state, code] : same)
        EXPECT_EQ(db::DescribeServerError(state, "words"), db::DescribeEngineError(code, "words")) << state;
    EXPECT_NE(db::DescribeServerError("08006", "server closed the connection").find("连接已中断"), std::string::npos);
    EXPECT_NE(db::DescribeServerError("22P02", "invalid input syntax").find("类型不匹配"), std::string::npos);
    // A syntax error has no description on the server side either, so its text comes back as it
    // was.
    EXPECT_EQ(db::DescribeServerError("42601", "syntax error at or near \"x\""), "syntax error at or near \"x\"");
    EXPECT_EQ(db::DescribeServerError("", "plain"), "plain");
}

// A failure text taken apart again: the Chinese words apart from the engine's, and the
// column it names, wherever the layer or the engine named it.
TEST(EngineErrorText, FailuresAreReadBackIntoReasonAndColumn)
{
    struct Case
    {
        std::string error;
        const char* reason;
        // The first column named: "T.A, T.B" gives A, without its table.
        const char* column;
        // Where the name starts within the reason, or npos when the reason does not contain it. A
        // Chinese character or full-width colon counts two: two characters and a space give 2+2+1
        // = 5, nine and a space give 18+1 = 19.
        size_t columnAt;
    } cases[] = {
        { db::DescribeEngineError(SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed: T.Name"), "必填的字段不能为空。", "Name",
          std::string::npos },
        { db::DescribeServerError("23502", "null value in column \"name\" of relation \"t\" violates not-null constraint"),
          "必填的字段不能为空。", "name", std::string::npos },
        { db::DescribeEngineError(SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: T.A, T.B"), "记录重复：同样的键值已经存在。", "A",
          std::string::npos },
        { "字段 Name 最多 5 个字符，现有 6 个。", "字段 Name 最多 5 个字符，现有 6 个。", "Name", 5 },
        { "类型不匹配：数值列 N 只能存入数字。", "类型不匹配：数值列 N 只能存入数字。", "N", 19 },
        // Parentheses inside the Chinese words stay with them.
        { "不接受加密连接 (TLS)，没有连接。 (server does not support SSL)", "不接受加密连接 (TLS)，没有连接。", "", std::string::npos },
        // The engine's words quoting a Chinese value, or in the server's own language.
        { db::DescribeServerError("22P02", "invalid input syntax for type integer: \"张三\""),
          "类型不匹配：数值列只能存入数字。", "", std::string::npos },
        { db::DescribeServerError("23505", "重复键违反唯一约束"), "记录重复：同样的键值已经存在。", "", std::string::npos },
        { "no such column: Missing", "", "", std::string::npos },
        { "", "", "", std::string::npos },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        db::EngineFailure f = db::ReadEngineFailure(c.error);
        EXPECT_EQ(f.reason, c.reason);
        EXPECT_EQ(f.column, c.column);
        EXPECT_EQ(f.columnAt, c.columnAt);
    }
    // The check has the message text alone to go by, so it depends on the words
    // DescribeServerError chose for that state.
    EXPECT_TRUE(db::IsServerUnreachable(db::DescribeServerError("08006", "server closed the connection")));
    EXPECT_FALSE(db::IsServerUnreachable(db::DescribeServerError("23505", "duplicate key")));
}

} // namespace
