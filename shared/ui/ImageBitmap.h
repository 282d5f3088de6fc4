#pragma once
// A bitmap loaded from a ".bmp", ".ico", ".jpg"/".jpeg" or ".gif" file, with a
// transparent blit. The navigation bar draws its item images with it.

#include "platform/win/Bitmap.h"

class CDC;

class CImageBitmap : public CBitmap
{
public:
    explicit CImageBitmap(COLORREF crBack = RGB(255, 255, 255)) : m_crBack(crBack) { }
    ~CImageBitmap() override;

    // Keeps a bitmap already held (0). background -1 takes the object's colour.
    BOOL LoadImage(const char* path, long long background = -1);
    // Copies the bitmap to the rectangle's top-left at the rectangle's size; pixels of the
    // transparent colour leave the destination visible.
    static void DrawTransparent(CDC* pDC, CBitmap* pBitmap, const CRect& rc, COLORREF crTransparent);

    COLORREF m_crBack;
};

// The image file of a path as a bitmap handle, or null (see ui::LoadImageFile).
HBITMAP LoadImageFile(const char* path, long long background);
