/*
 * Keeps a brush as plain values: a kind, a colour and a created flag. Each Create call overwrites
 * the earlier state and returns TRUE, so a brush can be made anew without deleting it first.
 */
#pragma once
// A brush: solid colour, the halftone pattern, or hollow. Owned by its creator.

#include "platform/win/GdiObject.h"
#include "platform/win/SysMetrics.h"
#include "platform/win/WinTypes.h"

class CBrush : public CGdiObject
{
public:
    enum class Kind { Solid, Halftone, Hollow };

    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor)
    {
        m_kind = Kind::Solid;
        m_color = crColor;
        m_bCreated = true;
        return TRUE;
    }
    BOOL CreateSysColorBrush(int nIndex) { return CreateSolidBrush(GetSysColor(nIndex)); }
    BOOL CreateHalftoneBrush()
    {
        m_kind = Kind::Halftone;
        m_color = 0;
        m_bCreated = true;
        return TRUE;
    }
    BOOL CreateHollowBrush()
    {
        // The colour keeps its earlier value here, so check GetKind before using GetColor.
        m_kind = Kind::Hollow;
        m_bCreated = true;
        return TRUE;
    }
    bool IsEmpty() const override { return !m_bCreated; }
    int DeleteObject() override
    {
        // Clears just the flag: kind and colour stay readable, and a second call returns 0.
        bool was = m_bCreated;
        m_bCreated = false;
        return was;
    }
    Kind GetKind() const { return m_kind; }
    COLORREF GetColor() const { return m_color; }

private:
    Kind m_kind = Kind::Solid;
    COLORREF m_color = 0xFFFFFF;
    bool m_bCreated = false;
};
