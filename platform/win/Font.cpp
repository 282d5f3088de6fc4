#include "platform/win/Font.h"

#include "platform/text/Gbk.h"
#include "platform/win/GdiConst.h"

#include <algorithm>
#include <cstring>

BOOL CFont::CreatePointFont(int nPointSize, std::string_view faceName, CDC*)
{
    LOGFONT lf;
    lf.lfHeight = -MulDiv(nPointSize, 96, 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    size_t n = std::min(faceName.size(), sizeof(lf.lfFaceName) - 1);
    std::memcpy(lf.lfFaceName, faceName.data(), n);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, std::string_view faceName)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    size_t n = std::min(faceName.size(), sizeof(lf.lfFaceName) - 1);
    std::memcpy(lf.lfFaceName, faceName.data(), n);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf || m_bCreated)
        return FALSE;
    m_lf = *lf;
    m_lf.lfFaceName[sizeof(m_lf.lfFaceName) - 1] = 0;
    m_font = MakeQFont(m_lf);
    m_bCreated = true;
    return TRUE;
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!lf || !m_bCreated)
        return 0;
    *lf = m_lf;
    return int(sizeof(LOGFONT));
}

int CFont::DeleteObject()
{
    if (!m_bCreated)
        return FALSE;
    m_bCreated = false;
    m_lf = LOGFONT();
    m_font = QFont();
    return TRUE;
}

CFont* CFont::GetDefaultGuiFont()
{
    static CFont* font = [] {
        auto* f = new CFont;
        f->CreatePointFont(90, "宋体");
        return f;
    }();
    return font;
}

QString CFont::MapFaceName(std::string_view faceName)
{
    // Every face the system names is a Chinese Windows face; fixed-pitch ones keep a fixed
    // pitch, all others take the sans CJK face, which holds every GBK character.
    std::string lower;
    for (char c : faceName)
        lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (lower.find("courier") != std::string::npos || lower.find("fixedsys") != std::string::npos
        || lower.find("consolas") != std::string::npos)
        return QStringLiteral("Noto Sans Mono CJK SC");
    return QStringLiteral("Noto Sans CJK SC");
}

QFont CFont::MakeQFont(const LOGFONT& lf)
{
    QFont font(MapFaceName(lf.lfFaceName));
    // The Chinese faces the system names have a cell exactly one em high, so a cell
    // height and a character height give the same pixel size.
    int px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    font.setPixelSize(px > 0 ? px : 12);
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(int(lf.lfWeight), 100, 900);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setStyleStrategy(lf.lfQuality == ANTIALIASED_QUALITY ? QFont::PreferAntialias : QFont::PreferDefault);
    return font;
}
