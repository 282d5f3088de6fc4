/*
 * Checks zip reading and package installation on real archives, built by Info-ZIP's zip or
 * python3's zipfile inside temporary folders. The extractor tests walk entries one at a time and
 * check names, times and modes. The installation tests run InstallPackage on a prepared program
 * folder and then look at contents, modes and leftovers, or compare a TreeListing taken before
 * with one taken after. Python snippets pass through two levels of escaping: a doubled backslash
 * in the C++ literal reaches Python as a single one.
 */
#include "updater/PackageInstall.h"
#include "updater/ZipExtractor.h"

#include "tests/support/TestSupport.h"
#include "tests/updater/UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
using updatertest::Quote;
using updatertest::Run;
using updatertest::RunPython;
using updatertest::TreeListing;

namespace {

// In C++20 a u8 literal is made of char8_t and doesn't convert to std::string. The cast changes
// the type and leaves the UTF-8 bytes as they are.
std::string U8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

// A tree with folders, an executable, a read-only file and set times, packed by Info-ZIP.
void MakeSourceTree(const std::string& root)
{
    // Names are appended directly to root, so it must end with a slash.
    std::filesystem::create_directories(root + "bin");
    std::filesystem::create_directories(root + "sub/dir");
    std::filesystem::create_directories(root + "empty");
    WriteFileBytes(root + "readme.txt", "new readme\r\n");
    WriteFileBytes(root + "bin/tool", "#!/bin/sh\necho tool\n");
    // The length is needed because of the zero byte: 6 + 1 + 4 = 11. Without it the string would
    // end after "binary".
    WriteFileBytes(root + "sub/dir/a.txt", std::string("binary\0data", 11));
    WriteFileBytes(root + "sub/locked.txt", "read only");
    // Modes are set after writing, since a file that is already 0444 can't be opened for writing
    // by an ordinary user.
    chmod((root + "bin/tool").c_str(), 0755);
    chmod((root + "sub/locked.txt").c_str(), 0444);
    // The seconds are even because a DOS time counts in steps of two; an odd second would not
    // survive packing. A failed ASSERT leaves just this helper, and the caller goes on.
    ASSERT_EQ(0, Run("cd " + Quote(root) +
                     " && find . -type f -exec touch -d '2021-03-04 05:06:08' {} +"));
}

std::string MakeInfoZipPackage(const TempDir& dir)
{
    std::string src = dir.File("src/");
    MakeSourceTree(src);
    std::string zip = dir.File("package.zip");
    // -r stores folders as entries too, so "empty" is in the archive. -X leaves out the extra time
    // fields, so the DOS time has to carry the last-write time; permission bits are still stored.
    // EXPECT is used because ASSERT can't return from a function with a result.
    EXPECT_EQ(0, Run("cd " + Quote(src) + " && zip -q -r -X " + Quote(zip) + " ."));
    return zip;
}

} // namespace

TEST(ZipExtractorTest, InfoZipPackageExtractsFoldersTimesAndModes)
{
    TempDir dir;
    std::string zip = MakeInfoZipPackage(dir);
    CZipExtractor extractor;
    ASSERT_TRUE(extractor.Open(zip));
    EXPECT_EQ(8, extractor.GetEntryCount()); // 4 folders, 4 files
    std::string dest = dir.File("dest/");
    bool sawNestedName = false;
    // The loop handles the current entry before moving on, so the first one has to be selected
    // beforehand.
    ASSERT_TRUE(extractor.GoToFirstEntry());
    do {
        ZipEntryInfo info;
        ASSERT_TRUE(extractor.GetEntryInfo(info));
        // Info-ZIP stores this name with forward slashes; GetEntryInfo is expected to report it
        // with backslashes.
        if (info.name == "sub\\dir\\a.txt")
            sawNestedName = true;
        ASSERT_TRUE(extractor.ExtractEntry(dest, false)) << info.name << ": " << extractor.GetLastError();
    } while (extractor.GoToNextEntry());
    EXPECT_TRUE(sawNestedName);
    // Same names, contents, permission bits and last-write times as the packed tree.
    EXPECT_EQ(TreeListing(dir.File("src/")), TreeListing(dest));
}

