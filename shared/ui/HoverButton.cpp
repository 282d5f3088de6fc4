/*
 * An owner-drawn button that behaves as a check box and keeps the checked state itself in
 * m_bChecked. Check messages and clicks change that state, mouse moves and WM_MOUSELEAVE change
 * m_bHover, and both ask for a repaint, which ends in DrawItem. DrawItem takes the pressed,
 * focused and disabled states from the draw request and the alignment from m_dwStyle, which
 * PreSubclassWindow reads once.
 */
#include "shared/ui/HoverButton.h"

#include "platform/win/Dc.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/SysMetrics.h"

CHoverButton::CHoverButton() : m_crFace(GetSysColor(COLOR_BTNFACE)) { }

CHoverButton::~CHoverButton() = default;

void CHoverButton::PreSubclassWindow()
{
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
    // Read after the type bits are replaced; alignment bits such as BS_LEFTTEXT and BS_CENTER
    // survive the change and steer DrawItem.
    m_dwStyle = GetStyle();
    CButton::PreSubclassWindow();
}

void CHoverButton::SetCheck(int state, BOOL repaint)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(state), repaint);
}

LRESULT CHoverButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_SETCHECK:
        // 1 is checked and 2 is indeterminate; both count as checked, so a later query gives 1.
        m_bChecked = (wParam == 1 || wParam == 2);
        if (GetSafeHwnd())
            Invalidate();
        return 0;
    case BM_GETCHECK:
        return m_bChecked ? 1 : 0;
    case WM_MOUSELEAVE:
        EndHover();
        break;
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

BOOL CHoverButton::OnReflectCommand(UINT nCode)
{
    if (nCode == BN_CLICKED) {
        // Toggled before the post, so a parent that handles the message reads the new state. The
        // zero lParam names no control, as in a menu command.
        m_bChecked = !m_bChecked;
        Invalidate();
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), 0);
        return TRUE;
    }
    return CButton::OnReflectCommand(nCode);
}

void CHoverButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    // A drag that enters with the left button down does not start the highlight.
    if ((nFlags & MK_LBUTTON) && !m_bHover)
        return;
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(point)) {
        if (!m_bHover) {
            m_bHover = TRUE;
            Invalidate();
            TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
            // The system drops a leave request once it has been delivered, so each new hover asks
            // again.
            _TrackMouseEvent(&tme);
        }
    } else {
        EndHover();
    }
}

void CHoverButton::EndHover()
{
    if (m_bHover) {
        m_bHover = FALSE;
        Invalidate();
    }
}

void CHoverButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = lpDIS->hDC;
    pDC->SetBkMode(TRANSPARENT);
    m_bPressed = (lpDIS->itemState & ODS_SELECTED) != 0;
    m_bFocused = (lpDIS->itemState & ODS_FOCUS) != 0;
    m_bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;
    CRect rc(lpDIS->rcItem);
    const COLORREF oldText = pDC->GetTextColor();

    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen face(PS_SOLID, 1, m_crFace);
    CBrush hilight(GetSysColor(COLOR_3DHILIGHT));
    CBrush faceBrush(m_crFace);
    CPen* oldPen = pDC->SelectObject(m_bHover ? &black : &face);
    CBrush* oldBrush = pDC->SelectObject(m_bHover ? &hilight : &faceBrush);
    if (m_bHover)
        pDC->RoundRect(&rc, CPoint(4, 4));
    else
        pDC->Rectangle(&rc);
    rc.DeflateRect(2, 2);
    if (m_bFocused)
        pDC->DrawFocusRect(&rc);
    rc.DeflateRect(1, 1);

    const int size = m_nIndicator;
    CRect text = rc;
    CRect ind;
    // For a button 24 high, rc now runs from 3 to 21: 3 + (18 - 15) / 2 + 2 puts the top at 6, and
    // the 15-pixel indicator ends at 21.
    const int top = rc.top + (rc.Height() - size) / 2 + 2;
    if (m_dwStyle & BS_LEFTTEXT) {
        ind = CRect(rc.right - size, top, rc.right, top + size);
        text.right = ind.left - 3;
    } else {
        ind = CRect(rc.left, top, rc.left + size, top + size);
        text.left = ind.right + 3;
    }
    if (m_bPressed)
        ind.OffsetRect(1, 1);
    CBrush fill(m_bDisabled ? GetSysColor(COLOR_3DSHADOW) : (m_bChecked ? m_crOn : m_crOff));
    pDC->SelectObject(&black);
    pDC->SelectObject(&fill);
    pDC->Ellipse(&ind);

    std::string title;
    GetWindowText(title);
    if (!title.empty()) {
        UINT align = 0;
        // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves both as the mask and as one of
        // the values.
        const DWORD horz = m_dwStyle & BS_CENTER;
        if (horz == BS_CENTER)
            align = DT_CENTER;
        else if (horz == BS_RIGHT)
            align = DT_RIGHT;
        CRect measured = text;
        // DT_CALCRECT draws nothing and fits the rectangle to the wrapped text. The offset below
        // then centres that block by hand, since DT_VCENTER works on single lines only.
        pDC->DrawText(title, &measured, DT_CALCRECT | DT_WORDBREAK | DT_VCENTER | align);
        int dx = 0;
        if (horz == BS_CENTER)
            dx = (text.Width() - measured.Width()) / 2;
        else if (horz == BS_RIGHT)
            dx = text.right - measured.right;
        measured.OffsetRect(dx, (text.Height() - measured.Height()) / 2 + text.top - measured.top);
        if (m_bPressed)
            measured.OffsetRect(1, 1);
        if (m_bDisabled) {
            // A light copy one pixel down and right, then the shadow colour over it, gives the
            // engraved look of disabled text.
            measured.OffsetRect(1, 1);
            pDC->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
            pDC->DrawText(title, &measured, DT_WORDBREAK | align);
            measured.OffsetRect(-1, -1);
            pDC->SetTextColor(GetSysColor(COLOR_3DSHADOW));
            pDC->DrawText(title, &measured, DT_WORDBREAK | align);
        } else {
            pDC->SetTextColor((m_bHover || m_bPressed) ? GetSysColor(COLOR_BTNTEXT) : m_crText);
            pDC->DrawText(title, &measured, DT_WORDBREAK | align);
        }
    }
    pDC->SetTextColor(oldText);
    // The pens and brushes selected above are locals, so the old ones go back before those are
    // destroyed.
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
}
