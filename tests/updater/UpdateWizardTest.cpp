/*
 * Operates the update wizard as a user would, by clicking its Next button and reading the text,
 * progress bar and message boxes it shows. The fixture prepares an installed version 1.0 and a
 * server with a signed 2.0, and hooks take the place of the modal loop and the message boxes so
 * nothing waits for a person. Each dialog test acts inside the modalDialog hook while DoModal is
 * running, then checks what DoModal returned. The last test starts the updater program itself as a
 * separate process.
 */
#include "updater/UpdateWizardDlg.h"

#include "platform/sys/AppPath.h"
#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"
#include "updater/ProcessControl.h"

#include "tests/support/TestSupport.h"
#include "tests/updater/UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sodium.h>
#include <thread>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
using updatertest::Quote;

namespace {

// Looks every 10 ms for about three seconds and once more at the end, for changes made by other
// processes.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 300; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The buffer has room for the closing NUL that libsodium writes; the resize removes it, so it does
// not get into settings.ini.
std::string Base64(const unsigned char* bytes, size_t size)
{
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Returns the path it creates, so that m_app can be initialised with a folder that already exists
// when SetUp runs.
std::string MakeFolder(const std::string& path)
{
    std::filesystem::create_directories(path);
    return path;
}

// An installed version 1.0 with a running stand-in main program, and a server offering a
// signed version 2.0 whose main program leaves a note when started.
class UpdateWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::SetProgramDirForTesting(m_app);
        std::filesystem::create_directories(m_web + "files");
        // The result is 0 the first time and 1 when the library is already initialised; only a
        // negative value is a failure.
        ASSERT_GE(sodium_init(), 0);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        // Needed only here, where the package is signed. A test that changes pkg.zip later has no
        // key to sign it with.
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        WriteFileBytes(m_app + "readme.txt", "v1");
        std::filesystem::copy_file("/bin/sleep", m_app + "orvane");
        WriteFileBytes(m_app + "settings.ini",
                       "[Application]\r\nName=Brindo\r\nVersion=1.0\r\nmodule=orvane\r\n"
                       "updateurl=" + Url("update.xml") + "\r\nUpdateKey=" + Base64(pk, sizeof pk) + "\r\n");
        WriteFileBytes(m_web + "update.xml",
                       "<?xml version=\"1.0\"?>\n<update><version>2.0</version><feature>更快的列表</feature>"
                       "<location>" + Url("files/") + "</location><file name=\"pkg.zip\"/>"
                       "<publishdate>2026-12-01</publishdate></update>\n");
        std::string zip = m_web + "files/pkg.zip";
        // The entry for orvane carries the mode 0o100755 in the upper half of external_attr, a
        // regular file that may be executed, so that the wizard can start it at the end.
        ASSERT_EQ(0, updatertest::RunPython(
                         "import zipfile\nz = zipfile.ZipFile(" + Quote(zip) + ", 'w')\n"
                         "z.writestr('readme.txt', 'v2')\n"
                         "i = zipfile.ZipInfo('orvane')\ni.create_system = 3\ni.external_attr = 0o100755 << 16\n"
                         "z.writestr(i, '#!/bin/sh\\necho started > \"$(dirname \"$0\")/restarted.txt\"\\n')\n"
                         "z.close()\n"));
        WriteFileBytes(zip + ".sig", updatertest::SignRelease(sk, ReadFileBytes(zip), "2.0"));
        // Answers each box with OK at once and keeps its text. A test can then count the messages,
        // and none of them blocks it.
        m_hooks->messageBox = [this](const win::MessageBoxRequest& request) {
            m_messages.push_back(request.text);
            return IDOK;
        };
    }

    void TearDown() override
    {
        for (pid_t pid : FindProcessesByFile(m_app + "orvane"))
            kill(pid, SIGKILL);
        sys::SetProgramDirForTesting("");
    }

    void StartStandIn(bool ignoreTerm)
    {
        std::string file = m_app + "orvane";
        if (ignoreTerm)
            ASSERT_TRUE(StartProgramDetached("/bin/sh", {"-c", "trap '' TERM; exec \"$0\" 30", file}));
        else
            ASSERT_TRUE(StartProgramDetached(file, {"30"}));
        ASSERT_TRUE(WaitFor([&] { return IsProcessRunning(file); }));
    }