TEST(ZipExtractorTest, IgnorePathsWritesIntoTheFolderItself)
{
    TempDir dir;
    std::string zip = MakeInfoZipPackage(dir);
    CZipExtractor extractor;
    ASSERT_TRUE(extractor.Open(zip));
    ASSERT_TRUE(extractor.GoToFirstEntry());
    // The folder isn't created here, so extraction has to make it. Folder entries go through
    // ExtractEntry as well and must succeed without creating "sub".
    std::string dest = dir.File("flat/");
    do {
        ASSERT_TRUE(extractor.ExtractEntry(dest, true));
    } while (extractor.GoToNextEntry());
    EXPECT_EQ(std::string("binary\0data", 11), ReadFileBytes(dest + "a.txt"));
    EXPECT_FALSE(std::filesystem::exists(dest + "sub"));
}

TEST(ZipExtractorTest, OpenFailsForMissingOrNonArchiveFiles)
{
    TempDir dir;
    // These 14 bytes are fewer than the 22 that the end record of even an empty zip takes.
    WriteFileBytes(dir.File("text.zip"), "not an archive");
    CZipExtractor extractor;
    EXPECT_FALSE(extractor.Open(""));
    EXPECT_FALSE(extractor.Open(dir.File("missing.zip")));
    EXPECT_FALSE(extractor.Open(dir.File("text.zip")));
    // After failed opens the object must still answer: no entries, and false from navigation and
    // extraction.
    EXPECT_EQ(0, extractor.GetEntryCount());
    EXPECT_FALSE(extractor.GoToFirstEntry());
    EXPECT_FALSE(extractor.ExtractEntry(dir.File("x"), false));
}

TEST(ZipExtractorTest, EntryNamesAreCheckedAndDecoded)
{
    struct Case
    {
        std::string stored;
        bool utf8;
        std::string expected; // empty: refused
    };
    // The backslash byte follows two complete two-byte characters, so it is a separator here and
    // becomes a slash in the expected name.
    std::string gbkName = "\xcb\xb5\xc3\xf7\\\xca\xfd\xbe\xdd.txt"; // 说明\数据.txt in GBK
    // Accepted names come out with forward slashes and without "." or empty parts. A ".." is
    // refused even in "sub/..", which would not leave the folder, and so are names that reduce to
    // nothing, such as "./". The byte 0xff can't start a GBK character, and 0xc3 followed by 0x28
    // is not valid UTF-8, so each fails in the encoding its flag selects.
    const Case cases[] = {
        {"a.txt", false, "a.txt"},
        {"sub/dir/a.txt", false, "sub/dir/a.txt"},
        {"sub\\dir\\a.txt", false, "sub/dir/a.txt"},
        {"./a//b.txt", false, "a/b.txt"},
        {"dir/", false, "dir"},
        {gbkName, false, U8(u8"说明/数据.txt")},
        {U8(u8"名单.txt"), true, U8(u8"名单.txt")},
        {"../evil.txt", false, ""},
        {"..\\evil.txt", false, ""},
        {"sub/../../evil.txt", false, ""},
        {"sub/..", false, ""},
        {"/etc/evil", false, ""},
        {"\\evil", false, ""},
        {"C:/evil.txt", false, ""},
        {"c:evil.txt", false, ""},
        {"\xff\xfe.txt", false, ""},
        {"\xc3\x28.txt", true, ""},
        {"", false, ""},
        {"./", false, ""},
    };
    for (const Case& c : cases) {
        std::string native, error;
        // Both strings start empty for each case, so the checks below also show that a refusal
        // leaves native empty and sets error, while a success leaves error empty.
        bool ok = ResolveEntryName(c.stored, c.utf8, native, error);
        EXPECT_EQ(!c.expected.empty(), ok) << c.stored;
        EXPECT_EQ(c.expected, native) << c.stored;
        EXPECT_EQ(ok, error.empty()) << c.stored;
    }
}

