/*
 * Reads image files into 32-bit QImages and paints images over a solid colour. The GBK loader
 * converts its path and hands it to the QString one; a failed read gives a null image.
 */
#include "platform/win/ImageFile.h"

#include "platform/text/Gbk.h"

#include <QImageReader>
#include <QPainter>

QImage win::LoadImageFromFile(const QString& path)
{
    QImageReader reader(path);
    // The content picks the decoder, so a misleading file extension does not matter.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Readers may leave indexed images whose transparent index has an undefined colour;
    // converting to 32-bit ARGB gives every pixel a defined value, with transparency as
    // alpha 0.
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_ARGB32);
    else
        image = image.convertToFormat(QImage::Format_RGB32);
    if (image.hasAlphaChannel()) {
        // Fully transparent pixels can still carry leftover colour; this sets them all to 0.
        for (int y = 0; y < image.height(); ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(p[x]) == 0)
                    p[x] = 0;
        }
    }
    return image;
}

QImage win::LoadImageFromGbkPath(std::string_view gbkPath)
{
    std::string native = text::NativePath(gbkPath);
    if (native.empty())
        return QImage();
    return LoadImageFromFile(QString::fromUtf8(native.data(), qsizetype(native.size())));
}

QImage win::FlattenOnto(const QImage& image, unsigned colorref)
{
    QImage out(image.size(), QImage::Format_RGB32);
    // Red sits in the low byte: 0x0000FF becomes QColor(255, 0, 0).
    out.fill(QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF)));
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}
