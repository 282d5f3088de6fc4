/*
 * Carries out GDI-style drawing calls with a QPainter. A CDC keeps the selected objects, colours,
 * modes and viewport origin itself and hands pen, brush, font and colours to the painter when a
 * call draws. The painter has two sources: AttachDevice creates and owns one for an image, while
 * EnsurePainter borrows the window's current paint painter on first use; EndPainting releases
 * either kind. Methods that change the composition mode put SourceOver back, and calls such as
 * TextOut rely on that. CPaintDC and CClientDC choose the source of the painter.
 */
#include "platform/win/Dc.h"

#include "platform/text/Gbk.h"
#include "platform/win/GdiConst.h"
#include "platform/win/SysMetrics.h"
#include "platform/win/Wnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF FromQRgb(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }

// Turns a negative width or height into the same area measured from its other edge: x=30 with
// cx=-1 becomes the one-pixel column at x=29.
QRect NormalRect(int x, int y, int cx, int cy)
{
    if (cx < 0) {
        x += cx;
        cx = -cx;
    }
    if (cy < 0) {
        y += cy;
        cy = -cy;
    }
    return QRect(x, y, cx, cy);
}

// RECT excludes its right and bottom edges, so plain differences give the size: left 10 and right
// 30 make a width of 20, the pixels 10 to 29.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Maps a raster operation that needs a source to the Qt mode with the same pixel logic. False
// means there is no mapping, and the blit is refused.
bool CompositionForRop(DWORD rop, QPainter::CompositionMode& mode)
{
    switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; return true;
    case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    default: return false;
    }
}

// The three ways a pixel block crosses between monochrome and colour, as the system does.
QImage ColourToMono(const QImage& src, COLORREF srcBk)
{
    QImage out(src.size(), QImage::Format_RGB32);
    // Only the colour bits are compared; the top byte of a QRgb holds alpha and would spoil the
    // match. Pixels equal to the source's background colour become white, the others black.
    QRgb bk = qRgb(GetRValue(srcBk), GetGValue(srcBk), GetBValue(srcBk)) & 0xFFFFFF;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            o[x] = (in[x] & 0xFFFFFF) == bk ? 0xFFFFFFFF : 0xFF000000;
    }
    return out;
}

// Colours a black-and-white image: black pixels take the text colour, and pixels that are not
// black take the background colour.
QImage MonoToColour(const QImage& src, COLORREF text, COLORREF bk)
{
    QImage out(src.size(), QImage::Format_RGB32);
    QRgb fg = qRgb(GetRValue(text), GetGValue(text), GetBValue(text));
    QRgb bg = qRgb(GetRValue(bk), GetGValue(bk), GetBValue(bk));
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            o[x] = (in[x] & 0xFFFFFF) != 0 ? bg : fg;
    }
    return out;
}