TEST(ZipExtractorTest, NamesWithoutUtf8FlagAreGbkAndFlaggedOnesUtf8)
{
    TempDir dir;
    std::string zip = dir.File("names.zip");
    // Python writes every non-ASCII name as UTF-8 with the flag set; the GBK name is
    // patched in afterwards, byte for byte in place of an ASCII stand-in of equal length.
    ASSERT_EQ(0, RunPython("import zipfile\n"
                           "P = " + Quote(zip) + "\n"
                           "z = zipfile.ZipFile(P, 'w')\n"
                           "z.writestr('GBKGBKG.txt', 'gbk')\n"
                           "z.writestr('\\u540d\\u5355.txt', 'utf8')\n"
                           "z.close()\n"
                           "gbk = '\\u8bf4\\u660e/\\u6570.txt'.encode('gbk')\n"
                           "b = open(P, 'rb').read().replace(b'GBKGBKG.txt', gbk)\n"
                           "open(P, 'wb').write(b)\n"));
    std::filesystem::create_directories(dir.File("app"));
    std::string error;
    ASSERT_EQ(PackageInstallResult::Installed, InstallPackage(zip, dir.File("app/"), nullptr, error))
        << error;
    // The slash inside the patched name has to produce a real folder.
    EXPECT_EQ("gbk", ReadFileBytes(dir.File(U8(u8"app/说明/数.txt"))));
    EXPECT_EQ("utf8", ReadFileBytes(dir.File(U8(u8"app/名单.txt"))));
}

TEST(ZipExtractorTest, DosTimeIsReadAsLocalTime)
{
    // 2021-03-04 05:06:08: date (41 << 9 | 3 << 5 | 4), time (5 << 11 | 6 << 5 | 4).
    uint32_t dos = ((41u << 9 | 3u << 5 | 4u) << 16) | (5u << 11 | 6u << 5 | 4u);
    struct tm tm {};
    // tm_year counts from 1900 and tm_mon from 0, while the DOS year counts from 1980 (41 is 2021)
    // and its month from 1. The DOS seconds field 4 stands for 8.
    tm.tm_year = 121;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = 5;
    tm.tm_min = 6;
    tm.tm_sec = 8;
    // -1 lets mktime find out whether summer time applies; the 0 from the initialiser would claim
    // standard time. Both sides use the machine's time zone, so the test doesn't depend on which
    // one it is.
    tm.tm_isdst = -1;
    EXPECT_EQ(static_cast<int64_t>(mktime(&tm)), DosDateTimeToUnix(dos));
}

// The installation as a whole: staged, then moved into place; old files replaced, files
// the package does not name kept, nothing left behind in "temp".
TEST(PackageInstallTest, InstallsOverTheProgramFolder)
{
    TempDir dir;
    std::string zip = MakeInfoZipPackage(dir);
    std::string app = dir.File("app/");
    std::filesystem::create_directories(app + "temp");
    std::filesystem::create_directories(app + "sub");
    WriteFileBytes(app + "readme.txt", "old readme");
    WriteFileBytes(app + "keep.ini", "kept");
    // A read-only target can't be opened for writing by an ordinary user, but it can be replaced
    // by a rename, which needs write permission on the folder.
    chmod((app + "readme.txt").c_str(), 0444);
    std::vector<int> progress;
    std::string error;
    ASSERT_EQ(PackageInstallResult::Installed,
              InstallPackage(zip, app, [&](int index, int count) {
                  EXPECT_EQ(8, count);
                  progress.push_back(index);
              }, error)) << error;
    // Progress is reported once per entry, counted from 0 and in order, and folders count too: 4
    // folders and 4 files give 0 to 7.
    EXPECT_EQ((std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7}), progress);
    EXPECT_EQ("new readme\r\n", ReadFileBytes(app + "readme.txt"));
    EXPECT_EQ("kept", ReadFileBytes(app + "keep.ini"));
    struct stat st {};
    ASSERT_EQ(0, stat((app + "bin/tool").c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 0777);
    EXPECT_TRUE(std::filesystem::is_directory(app + "empty"));
    // is_empty throws for a missing path, so this also requires that "temp" itself is still there.
    EXPECT_TRUE(std::filesystem::is_empty(app + "temp"));
}

TEST(PackageInstallTest, EmptyArchiveInstallsNothing)
{
    TempDir dir;
    std::string zip = dir.File("empty.zip");
    // Closing a new archive with no entries writes just the end record, so this is a valid zip and
    // not a damaged one.
    ASSERT_EQ(0, RunPython("import zipfile\nzipfile.ZipFile(" + Quote(zip) + ", 'w').close()\n"));
    std::string error;
    EXPECT_NE(PackageInstallResult::Installed, InstallPackage(zip, dir.File("app/"), nullptr, error));
    // "app/" was not created beforehand, and a package that installs nothing must not create it
    // either.
    EXPECT_FALSE(std::filesystem::exists(dir.File("app/")));
    EXPECT_EQ(PackageInstallResult::OpenFailed,
              InstallPackage(dir.File("none.zip"), dir.File("app/"), nullptr, error));
}

