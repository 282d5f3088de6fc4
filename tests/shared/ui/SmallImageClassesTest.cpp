// The image bitmap, the hover check box and the picture static.
#include "shared/ui/HoverButton.h"
#include "shared/ui/ImageBitmap.h"
#include "shared/ui/PictureStatic.h"
#include "platform/win/Dc.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Writes a one-colour image whose top-left pixel is white, which gives the transparency test one
// pixel to leave out. The format argument, not the file name, chooses the encoding. EXPECT is used
// because gtest's ASSERT macros need a function returning void.
std::string SaveImage(const testsupport::TempDir& dir, const char* name, QSize size, QRgb colour, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    const std::string path = dir.File(name);
    EXPECT_TRUE(img.save(QString::fromStdString(path), format));
    return path;
}

class Parent : public CWnd
{
public:
    // Keeps both message parameters in order of arrival, so a test can check when a command came
    // as well as what it carried.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.emplace_back(wParam, lParam);
        return TRUE;
    }
    std::vector<std::pair<WPARAM, LPARAM>> m_commands;
};

} // namespace

TEST(ImageBitmap, LoadsOnceAndDrawsTransparently)
{
    testsupport::TempDir dir;
    const std::string red = SaveImage(dir, "red.bmp", QSize(4, 4), qRgb(255, 0, 0), "BMP");
    const std::string blue = SaveImage(dir, "blue.bmp", QSize(4, 4), qRgb(0, 0, 255), "BMP");
    CImageBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadImage(red.c_str()));
    // The failed second load must leave the red image in place, which the pixel check below
    // confirms.
    EXPECT_FALSE(bitmap.LoadImage(blue.c_str())); // keeps the bitmap it holds
    ASSERT_NE(bitmap.GetImage(), nullptr);
    EXPECT_EQ(bitmap.GetImage()->pixel(1, 1), qRgb(255, 0, 0));
    CImageBitmap none;
    EXPECT_FALSE(none.LoadImage(dir.File("x.png").c_str()));
    EXPECT_EQ(LoadImageFile(dir.File("missing.jpg").c_str(), -1), nullptr);

    // Drawn into a green bitmap: the white corner leaves the green visible.
    CBitmap target;
    target.Attach(CreateBitmapFromImage([] {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(qRgb(0, 255, 0));
        return img;
    }()));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&target);
    // The 4x4 image covers target pixels 2 to 5, because the right and bottom of a CRect are
    // exclusive. Its white pixel (0, 0) falls on (2, 2) and its red pixel (1, 1) on (3, 3), while
    // (6, 6) lies just outside.
    CImageBitmap::DrawTransparent(&dc, &bitmap, CRect(2, 2, 6, 6), RGB(255, 255, 255));
    // Puts the previous bitmap back so that the device context no longer holds target when its
    // pixels are read.
    dc.SelectObject(old);
    const QImage* out = target.GetImage();
    EXPECT_EQ(out->pixel(2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(out->pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(out->pixel(6, 6), qRgb(0, 255, 0));
}

TEST(HoverButton, ClickTogglesAndTellsTheParent)
{
    Parent top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    CHoverButton box;
    ASSERT_TRUE(box.Create("已付款", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 150, 34), &top, 7001));
    EXPECT_EQ(box.GetCheck(), 0);
    QTest::mouseClick(box.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    EXPECT_EQ(box.GetCheck(), 1);
    EXPECT_TRUE(top.m_commands.empty()); // posted
    // Delivers the posted command. Until the event loop runs, the box is already checked but the
    // parent knows nothing of it.
    QApplication::processEvents();
    ASSERT_EQ(top.m_commands.size(), 1u);
    // The low word is the control's id and the high word the notification code, 0 for a click. The
    // second parameter is 0 too, so a parent must identify the box by its id.
    EXPECT_EQ(top.m_commands[0].first, MAKEWPARAM(7001, 0));
    EXPECT_EQ(top.m_commands[0].second, 0);
    QTest::mouseClick(box.GetSafeHwnd(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    EXPECT_EQ(box.GetCheck(), 0);

    // Any of these states is reduced to 0 or 1. States 1 and 2 count as checked but 3 does not, so
    // a plain test for non-zero would break the last row. The BM_GETCHECK message has to agree
    // with the method.
    struct Case { int state; int check; };
    for (const Case& c : std::vector<Case>{{1, 1}, {2, 1}, {0, 0}, {3, 0}}) {
        box.SetCheck(c.state);
        EXPECT_EQ(box.GetCheck(), c.check) << c.state;
        EXPECT_EQ(box.SendMessage(BM_GETCHECK), c.check) << c.state;
    }

    // The indicator is green when checked.
    box.SetCheck(1);
    // Row 12 is half way down the 24 pixel high box. Scanning the first 30 columns finds the
    // indicator without fixing its exact place.
    const QImage img = box.GetSafeHwnd()->grab().toImage();
    bool green = false;
    for (int x = 0; x < 30; ++x)
        green = green || img.pixel(x, 12) == qRgb(0, 255, 0);
    EXPECT_TRUE(green);
}

TEST(PictureStatic, NaturalSizeOrScaledToTheControl)
{
    testsupport::TempDir dir;
    const std::string small = SaveImage(dir, "small.jpg", QSize(20, 10), qRgb(0, 0, 255), "BMP"); // content decides
    const std::string wide = SaveImage(dir, "wide.bmp", QSize(200, 10), qRgb(0, 0, 255), "BMP");
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    // A yellow parent keeps the area beside the picture from being mistaken for the blue of the
    // images.
    top.SetClassBackground(RGB(255, 255, 0));
    CPictureStatic pic;
    ASSERT_TRUE(pic.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), &top, 1));
    EXPECT_FALSE(pic.SetPicture(dir.File("missing.gif").c_str()));
    ASSERT_TRUE(pic.SetPicture(small.c_str()));
    EXPECT_EQ(pic.m_picture.m_nWidth, 20);
    EXPECT_EQ(pic.m_picture.m_nHeight, 10);
    QImage img = pic.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(img.pixel(10, 5), qRgb(0, 0, 255));
    EXPECT_NE(img.pixel(50, 30), qRgb(0, 0, 255)); // natural size at the top-left

    // At 200 pixels the picture is wider than the 100 pixel control. Its natural height is only
    // 10, so blue at row 30 shows that the height was stretched as well.
    ASSERT_TRUE(pic.SetPicture(wide.c_str()));
    img = pic.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(img.pixel(50, 30), qRgb(0, 0, 255)); // scaled to the control

    // Uses the natural size of the picture, 200 by 10, and not the 100 by 50 it was just scaled
    // to.
    pic.SizeToPicture();
    CRect rc;
    pic.GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(200, 10));
}
