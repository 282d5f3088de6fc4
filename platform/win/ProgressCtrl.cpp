/*
 * Maps the control's calls onto a QProgressBar, which holds the range and position; only the step
 * lives in the object. Without a widget, range and position calls change nothing and report 0.
 */
#include "platform/win/ProgressCtrl.h"

#include <QProgressBar>

namespace {
QProgressBar* Bar(const QPointer<QWidget>& w) { return qobject_cast<QProgressBar*>(w.data()); }
} // namespace

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "msctls_progress32", "", dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

QWidget* CProgressCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    if (QProgressBar* bar = Bar(m_hWnd))
        bar->setRange(nLower, std::max(nLower, nUpper));
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    QProgressBar* bar = Bar(m_hWnd);
    nLower = bar ? bar->minimum() : 0;
    nUpper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos)
{
    QProgressBar* bar = Bar(m_hWnd);
    if (!bar)
        return 0;
    // A QProgressBar that was reset holds a value below its minimum; callers get the minimum
    // instead.
    int old = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    // QProgressBar ignores a value outside its range, so clamp first.
    bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* bar = Bar(m_hWnd);
    return bar ? std::max(bar->value(), bar->minimum()) : 0;
}

int CProgressCtrl::OffsetPos(int nPos) { return SetPos(GetPos() + nPos); }

int CProgressCtrl::SetStep(int nStep)
{
    int old = m_nStep;
    m_nStep = nStep;
    return old;
}

int CProgressCtrl::StepIt()
{
    QProgressBar* bar = Bar(m_hWnd);
    if (!bar)
        return 0;
    int old = GetPos();
    // With range 0 to 100, position 95 and step 10, next is 105 and wraps to 0 + 5 = 5.
    int next = old + m_nStep;
    // The system wraps to the start when a step passes the end.
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum());
    // Still needed for a negative step or one longer than the range.
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return old;
}
