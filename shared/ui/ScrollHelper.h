#pragma once
// Lets a window show a larger virtual area (its display size) through its scroll bars,
// the mouse wheel and ScrollWindow. The owner forwards its scroll, wheel and size
// messages; the helper does not own the window.

#include "platform/win/WinTypes.h"

class CWnd;

class CScrollBar;

class CScrollHelper
{
public:
    CScrollHelper() = default;
    ~CScrollHelper() { Detach(); }

    void AttachWnd(CWnd* pWnd) { m_pWnd = pWnd; }
    void Detach() { m_pWnd = nullptr; }
    void SetDisplaySize(int width, int height);
    CSize GetDisplaySize() const { return CSize(m_nDisplayWidth, m_nDisplayHeight); }
    CSize GetPageSize() const { return CSize(m_nPageWidth, m_nPageHeight); }
    CSize GetScrollPos() const { return CSize(m_nHPos, m_nVPos); }

    void OnHScroll(UINT code, UINT pos, CScrollBar* pBar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* pBar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
    void OnSize(UINT type, int cx, int cy);
    void UpdateScrollInfo();

private:
    void Scroll(int bar, UINT code, CScrollBar* pBar);

    CWnd* m_pWnd = nullptr;
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    int m_nDisplayWidth = 0;
    int m_nDisplayHeight = 0;
    int m_nHPos = 0;
    int m_nVPos = 0;
};