    // click() runs the handler before it returns, so callers can check the step and the text on
    // the next line.
    static void ClickNext(CUpdateWizardDlg& dlg)
    {
        auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(CUpdateWizardDlg::kNextId)->GetSafeHwnd());
        ASSERT_NE(nullptr, button);
        button->click();
    }

    static bool NextEnabled(CUpdateWizardDlg& dlg)
    {
        return dlg.GetDlgItem(CUpdateWizardDlg::kNextId)->IsWindowEnabled();
    }

    static std::string Text(CUpdateWizardDlg& dlg)
    {
        return dlg.GetDlgItemText(CUpdateWizardDlg::kTextId);
    }

    TempDir m_dir;
    std::string m_app = MakeFolder(m_dir.File("app/"));
    updatertest::WebFolder m_site = updatertest::NewWebFolder();
    std::string m_web = m_site.path;

    std::string Url(const std::string& path) const { return m_site.url + path; }
    win::ScopedHooks m_hooks;
    std::vector<std::string> m_messages;
};

} // namespace

// Covers the four steps in order: check, download, close the main program, install. One more click
// finishes. Next stays disabled in the closing step until a timer tick finds that the program is
// gone.
TEST_F(UpdateWizardTest, NextWalksThroughTheWholeUpdate)
{
    StartStandIn(false);
    CUpdateWizardDlg dlg(m_app);
    int shown = 0;
    m_hooks->modalDialog = [&](CDialog&) {
        ++shown;
        EXPECT_NE(std::string::npos, Text(dlg).find("本程序将引导你对 Brindo 进行升级"));
        ClickNext(dlg);
        EXPECT_EQ(1, dlg.GetStep());
        EXPECT_NE(std::string::npos, Text(dlg).find("检测到最新版本: 2.0\r\n新版本具有一下特征:\r\n更快的列表"));
        ClickNext(dlg);
        EXPECT_EQ("下载升级文件包...\r\n下载完毕", Text(dlg));
        ClickNext(dlg);
        EXPECT_EQ("关闭主程序", Text(dlg));
        EXPECT_FALSE(NextEnabled(dlg));
        // The timer's ticks, without waiting a second for each.
        EXPECT_TRUE(WaitFor([&] {
            dlg.SendMessage(WM_TIMER, CUpdateWizardDlg::kTimerId, 0);
            return NextEnabled(dlg);
        }));
        ClickNext(dlg);
        EXPECT_NE(std::string::npos, Text(dlg).find("安装完毕\r\n\r\n点击'完成',Brindo 将重新启动"));
        EXPECT_EQ("完成", dlg.GetDlgItem(CUpdateWizardDlg::kNextId)->GetWindowText());
        EXPECT_FALSE(dlg.GetProgress().IsWindowVisible());
        dlg.GetSafeHwnd()->grab().save(QString::fromStdString(m_dir.File("wizard.png")));
        // wizard.png lies in the test's temporary folder; this variable names a second place for a
        // picture to keep.
        if (const char* keep = std::getenv("BRINDO_KEEP_SCREENSHOT"))
            dlg.GetSafeHwnd()->grab().save(QString::fromUtf8(keep));
        ClickNext(dlg);
        return IDCANCEL;
    };
    // The hook itself returns IDCANCEL, so IDOK can only come from the last click, which ended the
    // dialog.
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(1, shown);
    EXPECT_TRUE(m_messages.empty()) << text::ToUtf8Lenient(m_messages.empty() ? "" : m_messages[0]);
    EXPECT_EQ("v2", ReadFileBytes(m_app + "readme.txt"));
    CIniDocument settings;
    settings.Load(m_app + "settings.ini");
    EXPECT_STREQ("2.0", settings.GetString("Application", "Version"));
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(m_app + "restarted.txt") == "started\n"; }));
}

