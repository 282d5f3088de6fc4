/*
 * Decodes picture bytes into an ARGB image and paints it in a static control. SetPicture loads
 * through CPictureHolder, and OnPaint then uses the width and height that LoadFromFile stored.
 */
#include "shared/ui/PictureStatic.h"

#include "platform/text/Gbk.h"
#include "platform/win/Dc.h"

#include <QFile>

void CPictureHolder::Free()
{
    m_picture = QImage();
}

int CPictureHolder::LoadFromFile(const char* path)
{
    Free();
    QFile file(QString::fromStdString(text::NativePath(path ? path : "")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (!bytes.isEmpty())
        LoadFromMemory(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The byte count is kept even when the bytes could not be decoded.
    m_nDataSize = static_cast<size_t>(bytes.size());
    if (m_picture.isNull()) {
        m_nWidth = 0;
        m_nHeight = 0;
        return 0;
    }
    m_nWidth = m_picture.width();
    m_nHeight = m_picture.height();
    return 1;
}

int CPictureHolder::LoadFromMemory(const void* bytes, size_t length)
{
    // The length is passed on as an int, so a larger one is refused.
    if (!bytes || length == 0 || length > static_cast<size_t>(INT_MAX))
        return 0;
    QImage image;
    if (!image.loadFromData(static_cast<const uchar*>(bytes), static_cast<int>(length)))
        return 0;
    // Replaces only the image; m_nWidth and m_nHeight are set by LoadFromFile.
    m_picture = image.convertToFormat(QImage::Format_ARGB32);
    return 1;
}

BOOL CPictureHolder::Render(CDC* pDC, const CRect& rc) const
{
    if (!pDC || m_picture.isNull())
        return FALSE;
    pDC->DrawImage(rc.left, rc.top, m_picture, rc.Width(), rc.Height());
    return TRUE;
}

BOOL CPictureStatic::SetPicture(const char* path)
{
    if (!m_picture.LoadFromFile(path))
        return FALSE;
    if (GetSafeHwnd())
        Invalidate();
    return TRUE;
}

void CPictureStatic::SizeToPicture()
{
    if (GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, m_picture.m_nWidth, m_picture.m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
}

void CPictureStatic::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Both sides must be smaller: a 100 by 50 picture in a 200 by 50 control is stretched to 200
    // by 50.
    if (m_picture.m_nWidth < rc.Width() && m_picture.m_nHeight < rc.Height())
        rc = CRect(0, 0, m_picture.m_nWidth, m_picture.m_nHeight);
    m_picture.Render(&dc, rc);
}

BOOL CPictureStatic::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
