#include "shared/db/CsvReader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::vector<std::string>> ReadAll(const std::string& content)
{
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir.File("in.csv"), content);
    CCsvReader reader;
    EXPECT_NE(reader.Open(dir.File("in.csv")), 0);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    while (reader.ReadRecord(fields) > 0)
        records.push_back(fields);
    return records;
}

using Records = std::vector<std::vector<std::string>>;

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

} // namespace

TEST(CsvReader, TableOfCases)
{
    struct Case
    {
        const char* name;
        std::string content;
        Records expected;
    } cases[] = {
        {"trailing separator", "a,b,\r\n", {{"a", "b", ""}}},
        {"empty line", "\r\n", {{""}}},
        {"empty quoted field", "\"\",x\r\n", {{"", "x"}}},
        {"quoted separator", "\"a,b\",c\r\n", {{"a,b", "c"}}},
        {"two lines", "\"line1\r\nline2\",z\r\nnext\r\n", {{"line1\r\nline2", "z"}, {"next"}}},
        {"quote inside unquoted", "ab\"c,d\r\n", {{"ab\"c", "d"}}},
        {"closing quote not before separator", "\"a\"b,c\r\nd\",e\r\n", {{"a\"b,c\r\nd", "e"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",\"\"\"\"\r\n", {{"say \"hi\"", "\""}}},
        {"doubled quote last", "\"a\"\"\"\r\n", {{"a\""}}},
        {"empty line between records", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
        {"lf only and no final newline", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"gbk text", "客户,\"上海,浦东\"\r\n", {{"客户", "上海,浦东"}}},
        // Handed out as read (the importers refuse it, see below), never as a whole record
        // without its last field; an open first field still makes a record.
        {"file ends inside quotes", "a,\"open\r\nstill", {{"a", "open\r\nstill"}}},
        {"open first field", "\"open\r\n", {{"open"}}},
        // "CSV UTF-8" from a spreadsheet: the byte-order mark says UTF-8; it is not part of
        // the first heading, and quoted fields spanning lines convert whole.
        {"utf-8 with byte-order mark", Utf8(u8"\uFEFF客户名称,\"上海,\r\n浦东\"\r\n手机号码,2\r\n"),
         {{"客户名称", "上海,\r\n浦东"}, {"手机号码", "2"}}},
        // Without the mark the bytes are taken as GBK, unchanged, even when they would also
        // be valid UTF-8.
        {"utf-8 without mark stays gbk", Utf8(u8"中文"), {{Utf8(u8"中文")}}},
        {"mark alone", Utf8(u8"\uFEFF"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.content), c.expected) << c.name;
}

TEST(CsvReader, TellsItsBytePosition)
{
    testsupport::TempDir dir;
    const std::string content = "h1,h2\r\n\"x\r\ny\",1\r\nlast";
    testsupport::WriteFileBytes(dir.File("in.csv"), content);
    CCsvReader reader;
    EXPECT_EQ(reader.Open(dir.File("missing.csv")), 0);
    ASSERT_NE(reader.Open(dir.File("in.csv")), 0);
    EXPECT_EQ(reader.GetLength(), static_cast<long long>(content.size()));
    EXPECT_EQ(reader.GetPosition(), 0);
    std::vector<std::string> fields;
    EXPECT_EQ(reader.ReadRecord(fields), 2);
    EXPECT_EQ(reader.GetPosition(), 7);
    EXPECT_EQ(reader.ReadRecord(fields), 2);
    EXPECT_EQ(reader.GetPosition(), 17);
    EXPECT_EQ(reader.ReadRecord(fields), 1);
    EXPECT_EQ(reader.GetPosition(), static_cast<long long>(content.size()));
    EXPECT_EQ(reader.ReadRecord(fields), 0);
}

TEST(CsvReader, AQuoteLeftOpenToTheEndMarksItsRecordWithItsLineAndTheLinesItTook)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::vector<std::string> refusals; // one per record; empty for none
    } cases[] = {
        {"closing quote missing", "h1,h2\r\nA,1\r\nB,\"5552\r\nC,3\r\nD,4\r\nE,5\r\n",
         {"", "", "第 3 行开始的引号没有结束，其后的 3 行没有导入。"}},
        // The line counted is the opening quote's, after a field that spanned lines properly.
        {"opened after a proper multi-line field", "\"x\r\ny\",\"open\nC\nD",
         {"第 2 行开始的引号没有结束，其后的 2 行没有导入。"}},
        {"on the last line", "A\r\n\"B", {"", "第 2 行开始的引号没有结束，其后的 0 行没有导入。"}},
        {"closed at the end of the file", "A\r\n\"B\"", {"", ""}},
        {"closed lines later", "\"a\r\nb\r\nc\",d\r\ne\r\n", {"", ""}},
        {"quote inside an unquoted field", "a\"b\r\nc\r\n", {"", ""}},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        testsupport::WriteFileBytes(dir.File("in.csv"), c.content);
        CCsvReader reader;
        ASSERT_NE(reader.Open(dir.File("in.csv")), 0);
        std::vector<std::string> fields, refusals;
        while (reader.ReadRecord(fields) > 0) {
            refusals.push_back(reader.Refusal());
            EXPECT_EQ(reader.EndedInOpenQuote(), !refusals.back().empty()) << c.name;
        }
        EXPECT_EQ(refusals, c.refusals) << c.name;
        EXPECT_FALSE(reader.EndedInOpenQuote()) << c.name;
    }
}