// The firm's database and the settings the program keeps for it stay as they are when a
// package brings files of the same names (a package made from a whole program folder);
// where the firm has none yet, the package's copy is installed.
TEST(PackageInstallTest, TheFirmsDataAndSettingsAreNotReplaced)
{
    TempDir dir;
    std::string app = dir.File("app/");
    std::filesystem::create_directories(app + "temp");
    std::filesystem::create_directories(app + "data");
    const char* firmFiles[] = {"brindo.mdb", "brindo.mdb-wal", "database.ini", "base.ini", "email.ini",
                               "httpclient.ini", "uiprofile.ini", "data/account.ini"};
    // Each file holds its own name, so contents swapped between two of them would show as well as
    // contents replaced.
    for (const char* name : firmFiles)
        WriteFileBytes(app + name, std::string("firm ") + name);
    WriteFileBytes(app + "readme.txt", "old readme");
    std::string zip = dir.File("p.zip");
    // data/smsgate.ini is a settings file that is absent from the program folder. It shows that a
    // file is kept because it exists there, and not because settings are left out of every
    // installation.
    std::string script = "import zipfile\nz = zipfile.ZipFile(" + Quote(zip) + ", 'w')\n"
                         "z.writestr('readme.txt', 'new readme')\n"
                         "z.writestr('data/smsgate.ini', 'vendor default')\n";
    for (const char* name : firmFiles)
        script += std::string("z.writestr('") + name + "', 'vendor')\n";
    ASSERT_EQ(0, RunPython(script + "z.close()\n"));
    std::string error;
    ASSERT_EQ(PackageInstallResult::Installed, InstallPackage(zip, app, nullptr, error)) << error;
    // The ordinary file must change, otherwise the kept files would prove nothing: an installation
    // that did no work would keep them too.
    EXPECT_EQ("new readme", ReadFileBytes(app + "readme.txt"));
    EXPECT_EQ("vendor default", ReadFileBytes(app + "data/smsgate.ini"));
    for (const char* name : firmFiles)
        EXPECT_EQ(std::string("firm ") + name, ReadFileBytes(app + name)) << name;
    EXPECT_TRUE(std::filesystem::is_empty(app + "temp"));
}

// "temp" is the updater's own working folder (downloads, staging, the journal of the moves);
// what a package holds for it is not installed, so it can never stand in for the journal.
TEST(PackageInstallTest, NothingIsInstalledIntoTheUpdatersWorkingFolder)
{
    TempDir dir;
    std::string app = dir.File("app/");
    std::filesystem::create_directories(app + "temp");
    std::string zip = dir.File("p.zip");
    // The planted journal has real line breaks once Python has read the literal. The package is
    // not refused for it: the call still has to return Installed and replace readme.txt.
    ASSERT_EQ(0, RunPython("import zipfile\nz = zipfile.ZipFile(" + Quote(zip) + ", 'w')\n"
                           "z.writestr('readme.txt', 'new readme')\n"
                           "z.writestr('temp/install.journal', 'brindo-install-journal 1\\nstage install.x\\nend\\n')\n"
                           "z.writestr('temp/update.xml', 'stale')\nz.close()\n"));
    std::string error;
    ASSERT_EQ(PackageInstallResult::Installed, InstallPackage(zip, app, nullptr, error)) << error;
    EXPECT_EQ("new readme", ReadFileBytes(app + "readme.txt"));
    // Covers the two planted entries and the installer's own staging at once.
    EXPECT_TRUE(std::filesystem::is_empty(app + "temp"));
}

