/*
 * Runs windows on top of Qt widgets: a registry maps the outer widget and its client area to one
 * CWnd, and parents, focus and senders are looked up there. A message goes through SendMessage,
 * WindowProc and OnWndMsg to a handler, whose base version returns through Default to
 * DefWindowProc. CreateEx attaches the widget before it sends the creation messages; DestroyWindow
 * sends WM_DESTROY while the whole tree still exists, then detaches it and lets Qt delete the
 * widget later. Handlers may delete their own window, so code that continues after a message first
 * checks a weak copy of m_alive.
 */
#include "platform/win/Wnd.h"

#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/win/Cursor.h"
#include "platform/win/Dc.h"
#include "platform/win/Font.h"
#include "platform/win/GdiConst.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SysMetrics.h"
#include "platform/win/WndBridge.h"
#include "platform/win/WndWidget.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>

namespace win::detail {
// GetCursorPos, GetMessagePos and GetLastMessagePos all answer from this stored position instead
// of asking the system.
extern CPoint g_lastMousePos;
extern QPointer<QWidget> g_lastMouseWidget;
// A QPointer turns null when its widget is deleted, so a capture cannot be left on a dead widget.
extern QPointer<QWidget> g_captureWidget;
} // namespace win::detail

using namespace win::detail;

namespace {

// Does not own the windows. Attach adds up to two keys for each window and DetachWidget must
// remove both, or a lookup would return a CWnd that is gone. The map is built on first use, so the
// order in which static objects are constructed does not matter.
QHash<QWidget*, CWnd*>& Registry()
{
    static QHash<QWidget*, CWnd*> map;
    return map;
}

// Compares addresses, because the special windows below have no widget and their handles are all
// null.
bool InsertAfterIs(const CWnd* p, const CWnd& special) { return p == &special; }

} // namespace

// The four objects are alike in content; only their addresses tell them apart, so they must be
// passed by pointer and not copied.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::CWnd()
    : m_clrClassBackground(GetSysColor(COLOR_BTNFACE))
    , m_alive(std::make_shared<bool>(true))
{
    // A zeroed range runs from 0 to 0, which UpdateScrollBar takes as nothing to scroll.
    std::memset(m_scroll, 0, sizeof(m_scroll));
}

CWnd::~CWnd()
{
    // Must be set before DestroyWindow, which then skips PostNcDestroy for this object; the
    // derived part is already gone, and an object under destruction must not be deleted again from
    // there.
    m_bInDestructor = true;
    if (m_hWnd)
        DestroyWindow();
    // Released last: DestroyWindow skips windows whose token has expired, so an earlier reset
    // would leave this one in the registry.
    m_alive.reset();
}

// Finds just the exact widget given. A plain Qt widget inside a window yields null, so callers
// that want the enclosing window climb the parents themselves.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    return Registry().value(hWnd, nullptr);
}

// Falls back to the outer widget when the window has no separate client area; the result is null
// before creation and after detaching.
QWidget* CWnd::GetClientWidget() const { return m_pClient ? m_pClient.data() : m_hWnd.data(); }

// ---------------------------------------------------------------- creation

BOOL CWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, UINT nID, void* lpParam)
{
    // The position and size become edges here and are turned back into a size in the overload
    // below. A parent handle with no CWnd becomes null, which makes the creation of a child fail.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, CRect(x, y, x + nWidth, y + nHeight),
                    FromHandle(hWndParent), nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam)
{
    // One object stands for one widget at a time; a second creation fails and leaves the existing
    // window as it is.
    if (m_hWnd)
        return FALSE;
    if ((dwStyle & WS_CHILD) && (!pParentWnd || !pParentWnd->GetSafeHwnd()))
        return FALSE;
    CWndBridge::InstallApplicationFilter();

    // PreCreateWindow may edit this struct. Style, extended style, names, position and size are
    // read back from it afterwards, while the parent and the ID come from the arguments, so
    // changing hwndParent has no effect.
    CREATESTRUCT cs {};
    cs.lpCreateParams = lpParam;
    cs.hwndParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = LONG(dwStyle);
    cs.dwExStyle = dwExStyle;
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    if (!PreCreateWindow(cs))
        return FALSE;

    m_dwStyle = DWORD(cs.style);
    m_dwExStyle = cs.dwExStyle;
    m_nID = nID;
    // An empty class name keeps one that was set earlier and otherwise falls back to the default.
    if (cs.lpszClass && *cs.lpszClass)
        m_strClassName = cs.lpszClass;
    else if (m_strClassName.empty())
        m_strClassName = "AfxWnd";
    m_strText = cs.lpszName ? cs.lpszName : "";

    QWidget* parentWidget = pParentWnd ? pParentWnd->GetClientWidget() : nullptr;
    QWidget* widget = CreateWidget(cs, parentWidget);
    if (!widget)
        return FALSE;
    m_bCreating = true;
    // CreateWidget may have set m_pClient; if it did not, the widget is its own client area.
    QWidget* client = m_pClient ? m_pClient.data() : widget;
    // Has to come before the first message, since SendMessage returns 0 as long as there is no
    // widget.
    Attach(widget, client);

    if (!(m_dwStyle & WS_CHILD)) {
        widget->setWindowTitle(text::ToQString(m_strText));
        widget->move(cs.x, cs.y);
    } else {
        widget->move(cs.x, cs.y);
    }
    int cx = std::max(0, cs.cx), cy = std::max(0, cs.cy);
    AdjustWindowSize(cx, cy);
    widget->resize(cx, cy);
    if (!(m_dwStyle & WS_CHILD))
        CWndBridge::KeepInWorkArea(widget);
    if (!m_pFont && pParentWnd && pParentWnd->m_pFont && (m_dwStyle & WS_CHILD))
        m_pFont = nullptr; // children keep the default until WM_SETFONT, as the system's do
    widget->setFont(CFont::GetDefaultGuiFont()->GetQFont());
    ApplyText(m_strText);
    // An old style of 0 makes every bit that is set look newly added, so a control applies its
    // full style once.
    ApplyStyle(0, m_dwStyle);

    PreSubclassWindow();
    // The handlers of the next two messages may delete this object, so no member may be touched
    // until the token has been checked.
    std::weak_ptr<bool> alive = m_alive;
    // The two creation messages refuse in different ways: WM_NCCREATE by returning zero, WM_CREATE
    // by returning -1.
    if (!SendMessage(WM_NCCREATE, 0, LPARAM(&cs))) {
        if (!alive.expired()) {
            m_bCreating = false;
            DestroyWindow();
        }
        return FALSE;
    }
    if (SendMessage(WM_CREATE, 0, LPARAM(&cs)) == -1) {
        if (!alive.expired()) {
            m_bCreating = false;
            DestroyWindow();
        }
        return FALSE;
    }
    // A handler can report success and still have destroyed the window.
    if (alive.expired() || !m_hWnd)
        return FALSE;
    m_bCreating = false;
    // Sent after WM_CREATE, so OnSize can lay out children made in OnCreate. Nothing is sent if a
    // resize during creation has already reported this size.
    SendSizeIfChanged();
    if (m_dwStyle & WS_DISABLED)
        m_hWnd->setEnabled(false);
    // Shown last, when size, text, style and children are in place, which avoids a visible flash
    // of the unfinished window.
    if (m_dwStyle & WS_VISIBLE)
        m_hWnd->show();
    return m_hWnd != nullptr;
}