// DT_LEFT and DT_TOP are zero and cannot be tested, so they are the fallbacks. DT_CENTER wins if
// DT_RIGHT is set too. Vertical centring and bottom alignment count only with DT_SINGLELINE; other
// text starts at the top.
int TextFlags(UINT nFormat)
{
    int flags = 0;
    if (nFormat & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (nFormat & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (nFormat & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (nFormat & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (nFormat & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (nFormat & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    // The sense is reversed: '&' marks an underlined letter unless the caller opts out.
    if (!(nFormat & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    if (nFormat & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (nFormat & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

} // namespace

CDC::CDC() = default;

// The derived destructors in this file call EndPainting too; the second call finds no painter and
// has no effect.
CDC::~CDC() { EndPainting(); }

// Releases the painter according to its owner. One made by AttachDevice is ended and deleted; a
// borrowed one is only restored, which undoes the save made in EnsurePainter so that the window's
// own painting continues with its former state. m_viewportOrg and m_pLazyWnd stay, so a later
// EnsurePainter can begin again.
void CDC::EndPainting()
{
    if (m_pPainter) {
        if (m_bOwnPainter) {
            m_pPainter->end();
            delete m_pPainter;
        } else {
            m_pPainter->restore();
        }
    }
    m_pPainter = nullptr;
    m_bOwnPainter = false;
    m_pDevice = nullptr;
}

// Has to succeed before a method draws through m_pPainter. It returns false when the DC has
// neither a painter nor a window that can lend one, and the drawing methods then draw nothing.
bool CDC::EnsurePainter()
{
    if (m_pPainter)
        return true;
    if (!m_pLazyWnd)
        return false;
    QPainter* painter = m_pLazyWnd->GetPaintPainter();
    if (!painter)
        return false;
    painter->save();
    m_pPainter = painter;
    m_bOwnPainter = false;
    m_pDevice = painter->device();
    // An origin set before the painter existed was only stored, so it is applied now.
    if (m_viewportOrg.x || m_viewportOrg.y)
        m_pPainter->translate(m_viewportOrg.x, m_viewportOrg.y);
    return true;
}

// Replaces the current painter with an owned one on the device. The device has to stay alive until
// EndPainting has run. A null device leaves the DC without a painter.
void CDC::AttachDevice(QPaintDevice* device)
{
    EndPainting();
    if (!device)
        return;
    m_pPainter = new QPainter(device);
    m_bOwnPainter = true;
    m_pDevice = device;
    // Smoothed edges would create mixed colours, which match neither the key colour in
    // TransparentBlt nor the background colour in ColourToMono.
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    if (m_viewportOrg.x || m_viewportOrg.y)
        m_pPainter->translate(m_viewportOrg.x, m_viewportOrg.y);
}

// Makes an idle DC a memory DC; one that has a painter or is a memory DC already is refused. The
// flag has to be set before SelectObject, which accepts bitmaps for memory DCs alone. The 1 by 1
// bitmap gives the DC something to draw on and is what the caller's first bitmap selection
// returns.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (m_pPainter || m_bMemory)
        return FALSE;
    m_bMemory = true;
    m_defaultBitmap.CreateBitmap(1, 1, 1, 1, nullptr);
    SelectObject(&m_defaultBitmap);
    return TRUE;
}

// The painter ends first, because it may be drawing on the default bitmap that is deleted below. A
// bitmap selected by the caller is let go but not deleted. Afterwards CreateCompatibleDC can be
// called again.
BOOL CDC::DeleteDC()
{
    EndPainting();
    m_pBitmap = nullptr;
    m_bMemory = false;
    m_defaultBitmap.DeleteObject();
    return TRUE;
}

bool CDC::IsMonochrome() const
{
    return m_bMemory && m_pBitmap && m_pBitmap->GetSafeHandle() && m_pBitmap->GetSafeHandle()->mono;
}

// Gives direct access to pixels for GetPixel and the blits. The device type is checked before the
// cast because a paint device may also be a widget, which is no QImage; the result is then null
// and the callers report failure.
const QImage* CDC::GetDeviceImage() const
{
    if (m_bMemory)
        return m_pBitmap ? m_pBitmap->GetImage() : nullptr;
    if (m_pDevice && m_pDevice->devType() == QInternal::Image)
        return static_cast<const QImage*>(m_pDevice);
    return nullptr;
}

// Finds the overload from the object's real type, for callers that hold a base pointer, such as
// the one SelectStockObject returned. A null pointer matches no type, so nothing changes and null
// comes back.
CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (auto* p = dynamic_cast<CPen*>(pObject))
        return SelectObject(p);
    if (auto* b = dynamic_cast<CBrush*>(pObject))
        return SelectObject(b);
    if (auto* f = dynamic_cast<CFont*>(pObject))
        return SelectObject(f);
    if (auto* bm = dynamic_cast<CBitmap*>(pObject))
        return SelectObject(bm);
    return nullptr;
}

// Does not return null: with no pen selected, the shared default pen (solid, one pixel, black) is
// reported as the old one. Selecting that pen again stores null, so the usual sequence of select,
// draw and put back ends in the starting state.
CPen* CDC::SelectObject(CPen* pPen)
{
    static CPen defaultPen(PS_SOLID, 1, 0);
    CPen* old = m_pPen ? m_pPen : &defaultPen;
    m_pPen = (pPen == &defaultPen) ? nullptr : pPen;
    return old;
}

// Works like the pen overload, with a white brush as the default.
CBrush* CDC::SelectObject(CBrush* pBrush)
{
    static CBrush defaultBrush(RGB(255, 255, 255));
    CBrush* old = m_pBrush ? m_pBrush : &defaultBrush;
    m_pBrush = (pBrush == &defaultBrush) ? nullptr : pBrush;
    return old;
}

// A null or empty font selects the default GUI font, so the text methods have a font to measure
// and draw with.
CFont* CDC::SelectObject(CFont* pFont)
{
    CFont* old = m_pFont ? m_pFont : CFont::GetDefaultGuiFont();
    m_pFont = (pFont && !pFont->IsEmpty()) ? pFont : nullptr;
    return old;
}

// Redirects drawing to the bitmap's image. The old painter is ended first, and the new one gets
// the viewport origin again but none of the earlier clipping. The DC keeps only the pointer, so
// the bitmap has to outlive its selection. If the call is refused, it returns null and the
// previous bitmap stays selected.
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!m_bMemory || !pBitmap || !pBitmap->GetSafeHandle())
        return nullptr;
    CBitmap* old = m_pBitmap;
    EndPainting();
    m_pBitmap = pBitmap;
    AttachDevice(&pBitmap->GetSafeHandle()->image);
    return old;
}

// The brushes and pens are function statics shared by all DCs, so callers must not delete what
// they get from here. Like SelectObject, it returns the previously selected object, or null for an
// unknown index.
CGdiObject* CDC::SelectStockObject(int nIndex)
{
    static CBrush white(RGB(255, 255, 255));
    static CBrush ltgray(RGB(192, 192, 192));
    static CBrush gray(RGB(128, 128, 128));
    static CBrush black(RGB(0, 0, 0));
    static CBrush hollow;
    if (hollow.IsEmpty())
        hollow.CreateHollowBrush();
    static CPen whitePen(PS_SOLID, 1, RGB(255, 255, 255));
    static CPen blackPen(PS_SOLID, 1, 0);
    static CPen nullPen(PS_NULL, 1, 0);
    switch (nIndex) {
    case WHITE_BRUSH: return SelectObject(&white);
    case LTGRAY_BRUSH: return SelectObject(&ltgray);
    case GRAY_BRUSH: return SelectObject(&gray);
    case BLACK_BRUSH: return SelectObject(&black);
    case NULL_BRUSH: return SelectObject(&hollow);
    case WHITE_PEN: return SelectObject(&whitePen);
    case BLACK_PEN: return SelectObject(&blackPen);
    case NULL_PEN: return SelectObject(&nullPen);
    case DEFAULT_GUI_FONT: return SelectObject(CFont::GetDefaultGuiFont());
    default: return nullptr;
    }
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    COLORREF old = m_textColor;
    m_textColor = crColor;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    COLORREF old = m_bkColor;
    m_bkColor = crColor;
    return old;
}

int CDC::SetBkMode(int nBkMode)
{
    int old = m_bkMode;
    m_bkMode = nBkMode;
    return old;
}

int CDC::SetROP2(int nDrawMode)
{
    int old = m_rop2;
    m_rop2 = nDrawMode;
    return old;
}

// The painter is moved by the difference, since translate adds to the present transform: going
// from (10, 0) to (30, 5) translates by (20, 5). Without a painter the origin is stored until one
// is attached or borrowed.
CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old = m_viewportOrg;
    if (m_pPainter)
        m_pPainter->translate(x - old.x, y - old.y);
    m_viewportOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(m_viewportOrg.x + dx, m_viewportOrg.y + dy);
}

// Takes logical coordinates with right and bottom excluded. The clip area can only shrink here; a
// SaveDC before and a RestoreDC after bring the larger one back.
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    if (!EnsurePainter())
        return 0;
    m_pPainter->setClipRect(QRect(x1, y1, x2 - x1, y2 - y1), Qt::IntersectClip);
    return 2; // SIMPLEREGION
}

int CDC::IntersectClipRect(LPCRECT r) { return r ? IntersectClipRect(r->left, r->top, r->right, r->bottom) : 0; }

int CDC::SelectClipRgn(void* pRgn)
{
    if (m_pPainter && !pRgn)
        m_pPainter->setClipping(false);
    return 1;
}

// The painter is obtained first so that its save pairs with the entry in m_saved. If it were
// borrowed later, RestoreDC would use up the save that EnsurePainter made for EndPainting. Levels
// count from 1.
int CDC::SaveDC()
{
    EnsurePainter();
    m_saved.push_back({ m_pPen, m_pBrush, m_pFont, m_textColor, m_bkColor, m_bkMode, m_rop2, m_viewportOrg });
    if (m_pPainter)
        m_pPainter->save();
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    // A negative number counts back from the latest level. With three levels saved, -1 gives
    // target 3 and undoes one level, while 1 undoes all three. Zero and numbers outside the stack
    // fail.
    int target = nSavedDC < 0 ? int(m_saved.size()) + nSavedDC + 1 : nSavedDC;
    if (target < 1 || target > int(m_saved.size()))
        return FALSE;
    // Levels are popped one at a time because each has its own painter save. The painter's restore
    // brings back its transform and clip, so m_viewportOrg is assigned below without another
    // translate.
    while (int(m_saved.size()) >= target) {
        Saved s = m_saved.back();
        m_saved.pop_back();
        if (m_pPainter)
            m_pPainter->restore();
        m_pPen = s.pen;
        m_pBrush = s.brush;
        m_pFont = s.font;
        m_textColor = s.text;
        m_bkColor = s.bk;
        m_bkMode = s.bkMode;
        m_rop2 = s.rop2;
        m_viewportOrg = s.viewportOrg;
    }
    return TRUE;
}

// The resolution is a fixed 96 dots per inch, whatever the screen has. Width and height are those
// of the screen, for a memory DC as well. Unknown indexes give 0.
int CDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return IsMonochrome() ? 1 : 32;
    default: return 0;
    }
}

// Sets the pen together with the composition mode for m_rop2. A caller has to put SourceOver back
// after drawing, or an XOR mode would carry over to the next text or image. A null pen returns
// before the mode is touched.
void CDC::ApplyPen()
{
    if (!EnsurePainter())
        return;
    if (m_pPen && m_pPen->GetStyle() == PS_NULL) {
        m_pPainter->setPen(Qt::NoPen);
        return;
    }
    COLORREF c = m_pPen ? m_pPen->GetColor() : 0;
    int width = m_pPen ? m_pPen->GetWidth() : 1;
    QPen pen(ToQColor(c));
    // Width 0 is Qt's cosmetic pen, one device pixel wide under any transform; widths 0 and 1 both
    // map to it.
    pen.setWidth(width <= 1 ? 0 : width);
    // A flat cap leaves the last pixel of a line out, as the system's lines do.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (m_pPen) {
        switch (m_pPen->GetStyle()) {
        case PS_DASH: pen.setStyle(Qt::DashLine); break;
        case PS_DOT: pen.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
        default: break;
        }
    }
    m_pPainter->setPen(pen);
    switch (m_rop2) {
    case R2_XORPEN: m_pPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case R2_NOTXORPEN: m_pPainter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case R2_NOT: m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    default: m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

// Without a selected brush the white default applies. The halftone pattern paints only its black
// dots, so the gaps keep what lies underneath.
void CDC::ApplyBrush()
{
    if (!EnsurePainter())
        return;
    if (!m_pBrush) {
        m_pPainter->setBrush(Qt::white);
        return;
    }
    switch (m_pBrush->GetKind()) {
    case CBrush::Kind::Hollow: m_pPainter->setBrush(Qt::NoBrush); break;
    case CBrush::Kind::Halftone: m_pPainter->setBrush(QBrush(Qt::black, Qt::Dense4Pattern)); break;
    case CBrush::Kind::Solid: m_pPainter->setBrush(ToQColor(m_pBrush->GetColor())); break;
    }
}

void CDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
    if (r)
        FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clr);
}

// Negative sizes are allowed, since NormalRect flips them; Draw3dRect depends on this. The
// background colour changes even if there is no painter.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // The system fills through the background colour and leaves it set.
    m_bkColor = clr;
    if (!EnsurePainter())
        return;
    // Source mode writes the colour as it is instead of blending it with the pixels already there.
    m_pPainter->setCompositionMode(QPainter::CompositionMode_Source);
    m_pPainter->fillRect(NormalRect(x, y, cx, cy), ToQColor(clr));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::FillRect(LPCRECT r, CBrush* pBrush)
{
    if (!EnsurePainter() || !r || !pBrush)
        return;
    QRect rect = ToQRect(*r);
    switch (pBrush->GetKind()) {
    case CBrush::Kind::Hollow: break;
    case CBrush::Kind::Halftone:
        // The dot pattern leaves gaps, so white goes down first to fill them.
        m_pPainter->fillRect(rect, Qt::white);
        m_pPainter->fillRect(rect, QBrush(Qt::black, Qt::Dense4Pattern));
        break;
    case CBrush::Kind::Solid:
        m_pPainter->setCompositionMode(QPainter::CompositionMode_Source);
        m_pPainter->fillRect(rect, ToQColor(pBrush->GetColor()));
        m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

// Draws a frame one pixel thick inside r from four filled strips; brushes that are not solid draw
// nothing. FillSolidRect changes the background colour, so the old one is kept and put back at the
// end.
void CDC::FrameRect(LPCRECT r, CBrush* pBrush)
{
    if (!r || !pBrush || pBrush->GetKind() != CBrush::Kind::Solid)
        return;
    COLORREF c = pBrush->GetColor();
    COLORREF keep = m_bkColor;
    int w = r->right - r->left, h = r->bottom - r->top;
    FillSolidRect(r->left, r->top, w, 1, c);
    FillSolidRect(r->left, r->bottom - 1, w, 1, c);
    FillSolidRect(r->left, r->top, 1, h, c);
    FillSolidRect(r->right - 1, r->top, 1, h, c);
    m_bkColor = keep;
}

// Inverting the same area twice restores it. The fill colour has no influence, because the mode
// works on the destination alone.
void CDC::InvertRect(LPCRECT r)
{
    if (!EnsurePainter() || !r)
        return;
    m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
    m_pPainter->fillRect(ToQRect(*r), Qt::black);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

// The top and left strips stop one pixel short, so the bottom-right colour owns the shared
// corners. The other two strips use a thickness of -1: with x=10 and cx=20 the fill starts at 30
// and covers column 29. The background colour is br afterwards.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    FillSolidRect(x + cx, y, -1, cy, br);
    FillSolidRect(x, y + cy, cx, -1, br);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    if (!lpRect)
        return FALSE;
    CRect r(*lpRect);
    // Draws one ring and then shrinks r on the drawn sides, so the next ring lies just inside it.
    // Bottom and right come last and take the corners they share. With both rings on all four
    // sides, (0, 0, 20, 20) shrinks to (2, 2, 18, 18), which BF_ADJUST hands back to the caller.
    auto side = [&](COLORREF tl, COLORREF brc) {
        int w = r.Width(), h = r.Height();
        if (nFlags & BF_TOP)
            FillSolidRect(r.left, r.top, w, 1, tl);
        if (nFlags & BF_LEFT)
            FillSolidRect(r.left, r.top, 1, h, tl);
        if (nFlags & BF_BOTTOM)
            FillSolidRect(r.left, r.bottom - 1, w, 1, brc);
        if (nFlags & BF_RIGHT)
            FillSolidRect(r.right - 1, r.top, 1, h, brc);
        r.DeflateRect((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0, (nFlags & BF_RIGHT) ? 1 : 0,
                      (nFlags & BF_BOTTOM) ? 1 : 0);
    };
    if (nEdge & BDR_RAISEDOUTER)
        side(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else if (nEdge & BDR_SUNKENOUTER)
        side(GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    if (nEdge & BDR_RAISEDINNER)
        side(GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
    else if (nEdge & BDR_SUNKENINNER)
        side(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    if (nFlags & BF_ADJUST)
        *lpRect = r;
    return TRUE;
}

// XOR with white inverts the dotted pixels, so drawing the same rectangle again erases it.
void CDC::DrawFocusRect(LPCRECT r)
{
    if (!EnsurePainter() || !r)
        return;
    QPen pen(Qt::white);
    pen.setWidth(0);
    pen.setStyle(Qt::DotLine);
    m_pPainter->setPen(pen);
    m_pPainter->setBrush(Qt::NoBrush);
    m_pPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // With a one-pixel pen drawRect covers one pixel more than the given size, hence the -1: for
    // edges 0 and 20 the outline runs from 0 to 19.
    m_pPainter->drawRect(QRect(r->left, r->top, r->right - r->left - 1, r->bottom - r->top - 1));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!EnsurePainter())
        return FALSE;
    QRect rect = NormalRect(x1, y1, x2 - x1, y2 - y1);
    // The fill is made before ApplyPen, which may switch to a raster mode meant for the outline
    // alone. A hollow brush fills nothing, and no brush at all means the white default.
    if (m_pBrush && m_pBrush->GetKind() != CBrush::Kind::Hollow) {
        ApplyBrush();
        m_pPainter->fillRect(rect, m_pPainter->brush());
    } else if (!m_pBrush) {
        m_pPainter->fillRect(rect, Qt::white);
    }
    ApplyPen();
    m_pPainter->setBrush(Qt::NoBrush);
    if (rect.width() > 0 && rect.height() > 0)
        m_pPainter->drawRect(rect.adjusted(0, 0, -1, -1));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT r) { return r ? Rectangle(r->left, r->top, r->right, r->bottom) : FALSE; }

// x3 and y3 are the full width and height of the corner ellipse, while Qt takes radii, so 10
// becomes 5.0. Unlike in Rectangle, the pen's raster mode covers the fill too.
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (!EnsurePainter())
        return FALSE;
    ApplyPen();
    ApplyBrush();
    m_pPainter->drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), x3 / 2.0, y3 / 2.0);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

BOOL CDC::RoundRect(LPCRECT r, POINT p) { return r ? RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y) : FALSE; }

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!EnsurePainter())
        return FALSE;
    ApplyPen();
    ApplyBrush();
    m_pPainter->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

BOOL CDC::Ellipse(LPCRECT r) { return r ? Ellipse(r->left, r->top, r->right, r->bottom) : FALSE; }

// drawPolygon joins the last point to the first and fills by the odd-even rule, its default.
BOOL CDC::Polygon(const POINT* pts, int n)
{
    if (!EnsurePainter() || !pts || n < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < n; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    ApplyPen();
    ApplyBrush();
    m_pPainter->drawPolygon(poly);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

// Each segment goes through LineTo, so m_pos ends on the last point.
BOOL CDC::Polyline(const POINT* pts, int n)
{
    if (!pts || n < 2)
        return FALSE;
    MoveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i)
        LineTo(pts[i].x, pts[i].y);
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old = m_pos;
    m_pos = CPoint(x, y);
    return old;
}

// The position moves on even when nothing can be drawn, so a chain of LineTo calls keeps its
// geometry. The result tells whether there was a painter.
BOOL CDC::LineTo(int x, int y)
{
    if (EnsurePainter()) {
        ApplyPen();
        m_pPainter->drawLine(QPoint(m_pos.x, m_pos.y), QPoint(x, y));
        m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    m_pos = CPoint(x, y);
    return m_pPainter != nullptr;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    if (!EnsurePainter())
        return CLR_INVALID;
    m_pPainter->setCompositionMode(QPainter::CompositionMode_Source);
    m_pPainter->fillRect(QRect(x, y, 1, 1), ToQColor(crColor));
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return crColor;
}

// Reads the image directly, past the painter's transform, so the viewport origin is added by hand.
// A point outside the image, or a device that is no image, gives CLR_INVALID.
COLORREF CDC::GetPixel(int x, int y) const
{
    const QImage* image = GetDeviceImage();
    x += m_viewportOrg.x;
    y += m_viewportOrg.y;
    if (!image || !image->valid(x, y))
        return CLR_INVALID;
    return FromQRgb(image->pixel(x, y));
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    if (!EnsurePainter())
        return FALSE;
    QRect rect = NormalRect(x, y, nWidth, nHeight);
    bool halftone = m_pBrush && m_pBrush->GetKind() == CBrush::Kind::Halftone;
    // The halftone paints white dots here. PATCOPY puts black underneath to fill the gaps, while
    // PATINVERT inverts the pixels under the dots and leaves those in the gaps unchanged.
    QBrush brush = halftone ? QBrush(Qt::white, Qt::Dense4Pattern)
                            : QBrush(ToQColor(m_pBrush ? m_pBrush->GetColor() : RGB(255, 255, 255)));
    switch (dwRop) {
    case PATCOPY:
        if (halftone)
            m_pPainter->fillRect(rect, Qt::black);
        m_pPainter->fillRect(rect, brush);
        break;
    case PATINVERT:
        m_pPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        m_pPainter->fillRect(rect, brush);
        break;
    case DSTINVERT:
        m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
        m_pPainter->fillRect(rect, Qt::black);
        break;
    case BLACKNESS: m_pPainter->fillRect(rect, Qt::black); break;
    case WHITENESS: m_pPainter->fillRect(rect, Qt::white); break;
    // Unknown codes leave before anything is drawn or the mode is changed.
    default: return FALSE;
    }
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

// The given y is the top of the text, but drawText wants the baseline, so the ascent is added:
// y=20 with an ascent of 12 puts the baseline at 32.
BOOL CDC::TextOut(int x, int y, std::string_view text)
{
    if (!EnsurePainter())
        return FALSE;
    QFont font = (m_pFont ? m_pFont : CFont::GetDefaultGuiFont())->GetQFont();
    QFontMetrics fm(font);
    QString s = text::ToQString(text);
    m_pPainter->setFont(font);
    if (m_bkMode == OPAQUE)
        m_pPainter->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(m_bkColor));
    m_pPainter->setPen(ToQColor(m_textColor));
    m_pPainter->drawText(QPoint(x, y + fm.ascent()), s);
    return TRUE;
}

// Shortens, measures or draws, depending on the flags. Measuring with DT_CALCRECT returns before a
// painter is needed, so it also works outside a paint.
int CDC::DrawText(std::string_view text, LPRECT lpRect, UINT nFormat)
{
    if (!lpRect)
        return 0;
    QFont font = (m_pFont ? m_pFont : CFont::GetDefaultGuiFont())->GetQFont();
    QFontMetrics fm(font);
    QString s = text::ToQString(text);
    QRect rect = ToQRect(*lpRect);
    int flags = TextFlags(nFormat);
    if ((nFormat & DT_END_ELLIPSIS) && (nFormat & DT_SINGLELINE) && !(nFormat & DT_CALCRECT)) {
        QString plain = s;
        // "&&" stands for a literal '&', and a single one marks a mnemonic. The pairs are parked
        // as \x01 while the single ones are removed, so "A&&B &C" becomes "A&B C". The width is
        // then that of the visible text, and the mnemonic flag is cleared below so the remaining
        // '&' is not taken as a mark again.
        if (!(nFormat & DT_NOPREFIX))
            plain.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(
                QLatin1Char('\x01'), QLatin1Char('&'));
        s = fm.elidedText(plain, Qt::ElideRight, rect.width());
        flags &= ~Qt::TextShowMnemonic;
    }
    if (nFormat & DT_CALCRECT) {
        // With DT_WORDBREAK the caller's width decides where lines break. Without it, or with no
        // usable width, the limit is 1 << 20 (1048576) pixels, far wider than ordinary text.
        QRect limit = rect;
        if (!(nFormat & DT_WORDBREAK) || limit.width() <= 0)
            limit.setWidth(1 << 20);
        limit.setHeight(1 << 20);
        QRect br = fm.boundingRect(limit, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter
                                                     | Qt::AlignBottom),
                                   s);
        // Empty text measures as no width but one line high, so a layout built on the result keeps
        // its row.
        if (s.isEmpty())
            br.setSize(QSize(0, fm.height()));
        lpRect->right = lpRect->left + br.width();
        lpRect->bottom = lpRect->top + br.height();
        return br.height();
    }
    if (!EnsurePainter())
        return 0;
    m_pPainter->setFont(font);
    QRect br = m_pPainter->boundingRect(rect, flags, s);
    // The background is cut to the rectangle unless DT_NOCLIP lets it cover the whole text.
    if (m_bkMode == OPAQUE)
        m_pPainter->fillRect(br.intersected((nFormat & DT_NOCLIP) ? br : rect), ToQColor(m_bkColor));
    m_pPainter->setPen(ToQColor(m_textColor));
    m_pPainter->drawText(rect, flags, s);
    // QRect::bottom() is the last row inside, hence the +1. With rect and text both starting at 10
    // and text 16 high, bottom() is 25 and the result 16. Vertically centred text adds the gap
    // above it.
    return br.bottom() + 1 - rect.top();
}

// The height is that of one line of the font, whatever the text, and no painter is needed.
CSize CDC::GetTextExtent(std::string_view text) const
{
    QFontMetrics fm((m_pFont ? m_pFont : CFont::GetDefaultGuiFont())->GetQFont());
    return CSize(fm.horizontalAdvance(text::ToQString(text)), fm.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    const CFont* font = m_pFont ? m_pFont : CFont::GetDefaultGuiFont();
    QFontMetrics fm(font->GetQFont());
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // Both leadings are held at zero or above, so adding them to a height cannot reduce it.
    tm->tmInternalLeading = std::max(0, fm.height() - font->GetQFont().pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = font->GetQFont().weight();
    return TRUE;
}

// Cuts the source block out and converts it to the kind of the destination. The image is read past
// the painter's transform, so the source's viewport origin is added by hand. The block keeps the
// requested size, with zero pixels where it lies outside the image. An unreadable source gives a
// null image, which the blits turn into FALSE.
QImage CDC::SourceImage(CDC* pSrcDC, int xSrc, int ySrc, int w, int h) const
{
    const QImage* src = pSrcDC ? pSrcDC->GetDeviceImage() : nullptr;
    if (!src)
        return QImage();
    xSrc += pSrcDC->m_viewportOrg.x;
    ySrc += pSrcDC->m_viewportOrg.y;
    QImage part = src->copy(xSrc, ySrc, w, h);
    bool srcMono = pSrcDC->IsMonochrome();
    bool dstMono = IsMonochrome();
    // Colour to monochrome uses the source DC's background colour; the other direction uses the
    // destination DC's text and background colours. Callers have to set them on the right DC
    // before the blit.
    if (dstMono && !srcMono)
        return ColourToMono(part.convertToFormat(QImage::Format_RGB32), pSrcDC->m_bkColor);
    if (srcMono && !dstMono)
        return MonoToColour(part, m_textColor, m_bkColor);
    return part;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    if (!EnsurePainter())
        return FALSE;
    // These operations use no source, so they branch off before it is read, and pSrcDC may be null
    // for them.
    if (dwRop == BLACKNESS || dwRop == WHITENESS || dwRop == DSTINVERT || dwRop == PATCOPY || dwRop == PATINVERT)
        return PatBlt(x, y, nWidth, nHeight, dwRop);
    QPainter::CompositionMode mode;
    if (!CompositionForRop(dwRop, mode))
        return FALSE;
    QImage part = SourceImage(pSrcDC, xSrc, ySrc, nWidth, nHeight);
    if (part.isNull())
        return FALSE;
    // Copying an image with alpha blends it, so its transparent parts let the destination show
    // through. The other operations work on plain colour bits, so alpha is dropped for them.
    if (dwRop == SRCCOPY && part.hasAlphaChannel())
        mode = QPainter::CompositionMode_SourceOver;
    else if (part.hasAlphaChannel())
        part = part.convertToFormat(QImage::Format_RGB32);
    m_pPainter->setCompositionMode(mode);
    m_pPainter->drawImage(QPoint(x, y), part);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    if (!EnsurePainter() || nSrcWidth <= 0 || nSrcHeight <= 0)
        return FALSE;
    QPainter::CompositionMode mode;
    if (!CompositionForRop(dwRop, mode))
        return FALSE;
    QImage part = SourceImage(pSrcDC, xSrc, ySrc, nSrcWidth, nSrcHeight);
    if (part.isNull())
        return FALSE;
    QRect target = NormalRect(x, y, nWidth, nHeight);
    // Scaling comes after the monochrome conversion and repeats or skips whole pixels, so no mixed
    // colours arise.
    part = part.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (dwRop == SRCCOPY && part.hasAlphaChannel())
        mode = QPainter::CompositionMode_SourceOver;
    else if (part.hasAlphaChannel())
        part = part.convertToFormat(QImage::Format_RGB32);
    m_pPainter->setCompositionMode(mode);
    m_pPainter->drawImage(target.topLeft(), part);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                         int nSrcHeight, COLORREF crTransparent)
{
    if (!EnsurePainter() || nSrcWidth <= 0 || nSrcHeight <= 0 || !pSrcDC)
        return FALSE;
    const QImage* src = pSrcDC->GetDeviceImage();
    if (!src)
        return FALSE;
    // Works on an ARGB32 copy, so the source bitmap stays unchanged and its pixels can be made
    // transparent. The key is compared with the raw image colours, without the conversion
    // SourceImage makes.
    QImage part = src->copy(xSrc + pSrcDC->m_viewportOrg.x, ySrc + pSrcDC->m_viewportOrg.y, nSrcWidth, nSrcHeight)
                      .convertToFormat(QImage::Format_ARGB32);
    // COLORREF keeps red in the low byte and QRgb in a high one, so the key is rebuilt: RGB(255,
    // 128, 0) is 0x0080FF and becomes 0xFF8000. Alpha is masked off for the comparison.
    QRgb key = qRgb(GetRValue(crTransparent), GetGValue(crTransparent), GetBValue(crTransparent)) & 0xFFFFFF;
    for (int row = 0; row < part.height(); ++row) {
        QRgb* p = reinterpret_cast<QRgb*>(part.scanLine(row));
        for (int col = 0; col < part.width(); ++col)
            if ((p[col] & 0xFFFFFF) == key)
                p[col] = 0;
    }
    QRect target = NormalRect(x, y, nWidth, nHeight);
    // Scaling after the keying, by whole pixels, keeps the key colour from bleeding into the
    // edges.
    if (target.size() != part.size())
        part = part.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_pPainter->drawImage(target.topLeft(), part);
    return TRUE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush*)
{
    if (!EnsurePainter() || !pBitmap || !pBitmap->GetImage())
        return FALSE;
    QImage image = pBitmap->GetImage()->convertToFormat(QImage::Format_ARGB32);
    int w = size.cx > 0 ? size.cx : image.width();
    int h = size.cy > 0 ? size.cy : image.height();
    // The size crops or pads but does not scale: beyond the image, copy adds transparent pixels.
    image = image.copy(0, 0, w, h);
    if (!(nFlags & DSS_DISABLED)) {
        m_pPainter->drawImage(QPoint(pt.x, pt.y), image);
        return TRUE;
    }
    // Makes a one-colour stencil of the image: white pixels and those less than about half opaque
    // vanish, and the rest take the colour c.
    auto ink = [&](COLORREF c) {
        QImage out(image.size(), QImage::Format_ARGB32);
        QRgb colour = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        for (int row = 0; row < image.height(); ++row) {
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(row));
            QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(row));
            for (int col = 0; col < image.width(); ++col) {
                bool light = qAlpha(in[col]) < 128 || (in[col] & 0xFFFFFF) == 0xFFFFFF;
                o[col] = light ? 0 : colour;
            }
        }
        return out;
    };
    // The highlight goes down first, one pixel to the right and below. The shadow copy then covers
    // all but its rim, which gives the engraved look of a disabled image.
    m_pPainter->drawImage(QPoint(pt.x + 1, pt.y + 1), ink(GetSysColor(COLOR_3DHILIGHT)));
    m_pPainter->drawImage(QPoint(pt.x, pt.y), ink(GetSysColor(COLOR_3DSHADOW)));
    return TRUE;
}

// A negative cx or cy asks for the image's own size; otherwise it is stretched to cx by cy.
void CDC::DrawImage(int x, int y, const QImage& image, int cx, int cy)
{
    if (!EnsurePainter() || image.isNull())
        return;
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (cx < 0 || cy < 0)
        m_pPainter->drawImage(QPoint(x, y), image);
    else
        m_pPainter->drawImage(QRect(x, y, cx, cy), image);
}

// One shared brush, created on the first call and owned here, so callers must not delete it.
CBrush* CDC::GetHalftoneBrush()
{
    static CBrush brush;
    if (brush.IsEmpty())
        brush.CreateHalftoneBrush();
    return &brush;
}

// The paint rectangle is the whole client area, not just the part that needs repainting. A null
// window leaves it empty, and the DC cannot draw because EnsurePainter has no window to ask.
CPaintDC::CPaintDC(CWnd* pWnd)
{
    m_ps_rcPaint = RECT { 0, 0, 0, 0 };
    if (!pWnd)
        return;
    // The painter is begun on first use, so a handler that draws nothing leaves the
    // widget's own painting alone.
    m_pLazyWnd = pWnd;
    CRect rc;
    pWnd->GetClientRect(&rc);
    m_ps_rcPaint = rc;
    if (CFont* font = pWnd->GetFont())
        m_pFont = font;
}

CPaintDC::~CPaintDC() { EndPainting(); }

// While the window is being painted, its painter is borrowed as in CPaintDC. At other times
// drawing goes to m_scratch, an off-screen image of the client area's size.
CClientDC::CClientDC(CWnd* pWnd)
{
    if (pWnd && pWnd->GetPaintPainter()) {
        m_pLazyWnd = pWnd;
    } else {
        CRect rc;
        if (pWnd)
            pWnd->GetClientRect(&rc);
        // At least one pixel each way, since a QImage of zero size is null and cannot be painted
        // on.
        m_scratch = QImage(std::max(1, rc.Width()), std::max(1, rc.Height()), QImage::Format_RGB32);
        AttachDevice(&m_scratch);
    }
    if (pWnd && pWnd->GetFont())
        m_pFont = pWnd->GetFont();
}

// Ends painting while m_scratch still exists, because a painter has to end before its image is
// destroyed.
CClientDC::~CClientDC() { EndPainting(); }