// A package made where files have no permission bits (only DOS attributes) must not leave
// the program unable to start: a file it replaces keeps its execute bits. Bits that the
// package does store are taken as stored.
TEST(PackageInstallTest, ReplacedProgramsStayExecutable)
{
    TempDir dir;
    std::string app = dir.File("app/");
    std::filesystem::create_directories(app + "temp");
    // Both files start as 0755, so the different results below come from what the package stores
    // for each of them.
    for (const char* name : {"orvane", "unix_plain"}) {
        WriteFileBytes(app + name, "old");
        chmod((app + name).c_str(), 0755);
    }
    std::string zip = dir.File("p.zip");
    // create_system tells how to read external_attr. With 0 (DOS) the low byte holds attributes:
    // 0x20 is archive, and 0x21 adds read-only. With 3 (Unix) the upper 16 bits hold the file
    // mode, hence the shift of 0100644 by 16.
    ASSERT_EQ(0, RunPython("import zipfile\nz = zipfile.ZipFile(" + Quote(zip) + ", 'w')\n"
                           "def dos(name, attr):\n"
                           "    e = zipfile.ZipInfo(name)\n    e.create_system = 0\n    e.external_attr = attr\n"
                           "    return e\n"
                           "z.writestr(dos('orvane', 0x20), 'new program')\n"
                           "z.writestr(dos('readme.txt', 0x20), 'new readme')\n"
                           "z.writestr(dos('locked.txt', 0x21), 'read only')\n"
                           "u = zipfile.ZipInfo('unix_plain')\nu.create_system = 3\n"
                           "u.external_attr = 0o100644 << 16\nz.writestr(u, 'plain now')\nz.close()\n"));
    std::string error;
    ASSERT_EQ(PackageInstallResult::Installed, InstallPackage(zip, app, nullptr, error)) << error;
    // The mask 07777 also lets set-user-ID, set-group-ID and sticky bits show. If stat fails, the
    // zeroed struct gives mode 0, which matches none of the expected values.
    auto mode = [&](const char* name) {
        struct stat st {};
        EXPECT_EQ(0, stat((app + name).c_str(), &st)) << name;
        return st.st_mode & 07777;
    };
    EXPECT_EQ("new program", ReadFileBytes(app + "orvane"));
    // orvane has no stored mode and keeps the 0755 of the file it replaces. readme.txt and
    // locked.txt replace nothing, so they get 0644, or 0444 with the read-only attribute.
    // unix_plain stores 0644, and that wins over the old 0755.
    EXPECT_EQ(0755u, mode("orvane"));
    EXPECT_EQ(0644u, mode("readme.txt"));
    EXPECT_EQ(0444u, mode("locked.txt"));
    EXPECT_EQ(0644u, mode("unix_plain"));
}

// Every hostile package starts with an entry that would replace a real file, so a package
// that is refused late would still show.
TEST(PackageInstallTest, HostilePackagesLeaveEverythingUntouched)
{
    struct Case
    {
        const char* label;
        std::string python; // builds the archive at path P, after a good first entry
    };
    // The symlink case stores a link (mode type 0120000) whose data is its target, then a file
    // that would be written through it; 0020000 marks a character device. The CRC case is stored
    // uncompressed so that its text can be found and changed while the checksum stays. Cutting the
    // file to two thirds removes the end record, which sits at the very end of a zip. The last two
    // cases collide with the folder "sub" and the link "data" prepared below.
    const Case cases[] = {
        {"parent folder", "z.writestr('../evil.txt', 'x')\n"},
        {"nested parent folder", "z.writestr('sub/../../evil.txt', 'x')\n"},
        {"backslash parent", "z.writestr('..\\\\evil.txt', 'x')\n"},
        {"absolute", "z.writestr(zipfile.ZipInfo('/tmp/brindo-evil.txt'), 'x')\n"},
        {"drive letter", "z.writestr('C:/evil.txt', 'x')\n"},
        {"symlink",
         "i = zipfile.ZipInfo('link')\ni.create_system = 3\ni.external_attr = 0o120777 << 16\n"
         "z.writestr(i, '../outside')\n"
         "z.writestr('link/evil.txt', 'x')\n"},
        {"device",
         "i = zipfile.ZipInfo('dev')\ni.create_system = 3\ni.external_attr = 0o020644 << 16\n"
         "z.writestr(i, '')\n"},
        {"undecodable name",
         "z.writestr('XX.txt', 'x')\nz.close()\n"
         "b = open(P, 'rb').read().replace(b'XX.txt', b'\\xff\\xfe.txt')\nopen(P, 'wb').write(b)\n"},
        {"bad crc",
         "z.writestr('data.txt', 'hello world, hello world', zipfile.ZIP_STORED)\nz.close()\n"
         "b = open(P, 'rb').read().replace(b'hello world, hello', b'hello world, HELLO', 1)\n"
         "open(P, 'wb').write(b)\n"},
        {"truncated",
         "z.writestr('big.bin', bytes(range(256)) * 64)\nz.close()\n"
         "b = open(P, 'rb').read()\nopen(P, 'wb').write(b[:len(b) * 2 // 3])\n"},
        {"file over folder", "z.writestr('sub', 'x')\n"},
        {"through a planted link", "z.writestr('data/evil.txt', 'x')\n"},
    };
    // One python3 run builds every package; starting it per case costs more than the test.
    TempDir packages;
    // Archives are numbered in table order. Snippets that patch bytes close the archive first,
    // because the central directory is written on closing; z.fp is then None, and the common
    // ending doesn't close it again.
    std::string script = "import zipfile\n";
    int n = 0;
    for (const Case& c : cases)
        script += "P = " + Quote(packages.File(std::to_string(n++) + ".zip")) +
                  "\nz = zipfile.ZipFile(P, 'w', zipfile.ZIP_DEFLATED)\n"
                  "z.writestr('readme.txt', 'new readme')\n" +
                  c.python + "if z.fp: z.close()\n";
    ASSERT_EQ(0, RunPython(script));
    // Starts again from 0 so that each case gets the archive built from its own snippet.
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // The program folder lies one level below root, so a file that escapes through "../" lands
        // in root, where the listing would show it.
        std::string root = dir.File("root/");
        std::string app = root + "app/";
        std::filesystem::create_directories(app + "temp");
        std::filesystem::create_directories(app + "sub");
        std::filesystem::create_directories(root + "outside");
        std::filesystem::create_directory_symlink("../outside", app + "data");
        WriteFileBytes(app + "readme.txt", "old readme");
        WriteFileBytes(root + "outside/victim.txt", "victim");
        std::string before = TreeListing(root);
        std::string error;
        PackageInstallResult result =
            InstallPackage(packages.File(std::to_string(n++) + ".zip"), app, nullptr, error);
        // The exact result is left open, since the cases may fail at different steps: opening,
        // checking names or extracting.
        EXPECT_NE(PackageInstallResult::Installed, result);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(before, TreeListing(root));
        // This path is outside root, so the listing can't cover it.
        EXPECT_FALSE(std::filesystem::exists("/tmp/brindo-evil.txt"));
    }
}

