/*
 * Runs CUpdateEngine through a whole update against a temporary program folder and a web folder
 * served on loopback. The fixture writes settings.ini, an update.xml and a signed zip; a test then
 * alters one of these, builds an engine, calls Load and goes on with CheckVersion,
 * DownloadPackage, InstallPackage and Finish. Later steps build on what earlier ones left in the
 * engine and in the folder "temp", so the order matters. Refusals are judged by the return value,
 * the text of GetMessage and a listing of the installation taken before and after.
 */
#include "updater/UpdateEngine.h"

#include "platform/sys/AppPath.h"
#include "updater/ProcessControl.h"

#include "tests/shared/net/NetPeers.h"
#include "tests/support/TestSupport.h"
#include "tests/updater/UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <cstring>
#include <functional>
#include <map>
#include <sodium.h>
#include <thread>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
using updatertest::Quote;
using updatertest::RunPython;
using updatertest::TreeListing;

namespace {

// The length libsodium gives counts the closing NUL, so the string is cut back to its C length
// afterwards. A 32-byte key needs a buffer of 45 and ends up as 44 characters; without the cut the
// NUL would be written into settings.ini.
std::string Base64(const unsigned char* bytes, size_t size)
{
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Polls every 10 ms for about three seconds, plus whatever time the condition itself takes. It is
// meant for effects of other processes, which have no moment the test could wait on.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 300; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the last sleep, so a condition that came true during it still counts.
    return condition();
}

// The new main program a package brings: it leaves a note when it is started.
const char kNewProgram[] = "#!/bin/sh\\necho \"started $#\" > \"$(dirname \"$0\")/restarted.txt\"\\n";

// A program folder with an installed version 1.0 and a running stand-in main program,
// and an update server on loopback offering version 2.0, signed with a test key.
class UpdateEngineTest : public ::testing::Test
{
protected:
    // The order matters: the folders must exist before files go into them, and the key pair must
    // exist before WriteSettings puts the public key into settings.ini and MakePackage signs with
    // the secret one. sodium_init returns 1 when the library is already initialised, as it is from
    // the second test on, which is why its check accepts anything from 0 up.
    void SetUp() override
    {
        std::filesystem::create_directories(m_app);
        std::filesystem::create_directories(m_web + "files");
        // This setting lives outside the fixture object and would outlast the test, so TearDown
        // sets it again.
        sys::SetProgramDirForTesting(m_app);
        // The release script itself is tested on its own; here the key pair and the
        // signatures come straight from libsodium, which is quicker.
        ASSERT_GE(sodium_init(), 0);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        crypto_sign_keypair(pk, m_secretKey);
        m_publicKey = Base64(pk, sizeof pk);
        WriteFileBytes(m_app + "readme.txt", "v1");
        std::filesystem::copy_file("/bin/sleep", m_app + "orvane");
        WriteSettings("");
        WriteDescription("2.0", "pkg.zip");
        // The entry for orvane needs mode 0o755, or the program could not be started after the
        // update. The line breaks in kNewProgram are still a backslash and an n here; Python turns
        // them into real ones when it reads the quoted string.
        MakePackage("pkg.zip", "z.writestr(i('readme.txt', 0o644), 'v2')\n"
                               "z.writestr(i('orvane', 0o755), '" + std::string(kNewProgram) + "')\n");
    }

    void TearDown() override
    {
        for (pid_t pid : FindProcessesByFile(m_app + "orvane"))
            kill(pid, SIGKILL);
        sys::SetProgramDirForTesting("");
    }

    // The default for key is only a marker that is swapped for m_publicKey, since a default
    // argument cannot name a member; passing an empty text therefore really writes an empty
    // UpdateKey. The extra text lands at the end of the [Application] section and must bring its
    // own line ends.
    void WriteSettings(const std::string& extra, const std::string& key = "use the test key")
    {
        std::string k = key == "use the test key" ? m_publicKey : key;
        WriteFileBytes(m_app + "settings.ini",
                       "[Application]\r\nName=Brindo\r\nVersion=1.0\r\nmodule=orvane\r\n"
                       "updateurl=" + Url("update.xml") + "\r\nUpdateKey=" + k + "\r\n" + extra);
    }

