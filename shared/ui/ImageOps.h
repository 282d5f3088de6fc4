#pragma once
// Pixel rules of the image button and the image loader, on QImage and apart from any
// window. Colours are COLORREF values (0x00BBGGRR); a pixel "is" the transparent colour
// when its red, green and blue equal it.

#include <QImage>

#include <cstdint>
#include <string>

namespace ui {

bool IsColour(QRgb pixel, std::uint32_t colorref);
QRgb ToQRgb(std::uint32_t colorref);

// A copy in which every pixel other than the transparent colour becomes its grey level
// trunc(G*0.587 + B*0.114 + R*0.299) in all three channels.
QImage GreyCopy(const QImage& image, std::uint32_t transparent);
// A copy in which every channel c of every pixel other than the transparent colour
// becomes trunc(c - c*0.25).
QImage DarkerCopy(const QImage& image, std::uint32_t transparent);
// The image as it is drawn: pixels of the transparent colour (and pixels that were
// already transparent) let the background show.
QImage MaskTransparent(const QImage& image, std::uint32_t transparent);
// The disabled look of a masked image: its shape drawn in `highlight` one pixel right and
// down, then in `shadow` over it. The result is one pixel wider and higher.
QImage EmbossedImage(const QImage& masked, QRgb highlight, QRgb shadow);

// Where the image button puts its image in an item rectangle: beside the caption at
// 3 pixels from the left edge, or centred when there is no caption; centred vertically;
// one pixel right and down while pressed. `captionLeft` is where the caption area starts.
struct ImagePlacement
{
    int left;
    int top;
    int captionLeft;
};
ImagePlacement PlaceButtonImage(int itemLeft, int itemTop, int itemWidth, int itemHeight,
                                int imageWidth, int imageHeight, bool hasTitle, bool pressed);

// Image file types by the extension found in the path (upper-cased, anywhere in it):
// 0 ".BMP" after the first character, 1 ".ICO", 2 ".JPG"/".JPEG", 3 ".GIF", 4 none.
int GetImageFileType(const std::string& path);

// The greys 128, 192 and 223 of an image become the 3-D shadow, face and light colours
// (what loading a bitmap file with mapped 3-D colours does).
void Map3dColours(QImage& image);

// Loads a ".bmp", ".ico", ".jpg"/".jpeg" or ".gif" file (path in the system's form) as a
// 32-bit image; a null image for other types or a file that does not load. With a
// background colour (not -1) the picture is drawn over that colour, otherwise its
// transparent areas stay transparent. Bitmap files have their 3-D greys mapped.
QImage LoadImageFile(const std::string& path, std::int64_t background = -1);

} // namespace ui
