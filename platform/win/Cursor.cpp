/*
 * Turns cursor ids into Qt cursors and keeps the current one in a global, which SetCursor also
 * applies to the widget last under the mouse. Icons share the GdiCursor structure and carry their
 * picture in image. DestroyCursor goes by that image, since stock cursors have none.
 */
#include "platform/win/Cursor.h"

#include "platform/win/ResourceRegistry.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <map>

namespace win::detail {
extern QPointer<QWidget> g_lastMouseWidget;
}

namespace {

HCURSOR g_current = nullptr;

Qt::CursorShape ShapeFor(UINT_PTR id)
{
    switch (id) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

HCURSOR LoadCursor(HINSTANCE hInstance, UINT_PTR id)
{
    // Ids from 32512 up are stock even when a module is given. A null module with an unlisted id
    // gives the arrow.
    if (!hInstance || id >= IDC_ARROW) {
        // Never destroyed, so a stock cursor outlives every window and stays reachable.
        static auto& stock = *new std::map<UINT_PTR, GdiCursor*>;
        // The first use of an id creates a null entry, filled below; later calls return the same
        // pointer.
        GdiCursor*& c = stock[id];
        if (!c)
            c = new GdiCursor { QCursor(ShapeFor(id)), QImage() };
        return c;
    }
    QImage image = win::CResourceRegistry::LoadBitmapImage(UINT(id));
    if (image.isNull())
        return nullptr;
    // Without a given hot spot, Qt uses the centre of the pixmap.
    return new GdiCursor { QCursor(QPixmap::fromImage(image)), image };
}

HICON LoadIcon(HINSTANCE hInstance, UINT_PTR id)
{
    QImage image = win::CResourceRegistry::LoadBitmapImage(UINT(id));
    (void)hInstance;
    if (image.isNull())
        return nullptr;
    return new GdiCursor { QCursor(), image };
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = g_current;
    g_current = hCursor;
    // The QPointer turns null when its widget is destroyed. A null hCursor hides the pointer.
    if (QWidget* w = win::detail::g_lastMouseWidget) {
        if (hCursor)
            w->setCursor(hCursor->cursor);
        else
            w->setCursor(Qt::BlankCursor);
    }
    return old;
}

HCURSOR GetCursor() { return g_current; }

BOOL DestroyCursor(HCURSOR hCursor)
{
    // Standard cursors are shared; only images loaded from resources are freed.
    if (!hCursor || hCursor->image.isNull())
        return FALSE;
    delete hCursor;
    return TRUE;
}

BOOL DestroyIcon(HICON hIcon) { return DestroyCursor(hIcon); }

CWaitCursor::CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

CWaitCursor::~CWaitCursor() { Restore(); }

void CWaitCursor::Restore()
{
    // Override cursors form a stack, so the flag keeps the destructor from popping a second entry
    // after an explicit Restore.
    if (m_bActive) {
        QApplication::restoreOverrideCursor();
        m_bActive = false;
    }
}