TEST_F(UpdateWizardTest, AProgramThatStaysOpenIsReportedOnceAfterTenSeconds)
{
    StartStandIn(true);
    CUpdateWizardDlg dlg(m_app);
    m_hooks->modalDialog = [&](CDialog&) {
        ClickNext(dlg);
        ClickNext(dlg);
        ClickNext(dlg);
        int low = -1, high = -1;
        dlg.GetProgress().GetRange(low, high);
        EXPECT_EQ(0, low);
        EXPECT_EQ(10, high);
        // Each tick moves the bar by one, so it stands at 5 after the fifth. The range ends at 10;
        // ticks 11 and 12 are there to show that the message is not repeated.
        for (int tick = 1; tick <= 12; ++tick) {
            dlg.SendMessage(WM_TIMER, CUpdateWizardDlg::kTimerId, 0);
            if (tick == 5) {
                EXPECT_EQ(5, dlg.GetProgress().GetPos());
            }
        }
        EXPECT_EQ(1u, m_messages.size());
        if (!m_messages.empty()) {
            EXPECT_EQ("关闭主程序失败,请手工关闭", m_messages[0]);
        }
        EXPECT_FALSE(NextEnabled(dlg));
        // Closed by hand: the next tick lets the user go on.
        for (pid_t pid : FindProcessesByFile(m_app + "orvane"))
            kill(pid, SIGKILL);
        // The process must be gone before the next tick is sent, or that tick would still find it
        // running and leave Next disabled.
        EXPECT_TRUE(WaitFor([&] { return !IsProcessRunning(m_app + "orvane"); }));
        dlg.SendMessage(WM_TIMER, CUpdateWizardDlg::kTimerId, 0);
        EXPECT_TRUE(NextEnabled(dlg));
        EXPECT_EQ(10, dlg.GetProgress().GetPos());
        return IDCANCEL;
    };
    // Cancelled before the installation step, so the old readme.txt must still be there.
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ("v1", ReadFileBytes(m_app + "readme.txt"));
}

TEST_F(UpdateWizardTest, AFailureIsShownAndEndsTheWizard)
{
    WriteFileBytes(m_web + "files/pkg.zip.sig", "AAAA");
    CUpdateWizardDlg dlg(m_app);
    m_hooks->modalDialog = [&](CDialog&) {
        ClickNext(dlg);
        ClickNext(dlg);
        // A value the test does not expect from DoModal. Getting IDCANCEL instead shows that the
        // failed download had already ended the dialog.
        return -5; // the wizard must have ended by itself
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_NE(std::string::npos, m_messages[0].find("没有安装任何文件"));
    EXPECT_EQ("v1", ReadFileBytes(m_app + "readme.txt"));
}

// In automatic mode the check comes before the dialog is shown. With nothing new, DoModal returns
// IDCANCEL without reaching the modal hook and without a message.
TEST_F(UpdateWizardTest, AutomaticModeWithTheSameVersionNeverShowsTheWizard)
{
    WriteFileBytes(m_web + "update.xml", "<update><version>1.0</version></update>");
    CUpdateWizardDlg dlg(m_app);
    dlg.SetAutomatic(1);
    bool shown = false;
    m_hooks->modalDialog = [&](CDialog&) {
        shown = true;
        return IDOK;
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_FALSE(shown);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(UpdateWizardTest, AutomaticModeWithANewVersionStartsChecking)
{
    CUpdateWizardDlg dlg(m_app);
    dlg.SetAutomatic(1);
    m_hooks->modalDialog = [&](CDialog&) {
        // The first click was posted; it runs once events are processed.
        dlg.PumpMessages();
        // The test has not clicked anything, so step 1 is the work of the posted click alone.
        EXPECT_EQ(1, dlg.GetStep());
        EXPECT_NE(std::string::npos, Text(dlg).find("检测到最新版本: 2.0"));
        return IDCANCEL;
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

// The program itself, started as the main program starts it after the first login.
TEST_F(UpdateWizardTest, UpdaterProgramWithAutoAndNoNewVersionExitsQuietly)
{
    WriteFileBytes(m_web + "update.xml", "<update><version>1.0</version></update>");
    const char* appDir = std::getenv("BRINDO_APP_DIR");
    ASSERT_NE(nullptr, appDir);
    // The copy runs from the test's program folder, so it works on the settings.ini there.
    // LD_LIBRARY_PATH points back to the original folder for its shared libraries, and the
    // offscreen platform lets Qt run without a display.
    std::filesystem::copy_file(std::string(appDir) + "/updater", m_app + "updater");
    std::string out = m_dir.File("out.txt");
    auto started = std::chrono::steady_clock::now();
    int rc = updatertest::Run("LD_LIBRARY_PATH=" + Quote(appDir) + " QT_QPA_PLATFORM=offscreen " +
                              Quote(m_app + "updater") + " auto > " + Quote(out) + " 2>&1");
    EXPECT_EQ(0, rc);
    // A dialog left waiting for a click would hold the process up, so the time limit is part of
    // the check.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // A wizard that had been shown would have been reported as an unanswered dialog.
    EXPECT_EQ(std::string::npos, ReadFileBytes(out).find("unanswered")) << ReadFileBytes(out);
    // Shows that the description was fetched, so the quiet exit came after a real check and not
    // from stopping early.
    EXPECT_TRUE(testsupport::FileExists(m_app + "temp/update.xml"));
}
