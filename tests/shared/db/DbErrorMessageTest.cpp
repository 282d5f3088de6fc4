// What a failed statement tells the user, brought about on the engine under test: the
// reason in Chinese with the field's caption, never the statement or the engine's words,
// which go to trace.log instead.

#include "shared/db/DbErrorMessage.h"

#include "shared/db/FieldDefList.h"
#include "tests/support/DatabaseTest.h"

#include <algorithm>

namespace {

bool HasLatinLetters(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

} // namespace

// Adds captions for the columns of the table Refusing, which the first test hands to
// DbErrorMessage.
class DbErrorMessageTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_captions.Add("KeyId", "编号", 3);
        m_captions.Add("Name", "名称", 200);
        m_captions.Add("N", "数量", 3);
    }

    CFieldDefList m_captions;
};

TEST_F(DbErrorMessageTest, RefusalsNameTheFieldByItsCaptionAndTraceTheStatement)
{
    // Each constraint brings about one kind of refusal. The typeof check is there for an engine
    // that, like SQLite, would otherwise store text in an integer column.
    Exec("create table Refusing(KeyId INTEGER PRIMARY KEY, Name VARCHAR(5) NOT NULL, "
         "N INTEGER CHECK (typeof(N) IN ('integer','null')))");
    // This row holds key 1, which the second case tries to insert again.
    Exec("insert into Refusing(KeyId, Name) values (1, 'one')");
    struct Case
    {
        const char* sql;
        const char* message; // exactly, or where the engines differ, what it holds
        bool exact;
    } cases[] = {
        { "insert into Refusing(KeyId, Name) values (2, null)", "字段 名称：必填的字段不能为空。", true },
        { "insert into Refusing(KeyId, Name) values (1, 'again')", "记录重复：同样的键值已经存在。", false },
        { "insert into Refusing(KeyId, Name, N) values (4, 'x', 'abc')", "类型不匹配：数值列", false },
        { "select Missing from Refusing", "数据库未能完成这项操作（详细情况已记入 trace.log）。", true },
        { nullptr, "字段 名称 最多 5 个字符，现有 6 个。", true }, // a record set's new row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The case without a statement opens an empty result: the condition 1=0 gives the columns
        // but no rows, so the new row is the only one.
        std::string sql = c.sql ? c.sql : "select * from Refusing where 1=0", engine;
        if (c.sql) {
            ASSERT_EQ(m_db.Execute(sql), 0);
            engine = m_db.m_strError;
        } else {
            CDbRecordset rs(&m_db);
            ASSERT_EQ(rs.Open(sql), 1) << rs.m_strError;
            ASSERT_EQ(rs.AddNew(), 1);
            // The name has six characters for a column of five. Either the setter or Update may
            // refuse it; when the setter does, Update is not called and m_strError still holds the
            // setter's reason.
            ASSERT_FALSE(rs.SetFieldString("Name", "六个字的名字") && rs.Update());
            engine = rs.m_strError;
        }
        const std::string message = DbErrorMessage(engine, sql, &m_captions);
        if (c.exact)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The file name trace.log is the only Latin text allowed. In a message without it, find
        // returns npos and substr keeps the whole message, so all of it is checked.
        EXPECT_FALSE(HasLatinLetters(message.substr(0, message.find("trace.log")))) << message;
        const std::string trace = Trace();
        // The trace must hold the statement on one line and the engine's own text right after it,
        // since the user's message has neither.
        EXPECT_NE(trace.find(sql + "\r\n" + engine + "\r\n"), std::string::npos) << trace;
    }
    // A field the caller has no caption for keeps the table's name.
    ASSERT_EQ(m_db.Execute("insert into Refusing(KeyId, Name) values (3, null)"), 0);
    // No captions are passed here. The text is lowered first so that the case in which an engine
    // reports the column name does not matter.
    EXPECT_EQ(text::LowerAscii(DbErrorMessage(m_db.m_strError, "insert")), "字段 name：必填的字段不能为空。");
}

TEST_F(DbErrorMessageTest, AStoppedServerCannotBeReached)
{
    if (!OnServer())
        GTEST_SKIP() << "a database file has no server to stop";
    PgServer* server = PgServer::Shared();
    std::string error;
    ASSERT_TRUE(server->Stop(error)) << error;
    CDbRecordset rs(&m_db);
    const int opened = rs.Open("select * from UserData");
    // The server is shared with other tests, so it is started again before the result is checked;
    // a fatal assertion placed earlier would leave it stopped for them.
    ASSERT_TRUE(server->StartAgain(error)) << error;
    ASSERT_EQ(opened, 0);
    EXPECT_EQ(DbErrorMessage(rs.m_strError, "select * from UserData"), "无法连接数据库服务器，请检查网络，并确认数据库服务器已经启动。");
    EXPECT_NE(Trace().find("select * from UserData\r\n" + rs.m_strError), std::string::npos) << Trace();
}
