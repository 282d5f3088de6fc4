#pragma once
// A device context over QPainter. Three kinds:
// - a window's paint context (CPaintDC inside OnPaint, or the context handed to
//   OnEraseBkgnd / DrawItem): paints on the window;
// - a memory context (CreateCompatibleDC): paints into the bitmap selected into it; fresh,
//   it holds a 1x1 monochrome bitmap, as the system's do;
// - a measuring context (CClientDC / GetDC outside painting): answers metrics and text
//   extents; what is drawn into it is not shown (Qt paints windows only while painting).
// Coordinates are pixels; right and bottom edges of rectangles are exclusive. Text is GBK.

#include "platform/win/Bitmap.h"
#include "platform/win/Brush.h"
#include "platform/win/Font.h"
#include "platform/win/Pen.h"
#include "platform/win/WinTypes.h"

#include <QImage>

#include <memory>
#include <string_view>
#include <vector>

class QPainter;
class QPaintDevice;
class QWidget;
class CWnd;

struct TEXTMETRIC
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};

constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;

constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_COPYPEN = 13;

class CDC
{
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context; the argument only says what it should be compatible with.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    void* GetSafeHdc() const
    {
        return (m_pPainter || m_pLazyWnd || m_bMemory) ? const_cast<CDC*>(this) : nullptr;
    }
    bool IsMonochrome() const;
    // Inside the layer: paint on this device through a painter begun here.
    void AttachDevice(QPaintDevice* device);

    CGdiObject* SelectObject(CGdiObject* pObject);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectStockObject(int nIndex);
    CFont* GetCurrentFont() const { return m_pFont; }
    CBitmap* GetCurrentBitmap() const { return m_pBitmap; }

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_bkMode; }
    int SetROP2(int nDrawMode);

    CPoint SetViewportOrg(int x, int y);
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect);
    int SelectClipRgn(void* pRgn); // only null (remove the clip) is known
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);
    int GetDeviceCaps(int nIndex) const;

    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void InvertRect(LPCRECT lpRect);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    void DrawFocusRect(LPCRECT lpRect);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL RoundRect(LPCRECT lpRect, POINT point);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect);
    BOOL Polygon(const POINT* lpPoints, int nCount);
    BOOL Polyline(const POINT* lpPoints, int nCount);
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF GetPixel(int x, int y) const;
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);

    BOOL TextOut(int x, int y, std::string_view text);
    // Returns the height of the text; with DT_CALCRECT sizes the rectangle and draws nothing.
    int DrawText(std::string_view text, LPRECT lpRect, UINT nFormat);
    CSize GetTextExtent(std::string_view text) const;
    BOOL GetTextMetrics(TEXTMETRIC* lpMetrics) const;

    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    // Copies the source, leaving pixels of crTransparent out.
    BOOL TransparentBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                        int nSrcHeight, COLORREF crTransparent);
    // DSS_DISABLED draws the bitmap embossed: its dark pixels in the highlight colour one
    // pixel down and right, then in the shadow colour; light pixels stay out.
    BOOL DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush = nullptr);
    // Draws a Qt image (icons, alpha kept) at its size or the given one.
    void DrawImage(int x, int y, const QImage& image, int cx = -1, int cy = -1);

    QPainter* GetPainter() const { return m_pPainter; }
    // The device's pixels when it is a bitmap: memory contexts and test captures.
    const QImage* GetDeviceImage() const;

    static CBrush* GetHalftoneBrush();

protected:
    void EndPainting();
    bool EnsurePainter();
    void ApplyPen();
    void ApplyBrush();
    QImage SourceImage(CDC* pSrcDC, int xSrc, int ySrc, int w, int h) const;

    QPainter* m_pPainter = nullptr;
    CWnd* m_pLazyWnd = nullptr;
    bool m_bOwnPainter = false;
    QPaintDevice* m_pDevice = nullptr;
    bool m_bMemory = false;
    CBitmap m_defaultBitmap;
    CBitmap* m_pBitmap = nullptr;
    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    CFont* m_pFont = nullptr;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = 2; // OPAQUE
    int m_rop2 = R2_COPYPEN;
    CPoint m_pos;
    CPoint m_viewportOrg;
    struct Saved
    {
        CPen* pen;
        CBrush* brush;
        CFont* font;
        COLORREF text;
        COLORREF bk;
        int bkMode;
        int rop2;
        CPoint viewportOrg;
    };
    std::vector<Saved> m_saved;
};

// The context of one OnPaint; valid only inside the paint handler of that window.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    RECT m_ps_rcPaint;
};

// Measures with the window's font. Painting into it is discarded unless the window is
// being painted, in which case it paints on the window like a CPaintDC.
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

private:
    QImage m_scratch;
};

using CWindowDC = CClientDC;