QWidget* CWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parent)
{
    Qt::WindowFlags flags;
    DWORD style = DWORD(cs.style);
    if (!(style & WS_CHILD)) {
        flags = Qt::Window;
        // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared. A
        // popup with only WS_BORDER counts as having no caption and gets no system frame.
        if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
            flags |= Qt::FramelessWindowHint;
    }
    auto* widget = new WndWidget(parent, flags);
    m_pClient = widget->Client();
    bool sunken = (cs.dwExStyle & WS_EX_CLIENTEDGE) != 0;
    // The sunken edge wins when both styles are given: 2 pixels wide against 1 for the plain
    // border. Top-level windows get neither here.
    if ((style & WS_CHILD) && (sunken || (style & WS_BORDER)))
        widget->SetBorder(sunken ? 2 : 1, sunken);
    return widget;
}

void CWnd::Attach(QWidget* widget, QWidget* client)
{
    m_hWnd = widget;
    // Null means that the outer widget is its own client area; GetClientWidget relies on this.
    m_pClient = client != widget ? client : nullptr;
    Registry().insert(widget, this);
    if (client && client != widget)
        Registry().insert(client, this);
    // Without tracking, Qt reports mouse moves only while a button is held down.
    client->setMouseTracking(true);
    widget->setMouseTracking(true);
    m_pBridge = new CWndBridge(this, widget, client);
}

// Cuts the ties between this object and its widget but does not delete the widget. That is up to
// the caller: DestroyWindow deletes it, SubclassWindow gives it to another object, and
// UnsubclassWindow returns it. Calling it twice does no harm.
void CWnd::DetachWidget()
{
    if (m_hWnd) {
        // The widget pointers are the registry keys, so they are removed before the members are
        // cleared below.
        Registry().remove(m_hWnd.data());
        if (m_pClient)
            Registry().remove(m_pClient.data());
    }
    // The bridge is not deleted here. Clearing its back pointer keeps it from reaching a window
    // that may soon be gone.
    if (m_pBridge)
        m_pBridge->m_pWnd = nullptr;
    m_pBridge = nullptr;
    for (auto& [id, timer] : m_timers) {
        timer->stop();
        // Deleted later because the window can be detached from within this timer's own timeout
        // signal.
        timer->deleteLater();
    }
    m_timers.clear();
    m_hWnd = nullptr;
    m_pClient = nullptr;
    m_pMenu.reset();
    // No real size equals -1 by -1, so a window created again on this object reports its first
    // size even if it matches the old one.
    m_lastSize = CSize(-1, -1);
    m_scrollShown[0] = m_scrollShown[1] = false;
    std::memset(m_scroll, 0, sizeof(m_scroll));
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() { }
void CWnd::PostNcDestroy() { }

// Lists this window first and then its descendants, each parent before its children. DestroyWindow
// depends on that order, going forward to send WM_DESTROY and backward to detach.
void CWnd::CollectTree(std::vector<CWnd*>& out)
{
    out.push_back(this);
    QWidget* client = GetClientWidget();
    if (!client)
        return;
    // Looks through plain Qt containers for windows nested in them, and stops at a widget that
    // belongs to a window, since that window collects its own subtree. This window's own client
    // area matches neither branch, so the second walk below does not list its children twice.
    std::function<void(QWidget*)> walk = [&](QWidget* w) {
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (!child)
                continue;
            CWnd* wnd = FromHandle(child);
            if (wnd && wnd != this && wnd->GetSafeHwnd() == child)
                wnd->CollectTree(out);
            else if (!wnd)
                walk(child);
        }
    };
    walk(client);
    // Owned top-level windows (dialogs of this window) go with it too.
    if (m_hWnd && client != m_hWnd.data())
        walk(m_hWnd.data());
}

// True as well when only a descendant is inside a handler. The depth counts are raised by
// SendMessage, so the answer covers nested and modal processing too.
BOOL CWnd::IsHandlingMessage() const
{
    if (m_nDepth > 0)
        return TRUE;
    if (!m_hWnd)
        return FALSE;
    std::vector<CWnd*> tree;
    // The cast is harmless because CollectTree only reads the window.
    const_cast<CWnd*>(this)->CollectTree(tree);
    return std::any_of(tree.begin(), tree.end(), [](const CWnd* w) { return w->m_nDepth > 0; });
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    std::vector<CWnd*> tree;
    CollectTree(tree);
    // The list holds raw pointers and each handler below may delete windows in it, so a token is
    // kept beside each one and checked before the pointer is used.
    std::vector<std::weak_ptr<bool>> alive;
    for (CWnd* w : tree)
        alive.push_back(w->m_alive);
    // Parents hear WM_DESTROY before their children, while every window still exists.
    for (size_t i = 0; i < tree.size(); ++i)
        if (!alive[i].expired() && tree[i]->m_hWnd)
            tree[i]->SendMessage(WM_DESTROY);
    // Done after WM_DESTROY but before detaching, so the window losing the capture can still
    // receive WM_CAPTURECHANGED.
    if (g_captureWidget) {
        for (size_t i = 0; i < tree.size(); ++i)
            if (!alive[i].expired() && tree[i]->m_hWnd == g_captureWidget)
                ReleaseCapture();
    }
    // Copied because DetachWidget clears m_hWnd; the copy turns null if a handler has already
    // deleted the widget.
    QPointer<QWidget> widget = m_hWnd;
    // Children are detached before their parents. Only the top widget is deleted below, as Qt
    // deletes the child widgets along with it.
    for (size_t i = tree.size(); i-- > 0;)
        if (!alive[i].expired())
            tree[i]->DetachWidget();
    if (widget) {
        // Deleted later: the window may be destroyed from inside one of its own events.
        widget->hide();
        widget->deleteLater();
    }
    // PostNcDestroy may delete its object, so the token is checked anew for each entry. This
    // window is at index 0 and therefore comes last, after which no member is used.
    for (size_t i = tree.size(); i-- > 0;)
        if (!alive[i].expired() && !(tree[i] == this && m_bInDestructor))
            tree[i]->PostNcDestroy();
    return TRUE;
}

// Moves an existing widget to this object. Identity, text, font and styles are copied from the
// previous owner, which then loses the widget but is not deleted. Its timers, menu and scroll
// state are dropped. No WM_CREATE is sent, so PreSubclassWindow is the place for setup.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!hWnd || m_hWnd)
        return FALSE;
    CWnd* previous = FromHandle(hWnd);
    QWidget* client = hWnd;
    if (previous) {
        // Must be read before DetachWidget, which clears the previous owner's client pointer.
        client = previous->GetClientWidget();
        m_dwStyle = previous->m_dwStyle;
        m_dwExStyle = previous->m_dwExStyle;
        m_nID = previous->m_nID;
        m_strText = previous->m_strText;
        m_pFont = previous->m_pFont;
        m_strClassName = previous->m_strClassName;
        previous->DetachWidget();
    }
    Attach(hWnd, client);
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    CWnd* item = pParent ? pParent->GetDlgItem(int(nID)) : nullptr;
    return item && item != this ? SubclassWindow(item->GetSafeHwnd()) : FALSE;
}

// The caller receives the widget, which no CWnd refers to any more, and has to see to its deletion
// or attach it again.
HWND CWnd::UnsubclassWindow()
{
    HWND h = m_hWnd.data();
    DetachWidget();
    return h;
}

