#pragma once
// A static control that shows a picture file (BMP, JPEG, GIF, ICO) at its natural size,
// or scaled to the control when it is as wide or as high as the control or more.

#include "platform/win/Static.h"


#include <QImage>

#include <string>

class CDC;

// A picture read whole from a file or from memory.
class CPictureHolder
{
public:
    CPictureHolder() = default;
    virtual ~CPictureHolder() = default;

    int LoadFromFile(const char* path);
    int LoadFromMemory(const void* bytes, size_t length);
    BOOL Render(CDC* pDC, const CRect& rc) const;
    void Free();
    BOOL IsEmpty() const { return m_picture.isNull(); }

    QImage m_picture;
    int m_nWidth = 0;
    int m_nHeight = 0;
    size_t m_nDataSize = 0;
};

class CPictureStatic : public CStatic
{
public:
    CPictureStatic() = default;
    ~CPictureStatic() override = default;

    BOOL SetPicture(const char* path);
    void SizeToPicture();

    CPictureHolder m_picture;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
};