    // Both arguments go into the XML unescaped. The location is a folder address ending in a
    // slash, and the file name stands apart from it, so a test can spoil one without the other.
    void WriteDescription(const std::string& version, const std::string& file)
    {
        WriteFileBytes(m_web + "update.xml",
                       "<?xml version=\"1.0\"?>\n<update>\n<version>" + version +
                       "</version>\n<feature>faster lists</feature>\n<location>" + Url("files/") +
                       "</location>\n<file name=\"" + file + "\"/>\n<publishdate>2026-12-01</publishdate>\n</update>\n");
    }

    // Puts a package at web/files/<name>, made with python's zipfile (i(name, mode) makes
    // an entry) once per test program for each distinct content, and signs it.
    void MakePackage(const std::string& name, const std::string& entries, bool sign = true,
                     const std::string& version = "2.0")
    {
        // Shared by all tests of the process. The key is the entries text alone, because name,
        // version and signature do not change the zip: the same cached file can be published under
        // several names and signed for several versions.
        static TempDir cache;
        static std::map<std::string, std::string> made;
        // The lookup inserts an empty string first, so made.size() already counts the new entry
        // and the first zip is called 1.zip. References into a std::map stay valid when other
        // entries are added.
        std::string& cached = made[entries];
        if (cached.empty()) {
            cached = cache.File(std::to_string(made.size()) + ".zip");
            // The upper 16 bits of external_attr hold the Unix mode, and create_system 3 marks
            // them as such. For mode 0o644 the value is 0o100644 shifted left by 16, a regular
            // file. The fixed time keeps the clock out of the package bytes.
            ASSERT_EQ(0, RunPython("import zipfile\n"
                                   "def i(name, mode):\n"
                                   "    e = zipfile.ZipInfo(name, (2026, 12, 1, 8, 0, 0))\n"
                                   "    e.create_system = 3\n"
                                   "    e.external_attr = (0o100000 | mode) << 16\n"
                                   "    return e\n"
                                   "z = zipfile.ZipFile(" + Quote(cached) + ", 'w', zipfile.ZIP_DEFLATED)\n" +
                                   entries + "z.close()\n"));
        }
        std::string path = m_web + "files/" + name;
        // SetUp has already published a pkg.zip, and copy_file throws on an existing target unless
        // told to overwrite.
        std::filesystem::copy_file(cached, path, std::filesystem::copy_options::overwrite_existing);
        // The signature is made over the published bytes together with the version, so it has to
        // follow the copy. With sign set to false, a .sig file already at that place stays as it
        // was and belongs to the earlier package.
        if (sign)
            WriteFileBytes(path + ".sig", updatertest::SignRelease(m_secretKey, ReadFileBytes(path), version));
    }

    void StartStandIn(bool ignoreTerm = false)
    {
        std::string file = m_app + "orvane";
        if (ignoreTerm)
            ASSERT_TRUE(StartProgramDetached("/bin/sh", {"-c", "trap '' TERM; exec \"$0\" 30", file}));
        else
            ASSERT_TRUE(StartProgramDetached(file, {"30"}));
        ASSERT_TRUE(WaitFor([&] { return IsProcessRunning(file); }));
    }

    // The installation as the user has it: everything but the updater's own "temp".
    std::string Installed() { return TreeListing(m_app, "temp"); }

    // Members are initialised in the order they are declared: m_app is built from m_dir and m_web
    // from m_site, so these pairs must not change places.
    TempDir m_dir;
    std::string m_app = m_dir.File("app/");
    updatertest::WebFolder m_site = updatertest::NewWebFolder();
    std::string m_web = m_site.path;

    // Joins without adding a slash; callers pass a path relative to the web folder, such as
    // "files/".
    std::string Url(const std::string& path) const { return m_site.url + path; }
    // Kept for the whole test, because MakePackage signs again whenever a test replaces the
    // package.
    unsigned char m_secretKey[crypto_sign_SECRETKEYBYTES] {};
    std::string m_publicKey;
};

} // namespace

