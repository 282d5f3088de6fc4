/*
 * Holds equally sized pictures and paints them into a device context, over a solid colour if one
 * is set. One of the Create calls has to come first: it fixes the cell size and sets the flag that
 * the adding calls check. Bitmaps get their transparent pixels from a key colour or a mask and are
 * then cut up by AddStrip, while icons and loose images go through AddImage and become one cell
 * each. An index is a plain position in the vector, so removing an image shifts the later ones
 * down.
 */
#include "platform/win/ImageList.h"

#include "platform/win/Bitmap.h"
#include "platform/win/Cursor.h"
#include "platform/win/Dc.h"
#include "platform/win/ResourceRegistry.h"

namespace {

QImage Masked(const QImage& src, COLORREF crMask)
{
    QImage out = src.convertToFormat(QImage::Format_ARGB32);
    if (crMask == CLR_INVALID)
        return out;
    // COLORREF has red in its lowest byte, QRgb has blue there, so the channels are repacked:
    // 0x0000FF becomes 0xFF0000. The mask drops the alpha qRgb adds, so pixels match on colour
    // alone.
    QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask)) & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((p[x] & 0xFFFFFF) == key)
                p[x] = 0;
    }
    return out;
}

} // namespace

BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    if (m_bCreated || cx <= 0 || cy <= 0)
        return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_bCreated = true;
    return TRUE;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int, COLORREF crMask)
{
    QImage strip = win::CResourceRegistry::LoadBitmapImage(nBitmapID);
    if (strip.isNull() || m_bCreated || cx <= 0)
        return FALSE;
    // The size must be set before AddStrip, which cuts by it; the strip's own height becomes the
    // cell height.
    m_cx = cx;
    m_cy = strip.height();
    m_bCreated = true;
    AddStrip(Masked(strip, crMask));
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_bCreated)
        return FALSE;
    m_images.clear();
    m_bCreated = false;
    return TRUE;
}

int CImageList::AddStrip(const QImage& strip)
{
    if (strip.isNull() || m_cx <= 0)
        return -1;
    int first = int(m_images.size());
    // Only whole cells are taken: a strip 50 wide with m_cx 16 gives cells at 0, 16 and 32, and
    // the last 2 columns are dropped.
    for (int x = 0; x + m_cx <= strip.width(); x += m_cx) {
        QImage cell(m_cx, m_cy, QImage::Format_ARGB32);
        // Starts fully transparent, so a strip lower than m_cy leaves the rows beneath it clear.
        cell.fill(0);
        QImage part = strip.copy(x, 0, m_cx, std::min(m_cy, strip.height()));
        for (int y = 0; y < part.height(); ++y)
            for (int i = 0; i < m_cx; ++i)
                cell.setPixel(i, y, part.pixel(i, y));
        m_images.push_back(cell);
    }
    return int(m_images.size()) > first ? first : -1;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    if (!m_bCreated || !pbmImage || !pbmImage->GetImage())
        return -1;
    return AddStrip(Masked(*pbmImage->GetImage(), crMask));
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (!m_bCreated || !pbmImage || !pbmImage->GetImage())
        return -1;
    QImage image = pbmImage->GetImage()->convertToFormat(QImage::Format_ARGB32);
    if (pbmMask && pbmMask->GetImage()) {
        // White mask pixels are transparent, as in the system's masks.
        const QImage& mask = *pbmMask->GetImage();
        // Pixels beyond the edge of a smaller mask stay as they are.
        for (int y = 0; y < image.height() && y < mask.height(); ++y)
            for (int x = 0; x < image.width() && x < mask.width(); ++x)
                if ((mask.pixel(x, y) & 0xFFFFFF) != 0)
                    image.setPixel(x, y, 0);
    }
    return AddStrip(image);
}

int CImageList::Add(HICON hIcon)
{
    if (!hIcon || hIcon->image.isNull())
        return -1;
    return AddImage(hIcon->image);
}

int CImageList::AddImage(const QImage& image)
{
    if (!m_bCreated || image.isNull())
        return -1;
    m_images.push_back(image.convertToFormat(QImage::Format_ARGB32)
                           .scaled(m_cx, m_cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return int(m_images.size()) - 1;
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (nImage < 0 || nImage >= int(m_images.size()) || !pbmImage)
        return FALSE;
    // Add can only append, so it runs on an emptied list and its cells are taken from there. The
    // old images are back before the result is checked, so a failure changes nothing; of several
    // new cells just the first is used.
    std::vector<QImage> keep;
    keep.swap(m_images);
    int at = Add(pbmImage, pbmMask);
    std::vector<QImage> added;
    added.swap(m_images);
    m_images.swap(keep);
    if (at < 0 || added.empty())
        return FALSE;
    m_images[size_t(nImage)] = added.front();
    return TRUE;
}

BOOL CImageList::Remove(int nImage)
{
    if (nImage == -1) {
        m_images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= int(m_images.size()))
        return FALSE;
    m_images.erase(m_images.begin() + nImage);
    return TRUE;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT) const
{
    if (!pDC || nImage < 0 || nImage >= int(m_images.size()))
        return FALSE;
    if (m_bk != CLR_INVALID)
        pDC->FillSolidRect(pt.x, pt.y, m_cx, m_cy, m_bk);
    pDC->DrawImage(pt.x, pt.y, m_images[size_t(nImage)]);
    return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF cr)
{
    COLORREF old = m_bk;
    m_bk = cr;
    return old;
}

const QImage& CImageList::GetImage(int nImage) const
{
    // Static, so that the returned reference stays valid for an index out of range.
    static const QImage empty;
    return nImage >= 0 && nImage < int(m_images.size()) ? m_images[size_t(nImage)] : empty;
}
