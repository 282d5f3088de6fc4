/*
 * Checks how CUpdateInfoReader finds elements and attributes in an update description.
 * GetElementText looks up a name or a path, while FindElement moves a scan position forward
 * through the text, so which call comes first decides what is found. SetText supplies the text,
 * and Reset takes the scan back to its start.
 */
#include "updater/UpdateInfoReader.h"

#include <gtest/gtest.h>

namespace {

// Gives a missing element a text of its own, so it can be told from an empty one, and avoids
// building a std::string from a null pointer.
std::string Text(const char* p)
{
    return p ? std::string(p) : std::string("(null)");
}

} // namespace

TEST(UpdateInfoReaderTest, ReadsTheDescriptionsElements)
{
    struct Case
    {
        const char* label;
        const char* xml;
        const char* path;
        const char* expected; // "(null)" when not found
    };
    const char* full = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
                       "<update>\r\n"
                       " <Version>2.1</Version>\r\n"
                       " <feature>新的客户查询\r\n更快的列表</feature>\r\n"
                       " <location>http://127.0.0.1/pkg/</location>\r\n"
                       " <file name=\"brindo-2.1.zip\" />\r\n"
                       " <PUBLISHDATE>2026-12-01</PUBLISHDATE>\r\n"
                       "</update>\r\n";
    // The root may be named in a path or left out: "version" and "update/version" both give 2.1. A
    // path with an unknown step gives null and does not fall back to its last name.
    const Case cases[] = {
        {"version, name in any case", full, "version", "2.1"},
        {"feature kept unchanged", full, "feature", "新的客户查询\r\n更快的列表"},
        {"location", full, "location", "http://127.0.0.1/pkg/"},
        {"publish date", full, "publishdate", "2026-12-01"},
        {"path through the root", full, "update/version", "2.1"},
        {"path through a missing element", full, "nothing/version", "(null)"},
        {"missing element", full, "product", "(null)"},
        {"empty path", full, "", "(null)"},
        {"first tag is never an element", "<version>2.1</version><feature>x</feature>", "version", "(null)"},
        {"elements after the first tag", "<version>2.1</version><feature>x</feature>", "feature", "x"},
        {"first of two versions wins", "<u><version>1</version><version>2</version></u>", "version", "1"},
        {"empty element", "<u><version></version></u>", "version", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CUpdateInfoReader reader;
        reader.SetText(c.xml);
        EXPECT_EQ(c.expected, Text(reader.GetElementText(c.path)));
    }
}

TEST(UpdateInfoReaderTest, FileElementIsSearchedFromTheScanPosition)
{
    CUpdateInfoReader reader;
    // The attributes are quoted in different ways or not at all, and the second file element sits
    // inside another element; both must be found.
    reader.SetText("<u><location>http://h/</location><file name='a.zip'/><b><file name=b.zip></b></u>");
    ASSERT_EQ("http://h/", Text(reader.GetElementText("location")));
    const char* file = reader.FindElement("FILE");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("a.zip", Text(reader.GetAttribute(file, "name")));
    // The search goes on behind the first match, so the same call now gives b.zip, and a third one
    // finds nothing.
    file = reader.FindElement("file");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("b.zip", Text(reader.GetAttribute(file, "name")));
    EXPECT_EQ(nullptr, reader.FindElement("file"));

    // A file element before the location is not found after it, only from the start.
    reader.SetText("<u><file name=\"a.zip\"/><location>http://h/</location></u>");
    ASSERT_EQ("http://h/", Text(reader.GetElementText("location")));
    EXPECT_EQ(nullptr, reader.FindElement("file"));
    reader.Reset();
    EXPECT_NE(nullptr, reader.FindElement("file"));
}