// The one test that goes through every step, Finish included. Steps the rest depends on use
// ASSERT, so a failed check ends the test there instead of causing a row of later errors.
TEST_F(UpdateEngineTest, SignedUpdateInstallsAndRestartsTheProgram)
{
    StartStandIn();
    CUpdateEngine engine(m_app);
    engine.Load();
    ASSERT_EQ(1, engine.CheckVersion()) << engine.GetMessage();
    EXPECT_EQ("2.0", engine.GetNewVersion());
    EXPECT_EQ("faster lists", engine.GetFeature());
    EXPECT_TRUE(testsupport::FileExists(m_app + "temp/update.xml"));

    ASSERT_EQ(CUpdateEngine::Done, engine.DownloadPackage()) << engine.GetMessage();
    EXPECT_TRUE(testsupport::FileExists(m_app + "temp/pkg.zip"));
    EXPECT_TRUE(engine.IsMainProgramRunning());

    ASSERT_EQ(1, engine.CloseMainProgram());
    // CloseMainProgram only asks the program to end. The process goes away some time later, so its
    // end is polled for.
    EXPECT_TRUE(WaitFor([&] { return !engine.IsMainProgramRunning(); }));

    std::string settingsBefore = ReadFileBytes(m_app + "settings.ini");
    int entries = 0;
    // The second argument of the callback is the number of entries in the package, here 2:
    // readme.txt and orvane.
    ASSERT_EQ(CUpdateEngine::Done, engine.InstallPackage([&](int, int count) { entries = count; }))
        << engine.GetMessage();
    EXPECT_EQ(2, entries);
    EXPECT_EQ("v2", ReadFileBytes(m_app + "readme.txt"));
    EXPECT_FALSE(testsupport::FileExists(m_app + "temp/pkg.zip"));
    EXPECT_FALSE(testsupport::FileExists(m_app + "temp/pkg.zip.sig"));
    // Version and date are recorded only when the user finishes.
    EXPECT_EQ(settingsBefore, ReadFileBytes(m_app + "settings.ini"));

    ASSERT_EQ(CUpdateEngine::Done, engine.Finish()) << engine.GetMessage();
    CIniDocument settings;
    settings.Load(m_app + "settings.ini");
    EXPECT_STREQ("2.0", settings.GetString("Application", "Version"));
    EXPECT_STREQ("2026-12-01", settings.GetString("Application", "publishdate"));
    // The new program runs detached and writes its note in its own time, hence the wait. The
    // script prints $#, its argument count, so "started 0" also shows that it was started without
    // arguments.
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(m_app + "restarted.txt") == "started 0\n"; }));
}

TEST_F(UpdateEngineTest, AProgramThatIgnoresTheRequestKeepsRunning)
{
    StartStandIn(true);
    CUpdateEngine engine(m_app);
    engine.Load();
    ASSERT_EQ(1, engine.CloseMainProgram());
    // Leaves time for a program that would obey to go away. Checked at once, even such a program
    // might still be found running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(engine.IsMainProgramRunning());
    // Installing under it would leave it running old code beside new files.
    ASSERT_EQ(1, engine.CheckVersion());
    ASSERT_EQ(CUpdateEngine::Done, engine.DownloadPackage()) << engine.GetMessage();
    // Taken after the download. The listing leaves out "temp", so the package waiting there does
    // not show, and any difference later would come from InstallPackage.
    std::string before = Installed();
    EXPECT_EQ(CUpdateEngine::Failed, engine.InstallPackage(nullptr));
    EXPECT_FALSE(engine.GetMessage().empty());
    EXPECT_EQ(before, Installed());
}

// A missing module entry gives 0, which is neither the 1 of a request sent nor Failed, so a caller
// can skip the closing step without reporting an error.
TEST_F(UpdateEngineTest, NoMainProgramSetMeansNothingToClose)
{
    WriteFileBytes(m_app + "settings.ini", "[Application]\r\nVersion=1.0\r\n");
    CUpdateEngine engine(m_app);
    engine.Load();
    EXPECT_EQ(0, engine.CloseMainProgram());
    EXPECT_FALSE(engine.IsMainProgramRunning());
}

