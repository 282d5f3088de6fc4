#include "shared/settings/TagScanner.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The n-th tag of the text (0 from Reset, then Next).
const char* NthTag(CTagScanner& s, int n)
{
    const char* tag = s.Reset();
    for (int i = 0; i < n && tag; ++i)
        tag = s.Next();
    return tag;
}

std::string Or(const char* text, const char* none = "<null>")
{
    return text ? text : none;
}

} // namespace

TEST(TagScanner, WalksTagsInOrder)
{
    CTagScanner s;
    s.m_strText = "x<a>b<c/>";
    EXPECT_EQ(s.Next(), s.m_strText.c_str() + 1); // a fresh scanner's Next gives the first tag
    const char* first = s.Reset();
    EXPECT_EQ(first, s.m_strText.c_str() + 1);
    EXPECT_EQ(s.m_nPos, 2);
    EXPECT_EQ(Or(s.GetTagName(s.Next())), "c/"); // a one-letter name keeps its slash
    EXPECT_EQ(s.Next(), nullptr);

    CTagScanner empty;
    EXPECT_EQ(empty.Reset(), nullptr);
    EXPECT_EQ(empty.Next(), nullptr);
    empty.m_strText = "no tags";
    EXPECT_EQ(empty.Reset(), nullptr);
    EXPECT_EQ(empty.m_nPos, 0);
}

TEST(TagScanner, TagNames)
{
    struct Case { std::string text; std::string name; };
    const Case cases[] = {
        {"<TD class=x>", "td"},
        {"</Font>", "/font"},
        {"<br/>", "br"},
        {"<b/>", "b/"},
        {"<td\nx>", "td"},
        {"<td\rx>", "td\rx"},
        {"<" + std::string(40, 'q') + ">", std::string(31, 'q')},
        {"<>", ""},
        {"<中文>", "中文"},
    };
    for (const Case& c : cases) {
        CTagScanner s;
        s.m_strText = c.text;
        EXPECT_EQ(Or(s.GetTagName(s.Reset())), c.name) << c.text;
    }
    CTagScanner s;
    EXPECT_EQ(s.GetTagName(nullptr), nullptr);
    EXPECT_EQ(s.GetTagName(""), nullptr);
}

TEST(TagScanner, InnerTexts)
{
    struct Case { std::string text; int tag; std::string inner; };
    const Case cases[] = {
        {"<td>卡号归属地</td>", 0, "卡号归属地"},
        {"<TD>x</td >", 0, "x"},
        {"<a>1<a>2</a>3</a>", 0, "1<a>2"},  // the first end tag closes
        {"<a/>text</a>", 0, "<null>"},      // written empty
        {"<a>never closed", 0, "<null>"},
        {"<ab>x</a></ab>", 0, "x</a>"},     // </a> is not the end of ab
        {"<p>" + std::string(2000, 'z') + "</p>", 0, std::string(1023, 'z')},
        // The cut keeps whole characters: a double-byte one or a four-byte one that would
        // cross it is left out rather than halved.
        {"<p>" + std::string(1022, 'z') + "中文</p>", 0, std::string(1022, 'z')},
        {"<p>" + std::string(1020, 'z') + "\x95\x32\x82\x36</p>", 0, std::string(1020, 'z')},
        {"<p>" + std::string(1021, 'z') + "中文</p>", 0, std::string(1021, 'z') + "中"},
        {"<td>a</td><td>b</td>", 2, "b"},
    };
    for (const Case& c : cases) {
        CTagScanner s;
        s.m_strText = c.text;
        EXPECT_EQ(Or(s.GetInnerText(NthTag(s, c.tag))), c.inner) << c.text;
    }
}

