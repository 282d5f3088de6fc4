/*
 * Checks the image work behind picture buttons: recoloured copies and masks, the etched look of a
 * disabled shape, where image and caption go, and how picture files are recognised and loaded.
 * Most images are a few hand-set pixels, so each expected value can be worked out on paper. The
 * loading tests write their files to a temporary folder and read them back, because the file name
 * as well as the content decides the result.
 */
#include "shared/ui/ImageOps.h"

#include "platform/win/GdiConst.h"
#include "platform/win/SysMetrics.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Both colours read the same with red and blue exchanged, so these tests do not depend on the byte
// order of the colour argument.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Makes an image one pixel high, so that the x position is the index in the list.
QImage Strip(const std::vector<QRgb>& pixels)
{
    QImage img(static_cast<int>(pixels.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, 0, pixels[x]);
    return img;
}

} // namespace

TEST(ImageOps, GreyAndDarkerCopiesKeepTheTransparentColour)
{
    const QImage src = Strip({qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                              qRgb(255, 0, 255), qRgb(128, 128, 128)});
    const QImage grey = ui::GreyCopy(src, kMagenta);
    // The pure colours weigh 0.299, 0.587 and 0.114 with the fraction dropped: red gives 76.2, so
    // 76, green 149.7, so 149, and blue 29.
    const int greys[] = {255, 76, 149, 29};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(qRed(grey.pixel(x, 0)), greys[x]) << x;
        EXPECT_EQ(qGreen(grey.pixel(x, 0)), greys[x]) << x;
        EXPECT_EQ(qBlue(grey.pixel(x, 0)), greys[x]) << x;
    }
    // Magenta would turn grey like the rest if it were not the transparent colour; a later mask
    // needs to find it unchanged.
    EXPECT_EQ(grey.pixel(4, 0), qRgb(255, 0, 255));

    // Each part becomes three quarters, rounded down: 255 gives 191 and 128 gives 96.
    const QImage dark = ui::DarkerCopy(src, kMagenta);
    EXPECT_EQ(dark.pixel(0, 0), qRgb(191, 191, 191));
    EXPECT_EQ(dark.pixel(1, 0), qRgb(191, 0, 0));
    EXPECT_EQ(dark.pixel(4, 0), qRgb(255, 0, 255));
    EXPECT_EQ(dark.pixel(5, 0), qRgb(96, 96, 96));

    // White as the transparent colour stays white in the grey copy and is masked out.
    const QImage greyWhite = ui::GreyCopy(src, kWhite);
    EXPECT_EQ(greyWhite.pixel(0, 0), qRgb(255, 255, 255));
    const QImage masked = ui::MaskTransparent(greyWhite, kWhite);
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(masked.pixel(1, 0)), 255);
}

