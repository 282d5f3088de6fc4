#include "shared/ui/ImageOps.h"

#include "platform/text/Gbk.h"
#include "platform/win/GdiConst.h"
#include "platform/win/SysMetrics.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace ui {

bool IsColour(QRgb pixel, std::uint32_t colorref)
{
    return static_cast<std::uint32_t>(qRed(pixel)) == (colorref & 0xFF)
        && static_cast<std::uint32_t>(qGreen(pixel)) == ((colorref >> 8) & 0xFF)
        && static_cast<std::uint32_t>(qBlue(pixel)) == ((colorref >> 16) & 0xFF);
}

QRgb ToQRgb(std::uint32_t colorref)
{
    return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

namespace {

template <typename F>
QImage MapPixels(const QImage& image, std::uint32_t transparent, F f)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (!IsColour(line[x], transparent))
                line[x] = f(line[x]);
        }
    }
    return out;
}

} // namespace

QImage GreyCopy(const QImage& image, std::uint32_t transparent)
{
    return MapPixels(image, transparent, [](QRgb p) {
        const int g = static_cast<int>(qGreen(p) * 0.587 + qBlue(p) * 0.114 + qRed(p) * 0.299);
        return qRgba(g, g, g, qAlpha(p));
    });
}

QImage DarkerCopy(const QImage& image, std::uint32_t transparent)
{
    return MapPixels(image, transparent, [](QRgb p) {
        auto dark = [](int c) { return static_cast<int>(std::trunc(c - c * 0.25)); };
        return qRgba(dark(qRed(p)), dark(qGreen(p)), dark(qBlue(p)), qAlpha(p));
    });
}

QImage MaskTransparent(const QImage& image, std::uint32_t transparent)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (IsColour(line[x], transparent))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return out;
}

QImage EmbossedImage(const QImage& masked, QRgb highlight, QRgb shadow)
{
    const QImage src = masked.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.width() + 1, src.height() + 1, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // The shape is every visible pixel that is not light: light pixels of an image read
    // as background once it is flattened to one colour.
    auto inShape = [&](int x, int y) {
        const QRgb p = src.pixel(x, y);
        return qAlpha(p) >= 128 && qGray(p) < 192;
    };
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (inShape(x, y))
                out.setPixel(x + 1, y + 1, highlight | 0xFF000000u);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (inShape(x, y))
                out.setPixel(x, y, shadow | 0xFF000000u);
    return out;
}

ImagePlacement PlaceButtonImage(int itemLeft, int itemTop, int itemWidth, int itemHeight,
                                int imageWidth, int imageHeight, bool hasTitle, bool pressed)
{
    ImagePlacement p{};
    p.captionLeft = itemLeft;
    if (hasTitle) {
        p.left = itemLeft + 3;
        p.captionLeft = itemLeft + 3 + imageWidth;
    } else {
        p.left = itemLeft + (itemWidth - imageWidth) / 2;
    }
    p.top = itemTop + (itemHeight - imageHeight) / 2;
    if (pressed) {
        p.left += 1;
        p.top += 1;
    }
    return p;
}

void Map3dColours(QImage& image)
{
    // The three greys of bitmap artwork take the 3-D colours of the user interface, so a
    // bitmap file drawn on a button blends with the button face.
    const struct { QRgb grey; int index; } map[] = {
        {qRgb(128, 128, 128), COLOR_3DSHADOW},
        {qRgb(192, 192, 192), COLOR_3DFACE},
        {qRgb(223, 223, 223), COLOR_3DLIGHT},
    };
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            for (const auto& m : map) {
                if ((line[x] | 0xFF000000u) == m.grey && qAlpha(line[x]) == 255) {
                    line[x] = ToQRgb(GetSysColor(m.index));
                    break;
                }
            }
        }
    }
}

int GetImageFileType(const std::string& path)
{
    // Upper-case ASCII letters only; a double-byte character passes whole, so a trail byte
    // in the letter range is never folded.
    std::string upper = path;
    for (size_t i = 0; i < upper.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(upper[i]);
        if (text::IsLeadByte(c) && i + 1 < upper.size()) {
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z')
            upper[i] = static_cast<char>(c - 'a' + 'A');
    }
    const size_t bmp = upper.find(".BMP");
    if (bmp != std::string::npos && bmp > 0)
        return 0;
    if (upper.find(".ICO") != std::string::npos)
        return 1;
    if (upper.find(".JPG") != std::string::npos || upper.find(".JPEG") != std::string::npos)
        return 2;
    if (upper.find(".GIF") != std::string::npos)
        return 3;
    return 4;
}

QImage LoadImageFile(const std::string& path, std::int64_t background)
{
    const int type = GetImageFileType(path);
    if (type > 3)
        return QImage();
    // A ".bmp" path must hold a bitmap; the picture types are read by their content, as a
    // picture loader does.
    QImageReader reader(QString::fromStdString(text::NativePath(path)), type == 0 ? "BMP" : QByteArray());
    reader.setDecideFormatFromContent(type != 0);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    // A converted image has every pixel set: areas a GIF leaves transparent carry alpha 0
    // rather than whatever the buffer held.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (type == 0)
        Map3dColours(image);
    if (background < 0)
        return image;
    QImage filled(image.size(), QImage::Format_ARGB32);
    filled.fill(ToQRgb(static_cast<std::uint32_t>(background)));
    QPainter painter(&filled);
    painter.drawImage(0, 0, image);
    painter.end();
    return filled;
}

} // namespace ui
