#pragma once
// Images through Qt's readers: BMP, JPEG, GIF, ICO and PNG, by content rather than by name.
// A transparent area stays transparent (alpha kept); every pixel of the result is set.

#include <QImage>
#include <QString>

#include <string_view>

namespace win {

// From a Qt path (file or ":/resource"); a null image when it cannot be read.
QImage LoadImageFromFile(const QString& path);
// From a path as the system writes it (GBK, "\" or "/").
QImage LoadImageFromGbkPath(std::string_view gbkPath);
// The image laid over a solid background colour (0x00BBGGRR): no alpha left.
QImage FlattenOnto(const QImage& image, unsigned colorref);

} // namespace win