TEST(TagScanner, AttributesAndValues)
{
    struct Case { std::string text; const char* name; std::string value; };
    const Case cases[] = {
        {"<font size=3>", "size", "3"},
        {"<font SIZE=\"a b\">", "size", "a b"},
        {"<font size='x'>", "Size", "x"},
        {"<font size = 3>", "size", "<null>"},   // blank after "="
        {"<font size =3>", "size", "3"},         // one blank before "="
        {"<font size x=3>", "size", "<null>"},   // a blank not followed by "="
        {"<font fontsize=9>", "size", "<null>"}, // only a suffix of the name
        {"<font\tsize=4>", "size", "4"},
        {"<font size=\"\">", "size", ""},
        {"<font size=\"open>", "size", "<null>"},
        {"<font>", "size", "<null>"},
        {"<font size=3", "size", "<null>"},      // no ">"
        {"<i a=1><b size=2>", "size", "<null>"}, // the search ends at the tag's ">"
        {"<font size=\"" + std::string(1500, 'v') + "\">", "size", std::string(1022, 'v')},
        {"<font size=" + std::string(1500, 'v') + ">", "size", std::string(1023, 'v')},
        {"<font size=\"" + std::string(1021, 'v') + "中文\">", "size", std::string(1021, 'v')},
        {"<font size=" + std::string(1022, 'v') + "乗俓>", "size", std::string(1022, 'v')},
    };
    for (const Case& c : cases) {
        CTagScanner s;
        s.m_strText = c.text;
        EXPECT_EQ(Or(s.GetAttribute(s.Reset(), c.name)), c.value) << c.text;
    }
    CTagScanner s;
    s.m_strText = "v";
    EXPECT_EQ(s.ParseValue(s.m_strText.c_str()), nullptr); // the text ends inside the value
    EXPECT_EQ(s.ParseValue(" x"), nullptr);
}

TEST(TagScanner, SelectOptions)
{
    CFormTagScanner s;
    s.m_strText = "<select name=s><option value=1>one</option><option>two</option><OPTION></OPTION>"
                  "<option value=\"\">three</option><optgroup>no</optgroup></select>";
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(s.GetOptions(s.Reset(), list), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"1", "two", "three"}));

    s.m_strText = "<select/>";
    EXPECT_EQ(s.GetOptions(s.Reset(), list), 0);
    EXPECT_TRUE(list.empty());
}

// Texts from outside are read in linear time: cells that never close, tags that reach the
// text's only ">" at its end, a quoted value that never closes. Each tag asked what the form
// dialog asks takes half a mebibyte in well under two seconds of processor time (a quadratic
// reading takes tens of seconds), with the same answers as before.
TEST(TagScanner, CraftedTextsAreReadInLinearTime)
{
    const std::string texts[] = {
        [] { std::string t; for (int i = 0; i < 128 * 1024; ++i) t += "<td>"; return t + "</td>"; }(),
        [] { std::string t; for (int i = 0; i < 40 * 1024; ++i) t += "<p\tname=x"; return t + ">"; }(),
        [] { std::string t; for (int i = 0; i < 100 * 1024; ++i) t += "<a"; return t + " name=\"" + std::string(300000, 'v') + ">"; }(),
    };
    for (const std::string& text : texts) {
        CTagScanner s;
        s.m_strText = text;
        const auto start = testsupport::ThreadCpuTime();
        int tags = 0;
        std::string last;
        for (const char* tag = s.Reset(); tag; tag = s.Next(), ++tags) {
            s.GetTagName(tag);
            last = Or(s.GetAttribute(tag, "name")) + "|" + Or(s.GetAttribute(tag, "fixed")) + "|" +
                   Or(s.GetInnerText(tag)).substr(0, 8);
        }
        EXPECT_LT(testsupport::ThreadCpuTime() - start, testsupport::TimeLimit(std::chrono::milliseconds(2000))) << tags;
        EXPECT_GT(tags, 40000);
        EXPECT_FALSE(last.empty());
    }
    // Answers that the remembered searches must not change: two tags before one ">", and a
    // second text of the same length in a new scan.
    CTagScanner s;
    s.m_strText = "<a <b name=1>x</b></a>";
    const char* a = s.Reset();
    const char* b = s.Next();
    EXPECT_EQ(Or(s.GetAttribute(b, "name")), "1");
    EXPECT_EQ(Or(s.GetAttribute(a, "name")), "1");
    EXPECT_EQ(Or(s.GetInnerText(a)), "x</b>");
    EXPECT_EQ(Or(s.GetInnerText(b)), "x");
    s.m_strText = "<a <c name=2>y</c></a>";
    EXPECT_EQ(Or(s.GetInnerText(s.Reset())), "y</c>");
    EXPECT_EQ(Or(s.GetAttribute(s.Next(), "name")), "2");
}