// ---------------------------------------------------------------- messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window without a widget answers 0 to everything but WM_DESTROY.
    if (!m_hWnd && message != WM_DESTROY)
        return 0;
    // Saved and restored around the call because handlers send messages of their own. Without it,
    // Default called after such a nested message would process the nested one instead of the outer
    // one.
    CurrentMessage saved = m_current;
    m_current = { message, wParam, lParam };
    ++m_nDepth;
    std::weak_ptr<bool> alive = m_alive;
    LRESULT r = WindowProc(message, wParam, lParam);
    // If the handler deleted this object, its depth and current message no longer exist; only the
    // local result may be returned.
    if (!alive.expired()) {
        --m_nDepth;
        m_current = saved;
    }
    return r;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return FALSE;
    // Qt owns the event from here on and drops it if the widget is deleted first. Pointers passed
    // in wParam or lParam must stay valid until the event is delivered, not just for this call.
    QCoreApplication::postEvent(m_hWnd.data(), new WndPostedEvent(message, wParam, lParam));
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A handled message returns what its handler stored, or 0 for handlers without a result; only
    // unhandled ones take the default path directly.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Repeats the message as it was sent, so a handler cannot change the outcome by altering its own
// arguments.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Flags that default processing was reached at the depth being watched; messages nested deeper
    // do not set it.
    if (m_nDepth == m_nDefaultDepth)
        m_bDefaultReached = true;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
        // A null pointer clears the text. The string is copied, so the sender's buffer need only
        // last for the call.
        m_strText = lParam ? reinterpret_cast<const char*>(lParam) : "";
        ApplyText(m_strText);
        if (m_hWnd && m_hWnd->isWindow())
            m_hWnd->setWindowTitle(text::ToQString(m_strText));
        if (m_hWnd)
            GetClientWidget()->update();
        return TRUE;
    }
    case WM_GETTEXTLENGTH: return LRESULT(ReadText().size());
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        std::string t = ReadText();
        // wParam counts the terminating zero. A buffer of 4 and the text "hello" give n = 3: "hel"
        // plus the zero, and 3 is returned. The cut is made by bytes.
        size_t n = std::min(t.size(), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), t.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    case WM_SETFONT: {
        // The font is borrowed and must outlive its use here. A null or empty one makes the widget
        // use the default font, while WM_GETFONT still returns the pointer that was set.
        m_pFont = reinterpret_cast<CFont*>(wParam);
        if (m_hWnd) {
            QFont f = (m_pFont && !m_pFont->IsEmpty() ? m_pFont : CFont::GetDefaultGuiFont())->GetQFont();
            m_hWnd->setFont(f);
            if (LOWORD(lParam))
                GetClientWidget()->update();
        }
        return 0;
    }
    case WM_GETFONT: return LRESULT(m_pFont);
    case WM_ERASEBKGND: {
        // Returning 0 says that nothing was erased. This covers native controls, which paint
        // themselves, and windows whose class colour is CLR_INVALID.
        if (IsNativeControl() || m_clrClassBackground == CLR_INVALID || !wParam)
            return 0;
        CRect rc;
        GetClientRect(&rc);
        reinterpret_cast<CDC*>(wParam)->FillSolidRect(&rc, m_clrClassBackground);
        return TRUE;
    }
    case WM_SETCURSOR:
        // Only the client area has a class cursor; FALSE elsewhere tells the sender that no cursor
        // was set.
        if (m_hClassCursor && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(m_hClassCursor);
            return TRUE;
        }
        return FALSE;
    // Destruction can end in PostNcDestroy deleting this object, so nothing may follow the call
    // but the return.
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_GETDLGCODE: return 0;
    case WM_MOUSEWHEEL:
        return 0;
    default: return 0;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

// Gives a control the first look at its own notifications before its parent. TRUE means the
// control keeps the message and the parent's OnCommand or OnNotify is not run.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND: return OnReflectCommand(HIWORD(wParam));
    case WM_NOTIFY: return OnReflectNotify(reinterpret_cast<NMHDR*>(lParam), pResult);
    default: return FALSE;
    }
}

BOOL CWnd::OnReflectCommand(UINT) { return FALSE; }
BOOL CWnd::OnReflectNotify(NMHDR*, LRESULT*) { return FALSE; }

LRESULT CWnd::NotifyParentCommand(UINT nCode)
{
    CWnd* parent = GetParent();
    if (!parent || !m_hWnd)
        return 0;
    // ID and code are packed into 16 bits each: ID 5 with code 3 becomes 0x00030005. The receiver
    // finds the sender through the handle in lParam.
    return parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, nCode), LPARAM(m_hWnd.data()));
}

LRESULT CWnd::NotifyParent(UINT nCode)
{
    // Lives on the stack, which is enough because the message is sent and not posted; a handler
    // must not keep the pointer.
    NMHDR hdr { m_hWnd.data(), m_nID, nCode };
    return NotifyParent(&hdr);
}

LRESULT CWnd::NotifyParent(NMHDR* pHdr)
{
    CWnd* parent = GetParent();
    if (!parent || !m_hWnd || !pHdr)
        return 0;
    return parent->SendMessage(WM_NOTIFY, WPARAM(pHdr->idFrom), LPARAM(pHdr));
}

// Unpacks each message into typed arguments and calls its handler. TRUE stops WindowProc from
// running the default, so an override that still wants it must call the base handler. Handlers
// without a result leave the 0 that WindowProc put there.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT& r = *pResult;
    auto point = [&] { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); };
    switch (message) {
    case WM_NCCREATE: r = OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return TRUE;
    case WM_CREATE: r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_ERASEBKGND: r = OnEraseBkgnd(reinterpret_cast<CDC*>(wParam)); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), point()); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), point()); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), point()); return TRUE;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(UINT(wParam), point()); return TRUE;
    case WM_RBUTTONDOWN: OnRButtonDown(UINT(wParam), point()); return TRUE;
    case WM_RBUTTONUP: OnRButtonUp(UINT(wParam), point()); return TRUE;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(UINT(wParam), point()); return TRUE;
    case WM_MBUTTONDOWN: OnMButtonDown(UINT(wParam), point()); return TRUE;
    case WM_MBUTTONUP: OnMButtonUp(UINT(wParam), point()); return TRUE;
    case WM_MOUSEWHEEL:
        // The wheel distance is signed: a high word of 0xFF88 is -120, a turn the other way.
        r = OnMouseWheel(LOWORD(wParam), short(HIWORD(wParam)), point());
        return TRUE;
    case WM_MOUSELEAVE: OnMouseLeave(); return TRUE;
    case WM_SETCURSOR: r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    case WM_TIMER: OnTimer(UINT_PTR(wParam)); return TRUE;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_ENABLE: OnEnable(BOOL(wParam)); return TRUE;
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_KEYUP: OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_CHAR: OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // The bar is null when the message comes from the window's own scroll bars, which send a
        // zero lParam.
        CScrollBar* bar = dynamic_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam)));
        if (message == WM_HSCROLL)
            OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
        else
            OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
        return TRUE;
    }
    case WM_SHOWWINDOW: OnShowWindow(BOOL(wParam), UINT(lParam)); return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), point()); return TRUE;
    case WM_GETDLGCODE: r = OnGetDlgCode(); return TRUE;
    case WM_SYSCOLORCHANGE: OnSysColorChange(); return TRUE;
    case WM_CANCELMODE: OnCancelMode(); return TRUE;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); return TRUE;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); return TRUE;
    case WM_COMMAND: {
        // Offered to the control first; what it keeps never reaches the parent. Only the
        // control's own parent reflects: a command that a host passes on to its parent must
        // not run the control's handler a second time.
        CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam));
        // Taken before the control's handler runs, because that handler may delete this parent.
        std::weak_ptr<bool> alive = m_alive;
        if (child && child != this && child->GetParent() == this
            && child->OnChildNotify(message, wParam, lParam, &r))
            return TRUE;
        // TRUE keeps WindowProc from calling DefWindowProc on the deleted object. The result is a
        // local of WindowProc, so it still exists.
        if (alive.expired())
            return TRUE;
        if (OnCommand(wParam, lParam)) {
            r = 0;
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        CWnd* child = hdr ? FromHandle(hdr->hwndFrom) : nullptr;
        std::weak_ptr<bool> alive = m_alive;
        if (child && child != this && child->GetParent() == this
            && child->OnChildNotify(message, wParam, lParam, &r))
            return TRUE;
        if (alive.expired())
            return TRUE;
        r = 0;
        // FALSE from OnNotify sends the message on to DefWindowProc, whose value then replaces r.
        return OnNotify(wParam, lParam, &r);
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        CWnd* child = dis ? FromHandle(dis->hwndItem) : nullptr;
        if (child && child != this && child->OnChildNotify(message, wParam, lParam, &r))
            return TRUE;
        OnDrawItem(int(wParam), dis);
        r = TRUE;
        return TRUE;
    }
    default: return FALSE;
    }
}

