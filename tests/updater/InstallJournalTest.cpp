// An installation killed while it moves files: a real process, stopped with SIGKILL right
// after a given rename, and the next start that undoes what it did.
#include "shared/update/InstallJournal.h"
#include "updater/UpdateEngine.h"

#include "tests/support/TestSupport.h"
#include "tests/updater/UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
using updatertest::Quote;
using updatertest::RunPython;
using updatertest::TreeListing;

namespace {

// Runs the install probe with the fault point set; the wait status.
int RunProbeKilledAfter(int renames, const std::string& package, const std::string& app)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("BRINDO_TEST_KILL_INSTALL_AFTER=" + std::to_string(renames));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string probe = testsupport::EnvPath("BRINDO_INSTALL_PROBE");
    std::vector<char*> argv = {probe.data(), const_cast<char*>(package.c_str()), const_cast<char*>(app.c_str()),
                               nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, probe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A program folder with two files the package replaces and one it leaves alone.
void MakeInstalledFolder(const std::string& app)
{
    std::filesystem::remove_all(app);
    std::filesystem::create_directories(app + "temp");
    WriteFileBytes(app + "a.txt", "old a");
    WriteFileBytes(app + "b.txt", "old b");
    WriteFileBytes(app + "keep.txt", "kept");
}

} // namespace

TEST(InstallJournalTest, AnInstallationKilledMidMoveIsUndoneByTheNextStart)
{
    TempDir dir;
    std::string zip = dir.File("p.zip");
    // Moves in order: a.txt (2 renames), b.txt (2), d.txt (1), new_folder (mkdir), new_folder/c.txt (1).
    ASSERT_EQ(0, RunPython("import zipfile\nz = zipfile.ZipFile(" + Quote(zip) + ", 'w')\n"
                           "z.writestr('a.txt', 'new a')\nz.writestr('b.txt', 'new b')\n"
                           "z.writestr('d.txt', 'new d')\nz.writestr('new_folder/c.txt', 'new c')\nz.close()\n"));
    std::string app = dir.File("app/");
    for (int renames = 1; renames <= 5; ++renames) {
        SCOPED_TRACE("killed after rename " + std::to_string(renames));
        MakeInstalledFolder(app);
        const std::string before = TreeListing(app);
        int status = RunProbeKilledAfter(renames, zip, app);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The kill really left the folder half-way, with the journal beside it.
        EXPECT_NE(before, TreeListing(app, "temp"));
        EXPECT_TRUE(testsupport::FileExists(app + update::kInstallJournalName));

        if (renames % 2 == 1) {
            EXPECT_TRUE(update::RecoverInterruptedInstallation(app));
        } else {
            // The update program's next start does the same.
            CUpdateEngine engine(app);
            engine.Load();
        }
        EXPECT_EQ(before, TreeListing(app));
        EXPECT_TRUE(std::filesystem::is_empty(app + "temp"));
    }

    // Undisturbed, the same package installs whole and leaves no journal.
    MakeInstalledFolder(app);
    ASSERT_EQ(0, updatertest::Run(Quote(testsupport::EnvPath("BRINDO_INSTALL_PROBE")) + " " + Quote(zip) + " " + Quote(app)));
    EXPECT_EQ("new a", ReadFileBytes(app + "a.txt"));
    EXPECT_EQ("new c", ReadFileBytes(app + "new_folder/c.txt"));
    EXPECT_EQ("kept", ReadFileBytes(app + "keep.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(app + "temp"));
}

// A journal that is not whole (or not ours) is never acted on: nothing is moved, and it
// stays for someone to look at.
TEST(InstallJournalTest, AJournalThatCannotBeReadIsLeftAlone)
{
    TempDir dir;
    std::string app = dir.File("app/");
    MakeInstalledFolder(app);
    std::filesystem::create_directories(app + "temp/install.abc/old");
    WriteFileBytes(app + "temp/install.abc/old/0", "backup");
    const char* journals[] = {
        "brindo-install-journal 1\nstage install.abc\nF 0 a.txt\n",         // no end line
        "brindo-install-journal 1\nstage install.abc\nF 0 ../a.txt\nend\n", // leaves the folder
        "brindo-install-journal 1\nstage ../install.abc\nF 0 a.txt\nend\n",
        "something else\nend\n",
    };
    for (const char* journal : journals) {
        SCOPED_TRACE(journal);
        WriteFileBytes(app + update::kInstallJournalName, journal);
        const std::string before = TreeListing(app);
        EXPECT_FALSE(update::RecoverInterruptedInstallation(app));
        EXPECT_EQ(before, TreeListing(app));
    }
}
