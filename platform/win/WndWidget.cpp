/*
 * Arranges and paints what surrounds a window's client widget: the border, the scroll bars and an
 * optional menu bar. The setters store the new state and call Relayout, which works out every
 * position from the widget's current size; a resize takes the same path. Painting covers only what
 * no child widget fills, the border and the corner between two visible bars.
 */
#include "platform/win/WndWidget.h"

#include "platform/win/GdiConst.h"
#include "platform/win/SysMetrics.h"

#include <QPainter>
#include <QScrollBar>

namespace {
QColor Sys(int index)
{
    COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
} // namespace

WndWidget::WndWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pClient(new QWidget(this))
{
    // With tracking on, the client gets mouse moves even while no button is held.
    m_pClient->setMouseTracking(true);
    // Focus given to the outer widget passes to the client, which is the part that takes input.
    setFocusProxy(m_pClient);
}

// 0 is the horizontal bar and 1 the vertical one; other numbers give null, as does a bar not made
// yet when create is false. A new bar starts hidden and takes no focus, so using it leaves the
// keyboard with the client.
QScrollBar* WndWidget::Bar(int nBar, bool create)
{
    if (nBar < 0 || nBar > 1)
        return nullptr;
    if (!m_pBars[nBar] && create) {
        m_pBars[nBar] = new QScrollBar(nBar == 0 ? Qt::Horizontal : Qt::Vertical, this);
        m_pBars[nBar]->setFocusPolicy(Qt::NoFocus);
        m_pBars[nBar]->hide();
    }
    return m_pBars[nBar];
}

void WndWidget::SetBorder(int width, bool sunken)
{
    m_nBorder = width;
    m_bSunken = sunken;
    Relayout();
    update();
}

void WndWidget::SetBarVisible(int nBar, bool visible)
{
    if (nBar < 0 || nBar > 1 || m_bBarVisible[nBar] == visible)
        return;
    m_bBarVisible[nBar] = visible;
    // A bar is created only when first shown; hiding one that never existed gets null here and
    // touches nothing.
    if (Bar(nBar, visible))
        m_pBars[nBar]->setVisible(visible);
    Relayout();
}

void WndWidget::SetMenuBar(QWidget* bar)
{
    // The old bar is deleted and the new one becomes a child of this widget. Null removes the menu
    // and gives its height back to the client.
    delete m_pMenuBar;
    m_pMenuBar = bar;
    if (bar) {
        bar->setParent(this);
        bar->show();
    }
    Relayout();
}

void WndWidget::Relayout()
{
    int b = m_nBorder;
    int menu = 0;
    if (m_pMenuBar) {
        menu = m_pMenuBar->sizeHint().height();
        m_pMenuBar->setGeometry(0, 0, width(), menu);
    }
    int vw = m_bBarVisible[1] ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    int hh = m_bBarVisible[0] ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    // With width 300, border 2 and a vertical bar of 17, the client is 300 - 4 - 17 = 279 wide and
    // the bar starts at 2 + 279 = 281. A window smaller than its own edges gets a client of 0, not
    // a negative size.
    int cw = std::max(0, width() - 2 * b - vw);
    int ch = std::max(0, height() - 2 * b - hh - menu);
    m_pClient->setGeometry(b, b + menu, cw, ch);
    if (m_pBars[0])
        m_pBars[0]->setGeometry(b, b + menu + ch, cw, hh);
    if (m_pBars[1])
        m_pBars[1]->setGeometry(b + cw, b + menu, vw, ch);
}

void WndWidget::resizeEvent(QResizeEvent*) { Relayout(); }

void WndWidget::paintEvent(QPaintEvent*)
{
    if (m_nBorder <= 0 && !(m_bBarVisible[0] && m_bBarVisible[1]))
        return;
    QPainter p(this);
    // Where both bars show, neither reaches the square at their lower right end, so it is filled
    // here.
    if (m_bBarVisible[0] && m_bBarVisible[1])
        p.fillRect(QRect(width() - m_nBorder - GetSystemMetrics(SM_CXVSCROLL),
                         height() - m_nBorder - GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL),
                         GetSystemMetrics(SM_CYHSCROLL)),
                   Sys(COLOR_BTNFACE));
    if (m_nBorder <= 0)
        return;
    QRect r = rect();
    if (!m_bSunken) {
        p.setPen(Sys(COLOR_WINDOWFRAME));
        // drawRect draws one pixel beyond the given width and height: a widget 100 wide needs 99
        // to end on its last column.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    // A sunken edge: shadow and dark shadow above and left, highlight and light below and right.
    p.setPen(Sys(COLOR_3DSHADOW));
    // These two lines stop one pixel short, leaving the corner pixels to the highlight lines
    // below.
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(Sys(COLOR_3DHILIGHT));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    // The second ring lies one pixel further in and needs a border of at least 2.
    if (m_nBorder > 1) {
        p.setPen(Sys(COLOR_3DDKSHADOW));
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
        p.setPen(Sys(COLOR_3DLIGHT));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
}