// The base handlers all do the same: they ignore their parameters and hand the current message to
// default processing. An override that calls its base version therefore gets the standard
// behaviour with the original values.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return BOOL(Default()); }
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }

// ---------------------------------------------------------------- identity and family

int CWnd::SetDlgCtrlID(int nID)
{
    int old = int(m_nID);
    m_nID = UINT(nID);
    return old;
}

// Looks only at direct children of the client area and leaves out top-level windows owned by this
// one. With duplicate IDs the first in Qt's child order is returned.
CWnd* CWnd::GetDlgItem(int nID) const
{
    QWidget* client = GetClientWidget();
    if (!client)
        return nullptr;
    for (QObject* o : client->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        CWnd* wnd = w ? FromHandle(w) : nullptr;
        if (wnd && wnd->GetSafeHwnd() == w && int(wnd->m_nID) == nID && !w->isWindow())
            return wnd;
    }
    return nullptr;
}

// Climbs past plain Qt containers and the parent's client area to the nearest widget that has a
// window. For a top-level window this yields its owner.
CWnd* CWnd::GetParent() const
{
    if (!m_hWnd)
        return nullptr;
    for (QWidget* w = m_hWnd->parentWidget(); w; w = w->parentWidget()) {
        CWnd* wnd = FromHandle(w);
        if (wnd && wnd != this)
            return wnd;
    }
    return nullptr;
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    CWnd* old = GetParent();
    if (!m_hWnd)
        return nullptr;
    // Qt hides a widget when its parent changes, so visibility and geometry are noted first and
    // restored afterwards. isHidden is the widget's own state and does not depend on whether the
    // old parent was visible.
    bool visible = !m_hWnd->isHidden();
    QRect geo = m_hWnd->geometry();
    m_hWnd->setParent(pWndNewParent ? pWndNewParent->GetClientWidget() : nullptr, m_hWnd->windowFlags());
    m_hWnd->setGeometry(geo);
    if (visible)
        m_hWnd->show();
    return old;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_hWnd)
        return nullptr;
    const CWnd* w = this;
    // Stops at the first top-level window, so a dialog inside an owner yields the dialog and not
    // the owner.
    while (w->GetSafeHwnd() && !w->GetSafeHwnd()->isWindow()) {
        CWnd* p = w->GetParent();
        if (!p)
            break;
        w = p;
    }
    return const_cast<CWnd*>(w);
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    if (!pWnd || !pWnd->GetSafeHwnd() || !m_hWnd)
        return FALSE;
    // Accepts descendants at any depth. The climb ends at the first top-level window, which is
    // itself still compared.
    for (CWnd* p = pWnd->GetParent(); p; p = p->GetParent()) {
        if (p == this)
            return TRUE;
        if (p->GetSafeHwnd()->isWindow())
            break;
    }
    return FALSE;
}

namespace {
// Gathers the direct child windows in Qt's child order, without the top-level ones and without
// client widgets. The window's own client area would otherwise appear as a child of itself, hence
// the self argument.
std::vector<CWnd*> ChildWindows(QWidget* client, const CWnd* self)
{
    std::vector<CWnd*> out;
    if (!client)
        return out;
    for (QObject* o : client->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        CWnd* wnd = w ? CWnd::FromHandle(w) : nullptr;
        if (wnd && wnd != self && wnd->GetSafeHwnd() == w && !w->isWindow())
            out.push_back(wnd);
    }
    return out;
}
} // namespace

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    if (!m_hWnd)
        return nullptr;
    if (nCmd == GW_CHILD) {
        auto kids = ChildWindows(GetClientWidget(), this);
        return kids.empty() ? nullptr : kids.front();
    }
    // Only top-level windows have an owner; for a child the answer is null and GetParent is the
    // call to use.
    if (nCmd == GW_OWNER)
        return m_hWnd->isWindow() ? GetParent() : nullptr;
    CWnd* parent = GetParent();
    if (!parent || m_hWnd->isWindow())
        return nullptr;
    // Siblings are read from the parent's client area, where children are placed on creation; a
    // window found elsewhere has no neighbours.
    auto siblings = ChildWindows(parent->GetClientWidget(), parent);
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end())
        return nullptr;
    switch (nCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1) == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    auto kids = ChildWindows(GetClientWidget(), this);
    std::vector<CWnd*> stops;
    // Hidden or disabled controls are skipped, as the focus could not be used there.
    for (CWnd* k : kids)
        if ((k->GetStyle() & WS_TABSTOP) && k->IsWindowVisible() && k->IsWindowEnabled())
            stops.push_back(k);
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), pWndCtl);
    // A null or unlisted control starts the round at the near end: the first stop going forward,
    // the last going back.
    if (it == stops.end())
        return bPrevious ? stops.back() : stops.front();
    size_t i = size_t(it - stops.begin());
    size_t n = stops.size();
    // Wraps at both ends. Adding n before the subtraction keeps the index from going below zero:
    // with 3 stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[bPrevious ? (i + n - 1) % n : (i + 1) % n];
}

const char* CWnd::GetWindowClassName() const { return m_strClassName.empty() ? "AfxWnd" : m_strClassName.c_str(); }

int CWnd::GetClassName(char* lpClassName, int nMaxCount) const
{
    if (!lpClassName || nMaxCount <= 0 || !m_hWnd)
        return 0;
    std::string name = GetWindowClassName();
    int n = std::min(int(name.size()), nMaxCount - 1);
    std::memcpy(lpClassName, name.data(), size_t(n));
    lpClassName[n] = 0;
    return n;
}

std::string CWnd::GetClassName() const { return m_hWnd ? std::string(GetWindowClassName()) : std::string(); }

// ---------------------------------------------------------------- text and font

void CWnd::ApplyText(const std::string&) { }
// The text getters and WM_GETTEXT all come through here, so a control whose text lives in its
// widget needs to replace only this one function.
std::string CWnd::ReadText() const { return m_strText; }
void CWnd::ApplyStyle(DWORD, DWORD) { }

void CWnd::SetWindowText(std::string_view text)
{
    // A string_view need not end in a zero, but the message carries a C string, so a terminated
    // copy is made. It lasts until SendMessage returns. Before creation the text is merely stored,
    // and CreateEx later replaces it with its own window name.
    std::string copy(text);
    if (m_hWnd)
        SendMessage(WM_SETTEXT, 0, LPARAM(copy.c_str()));
    else
        m_strText = copy;
}

void CWnd::GetWindowText(std::string& text) const { text = ReadText(); }
std::string CWnd::GetWindowText() const { return ReadText(); }

int CWnd::GetWindowText(char* buf, int nMaxCount) const
{
    if (!buf || nMaxCount <= 0)
        return 0;
    std::string t = ReadText();
    int n = std::min(int(t.size()), nMaxCount - 1);
    std::memcpy(buf, t.data(), size_t(n));
    buf[n] = 0;
    return n;
}

