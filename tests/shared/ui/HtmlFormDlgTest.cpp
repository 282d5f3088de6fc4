// The HTML-described form: controls and their sections in file order, row heights,
// colours, presets, the values OK hands back, and names that would leave "res\".
#include "shared/ui/HtmlFormDlg.h"

#include "platform/win/ComboBox.h"
#include "shared/ui/HoverButton.h"
#include "shared/settings/TextHelpers.h"
#include "shared/ui/LabelCtrl.h"
#include "tests/support/DatabaseTest.h"

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <optional>

namespace {

// Gives each test a "res" folder for form files and an owner window for the dialogs, on top of
// what DatabaseTest sets up.
class HtmlFormDlgTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        std::filesystem::create_directories(m_dir.File("res"));
        // A fatal failure in SetUp makes gtest skip the test body, so no dialog runs without its
        // owner.
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr, 0));
    }
    void WriteForm(const std::string& html) { testsupport::WriteFileBytes(m_dir.File("res/form.htm"), html); }
    // Runs the form; body sees it shown and answers (OK when it calls OnOK).
    int Run(CHtmlFormDlg& dlg, std::function<void(CHtmlFormDlg&)> body)
    {
        // The hook takes the place of the modal loop: body acts on the shown dialog, and the
        // IDCANCEL returned here gives way to IDOK when body has called OnOK. It holds references
        // to body and dlg, which end with the call, so each Run sets it anew before DoModal.
        m_hooks->modalDialog = [&](CDialog&) {
            body(dlg);
            return IDCANCEL;
        };
        return int(dlg.DoModal());
    }
    std::string Get(CHtmlFormDlg& dlg, const std::string& section, const std::string& key)
    {
        const char* v = dlg.m_Doc.GetString(section, key);
        return v ? v : "<none>";
    }
    CWnd m_owner;
};

} // namespace

