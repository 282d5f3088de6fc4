/*
 * Builds a tab control from a QTabBar placed on a widget that paints the page frame. The bar is
 * the single store for texts, icons and item data, and the control's methods read and write it by
 * index. A change of tab in the bar runs through a signal to the parent window as two
 * notifications. Methods that insert, delete or select block that signal, so changes made by the
 * program stay silent. Before the widget exists Bar() is null and the methods report failure or an
 * empty result.
 */
#include "platform/win/TabCtrl.h"

#include "platform/text/Gbk.h"
#include "platform/win/ImageList.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <cstring>

namespace {

// Holds the bar and draws the frame under it. The bar is a child of this widget, so Qt deletes it
// along with the widget.
class TabWidget : public QWidget
{
public:
    explicit TabWidget(QWidget* parent)
        : QWidget(parent)
        , m_bar(new QTabBar(this))
    {
        // The bar's own base line is off because paintEvent draws the frame's top edge there.
        m_bar->setDrawBase(false);
        m_bar->setExpanding(false);
        m_bar->setUsesScrollButtons(true);
        m_bar->move(2, 2);
    }
    QTabBar* Bar() const { return m_bar; }
    // The tab row is as high as the font needs even before the first tab is added.
    int BarHeight() const { return std::max(m_bar->sizeHint().height(), m_bar->fontMetrics().height() + 10); }
    void Relayout()
    {
        // Four pixels less than the widget leaves a margin of two on each side, matching the bar's
        // position at (2, 2).
        m_bar->resize(std::max(0, width() - 4), BarHeight());
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { Relayout(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionTabWidgetFrame opt;
        opt.initFrom(this);
        // The frame starts on the last pixel row of the bar so that the tabs join it. With a bar
        // height of 24 the bar covers rows 2 to 25 and the frame begins at 25.
        opt.rect = rect().adjusted(0, 2 + BarHeight() - 1, 0, 0);
        opt.shape = QTabBar::RoundedNorth;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
    }

private:
    QTabBar* m_bar;
};

} // namespace

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "SysTabControl32", "", dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CTabCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parent)
{
    auto* widget = new TabWidget(parent);
    QTabBar* bar = widget->Bar();
    // The bar has already switched when this runs, so GetCurSel gives the new tab during both
    // notifications.
    QObject::connect(bar, &QTabBar::currentChanged, widget, [widget](int) {
        CWnd* wnd = CWnd::FromHandle(widget);
        if (!wnd)
            return;
        // A handler for the first notification may destroy the control. The token is checked
        // before wnd is touched again, otherwise the second call could use a deleted object.
        std::weak_ptr<bool> alive = wnd->AliveToken();
        wnd->NotifyParent(TCN_SELCHANGING);
        if (!alive.expired() && wnd->GetSafeHwnd())
            wnd->NotifyParent(TCN_SELCHANGE);
    });
    return widget;
}

QTabBar* CTabCtrl::Bar() const
{
    // TabWidget has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    auto* w = dynamic_cast<TabWidget*>(m_hWnd.data());
    return w ? w->Bar() : nullptr;
}

LONG CTabCtrl::InsertItem(int nItem, std::string_view text) { return InsertItem(TCIF_TEXT, nItem, text, -1, 0); }

// Returns the index actually used. A position past the end appends: 10 with three tabs present
// gives 3. A negative one is refused with -1.
LONG CTabCtrl::InsertItem(UINT nMask, int nItem, std::string_view text, int nImage, LPARAM lParam)
{
    QTabBar* bar = Bar();
    if (!bar || nItem < 0)
        return -1;
    // Qt makes the first tab current as it is added, which would otherwise be reported as a choice
    // by the user.
    QSignalBlocker block(bar);
    int at = bar->insertTab(std::min(nItem, bar->count()), (nMask & TCIF_TEXT) ? text::ToQString(text) : QString());
    bar->setTabData(at, QVariant::fromValue<qlonglong>((nMask & TCIF_PARAM) ? lParam : 0));
    // The icon is made now from the current list, so SetImageList has to come before the
    // insertion; it does not go back over existing tabs.
    if ((nMask & TCIF_IMAGE) && m_pImageList && nImage >= 0)
        bar->setTabIcon(at, QIcon(QPixmap::fromImage(m_pImageList->GetImage(nImage))));
    // The bar's height can change with its content, so it is sized again and the frame repainted.
    // The cast holds because Bar() has already found a TabWidget.
    static_cast<TabWidget*>(m_hWnd.data())->Relayout();
    return at;
}

LONG CTabCtrl::InsertItem(int nItem, TCITEM* item)
{
    if (!item)
        return -1;
    return InsertItem(item->mask, nItem, item->pszText ? item->pszText : "", item->iImage, item->lParam);
}

BOOL CTabCtrl::GetItem(int nItem, TCITEM* item) const
{
    QTabBar* bar = Bar();
    if (!bar || !item || nItem < 0 || nItem >= bar->count())
        return FALSE;
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        std::string t = text::FromQString(bar->tabText(nItem));
        // One byte is kept for the closing zero: with cchTextMax 8 at most 7 bytes of text are
        // copied.
        size_t n = std::min(t.size(), size_t(item->cchTextMax - 1));
        std::memcpy(item->pszText, t.data(), n);
        item->pszText[n] = 0;
    }
    if (item->mask & TCIF_PARAM)
        item->lParam = LPARAM(bar->tabData(nItem).toLongLong());
    return TRUE;
}

