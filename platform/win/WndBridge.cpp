/*
 * Turns the Qt events of a window's outer and client widgets into window messages and tells Qt
 * whether its own processing should still follow. A filter on the whole application sees keys
 * first and offers them to PreTranslateMessage. Each window's event filter then packs the event
 * into wParam and lParam and sends it through Dispatch, whose result becomes the filter's: true
 * ends the event, false lets the widget handle it. Handlers may destroy the window or delete its
 * object, so liveness is tested before members are used again. Messages posted to a window blocked
 * by a modal one wait in a shared queue.
 */
#include "platform/win/WndBridge.h"

#include "platform/win/Dc.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace win::detail {
// Shared with Wnd.cpp: where the pointer was last seen, and which widget it was over.
CPoint g_lastMousePos;
// A QPointer, so it reads as null once that widget is destroyed.
QPointer<QWidget> g_lastMouseWidget;
// While this is set and names another widget than the event's source, MouseEvent redirects pointer
// input to the window object that owns it.
QPointer<QWidget> g_captureWidget;
} // namespace win::detail

using namespace win::detail;

QEvent::Type WndPostedEvent::EventType()
{
    // Registered once, on the first call. Sender and filter must compare against the same number,
    // and registering again would return a different one.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

namespace {

// The flags combine freely: the left button with Shift gives MK_LBUTTON | MK_SHIFT, 1 | 4 = 5.
// Qt's buttons() leaves out a button that has just been released, so a release message doesn't
// carry its own button's flag.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button)
{
    // The left, right and middle messages repeat in groups of three, so an offset picks the
    // button. A right release is WM_LBUTTONUP + 3 = 0x202 + 3 = 0x205, which is WM_RBUTTONUP.
    // Other buttons yield 0, and MouseEvent then leaves the event to Qt.
    int base = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 6 : -1;
    if (base < 0)
        return 0;
    switch (type) {
    case QEvent::MouseButtonPress: return WM_LBUTTONDOWN + base;
    case QEvent::MouseButtonRelease: return WM_LBUTTONUP + base;
    case QEvent::MouseButtonDblClick: return WM_LBUTTONDBLCLK + base;
    default: return 0;
    }
}

// Installed on the application object, so it runs before the filters of individual widgets. It
// only records pointer positions and lets those events through; a key event it can stop
// altogether.
class ApplicationFilter : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // Every window's pointer input, the layer's own or a Qt control's: popups open
            // where the user clicked last.
            QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            g_lastMousePos = CPoint(global.x(), global.y());
            return false;
        }
        case QEvent::Wheel: {
            QPoint global = static_cast<QWheelEvent*>(event)->globalPosition().toPoint();
            g_lastMousePos = CPoint(global.x(), global.y());
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: break;
        default: return false;
        }
        // A key event ignored by a child travels on to its parent as the same object: it has
        // been pre-translated once already. (A new event may reuse the address of an old one,
        // so the receiver decides.)
        static QEvent* lastEvent = nullptr;
        static QPointer<QWidget> lastReceiver;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Qt also delivers keys to objects that aren't widgets, such as the native window object.
        // Those pass untouched and leave the remembered receiver alone, so pre-translation happens
        // at the widget.
        if (!widget)
            return false;
        // When an edit field ignores a key and Qt offers the same event to its dialog, the dialog
        // is an ancestor of the remembered receiver and is skipped. The receiver is not updated
        // then, so ancestors further up are skipped as well.
        if (event == lastEvent && lastReceiver && widget != lastReceiver && widget->isAncestorOf(lastReceiver))
            return false;
        lastEvent = event;
        lastReceiver = widget;
        // A key belongs to the window it was typed in: the walk ends at that window's edge,
        // so a message box or other window of Qt's own over a dialog never hands Enter or
        // Escape to the dialog behind it.
        CWnd* target = nullptr;
        for (QWidget* w = widget; w && !target; w = w->parentWidget()) {
            target = CWnd::FromHandle(w);
            if (w->isWindow())
                break;
        }
        if (!target)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        MSG msg {};
        msg.hwnd = target->GetSafeHwnd();
        msg.message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        msg.wParam = CWndBridge::VirtualKey(key->key());
        // The low word is the repeat count, 1; bit 30 (0x40000000) says that the key was already
        // down.
        msg.lParam = key->isAutoRepeat() ? 0x40000001 : 1;
        msg.pt = g_lastMousePos;
        // A key without a virtual code is not pre-translated, but its text can still arrive as
        // WM_CHAR through the window's own filter.
        if (msg.wParam == 0)
            return false;
        return CWndBridge::PreTranslate(target, &msg);
    }
};

