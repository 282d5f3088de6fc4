#pragma once
// A GIF89a writer for small images of at most 255 colours plus one transparent index:
// enough for the program's own artwork (the image readers come from Qt; Qt writes no GIF).

#include <QImage>
#include <QString>

// Pixels with alpha below 128 become the transparent index. False when the image has more
// than 255 opaque colours or the file cannot be written.
bool WriteGif(const QImage& image, const QString& path);