// A move that fails halfway puts back the files already replaced. The failure is made
// with a folder nobody may write into: immutable for root, read-only for anyone else.
TEST(PackageInstallTest, AFailedMoveRestoresWhatWasAlreadyReplaced)
{
    TempDir dir;
    std::string app = dir.File("app/");
    std::filesystem::create_directories(app + "temp");
    std::filesystem::create_directories(app + "z_locked");
    WriteFileBytes(app + "a.txt", "old a");
    WriteFileBytes(app + "b.txt", "old b");
    std::string locked = app + "z_locked";
    // The destructor runs on each way out of the test, including a skip or a failed ASSERT. It is
    // declared after dir and so runs before dir is destroyed, while the folder still has to be
    // made writable. The commands are joined with a semicolon, so chmod runs even where chattr
    // fails.
    struct Unlock
    {
        std::string path;
        ~Unlock() { updatertest::Run("chattr -i " + Quote(path) + " 2>/dev/null; chmod 755 " + Quote(path)); }
    } unlock {locked};
    // Root is not held back by permission bits, so 0555 would not make the move fail. The
    // immutable flag stops root too, but not all file systems support it, hence the skip.
    if (geteuid() == 0) {
        if (updatertest::Run("chattr +i " + Quote(locked) + " 2>/dev/null") != 0)
            GTEST_SKIP() << "no way to make a folder unwritable for root here";
    } else {
        chmod(locked.c_str(), 0555);
    }
    std::string zip = dir.File("p.zip");
    // z_locked/d.txt is the last entry, so with moves in archive order a.txt, b.txt and new_folder
    // are already in place when it fails. Undoing that means bringing back two old files and also
    // removing a new folder with its file.
    ASSERT_EQ(0, RunPython("import zipfile\nz = zipfile.ZipFile(" + Quote(zip) + ", 'w')\n"
                           "z.writestr('a.txt', 'new a')\nz.writestr('b.txt', 'new b')\n"
                           "z.writestr('new_folder/c.txt', 'new c')\n"
                           "z.writestr('z_locked/d.txt', 'new d')\nz.close()\n"));
    // Taken after the folder is locked, so its changed mode is part of both listings. File times
    // are listed too, so the old files must come back with their own times and not as fresh
    // copies.
    std::string before = TreeListing(app);
    std::string error;
    EXPECT_EQ(PackageInstallResult::ExtractFailed, InstallPackage(zip, app, nullptr, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(before, TreeListing(app));
}
