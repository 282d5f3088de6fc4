#include "shell/PaintHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

CPaintHold::CPaintHold(QWidget* held)
    : m_held(held)
{
    m_held->setUpdatesEnabled(false);
    // Paint events of every widget pass here until the first one of another window.
    QCoreApplication::instance()->installEventFilter(this);
}

CPaintHold::~CPaintHold()
{
    Release();
}

void CPaintHold::Release()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_held && !m_held->updatesEnabled())
        m_held->setUpdatesEnabled(true); // marks the whole window for painting
    m_held = nullptr;
}

bool CPaintHold::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || m_releasing || !m_held || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->window() == m_held->window())
        return false;
    // That window is painting now and flushes to the screen when its paint has ended:
    // the held one paints after it, from the event loop.
    m_releasing = true;
    QMetaObject::invokeMethod(this, [this] { Release(); }, Qt::QueuedConnection);
    return false;
}