TEST_F(HtmlFormDlgTest, TheSampleFormShowsEveryKindOfControl)
{
    const char* source = std::getenv("BRINDO_SOURCE_DIR");
    // Without the environment variable the fixtures are sought below the current folder. copy_file
    // throws when a source is missing, which fails the test here rather than at a later check.
    for (const char* f : { "test_active_html_dlg.htm", "form_logo.gif" })
        std::filesystem::copy_file(std::string(source ? source : ".") + "/tests/fixtures/forms/" + f,
                                   m_dir.File(std::string("res/") + f));
    CHtmlFormDlg dlg(&m_owner);
    ASSERT_EQ(dlg.LoadForm("test_active_html_dlg.htm"), 1);
    // Presets go into section "." under the field name and must be there before DoModal.
    // CustomerName turns up in edit 8003 and PayMode selects an entry of combo box 8008, while
    // "Nobody" matches no control and simply stays in the section.
    dlg.m_Doc.SetString(".", "CustomerName", "华东商行");
    dlg.m_Doc.SetString(".", "PayMode", "转帐");
    dlg.m_Doc.SetString(".", "Nobody", "x");
    const int result = Run(dlg, [&](CHtmlFormDlg& d) {
        EXPECT_EQ(d.GetWindowText(), "表单测试");
        // img 8001, span 8002, input 8003, span 8004, input 8005, checkbox 8006, ...
        EXPECT_EQ(Get(d, "8001", "ControlType"), "Label");
        EXPECT_EQ(Get(d, "8001", "Name"), "logo");
        EXPECT_NE(d.GetDlgItem(CHtmlFormDlg::kPictureId), nullptr);
        // A plain span gets no ControlType, yet it uses up an id; otherwise the numbers after it
        // would shift.
        EXPECT_EQ(Get(d, "8002", "ControlType"), "<none>");
        EXPECT_EQ(Get(d, "8003", "ControlType"), "Edit");
        EXPECT_EQ(Get(d, "8003", "field"), "CustomerName");
        EXPECT_EQ(d.GetDlgItemText(8003), "华东商行");
        auto* phone = dynamic_cast<CLabelCtrl*>(d.GetDlgItem(8004));
        ASSERT_NE(phone, nullptr);
        EXPECT_EQ(phone->m_crText, RGB(0xC0, 0, 0)); // "#C00000" is red
        EXPECT_EQ(Get(d, "8006", "ControlType"), "CheckBox");
        EXPECT_NE(dynamic_cast<CHoverButton*>(d.GetDlgItem(8006)), nullptr);
        auto* pay = dynamic_cast<CComboBox*>(d.GetDlgItem(8008));
        ASSERT_NE(pay, nullptr);
        EXPECT_EQ(pay->GetCount(), 3);
        // The preset text chose this entry, the second of three, and the same text comes back as
        // the value after OK.
        EXPECT_EQ(pay->GetCurSel(), 1);
        EXPECT_EQ(Get(d, "8010", "ControlType"), "<none>"); // textarea
        EXPECT_EQ(Get(d, "8011", "ControlType"), "Button");
        EXPECT_NE(d.GetDlgItem(8011), nullptr);
        EXPECT_NE(d.GetDlgItem(IDOK), nullptr);
        EXPECT_NE(d.GetDlgItem(IDCANCEL), nullptr);
        // This changes only the window. The text reaches the document when OnOK collects the
        // values, as the check of 8005 after the run shows.
        d.SetDlgItemText(8005, "021-5555");
        // Saves a picture of the form for viewing when the variable names a folder; nothing is
        // checked against it.
        if (const char* dir = std::getenv("BRINDO_SHOTS"))
            d.GetSafeHwnd()->grab().save(QString::fromLocal8Bit(dir) + "/htmlform.png");
        d.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    // The window is closed by now; the answers are read from the document, under the section named
    // after each control's id.
    EXPECT_EQ(Get(dlg, "8003", "Value"), "华东商行");
    EXPECT_EQ(Get(dlg, "8005", "Value"), "021-5555");
    EXPECT_EQ(Get(dlg, "8006", "Value"), "重要客户"); // a check box gives its caption
    EXPECT_EQ(Get(dlg, "8008", "Value"), "转帐");
    EXPECT_EQ(Get(dlg, "8010", "Value"), "请填写备注");
    EXPECT_EQ(Get(dlg, "8012", "Value"), ""); // submit and reset
    EXPECT_EQ(Get(dlg, "8013", "Value"), "");
    EXPECT_EQ(Get(dlg, ".", "Nobody"), "x");
    // A key that exists only as a preset is not enough for SetValue, which answers 0 for it and 1
    // for a name the form knows.
    EXPECT_EQ(dlg.SetValue("Nobody", "y"), 0);
    EXPECT_EQ(dlg.SetValue("Phone", "1"), 1);
}

TEST_F(HtmlFormDlgTest, RowsSetTheHeightAndHostileSizesAreClamped)
{
    struct Case
    {
        const char* html;
        int height; // of the rows
    };
    // Learned from the first case and then required of the others, so the test does not depend on
    // the platform's border and title sizes. With 60 pixels of rows the window must be 50 + 60 +
    // frame high.
    int frame = -1; // what the window adds to the height it is given
    // Controls on one line share a row of 20. Two breaks after the span add two empty rows of 24,
    // giving 68. A text area takes 20 per line, so 3 lines give 60; 100000 lines stop at 1000, and
    // -4 falls back to the height of one line.
    for (const Case& c : { Case { "<html><span>a</span><input name=x>", 20 },
                           Case { "<html><span>a</span><br><br>", 20 + 24 + 24 },
                           Case { "<html><textarea rows=3>t</textarea>", 60 },
                           Case { "<html><textarea rows=100000>t</textarea>", 1000 },
                           Case { "<html><textarea rows=-4>t</textarea>", 20 } }) {
        WriteForm(c.html);
        CHtmlFormDlg dlg(&m_owner);
        ASSERT_EQ(dlg.LoadForm("form.htm"), 1);
        Run(dlg, [&](CHtmlFormDlg& d) {
            EXPECT_EQ(d.m_nFormHeight, c.height) << c.html;
            CRect rc;
            d.GetWindowRect(&rc);
            if (frame < 0)
                frame = rc.Height() - (50 + c.height);
            EXPECT_EQ(rc.Height(), 50 + c.height + frame) << c.html;
        });
    }
    WriteForm("<html><input name=a size=100000><input name=b size=-3>");
    CHtmlFormDlg dlg(&m_owner);
    dlg.LoadForm("form.htm");
    Run(dlg, [&](CHtmlFormDlg& d) {
        // Both inputs stand in the first row. Width is held between limits at both ends: the huge
        // size stops at 800 pixels and the negative one still gives 8.
        EXPECT_EQ(d.m_Layout.GetRow(0)->GetItem(0)->m_nWidth, 800);
        EXPECT_EQ(d.m_Layout.GetRow(0)->GetItem(1)->m_nWidth, 8);
    });
}

TEST_F(HtmlFormDlgTest, ColoursReadAsRedGreenBlue)
{
    struct Case
    {
        const char* text;
        bool ok;
        COLORREF color;
    };
    // The text has red first, while a COLORREF keeps red in its lowest byte, so the parts must be
    // swapped. Short numbers fill from the right: "#12" is 0x000012, which is blue 0x12. Text
    // without "#", without digits, with other letters or with nine digits is refused.
    for (const Case& c : { Case { "#FF0000", true, RGB(255, 0, 0) }, Case { "#00ff80", true, RGB(0, 255, 0x80) },
                           Case { "#12", true, RGB(0, 0, 0x12) }, Case { "red", false, 7 }, Case { "#", false, 7 },
                           Case { "#xyz", false, 7 }, Case { "#123456789", false, 7 } }) {
        // A refused text must leave the caller's colour alone, hence a start value that no
        // accepted case produces.
        COLORREF color = 7;
        EXPECT_EQ(CHtmlFormDlg::ReadColor(c.text, color), c.ok) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
    }
    WriteForm("<html><title>T</title><body bgcolor=\"#FF0000\"><span>x</span>");
    CHtmlFormDlg dlg(&m_owner);
    dlg.LoadForm("form.htm");
    Run(dlg, [&](CHtmlFormDlg& d) {
        // Lets pending paint events run before the window is grabbed.
        QApplication::processEvents();
        const QImage shot = d.GetSafeHwnd()->grab().toImage();
        // A point near the lower right corner lies away from the span and shows the form's
        // background. Swapped colour parts would give red 0 and blue 255 here.
        const QColor pixel = shot.pixelColor(shot.width() - 5, shot.height() - 5);
        EXPECT_EQ(pixel.red(), 255);
        EXPECT_EQ(pixel.blue(), 0);
    });
}

TEST_F(HtmlFormDlgTest, NamesMayNotLeaveTheResourceFolder)
{
    // The file really exists one level above "res", so the refusal of "../secret.htm" comes from
    // the name and not from a missing file.
    testsupport::WriteFileBytes(m_dir.File("secret.htm"), "<html><title>secret</title>");
    for (const char* name : { "../secret.htm", "sub/../../secret.htm", "/etc/passwd", "\\secret.htm", "..\\secret.htm" }) {
        CHtmlFormDlg dlg(&m_owner);
        EXPECT_EQ(dlg.LoadForm(name), -1) << name;
        EXPECT_TRUE(dlg.m_strHtml.empty());
    }
    // A form that is not there is not read, and says so.
    CHtmlFormDlg missing(&m_owner);
    EXPECT_EQ(missing.LoadForm("no_such_form.htm"), -1);
    EXPECT_TRUE(missing.m_strHtml.empty());
    EXPECT_TRUE(CHtmlFormDlg::IsFolderName("sub/pic.gif"));
    // Two dots inside a name are ordinary characters; only a ".." that is a whole path part leads
    // upwards.
    EXPECT_TRUE(CHtmlFormDlg::IsFolderName("a..b.gif"));

    // A picture named outside "res\" is not read.
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(m_dir.File("outside.png"))));
    ASSERT_TRUE(picture.save(QString::fromStdString(m_dir.File("res/inside.png"))));
    WriteForm("<html><img src=\"../outside.png\"><br><img src=\"inside.png\">");
    CHtmlFormDlg dlg(&m_owner);
    dlg.LoadForm("form.htm");
    Run(dlg, [&](CHtmlFormDlg& d) {
        // The refused picture keeps its place in the layout but has no width and adds no height,
        // so the form is only as high as the second picture's row.
        EXPECT_EQ(d.m_Layout.GetRow(0)->GetItem(0)->m_nWidth, 0);
        EXPECT_EQ(d.m_Layout.GetRow(1)->GetItem(0)->m_nWidth, 30);
        EXPECT_EQ(d.m_nFormHeight, 0 + 30);
    });
}

