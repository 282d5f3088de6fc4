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

TEST(OrvaneSmokeTest, StartsLogsInAndClosesOnSigterm)
{
    testsupport::TempDir dir;
    const fs::path app = std::getenv("BRINDO_APP_DIR");
    for (const auto& entry : fs::directory_iterator(app)) {
        const std::string name = entry.path().filename().string();
        if (name == "brindo.mdb" || name == "data" || name == "mailrecv" || (name.ends_with(".ini") && name != "tovrel.ini"))
            continue;
        fs::copy(entry.path(), dir.File(name), fs::copy_options::recursive);
    }
    ASSERT_TRUE(shelltest::MakeProgramDatabase(dir.Path()));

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
