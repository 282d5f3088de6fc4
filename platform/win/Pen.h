/*
 * Keeps a pen's three drawing attributes and a flag that says whether they form a usable pen.
 */
#pragma once
// A pen: style, width and colour. Owned by its creator; contexts borrow it.

#include "platform/win/GdiObject.h"
#include "platform/win/WinTypes.h"

class CPen : public CGdiObject
{
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    // Calling it again replaces the attributes in place; the values are stored as given.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
    {
        m_nStyle = nPenStyle;
        m_nWidth = nWidth;
        m_color = crColor;
        m_bCreated = true;
        return TRUE;
    }
    bool IsEmpty() const override { return !m_bCreated; }
    // Clears only the flag, so the attributes stay readable; a second call returns 0.
    int DeleteObject() override
    {
        bool was = m_bCreated;
        m_bCreated = false;
        return was;
    }
    int GetStyle() const { return m_nStyle; }
    int GetWidth() const { return m_nWidth; }
    COLORREF GetColor() const { return m_color; }

private:
    int m_nStyle = 0;
    int m_nWidth = 1;
    COLORREF m_color = 0;
    bool m_bCreated = false;
};
