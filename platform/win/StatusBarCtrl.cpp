/*
 * Draws a status bar as a row of sunken labels inside a plain widget. The setters and the widget's
 * resize event all lead to Relayout, which rebuilds positions and texts from the stored edges and
 * strings. Simple mode swaps the row for one label over the whole width and leaves the parts' own
 * data untouched.
 */
#include "platform/win/StatusBarCtrl.h"

#include "platform/text/Gbk.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>

namespace {

class StatusWidget : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize)
            onResize();
    }
};

} // namespace

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "msctls_statusbar32", "", dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CStatusBarCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parent)
{
    auto* w = new StatusWidget(parent);
    // The callback holds the control's own pointer, so the control must still exist whenever the
    // widget is resized.
    w->onResize = [this] { Relayout(); };
    return w;
}

void CStatusBarCtrl::Relayout()
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return;
    // Labels are found again among the widget's children and reused. Missing ones are added and
    // surplus ones are hidden, not deleted, so switching modes costs little.
    QList<QLabel*> labels = w->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    size_t parts = m_bSimple ? 1 : m_edges.size();
    while (size_t(labels.size()) < parts) {
        auto* label = new QLabel(w);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->show();
        labels.push_back(label);
    }
    int left = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (size_t(i) >= parts) {
            labels[i]->hide();
            continue;
        }
        int edge = m_bSimple ? -1 : m_edges[size_t(i)];
        // With a width of 300 and edges {100, -1}, the first label gets x 0 and width 98, the
        // second x 100 and width 198; two pixels stay free between parts.
        int right = edge < 0 ? w->width() : std::min(edge, w->width());
        labels[i]->setGeometry(left, 2, std::max(0, right - left - 2), std::max(0, w->height() - 2));
        labels[i]->setText(text::ToQString(m_bSimple ? m_strText : m_texts[size_t(i)]));
        labels[i]->show();
        left = right;
    }
}

BOOL CStatusBarCtrl::SetParts(int nParts, const int* pWidths)
{
    if (nParts <= 0 || nParts > 256 || !pWidths)
        return FALSE;
    m_edges.assign(pWidths, pWidths + nParts);
    // Parts that remain keep their text and new ones start empty; the size must match m_edges, as
    // Relayout indexes both.
    m_texts.resize(size_t(nParts));
    Relayout();
    return TRUE;
}

int CStatusBarCtrl::GetParts(int nParts, int* pParts) const
{
    // The full count is returned even when pParts is null or too short, so a caller can ask for
    // the size first.
    for (int i = 0; pParts && i < nParts && size_t(i) < m_edges.size(); ++i)
        pParts[i] = m_edges[size_t(i)];
    return int(m_edges.size());
}

BOOL CStatusBarCtrl::SetText(std::string_view text, int nPane, int)
{
    // Pane 255 names the simple text. Outside simple mode it is stored here without being shown.
    if (nPane == 255 || m_bSimple) {
        m_strText = std::string(text);
    } else {
        if (nPane < 0 || size_t(nPane) >= m_texts.size())
            return FALSE;
        m_texts[size_t(nPane)] = std::string(text);
    }
    Relayout();
    return TRUE;
}

std::string CStatusBarCtrl::GetText(int nPane) const
{
    if (m_bSimple)
        return m_strText;
    return nPane >= 0 && size_t(nPane) < m_texts.size() ? m_texts[size_t(nPane)] : std::string();
}

void CStatusBarCtrl::SetSimple(BOOL bSimple)
{
    m_bSimple = bSimple != 0;
    Relayout();
}

void CStatusBarCtrl::ApplyText(const std::string& text)
{
    if (!m_texts.empty())
        m_texts[0] = text;
    Relayout();
}
