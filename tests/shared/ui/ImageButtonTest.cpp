// The image button's looks in each state, its images, and its focus and colour rules.
#include "shared/ui/ImageButton.h"
#include "platform/win/Bitmap.h"
#include "platform/win/GdiConst.h"
#include "platform/win/ResourceRegistry.h"
#include "platform/win/SysMetrics.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// COLORREF keeps red in the low byte and QRgb keeps it above green and blue, so system colours
// must be rebuilt before they are compared with pixels.
QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

QImage Grab(CWnd& wnd)
{
    // Renders the window as it is at this moment, so each change of state needs a new grab. RGB32
    // makes every pixel opaque, which lets it compare equal to a qRgb value.
    return wnd.GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A 16 x 16 image: red with a white (transparent) border of 4 pixels.
QImage Sample()
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    // Red covers 4 to 11 in both directions: 3 is still border, 4 the first red pixel and 11 the
    // last. The tests find the drawn image by these edges.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

// A top window with the button under test and a second button that can take the focus. The top
// window is declared first, so it is destroyed after its two children.
struct Fixture
{
    explicit Fixture(const char* caption = "", int width = 80)
    {
        // gtest's ASSERT macros return from the function and cannot be used in a constructor, so
        // these are EXPECT checks.
        EXPECT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
        // The button is 24 pixels high, and 80 wide by default, so (79, 23) is its last pixel in
        // the tests below.
        EXPECT_TRUE(button.Create(caption, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, CRect(10, 10, 10 + width, 34),
                                  &top, 100));
        EXPECT_TRUE(other.Create("other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 50, 90, 74), &top, 101));
        button.SetColor(0, RGB(0, 0, 200));   // hovered or pressed background
        button.SetColor(2, RGB(0, 200, 0));   // at rest
        button.SetColor(4, RGB(200, 200, 0)); // focused
    }
    // Sends the message straight to the button with no mouse button held; the real pointer stays
    // where it is.
    void Hover() { button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); }
    CWnd top;
    CImageButton button;
    CButton other;
};

} // namespace

TEST(ImageButton, StateColoursAndFrames)
{
    Fixture f;
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    const COLORREF hilite = GetSysColor(COLOR_3DHILIGHT);

    QImage img = Grab(f.button);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 200, 0)); // at rest: colour 2, no frame
    EXPECT_EQ(img.pixel(40, 12), qRgb(0, 200, 0));

    f.Hover();
    EXPECT_TRUE(f.button.IsMouseOver());
    img = Grab(f.button);
    EXPECT_EQ(img.pixel(40, 12), qRgb(0, 0, 200)); // colour 0
    // Light at the upper left and dark at the lower right look raised; the pressed button below
    // has the two exchanged.
    EXPECT_EQ(img.pixel(0, 0), Rgb(hilite));       // raised frame
    EXPECT_EQ(img.pixel(79, 23), Rgb(shadow));

    // The hover ends when the pointer leaves, the focus goes, a mode is cancelled or the
    // button is disabled.
    for (UINT message : {WM_MOUSELEAVE, WM_KILLFOCUS, WM_CANCELMODE, WM_ENABLE}) {
        // Each round has to start a new hover because the message before has ended the last one.
        // The zero wParam is what makes WM_ENABLE mean "disabled".
        f.Hover();
        ASSERT_TRUE(f.button.IsMouseOver());
        f.button.SendMessage(message, 0, 0);
        EXPECT_FALSE(f.button.IsMouseOver()) << message;
    }
    // Moving with the button held from outside does not start a hover.
    f.button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(f.button.IsMouseOver());

    // The grab has to come between press and release, since the sunken look lasts only while the
    // mouse button is down.
    QTest::mousePress(f.button.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
    img = Grab(f.button);
    EXPECT_EQ(img.pixel(40, 12), qRgb(0, 0, 200)); // pressed: colour 0
    EXPECT_EQ(img.pixel(0, 0), Rgb(shadow));       // sunken frame
    EXPECT_EQ(img.pixel(79, 23), Rgb(hilite));
    QTest::mouseRelease(f.button.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));

    // Index 6 is refused with result 3, and the colours already set stay as they were.
    EXPECT_EQ(f.button.SetColor(6, 0), 3);
    EXPECT_EQ(f.button.GetColor(2), RGB(0, 200, 0));
}

TEST(ImageButton, ImageBesideTheCaptionShiftsWhenPressed)
{
    Fixture f("");
    // The same bitmap serves both buttons of this test, so setting it must not use it up.
    GdiBitmap bmp{Sample(), false};
    ASSERT_EQ(f.button.SetBitmapHandles(&bmp, RGB(255, 255, 255)), 0);
    // Without a caption the image is centred: left (80 - 16) / 2 = 32, top (24 - 16) / 2 = 4.
    QImage img = Grab(f.button);
    EXPECT_EQ(img.pixel(32 + 4, 4 + 4), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(32 + 3, 4 + 4), qRgb(0, 200, 0)); // the white border is transparent
    // Column 43 and row 15 hold the last red pixel, which shows that the image is drawn in its own
    // size.
    EXPECT_EQ(img.pixel(32 + 11, 4 + 11), qRgb(255, 0, 0));

    QTest::mousePress(f.button.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));
    img = Grab(f.button);
    // Pressing moves the image one pixel right and down. The first red pixel goes from (36, 8) to
    // (37, 9), so the old place now shows the pressed background.
    EXPECT_EQ(img.pixel(32 + 4, 4 + 4), qRgb(0, 0, 200));
    EXPECT_EQ(img.pixel(32 + 5, 4 + 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(32 + 12, 4 + 12), qRgb(255, 0, 0));
    QTest::mouseRelease(f.button.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 12));

    // With a caption the image sits 3 pixels from the left edge.
    Fixture g("添加");
    ASSERT_EQ(g.button.SetBitmapHandles(&bmp, RGB(255, 255, 255)), 0);
    img = Grab(g.button);
    EXPECT_EQ(img.pixel(3 + 4, 4 + 4), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(3 + 3, 4 + 4), qRgb(0, 200, 0));
}