TEST(ImageOps, EmbossedShapeIsEtched)
{
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage e = ui::EmbossedImage(img, qRgb(255, 255, 255), qRgb(128, 128, 128));
    // The shape is drawn twice, one pixel apart in both directions, so a 2 x 1 image needs 3 x 2.
    ASSERT_EQ(e.size(), QSize(3, 2));
    // The opaque source pixel leaves the shadow colour at its own place and the highlight one step
    // right and down. The clear source pixel draws nothing, so (1, 0) stays transparent.
    EXPECT_EQ(e.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(e.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(e.pixel(1, 0)), 0);
}

TEST(ImageOps, ImagePlacement)
{
    struct Case { bool title; bool pressed; int left; int top; int captionLeft; };
    // A 16 x 16 image in an 80 x 24 item at (10, 5).
    const std::vector<Case> cases = {
        {true, false, 13, 9, 29},
        {true, true, 14, 10, 29},
        {false, false, 42, 9, 10},
        {false, true, 43, 10, 10},
    };
    for (const Case& c : cases) {
        const ui::ImagePlacement p = ui::PlaceButtonImage(10, 5, 80, 24, 16, 16, c.title, c.pressed);
        EXPECT_EQ(p.left, c.left) << c.title << c.pressed;
        EXPECT_EQ(p.top, c.top) << c.title << c.pressed;
        EXPECT_EQ(p.captionLeft, c.captionLeft) << c.title << c.pressed;
    }
    // Odd room halves toward zero, also when the image is larger than the item.
    EXPECT_EQ(ui::PlaceButtonImage(0, 0, 21, 21, 16, 16, false, false).left, 2);
    // (10 - 16) / 2 is -3: a larger image stays centred and sticks out on both sides.
    EXPECT_EQ(ui::PlaceButtonImage(0, 0, 10, 10, 16, 16, false, false).top, -3);
}

TEST(ImageOps, FileTypes)
{
    struct Case { const char* path; int type; };
    // The types are tried in a fixed order and the first one found anywhere in the path wins,
    // whatever the real ending is; "x.gif.jpg" shows JPEG ahead of GIF. Letter case does not
    // matter, and 4 means that none was found.
    const std::vector<Case> cases = {
        {"images\\item.gif", 3},
        {"a.bmp", 0},
        {"A.BMP", 0},
        {".bmp", 4},                 // ".BMP" must come after the first character
        {"x.ico", 1},
        {"x.jpg", 2},
        {"x.JPEG", 2},
        {"pics.bmp\\x.gif", 0},      // found anywhere, ".BMP" first
        {"x.gif.jpg", 2},
        {"x.png", 4},
        {"noext", 4},
        {"\xCD\xBC\xC6\xAC.Gif", 3}, // a GBK name
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::GetImageFileType(c.path), c.type) << c.path;
}

TEST(ImageOps, LoadImageFile)
{
    testsupport::TempDir dir;
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 0));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    ASSERT_TRUE(img.save(QString::fromStdString(dir.File("t.gif")), "GIF") ||
                img.save(QString::fromStdString(dir.File("t.gif")), "PNG"));
    ASSERT_TRUE(img.save(QString::fromStdString(dir.File("t.bmp")), "BMP"));
    ASSERT_TRUE(img.save(QString::fromStdString(dir.File("t.png")), "PNG"));

    const QImage bmp = ui::LoadImageFile(dir.File("t.bmp"));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(4, 2));
    EXPECT_EQ(qRed(bmp.pixel(0, 0)), 255);

    // A bitmap file's greys take the 3-D colours; other images keep theirs.
    QImage greys(3, 1, QImage::Format_RGB32);
    // Only the exact greys are exchanged: 128 becomes the shadow colour and 192 the face colour,
    // while 193, 192, 192 is one step off and stays.
    greys.setPixel(0, 0, qRgb(128, 128, 128));
    greys.setPixel(1, 0, qRgb(192, 192, 192));
    greys.setPixel(2, 0, qRgb(193, 192, 192));
    ASSERT_TRUE(greys.save(QString::fromStdString(dir.File("g.bmp")), "BMP"));
    // The same BMP data under an .ico name keeps its greys, so the name decides about the exchange
    // and not the content.
    ASSERT_TRUE(greys.save(QString::fromStdString(dir.File("g.ico")), "BMP"));
    const QImage mapped = ui::LoadImageFile(dir.File("g.bmp"));
    EXPECT_EQ(mapped.pixel(0, 0), ui::ToQRgb(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(mapped.pixel(1, 0), ui::ToQRgb(GetSysColor(COLOR_3DFACE)));
    EXPECT_EQ(mapped.pixel(2, 0), qRgb(193, 192, 192));
    EXPECT_EQ(ui::LoadImageFile(dir.File("g.ico")).pixel(1, 0), qRgb(192, 192, 192));

    EXPECT_TRUE(ui::LoadImageFile(dir.File("t.png")).isNull());      // unknown type
    EXPECT_TRUE(ui::LoadImageFile(dir.File("missing.jpg")).isNull());
    // The ending is a known one here, so the null image comes from the failed decoding.
    testsupport::WriteFileBytes(dir.File("bad.jpg"), "not an image");
    EXPECT_TRUE(ui::LoadImageFile(dir.File("bad.jpg")).isNull());
}

TEST(ImageOps, TransparentGifAreasStayTransparentOrTakeTheBackground)
{
    // A GIF with a transparent index, written by hand: 2 x 1, pixel 0 red, pixel 1 transparent.
    const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
        0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF,             // palette: red, white
        0x21, 0xF9, 4, 0x01, 0, 0, 1, 0,               // transparent index 1
        0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,               // image descriptor
        2, 2, 0x44, 0x01, 0,                           // LZW data
        0x3B};
    testsupport::TempDir dir;
    // The data contains zero bytes, so the length has to be given; a plain C string would end at
    // the first of them.
    testsupport::WriteFileBytes(dir.File("t.gif"), std::string(reinterpret_cast<const char*>(gif), sizeof gif));

    const QImage clear = ui::LoadImageFile(dir.File("t.gif"));
    ASSERT_FALSE(clear.isNull());
    EXPECT_EQ(clear.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(clear.pixel(1, 0)), 0);

    // The second argument is the background that fills transparent pixels. Without it, as above,
    // they keep alpha 0.
    const QImage onWhite = ui::LoadImageFile(dir.File("t.gif"), 0xFFFFFF);
    EXPECT_EQ(onWhite.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(onWhite.pixel(1, 0), qRgb(255, 255, 255));
}
