/*
 * Defines the integer, handle and geometry types that the window code shares, with inline helpers
 * that pack two 16-bit values or three colour bytes into one number and take them out again. The
 * geometry classes add methods but no fields to the plain structs, so a pointer to one serves
 * wherever the struct's pointer is wanted. Nothing here keeps state or allocates.
 */
#pragma once
// The plain types of the window layer: integer widths, handles, geometry and colours as the
// system's code names them. Header-only and free of Qt so every file may include it.

#include <cstdint>

class QWidget;
class CWnd;
class CMenu;
class CFont;

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// A window handle is the QWidget that is the window; null when there is none.
using HWND = QWidget*;

struct GdiBitmap;
struct GdiCursor;
using HBITMAP = GdiBitmap*;
using HCURSOR = GdiCursor*;
using HICON = GdiCursor*;
using HMENU = CMenu*;
using HINSTANCE = const char*; // a module name in the resource registry

// Cannot clash with a colour made by RGB, whose top byte is zero.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
// Red sits in the lowest byte: RGB(1, 2, 3) is 0x00030201. Each part is cut to 8 bits, so 256
// becomes 0 and does not spill into its neighbour.
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return BYTE(v & 0xFF); }
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return WPARAM((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
// The 32-bit result is sign-extended to the width of LPARAM: lo 0 and hi 0xFFFF give -65536 on
// 64-bit systems too, not a large positive number.
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi)
{
    return LPARAM(std::int32_t((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr LONG MAKELONG(unsigned lo, unsigned hi) { return LONG((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
// The cast to a signed 16-bit value keeps points left of or above the origin negative: a low word
// of 0xFFFB reads as -5, where LOWORD alone would give 65531.
constexpr int GET_X_LPARAM(LPARAM lp) { return int(std::int16_t(LOWORD(std::uintptr_t(lp)))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(std::int16_t(HIWORD(std::uintptr_t(lp)))); }

inline int MulDiv(int number, int numerator, int denominator)
{
    // -1 is also a possible true result, so a caller that must tell the two apart checks the
    // denominator itself.
    if (denominator == 0)
        return -1;
    // Rounded half away from zero, as the system's arithmetic expects.
    long long v = static_cast<long long>(number) * numerator;
    long long d = denominator;
    // The sign is taken off first so that adding half the divisor rounds away from zero on both
    // sides. For -5 * 1 / 2: av is 5, ad is 2, (5 + 1) / 2 is 3, and the result is -3.
    bool negative = (v < 0) != (d < 0);
    long long av = v < 0 ? -v : v;
    long long ad = d < 0 ? -d : d;
    long long r = (av + ad / 2) / ad;
    return static_cast<int>(negative ? -r : r);
}

struct POINT
{
    LONG x;
    LONG y;
};
struct SIZE
{
    LONG cx;
    LONG cy;
};
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using LPINT = int*;

class CPoint : public POINT
{
public:
    CPoint() : POINT { 0, 0 } { }
    CPoint(int ix, int iy) : POINT { ix, iy } { }
    CPoint(POINT p) : POINT(p) { }
    CPoint operator+(CPoint o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(CPoint o) const { return CPoint(x - o.x, y - o.y); }
    CPoint& operator+=(CPoint o) { x += o.x; y += o.y; return *this; }
    CPoint& operator-=(CPoint o) { x -= o.x; y -= o.y; return *this; }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    void Offset(int dx, int dy) { x += dx; y += dy; }
};

class CSize : public SIZE
{
public:
    CSize() : SIZE { 0, 0 } { }
    CSize(int w, int h) : SIZE { w, h } { }
    CSize(SIZE s) : SIZE(s) { }
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

// Right and bottom are exclusive, as the system counts them.
class CRect : public RECT
{
public:
    CRect() : RECT { 0, 0, 0, 0 } { }
    CRect(int l, int t, int r, int b) : RECT { l, t, r, b } { }
    CRect(const RECT& r) : RECT(r) { }
    CRect(CPoint p, CSize s) : RECT { p.x, p.y, p.x + s.cx, p.y + s.cy } { }
    // These conversions let a CRect be passed by name where a rectangle pointer is expected; the
    // callee then works on this very object.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, edges -3 and 0 give -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Also true for an inverted rectangle, whereas IsRectNull wants all four edges to be zero.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The far edges are outside: (0, 0, 10, 10) holds the point 9,9 but not 10,10. An inverted
    // rectangle holds no point until NormalizeRect swaps its edges.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Moves each side inward by its own amount, unlike the two-argument form, which treats
    // opposite sides alike.
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    void NormalizeRect()
    {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    bool IntersectRect(const RECT& a, const RECT& b)
    {
        // Each source edge is read before the same edge is written, so a or b may be this
        // rectangle itself. Rectangles that merely touch do not intersect: (0,0,10,10) with
        // (10,0,20,10) gives left 10 and right 10, which is empty, so the result is zeroed and
        // false returned.
        left = a.left > b.left ? a.left : b.left;
        top = a.top > b.top ? a.top : b.top;
        right = a.right < b.right ? a.right : b.right;
        bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
        if (IsRectEmpty()) { SetRectEmpty(); return false; }
        return true;
    }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
