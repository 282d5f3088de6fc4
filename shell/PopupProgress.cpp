/*
 * Drives a small progress window from inside the work it reports on. Construction already creates
 * and shows it; BeginModal then disables the owner, and the work alternates between SetPos and
 * PumpMessages. Cancel, Escape and closing the window all meet in OnCancel, which only raises
 * m_bCancelled and hides the window, so the work itself must notice the flag and return. The owner
 * stays disabled until DestroyWindow or the destructor enables it.
 */
#include "shell/PopupProgress.h"

#include "platform/text/Gbk.h"
#include "platform/win/GdiConst.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/ProfileStore.h"
#include "platform/win/SysMetrics.h"
#include "shell/CloseRequest.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kSection = "Settings";
constexpr int kWidth = 390;
constexpr int kMargin = 10;

} // namespace

CPopupProgress::CPopupProgress(CWnd* pParent, const char* title, BOOL bSmooth)
{
    // The result is dropped here: without a window SetRange, SetPos and PumpMessages do nothing,
    // and BeginModal tries the creation again, then without a parent.
    Create(pParent, title, bSmooth);
}

// If the window went without DestroyWindow, m_bModal is still set and the second branch enables
// the owner.
CPopupProgress::~CPopupProgress()
{
    // Every way out of the work gives the disabled window back, a cancel included.
    if (GetSafeHwnd())
        DestroyWindow();
    else if (m_bModal && m_disabledWindow)
        m_pDisabled->EnableWindow(TRUE);
}

BOOL CPopupProgress::Create(CWnd* pParent, const char* title, BOOL bSmooth)
{
    // A null title keeps the text already in m_strTitle.
    if (title)
        m_strTitle = title;
    SetClassBackground(GetSysColor(COLOR_BTNFACE));
    if (!CreateEx(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, nullptr, m_strTitle.c_str(), WS_POPUP | WS_CAPTION,
                  CRect(0, 0, kWidth, 130), pParent, 0))
        return FALSE;
    const CRect none(0, 0, 0, 0);
    if (!m_wndText.Create("", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFT, none, this, kTextId) ||
        !m_wndBar.Create(WS_CHILD | WS_VISIBLE | (bSmooth ? PBS_SMOOTH : 0), none, this, kBarId) ||
        !m_wndCancel.Create(m_strCancel.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, none, this, kCancelId))
        return FALSE;
    Arrange(m_nTextLines, kWidth);
    if (m_bKeepPosition)
        RestorePosition();
    else
        CenterWindow();
    ShowWindow(SW_SHOWNOACTIVATE);
    UpdateWindow();
    return TRUE;
}