int CWnd::GetWindowTextLength() const { return int(ReadText().size()); }

void CWnd::SetDlgItemText(int nID, std::string_view text)
{
    if (CWnd* item = GetDlgItem(nID))
        item->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(int nID) const
{
    CWnd* item = GetDlgItem(nID);
    return item ? item->GetWindowText() : std::string();
}

int CWnd::GetDlgItemText(int nID, std::string& text) const
{
    text = GetDlgItemText(nID);
    return int(text.size());
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    // The same bits print in two ways: 4294967295 is written as "-1" when signed is asked for.
    std::string s = bSigned ? std::to_string(int(nValue)) : std::to_string(nValue);
    SetDlgItemText(nID, s);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    long long value = 0;
    std::string t = GetDlgItemText(nID);
    // Only spaces at the ends are removed; whatever else surrounds the number is left for
    // ParseLong to judge.
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    // Without bSigned a negative number counts as a failure. Failure returns 0, so lpTrans is the
    // only way to tell it from a typed zero.
    bool ok = text::ParseLong(t, value) && (bSigned || value >= 0);
    if (lpTrans)
        *lpTrans = ok;
    return ok ? UINT(value) : 0;
}

void CWnd::CheckDlgButton(int nID, UINT nCheck)
{
    if (CWnd* item = GetDlgItem(nID))
        item->SendMessage(BM_SETCHECK, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nID) const
{
    CWnd* item = GetDlgItem(nID);
    return item ? UINT(item->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    if (m_hWnd)
        SendMessage(WM_SETFONT, WPARAM(pFont), bRedraw);
    else
        m_pFont = pFont;
}

// ---------------------------------------------------------------- styles

DWORD CWnd::GetStyle() const
{
    // These two bits are read from the widget, because Qt calls can change them without going
    // through this class.
    DWORD style = m_dwStyle & ~(WS_VISIBLE | WS_DISABLED);
    // While the window is being made its widget is not shown yet: the style asked for
    // stands, so a style change made then (PreSubclassWindow) keeps WS_VISIBLE.
    if (m_hWnd && !m_bCreating) {
        if (!m_hWnd->isHidden())
            style |= WS_VISIBLE;
        // This attribute marks a window disabled by its own call; one that is merely dimmed along
        // with its parent does not report WS_DISABLED.
        if (m_hWnd->testAttribute(Qt::WA_ForceDisabled))
            style |= WS_DISABLED;
    } else {
        style = m_dwStyle;
    }
    return style;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = GetStyle();
    // A bit named in both arguments ends up set, since adding comes last. Old 0x5 with remove 0x1
    // and add 0x2 gives 0x6.
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (old == now)
        return FALSE;
    m_dwStyle = now;
    if (m_hWnd) {
        if ((old ^ now) & WS_VISIBLE)
            m_hWnd->setVisible((now & WS_VISIBLE) != 0);
        // Changes the widget without sending WM_ENABLE; EnableWindow is the call that also tells
        // the window.
        if ((old ^ now) & WS_DISABLED)
            m_hWnd->setEnabled(!(now & WS_DISABLED));
        ApplyStyle(old, now);
        // Any flags passed mean that the frame is to be refreshed; position, size and order stay
        // as they are.
        if (nFlags)
            SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | nFlags);
    }
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD old = m_dwExStyle;
    m_dwExStyle = (old & ~dwRemove) | dwAdd;
    // Only a WndWidget draws this border, so for other widgets just the stored style changes.
    // Dropping the sunken edge falls back to 1 pixel if WS_BORDER is set and to none if not.
    if (auto* ww = dynamic_cast<WndWidget*>(m_hWnd.data()); ww && (old ^ m_dwExStyle) & WS_EX_CLIENTEDGE) {
        bool sunken = (m_dwExStyle & WS_EX_CLIENTEDGE) != 0;
        ww->SetBorder(sunken ? 2 : ((m_dwStyle & WS_BORDER) ? 1 : 0), sunken);
    }
    return old != m_dwExStyle;
}

// ---------------------------------------------------------------- show, enable, focus

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_hWnd)
        return FALSE;
    BOOL wasVisible = !m_hWnd->isHidden();
    switch (nCmdShow) {
    case SW_HIDE: m_hWnd->hide(); break;
    // Maximizing is meant for top-level windows; a child is simply shown, and minimizing a child
    // leaves it as it is.
    case SW_SHOWMAXIMIZED:
        if (m_hWnd->isWindow())
            m_hWnd->showMaximized();
        else
            m_hWnd->show();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (m_hWnd->isWindow())
            m_hWnd->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (m_hWnd->isWindow())
            m_hWnd->showNormal();
        else
            m_hWnd->show();
        break;
    default: m_hWnd->show(); break;
    }
    // Keeps the stored style in step with what the widget really did.
    if (!m_hWnd->isHidden())
        m_dwStyle |= WS_VISIBLE;
    else
        m_dwStyle &= ~WS_VISIBLE;
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_hWnd && m_hWnd->isVisible(); }

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_hWnd)
        return FALSE;
    BOOL wasDisabled = m_hWnd->testAttribute(Qt::WA_ForceDisabled);
    // Qt disables a child window with its parent, but an owned popup (a progress window over
    // the window it keeps busy) must stay usable: enabling it is then not a no-op.
    const bool dimmedByOwner = bEnable && m_hWnd->isWindow() && !m_hWnd->isEnabled();
    // Nothing is sent when the state would not change: enabling an enabled window gives TRUE ==
    // !0, so it returns at once without WM_ENABLE.
    if (bool(bEnable) == !wasDisabled && !dimmedByOwner)
        return wasDisabled;
    m_hWnd->setEnabled(bEnable != 0);
    if (bEnable)
        m_dwStyle &= ~WS_DISABLED;
    else
        m_dwStyle |= WS_DISABLED;
    SendMessage(WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && !m_hWnd->testAttribute(Qt::WA_ForceDisabled); }

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (m_hWnd) {
        // Composite widgets pass the focus to an inner one; the policy is checked on the widget
        // that really receives it.
        QWidget* target = m_hWnd->focusProxy() ? m_hWnd->focusProxy() : m_hWnd.data();
        if (target->focusPolicy() == Qt::NoFocus)
            target->setFocusPolicy(Qt::ClickFocus);
        target->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

CWnd* CWnd::GetFocus()
{
    // The focus is often on an inner Qt widget that has no window of its own, so the nearest
    // enclosing one is reported.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (CWnd* wnd = FromHandle(w))
            return wnd;
    return nullptr;
}

CWnd* CWnd::GetActiveWindow() { return FromHandle(QApplication::activeWindow()); }

CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = GetActiveWindow();
    if (m_hWnd)
        m_hWnd->window()->activateWindow();
    return old;
}

BOOL CWnd::SetForegroundWindow()
{
    if (!m_hWnd)
        return FALSE;
    m_hWnd->window()->raise();
    m_hWnd->window()->activateWindow();
    return TRUE;
}

BOOL CWnd::IsIconic() const { return m_hWnd && m_hWnd->isMinimized(); }
BOOL CWnd::IsZoomed() const { return m_hWnd && m_hWnd->isMaximized(); }

// ---------------------------------------------------------------- geometry

void CWnd::SendSizeIfChanged()
{
    QWidget* client = GetClientWidget();
    if (!client)
        return;
    CSize size(client->width(), client->height());
    if (size == m_lastSize)
        return;
    // Stored before sending, so an OnSize handler that causes another call here does not receive
    // the same size again without end.
    m_lastSize = size;
    UINT type = m_hWnd->isMaximized() ? SIZE_MAXIMIZED : m_hWnd->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendMessage(WM_SIZE, type, MAKELPARAM(unsigned(size.cx), unsigned(size.cy)));
}