TEST(ImageButton, GreyCopyAtRestColourWhenHovered)
{
    Fixture f;
    GdiBitmap bmp{Sample(), false};
    // The third argument selects the copy shown at rest; the image in its own colours appears
    // under the pointer. Red 255 turns into grey 76, while the transparent border still lets the
    // background through.
    ASSERT_EQ(f.button.SetBitmapHandles(&bmp, RGB(255, 255, 255), CImageButton::GreyCopy()), 0);
    QImage img = Grab(f.button);
    EXPECT_EQ(img.pixel(36, 8), qRgb(76, 76, 76));
    EXPECT_EQ(img.pixel(35, 8), qRgb(0, 200, 0));
    f.Hover();
    img = Grab(f.button);
    EXPECT_EQ(img.pixel(36, 8), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(35, 8), qRgb(0, 0, 200));

    ASSERT_EQ(f.button.SetBitmapHandles(&bmp, RGB(255, 255, 255), CImageButton::DarkerCopy()), 0);
    // The hover has to end first, because the darker copy is seen only at rest. Three quarters of
    // 255 is 191.
    f.button.SendMessage(WM_MOUSELEAVE);
    img = Grab(f.button);
    EXPECT_EQ(img.pixel(36, 8), qRgb(191, 0, 0));

    // No bitmap: no image and result 0.
    EXPECT_EQ(f.button.SetBitmapHandles(nullptr, 0), 0);
    EXPECT_FALSE(f.button.HasImage());
}

TEST(ImageButton, BitmapsFromResourcesAndFiles)
{
    // The registry is shared by the whole process, so the entry is taken out again at the end of
    // the test.
    win::CResourceRegistry::RegisterBitmap(nullptr, 135, [] { return Sample(); });
    Fixture f;
    EXPECT_EQ(f.button.SetBitmaps(135, RGB(255, 255, 255)), 0);
    EXPECT_TRUE(f.button.HasImage());
    // The result is 0 here as well as on success; only HasImage tells the two apart.
    EXPECT_EQ(f.button.SetBitmaps(4242, RGB(255, 255, 255)), 0); // a missing resource leaves no image
    EXPECT_FALSE(f.button.HasImage());

    testsupport::TempDir dir;
    // Qt's own GIF support may only read, so the sample is then stored as BMP data under the .gif
    // name, and the loader has to recognise the content.
    ASSERT_TRUE(Sample().save(QString::fromStdString(dir.File("item.gif")), "GIF")
                || Sample().save(QString::fromStdString(dir.File("item.gif")), "BMP"));
    EXPECT_EQ(f.button.SetBitmapFile(dir.File("item.gif").c_str(), RGB(255, 255, 255)), 0);
    EXPECT_TRUE(f.button.HasImage());
    // A file that does not load keeps the previous image.
    EXPECT_EQ(f.button.SetBitmapFile(dir.File("missing.gif").c_str(), RGB(255, 255, 255)), 0);
    EXPECT_TRUE(f.button.HasImage());
    win::CResourceRegistry::Unregister(nullptr);
}

TEST(ImageButton, DisabledLooksEtchedAndHandsOnOnlyItsOwnFocus)
{
    Fixture f("确定");
    // Focus can be given and read back reliably only in the active window, so the test waits up to
    // a second for that.
    f.top.GetSafeHwnd()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.top.GetSafeHwnd(), 1000));

    // Focus elsewhere stays where it is.
    f.other.SetFocus();
    f.button.EnableWindow(FALSE);
    EXPECT_EQ(CWnd::GetFocus(), &f.other);
    f.button.EnableWindow(TRUE);

    f.button.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &f.button);
    QImage img = Grab(f.button);
    EXPECT_EQ(img.pixel(2, 2), qRgb(200, 200, 0)); // focused: colour 4
    // This time the button itself has the focus. A disabled window cannot keep it, so it passes to
    // the other tab stop.
    f.button.EnableWindow(FALSE);
    EXPECT_EQ(CWnd::GetFocus(), &f.other);

    // The caption is drawn etched: highlight and shadow, no caption colour.
    img = Grab(f.button);
    bool shadow = false;
    // Where the letters fall depends on the font, so the whole picture is searched for the shadow
    // colour.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            shadow = shadow || img.pixel(x, y) == Rgb(GetSysColor(COLOR_3DSHADOW));
    EXPECT_TRUE(shadow);
}

TEST(ImageButton, PushButtonOnlyAndDefaultStyle)
{
    Fixture f;
    f.button.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(f.button.SendMessage(BM_GETCHECK), 0);
    // The type bits stay owner-drawn whatever style is asked for. Being the default button is
    // remembered apart from them and reported through WM_GETDLGCODE, where the two flags exclude
    // each other.
    EXPECT_EQ(f.button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_TRUE(f.button.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
    f.button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(f.button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    const LRESULT code = f.button.SendMessage(WM_GETDLGCODE);
    EXPECT_TRUE(code & DLGC_DEFPUSHBUTTON);
    EXPECT_FALSE(code & DLGC_UNDEFPUSHBUTTON);

    // The default style can also come with Create: it is noted and then replaced by the
    // owner-drawn type. The button is declared after the fixture, so it goes before its parent
    // window does.
    CImageButton def;
    ASSERT_TRUE(def.Create("默认", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(100, 10, 180, 34), &f.top, 102));
    EXPECT_TRUE(def.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(def.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
}