BOOL CTabCtrl::SetItem(int nItem, TCITEM* item)
{
    QTabBar* bar = Bar();
    if (!bar || !item || nItem < 0 || nItem >= bar->count())
        return FALSE;
    if ((item->mask & TCIF_TEXT) && item->pszText)
        bar->setTabText(nItem, text::ToQString(item->pszText));
    if (item->mask & TCIF_PARAM)
        bar->setTabData(nItem, QVariant::fromValue<qlonglong>(item->lParam));
    return TRUE;
}

std::string CTabCtrl::GetItemText(int nItem) const
{
    QTabBar* bar = Bar();
    return bar && nItem >= 0 && nItem < bar->count() ? text::FromQString(bar->tabText(nItem)) : std::string();
}

BOOL CTabCtrl::DeleteItem(int nItem)
{
    QTabBar* bar = Bar();
    if (!bar || nItem < 0 || nItem >= bar->count())
        return FALSE;
    // Removing the current tab makes Qt pick another one; blocking keeps that from reaching the
    // parent.
    QSignalBlocker block(bar);
    bar->removeTab(nItem);
    static_cast<TabWidget*>(m_hWnd.data())->Relayout();
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    QTabBar* bar = Bar();
    if (!bar)
        return FALSE;
    QSignalBlocker block(bar);
    while (bar->count())
        bar->removeTab(0);
    return TRUE;
}

int CTabCtrl::GetItemCount() const { return Bar() ? Bar()->count() : 0; }
int CTabCtrl::GetCurSel() const { return Bar() ? Bar()->currentIndex() : -1; }

// Gives the index that was current before, or -1 when the request is refused.
int CTabCtrl::SetCurSel(int nItem)
{
    QTabBar* bar = Bar();
    if (!bar || nItem < 0 || nItem >= bar->count())
        return -1;
    int old = bar->currentIndex();
    QSignalBlocker block(bar);
    bar->setCurrentIndex(nItem);
    return old;
}

BOOL CTabCtrl::GetItemRect(int nItem, LPRECT r) const
{
    QTabBar* bar = Bar();
    if (!bar || !r || nItem < 0 || nItem >= bar->count())
        return FALSE;
    // tabRect counts from the bar's corner, so the bar's position is added to get coordinates of
    // the control.
    QRect q = bar->tabRect(nItem).translated(bar->pos());
    *r = RECT { q.left(), q.top(), q.left() + q.width(), q.top() + q.height() };
    return TRUE;
}

void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT r) const
{
    auto* w = dynamic_cast<TabWidget*>(m_hWnd.data());
    if (!r)
        return;
    // The top inset is the bar height plus 4, the other sides 4. With a bar height of 24, the
    // window rectangle (0, 0, 200, 100) becomes the page (4, 28, 196, 96), and bLarger undoes
    // exactly that. Without a widget 24 is assumed.
    int top = (w ? w->BarHeight() : 24) + 4;
    if (bLarger) {
        r->left -= 4;
        r->right += 4;
        r->top -= top;
        r->bottom += 4;
    } else {
        r->left += 4;
        r->right -= 4;
        r->top += top;
        r->bottom -= 4;
    }
}

// The list is only pointed to, not owned, so it must outlive its use here.
CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    return old;
}
