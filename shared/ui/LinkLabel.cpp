/*
 * Shows a text as a link that changes font and colour under the pointer and opens its URL on a
 * click. The first mouse move sets the hover state and starts a timer; the timer watches for the
 * pointer leaving, then clears the state and stops itself. Painting only reads that state. A click
 * turns the opener's numeric result into either the visited mark or an error box.
 */
#include "shared/ui/LinkLabel.h"

#include "platform/win/Cursor.h"
#include "platform/win/Dc.h"
#include "platform/win/GdiConst.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Shell.h"
#include "platform/win/SysMetrics.h"

CLinkLabel::CLinkLabel()
{
    m_fontNormal.CreatePointFont(100, "宋体");
    LOGFONT lf;
    m_fontNormal.GetLogFont(&lf);
    // The hover font copies the normal one and changes only the underline, so face and height stay
    // the same under the pointer.
    lf.lfUnderline = TRUE;
    m_fontUnderline.CreateFontIndirect(&lf);
    m_hCursor = ::LoadCursor(nullptr, IDC_HAND);
}

CLinkLabel::~CLinkLabel() = default;

BOOL CLinkLabel::DestroyWindow()
{
    // The timer belongs to the window handle, so it is stopped while the handle still exists.
    if (GetSafeHwnd())
        KillTimer(kTimerId);
    return CWnd::DestroyWindow();
}

void CLinkLabel::SetVisited(BOOL visited)
{
    m_bVisited = visited;
    if (GetSafeHwnd())
        Invalidate();
}

std::string CLinkLabel::ErrorText(int code)
{
    // Only results of 32 and below reach this from a click; an unlisted one such as 7 is shown by
    // its number.
    switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "Unknown Error (" + std::to_string(code) + ") occurred.";
    }
}

int CLinkLabel::GotoURL(const char* url, int /*showCmd*/)
{
    // 36 lies above the limit of 32 that OnLButtonUp tests, so a link without a URL raises no
    // error box.
    if (!url || !*url)
        return 36;
    // Only http, https and mailto links open, through the layer's opener; no command line is
    // ever built from the URL.
    return static_cast<int>(ShellExecuteOpenUrl(url));
}

void CLinkLabel::ReportError(int code)
{
    AfxMessageBox("Unable to open hyperlink:\n\n" + ErrorText(code), MB_ICONEXCLAMATION);
}

void CLinkLabel::OnPaint()
{
    CPaintDC dc(this);
    std::string text;
    GetWindowText(text);
    CFont* old = dc.SelectObject(m_bHover ? &m_fontUnderline : &m_fontNormal);
    dc.SetTextColor(m_bHover ? m_crHover : m_crLink);
    // TextOut fills behind the characters with this colour, so it has to match the one
    // OnEraseBkgnd uses. CLR_INVALID stands for no colour of its own.
    dc.SetBkColor(m_crBack == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : m_crBack);
    dc.TextOut(0, 0, text);
    dc.SelectObject(old);
}

BOOL CLinkLabel::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_crBack == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : m_crBack);
    return TRUE;
}

void CLinkLabel::OnMouseMove(UINT nFlags, CPoint point)
{
    // Later moves inside the label skip this, so they neither repaint it nor restart the timer.
    if (!m_bHover) {
        m_bHover = TRUE;
        Invalidate();
        SetTimer(kTimerId, 100, nullptr);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CLinkLabel::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // No mouse moves arrive once the pointer has left, hence the polling. The position is in
    // screen coordinates and may be negative on a monitor left of or above the primary one, so the
    // signed macros are needed.
    const DWORD pos = ::GetMessagePos();
    CPoint pt(GET_X_LPARAM(static_cast<LPARAM>(pos)), GET_Y_LPARAM(static_cast<LPARAM>(pos)));
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    if (!rc.PtInRect(pt)) {
        m_bHover = FALSE;
        KillTimer(kTimerId);
        rc.bottom += 10;
        InvalidateRect(&rc);
    }
}

void CLinkLabel::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The timer is left running; it ends itself once it finds the pointer outside.
    m_bHover = FALSE;
    const int result = GotoURL(m_strURL.c_str(), SW_SHOW);
    // Results follow the ShellExecute convention, where values above 32 mean success.
    if (result > 32) {
        SetVisited(TRUE);
    } else {
        ::MessageBeep(MB_ICONEXCLAMATION);
        ReportError(result);
    }
    CWnd::OnLButtonUp(nFlags, point);
}

BOOL CLinkLabel::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        // TRUE ends the cursor handling, so the window class cursor does not replace the hand.
        return TRUE;
    }
    return FALSE;
}