// Runs both forms of the check on the same engine for each row. CheckVersion tells "nothing new"
// (0) from Failed and gives a message, while CheckVersionQuietly folds both into 0 and leaves the
// message empty.
TEST_F(UpdateEngineTest, VersionCheckOutcomes)
{
    struct Case
    {
        const char* label;
        std::string description; // "-": none on the server
        std::string settingsExtra;
        int expected;
        bool quietExpected;
        std::string message;
    };
    // The installed version is 1.0 in every row. The check offers 0.9 too, as it asks only whether
    // the version differs; whether it is newer is decided at the download, see
    // AnOlderSignedReleaseIsNotInstalledAgain.
    const Case cases[] = {
        {"same version", "1.0", "", 0, false, "当前版本已经是最新的版本"},
        {"empty version", "", "", 0, false, "当前版本已经是最新的版本"},
        {"older version is still offered", "0.9", "", 1, true, ""},
        {"description missing (404)", "-", "", CUpdateEngine::Failed, false, "下载升级配置文件失败"},
        // A page served in its place (a proxy's login page) says nothing about versions.
        {"no version element", "<html><body><p>login</p></body></html>", "", CUpdateEngine::Failed, false,
         "升级配置文件解析失败!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The description text also selects what is served: "-" removes the file, a leading "<" is
        // served as it stands, and anything else is a version number. For the empty version, index
        // 0 of an empty std::string is a NUL, so that row correctly reaches WriteDescription.
        if (c.description == "-")
            std::filesystem::remove(m_web + "update.xml");
        else if (c.description[0] == '<')
            WriteFileBytes(m_web + "update.xml", c.description);
        else
            WriteDescription(c.description, "pkg.zip");
        CUpdateEngine engine(m_app);
        engine.Load();
        EXPECT_EQ(c.expected, engine.CheckVersion());
        EXPECT_EQ(c.message, engine.GetMessage());
        // Called straight after CheckVersion, which may have left a message; the empty text
        // expected below shows that the quiet form does not let it stand.
        EXPECT_EQ(c.quietExpected ? 1 : 0, engine.CheckVersionQuietly());
        EXPECT_EQ("", engine.GetMessage());
    }
    // Without updateurl there is no server to ask. CheckVersion reports that as an error, while
    // the quiet form again answers 0.
    WriteFileBytes(m_app + "settings.ini", "[Application]\r\nVersion=1.0\r\n");
    CUpdateEngine engine(m_app);
    engine.Load();
    EXPECT_EQ(CUpdateEngine::Failed, engine.CheckVersion());
    EXPECT_EQ("未定义升级服务器地址", engine.GetMessage());
    EXPECT_EQ(0, engine.CheckVersionQuietly());
}

// A network setting nobody can read stops the check, and the message says which one.
TEST_F(UpdateEngineTest, AnUnreadableNetworkSettingIsNamed)
{
    WriteDescription("2.0", "pkg.zip");
    // Only the port is malformed, by the blank inside it. The message must name file, section and
    // key and repeat the value as written, so the user can find the line.
    WriteFileBytes(m_app + "httpclient.ini", "[HttpClient]\r\nProxyType=1\r\nProxyServer=127.0.0.1\r\nProxyPort=31 28\r\n");
    CUpdateEngine engine(m_app);
    engine.Load();
    EXPECT_EQ(CUpdateEngine::Failed, engine.CheckVersion());
    EXPECT_EQ("下载升级配置文件失败: httpclient.ini 中 [HttpClient] ProxyPort 的值无效: 31 28", engine.GetMessage());
}

// A description the server stops sending half-way is no description, even when the part
// that came names a version: short of its stated length, or sent in chunks without the
// last one.
TEST_F(UpdateEngineTest, ADescriptionCutShortIsNotRead)
{
    // The cut falls inside "faster lists", after the complete version element. A reader that took
    // what arrived would therefore find version 2.0 and offer it, and the assertion below makes
    // sure this stays so.
    const std::string whole = ReadFileBytes(m_web + "update.xml");
    const std::string part = whole.substr(0, whole.find("lists"));
    ASSERT_NE(part.find("</version>"), std::string::npos);
    char size[16];
    // Chunk sizes are written in hexadecimal in HTTP, hence %zx.
    std::snprintf(size, sizeof size, "%zx", part.size());
    // Each answer begins with the last header line, as the peer sends the ones before it. The
    // first promises the full length and sends less; the second sends one complete chunk but not
    // the chunk of size zero that marks the end.
    const std::string answers[] = {
        "Content-Length: " + std::to_string(whole.size()) + "\r\n\r\n" + part,
        "Transfer-Encoding: chunked\r\n\r\n" + std::string(size) + "\r\n" + part + "\r\n",
    };
    const std::string original = ReadFileBytes(m_app + "settings.ini");
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer.substr(0, answer.find("\r\n")));
        netpeers::ScriptedPeer site([&](int fd) {
            netpeers::ReadUntil(fd, "\r\n\r\n");
            netpeers::WriteAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n" + answer);
        });
        // Each round starts from the untouched text. After a replacement the address in from is no
        // longer there, find would return npos and replace would throw.
        std::string settings = original;
        const std::string from = Url("update.xml");
        settings.replace(settings.find(from), from.size(),
                         "http://127.0.0.1:" + std::to_string(site.Port()) + "/update.xml");
        WriteFileBytes(m_app + "settings.ini", settings);
        CUpdateEngine engine(m_app);
        engine.Load();
        EXPECT_EQ(CUpdateEngine::Failed, engine.CheckVersion());
        EXPECT_EQ("下载升级配置文件失败", engine.GetMessage());
    }
}

