// The program itself: started offscreen on a fresh program folder, logged in through the
// start-up probe, closed by SIGTERM as the update program closes it.
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A fresh program folder: the built program and its files, a new database, no settings.
void CopyProgramFolder(const testsupport::TempDir& dir)
{
    const fs::path app = std::getenv("BRINDO_APP_DIR");
    for (const auto& entry : fs::directory_iterator(app)) {
        const std::string name = entry.path().filename().string();
        if (name == "brindo.mdb" || name == "data" || name == "mailrecv" || name == "temp" ||
            (name.ends_with(".ini") && name != "tovrel.ini"))
            continue;
        fs::copy(entry.path(), dir.File(name), fs::copy_options::recursive);
    }
    ASSERT_TRUE(shelltest::MakeProgramDatabase(dir.Path()));
}

} // namespace

TEST(OrvaneSmokeTest, StartsLogsInAndClosesOnSigterm)
{
    testsupport::TempDir dir;
    CopyProgramFolder(dir);

    const std::string shot = dir.File("frame.png");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BRINDO_TEST_LOGIN", "roded:roded");
    env.insert("BRINDO_TEST_SCREENSHOT", QString::fromStdString(shot));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(dir.File("orvane")), {});
    ASSERT_TRUE(process.waitForStarted(5000));

    QByteArray out;
    while (!out.contains("login ok: roded") && process.state() == QProcess::Running && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains("login ok: roded")) << out.constData() << process.readAllStandardError().constData();

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "SIGTERM is a normal close, not a kill";
    EXPECT_EQ(process.exitCode(), 0);

    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull()) << "the frame is grabbed before it closes";
    EXPECT_GT(image.width(), 300);
    const std::string account = testsupport::ReadFileBytes(dir.File("data/account.ini"));
    EXPECT_NE(account.find("UserName=roded"), std::string::npos) << account;
    if (const char* keep = std::getenv("BRINDO_KEEP_SCREENSHOT"))
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
}

// An update killed while it moved files left a journal: the program's start puts the old
// files back before it uses any of them.
TEST(OrvaneSmokeTest, StartUndoesAnInterruptedUpdate)
{
    testsupport::TempDir dir;
    CopyProgramFolder(dir);
    // The state after two moves: readme.txt replaced (the old one in old/0) and added.txt
    // moved in; the journal was written before the first of them.
    fs::create_directories(dir.File("temp/install.t1/old"));
    fs::create_directories(dir.File("temp/install.t1/new"));
    testsupport::WriteFileBytes(dir.File("temp/install.t1/old/0"), "old readme");
    testsupport::WriteFileBytes(dir.File("readme.txt"), "new readme");
    testsupport::WriteFileBytes(dir.File("added.txt"), "new file");
    testsupport::WriteFileBytes(dir.File("temp/install.journal"),
                                "brindo-install-journal 1\nstage install.t1\nF 0 readme.txt\nF - added.txt\nend\n");

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BRINDO_BENCH_STARTUP", "1"); // cancels the login, which ends the program
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(dir.File("orvane")), {});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(process.waitForFinished(20000)) << process.readAllStandardError().constData();

    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("readme.txt")), "old readme");
    EXPECT_FALSE(testsupport::FileExists(dir.File("added.txt")));
    EXPECT_TRUE(fs::is_empty(dir.File("temp")));
}

// Start-up to the login's first paint on a database file loads neither the server engine
// and the client library it needs (with its twenty libraries) nor Qt's image format
// plugins (the login shows no picture): the dynamic linker's report of each file it loads,
// in one stream with the probe's line, shows what came before the login painted.
TEST(OrvaneSmokeTest, LoginPaintsWithoutTheServerLibrariesOrImageFormats)
{
    testsupport::TempDir dir;
    CopyProgramFolder(dir);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BRINDO_BENCH_STARTUP", "1"); // prints when the login has painted, then cancels it
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
    env.insert("LD_DEBUG", "files");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(dir.File("orvane")), {});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(process.waitForFinished(20000));
    const std::string out = process.readAll().toStdString();
    const size_t login = out.find("login dialog painted after");
    ASSERT_NE(login, std::string::npos) << out;
    const std::string before = out.substr(0, login);
    EXPECT_NE(before.find("libQt6Widgets"), std::string::npos) << "the report is read";
    for (const char* late : { "libpq", "libbrindo_pg", "/imageformats/" })
        EXPECT_EQ(before.find(late), std::string::npos) << late << " loads before the login paints";
}
