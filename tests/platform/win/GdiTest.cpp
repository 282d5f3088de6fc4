// Painting: device contexts over bitmaps and windows, checked pixel by pixel; fonts; and
// images read through Qt with their transparency kept.
#include "platform/win/Artwork.h"
#include "platform/win/Bitmap.h"
#include "platform/win/Dc.h"
#include "platform/win/GdiConst.h"
#include "platform/win/ImageFile.h"
#include "platform/win/SysMetrics.h"
#include "platform/win/Wnd.h"
#include "resources/art/GifWriter.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Turns Qt's pixel into a COLORREF so that tests can compare with RGB values. The two store red
// and blue in opposite order, so the raw numbers would not match, and the alpha is dropped.
COLORREF At(const QImage& image, int x, int y)
{
    QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// A white 32-bit drawing surface whose pixels can be read back. The bitmap stays selected for the
// object's whole life, since Image reads what the context is drawing on.
struct MemoryCanvas
{
    explicit MemoryCanvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        // The bitmap is created without pixel data, so the fill gives it known contents.
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
    // The members go in reverse order, the bitmap before the context, so the bitmap has to be
    // deselected first.
    ~MemoryCanvas() { dc.SelectObject(old); }
    const QImage& Image() const { return *dc.GetDeviceImage(); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old;
};

// Paints a blue area, a white and black frame and a yellow caption, in that order, since each step
// draws over the one before.
class PaintedWindow : public CWnd
{
public:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 0, 255));
        dc.Draw3dRect(&rc, RGB(255, 255, 255), RGB(0, 0, 0));
        // Draw3dRect leaves its second colour, black here, as the background colour; opaque text
        // would stand on a black box.
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 0));
        CRect text(rc);
        // DT_VCENTER takes effect only together with DT_SINGLELINE.
        dc.DrawText("客户", &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

} // namespace

