#pragma once
// CWnd: a window in the class library's terms, over Qt Widgets.
//
// Conventions for code built on this layer:
// - Ownership. A CWnd is a C++ object that owns at most one window (a QWidget, tracked by
//   the QPointer m_hWnd). Create makes the window, DestroyWindow destroys it with its child
//   windows; the object may outlive its window and is deleted by whoever created it (or by
//   itself in PostNcDestroy). Deleting an object whose window still exists destroys the
//   window first. WM_DESTROY reaches a parent before its children; PostNcDestroy runs on
//   children first, after every window of the tree is gone.
// - Text is GBK in std::string everywhere (window text, fonts' face names, messages);
//   conversion to Qt happens inside this layer only.
// - Messages. SendMessage calls the virtual WindowProc at once; PostMessage queues the
//   message to the event loop (dropped if the window is gone by then). WindowProc calls
//   OnWndMsg, which decodes the message to the virtual handler (OnCreate, OnSize, OnPaint,
//   OnLButtonDown, ...); a handler not overridden calls Default(), which for a standard
//   control lets the Qt widget do its own processing. Override WindowProc to handle
//   messages of your own (WM_USER + n).
// - Commands and notifications. A control reports to its parent with WM_COMMAND (id,
//   code, control) or WM_NOTIFY (NMHDR). The parent first offers it back to the control
//   (reflection: OnChildNotify, which calls OnReflectCommand / OnReflectNotify; TRUE means
//   consumed), then calls its own virtual OnCommand / OnNotify.
// - Input passes PreTranslateMessage from the target window up to its top-level window
//   before it is dispatched; a dialog handles Enter, Escape and Tab there.
// - Modal and outward calls (message boxes, modal dialogs, file dialogs, popup menus, URL
//   opening, process start) go through win::Hooks (Hooks.h) so tests can answer them.
// - Coordinates are pixels; child positions are relative to the parent's client area.
//   Rectangles have exclusive right and bottom edges.

#include "platform/win/Menu.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/WinTypes.h"

#include <QPointer>
#include <QWidget> // complete type for m_hWnd's conversions in every user

#include <map>
#include <memory>
#include <string>
#include <string_view>

class QPainter;
class QTimer;
class QWidget;
class CDC;
class CFont;
class CScrollBar;
class CWndBridge;

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
constexpr DWORD TME_HOVER = 0x1;
constexpr DWORD TME_LEAVE = 0x2;
// Leaving a window is always reported with WM_MOUSELEAVE; kept for the system's calls.
inline BOOL TrackMouseEvent(TRACKMOUSEEVENT*) { return TRUE; }
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT*) { return TRUE; }

class CWnd
{
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window; null when there is none. Converts to HWND.
    QPointer<QWidget> m_hWnd;
    HWND GetSafeHwnd() const { return m_hWnd.data(); }
    operator HWND() const { return m_hWnd.data(); }
    // The object that owns the widget (also for its client part); null for other widgets.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

    // Special insert-after values of SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // ---- creation and destruction
    virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, int x,
                  int y, int nWidth, int nHeight, HWND hWndParent, UINT nID, void* lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    // Takes over the window of another object (which loses it), as subclassing does.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // ---- messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Reflected WM_COMMAND code / WM_NOTIFY; TRUE keeps it from the parent.
    virtual BOOL OnReflectCommand(UINT nCode);
    virtual BOOL OnReflectNotify(NMHDR* pNMHDR, LRESULT* pResult);
    // Sends WM_COMMAND (this id, nCode, this window) to the parent; returns its answer.
    LRESULT NotifyParentCommand(UINT nCode);
    // Sends WM_NOTIFY with a header of this window and nCode to the parent.
    LRESULT NotifyParent(UINT nCode);
    LRESULT NotifyParent(NMHDR* pHdr);