void CWnd::ApplyGeometry(int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_hWnd)
        return;
    QWidget* w = m_hWnd.data();
    if (!(nFlags & SWP_NOSIZE)) {
        cx = std::max(0, cx);
        cy = std::max(0, cy);
        AdjustWindowSize(cx, cy);
        if (w->isWindow()) {
            // Top-level sizes count the frame; Qt sizes the client part.
            QSize extra = w->frameGeometry().size() - w->geometry().size();
            // With a frame that adds 10 by 30, a request for 400 by 300 gives the widget 390 by
            // 270.
            w->resize(std::max(0, cx - extra.width()), std::max(0, cy - extra.height()));
        } else {
            w->resize(cx, cy);
        }
    }
    if (!(nFlags & SWP_NOMOVE))
        w->move(x, y);
    // The client area is laid out first because its size, not the outer one, is compared and sent
    // next.
    if (auto* ww = dynamic_cast<WndWidget*>(w))
        ww->Relayout();
    // The system reports a size change at once, also for hidden windows that Qt would
    // only tell when shown.
    SendSizeIfChanged();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) { ApplyGeometry(x, y, nWidth, nHeight, 0); }

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    if (r)
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_hWnd)
        return FALSE;
    WINDOWPOS pos { m_hWnd.data(), pWndInsertAfter ? pWndInsertAfter->GetSafeHwnd() : nullptr, x, y, cx, cy, nFlags };
    std::weak_ptr<bool> alive = m_alive;
    // The handler may change the values in pos, and position, size and flags are taken from there
    // afterwards. The stacking order still follows the argument.
    SendMessage(WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
    if (alive.expired() || !m_hWnd)
        return FALSE;
    nFlags = pos.flags;
    // A null pointer, or a special window other than the three tested, has no handle to stack
    // under and leaves the order alone.
    if (!(nFlags & SWP_NOZORDER)) {
        if (InsertAfterIs(pWndInsertAfter, wndBottom))
            m_hWnd->lower();
        else if (InsertAfterIs(pWndInsertAfter, wndTop) || InsertAfterIs(pWndInsertAfter, wndTopMost))
            m_hWnd->raise();
        else if (pWndInsertAfter && pWndInsertAfter->GetSafeHwnd())
            m_hWnd->stackUnder(pWndInsertAfter->GetSafeHwnd());
    }
    // Skipped only if both flags are set; with one of them, ApplyGeometry receives the flags and
    // does the other half.
    if ((nFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        ApplyGeometry(pos.x, pos.y, pos.cx, pos.cy, nFlags);
    if (nFlags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOWNA);
    if (nFlags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if (nFlags & SWP_FRAMECHANGED)
        m_hWnd->update();
    return TRUE;
}

void CWnd::GetClientRect(LPRECT r) const
{
    if (!r)
        return;
    QWidget* client = GetClientWidget();
    *r = client ? RECT { 0, 0, client->width(), client->height() } : RECT { 0, 0, 0, 0 };
}

void CWnd::GetWindowRect(LPRECT r) const
{
    if (!r)
        return;
    if (!m_hWnd) {
        *r = RECT { 0, 0, 0, 0 };
        return;
    }
    // A top-level window counts its frame. The far edges are computed from the width because
    // QRect::right() is inclusive: left 10 and width 100 give 109 there, but 110 is needed here.
    if (m_hWnd->isWindow()) {
        QRect f = m_hWnd->frameGeometry();
        *r = RECT { f.left(), f.top(), f.left() + f.width(), f.top() + f.height() };
        return;
    }
    // The outer widget is measured, so a child's border is part of its rectangle, unlike in
    // GetClientRect.
    QPoint p = m_hWnd->mapToGlobal(QPoint(0, 0));
    *r = RECT { p.x(), p.y(), p.x() + m_hWnd->width(), p.y() + m_hWnd->height() };
}

void CWnd::ClientToScreen(LPPOINT p) const
{
    QWidget* c = GetClientWidget();
    if (!p || !c)
        return;
    QPoint g = c->mapToGlobal(QPoint(p->x, p->y));
    p->x = g.x();
    p->y = g.y();
}

void CWnd::ClientToScreen(LPRECT r) const
{
    if (!r)
        return;
    // Both corners are shifted alike, so the rectangle keeps its size.
    POINT a { r->left, r->top }, b { r->right, r->bottom };
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT { a.x, a.y, b.x, b.y };
}

void CWnd::ScreenToClient(LPPOINT p) const
{
    QWidget* c = GetClientWidget();
    if (!p || !c)
        return;
    QPoint l = c->mapFromGlobal(QPoint(p->x, p->y));
    p->x = l.x();
    p->y = l.y();
}

void CWnd::ScreenToClient(LPRECT r) const
{
    if (!r)
        return;
    POINT a { r->left, r->top }, b { r->right, r->bottom };
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT { a.x, a.y, b.x, b.y };
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT p, UINT n) const
{
    for (UINT i = 0; p && i < n; ++i) {
        // Goes by way of screen coordinates, and stops there when no target window is given.
        ClientToScreen(&p[i]);
        if (pwndTo)
            pwndTo->ScreenToClient(&p[i]);
    }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT r) const
{
    if (!r)
        return;
    POINT pts[2] = { { r->left, r->top }, { r->right, r->bottom } };
    MapWindowPoints(pwndTo, pts, 2);
    *r = RECT { pts[0].x, pts[0].y, pts[1].x, pts[1].y };
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    if (!m_hWnd)
        return;
    CRect me;
    GetWindowRect(&me);
    CRect area;
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetParent();
    QScreen* screen = m_hWnd->screen();
    // A hidden or minimized owner gives no useful place to centre on, so the work area of the
    // window's screen is used instead.
    if (owner && owner->GetSafeHwnd() && owner->IsWindowVisible() && !owner->IsIconic()) {
        owner->GetWindowRect(&area);
        screen = owner->GetSafeHwnd()->screen();
    } else if (screen) {
        QRect work = screen->availableGeometry();
        // QRect's right and bottom name the last pixel, while CRect wants the edge after it, hence
        // the added 1.
        area = CRect(work.left(), work.top(), work.right() + 1, work.bottom() + 1);
    } else {
        area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    if (m_hWnd->isWindow() && !m_hWnd->isVisible() && owner && owner->GetSafeHwnd()) {
        // Not shown yet, so without its frame: count the frame its owner has.
        QWidget* o = owner->GetSafeHwnd()->window();
        QSize frame = o->frameGeometry().size() - o->geometry().size();
        me.right += frame.width();
        me.bottom += frame.height();
    }
    // An area from 0 to 1000 and a window 400 wide give x = 300. A window larger than its area
    // gets a negative offset, which the limits below correct for top-level windows.
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    if (m_hWnd->isWindow() && screen) {
        // A window over an owner near the edge still lies on the work area, its top-left
        // corner first.
        QRect work = screen->availableGeometry();
        // The far edge is limited first and the near edge last, so a window wider than the screen
        // keeps its left side visible. With a work area of 0 to 1920, width 400 and x = 1700, the
        // result is 1520.
        x = std::max(work.left(), std::min(x, work.right() + 1 - me.Width()));
        y = std::max(work.top(), std::min(y, work.bottom() + 1 - me.Height()));
    }
    // A child is positioned within its parent's client area, but the sums above were done in
    // screen coordinates.
    if (!m_hWnd->isWindow()) {
        POINT p { x, y };
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(&p);
        x = p.x;
        y = p.y;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

CWnd* CWnd::WindowFromPoint(POINT point)
{
    // The topmost widget at the point may be an inner part of a control, so the climb finds the
    // window that owns it.
    for (QWidget* w = QApplication::widgetAt(QPoint(point.x, point.y)); w; w = w->parentWidget())
        if (CWnd* wnd = FromHandle(w))
            return wnd;
    return nullptr;
}

CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    // The point is in client coordinates, as are the children's geometries. Hidden children count
    // too, and the first match in child order wins.
    for (CWnd* child : ChildWindows(GetClientWidget(), this)) {
        QRect g = child->GetSafeHwnd()->geometry();
        if (g.contains(QPoint(point.x, point.y)))
            return child;
    }
    CRect rc;
    GetClientRect(&rc);
    // Inside the client area but over no child the window names itself; outside it the answer is
    // null.
    return rc.PtInRect(point) ? const_cast<CWnd*>(this) : nullptr;
}

// ---------------------------------------------------------------- painting

void CWnd::Invalidate(BOOL)
{
    if (QWidget* c = GetClientWidget())
        c->update();
}

void CWnd::InvalidateRect(LPCRECT r, BOOL)
{
    QWidget* c = GetClientWidget();
    if (!c)
        return;
    // Only schedules painting; several calls before the next paint event are merged. UpdateWindow
    // is what paints at once.
    if (r)
        c->update(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
    else
        c->update();
}

void CWnd::UpdateWindow()
{
    QWidget* c = GetClientWidget();
    // repaint runs the paint handler before it returns, so this must not be called from within
    // painting.
    if (c && c->isVisible())
        c->repaint();
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    if (!m_hWnd)
        return FALSE;
    InvalidateRect(lpRectUpdate, TRUE);
    if (flags & RDW_FRAME)
        m_hWnd->update();
    // Comes last, so that the parts marked above are drawn in this same pass.
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    if (m_hWnd) {
        m_hWnd->setUpdatesEnabled(bRedraw != 0);
    }
}

// The caller owns the result and must return it through ReleaseDC, which deletes it.
CDC* CWnd::GetDC() { return new CClientDC(this); }

int CWnd::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}

QPainter* CWnd::GetPaintPainter()
{
    // Null outside a paint event, when there is no widget to paint on.
    if (!m_pPaintWidget)
        return nullptr;
    // Made on first demand and then shared, since Qt allows only one active painter on a widget at
    // a time.
    if (!m_pPaintPainter) {
        m_pPaintPainter = new QPainter(m_pPaintWidget);
        m_pPaintPainter->setRenderHint(QPainter::Antialiasing, false);
    }
    return m_pPaintPainter;
}

// ---------------------------------------------------------------- scroll bars

void CWnd::UpdateScrollBar(int nBar)
{
    // Windows over any other kind of widget have no bars of this sort, so the call does nothing
    // for them.
    auto* ww = dynamic_cast<WndWidget*>(m_hWnd.data());
    if (!ww || nBar < 0 || nBar > 1)
        return;
    const SCROLLINFO& si = m_scroll[nBar];
    int page = int(si.nPage);
    // The window's range counts the page, whereas Qt's maximum is the last position of the thumb.
    // Range 0 to 99 with a page of 10 gives 90; a page of 0 or 1 gives 99. The result does not
    // drop below nMin.
    int maxPos = std::max(si.nMin, si.nMax - std::max(page - 1, 0));
    // A page that covers the whole range leaves nothing to scroll: for 0 to 99 a page of 100 fails
    // the test, 100 <= 99.
    bool scrollable = si.nMax > si.nMin && (page == 0 || page <= si.nMax - si.nMin);
    // A bar with nothing to scroll can still be kept visible; it is then disabled below.
    bool show = scrollable || m_scrollShown[nBar];
    QScrollBar* bar = ww->Bar(nBar, show);
    if (bar) {
        // The property marks a bar whose signals are connected. Without it each update would
        // connect them again, and one click would send several messages.
        if (!bar->property("brindoConnected").toBool()) {
            bar->setProperty("brindoConnected", true);
            QWidget* owner = m_hWnd.data();
            bar->connect(bar, &QScrollBar::actionTriggered, bar, [owner, bar, nBar](int action) {
                // Looked up at each signal and not captured, because SubclassWindow can give the
                // widget to another object while the bar lives on.
                CWnd* wnd = CWnd::FromHandle(owner);
                if (!wnd)
                    return;
                UINT code;
                if (!win::ScrollCodeFromSliderAction(action, code))
                    return;
                // At this moment the slider position holds the requested place, while value() is
                // still the old one.
                int track = bar->sliderPosition();
                wnd->m_scroll[nBar].nTrackPos = track;
                // The window moves the thumb itself, as the system leaves it to do.
                if (code != SB_THUMBTRACK)
                    bar->setSliderPosition(bar->value());
                // Only 16 bits of the position fit in the message: 70000 arrives as 4464. A
                // handler for large ranges reads nTrackPos, stored above, through GetScrollInfo.
                wnd->SendMessage(nBar == 0 ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, unsigned(track)), 0);
            });
            bar->connect(bar, &QScrollBar::sliderReleased, bar, [owner, bar, nBar] {
                CWnd* wnd = CWnd::FromHandle(owner);
                if (!wnd)
                    return;
                int track = bar->sliderPosition();
                wnd->m_scroll[nBar].nTrackPos = track;
                wnd->SendMessage(nBar == 0 ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, unsigned(track)), 0);
                // The first message may have destroyed the window, so the registry is asked again
                // before the closing message.
                if (CWnd::FromHandle(owner))
                    wnd->SendMessage(nBar == 0 ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
            });
        }
        // Keeps the changes below from emitting the bar's signals, as they come from the program
        // and not from the user.
        QSignalBlocker block(bar);
        // The range is set before the value because Qt limits a value to the range in force.
        bar->setRange(si.nMin, maxPos);
        bar->setPageStep(std::max(page, 1));
        bar->setSingleStep(1);
        bar->setValue(si.nPos);
        bar->setEnabled(scrollable);
    }
    ww->SetBarVisible(nBar, show);
    // A bar that appears or goes away changes the room left for the client area.
    SendSizeIfChanged();
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO si, BOOL)
{
    if (!si || nBar < 0 || nBar > 1)
        return FALSE;
    SCROLLINFO& cur = m_scroll[nBar];
    // Only the fields named in the mask are taken over; the others keep their earlier values.
    if (si->fMask & SIF_RANGE) {
        cur.nMin = si->nMin;
        cur.nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE)
        cur.nPage = si->nPage;
    if (si->fMask & SIF_POS)
        cur.nPos = si->nPos;
    int page = int(cur.nPage);
    int maxPos = std::max(cur.nMin, cur.nMax - std::max(page - 1, 0));
    // Limits the position to the last one the page allows: with 0 to 99 and a page of 10, 95
    // becomes 90. maxPos is at least nMin, which std::clamp requires.
    cur.nPos = std::clamp(cur.nPos, cur.nMin, maxPos);
    // Replaced on each call, so leaving the flag out also cancels an earlier request to keep the
    // bar visible.
    m_scrollShown[nBar] = (si->fMask & SIF_DISABLENOSCROLL) != 0;
    UpdateScrollBar(nBar);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO si, UINT nMask) const
{
    if (!si || nBar < 0 || nBar > 1)
        return FALSE;
    // The struct's own mask takes precedence, so fMask must be initialised by the caller; nMask
    // counts only when it is zero.
    UINT mask = si->fMask ? si->fMask : nMask;
    const SCROLLINFO& cur = m_scroll[nBar];
    if (mask & SIF_RANGE) {
        si->nMin = cur.nMin;
        si->nMax = cur.nMax;
    }
    if (mask & SIF_PAGE)
        si->nPage = cur.nPage;
    if (mask & SIF_POS)
        si->nPos = cur.nPos;
    if (mask & SIF_TRACKPOS)
        si->nTrackPos = cur.nTrackPos;
    return TRUE;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    if (nBar < 0 || nBar > 1)
        return 0;
    int old = m_scroll[nBar].nPos;
    SCROLLINFO si {};
    // Passes the keep-visible state on, because SetScrollInfo would otherwise clear it and the bar
    // could vanish after a mere change of position.
    si.fMask = SIF_POS | (m_scrollShown[nBar] ? SIF_DISABLENOSCROLL : 0);
    si.nPos = nPos;
    SetScrollInfo(nBar, &si, bRedraw);
    return old;
}

int CWnd::GetScrollPos(int nBar) const { return nBar >= 0 && nBar <= 1 ? m_scroll[nBar].nPos : 0; }

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    SCROLLINFO si {};
    // The index is checked before m_scrollShown is read; a bad one is then turned away by
    // SetScrollInfo.
    si.fMask = SIF_RANGE | (nBar >= 0 && nBar <= 1 && m_scrollShown[nBar] ? SIF_DISABLENOSCROLL : 0);
    si.nMin = nMinPos;
    si.nMax = nMaxPos;
    SetScrollInfo(nBar, &si, bRedraw);
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    int mn = 0, mx = 0;
    if (nBar >= 0 && nBar <= 1) {
        mn = m_scroll[nBar].nMin;
        mx = m_scroll[nBar].nMax;
    }
    if (lpMinPos)
        *lpMinPos = mn;
    if (lpMaxPos)
        *lpMaxPos = mx;
}

int CWnd::GetScrollLimit(int nBar) const
{
    if (nBar < 0 || nBar > 1)
        return 0;
    const SCROLLINFO& si = m_scroll[nBar];
    // The same limit that SetScrollInfo clamps to, so a handler can test for the end of the range.
    return std::max(si.nMin, si.nMax - std::max(int(si.nPage) - 1, 0));
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    for (int b = 0; b < 2; ++b) {
        if (int(nBar) == b || nBar == UINT(SB_BOTH)) {
            // Sets only the wish to show the bar; UpdateScrollBar combines it with whether there
            // is anything to scroll.
            m_scrollShown[b] = bShow != 0;
            UpdateScrollBar(b);
        }
    }
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT, LPCRECT)
{
    if (QWidget* c = GetClientWidget())
        c->scroll(xAmount, yAmount);
}

// ---------------------------------------------------------------- timers and capture

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    if (!m_hWnd)
        return 0;
    // The reference points into the map, so a new ID gets a null entry that is filled in below. A
    // known ID keeps its timer and is restarted with the new interval, without a second
    // connection.
    QTimer*& timer = m_timers[nIDEvent];
    if (!timer) {
        timer = new QTimer(m_hWnd.data());
        std::weak_ptr<bool> alive = m_alive;
        // The token is tested before any member, since the timer belongs to the widget and could
        // fire after this object is gone.
        QObject::connect(timer, &QTimer::timeout, timer, [this, alive, nIDEvent] {
            if (!alive.expired() && m_hWnd)
                SendMessage(WM_TIMER, nIDEvent, 0);
        });
    }
    // An interval of 0 is raised to 1 millisecond, so the timer does not fire on every pass of the
    // event loop.
    timer->start(int(std::max(nElapse, 1u)));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end())
        return FALSE;
    it->second->stop();
    // A timer is often stopped from its own OnTimer, while its signal is still being delivered, so
    // it may not be deleted at once.
    it->second->deleteLater();
    m_timers.erase(it);
    return TRUE;
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = GetCapture();
    if (!m_hWnd || old == this)
        return old;
    // Set before the old holder is told, so GetCapture already names the new window inside that
    // handler.
    g_captureWidget = m_hWnd.data();
    if (old)
        old->SendMessage(WM_CAPTURECHANGED, 0, LPARAM(m_hWnd.data()));
    return old;
}

CWnd* CWnd::GetCapture() { return g_captureWidget ? FromHandle(g_captureWidget) : nullptr; }

CPoint CWnd::GetLastMessagePos() { return g_lastMousePos; }

int CWnd::MessageBox(std::string_view text, const char* lpszCaption, UINT nType)
{
    return win::ShowMessageBox(this, text, lpszCaption, nType);
}

// ---------------------------------------------------------------- menu bar

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    auto* ww = dynamic_cast<WndWidget*>(m_hWnd.data());
    if (!ww || !m_hWnd->isWindow())
        return FALSE;
    // The window keeps its own copy. The caller's menu may be destroyed afterwards, but later
    // changes to it do not show here.
    m_pMenu = pMenu ? std::make_unique<CMenu>(*pMenu) : nullptr;
    DrawMenuBar();
    return TRUE;
}

