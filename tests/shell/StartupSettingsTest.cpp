/*
 * Checks how the connection string is chosen from database.ini and how the mail receiver's copy of
 * it is kept in step. ConnectString picks the configured string or the default,
 * RevealConnectString turns a stored one into the form that opens, and KeepMailReceiver writes the
 * copy only when it no longer matches. Each case works on real files in a temporary folder and
 * reads them back, so the tests see what the next start would see.
 */
#include "shell/StartupSettings.h"

#include "platform/db/Connection.h"
#include "platform/sys/SecretProtect.h"
#include "shared/settings/IniDocument.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

TEST(StartupSettingsTest, WhichStringOpensAndWhetherTheFileIsRewritten)
{
    const std::string dir = "/opt/app/";
    const std::string def = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/app/brindo.mdb";
    struct Case
    {
        const char* name;
        const char* file; // null: no file
        std::string expectConnect;
        int expectWrite;
    };
    // The receiver's copy is compared exactly: a lower-case p in provider is enough for a rewrite.
    // The last case has no Brindo section at all, so the default is chosen, and as the receiver
    // already holds it nothing is written.
    const Case cases[] = {
        { "missing file", nullptr, def, 1 },
        { "empty Connect", "[Brindo]\r\nConnect=\r\n", def, 1 },
        { "set, receiver equal", "[Brindo]\r\nConnect=Provider=SQLite;Data Source=x.db\r\n[MailReceiver]\r\nConnect=Provider=SQLite;Data Source=x.db\r\n",
          "Provider=SQLite;Data Source=x.db", 0 },
        { "receiver differs in case", "[Brindo]\r\nConnect=Provider=SQLite;Data Source=x.db\r\n[MailReceiver]\r\nConnect=provider=SQLite;Data Source=x.db\r\n",
          "Provider=SQLite;Data Source=x.db", 1 },
        { "receiver missing", "[Brindo]\r\nConnect=Provider=SQLite;Data Source=x.db\r\n",
          "Provider=SQLite;Data Source=x.db", 1 },
        { "default equal", "[MailReceiver]\r\nConnect=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/app/brindo.mdb\r\n", def, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir tmp;
        const std::string path = tmp.File("database.ini");
        if (c.file)
            WriteFileBytes(path, c.file);
        CIniDocument doc;
        // The result is not checked because the first case has no file; the document then simply
        // has no values and the default applies.
        doc.Load(path);
        const std::string connect = startup::ConnectString(doc, dir);
        EXPECT_EQ(connect, c.expectConnect);
        const std::string before = c.file ? c.file : "";
        EXPECT_EQ(startup::KeepMailReceiver(doc, connect, path), c.expectWrite);
        if (c.expectWrite == 0) {
            // Compared byte for byte, so even a rewrite with the same values would fail.
            EXPECT_EQ(ReadFileBytes(path), before);
        } else {
            CIniDocument reread;
            ASSERT_EQ(reread.Load(path), 1);
            EXPECT_STREQ(reread.GetString("MailReceiver", "Connect"), connect.c_str());
            // The default string is never written into the Brindo section.
            const char* brindo = reread.GetString("Brindo", "Connect");
            // Passes when the key is missing or empty, or when the string in use was configured
            // and not the default.
            EXPECT_TRUE(!brindo || connect != def || std::string(brindo).empty());
        }
    }
}

TEST(StartupSettingsTest, TheDefaultStringNamesTheProgramFoldersFileWhateverTheFolderIsCalled)
{
    // These folder names hold a semicolon, both kinds of quote, spaces and non-ASCII letters. Put
    // in unquoted, a;b would end the data source at /home/张三/a and the rest would be read as
    // another setting.
    for (const std::string dir : { "/opt/app/", "/home/张三/a;b/", "/tmp/it's \"here\"/" }) {
        SCOPED_TRACE(dir);
        db::ConnectionTarget target;
        ASSERT_TRUE(db::ParseConnectionString(startup::DefaultConnectString(dir), target, nullptr));
        EXPECT_EQ(target.dataSource, dir + "brindo.mdb");
        EXPECT_EQ(target.provider, "Microsoft.Jet.OLEDB.4.0");
    }
}

TEST(StartupSettingsTest, ServerPasswordNeverReachesTheFilesInTheClear)
{
    testsupport::TempDir tmp;
    // Has to come before anything is protected, so that the key is kept in the temporary folder
    // and not in the user's own.
    sys::SetSecretKeyPathForTesting(tmp.File("key/secret.key"));
    const std::string path = tmp.File("database.ini");
    // Written by hand with a clear password: opened as it stands, copied protected.
    const std::string clear = "Provider=PostgreSQL;Host=db.local;Database=brindo;User ID=li;Password=\"pw;1\"";
    // The password holds a semicolon and is therefore quoted; the quotes must survive the file and
    // the parsing for the comparison with the clear string to hold.
    WriteFileBytes(path, "[Brindo]\r\nConnect=" + clear + "\r\n");
    // The second round loads the file the first one wrote, as a second start of the program would.
    for (int start = 0; start < 2; ++start) {
        CIniDocument doc;
        doc.Load(path);
        std::string connect, error;
        ASSERT_TRUE(startup::RevealConnectString(startup::ConnectString(doc, "/opt/app/"), connect, error)) << error;
        EXPECT_EQ(connect, clear);
        // Written on the first start only, though a protected value differs each time.
        EXPECT_EQ(startup::KeepMailReceiver(doc, connect, path), start == 0 ? 1 : 0);
        CIniDocument reread;
        ASSERT_EQ(reread.Load(path), 1);
        EXPECT_EQ(std::string(reread.GetString("MailReceiver", "Connect")).find("pw;1"), std::string::npos);
    }

    // The data-source command's record, then that record copied into Connect.
    ASSERT_EQ(startup::SaveDataSource(clear, tmp.File("base.ini")), 1);
    // The raw bytes are searched, so the password would be found under any key or section, not
    // just the one read below.
    const std::string base = ReadFileBytes(tmp.File("base.ini"));
    EXPECT_EQ(base.find("pw;1"), std::string::npos) << base;
    CIniDocument baseDoc;
    ASSERT_EQ(baseDoc.Load(tmp.File("base.ini")), 1);
    // Kept as a string of its own because it is opened twice: with the key that protected it, and
    // then with a different one.
    const std::string stored = baseDoc.GetString("Database", "Connect");
    std::string connect, error;
    ASSERT_TRUE(startup::RevealConnectString(stored, connect, error));
    EXPECT_EQ(connect, clear);

    // On another account's key the string does not open, and the text shows no secret.
    testsupport::TempDir other;
    // From here the key path points into an empty folder, so the first key is out of reach while
    // the stored text stays the same.
    sys::SetSecretKeyPathForTesting(other.File("key/secret.key"));
    EXPECT_FALSE(startup::RevealConnectString(stored, connect, error));
    EXPECT_EQ(error.find("pw;1"), std::string::npos);
    sys::SetSecretKeyPathForTesting("");
}