    // ---- handlers (defaults call Default())
    virtual BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* pDC);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnMButtonDown(UINT nFlags, CPoint point);
    virtual void OnMButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    virtual void OnMouseLeave();
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    virtual void OnCaptureChanged(CWnd* pWnd);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual void OnEnable(BOOL bEnable);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnShowWindow(BOOL bShow, UINT nStatus);
    virtual void OnClose();
    virtual void OnContextMenu(CWnd* pWnd, CPoint pos);
    virtual UINT OnGetDlgCode();
    virtual void OnSysColorChange();
    virtual void OnCancelMode();
    virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    virtual void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    virtual void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);

    // ---- identity, parent and children
    int GetDlgCtrlID() const { return int(m_nID); }
    int SetDlgCtrlID(int nID);
    CWnd* GetDlgItem(int nID) const;
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetTopLevelParent() const;
    CWnd* GetOwner() const { return GetParent(); }
    BOOL IsChild(const CWnd* pWnd) const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return GetWindow(nFlag); }
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    // Win32 class name of the window ("Button", "Edit", "ComboBox", "Static", ...).
    int GetClassName(char* lpClassName, int nMaxCount) const;
    std::string GetClassName() const;
    virtual const char* GetWindowClassName() const;
    // The widget that holds this window's children and receives its painting and input.
    QWidget* GetClientWidget() const;

    // ---- text and font
    void SetWindowText(std::string_view text);
    void GetWindowText(std::string& text) const;
    std::string GetWindowText() const;
    int GetWindowText(char* lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, std::string_view text);
    std::string GetDlgItemText(int nID) const;
    int GetDlgItemText(int nID, std::string& text) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nID, UINT nCheck);
    UINT IsDlgButtonChecked(int nID) const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const { return m_pFont; }

    // ---- styles
    DWORD GetStyle() const;
    DWORD GetExStyle() const { return m_dwExStyle; }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // ---- show, enable, focus
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow();
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsWindow() const { return m_hWnd != nullptr; }

    // ---- geometry
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    static CWnd* WindowFromPoint(POINT point);
    CWnd* ChildWindowFromPoint(POINT point) const;

    // ---- painting
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT) { }
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr, UINT flags = 0x0001 | 0x0100 | 0x0004);
    void SetRedraw(BOOL bRedraw = TRUE);
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    // The painter of the paint in progress on this window; null outside painting.
    QPainter* GetPaintPainter();
    // Background the default WM_ERASEBKGND fills with; CLR_INVALID erases nothing.
    void SetClassBackground(COLORREF clr) { m_clrClassBackground = clr; }
    COLORREF GetClassBackground() const { return m_clrClassBackground; }
    void SetClassCursor(HCURSOR hCursor) { m_hClassCursor = hCursor; }

    // ---- scroll bars of the window
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
    int GetScrollLimit(int nBar) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

    // ---- timers and capture
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // ---- the menu bar of a top-level window: a chosen command is sent as WM_COMMAND (id,
    // 0, 0); a popup about to open is first sent WM_INITMENUPOPUP (its CMenu*, index 0).
    BOOL SetMenu(CMenu* pMenu);
    CMenu* GetMenu() const { return m_pMenu.get(); }
    void DrawMenuBar();

    // ---- message boxes with this window as owner (caption: the application title)
    int MessageBox(std::string_view text, const char* lpszCaption = nullptr, UINT nType = 0);

    // Where the current message came from, for handlers that ask (GetMessagePos).
    static CPoint GetLastMessagePos();
    // Expires when the object is deleted: a handler that may delete its own window object
    // (through a parent) checks it before touching members again.
    std::weak_ptr<bool> AliveToken() const { return m_alive; }
    // True while a message of this window or of a window inside it is being handled: the
    // object must not be deleted before that handler has returned.
    BOOL IsHandlingMessage() const;

protected:
    // Makes the window's widget; standard controls return their Qt control.
    virtual QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent);
    // Controls mirror text and style changes into their widget.
    virtual void ApplyText(const std::string& text);
    virtual std::string ReadText() const;
    virtual void ApplyStyle(DWORD dwOldStyle, DWORD dwNewStyle);
    // True for standard controls, whose Qt widget paints and erases itself.
    virtual bool IsNativeControl() const { return false; }
    // A control may change the size a caller gives its window (a combo box keeps the
    // height of its selection field; the given height is its drop-down list's).
    virtual void AdjustWindowSize(int& cx, int& cy) { (void)cx; (void)cy; }

    std::string m_strClassName;
    std::string m_strText;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    UINT m_nID = 0;
    CFont* m_pFont = nullptr;
    COLORREF m_clrClassBackground;
    HCURSOR m_hClassCursor = nullptr;
    QPointer<QWidget> m_pClient;
    bool m_bCreating = false; // between the widget's making and the end of WM_CREATE
    // Sends WM_SIZE when the client size differs from the one last reported.
    void SendSizeIfChanged();

private:
    friend class CWndBridge;
    void Attach(QWidget* widget, QWidget* client);
    void DetachWidget();
    void CollectTree(std::vector<CWnd*>& out);
    void ApplyGeometry(int x, int y, int cx, int cy, UINT nFlags);
    void UpdateScrollBar(int nBar);

    struct CurrentMessage
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current { 0, 0, 0 };
    int m_nDepth = 0;
    int m_nDefaultDepth = -1; // the dispatch depth whose DefWindowProc lets Qt process the event
    bool m_bDefaultReached = false;
    bool m_bInDestructor = false;
    QPainter* m_pPaintPainter = nullptr;
    QWidget* m_pPaintWidget = nullptr;
    CSize m_lastSize { -1, -1 };
    std::map<UINT_PTR, QTimer*> m_timers;
    SCROLLINFO m_scroll[2];
    bool m_scrollShown[2] = { false, false };
    std::shared_ptr<bool> m_alive;
    std::unique_ptr<CMenu> m_pMenu;
    CWndBridge* m_pBridge = nullptr;
};


// Free forms of the window calls the system makes with handles.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL ReleaseCapture();
CWnd* GetCapture();
BOOL IsWindow(HWND hWnd);
BOOL GetCursorPos(LPPOINT lpPoint);
DWORD GetMessagePos();
BOOL MessageBeep(UINT uType);
