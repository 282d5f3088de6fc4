#include "platform/win/Font.h"

#include "platform/text/Gbk.h"
#include "platform/win/GdiConst.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

const QString kSongFace = QStringLiteral("AR PL UMing CN");
// At these sizes the Song face carries hand-made bitmaps, as the original desktop's Song face
// did and drew its dialog text from; smoothed outlines instead spill a row below the cell.
constexpr int kSongBitmapMinPixels = 11;
constexpr int kSongBitmapMaxPixels = 16;

} // namespace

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
    // Every face the system names is a Chinese Windows face. The Song face the dialogs are
    // measured in ("宋体", also the default) becomes AR PL UMing, a Song face with the same
    // cell: one em high, 6 x 12 dialog base units at 9 points, so text sized in dialog units
    // shows whole glyphs. The sans CJK face, which holds every GBK character, stands for the
    // Hei faces and fills in glyphs UMing lacks; fixed-pitch faces keep a fixed pitch.
    const std::string lower = text::LowerAscii(faceName);
    auto names = [&lower](std::initializer_list<const char*> parts) {
        for (const char* part : parts)
            if (lower.find(part) != std::string::npos)
                return true;
        return false;
    };
    if (names({ "courier", "fixedsys", "consolas" }))
        return QStringLiteral("Noto Sans Mono CJK SC");
    if (names({ "黑体", "雅黑", "simhei", "yahei" }))
        return QStringLiteral("Noto Sans CJK SC");
    return kSongFace;
}

QFont CFont::MakeQFont(const LOGFONT& lf)
{
    QFont font(MapFaceName(lf.lfFaceName));
    // Characters the mapped face lacks come from the sans CJK face rather than any face.
    font.setFamilies(QStringList { font.family(), QStringLiteral("Noto Sans CJK SC") });
    // The Chinese faces the system names have a cell exactly one em high, so a cell
    // height and a character height give the same pixel size.
    int px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    font.setPixelSize(px > 0 ? px : 12);
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(int(lf.lfWeight), 100, 900);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    QFont::StyleStrategy strategy = QFont::PreferDefault;
    if (lf.lfQuality == ANTIALIASED_QUALITY)
        strategy = QFont::PreferAntialias;
    else if (font.family() == kSongFace && font.pixelSize() >= kSongBitmapMinPixels
             && font.pixelSize() <= kSongBitmapMaxPixels)
        strategy = QFont::NoAntialias; // the face's own bitmaps: crisp, and inside the cell
    font.setStyleStrategy(strategy);
    return font;
}