// Every refusal happens before the first installed file changes.
TEST_F(UpdateEngineTest, RefusedUpdatesLeaveTheInstallationUntouched)
{
    struct Case
    {
        const char* label;
        // Changes one thing in an update that would otherwise install. It runs after the loop has
        // put settings, description and package back.
        std::function<void()> arrange;
        const char* failingStep; // "download" or "install"
        std::string messagePart;
    };
    // The signature on this package is valid, so it passes the download and has to be stopped
    // while unpacking. Seen from the program folder, the second entry points to evil.txt beside
    // it, which is where the loop looks for it.
    const std::string hostile = "z.writestr(i('readme.txt', 0o644), 'v2')\nz.writestr(i('../evil.txt', 0o644), 'x')\n";
    const Case cases[] = {
        {"no key in settings", [&] { WriteSettings("", ""); }, "download", "UpdateKey"},
        {"another vendor's key",
         [&] { WriteSettings("", "1V6nDPVa+V5rb3dsd3t83Prj5r+kU34wP8xMV9Gz5Zw="); }, "download", "签名无效"},
        {"no signature on the server",
         [&] { std::filesystem::remove(m_web + "files/pkg.zip.sig"); }, "download", "签名"},
        {"package changed after signing",
         [&] {
             // The old signature is kept for a package of the same name with other contents, so
             // the signature is well formed but covers different bytes.
             std::string sig = ReadFileBytes(m_web + "files/pkg.zip.sig");
             MakePackage("pkg.zip", "z.writestr(i('readme.txt', 0o644), 'evil')\n", false);
             WriteFileBytes(m_web + "files/pkg.zip.sig", sig);
         },
         "download", "签名无效"},
        {"package name with a path", [&] { WriteDescription("2.0", "../pkg.zip"); }, "download", "升级配置文件解析失败!"},
        {"package served as text", [&] {
             // Package and signature are both copied, so the name and the type it is served with
             // are the only differences from a package that would be accepted.
             std::filesystem::copy_file(m_web + "files/pkg.zip", m_web + "files/pkg.txt");
             std::filesystem::copy_file(m_web + "files/pkg.zip.sig", m_web + "files/pkg.txt.sig");
             WriteDescription("2.0", "pkg.txt");
         }, "download", "下载升级文件包失败"},
        {"missing package", [&] { WriteDescription("2.0", "none.zip"); }, "download", "下载升级文件包失败"},
        {"signed but hostile package", [&] { MakePackage("pkg.zip", hostile); }, "install", "解压缩失败!"},
    };
    std::string settings = ReadFileBytes(m_app + "settings.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Undoes the row before. The row without a signature, for example, deletes a file that
        // MakePackage writes again for the next one.
        WriteFileBytes(m_app + "settings.ini", settings);
        WriteDescription("2.0", "pkg.zip");
        MakePackage("pkg.zip", "z.writestr(i('readme.txt', 0o644), 'v2')\n");
        c.arrange();
        // Must come after arrange, since some rows rewrite settings.ini, which is part of the
        // listing.
        std::string expectedListing = Installed();
        CUpdateEngine engine(m_app);
        engine.Load();
        ASSERT_EQ(1, engine.CheckVersion());
        int downloaded = engine.DownloadPackage();
        // failingStep is a plain char pointer; comparing it directly would compare addresses, not
        // text.
        if (std::string(c.failingStep) == "download") {
            EXPECT_EQ(CUpdateEngine::Failed, downloaded);
        } else {
            ASSERT_EQ(CUpdateEngine::Done, downloaded) << engine.GetMessage();
            EXPECT_EQ(CUpdateEngine::Failed, engine.InstallPackage(nullptr));
        }
        EXPECT_NE(std::string::npos, engine.GetMessage().find(c.messagePart)) << engine.GetMessage();
        EXPECT_EQ(expectedListing, Installed());
        EXPECT_EQ("v1", ReadFileBytes(m_app + "readme.txt"));
        EXPECT_FALSE(testsupport::FileExists(m_dir.File("evil.txt")));
    }
}

