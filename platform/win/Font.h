#pragma once
// A font as the system describes one (LOGFONT: cell or character height, weight, italic,
// underline, face name in GBK), realised as a QFont. The faces the system names ("宋体",
// "隶书", ...) are not installed here; they map to an installed CJK face. Owned by whoever
// created it; windows and contexts only borrow it.

#include "platform/win/GdiObject.h"
#include "platform/win/WinTypes.h"

#include <QFont>

#include <string>
#include <string_view>

class CDC;

struct LOGFONT
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
using LPLOGFONT = LOGFONT*;

class CFont : public CGdiObject
{
public:
    CFont() = default;
    ~CFont() override = default;

    // nPointSize in tenths of a point, converted at 96 pixels per inch.
    BOOL CreatePointFont(int nPointSize, std::string_view faceName, CDC* pDC = nullptr);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, std::string_view faceName);
    BOOL CreateFontIndirect(const LOGFONT* lf);
    int GetLogFont(LOGFONT* lf) const;
    bool IsEmpty() const override { return !m_bCreated; }
    int DeleteObject() override;
    CFont* GetSafeHandle() { return m_bCreated ? this : nullptr; }

    const QFont& GetQFont() const { return m_font; }

    // The font windows use when none was set: "宋体" at 9 points.
    static CFont* GetDefaultGuiFont();
    // The installed face that stands for a face name the system uses (GBK).
    static QString MapFaceName(std::string_view faceName);
    // A QFont for a LOGFONT; a height of 0 takes 12 pixels.
    static QFont MakeQFont(const LOGFONT& lf);

private:
    LOGFONT m_lf;
    QFont m_font;
    bool m_bCreated = false;
};

using HFONT = CFont*;
