// Rows written in batches: on the server one COPY a batch, which must store each value as a
// bound parameter would; a refused batch is written again so each row gets its own outcome.

#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/db/Recordset.h"
#include "platform/text/Gbk.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

using dbtest::Engine;

namespace {

const char kScript[] = "create table T(KeyId INTEGER PRIMARY KEY, A TEXT, N INTEGER, P DOUBLE, B BLOB);";

db::Value Text(const std::string& gbk)
{
    db::Value v;
    v.cls = db::ClassText;
    EXPECT_TRUE(text::GbkToUtf8(gbk, v.bytes));
    return v;
}

db::Value Number(long long n)
{
    db::Value v;
    v.cls = db::ClassInteger;
    v.i = n;
    return v;
}

} // namespace

class BatchInsertTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        const std::string connect = dbtest::MakeEngineDatabase(GetParam(), m_dir, kScript);
        ASSERT_FALSE(connect.empty());
        m_conn = dbtest::OpenDatabase(connect);
        ASSERT_TRUE(m_conn->IsOpen());
    }
    // The first column of the query's rows, "(null)" for NULL.
    std::vector<std::string> Column(const std::string& sql)
    {
        std::vector<std::string> out;
        db::Recordset rs(m_conn);
        EXPECT_TRUE(rs.Open(sql)) << rs.LastError();
        for (; rs.IsOpen() && !rs.IsEOF(); rs.MoveNext()) {
            std::string v;
            bool isNull = false;
            EXPECT_TRUE(rs.GetText(0, v, isNull)) << rs.LastError();
            out.push_back(isNull ? "(null)" : v);
        }
        return out;
    }

    testsupport::TempDir m_dir;
    std::shared_ptr<db::Connection> m_conn;
};

INSTANTIATE_TEST_SUITE_P(Engines, BatchInsertTest, ::testing::Values(Engine::File, Engine::Server),
                         dbtest::EngineName);

TEST_P(BatchInsertTest, CopiedRowsHoldWhatBoundValuesWouldAndARefusedBatchLeavesNothing)
{
    db::Engine* engine = m_conn->GetEngine();
    if (!engine->CanCopyRows()) {
        EXPECT_EQ(GetParam(), Engine::File); // it writes row by row
        return;
    }
    // What would end or split a field of the stream, its own markers, a four-byte GB18030
    // character, empty text apart from NULL, a blob with bytes of all those kinds.
    const std::vector<std::string> texts = {"a\tb",  "C:\\dir\\", "第一行\r\n第二行", "\\N",
                                            "\\.",   "end\\",     "\x95\x32\x82\x36 客户", ""};
    const std::string blob("\x00\x01\\\t\n\xFF", 6);
    std::vector<std::vector<db::Value>> rows;
    for (size_t i = 0; i < texts.size(); ++i) {
        db::Value real, bytes;
        real.cls = db::ClassReal;
        real.d = 2.5 + static_cast<double>(i);
        bytes.cls = db::ClassBlob;
        bytes.bytes = blob;
        rows.push_back({Number(static_cast<long long>(i + 1)), Text(texts[i]), Number(9000000000LL), real, bytes});
    }
    rows.push_back({Number(100), db::Value(), db::Value(), db::Value(), db::Value()});
    const std::vector<std::string> columns = {"KeyId", "A", "N", "P", "B"};
    std::string error;
    ASSERT_TRUE(engine->CopyRows("T", columns, rows, error)) << error;

    std::vector<std::string> expected = texts;
    expected.push_back("(null)");
    EXPECT_EQ(Column("select A from T order by KeyId"), expected);
    EXPECT_EQ(Column("select N from T where KeyId = 3"), std::vector<std::string>{"9000000000"});
    EXPECT_EQ(Column("select P from T where KeyId = 3"), std::vector<std::string>{"4.5"});
    EXPECT_EQ(Column("select B from T where KeyId = 8"), std::vector<std::string>{blob});

    // A batch with one key already there stores none of its rows; the transaction goes on.
    ASSERT_TRUE(m_conn->BeginTrans());
    rows = {{Number(200), Text("新")}, {Number(1), Text("重复")}};
    EXPECT_FALSE(engine->CopyRows("T", {"KeyId", "A"}, rows, error));
    EXPECT_EQ(error.rfind("记录重复：同样的键值已经存在。", 0), 0u) << error;
    EXPECT_TRUE(m_conn->Execute("insert into T(KeyId, A) values (300, 'x')")) << m_conn->LastError();
    ASSERT_TRUE(m_conn->CommitTrans());
    EXPECT_EQ(Column("select KeyId from T where KeyId >= 100 order by KeyId"),
              (std::vector<std::string>{"100", "300"}));
}

TEST_P(BatchInsertTest, RowsTheEngineRefusesAreReportedEachInItsTurnAndTheRestStored)
{
    ASSERT_TRUE(m_conn->Execute("insert into T(KeyId, A) values (5, 'old')"));
    db::BatchInsert insert(m_conn);
    ASSERT_TRUE(insert.Prepare("insert into T(KeyId,A,N) values (?,?,?)", "T", {"KeyId", "A", "N"}))
        << insert.LastError();
    ASSERT_TRUE(m_conn->BeginTrans());
    // Row 7 takes a key stored before, row 23 the key of row 1 in the same batch.
    for (int i = 1; i <= 30; ++i) {
        insert.BindLong(1, i == 7 ? 5 : i == 23 ? 101 : 100 + i);
        ASSERT_TRUE(insert.BindText(2, "行" + std::to_string(i)));
        insert.BindLong(3, i);
        insert.Add(i);
    }
    insert.Flush();
    const std::vector<db::BatchInsert::Refusal> refused = insert.TakeRefusals();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].tag, 7);
    EXPECT_EQ(refused[1].tag, 23);
    for (const db::BatchInsert::Refusal& r : refused)
        EXPECT_EQ(r.error.rfind("记录重复：同样的键值已经存在。", 0), 0u) << r.error;
    EXPECT_TRUE(insert.TakeRefusals().empty());
    EXPECT_EQ(insert.Stored(), 28);
    ASSERT_TRUE(m_conn->CommitTrans());
    EXPECT_EQ(Column("select count(*) from T"), std::vector<std::string>{"29"});
    EXPECT_EQ(Column("select A from T where KeyId = 101"), std::vector<std::string>{"行1"});
}
