#include "shell/StartupSettings.h"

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
        doc.Load(path);
        const std::string connect = startup::ConnectString(doc, dir);
        EXPECT_EQ(connect, c.expectConnect);
        const std::string before = c.file ? c.file : "";
        EXPECT_EQ(startup::KeepMailReceiver(doc, connect, path), c.expectWrite);
        if (c.expectWrite == 0) {
            EXPECT_EQ(ReadFileBytes(path), before);
        } else {
            CIniDocument reread;
            ASSERT_EQ(reread.Load(path), 1);
            EXPECT_STREQ(reread.GetString("MailReceiver", "Connect"), connect.c_str());
            // The default string is never written into the Brindo section.
            const char* brindo = reread.GetString("Brindo", "Connect");
            EXPECT_TRUE(!brindo || connect != def || std::string(brindo).empty());
        }
    }
}
