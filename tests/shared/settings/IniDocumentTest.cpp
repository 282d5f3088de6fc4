/*
 * Checks the INI document by loading files with exact bytes, looking values up, and comparing what
 * a save writes. Names are matched without regard to ASCII case, the first match wins, and order
 * and spelling survive a save. The later tests turn to the file itself: its permissions, folders
 * that take no new file, and symbolic links. Expected contents are compared byte for byte, so a
 * change in line ends, escaping or blank lines shows up here.
 */
#include "shared/settings/IniDocument.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {
// The bytes are read before the temporary folder goes out of scope, and each call gets a new
// folder, so no earlier file influences the result.
std::string SaveBytes(CIniDocument& doc)
{
    TempDir dir;
    EXPECT_EQ(doc.Save(dir.File("out.ini")), 1);
    return ReadFileBytes(dir.File("out.ini"));
}
} // namespace

TEST(IniDocument, SaveWritesTheExactBytes)
{
    CIniDocument doc;
    EXPECT_EQ(SaveBytes(doc), "");
    doc.SetString("Brindo", "Connect", "a=b");
    doc.SetString(".", "Path", "C:\\dir\r\nline");
    doc.SetInt(".", "N", -5);
    doc.SetDouble(".", "D", 2);
    // An empty line goes before each section, also the first, so the file starts with CRLF.
    // Backslash, CR and LF in a value are written as escapes, which keeps it on one line, and a
    // double gets five decimals.
    EXPECT_EQ(SaveBytes(doc), "\r\n[Brindo]\r\nConnect=a=b\r\n\r\n[.]\r\nPath=C:\\\\dir\\r\\nline\r\nN=-5\r\nD=2.00000\r\n");
    // The stored text is "2.00000"; reading it as an integer gives the part before the point.
    EXPECT_EQ(doc.GetInt(".", "D"), 2);
}

TEST(IniDocument, LoadRules)
{
    TempDir dir;
    // The lines cover one rule each: a key before any section is dropped, text after the closing
    // bracket is ignored, the first equals sign splits, leading blanks go but a leading tab stays
    // in the key, and a bracket left open starts no section.
    WriteFileBytes(dir.File("a.ini"),
                   "orphan=1\r\n"
                   "[[Sec] trailing\r\n"
                   "  key=v1=v2\r\n"
                   "\tTabbed=x\r\n"
                   "NoEquals\r\n"
                   "blank =y\r\n"
                   "tail=ends  \r\n"
                   "path=C:\\data\\old\r\n"
                   "esc=a\\\\b\\rc\\nd\\\r\n"
                   "[open\r\n"
                   "[ spaced ]\n"
                   "k=1\n"
                   "[]\r\n"
                   ";comment\r\n");
    CIniDocument doc;
    ASSERT_EQ(doc.Load(dir.File("a.ini")), 1);
    std::vector<std::string> sections;
    // The section with the empty name is kept in the document but is not listed.
    EXPECT_EQ(doc.GetSectionNames(sections), 2);
    EXPECT_EQ(sections, (std::vector<std::string>{"Sec", " spaced "}));
    EXPECT_STREQ(doc.GetString("Sec", "key"), "v1=v2");
    EXPECT_STREQ(doc.GetString("Sec", "\tTabbed"), "x");
    EXPECT_EQ(doc.GetString("Sec", "Tabbed"), nullptr);
    EXPECT_STREQ(doc.GetString("Sec", "NoEquals"), "");
    EXPECT_EQ(doc.GetString("Sec", "blank"), nullptr);
    EXPECT_STREQ(doc.GetString("Sec", "blank "), "y");
    EXPECT_STREQ(doc.GetString("Sec", "tail"), "ends  ");
    // A backslash before a letter that forms no escape stays as it is, so Windows paths written by
    // hand survive, as long as no part begins with r or n.
    EXPECT_STREQ(doc.GetString("Sec", "path"), "C:\\data\\old");
    EXPECT_STREQ(doc.GetString("Sec", "esc"), "a\\b\rc\nd\\");
    EXPECT_STREQ(doc.GetString(" spaced ", "k"), "1");
    EXPECT_EQ(doc.GetString("Sec", "orphan"), nullptr);

    // The empty section and the comment-looking key survive a save; the orphan does not.
    std::string saved = SaveBytes(doc);
    EXPECT_NE(saved.find("\r\n[]\r\n;comment=\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("orphan"), std::string::npos);
}

TEST(IniDocument, DuplicatesAndCase)
{
    TempDir dir;
    // Both the section and the key appear twice, differing in case alone.
    WriteFileBytes(dir.File("d.ini"), "[A]\r\nk=1\r\nK=2\r\n[a]\r\nk=3\r\n");
    CIniDocument doc;
    ASSERT_EQ(doc.Load(dir.File("d.ini")), 1);
    EXPECT_STREQ(doc.GetString("a", "K"), "1");
    // The write lands on the same entry a lookup finds, the first k in [A], and keeps its stored
    // spelling. K=2 and the second section stay untouched.
    doc.SetString("a", "K", "9");
    std::vector<std::string> keys;
    EXPECT_EQ(doc.GetKeyNames("A", &keys), 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"k", "K"}));
    EXPECT_EQ(doc.GetKeyNames("A", nullptr), 0);
    EXPECT_EQ(SaveBytes(doc), "\r\n[A]\r\nk=9\r\nK=2\r\n\r\n[a]\r\nk=3\r\n");
    doc.SetString("New", "x", "1");
    // The last 12 bytes are the whole new section without its leading empty line, so it was added
    // at the end.
    EXPECT_EQ(SaveBytes(doc).substr(SaveBytes(doc).size() - 12), "[New]\r\nx=1\r\n");
}