struct DeferredPost
{
    // Becomes null if the window is destroyed while its message waits, which is how RepostDeferred
    // knows to drop the entry.
    QPointer<QWidget> target;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<DeferredPost>& Deferred()
{
    static std::vector<DeferredPost> queue;
    return queue;
}

// Posts the waiting messages again, in their order, to the windows that take input now.
bool RepostDeferred()
{
    // With A still blocked, B free and C destroyed, B is posted, C is dropped and A stays, so the
    // result is false; true means the queue is empty. Posting only queues an event, so no handler
    // can run and append to the queue while this loop walks it.
    std::vector<DeferredPost> waiting;
    for (DeferredPost& post : Deferred()) {
        if (!post.target)
            continue;
        if (CWndBridge::IsBlockedByModal(post.target))
            waiting.push_back(post);
        else
            QCoreApplication::postEvent(post.target, new WndPostedEvent(post.message, post.wParam, post.lParam));
    }
    Deferred().swap(waiting);
    return Deferred().empty();
}

void DeferPosted(QWidget* target, const WndPostedEvent& posted)
{
    // Read before the push: the retry is registered only when the queue goes from empty to filled,
    // and later messages join the one already pending. The fields are copied because Qt deletes
    // the event after delivery.
    const bool first = Deferred().empty();
    Deferred().push_back({ target, posted.m_message, posted.m_wParam, posted.m_lParam });
    if (first)
        win::RetryAfterNestedLoops(RepostDeferred);
}

} // namespace

// Picks an owner in falling order of preference. A modal window comes before the active one, since
// a window owned by anything else would itself count as blocked in IsBlockedByModal. The result is
// null if no candidate exists.
QWidget* CWndBridge::OwnerWindow(QWidget* parent)
{
    if (parent)
        return parent->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Not active yet (the window manager activates a new window later): the program's
    // main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window && CWnd::FromHandle(w))
            return w;
    return nullptr;
}

bool CWndBridge::IsBlockedByModal(QWidget* widget)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !widget)
        return false;
    // Climbs from window to owning window. A popup owned by the modal dialog reaches the dialog
    // and is not blocked; a main window that runs out of parents without meeting it is.
    for (QWidget* w = widget->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == modal)
            return false;
    return true;
}

void CWndBridge::KeepInWorkArea(QWidget* window)
{
    if (!window || !window->isWindow() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized
                                                                     | Qt::WindowFullScreen)))
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (work.contains(frame))
        return;
    // Example: the work area is 1920 x 1040 at (0, 0), and an 800 x 1060 window has an 816 x 1100
    // frame at (1200, -20). Then extra is 16 x 40 and size becomes 816 x 1040; x is clamped to
    // 1919 + 1 - 816 = 1104 and y to 0. The window is resized to 800 x 1000, because resize
    // excludes the frame while move places it. Bounding the size first keeps each clamp's upper
    // limit from falling below its lower one.
    const QSize extra = frame.size() - window->size();
    const QSize size = frame.size().boundedTo(work.size());
    const int x = std::clamp(frame.left(), work.left(), work.right() + 1 - size.width());
    const int y = std::clamp(frame.top(), work.top(), work.bottom() + 1 - size.height());
    window->resize(size - extra);
    window->move(x, y);
}

// The outer widget is the QObject parent, so the bridge is destroyed with it. If client and outer
// are the same widget, one filter serves both roles.
CWndBridge::CWndBridge(CWnd* pWnd, QWidget* outer, QWidget* client)
    : QObject(outer)
    , m_pWnd(pWnd)
    , m_outer(outer)
    , m_client(client)
{
    outer->installEventFilter(this);
    if (client && client != outer)
        client->installEventFilter(this);
}

