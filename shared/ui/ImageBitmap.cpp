/*
 * Loads image files into bitmap handles through ui::LoadImageFile and draws a held bitmap with one
 * colour masked out.
 */
#include "shared/ui/ImageBitmap.h"

#include "shared/ui/ImageOps.h"
#include "platform/win/Dc.h"

HBITMAP LoadImageFile(const char* path, long long background)
{
    const QImage image = ui::LoadImageFile(path ? path : "", background);
    return image.isNull() ? nullptr : CreateBitmapFromImage(image);
}

CImageBitmap::~CImageBitmap()
{
    DeleteObject();
}

BOOL CImageBitmap::LoadImage(const char* path, long long background)
{
    // A held bitmap is kept, so DeleteObject must come before another load.
    if (GetSafeHandle())
        return FALSE;
    HBITMAP h = LoadImageFile(path, background == -1 ? static_cast<long long>(m_crBack) : background);
    return h ? Attach(h) : FALSE;
}

void CImageBitmap::DrawTransparent(CDC* pDC, CBitmap* pBitmap, const CRect& rc, COLORREF crTransparent)
{
    if (!pDC || !pBitmap || !pBitmap->GetImage())
        return;
    // The mask is made on a copy, so pBitmap keeps its pixels.
    const QImage masked = ui::MaskTransparent(*pBitmap->GetImage(), crTransparent);
    pDC->DrawImage(rc.left, rc.top, masked, rc.Width(), rc.Height());
}
