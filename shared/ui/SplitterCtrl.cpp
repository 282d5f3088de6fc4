/*
 * Lays out child windows along one axis and lets the user drag the bars between them.
 * SplitterGeometry holds the sizes and positions; this class feeds it the client extent and mouse
 * points, and PlacePanes moves the windows to the result. A drag runs from OnLButtonDown through
 * OnMouseMove to EndTracking, and until it ends only the grey tracker moves. Commands and
 * notifications the base class leaves unhandled go on to the parent.
 */
#include "shared/ui/SplitterCtrl.h"

#include "platform/win/Cursor.h"
#include "platform/win/Dc.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/SysMetrics.h"

#include <QWidget>

CSplitterCtrl::CSplitterCtrl() = default;

CSplitterCtrl::~CSplitterCtrl()
{
    // The QPointer turns null if the parent widget has already deleted the tracker, so it is not
    // deleted twice.
    delete m_tracker.data();
}

BOOL CSplitterCtrl::Create(CWnd* pParent, int orientation, int paneCount, UINT id)
{
    // The geometry and pane list are filled before the window is created, so a size message during
    // creation finds them ready. Both get the same count, because loops bounded by GetPaneCount
    // index m_panes.
    m_nOrientation = orientation;
    m_geometry.Init(paneCount);
    m_panes.assign(paneCount > 0 ? paneCount : 0, nullptr);
    m_hSizeCursor = ::LoadCursor(nullptr, orientation == 1 ? IDC_SIZEWE : IDC_SIZENS);
    m_hArrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
    CRect rc;
    if (pParent)
        pParent->GetClientRect(&rc);
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, pParent, id))
        return FALSE;
    // A splitter's parent never shows a sunken edge.
    if (pParent)
        pParent->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    RecalcLayout();
    return TRUE;
}

int CSplitterCtrl::Extent() const
{
    CRect rc;
    GetClientRect(&rc);
    return Horizontal() ? rc.Width() : rc.Height();
}

// The pane takes its start and length from the geometry along the axis and the full client size
// across it.
CRect CSplitterCtrl::GetPaneRect(int i) const
{
    CRect rc;
    GetClientRect(&rc);
    const int start = m_geometry.PaneStart(i);
    const int length = m_geometry.PaneLength(i);
    if (Horizontal()) {
        rc.left = start;
        rc.right = start + length;
    } else {
        rc.top = start;
        rc.bottom = start + length;
    }
    return rc;
}

void CSplitterCtrl::SetPane(int i, CWnd* pWnd)
{
    if (i < 0 || i >= GetPaneCount())
        return;
    // Only the pointer is stored, so the caller must keep the window alive or set the pane to null
    // first.
    m_panes[i] = pWnd;
    if (pWnd && pWnd->GetSafeHwnd()) {
        const CRect rc = GetPaneRect(i);
        pWnd->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), FALSE);
    }
}

void CSplitterCtrl::SetPaneSize(int i, int size)
{
    m_geometry.SetPaneSize(i, size, Extent());
    PlacePanes();
}

void CSplitterCtrl::RecalcLayout()
{
    // Updates positions only; the pane windows stay where they are until PlacePanes runs.
    m_geometry.Recalc(Extent());
}

void CSplitterCtrl::PlacePanes()
{
    for (int i = 0; i < GetPaneCount(); ++i) {
        CWnd* pane = m_panes[i];
        if (pane && pane->GetSafeHwnd()) {
            const CRect rc = GetPaneRect(i);
            pane->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
        }
    }
}

void CSplitterCtrl::FocusPane(int i)
{
    if (i >= 0 && i < GetPaneCount() && m_panes[i] && m_panes[i]->GetSafeHwnd())
        m_panes[i]->SetFocus();
}

BOOL CSplitterCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (!CWnd::OnCommand(wParam, lParam)) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, wParam, lParam);
    }
    // Reports the command as handled whether or not the parent did anything with it.
    return TRUE;
}

BOOL CSplitterCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!CWnd::OnNotify(wParam, lParam, pResult)) {
        if (CWnd* parent = GetParent()) {
            const LRESULT r = parent->SendMessage(WM_NOTIFY, wParam, lParam);
            // The parent's answer goes back to the control that sent the notification.
            if (pResult)
                *pResult = r;
        }
    }
    return TRUE;
}

void CSplitterCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int i = 1; i < GetPaneCount(); ++i) {
        CRect bar = client;
        // Position(i) is where pane i starts, so the bar lies just before it: position 33 and
        // width 3 fill pixels 30 to 32.
        const int end = m_geometry.Position(i);
        if (Horizontal()) {
            bar.left = end - m_geometry.BarWidth();
            bar.right = end;
        } else {
            bar.top = end - m_geometry.BarWidth();
            bar.bottom = end;
        }
        dc.FillSolidRect(&bar, face);
    }
}

// Builds one flag per pane for HitTest, which ignores a bar whose following pane has no window.
std::vector<bool> PaneWindows(const std::vector<CWnd*>& panes)
{
    std::vector<bool> has;
    for (CWnd* p : panes)
        has.push_back(p != nullptr);
    return has;
}

void CSplitterCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (m_bTracking || !client.PtInRect(point)
        || m_geometry.HitTest(Along(point), Extent(), PaneWindows(m_panes)) == 0) {
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    // Capture keeps the moves and the release coming here when the pointer leaves the splitter.
    SetCapture();
    SetFocus();
    m_bTracking = TRUE;
    m_nTrackBar = m_geometry.BarAt(Along(point));
    m_nTrackPos = m_geometry.Position(m_nTrackBar);
    // Keeps the grabbed point under the pointer: a press at 32 on a bar with position 33 stores
    // -1, so moving to 50 asks for position 51.
    m_nDragOffset = Along(point) - m_nTrackPos;
    m_nTrackLength = Horizontal() ? client.Height() : client.Width();
    ShowTracker(true);
}

void CSplitterCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // Capture was lost without a button release, so the drag ends at the last tracked position and
    // is applied there.
    if (m_bTracking && GetCapture() != this)
        EndTracking();
    if (m_bTracking) {
        m_nTrackPos = m_geometry.ClampDrag(m_nTrackBar, Along(point) - m_nDragOffset);
        ShowTracker(true);
    } else {
        // The cursor is chosen here, and OnSetCursor returns TRUE over the client area so that the
        // default handling does not replace it.
        const bool onBar = m_geometry.HitTest(Along(point), Extent(), PaneWindows(m_panes)) != 0;
        ::SetCursor(onBar ? m_hSizeCursor : m_hArrowCursor);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CSplitterCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    EndTracking();
    CWnd::OnLButtonUp(nFlags, point);
}

void CSplitterCtrl::OnCaptureChanged(CWnd* pWnd)
{
    // Ending the drag here would take effect before the next mouse move; the system ends
    // it at that move, which OnMouseMove does.
    CWnd::OnCaptureChanged(pWnd);
}

void CSplitterCtrl::EndTracking()
{
    if (!m_bTracking)
        return;
    // Cleared before the capture is released, so nothing that the release sets off can end the
    // same drag again.
    m_bTracking = FALSE;
    if (GetCapture() == this)
        ReleaseCapture();
    ShowTracker(false);
    // The geometry takes the new position first, since PlacePanes reads the pane rectangles from
    // it.
    m_geometry.ApplyDrag(m_nTrackBar, m_nTrackPos);
    PlacePanes();
    Invalidate();
}

void CSplitterCtrl::ShowTracker(bool show)
{
    QWidget* self = GetSafeHwnd();
    if (!self)
        return;
    if (!show) {
        if (m_tracker)
            m_tracker->hide();
        return;
    }
    // The tracker is drawn over the panes, which paint themselves: a child raised above
    // them stands in for inverting the splitter's pixels.
    if (!m_tracker) {
        m_tracker = new QWidget(self);
        // Without this the tracker, lying under the pointer, could take the mouse events the drag
        // needs.
        m_tracker->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tracker->setAutoFillBackground(true);
        QPalette pal = m_tracker->palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        m_tracker->setPalette(pal);
    }
    const int bar = m_geometry.BarWidth();
    // The tracker covers the bar's own pixels, ending at m_nTrackPos, and spans the client size
    // stored at the press.
    if (Horizontal())
        m_tracker->setGeometry(m_nTrackPos - bar, 0, bar, m_nTrackLength);
    else
        m_tracker->setGeometry(0, m_nTrackPos - bar, m_nTrackLength, bar);
    m_tracker->raise();
    m_tracker->show();
}

void CSplitterCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Positions must be recalculated for the new extent before the panes are placed by them.
    RecalcLayout();
    PlacePanes();
}

BOOL CSplitterCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (pWnd == this && nHitTest == HTCLIENT && !m_bTracking)
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}