// A form file is GBK text. One that cannot be read, or does not read as GBK (saved as
// UTF-16 or, often, UTF-8 by an editor), is refused with a message naming it, rather than
// shown as an empty or garbled dialog.
TEST_F(HtmlFormDlgTest, AFormThatIsNotGbkTextIsRefusedWithAMessage)
{
    const std::string gbk = "<html><title>表单</title><span>客户名称</span><input name=a>";
    // UTF-8 runs of an even length read as GBK characters too; "中" is three bytes.
    std::string utf8, utf16 = "\xFF\xFE";
    // "中" is E4 B8 AD in UTF-8. Read as GBK, E4 B8 makes one character and AD is left as a lead
    // byte before "<", which cannot be a trail byte, so the text is recognised as not GBK.
    ASSERT_TRUE(text::GbkToUtf8("<html><title>中</title>", utf8));
    // Puts a zero byte after each character, which together with the leading FF FE makes
    // little-endian UTF-16.
    for (char c : std::string("<html><title>form</title>"))
        utf16 += std::string { c, '\0' };
    struct Case
    {
        const char* what;
        std::optional<std::string> bytes; // none: no file
        int result;
        std::string error;
    };
    const std::string path = GetAppDir() + "res\\form.htm";
    for (const Case& c : { Case { "GBK", gbk, 1, "" }, Case { "no file", std::nullopt, -1, "无法读取表单文件:" + path },
                           Case { "UTF-8", utf8, -1, "表单文件不是 GBK 文本:" + path },
                           Case { "UTF-16", utf16, -1, "表单文件不是 GBK 文本:" + path } }) {
        // Clears the form of the round before; without this the "no file" case would load the GBK
        // text written just ahead of it.
        std::filesystem::remove(m_dir.File("res/form.htm"));
        if (c.bytes)
            WriteForm(*c.bytes);
        CHtmlFormDlg dlg(&m_owner);
        EXPECT_EQ(dlg.LoadForm("form.htm"), c.result) << c.what;
        EXPECT_EQ(dlg.m_strError, c.error) << c.what;
        EXPECT_EQ(dlg.m_strHtml, c.result == 1 ? gbk : "") << c.what;
    }
    CHtmlFormDlg dlg(&m_owner);
    EXPECT_EQ(dlg.LoadForm("../form.htm"), -1);
    // A refused name is reported as it was given, while the cases above name the full path below
    // the program folder.
    EXPECT_EQ(dlg.m_strError, "无法读取表单文件:../form.htm");
}