TEST(IniDocument, GbkNamesWhoseTrailByteIsALetter)
{
    // 0xC1 0x41 and 0xC1 0x61 are two characters; folding the trail byte would merge them.
    CIniDocument doc;
    doc.SetString(".", "\xC1\x41", "upper");
    doc.SetString(".", "\xC1\x61", "lower");
    EXPECT_STREQ(doc.GetString(".", "\xC1\x41"), "upper");
    EXPECT_STREQ(doc.GetString(".", "\xC1\x61"), "lower");
    doc.SetString("客户", "名称", "甲");
    EXPECT_STREQ(doc.GetString("客户", "名称"), "甲");
}

TEST(IniDocument, LoadAndSaveFailures)
{
    TempDir dir;
    CIniDocument doc;
    doc.SetString(".", "k", "v");
    EXPECT_EQ(doc.Load(dir.File("missing.ini")), 0);
    EXPECT_STREQ(doc.GetString(".", "k"), "v"); // unchanged by a missing file
    EXPECT_EQ(doc.Save(dir.File("no/such/folder.ini")), 0);

    WriteFileBytes(dir.File("empty.ini"), "");
    // An empty file is a successful load and replaces the old content, unlike a missing one.
    EXPECT_EQ(doc.Load(dir.File("empty.ini")), 1);
    std::vector<std::string> names;
    EXPECT_EQ(doc.GetSectionNames(names), 0);
}

