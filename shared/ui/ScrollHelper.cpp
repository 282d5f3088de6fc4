/*
 * Turns scroll-bar, wheel and size messages into a position in the display area and moves the
 * window's contents to match. Scroll handles one axis for both bars, and the wheel is replayed as
 * line or page codes through OnVScroll. UpdateScrollInfo recomputes page, position and range
 * whenever the window or the display size changes. The arithmetic itself is in ScrollMath.
 */
#include "shared/ui/ScrollHelper.h"

#include "shared/ui/ScrollMath.h"
#include "platform/win/Messages.h"
#include "platform/win/SysMetrics.h"
#include "platform/win/Wnd.h"

void CScrollHelper::SetDisplaySize(int width, int height)
{
    m_nDisplayWidth = width;
    m_nDisplayHeight = height;
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        UpdateScrollInfo();
}

void CScrollHelper::OnHScroll(UINT code, UINT, CScrollBar* pBar)
{
    Scroll(SB_HORZ, code, pBar);
}

void CScrollHelper::OnVScroll(UINT code, UINT, CScrollBar* pBar)
{
    Scroll(SB_VERT, code, pBar);
}

// The thumb position is read from the window's own bar: the windows this helper scrolls
// have no separate scroll-bar controls.
void CScrollHelper::Scroll(int bar, UINT code, CScrollBar*)
{
    // SB_TOP is 6, so the codes from there up, SB_ENDSCROLL among them, move nothing.
    if (!m_pWnd || code >= SB_TOP)
        return;
    const bool horz = bar == SB_HORZ;
    // A reference, so the addition below updates the member of the chosen axis.
    int& pos = horz ? m_nHPos : m_nVPos;
    const int page = horz ? m_nPageWidth : m_nPageHeight;
    const int display = horz ? m_nDisplayWidth : m_nDisplayHeight;
    int track = 0;
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        m_pWnd->GetScrollInfo(bar, &si, SIF_TRACKPOS);
        track = si.nTrackPos;
    }
    const int delta = ui::ScrollDelta(static_cast<int>(code), pos, page, display, track);
    if (delta == 0)
        return;
    pos += delta;
    m_pWnd->SetScrollPos(bar, pos, TRUE);
    // The contents move against the position: going from 0 to 60 shifts them by -60.
    if (horz)
        m_pWnd->ScrollWindow(-delta, 0);
    else
        m_pWnd->ScrollWindow(0, -delta);
}

BOOL CScrollHelper::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_pWnd)
        return FALSE;
    int minPos = 0;
    int maxPos = 0;
    m_pWnd->GetScrollRange(SB_VERT, &minPos, &maxPos);
    // An empty range means there is nothing to scroll, and FALSE reports the wheel as unused.
    if (minPos == maxPos)
        return FALSE;
    // Stays at 3 if the system setting cannot be read.
    UINT lines = 3;
    ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const ui::WheelScroll w = ui::WheelSteps(delta, lines);
    if (w.page) {
        OnVScroll(w.up ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
        return TRUE;
    }
    // Scroll limits each step, so steps left over at either end do nothing.
    for (int i = 0; i < w.steps; ++i)
        OnVScroll(w.up ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
    return TRUE;
}

void CScrollHelper::OnSize(UINT, int, int)
{
    UpdateScrollInfo();
}

void CScrollHelper::UpdateScrollInfo()
{
    if (!m_pWnd || !m_pWnd->GetSafeHwnd())
        return;
    // The client area as it would be without scroll bars.
    CRect client;
    m_pWnd->GetClientRect(&client);
    CRect window;
    m_pWnd->GetWindowRect(&window);
    m_pWnd->ScreenToClient(&window);
    const int cxBar = GetSystemMetrics(SM_CXVSCROLL);
    const int cyBar = GetSystemMetrics(SM_CYHSCROLL);
    // A gap at least one bar wide is taken as a visible bar. With a 17-pixel bar, a window edge at
    // 300 and a client edge at 283 give 300.
    if (window.right - client.right >= cxBar)
        client.right += cxBar;
    if (window.bottom - client.bottom >= cyBar)
        client.bottom += cyBar;

    // The bar positions are read before SetScrollInfo changes them, because the move is measured
    // from what the bar still shows.
    const ui::ScrollAxis h = ui::UpdateScrollAxis(client.Width(), m_nDisplayWidth, m_nPageWidth, m_nHPos,
                                                  m_pWnd->GetScrollPos(SB_HORZ));
    const ui::ScrollAxis v = ui::UpdateScrollAxis(client.Height(), m_nDisplayHeight, m_nPageHeight, m_nVPos,
                                                  m_pWnd->GetScrollPos(SB_VERT));
    m_nPageWidth = h.page;
    m_nHPos = h.pos;
    m_nPageHeight = v.page;
    m_nVPos = v.pos;
    for (int bar : {SB_HORZ, SB_VERT}) {
        const ui::ScrollAxis& a = bar == SB_HORZ ? h : v;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // SIF_DISABLENOSCROLL leaves a bar in place but disabled when the area fits.
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        si.nMax = a.rangeMax;
        si.nPage = static_cast<UINT>(a.page);
        si.nPos = a.pos;
        m_pWnd->SetScrollInfo(bar, &si, TRUE);
    }
    if (h.move != 0 || v.move != 0)
        m_pWnd->ScrollWindow(h.move, v.move);
}
