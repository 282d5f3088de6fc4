/*
 * Pins down the exact results of the string, file and path helpers, of the percent encoder with
 * its GBK to UTF-8 conversion, and of the trace log. File checks work in a temporary folder. The
 * program-folder and trace tests redirect the process-wide program folder first and set it once
 * more at their end, so later tests do not inherit a folder that is gone.
 */
#include "shared/settings/TextHelpers.h"
#include "shared/settings/TraceLog.h"
#include "shared/settings/UrlEncoder.h"

#include "platform/sys/AppPath.h"
#include "platform/text/Gbk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

TEST(TextHelpers, SplitAndJoin)
{
    struct Case { const char* text; std::vector<std::string> parts; };
    // One separator at the end closes the last part without opening another: "a,b," gives two
    // parts, while "a,b,," gives three, the last one empty.
    const std::vector<Case> cases = {
        {"80,400,120", {"80", "400", "120"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,b,", {"a", "b"}},
        {"a,b,,", {"a", "b", ""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The leftover entry shows that the list is replaced, not appended to.
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(SplitString(c.text, ',', parts), static_cast<int>(c.parts.size())) << c.text;
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    std::string out;
    JoinStrings({"only"}, ';', out);
    EXPECT_EQ(out, "only");
    JoinStrings({"a", "", "b"}, ';', out);
    EXPECT_EQ(out, "a;;b");
    JoinStrings({}, ';', out);
    EXPECT_EQ(out, "");
}

TEST(TextHelpers, ReadTextFileAndLowerCase)
{
    TempDir dir;
    WriteFileBytes(dir.File("empty.txt"), "");
    // The explicit length keeps the zero byte and "cd" in the file; the text read back stops at
    // the zero.
    WriteFileBytes(dir.File("zero.txt"), std::string("ab\0cd", 5));
    std::string out = "keep";
    EXPECT_EQ(ReadTextFile(dir.File("missing.txt"), out), -1);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(ReadTextFile(dir.File("empty.txt"), out), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ReadTextFile(dir.File("zero.txt"), out), 1);
    EXPECT_EQ(out, "ab");

    std::string s = "HTTP://Www.Ex.COM/客户";
    EXPECT_EQ(ToLowerAscii(s), static_cast<int>(s.size()));
    EXPECT_EQ(s, "http://www.ex.com/客户");
}

TEST(TextHelpers, AppDirIsTheGbkFormOfTheProgramFolder)
{
    std::string dir;
    EXPECT_EQ(GetAppDir(dir), 1);
    EXPECT_EQ(dir.back(), '/');
    EXPECT_NE(sys::ProgramFile().find("test_shared_settings"), std::string::npos);

    TempDir tmp;
    std::string chinese = tmp.Path() + "\xE5\xAE\xA2\xE6\x88\xB7"; // 客户 in UTF-8
    sys::SetProgramDirForTesting(chinese);
    EXPECT_EQ(GetAppDir(), text::FromNativePath(tmp.Path()) + "客户/");
    sys::SetProgramDirForTesting("");
}

TEST(UrlEncoder, EncodeTable)
{
    struct Case { const char* in; const char* out; };
    // Only letters and digits pass unchanged here; even "-_.~" is escaped, and a blank becomes %20
    // rather than a plus sign.
    const Case cases[] = {
        {"a b", "a%20b"}, {"+", "%2B"}, {"-_.~", "%2D%5F%2E%7E"}, {"\n", "%0A"},
        {"\xBF\xCD", "%BF%CD"}, {"Ab9", "Ab9"}, {"", ""},
    };
    CUrlEncoder enc;
    for (const Case& c : cases)
        EXPECT_STREQ(enc.Encode(c.in), c.out) << c.in;
    EXPECT_EQ(enc.Encode(nullptr), nullptr);
    // Each letter encodes to itself, so 40000 would fit one to one; the result is cut at 32767
    // characters.
    std::string longText(40000, 'a');
    EXPECT_EQ(std::string(enc.Encode(longText.c_str())).size(), 32767u);
}

TEST(UrlEncoder, GbkToUtf8)
{
    CUrlEncoder enc;
    EXPECT_STREQ(enc.GbkToUtf8("plain", -1), "plain");
    EXPECT_STREQ(enc.GbkToUtf8("\xC4\xE3", -1), "\xE4\xBD\xA0");
    // The second argument counts bytes, so 2 takes the first of the two characters; -1 reads up to
    // the terminating zero.
    EXPECT_STREQ(enc.GbkToUtf8("\xC4\xE3\xC4\xE3", 2), "\xE4\xBD\xA0");
    EXPECT_EQ(enc.GbkToUtf8("", -1), nullptr);
    EXPECT_STREQ(enc.Result().c_str(), "\xE4\xBD\xA0"); // unchanged by the empty call
    // A lead byte standing last inside the length is not read past.
    const char buf[] = {'a', '\xC4', '\xE3'};
    EXPECT_STREQ(enc.GbkToUtf8(buf, 2), "a");
    // A character outside GBK keeps its four-byte form in the program's text (a rare name
    // typed into a mail subject): it arrives whole, and nothing after it is shifted.
    EXPECT_STREQ(enc.GbkToUtf8("A\x95\x32\x82\x36\xC4\xE3" "B", -1), "A\xF0\xA0\x80\x80\xE4\xBD\xA0" "B");
    // A broken character never swallows the ASCII byte after it.
    EXPECT_STREQ(enc.GbkToUtf8("\xC4<b>", -1), "\xEF\xBF\xBD<b>");
}

TEST(TraceLog, AppendsAcrossOpens)
{
    TempDir dir;
    sys::SetProgramDirForTesting(dir.Path());
    {
        CTraceLog log;
        EXPECT_EQ(log.Write("one\r\n"), 1);
        EXPECT_EQ(log.Write("two"), 1);
    }
    {
        CTraceLog log;
        EXPECT_EQ(log.Write("three"), 1);
        // Read while the second log is still open, so the text must have reached the file when
        // Write returns. Neither opening nor writing adds a line break or drops earlier text.
        EXPECT_EQ(ReadFileBytes(dir.File("trace.log")), "one\r\ntwothree");
    }
    CTraceLog bad;
    bad.SetPath(dir.File("no/such/dir/trace.log"));
    EXPECT_EQ(bad.Write("x"), 0);
    sys::SetProgramDirForTesting("");
}
