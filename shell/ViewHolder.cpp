#include "shell/ViewHolder.h"

#include "platform/text/Gbk.h"
#include "platform/win/Cursor.h"
#include "platform/win/Dc.h"
#include "platform/win/MessageLoop.h"

#include <QWidget>

CViewHolder::CViewHolder() = default;

CViewHolder::~CViewHolder()
{
    // A holder deleted without its window going first must still free its view.
    DestroyView();
    FreeRetired();
}

BOOL CViewHolder::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.style &= ~LONG(WS_BORDER);
    SetClassCursor(LoadCursor(nullptr, IDC_ARROW));
    SetClassBackground(CLR_INVALID);
    return TRUE;
}

DWORD CViewHolder::ShowView(CWnd* pView, std::string_view key)
{
    if (!pView)
        return 0;
    // The very view already shown: nothing to create and nothing to destroy.
    if (pView == m_pView)
        return 1;
    if (m_pView && m_pView->GetSafeHwnd()) {
        const std::string text = m_pView->GetWindowText();
        if (text::EqualsNoCase(text, key))
            return 0;
    }
    CRect rect;
    GetClientRect(&rect);
    if (!pView->GetSafeHwnd()) {
        if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, UINT(-1), nullptr))
            return 0;
    }
    DestroyView();
    m_pView = pView;
    m_pView->Invalidate(TRUE);
    return 1;
}

int CViewHolder::DestroyView()
{
    if (m_pView) {
        CWnd* pView = m_pView;
        m_pView = nullptr; // cleared first: a view's destruction must never reach here twice
        Retire(pView);
    }
    return 1;
}

void CViewHolder::Retire(CWnd* pView)
{
    m_retired.push_back(pView);
    if (FreeRetired())
        return;
    pView->ShowWindow(SW_HIDE);
    std::weak_ptr<bool> alive = AliveToken();
    win::RetryAfterNestedLoops([this, alive] { return alive.expired() || FreeRetired(); });
}

bool CViewHolder::FreeRetired()
{
    std::vector<CWnd*> busy;
    std::vector<CWnd*> retired;
    retired.swap(m_retired);
    for (CWnd* pView : retired) {
        if (pView->IsHandlingMessage()) {
            busy.push_back(pView);
            continue;
        }
        if (pView->GetSafeHwnd())
            pView->DestroyWindow();
        delete pView;
    }
    // A view still busy when the holder itself goes is left to the process's end rather
    // than freed under its running handler.
    m_retired.insert(m_retired.end(), busy.begin(), busy.end());
    return m_retired.empty();
}

void CViewHolder::OnDestroy()
{
    DestroyView();
    CWnd::OnDestroy();
}

BOOL CViewHolder::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CViewHolder::OnPaint()
{
    CPaintDC dc(this);
    if (!m_pView || !m_pView->GetSafeHwnd()) {
        CRect rect;
        GetClientRect(&rect);
        const COLORREF old = dc.GetBkColor();
        dc.FillSolidRect(&rect, m_clrBack);
        dc.SetBkColor(old);
    }
}

void CViewHolder::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (m_pView && m_pView->GetSafeHwnd())
        m_pView->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
}

void CViewHolder::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pView && m_pView->GetSafeHwnd())
        m_pView->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}