TEST(IniDocument, SaveKeepsModeAndCreatesSecretsPrivate)
{
    TempDir dir;
    CIniDocument doc;
    doc.SetString(".", "UserPass", "x");
    // The second argument asks for a private file: a new one is created readable and writable by
    // its owner alone.
    ASSERT_EQ(doc.Save(dir.File("secret.ini"), true), 1);
    struct stat st {};
    ASSERT_EQ(stat(dir.File("secret.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    WriteFileBytes(dir.File("shared.ini"), "old");
    // An existing file keeps the mode it had, even with the private flag set.
    chmod(dir.File("shared.ini").c_str(), 0640);
    ASSERT_EQ(doc.Save(dir.File("shared.ini"), true), 1);
    ASSERT_EQ(stat(dir.File("shared.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFileBytes(dir.File("shared.ini")), "\r\n[.]\r\nUserPass=x\r\n");
}

TEST(IniDocument, ProfileValuesIgnoreBlanksAndQuotes)
{
    TempDir dir;
    // Blanks surround the section name, a key and a value, a tab precedes one key, and one value
    // is quoted.
    WriteFileBytes(dir.File("a.ini"), "[ HttpClient ]\r\nProxyType = 1\r\n\tProxyServer=\t\"proxy host\" \r\n"
                                      "Empty =\r\n[Other]\r\nProxyPort=9\r\n");
    CIniDocument doc;
    ASSERT_EQ(doc.Load(dir.File("a.ini")), 1);
    struct Case { const char* section; const char* key; bool found; const char* value; };
    const Case cases[] = {
        {"HttpClient", "ProxyType", true, "1"},
        {"httpclient", "proxyserver", true, "proxy host"},
        {"HttpClient", "Empty", true, ""},
        {"HttpClient", "ProxyPort", false, ""},
        {"Other", "ProxyPort", true, "9"},
    };
    for (const Case& c : cases) {
        // The starting text makes a key found with an empty value differ from one that was not
        // written at all.
        std::string value = "unchanged";
        EXPECT_EQ(doc.GetProfileValue(c.section, c.key, value), c.found) << c.key;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.key;
        }
    }
    // The document's own lookups keep the exact names.
    EXPECT_EQ(doc.GetString("HttpClient", "ProxyType"), nullptr);
}

TEST(IniDocument, SaveInAFolderThatTakesNoNewFile)
{
    // The folder takes no new file: a file its user may write is rewritten in place; one
    // the user may not write is left as it was. Root may write anywhere, so the saves run
    // as an unprivileged user.
    struct Case { mode_t fileMode; int saved; const char* content; };
    // The old content is longer than the new, so a rewrite that did not shorten the file would
    // leave a visible tail.
    const Case cases[] = {
        {0444, 0, "a much longer old content than the new one"},
        {0666, 1, "\r\n[.]\r\nk=v\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The unprivileged user must be able to enter the temporary folder to reach the file.
        chmod(dir.Path().c_str(), 0755);
        std::string sub = dir.File("shared");
        mkdir(sub.c_str(), 0755);
        WriteFileBytes(sub + "/a.ini", "a much longer old content than the new one");
        chmod((sub + "/a.ini").c_str(), c.fileMode);
        // Set after the file is written, since from here on the folder takes no new entries.
        chmod(sub.c_str(), 0555);
        int saved = testsupport::RunUnprivileged([&] {
            CIniDocument doc;
            doc.SetString(".", "k", "v");
            return doc.Save(sub + "/a.ini");
        });
        EXPECT_EQ(saved, c.saved) << std::oct << c.fileMode;
        EXPECT_EQ(ReadFileBytes(sub + "/a.ini"), c.content) << std::oct << c.fileMode;
        // Gives the folder its write permission back so that it can be emptied and removed.
        chmod(sub.c_str(), 0755);
    }
}

TEST(IniDocument, SaveThroughASymbolicLinkWritesItsTarget)
{
    TempDir dir;
    mkdir(dir.File("real").c_str(), 0700);
    WriteFileBytes(dir.File("real/a.ini"), "old");
    chmod(dir.File("real/a.ini").c_str(), 0640);
    ASSERT_EQ(symlink("real/a.ini", dir.File("link.ini").c_str()), 0);
    // A link to a link, and a link whose target does not exist yet.
    ASSERT_EQ(symlink("link.ini", dir.File("link2.ini").c_str()), 0);
    ASSERT_EQ(symlink("real/new.ini", dir.File("dangling.ini").c_str()), 0);
    CIniDocument doc;
    doc.SetString(".", "k", "v");
    // The save has to follow both links to real/a.ini. The relative targets are resolved from the
    // folder that holds the link.
    ASSERT_EQ(doc.Save(dir.File("link2.ini")), 1);
    ASSERT_EQ(doc.Save(dir.File("dangling.ini")), 1);
    struct stat st {};
    // lstat looks at the link itself. A save that put a new file in the link's place would leave a
    // regular file here.
    ASSERT_EQ(lstat(dir.File("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(dir.File("link2.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(dir.File("dangling.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(dir.File("real/a.ini")), "\r\n[.]\r\nk=v\r\n");
    EXPECT_EQ(ReadFileBytes(dir.File("real/new.ini")), "\r\n[.]\r\nk=v\r\n");
    ASSERT_EQ(stat(dir.File("real/a.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
