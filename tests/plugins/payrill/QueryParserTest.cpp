// The plug-in parameter text: pairs, percent-decoding and the quirks callers never meet.
#include "plugins/payrill/QueryParser.h"

#include <gtest/gtest.h>

// Runs parameter texts through the parser and compares the pair count it returns with the values
// found by name, and then with the path, query and text it leaves in its members. The first test
// gives each text a new parser, while the second reuses one, so each parse must also replace what
// the last one left.
TEST(QueryParser, SplitsPairsAndDecodesValues)
{
    struct Case
    {
        const char* text;
        int pairs;
        const char* name;
        const char* value; // of name; null: none
    };
    // A "%" without two hex digits after it is dropped and the rest kept, so "%4g1%41" gives
    // "4g1A". Of two equal names the first wins, even when its value is empty.
    const Case cases[] = {
        { "UserName=%D5%C5%C8%FD", 1, "UserName", "\xD5\xC5\xC8\xFD" },
        { "UserName=a+b%2Bc", 1, "UserName", "a b+c" },
        { "", 0, "UserName", nullptr },
        { "a&b=1", 2, "a&b", "1" },
        { "a&b=1", 2, "b", "1" },
        { "username=x", 1, "UserName", "x" },
        { "UserName=50%", 1, "UserName", "50" },
        { "UserName=%4g1%41", 1, "UserName", "4g1A" },
        { "UserName=ab%00cd", 1, "UserName", "ab" },
        { "UserName=&UserName=2", 2, "UserName", "" },
        { "x=1", 1, "UserName", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CQueryParser parser;
        EXPECT_EQ(parser.Parse(c.text), c.pairs);
        const char* value = parser.GetValue(c.name);
        if (c.value) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.value);
        } else {
            EXPECT_EQ(value, nullptr);
        }
    }
    std::string out = "old";
    EXPECT_EQ(UrlDecode(out, nullptr), nullptr);
}

TEST(QueryParser, SeparatesPathAndQuery)
{
    CQueryParser parser;
    EXPECT_EQ(parser.Parse("path?x=1&y=2"), 2);
    EXPECT_EQ(parser.m_strPath, "path");
    EXPECT_EQ(parser.m_strQuery, "x=1&y=2");
    EXPECT_STREQ(parser.GetValue("y"), "2");
    EXPECT_EQ(parser.Parse("?x=1"), 1);
    EXPECT_EQ(parser.m_strPath, "");
    // Without a "?" the whole text serves as both path and query.
    EXPECT_EQ(parser.Parse("x=1"), 1);
    EXPECT_EQ(parser.m_strPath, "x=1");
    EXPECT_EQ(parser.m_strQuery, "x=1");
    EXPECT_EQ(parser.m_strText, "x=1");
}