void CWndBridge::InstallApplicationFilter()
{
    static ApplicationFilter* filter = nullptr;
    // A call before the application object exists does nothing and a later one can still install
    // the filter. The application owns it.
    if (!filter && qApp) {
        filter = new ApplicationFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

BOOL CWndBridge::PreTranslate(CWnd* pTarget, MSG* pMsg)
{
    for (CWnd* w = pTarget; w; w = w->GetParent()) {
        std::weak_ptr<bool> alive = w->m_alive;
        // Read before the handler runs, because the handler may destroy the window. The top-level
        // window itself still gets its turn; its owner does not.
        bool topLevel = w->GetSafeHwnd() && w->GetSafeHwnd()->isWindow();
        if (w->PreTranslateMessage(pMsg))
            return TRUE;
        // If the handler deleted the object, GetParent can't be called on it. The result is then
        // FALSE although a window is gone, so callers must test their target themselves.
        if (alive.expired() || topLevel)
            break;
    }
    return FALSE;
}

// Returns 0 for a key with no mapping, which callers take as no key message. Both Enter keys
// become VK_RETURN, and Backtab, Qt's separate key for Shift+Tab, becomes VK_TAB.
UINT CWndBridge::VirtualKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return UINT(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

// Returns true when Qt must not process the event. It arms the depth that the coming SendMessage
// will run at, so only default processing of this very message counts: from depth 0 it arms 1, and
// a message the handler itself sends runs deeper and doesn't match. The saved values are put back
// because a handler can run an event loop that dispatches to the same window again.
bool CWndBridge::Dispatch(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::weak_ptr<bool> alive = pWnd->m_alive;
    int savedDepth = pWnd->m_nDefaultDepth;
    bool savedReached = pWnd->m_bDefaultReached;
    pWnd->m_nDefaultDepth = pWnd->m_nDepth + 1;
    pWnd->m_bDefaultReached = false;
    pWnd->SendMessage(message, wParam, lParam);
    // The object is gone, so there is nothing to restore, and Qt must not go on with the event
    // either.
    if (alive.expired())
        return true;
    bool passOn = pWnd->m_bDefaultReached && pWnd->GetSafeHwnd();
    pWnd->m_nDefaultDepth = savedDepth;
    pWnd->m_bDefaultReached = savedReached;
    return !passOn;
}

bool CWndBridge::MouseEvent(QEvent* event, QWidget* source)
{
    auto* me = static_cast<QMouseEvent*>(event);
    QPoint global = me->globalPosition().toPoint();
    g_lastMousePos = CPoint(global.x(), global.y());
    g_lastMouseWidget = source;

    CWnd* target = m_pWnd;
    QWidget* targetClient = source;
    // While a window holds the capture, all pointer input goes to it.
    if (g_captureWidget && g_captureWidget != source) {
        if (CWnd* capture = CWnd::FromHandle(g_captureWidget)) {
            target = capture;
            targetClient = capture->GetClientWidget();
        }
    }
    if (!targetClient)
        return false;
    // Positions are taken relative to the target's client area, so with the capture they can be
    // negative. Each is packed as 16 bits: x = -5 is stored as 0xFFFB and has to be read back as
    // signed.
    QPoint local = targetClient->mapFromGlobal(global);
    LPARAM lp = MAKELPARAM(unsigned(local.x()), unsigned(local.y()));
    UINT flags = MouseFlags(me->buttons(), me->modifiers());

    MSG msg {};
    msg.hwnd = target->GetSafeHwnd();
    msg.wParam = flags;
    msg.lParam = lp;
    msg.pt = g_lastMousePos;
    if (event->type() == QEvent::MouseMove) {
        msg.message = WM_MOUSEMOVE;
    } else {
        msg.message = ButtonMessage(event->type(), me->button());
        if (!msg.message)
            return false;
    }
    std::weak_ptr<bool> alive = target->m_alive;
    if (PreTranslate(target, &msg))
        return true;
    if (alive.expired() || !target->GetSafeHwnd())
        return true;
    // The cursor message goes first, and its result has no influence on the move. Its handler may
    // also close the window, hence the second liveness test.
    if (msg.message == WM_MOUSEMOVE) {
        Dispatch(target, WM_SETCURSOR, WPARAM(target->GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (alive.expired() || !target->GetSafeHwnd())
            return true;
    }
    bool eaten = Dispatch(target, msg.message, msg.wParam, msg.lParam);
    // A redirected event is kept from the source widget even if the capturing window asked for
    // default processing, since Qt would carry that out on the wrong widget.
    return eaten || target != m_pWnd;
}

bool CWndBridge::PaintEvent(QEvent*)
{
    CWnd* wnd = m_pWnd;
    std::weak_ptr<bool> alive = wnd->m_alive;
    // Set before any message goes out and cleared at the end, so that it marks the time during
    // which this window is being painted.
    wnd->m_pPaintWidget = m_client ? m_client.data() : m_outer.data();
    wnd->m_pPaintPainter = nullptr;
    bool eaten = false;
    {
        // The inner scope ends the erase context before WM_PAINT is sent. The erase result is
        // ignored; only WM_PAINT decides whether the widget's own painting follows.
        CPaintDC eraseDC(wnd);
        Dispatch(wnd, WM_ERASEBKGND, WPARAM(&eraseDC), 0);
    }
    if (!alive.expired()) {
        eaten = Dispatch(wnd, WM_PAINT, 0, 0);
    } else {
        return true;
    }
    // The painter must be finished here: when the event is passed on, the widget opens its own,
    // and Qt allows one active painter per widget.
    if (wnd->m_pPaintPainter) {
        wnd->m_pPaintPainter->end();
        delete wnd->m_pPaintPainter;
        wnd->m_pPaintPainter = nullptr;
    }
    wnd->m_pPaintWidget = nullptr;
    return eaten;
}

bool CWndBridge::eventFilter(QObject* watched, QEvent* event)
{
    CWnd* wnd = m_pWnd;
    if (!wnd || !wnd->GetSafeHwnd())
        return false;
    QWidget* client = m_client ? m_client.data() : m_outer.data();
    // Both flags are true when the client is the outer widget; an event not settled in one switch
    // then falls through to the next.
    bool fromClient = watched == client;
    bool fromOuter = watched == m_outer;
    auto type = event->type();

    if (type == WndPostedEvent::EventType()) {
        auto* posted = static_cast<WndPostedEvent*>(event);
        // A message posted to a window a modal window blocks (a command of a click that
        // came before the modal window opened) waits until the window takes input again.
        if (IsBlockedByModal(m_outer)) {
            DeferPosted(m_outer, *posted);
            return true;
        }
        // Sent directly, as a posted message has no Qt processing to fall back on. Nothing is
        // touched afterwards, because the handler may have destroyed the window and this bridge
        // with it.
        wnd->SendMessage(posted->m_message, posted->m_wParam, posted->m_lParam);
        return true;
    }

    if (fromClient) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return MouseEvent(event, client);
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(event);
            QPoint global = we->globalPosition().toPoint();
            UINT flags = MouseFlags(we->buttons(), we->modifiers());
            int delta = we->angleDelta().y();
            // The distance is the signed high word and the position is in screen coordinates. One
            // notch towards the user with Ctrl held is -120, or 0xFF88, over MK_CONTROL, giving
            // 0xFF880008.
            return Dispatch(wnd, WM_MOUSEWHEEL, MAKEWPARAM(flags, unsigned(std::int16_t(delta))),
                            MAKELPARAM(unsigned(global.x()), unsigned(global.y())));
        }
        case QEvent::Leave: Dispatch(wnd, WM_MOUSELEAVE, 0, 0); return false;
        case QEvent::Paint: return PaintEvent(event);
        case QEvent::Resize: wnd->SendSizeIfChanged(); return false;
        default: break;
        }
    }
    if (fromClient || fromOuter) {
        switch (type) {
        case QEvent::FocusIn: {
            CWnd* old = nullptr;
            return Dispatch(wnd, WM_SETFOCUS, WPARAM(old ? old->GetSafeHwnd() : nullptr), 0);
        }
        case QEvent::FocusOut: {
            QWidget* now = QApplication::focusWidget();
            return Dispatch(wnd, WM_KILLFOCUS, WPARAM(now), 0);
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            UINT vk = VirtualKey(key->key());
            LPARAM lp = key->isAutoRepeat() ? 0x40000001 : 1;
            bool eaten = false;
            if (vk)
                eaten = Dispatch(wnd, type == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP, vk, lp);
            // One Qt key press can yield two messages. Typing "a" sends WM_KEYDOWN with 65 and
            // then WM_CHAR with 97, and the event is eaten if either was. Text beyond ASCII or
            // longer than one character sends no WM_CHAR and is left to the widget.
            if (type == QEvent::KeyPress && wnd->GetSafeHwnd()) {
                QString text = key->text();
                if (text.size() == 1 && text[0].unicode() < 0x80 && text[0].unicode() != 0)
                    eaten = Dispatch(wnd, WM_CHAR, text[0].unicode(), lp) || eaten;
            }
            return eaten;
        }
        case QEvent::ContextMenu: {
            auto* ce = static_cast<QContextMenuEvent*>(event);
            return Dispatch(wnd, WM_CONTEXTMENU, WPARAM(wnd->GetSafeHwnd()),
                            MAKELPARAM(unsigned(ce->globalPos().x()), unsigned(ce->globalPos().y())));
        }
        default: break;
        }
    }
    if (fromOuter) {
        switch (type) {
        case QEvent::Move: {
            if (m_outer->isWindow() && m_restoredAt.isValid() && !m_restoredAt.hasExpired(kFitAfterRestoreMs))
                QTimer::singleShot(0, m_outer, [outer = m_outer] { KeepInWorkArea(outer); });
            // Reports the client area's origin, not the outer corner: a child at (10, 20) whose
            // client lies 2 pixels inside reports (12, 22) in its parent. A top-level window
            // reports screen coordinates instead.
            QPoint p = client->mapTo(m_outer->isWindow() ? m_outer.data() : m_outer->parentWidget(), QPoint(0, 0));
            if (m_outer->isWindow())
                p = client->mapToGlobal(QPoint(0, 0));
            Dispatch(wnd, WM_MOVE, 0, MAKELPARAM(unsigned(p.x()), unsigned(p.y())));
            return false;
        }
        case QEvent::WindowStateChange:
            // Restored from maximised or minimised: back within the work area once the
            // window has its normal geometry again, which the window system may give it
            // (frame included) a little later.
            if (m_outer->isWindow() && !(m_outer->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
                m_restoredAt.start();
                QTimer::singleShot(0, m_outer, [outer = m_outer] { KeepInWorkArea(outer); });
            }
            return false;
        case QEvent::Resize:
            if (m_outer->isWindow() && m_restoredAt.isValid() && !m_restoredAt.hasExpired(kFitAfterRestoreMs))
                QTimer::singleShot(0, m_outer, [outer = m_outer] { KeepInWorkArea(outer); });
            return false;
        case QEvent::Show:
            // A window sized while hidden was sized without its frame, which the window
            // system adds on showing: it keeps to the work area once the frame is known.
            if (m_outer->isWindow())
                QTimer::singleShot(0, m_outer, [outer = m_outer] { KeepInWorkArea(outer); });
            Dispatch(wnd, WM_SHOWWINDOW, TRUE, 0);
            return false;
        case QEvent::Hide: Dispatch(wnd, WM_SHOWWINDOW, FALSE, 0); return false;
        case QEvent::Close:
            // Ignoring the event and returning true keeps Qt from closing the window; whether it
            // goes away is up to the WM_CLOSE handling.
            event->ignore();
            Dispatch(wnd, WM_CLOSE, 0, 0);
            return true;
        case QEvent::WindowActivate:
            // Qt passes activation changes on to child widgets too; the test keeps WM_ACTIVATE for
            // top-level windows.
            if (m_outer->isWindow())
                Dispatch(wnd, WM_ACTIVATE, WA_ACTIVE, 0);
            return false;
        case QEvent::WindowDeactivate:
            if (m_outer->isWindow())
                Dispatch(wnd, WM_ACTIVATE, WA_INACTIVE, 0);
            return false;
        default: break;
        }
    }
    return false;
}
