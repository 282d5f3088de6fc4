#pragma once
// Bitmaps. A bitmap handle (HBITMAP) is a GdiBitmap: an opaque 32-bit image, or a
// monochrome one (black and white pixels, used as masks: blitting colour into it gives
// white where the source has the source context's background colour, blitting it into
// colour gives the target's text colour for black and background colour for white).
// Handles are freed with ::DeleteObject or by the CBitmap that holds them.

#include "platform/win/GdiObject.h"
#include "platform/win/WinTypes.h"

#include <QImage>

class CDC;

struct GdiBitmap
{
    QImage image; // Format_RGB32, or Format_ARGB32 when loaded with an alpha channel
    bool mono = false;
};

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

HBITMAP CreateBitmapFromImage(const QImage& image);
BOOL DeleteObject(HBITMAP hBitmap);
int GetObject(HBITMAP hBitmap, int cbBuffer, void* lpvObject);

class CBitmap : public CGdiObject
{
public:
    CBitmap() = default;
    ~CBitmap() override;

    // nBitcount 1 makes a monochrome bitmap, anything else a colour one; bits are ignored.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    // Monochrome when the context holds a monochrome bitmap (a fresh memory context does).
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // From the current module's resources (bitmaps registered by id).
    BOOL LoadBitmap(UINT nIDResource);
    BOOL Attach(HBITMAP hBitmap);
    HBITMAP Detach();
    int DeleteObject() override;
    bool IsEmpty() const override { return m_hBitmap == nullptr; }
    int GetBitmap(BITMAP* pBitMap) const;
    CSize GetBitmapDimension() const;
    HBITMAP GetSafeHandle() const { return m_hBitmap; }
    operator HBITMAP() const { return m_hBitmap; }

    QImage* GetImage() { return m_hBitmap ? &m_hBitmap->image : nullptr; }
    const QImage* GetImage() const { return m_hBitmap ? &m_hBitmap->image : nullptr; }

private:
    HBITMAP m_hBitmap = nullptr;
};
