#pragma once
// A list of equally sized images, usually cut from one strip bitmap; a mask colour makes
// those pixels transparent. Draws into a context and hands its images to Qt views.

#include "platform/win/WinTypes.h"

#include <QImage>

#include <vector>

class CBitmap;
class CDC;

class CImageList
{
public:
    CImageList() = default;
    ~CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Cuts bitmap resource nBitmapID into cx-wide images; crMask pixels become transparent.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL DeleteImageList();
    bool IsEmpty() const { return !m_bCreated; }

    // Adds every cx-wide image of the strip; returns the index of the first, -1 on failure.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(HICON hIcon);
    int AddImage(const QImage& image);
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    BOOL Remove(int nImage);
    int GetImageCount() const { return int(m_images.size()); }
    CSize GetImageSize() const { return CSize(m_cx, m_cy); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) const;
    COLORREF SetBkColor(COLORREF cr);
    const QImage& GetImage(int nImage) const;

private:
    int AddStrip(const QImage& strip);
    std::vector<QImage> m_images;
    int m_cx = 16;
    int m_cy = 16;
    bool m_bCreated = false;
    COLORREF m_bk = CLR_INVALID;
};
