#include "updater/ProcessControl.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

using testsupport::TempDir;

namespace {

// A stand-in main program: a copy of sleep(1) under the program's file name. A script
// would not do, because a script's process shows its interpreter as its executable.
std::string MakeStandIn(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    // The name is simply appended, so folder must end with a slash.
    std::string file = folder + "orvane";
    std::filesystem::copy_file("/bin/sleep", file, std::filesystem::copy_options::overwrite_existing);
    return file;
}

// Asks 300 times, 10 ms apart, so it gives up after about 3 seconds; the last call counts a
// condition that came true during the final sleep.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 300; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Does not wait for the processes to go; a test that depends on that has to poll afterwards.
void KillAll(const std::string& file)
{
    for (pid_t pid : FindProcessesByFile(file))
        kill(pid, SIGKILL);
}

} // namespace

TEST(ProcessControlTest, FindsOnlyTheExactProgramFileAndClosesItWithSigterm)
{
    TempDir dir;
    std::string program = MakeStandIn(dir.File("app/"));
    std::string lookalike = MakeStandIn(dir.File("app/other/")); // same name, other folder
    std::string error;
    ASSERT_TRUE(StartProgramDetached(program, {"30"}, &error)) << error;
    ASSERT_TRUE(StartProgramDetached(lookalike, {"30"}, &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return FindProcessesByFile(program).size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return FindProcessesByFile(lookalike).size() == 1; }));
    EXPECT_NE(FindProcessesByFile(program), FindProcessesByFile(lookalike));
    // The first path is only the beginning of the running program's path, the second has its file
    // name in another folder; neither may match.
    EXPECT_FALSE(IsProcessRunning(dir.File("app/orv")));
    EXPECT_FALSE(IsProcessRunning(dir.File("orvane")));

    // False means that a running program was found and signalled, not that closing failed; true
    // means there was none.
    EXPECT_FALSE(CloseProcessesByName(program, false)); // asked to close
    EXPECT_TRUE(WaitFor([&] { return !IsProcessRunning(program); }));
    EXPECT_TRUE(IsProcessRunning(lookalike));
    EXPECT_TRUE(CloseProcessesByName(program, false)); // nothing left to ask
    KillAll(lookalike);
}

TEST(ProcessControlTest, AProgramIgnoringSigtermKeepsRunning)
{
    TempDir dir;
    std::string program = MakeStandIn(dir.File("app/"));
    std::string error;
    // An ignored signal stays ignored across exec.
    ASSERT_TRUE(StartProgramDetached("/bin/sh", {"-c", "trap '' TERM; exec \"$0\" 30", program}, &error))
        << error;
    ASSERT_TRUE(WaitFor([&] { return IsProcessRunning(program); }));
    EXPECT_FALSE(CloseProcessesByName(program, false));
    // That nothing happens cannot be polled for, so a signal that did work gets time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(IsProcessRunning(program));
    // The forced close must end even this program, yet it also answers false because one was
    // running.
    EXPECT_FALSE(CloseProcessesByName(program, true));
    EXPECT_TRUE(WaitFor([&] { return !IsProcessRunning(program); }));
}

TEST(ProcessControlTest, AReplacedProgramFileStillCountsAsRunning)
{
    TempDir dir;
    std::string program = MakeStandIn(dir.File("app/"));
    ASSERT_TRUE(StartProgramDetached(program, {"30"}));
    ASSERT_TRUE(WaitFor([&] { return IsProcessRunning(program); }));
    std::filesystem::copy_file("/bin/sleep", program + ".new");
    // The rename puts a new file under the name while the process goes on with the old one. Linux
    // then shows its executable's path with " (deleted)" added, which a plain comparison of paths
    // would miss.
    std::filesystem::rename(program + ".new", program);
    EXPECT_TRUE(IsProcessRunning(program));
    KillAll(program);
    EXPECT_TRUE(WaitFor([&] { return !IsProcessRunning(program); }));
}

TEST(ProcessControlTest, StartRefusesRelativeAndMissingPrograms)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(StartProgramDetached("orvane", {}, &error));
    EXPECT_FALSE(error.empty());
    // Emptied so that the next message must come from the second call.
    error.clear();
    EXPECT_FALSE(StartProgramDetached(dir.File("missing"), {}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ProcessControlTest, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    TempDir dir;
    std::string out = dir.File("args.txt");
    // If a shell ever read this text as a command, it would expand $HOME and create the file
    // "injected".
    std::string tricky = "a b; echo $HOME > " + dir.File("injected");
    ASSERT_TRUE(StartProgramDetached("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "auto", tricky}));
    // "auto|" is 5 bytes, so a longer file has begun to receive the second argument too.
    ASSERT_TRUE(WaitFor([&] { return testsupport::ReadFileBytes(out).size() > 5; }));
    EXPECT_EQ("auto|" + tricky + "|", testsupport::ReadFileBytes(out));
    EXPECT_FALSE(testsupport::FileExists(dir.File("injected")));
}
