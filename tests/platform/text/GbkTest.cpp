#include "platform/text/Gbk.h"

#include <gtest/gtest.h>

using namespace text;

TEST(Gbk, LiteralsAreGbkBytes)
{
    EXPECT_EQ(std::string("你"), std::string("\xC4\xE3"));
}

TEST(Gbk, StrictRoundTripAndRefusals)
{
    std::string utf8;
    ASSERT_TRUE(GbkToUtf8("你好abc", utf8));
    EXPECT_EQ(utf8, "\xE4\xBD\xA0\xE5\xA5\xBD" "abc");
    std::string back;
    ASSERT_TRUE(Utf8ToGbk(utf8, back));
    EXPECT_EQ(back, "你好abc");

    // A lead byte at the end and a lead byte followed by a control byte do not decode.
    EXPECT_FALSE(GbkToUtf8("ab\xC4", utf8));
    EXPECT_FALSE(GbkToUtf8("\xC4\x0A", utf8));
}

TEST(Gbk, CharactersOutsideGbkKeepTheirFourByteForm)
{
    struct Case { const char* what; const char* utf8; const char* gb18030; };
    const Case cases[] = {
        {"emoji", "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},
        {"Korean", "\xED\x95\x9C", "\x83\x36\x84\x33"},
        {"n tilde", "\xC3\xB1", "\x81\x30\x8A\x39"},
        // Unicode tag characters: glibc's GBK encoder drops them without an error.
        {"tag character", "\xF3\xA0\x80\x81", "\xD3\x36\x95\x39"},
    };
    for (const Case& c : cases) {
        std::string gbk, back;
        ASSERT_TRUE(Utf8ToGbk(c.utf8, gbk)) << c.what;
        EXPECT_EQ(gbk, c.gb18030) << c.what;
        ASSERT_TRUE(GbkToUtf8(gbk, back)) << c.what;
        EXPECT_EQ(back, c.utf8) << c.what;
        QString q = QString::fromUtf8(c.utf8);
        EXPECT_EQ(FromQString(q), c.gb18030) << c.what;
        EXPECT_EQ(ToQString(std::string("x") + c.gb18030 + "y"), "x" + q + "y") << c.what;
    }
    // The Windows code page's euro sign (0x80) still reads as the euro sign.
    std::string utf8;
    ASSERT_TRUE(GbkToUtf8("1\x80", utf8));
    EXPECT_EQ(utf8, "1\xE2\x82\xAC");
    // A broken four-byte form never swallows the ASCII digits after its lead byte.
    EXPECT_FALSE(GbkToUtf8("\x81\x30z", utf8));
    EXPECT_EQ(ToUtf8Lenient("\x81\x30z"), "\xEF\xBF\xBD" "0z");
}

TEST(Gbk, LenientNeverSwallowsAsciiAfterBrokenLead)
{
    // 0xC4 followed by '\n' is broken: the line feed must survive as itself.
    EXPECT_EQ(ToUtf8Lenient("\xC4\nx"), "\xEF\xBF\xBD\nx");
    EXPECT_EQ(ToQString("a\xC4"), QString::fromUtf8("a\xEF\xBF\xBD"));
    EXPECT_EQ(FromQString(QString::fromUtf8("\xE4\xBD\xA0\xF0\x9F\x98\x80!")), "你\x94\x39\xFC\x36!");
    EXPECT_EQ(FromQString(QString(QChar(0xD800)) + "a"), "?a"); // a lone surrogate has no form
}

TEST(Gbk, NativePathSwapsSeparatorsAfterDecoding)
{
    // 0x5C is the trail byte of GBK 0x955C; it must not become a slash.
    std::string gbk = "data\\\x95\x5C.ini";
    std::string utf8;
    ASSERT_TRUE(GbkToUtf8("\x95\x5C", utf8));
    EXPECT_EQ(NativePath(gbk), "data/" + utf8 + ".ini");
    EXPECT_EQ(FromNativePath(NativePath("客户/a.ini")), "客户/a.ini");
    // A file name with a character outside GBK keeps it both ways.
    EXPECT_EQ(NativePath("data\\\x94\x39\xFC\x36.csv"), "data/\xF0\x9F\x98\x80.csv");
    EXPECT_EQ(FromNativePath("\xF0\x9F\x98\x80.csv"), "\x94\x39\xFC\x36.csv");
}

TEST(Gbk, CompareNoCaseFoldsAsciiOnly)
{
    struct Case { const char* a; const char* b; bool equal; };
    const Case cases[] = {
        {"Connect", "CONNECT", true},
        {"Brindo", "brindo", true},
        {"abc", "abd", false},
        {"ab", "abc", false},
        // 0xC1 0x41 and 0xC1 0x61 are different characters whose trail bytes are 'A' and 'a'.
        {"\xC1\x41", "\xC1\x61", false},
        {"客户A", "客户a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // Lower case by character: the trail byte 'A' of 0xC1 0x41 stays as it is.
    EXPECT_EQ(LowerAscii("IsProvider\xC1\x41Z"), "isprovider\xC1\x41z");
}

// A cut at a byte limit ends between characters, wherever the limit falls: inside a run of
// ASCII, on a two-byte character (also one whose second byte is '\' or an ASCII letter) or
// a four-byte one, and after a long ASCII run read eight bytes at a time.
TEST(Gbk, WholeCharsPrefixNeverSplitsACharacter)
{
    const std::string four = text::FromUtf8Lenient("\xF0\xA0\x80\x80"); // outside GBK: four bytes
    ASSERT_EQ(four.size(), 4u);
    const std::string longAscii(21, 'a');
    struct Case
    {
        std::string text;
        size_t limit;
        size_t expected;
    };
    const Case cases[] = {
        { "abc", 5, 3 },
        { "abcdef", 4, 4 },
        { "ab乗", 3, 2 },
        { "ab乗", 4, 4 },
        { "乗俓x", 3, 2 },
        { "乗俓x", 5, 5 },
        { "a" + four + "b", 4, 1 },
        { "a" + four + "b", 5, 5 },
        { longAscii + "名字", 22, 21 },
        { longAscii + "名字", 23, 23 },
        { "名" + longAscii, 17, 17 },
        { "", 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::WholeCharsPrefix(c.text, c.limit), c.expected) << text::ToUtf8Lenient(c.text) << " at " << c.limit;
}

// A Chinese character at any place of a short text, or none, converts both ways: the check
// that lets ASCII through unconverted reads texts in words and must see every byte.
TEST(Gbk, ACharacterAnywhereInAShortTextIsConverted)
{
    for (size_t length = 0; length <= 20; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            const std::string gbk = std::string(at, 'a') + (at < length ? "名" : "") + std::string(length - at, 'b');
            const std::string utf8 = std::string(at, 'a') + (at < length ? "\xE5\x90\x8D" : "") + std::string(length - at, 'b');
            std::string converted;
            ASSERT_TRUE(Utf8ToGbk(utf8, converted));
            EXPECT_EQ(converted, gbk) << length << " " << at;
            EXPECT_EQ(ToQString(gbk), QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))) << length << " " << at;
        }
    }
}
