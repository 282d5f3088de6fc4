/*
 * Bitmap handles and their CBitmap owner, built on QImage. A handle is a heap GdiBitmap: CBitmap
 * holds at most one, frees it in its destructor, and refuses to create, load or attach another
 * while it has one. Attach takes ownership over and Detach gives it back, after which the caller
 * must delete the handle.
 */
#include "platform/win/Bitmap.h"

#include "platform/win/Dc.h"
#include "platform/win/ResourceRegistry.h"

#include <cstring>

HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    auto* bmp = new GdiBitmap;
    // Pixels end up 32 bits wide whatever the source, which GetObject relies on when it reports
    // the depth.
    bmp->image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                         : image.convertToFormat(QImage::Format_RGB32);
    return bmp;
}

BOOL DeleteObject(HBITMAP hBitmap)
{
    if (!hBitmap)
        return FALSE;
    delete hBitmap;
    return TRUE;
}

int GetObject(HBITMAP hBitmap, int cbBuffer, void* lpvObject)
{
    if (!hBitmap || cbBuffer < int(sizeof(BITMAP)) || !lpvObject)
        return 0;
    BITMAP bm;
    bm.bmType = 0;
    bm.bmWidth = hBitmap->image.width();
    bm.bmHeight = hBitmap->image.height();
    bm.bmPlanes = 1;
    bm.bmBitsPixel = hBitmap->mono ? 1 : 32;
    // One-bit rows are padded to 16 bits: 17 pixels take (32 / 16) * 2 = 4 bytes, against 68 at 32
    // bits.
    bm.bmWidthBytes = hBitmap->mono ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
    bm.bmBits = nullptr;
    std::memcpy(lpvObject, &bm, sizeof(bm));
    return int(sizeof(BITMAP));
}

CBitmap::~CBitmap() { DeleteObject(); }

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitcount, const void*)
{
    if (m_hBitmap || nWidth <= 0 || nHeight <= 0)
        return FALSE;
    auto* bmp = new GdiBitmap;
    // A new QImage has undefined pixels, hence the fill. A one-bit bitmap is also stored as RGB32;
    // only the mono flag tells it apart.
    bmp->image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    bmp->image.fill(Qt::black);
    bmp->mono = nBitcount == 1;
    m_hBitmap = bmp;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    bool mono = pDC && pDC->IsMonochrome();
    return CreateBitmap(nWidth, nHeight, 1, mono ? 1 : 32, nullptr);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    if (m_hBitmap)
        return FALSE;
    QImage image = win::CResourceRegistry::LoadBitmapImage(nIDResource);
    // A null image gives a null handle, so a failed load leaves the object empty and ready for
    // another try.
    m_hBitmap = CreateBitmapFromImage(image);
    return m_hBitmap != nullptr;
}

BOOL CBitmap::Attach(HBITMAP hBitmap)
{
    if (m_hBitmap || !hBitmap)
        return FALSE;
    m_hBitmap = hBitmap;
    return TRUE;
}

HBITMAP CBitmap::Detach()
{
    HBITMAP h = m_hBitmap;
    m_hBitmap = nullptr;
    return h;
}

int CBitmap::DeleteObject()
{
    if (!m_hBitmap)
        return FALSE;
    ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const { return GetObject(m_hBitmap, sizeof(BITMAP), pBitMap); }

CSize CBitmap::GetBitmapDimension() const
{
    return m_hBitmap ? CSize(m_hBitmap->image.width(), m_hBitmap->image.height()) : CSize();
}