// Stacks the text over a row with the bar on the left and the button on the right, then sizes the
// window around them. With nWidth 390 the text runs from 10 to 400 and the client part becomes 410
// wide; the height given at creation is replaced.
void CPopupProgress::Arrange(int nLines, int nWidth)
{
    const QFontMetrics metrics(m_wndText.GetSafeHwnd()->font());
    const int cxEdge = GetSystemMetrics(SM_CXEDGE);
    const int cyEdge = GetSystemMetrics(SM_CYEDGE);
    const CRect text(kMargin, kMargin, kMargin + nWidth, kMargin + metrics.height() * nLines);
    // The label followed by two blanks, plus the button's edges.
    const int buttonWidth =
        m_wndCancel.GetSafeHwnd()->fontMetrics().horizontalAdvance(text::ToQString(m_strCancel + "  ")) + 4 * cxEdge;
    const int buttonHeight = metrics.height() + 3 * cyEdge;
    const CRect button(text.right - buttonWidth, text.bottom + kMargin, text.right, text.bottom + kMargin + buttonHeight);
    const CRect bar(text.left, button.top + cyEdge, button.left - kMargin, button.bottom - cyEdge);
    m_wndText.MoveWindow(&text);
    m_wndBar.MoveWindow(&bar);
    m_wndCancel.MoveWindow(&button);

    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // Before the window is first shown it has no frame yet and its client part no size.
    const bool shown = IsWindowVisible() != FALSE;
    const int frameX = shown ? window.Width() - client.Width() : 0;
    const int frameY = shown ? window.Height() - client.Height() : 0;
    SetWindowPos(nullptr, 0, 0, text.right + kMargin + frameX, button.bottom + kMargin + frameY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPopupProgress::RestorePosition()
{
    const int x = win::CProfileStore::GetProfileInt(kSection, "X", -1);
    const int y = win::CProfileStore::GetProfileInt(kSection, "Y", -1);
    // A missing entry reads as -1 and is centred, as is a corner outside the present screen, for
    // instance one saved on a larger display.
    if (x >= 0 && y >= 0 && x < GetSystemMetrics(SM_CXSCREEN) && y < GetSystemMetrics(SM_CYSCREEN))
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        CenterWindow();
}

void CPopupProgress::SavePosition()
{
    if (!m_bKeepPosition || !GetSafeHwnd())
        return;
    CRect rc;
    GetWindowRect(&rc);
    win::CProfileStore::WriteProfileInt(kSection, "X", rc.left);
    win::CProfileStore::WriteProfileInt(kSection, "Y", rc.top);
}

BOOL CPopupProgress::BeginModal(const char* title, BOOL bSmooth)
{
    if (!GetSafeHwnd() && !Create(nullptr, title, bSmooth))
        return FALSE;
    // Climbs to the topmost ancestor reached through enabled windows. If the parent is already
    // disabled, nothing is recorded here, so a window that someone else disabled is not enabled by
    // this object later.
    CWnd* pLast = nullptr;
    for (CWnd* p = GetParent(); p && p->IsWindowEnabled(); p = p->GetParent())
        pLast = p;
    if (pLast) {
        pLast->EnableWindow(FALSE);
        m_pDisabled = pLast;
        m_disabledWindow = pLast->GetSafeHwnd();
    }
    // Comes after disabling the owner, so the popup ends up enabled whatever that step did to it.
    EnableWindow(TRUE);
    m_bModal = TRUE;
    if (!m_noticeHold)
        m_noticeHold.emplace();
    return TRUE;
}

void CPopupProgress::SetRange(int nLower, int nUpper, int nStep)
{
    if (!GetSafeHwnd())
        return;
    m_wndBar.SetRange32(nLower, nUpper);
    m_wndBar.SetStep(nStep);
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_nStep = nStep;
}

int CPopupProgress::PercentOf(int nPos, int nLower, int nUpper)
{
    if (nUpper <= nLower)
        return 0;
    // Adding 0.5 before the floor rounds to the nearest: in a range of 0 to 3, position 2 gives
    // 66.67, then 67.17, so 67. Working in double keeps the subtractions from overflowing an int,
    // and the clamp covers positions outside the range.
    const double percent = (double(nPos) - nLower) * 100.0 / (double(nUpper) - nLower) + 0.5;
    return int(std::clamp(std::floor(percent), 0.0, 100.0));
}

std::string CPopupProgress::CaptionFor(const std::string& title, int percent)
{
    // Room for any int: the longest needs 11 characters, plus 4 around it and the ending null,
    // which makes 16.
    char buf[16];
    std::snprintf(buf, sizeof buf, " [%d%%]", percent);
    return title + buf;
}

int CPopupProgress::SetPos(int nPos)
{
    if (!GetSafeHwnd())
        return m_nPos;
    // A hidden window comes back with the next step, but not after a cancel, when the work may
    // still report a last position.
    if (!IsWindowVisible() && !m_bCancelled)
        ShowWindow(SW_SHOWNOACTIVATE);
    m_nPos = nPos;
    const int percent = PercentOf(nPos, m_nLower, m_nUpper);
    // The caption changes only with the whole percentage. In a range of 0 to 1000 it keeps the
    // plain title up to position 4 and first shows 1% at position 5.
    if (percent != m_nPercent) {
        m_nPercent = percent;
        SetWindowText(CaptionFor(m_strTitle, percent));
    }
    return m_wndBar.SetPos(nPos);
}

void CPopupProgress::PumpMessages(BOOL bCancelOnEscape)
{
    if (!GetSafeHwnd())
        return;
    if (m_bModal && GetFocus() != this && !IsChild(GetFocus()))
        m_wndCancel.SetFocus();
    if (m_bCancelled)
        return;
    // The Cancel button and Escape reach OnCancel through the window's own handlers while
    // the queue runs; this object may not outlive what the queue does to its parents, so
    // nothing of it is touched unless it is still alive.
    const std::weak_ptr<bool> alive = AliveToken();
    m_bEscapeCancels = bCancelOnEscape;
    const bool running = win::PumpMessages();
    if (alive.expired())
        return;
    m_bEscapeCancels = FALSE;
    // A program that is closing or ending its loop stops the work; the close is carried
    // out once the work has returned.
    if (!running || closereq::IsCloseRequested() || !GetSafeHwnd())
        m_bCancelled = TRUE;
}

BOOL CPopupProgress::PreTranslateMessage(MSG* pMsg)
{
    // Escape has the same value as a key code and as a character, so one comparison serves both
    // messages. Returning TRUE consumes the key.
    if (m_bEscapeCancels && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) &&
        pMsg->wParam == VK_ESCAPE) {
        OnCancel();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CPopupProgress::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kCancelId) {
        OnCancel();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CPopupProgress::OnClose()
{
    // Closing the window is Cancel; the object goes with its caller.
    if (!m_bCancelled)
        OnCancel();
}

void CPopupProgress::OnCancel()
{
    SavePosition();
    m_bCancelled = TRUE;
    ShowWindow(SW_HIDE);
    // m_pDisabled is a plain pointer; the guarded m_disabledWindow beside it becomes null when
    // that widget is deleted, so it is tested before each use.
    if (m_disabledWindow)
        m_pDisabled->SetForegroundWindow();
}

BOOL CPopupProgress::DestroyWindow()
{
    // Must come first, while the window still has a position to read.
    SavePosition();
    if (m_bModal) {
        // Cleared before the owner is enabled, so a second call, such as the destructor's, does
        // not enable it again.
        m_bModal = FALSE;
        if (m_disabledWindow)
            m_pDisabled->EnableWindow(TRUE);
    }
    m_noticeHold.reset();
    return GetSafeHwnd() ? CWnd::DestroyWindow() : FALSE;
}
