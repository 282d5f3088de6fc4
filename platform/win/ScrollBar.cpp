/*
 * Turns a QScrollBar into a control whose parent decides where the thumb goes. User actions become
 * SB_ codes sent to the parent; the parent answers through the Set calls, which update m_info and
 * push it to the widget in Apply. Reads come from m_info, not from the widget.
 */
#include "platform/win/ScrollBar.h"

#include <QScrollBar>

// Leaves code unset when it returns false, so test the result first.
bool win::ScrollCodeFromSliderAction(int action, UINT& code)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; return true;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; return true;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; return true;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; return true;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; return true;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; return true;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; return true;
    default: return false;
    }
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "ScrollBar", "", dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CScrollBar::CreateWidget(const CREATESTRUCT& cs, QWidget* parent)
{
    bool vertical = (DWORD(cs.style) & SBS_VERT) != 0;
    auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    bar->setRange(0, 0);
    auto send = [bar, vertical](UINT code, int pos) {
        auto* wnd = dynamic_cast<CScrollBar*>(CWnd::FromHandle(bar));
        CWnd* parent = wnd ? wnd->GetParent() : nullptr;
        if (!parent)
            return;
        // Stored before sending, so a handler can fetch the full position with SIF_TRACKPOS;
        // wParam has just 16 bits for it.
        wnd->m_info.nTrackPos = pos;
        parent->SendMessage(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, unsigned(pos)), LPARAM(bar));
    };
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [bar, send](int action) {
        UINT code;
        if (!win::ScrollCodeFromSliderAction(action, code))
            return;
        // Qt emits the signal after moving the slider position but before taking it as the value.
        // Resetting it cancels Qt's own step, so the parent alone makes that move; track must be
        // read before the reset.
        int track = bar->sliderPosition();
        if (code != SB_THUMBTRACK)
            bar->setSliderPosition(bar->value());
        send(code, track);
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, bar, [bar, send] {
        send(SB_THUMBPOSITION, bar->sliderPosition());
        send(SB_ENDSCROLL, 0);
    });
    return bar;
}

void CScrollBar::Apply()
{
    auto* bar = qobject_cast<QScrollBar*>(m_hWnd.data());
    if (!bar)
        return;
    int page = int(m_info.nPage);
    // nMax is inclusive: 0 to 99 with a page of 10 stops at 99 - 9 = 90. A page larger than the
    // range leaves nMin as the one position.
    int maxPos = std::max(m_info.nMin, m_info.nMax - std::max(page - 1, 0));
    m_info.nPos = std::clamp(m_info.nPos, m_info.nMin, maxPos);
    // Keeps the bar from emitting signals while its range and value are set from code.
    QSignalBlocker block(bar);
    bar->setRange(m_info.nMin, maxPos);
    bar->setPageStep(std::max(page, 1));
    bar->setValue(m_info.nPos);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO si, BOOL)
{
    if (!si)
        return FALSE;
    if (si->fMask & SIF_RANGE) {
        m_info.nMin = si->nMin;
        m_info.nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE)
        m_info.nPage = si->nPage;
    if (si->fMask & SIF_POS)
        m_info.nPos = si->nPos;
    Apply();
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO si, UINT nMask) const
{
    if (!si)
        return FALSE;
    // The structure's own mask wins; nMask counts when that is zero.
    UINT mask = si->fMask ? si->fMask : nMask;
    if (mask & SIF_RANGE) {
        si->nMin = m_info.nMin;
        si->nMax = m_info.nMax;
    }
    if (mask & SIF_PAGE)
        si->nPage = m_info.nPage;
    if (mask & SIF_POS)
        si->nPos = m_info.nPos;
    if (mask & SIF_TRACKPOS)
        si->nTrackPos = m_info.nTrackPos;
    return TRUE;
}

int CScrollBar::SetScrollPos(int nPos, BOOL)
{
    int old = m_info.nPos;
    m_info.nPos = nPos;
    Apply();
    return old;
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL)
{
    m_info.nMin = nMinPos;
    m_info.nMax = nMaxPos;
    Apply();
}

void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const
{
    // Either pointer may be null.
    if (lpMinPos)
        *lpMinPos = m_info.nMin;
    if (lpMaxPos)
        *lpMaxPos = m_info.nMax;
}