void CWnd::DrawMenuBar()
{
    auto* ww = dynamic_cast<WndWidget*>(m_hWnd.data());
    if (!ww)
        return;
    // Without a menu the bar is removed, and the client area takes over its room.
    if (!m_pMenu) {
        ww->SetMenuBar(nullptr);
        SendSizeIfChanged();
        return;
    }
    // An existing bar is filled again in place, so a redraw does not create a new widget each
    // time.
    auto* bar = qobject_cast<QMenuBar*>(ww->MenuBar());
    if (!bar)
        bar = new QMenuBar;
    QWidget* owner = m_hWnd.data();
    // Both callbacks hold the widget and look up its window when they run, because the window may
    // have been detached or replaced since. A menu choice arrives as WM_COMMAND with a zero
    // lParam, which sets it apart from a control's notification.
    m_pMenu->FillQtMenu(
        bar,
        [owner](UINT id) {
            if (CWnd* wnd = CWnd::FromHandle(owner))
                wnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        },
        [owner](CMenu* popup) {
            if (CWnd* wnd = CWnd::FromHandle(owner))
                wnd->SendMessage(WM_INITMENUPOPUP, WPARAM(popup), 0);
        });
    // A bar already in place needs just a new layout, since its height may have changed with the
    // entries.
    if (ww->MenuBar() != bar)
        ww->SetMenuBar(bar);
    else
        ww->Relayout();
    SendSizeIfChanged();
}