// Success of DownloadPackage is not enough for InstallPackage. The file in "temp" is overwritten
// between the two calls, here with the XML description, and the installation must stay as it was.
TEST_F(UpdateEngineTest, APackageChangedAfterDownloadIsNotInstalled)
{
    CUpdateEngine engine(m_app);
    engine.Load();
    ASSERT_EQ(1, engine.CheckVersion());
    ASSERT_EQ(CUpdateEngine::Done, engine.DownloadPackage());
    std::string before = Installed();
    std::filesystem::copy_file(m_web + "update.xml", m_app + "temp/pkg.zip",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(CUpdateEngine::Failed, engine.InstallPackage(nullptr));
    EXPECT_EQ(before, Installed());
}

// A module name that leads out of the folder is an error, unlike a missing one, which gives 0.
// Otherwise the updater could ask a program outside its own folder to close.
TEST_F(UpdateEngineTest, AModuleNameOutsideTheFolderIsRefused)
{
    WriteSettings("");
    WriteFileBytes(m_app + "settings.ini", "[Application]\r\nmodule=../orvane\r\n");
    CUpdateEngine engine(m_app);
    engine.Load();
    EXPECT_EQ(CUpdateEngine::Failed, engine.CloseMainProgram());
    EXPECT_FALSE(engine.GetMessage().empty());
    EXPECT_FALSE(engine.IsMainProgramRunning());
}

// The description is not signed: a package name that is one of the updater's own files in
// "temp" (the journal of the moves, the description) would be saved over it, and a package
// taken for an unreadable journal stops every later installation.
TEST_F(UpdateEngineTest, APackageNamedAfterTheUpdatersOwnFilesIsRefused)
{
    for (const char* name : {"install.journal", "update.xml"}) {
        SCOPED_TRACE(name);
        WriteDescription("2.0", name);
        // This goes to files/ on the server, so even the package called update.xml does not
        // replace the description, which lies one level up.
        MakePackage(name, "z.writestr(i('readme.txt', 0o644), 'v2')\n");
        CUpdateEngine engine(m_app);
        engine.Load();
        ASSERT_EQ(1, engine.CheckVersion()) << engine.GetMessage();
        EXPECT_EQ(CUpdateEngine::Failed, engine.DownloadPackage());
        EXPECT_EQ("升级配置文件解析失败!", engine.GetMessage());
        EXPECT_FALSE(testsupport::FileExists(m_app + "temp/install.journal"));
    }
    // An ordinary update in the same folder must still go through, which shows that the two
    // refused names left nothing in "temp" that blocks an installation.
    WriteDescription("2.0", "pkg.zip");
    CUpdateEngine engine(m_app);
    engine.Load();
    ASSERT_EQ(1, engine.CheckVersion());
    ASSERT_EQ(CUpdateEngine::Done, engine.DownloadPackage()) << engine.GetMessage();
    ASSERT_EQ(CUpdateEngine::Done, engine.InstallPackage(nullptr)) << engine.GetMessage();
    EXPECT_EQ("v2", ReadFileBytes(m_app + "readme.txt"));
}

// IsPlainFileName is static and needs no program folder, so this test does without the fixture.
// Blanks and Chinese characters are allowed.
TEST(UpdateEnginePlainNameTest, PlainFileNames)
{
    for (const char* ok : {"pkg.zip", "orvane", "新版.zip", "a b.zip"})
        EXPECT_TRUE(CUpdateEngine::IsPlainFileName(ok)) << ok;
    // The backslash is refused although Linux would accept it in a file name. The last two cases
    // are a line break and bytes that are not valid UTF-8.
    for (const char* bad : {"", ".", "..", "../pkg.zip", "sub/pkg.zip", "sub\\pkg.zip", "/pkg.zip", "a\nb", "\xff\xff"})
        EXPECT_FALSE(CUpdateEngine::IsPlainFileName(bad)) << bad;
}

// A description served with a type that is neither text nor XML goes to a file, and is
// still read.
TEST_F(UpdateEngineTest, ADescriptionServedAsBinaryIsStillRead)
{
    // The bytes are those of update.xml; only the name differs, and with it the type the server
    // states.
    std::filesystem::copy_file(m_web + "update.xml", m_web + "update.dat");
    WriteSettings("");
    std::string settings = ReadFileBytes(m_app + "settings.ini");
    std::string from = Url("update.xml");
    settings.replace(settings.find(from), from.size(), Url("update.dat"));
    WriteFileBytes(m_app + "settings.ini", settings);
    CUpdateEngine engine(m_app);
    engine.Load();
    EXPECT_EQ(1, engine.CheckVersion()) << engine.GetMessage();
    EXPECT_EQ("2.0", engine.GetNewVersion());
}

// The signature binds the version: an older signed release served again, with or without
// its own description, is refused before anything is installed.
TEST_F(UpdateEngineTest, AnOlderSignedReleaseIsNotInstalledAgain)
{
    struct Case
    {
        const char* label;
        std::string installed;
        std::string offered;  // in the description
        std::string signedAs; // in the package's signature
        const char* step;     // where it is refused, or "none"
        std::string messagePart;
    };
    // In the first row the description says 2.0 but the signature 0.9, so they disagree. In the
    // third, 2.0.0 and 2.0 differ as text, so the check offers the update, but they count as equal
    // and the download refuses it. In the last, 10 is greater than 9, though as text 2.10 would
    // sort before 2.9.
    const Case cases[] = {
        {"old release under a new description", "1.0", "2.0", "0.9", "download", "与升级配置文件中的版本 2.0 不一致"},
        {"old release with its own description", "1.0", "0.9", "0.9", "download", "升级文件包的版本 0.9 不比已安装的版本 1.0 新"},
        {"not newer than the installed", "2.0.0", "2.0", "2.0", "download", "不比已安装的版本 2.0.0 新"},
        {"numbers compare as numbers", "2.9", "2.10", "2.10", "none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteSettings("");
        std::string settings = ReadFileBytes(m_app + "settings.ini");
        // 11 is the length of "Version=1.0". WriteSettings above has restored exactly that text,
        // which the row before may have replaced.
        settings.replace(settings.find("Version=1.0"), 11, "Version=" + c.installed);
        WriteFileBytes(m_app + "settings.ini", settings);
        WriteDescription(c.offered, "pkg.zip");
        MakePackage("pkg.zip", "z.writestr(i('readme.txt', 0o644), 'v2')\n", true, c.signedAs);
        // Puts back the old content in case a row before this one installed its package.
        WriteFileBytes(m_app + "readme.txt", "v1");
        std::string before = Installed();
        CUpdateEngine engine(m_app);
        engine.Load();
        ASSERT_EQ(1, engine.CheckVersion()) << engine.GetMessage();
        int downloaded = engine.DownloadPackage();
        if (std::string(c.step) == "download") {
            EXPECT_EQ(CUpdateEngine::Failed, downloaded);
            EXPECT_NE(std::string::npos, engine.GetMessage().find(c.messagePart)) << engine.GetMessage();
            EXPECT_NE(std::string::npos, engine.GetMessage().find("没有安装任何文件")) << engine.GetMessage();
            EXPECT_EQ(before, Installed());
            // Unlike a package that was accepted, a refused one does not stay in "temp", where
            // InstallPackage would look for it.
            EXPECT_FALSE(testsupport::FileExists(m_app + "temp/pkg.zip"));
        } else {
            ASSERT_EQ(CUpdateEngine::Done, downloaded) << engine.GetMessage();
            ASSERT_EQ(CUpdateEngine::Done, engine.InstallPackage(nullptr)) << engine.GetMessage();
            EXPECT_EQ("v2", ReadFileBytes(m_app + "readme.txt"));
        }
    }
}

// A package may bring its own settings.ini: after the update it is that file, with only the
// new version and publish date written into it.
TEST_F(UpdateEngineTest, ASettingsFileFromThePackageSurvivesTheEnd)
{
    // Version 9.9 matches neither the installed 1.0 nor the offered 2.0, so the end result shows
    // whether Finish wrote the version into this file. Name and NewKey show that the rest of it
    // was kept.
    std::string shipped = "[Application]\r\nName=Brindo Pro\r\nVersion=9.9\r\nmodule=orvane\r\nupdateurl=" +
                          Url("update.xml") + "\r\nUpdateKey=" + m_publicKey + "\r\nNewKey=from the package\r\n";
    std::string escaped;
    // The text goes into a single-quoted Python string, which a raw line break would end. Each CR
    // or LF becomes a backslash and a letter, and Python turns them back into the original bytes.
    for (char ch : shipped)
        escaped += ch == '\r' ? std::string("\\r") : ch == '\n' ? std::string("\\n") : std::string(1, ch);
    MakePackage("pkg.zip", "z.writestr(i('readme.txt', 0o644), 'v2')\n"
                           "z.writestr(i('settings.ini', 0o644), '" + escaped + "')\n");
    CUpdateEngine engine(m_app);
    engine.Load();
    ASSERT_EQ(1, engine.CheckVersion());
    ASSERT_EQ(CUpdateEngine::Done, engine.DownloadPackage()) << engine.GetMessage();
    ASSERT_EQ(CUpdateEngine::Done, engine.InstallPackage(nullptr)) << engine.GetMessage();
    // Load read the old file, where Name was Brindo, so the new name shows that the settings were
    // read again after the installation.
    EXPECT_EQ("Brindo Pro", engine.GetSetting("Name")); // what the wizard shows next
    ASSERT_EQ(CUpdateEngine::Done, engine.Finish()) << engine.GetMessage();

    CIniDocument settings;
    settings.Load(m_app + "settings.ini");
    EXPECT_STREQ("Brindo Pro", settings.GetString("Application", "Name"));
    EXPECT_STREQ("from the package", settings.GetString("Application", "NewKey"));
    EXPECT_STREQ("2.0", settings.GetString("Application", "Version"));
    EXPECT_STREQ("2026-12-01", settings.GetString("Application", "publishdate"));
    std::string expected = shipped;
    expected.replace(expected.find("Version=9.9"), 11, "Version=2.0");
    // The whole file is compared. Version is changed in its place, publishdate is added after the
    // last key, and the saved file starts with an empty line before the section.
    EXPECT_EQ("\r\n" + expected + "publishdate=2026-12-01\r\n", ReadFileBytes(m_app + "settings.ini"));
}

// Downloads have caps: the description 1 MiB, the package MaxPackageMiB. Either over its cap
// fails its step with the reason and leaves nothing behind in "temp".
TEST_F(UpdateEngineTest, OversizedDescriptionAndPackageAreRefused)
{
    // The padding is an XML comment behind the closing tag. The description stays readable, so its
    // size is the only reason to refuse it.
    WriteFileBytes(m_web + "update.xml",
                   ReadFileBytes(m_web + "update.xml") + "<!--" + std::string(1024 * 1024, 'x') + "-->\n");
    {
        CUpdateEngine engine(m_app);
        engine.Load();
        EXPECT_EQ(CUpdateEngine::Failed, engine.CheckVersion());
        EXPECT_NE(std::string::npos, engine.GetMessage().find("超过 1 MiB")) << engine.GetMessage();
        EXPECT_EQ(0, engine.CheckVersionQuietly());
    }
    WriteDescription("2.0", "pkg.zip");
    // Collects about 1.5 MiB of digits. Together with ZIP_STORED, which turns compression off for
    // this entry, that keeps the zip above the cap of 1 MiB.
    std::string big;
    for (int n = 0; big.size() < 1536 * 1024; ++n)
        big += std::to_string(n * 7919) + ",";
    MakePackage("pkg.zip", "z.writestr(i('readme.txt', 0o644), 'v2')\n"
                           "z.writestr(zipfile.ZipInfo('big.bin'), '" + big + "', zipfile.ZIP_STORED)\n");
    WriteSettings("MaxPackageMiB=1\r\n");
    CUpdateEngine engine(m_app);
    engine.Load();
    ASSERT_EQ(1, engine.CheckVersion());
    EXPECT_EQ(CUpdateEngine::Failed, engine.DownloadPackage());
    EXPECT_NE(std::string::npos, engine.GetMessage().find("超过 1 MiB (settings.ini 的 MaxPackageMiB)"))
        << engine.GetMessage();
    // The listing leaves out update.xml, which belongs there after a successful check, so an empty
    // text means nothing else is in "temp".
    EXPECT_EQ("", TreeListing(m_app + "temp/", "update.xml")); // no package, no half download

    // The default (256 MiB) takes it, and the package is renamed into place from "temp".
    WriteSettings("");
    CUpdateEngine again(m_app);
    again.Load();
    ASSERT_EQ(1, again.CheckVersion());
    ASSERT_EQ(CUpdateEngine::Done, again.DownloadPackage()) << again.GetMessage();
    EXPECT_EQ(ReadFileBytes(m_web + "files/pkg.zip"), ReadFileBytes(m_app + "temp/pkg.zip"));
}
