// The About box: its texts from the product's settings file and settings.ini, the links'
// targets, its title and size, and a missing settings.ini.
#include "shell/AboutDlg.h"

#include "tests/support/DatabaseTest.h"

#include <QApplication>

namespace {

// Runs the About box against a tovrel.ini written into the test's folder; only the test that needs
// settings.ini adds it. DoModal reaches the modalDialog hook, which reads the labels while their
// windows exist, and the texts go back to the test for comparison. A test that needs more of the
// live dialog passes a check, which runs inside the same hook.
class AboutDlgTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        testsupport::WriteFileBytes(m_dir.File("tovrel.ini"),
                                    "[Register]\r\nProductName=Brindo 客户管理\r\nHomepage=https://brindo.example/\r\n"
                                    "Support=help@brindo.example\r\nSales=010-12345678\r\nCopyright=(C) Quorvel\r\n");
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr, 0));
    }
    // Runs the box and returns the text of every child window, top to bottom.
    std::vector<std::string> Run(std::function<void(CAboutDlg&)> check = {})
    {
        CAboutDlg dlg;
        dlg.InitModalIndirect(&m_owner);
        dlg.m_strSettingsFile = "tovrel.ini";
        std::vector<std::string> texts;
        // The lambda refers to locals of Run, so it is good only for the DoModal call below.
        m_hooks->modalDialog = [&](CDialog&) {
            for (CWnd* w : { static_cast<CWnd*>(&dlg.m_wndProductName), static_cast<CWnd*>(&dlg.m_wndVersion),
                             static_cast<CWnd*>(&dlg.m_wndPublishDate), static_cast<CWnd*>(&dlg.m_wndHomepage),
                             static_cast<CWnd*>(&dlg.m_wndSupport), static_cast<CWnd*>(&dlg.m_wndSales),
                             static_cast<CWnd*>(&dlg.m_wndCopyright) })
                texts.push_back(w->GetWindowText());
            if (check)
                check(dlg);
            return IDCANCEL;
        };
        dlg.DoModal();
        return texts;
    }
    CWnd m_owner;
};

} // namespace

TEST_F(AboutDlgTest, ShowsBothFilesAndOpensItsLinks)
{
    testsupport::WriteFileBytes(m_dir.File("settings.ini"), "[Application]\r\nVersion=2.1.0\r\nPublishDate=2026-12-01\r\n");
    std::vector<std::string> opened;
    m_hooks->openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    std::vector<std::string> captions;
    const auto texts = Run([&](CAboutDlg& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "关于");
        // The captions share the ID 80, so they are told apart only by their order among the
        // siblings.
        for (CWnd* child = dlg.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            if (child->GetDlgCtrlID() == 80)
                captions.push_back(child->GetWindowText());
        EXPECT_EQ(dlg.m_wndSupport.GetURL(), "mailto:help@brindo.example");
        EXPECT_EQ(dlg.m_wndHomepage.GetURL(), "https://brindo.example/");
        EXPECT_EQ(dlg.m_wndProductName.m_strFaceName, "隶书");
        EXPECT_TRUE(dlg.m_wndCopyright.m_bBold);
        CRect rc;
        dlg.GetWindowRect(&rc);
        // A horizontal dialog unit is a quarter of the font's average character width: at 6
        // pixels, 280 units give 280 * 6 / 4 = 420.
        EXPECT_GT(rc.Width(), 400); // 280 x 160 dialog units
        // Support is clicked before the homepage, which fixes the order expected in opened.
        for (CLinkLabel* link : { &dlg.m_wndSupport, &dlg.m_wndHomepage })
            link->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            dlg.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/about.png");
    });
    // The support label shows the bare address; mailto: appears only in its URL.
    EXPECT_EQ(texts, (std::vector<std::string> { "Brindo 客户管理", "2.1.0", "2026-12-01", "https://brindo.example/",
                                                  "help@brindo.example", "010-12345678", "(C) Quorvel" }));
    EXPECT_EQ(captions,
              (std::vector<std::string> { "版 本 号", "发布日期", "产品主页", "技术支持", "销售热线", "版权所有" }));
    EXPECT_EQ(opened, (std::vector<std::string> { "mailto:help@brindo.example", "https://brindo.example/" }));
}

TEST_F(AboutDlgTest, WithoutSettingsIniVersionAndDateStayEmpty)
{
    const auto texts = Run();
    // Fatal, because the indexing below would run past the end of an empty vector had the hook not
    // run.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Brindo 客户管理");
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[2], "");
    EXPECT_EQ(texts[6], "(C) Quorvel");
}