// ---------------------------------------------------------------- free functions

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null handle, or a widget that no window is attached to, gives 0 here and FALSE in
    // PostMessage.
    CWnd* wnd = CWnd::FromHandle(hWnd);
    return wnd ? wnd->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    return wnd ? wnd->PostMessage(message, wParam, lParam) : FALSE;
}

BOOL ReleaseCapture()
{
    CWnd* old = CWnd::GetCapture();
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds no
    // holder and the calls do not repeat.
    g_captureWidget = nullptr;
    if (old)
        old->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

CWnd* GetCapture() { return CWnd::GetCapture(); }

// A window's client widget is registered too, so its pointer also counts as a window.
BOOL IsWindow(HWND hWnd) { return CWnd::FromHandle(hWnd) != nullptr; }

BOOL GetCursorPos(LPPOINT p)
{
    if (!p)
        return FALSE;
    *p = g_lastMousePos;
    return TRUE;
}

// Each coordinate is cut to 16 bits: x = -5 and y = 10 give 0x000AFFFB. Read it back with
// GET_X_LPARAM and GET_Y_LPARAM, which restore the sign.
DWORD GetMessagePos() { return DWORD(MAKELONG(unsigned(g_lastMousePos.x), unsigned(g_lastMousePos.y))); }

BOOL MessageBeep(UINT)
{
    QApplication::beep();
    return TRUE;
}
