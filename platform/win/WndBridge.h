#pragma once
// Turns Qt events of a window's widgets into the window's messages (internal to the layer).
// One bridge per window, a child of its outer widget; the application-wide instance runs
// keyboard input through PreTranslateMessage before any widget sees it.

#include "platform/win/WinTypes.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <memory>

class CWnd;
struct MSG;

// A message queued by PostMessage.
class WndPostedEvent : public QEvent
{
public:
    static QEvent::Type EventType();
    WndPostedEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType())
        , m_message(message)
        , m_wParam(wParam)
        , m_lParam(lParam)
    {
    }
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

class CWndBridge : public QObject
{
public:
    CWndBridge(CWnd* pWnd, QWidget* outer, QWidget* client);

    // Runs PreTranslateMessage from the window up to its top-level window; TRUE = eaten.
    static BOOL PreTranslate(CWnd* pTarget, MSG* pMsg);
    static void InstallApplicationFilter();
    static UINT VirtualKey(int qtKey);
    // Whether the window gets the message and Qt should not process the event.
    static bool Dispatch(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The top-level widget a new dialog or box belongs to: the window of `parent` when
    // given, else the open modal window, else the active window, else the program's
    // visible main window (null when none).
    static QWidget* OwnerWindow(QWidget* parent);
    // Whether an open modal window keeps input from this widget's window (it is neither
    // the modal window nor one of the windows it owns).
    static bool IsBlockedByModal(QWidget* widget);
    // Moves and if need be shrinks a top-level window in its normal state so that it lies
    // on its screen's work area, frame included.
    static void KeepInWorkArea(QWidget* window);

    CWnd* m_pWnd;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MouseEvent(QEvent* event, QWidget* source);
    bool PaintEvent(QEvent* event);
    QPointer<QWidget> m_outer;
    QPointer<QWidget> m_client;
    // When the window was last restored: geometry changes soon after are the window
    // system's restoring, not the user's moves.
    QElapsedTimer m_restoredAt;
    static constexpr qint64 kFitAfterRestoreMs = 1000;
};