// Checks which pixels belong to a shape at its edges, where being off by one would show.
TEST(Gdi, FillsFramesAndLinesKeepTheSystemsEdges)
{
    MemoryCanvas c(20, 20);
    // From 2 with a size of 10 the frame covers pixels 2 to 11. The top right corner at (11, 2)
    // takes the second colour, because the right edge runs the full height.
    c.dc.Draw3dRect(2, 2, 10, 10, RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(At(c.Image(), 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(At(c.Image(), 10, 2), RGB(255, 0, 0));
    EXPECT_EQ(At(c.Image(), 11, 2), RGB(0, 0, 255)); // the right edge, top to bottom
    EXPECT_EQ(At(c.Image(), 2, 11), RGB(0, 0, 255));
    EXPECT_EQ(At(c.Image(), 12, 12), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetBkColor(), RGB(0, 0, 255)); // fills go through the background colour

    CPen pen(PS_SOLID, 1, RGB(0, 128, 0));
    CBrush brush(RGB(200, 200, 0));
    CPen* oldPen = c.dc.SelectObject(&pen);
    CBrush* oldBrush = c.dc.SelectObject(&brush);
    // The right and bottom coordinates stay outside: 14 to 18 draws pixels 14 to 17, so 17 is pen
    // colour and 18 is still white.
    c.dc.Rectangle(14, 14, 18, 18);
    EXPECT_EQ(At(c.Image(), 14, 14), RGB(0, 128, 0));
    EXPECT_EQ(At(c.Image(), 17, 17), RGB(0, 128, 0));
    EXPECT_EQ(At(c.Image(), 15, 15), RGB(200, 200, 0));
    EXPECT_EQ(At(c.Image(), 18, 18), RGB(255, 255, 255));
    c.dc.MoveTo(0, 19);
    c.dc.LineTo(5, 19); // the end point stays out
    EXPECT_EQ(At(c.Image(), 0, 19), RGB(0, 128, 0));
    EXPECT_EQ(At(c.Image(), 4, 19), RGB(0, 128, 0));
    EXPECT_EQ(At(c.Image(), 5, 19), RGB(255, 255, 255));
    // The pen and brush are destroyed before the canvas, so the old ones have to be selected again
    // while they still exist.
    c.dc.SelectObject(oldPen);
    c.dc.SelectObject(oldBrush);
}

TEST(Gdi, MaskBlitsLeaveTheTransparentColourOut)
{
    // The classic two-blit transparency: a monochrome mask made from the image's white,
    // ANDed onto the target, then the image with white blackened ORed over it.
    CBitmap image;
    image.CreateBitmap(4, 1, 1, 32, nullptr);
    {
        // The inner block lets go of the bitmap before imageDC selects it, as a bitmap can be
        // selected into one context at a time.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&image);
        dc.SetPixel(0, 0, RGB(255, 255, 255));
        dc.SetPixel(1, 0, RGB(255, 0, 0));
        dc.SetPixel(2, 0, RGB(255, 255, 255));
        dc.SetPixel(3, 0, RGB(0, 0, 255));
        dc.SelectObject(old);
    }
    CDC imageDC, maskDC;
    imageDC.CreateCompatibleDC(nullptr);
    maskDC.CreateCompatibleDC(nullptr);
    CBitmap mask;
    mask.CreateBitmap(4, 1, 1, 1, nullptr);
    CBitmap* oldImage = imageDC.SelectObject(&image);
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    // When colour is copied to a monochrome bitmap, pixels equal to the source's background colour
    // become white and the others black. White is therefore the transparent colour here.
    imageDC.SetBkColor(RGB(255, 255, 255));
    maskDC.BitBlt(0, 0, 4, 1, &imageDC, 0, 0, SRCCOPY);
    EXPECT_EQ(maskDC.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(maskDC.GetPixel(1, 0), RGB(0, 0, 0));
    // Going from monochrome to colour, white mask pixels take the target's background colour and
    // black ones its text colour. With black and white set this way round, the AND blackens the
    // transparent pixels and keeps the rest.
    imageDC.SetBkColor(RGB(0, 0, 0));
    imageDC.SetTextColor(RGB(255, 255, 255));
    imageDC.BitBlt(0, 0, 4, 1, &maskDC, 0, 0, SRCAND);
    EXPECT_EQ(imageDC.GetPixel(0, 0), RGB(0, 0, 0));

    MemoryCanvas target(4, 1);
    target.dc.FillSolidRect(0, 0, 4, 1, RGB(10, 200, 30));
    // The opposite colours from the blit before: transparent pixels are ANDed with white and stay,
    // and image pixels are ANDed with black and cleared for the OR.
    target.dc.SetBkColor(RGB(255, 255, 255));
    target.dc.SetTextColor(RGB(0, 0, 0));
    target.dc.BitBlt(0, 0, 4, 1, &maskDC, 0, 0, SRCAND);
    // Pixel 0 becomes (10, 200, 30) OR black, which is unchanged; pixel 1 becomes black OR red,
    // which is red.
    target.dc.BitBlt(0, 0, 4, 1, &imageDC, 0, 0, SRCPAINT);
    EXPECT_EQ(At(target.Image(), 0, 0), RGB(10, 200, 30));
    EXPECT_EQ(At(target.Image(), 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(At(target.Image(), 2, 0), RGB(10, 200, 30));
    EXPECT_EQ(At(target.Image(), 3, 0), RGB(0, 0, 255));

    MemoryCanvas again(4, 1);
    again.dc.FillSolidRect(0, 0, 4, 1, RGB(1, 2, 3));
    // Takes the image out of its context so that src can select it below.
    imageDC.SelectObject(oldImage);
    maskDC.SelectObject(oldMask);
    CDC src;
    src.CreateCompatibleDC(nullptr);
    CBitmap* oldSrc = src.SelectObject(&image);
    // The same effect in one call, with black as the key colour because the image's white pixels
    // have already been blackened.
    again.dc.TransparentBlt(0, 0, 4, 1, &src, 0, 0, 4, 1, RGB(0, 0, 0));
    EXPECT_EQ(At(again.Image(), 0, 0), RGB(1, 2, 3)); // blackened by the AND above
    EXPECT_EQ(At(again.Image(), 1, 0), RGB(255, 0, 0));
    src.SelectObject(oldSrc);
}

// Checks font creation, text widths and the measuring mode of DrawText, which draws nothing and
// writes the needed size into the rectangle.
TEST(Gdi, TextMeasuresAndCalcRect)
{
    MemoryCanvas c(200, 60);
    CFont font;
    // The size is in tenths of a point: 100 is 10 points, or 13.3 pixels at 96 dots per inch. The
    // log font gives it as -13, where the minus sign means character height without the internal
    // leading.
    ASSERT_TRUE(font.CreatePointFont(100, "宋体"));
    LOGFONT lf;
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(font.GetQFont().family(), QStringLiteral("AR PL UMing CN"));
    c.dc.SelectObject(&font);
    CSize one = c.dc.GetTextExtent("客户");
    CSize two = c.dc.GetTextExtent("客户客户");
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_GE(one.cx, 24);
    // A width of 30 is too narrow for the three words on one line, so DT_WORDBREAK has to wrap
    // them.
    CRect calc(0, 0, 30, 0);
    int h = c.dc.DrawText("客户 客户 客户", &calc, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(h, one.cy); // wrapped to more than one line
    EXPECT_EQ(calc.Height(), h);
    CRect single(0, 0, 0, 0);
    c.dc.DrawText("A&B", &single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    CRect prefixed(0, 0, 0, 0);
    c.dc.DrawText("A&B", &prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(single.Width(), prefixed.Width()); // '&' drawn only with DT_NOPREFIX
    // Selects a stock font so that the local font, which is destroyed before the canvas, is no
    // longer in use by it.
    c.dc.SelectStockObject(DEFAULT_GUI_FONT);
}

TEST(Gdi, WindowPaintsThroughItsPaintContext)
{
    PaintedWindow w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 30), nullptr, 0));
    // Grabbing renders the widget into an image, which runs OnPaint without depending on what is
    // visible on the screen.
    QImage shot = w.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(At(shot, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(At(shot, 79, 29), RGB(0, 0, 0));
    EXPECT_EQ(At(shot, 3, 3), RGB(0, 0, 255));
    // Glyph edges are blended with the blue, so near-yellow pixels are counted instead of testing
    // one place. The limit on blue keeps the white frame out of the count.
    int yellow = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) > 200 && qBlue(shot.pixel(x, y)) < 100)
                ++yellow;
    EXPECT_GT(yellow, 20); // the caption was drawn
}

TEST(Gdi, EraseFillsTheClassBackground)
{
    CWnd w;
    // The window has no paint handler of its own, so the colour found in the picture comes from
    // erasing the background.
    w.SetClassBackground(RGB(12, 34, 56));
    ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 20, 20), nullptr, 0));
    QImage shot = w.GetSafeHwnd()->grab().toImage();
    EXPECT_EQ(At(shot, 10, 10), RGB(12, 34, 56));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
}

// Follows transparency from a written GIF through loading, flattening and a bitmap blit.
TEST(Images, GifTransparencyStaysTransparentAndEveryPixelIsDefined)
{
    testsupport::TempDir dir;
    QImage art(4, 2, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    art.setPixel(1, 0, qRgb(200, 0, 0));
    art.setPixel(2, 1, qRgb(0, 0, 200));
    QString path = QString::fromStdString(dir.File("a.gif"));
    ASSERT_TRUE(WriteGif(art, path));
    QImage loaded = win::LoadImageFromFile(path);
    ASSERT_FALSE(loaded.isNull());
    ASSERT_TRUE(loaded.hasAlphaChannel());
    // The whole value must be zero, not just the alpha, so that no leftover colour sits under a
    // transparent pixel.
    EXPECT_EQ(loaded.pixel(0, 0), 0u); // transparent, and a defined value
    EXPECT_EQ(loaded.pixel(1, 0), qRgb(200, 0, 0));
    EXPECT_EQ(loaded.pixel(2, 1), qRgb(0, 0, 200));
    QImage onWhite = win::FlattenOnto(loaded, RGB(255, 255, 255));
    EXPECT_EQ(onWhite.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(onWhite.pixel(1, 0), qRgb(200, 0, 0));

    // Drawn through a bitmap with SRCCOPY, the transparent part leaves the target alone.
    CBitmap bitmap;
    // The bitmap object takes over the handle made from the image.
    bitmap.Attach(CreateBitmapFromImage(loaded));
    MemoryCanvas target(4, 2);
    target.dc.FillSolidRect(0, 0, 4, 2, RGB(0, 255, 0));
    CDC src;
    src.CreateCompatibleDC(nullptr);
    CBitmap* old = src.SelectObject(&bitmap);
    target.dc.BitBlt(0, 0, 4, 2, &src, 0, 0, SRCCOPY);
    src.SelectObject(old);
    EXPECT_EQ(At(target.Image(), 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(At(target.Image(), 1, 0), RGB(200, 0, 0));
}

// The reader goes by a file's content and not its extension, and gives a null image for a missing
// or unreadable file.
TEST(Images, ReadersByContentAndMissingFiles)
{
    testsupport::TempDir dir;
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    for (const char* name : { "x.bmp", "x.jpg" })
        ASSERT_TRUE(img.save(QString::fromStdString(dir.File(name))));
    // BMP keeps exact colours, so a pixel can be compared. JPEG is lossy, so the next check asks
    // only whether the file was read.
    EXPECT_EQ(win::LoadImageFromFile(QString::fromStdString(dir.File("x.bmp"))).pixel(1, 1), qRgb(1, 2, 3));
    EXPECT_FALSE(win::LoadImageFromFile(QString::fromStdString(dir.File("x.jpg"))).isNull());
    // A bitmap saved under a misleading name is still read.
    ASSERT_TRUE(img.save(QString::fromStdString(dir.File("y.gif")), "BMP"));
    EXPECT_FALSE(win::LoadImageFromFile(QString::fromStdString(dir.File("y.gif"))).isNull());
    EXPECT_TRUE(win::LoadImageFromFile(QString::fromStdString(dir.File("missing.bmp"))).isNull());
    testsupport::WriteFileBytes(dir.File("bad.jpg"), "not an image");
    EXPECT_TRUE(win::LoadImageFromFile(QString::fromStdString(dir.File("bad.jpg"))).isNull());
    EXPECT_FALSE(win::LoadImageFromGbkPath(dir.File("x.bmp")).isNull());
}

TEST(Images, ProgramArtworkIsCompiledInAndShipped)
{
    win::RegisterProgramArtwork();
    CBitmap toolbar;
    ASSERT_TRUE(toolbar.LoadBitmap(win::IDB_TOOLBAR_IMAGE));
    EXPECT_EQ(toolbar.GetBitmapDimension(), CSize(16, 16));
    EXPECT_EQ(At(*toolbar.GetImage(), 0, 0), RGB(255, 255, 255)); // white: the mask colour
    CBitmap tree;
    ASSERT_TRUE(tree.LoadBitmap(win::IDB_TREE_IMAGES));
    EXPECT_EQ(tree.GetBitmapDimension().cy, 15);
    // The tree's pictures lie side by side in one strip, each 16 wide, so the width has to divide
    // evenly.
    EXPECT_EQ(tree.GetBitmapDimension().cx % 16, 0);
    EXPECT_FALSE(win::ProgramIcon().isNull());

    // The pictures of the program folder: GIFs keep transparent corners, the JPEG reads.
    const char* source = std::getenv("BRINDO_SOURCE_DIR"); // set by ctest
    // Stops the test when the variable is missing, since building a std::string from a null
    // pointer is undefined.
    ASSERT_NE(source, nullptr);
    std::string images = std::string(source) + "/resources/app/images/";
    for (const char* gif : { "item.gif", "folder.gif", "prev.gif", "next.gif" }) {
        QImage img = win::LoadImageFromGbkPath(images + gif);
        ASSERT_FALSE(img.isNull()) << gif;
        EXPECT_EQ(img.width(), 16) << gif;
        // The bottom left corner is sampled, and an alpha of 0 means fully transparent.
        EXPECT_EQ(qAlpha(img.pixel(0, img.height() - 1)), 0) << gif;
    }
    EXPECT_EQ(win::LoadImageFromGbkPath(images + "list_site.jpg").size(), QSize(16, 16));
    EXPECT_FALSE(win::LoadImageFromGbkPath(images + "brindo.ico").isNull());
}
