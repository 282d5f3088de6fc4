/*
 * Stores each page's window pointer in its tab's item parameter and reads it back through PageOf
 * when the selection or the size changes. AddPage and a selection change both end in ShowPage,
 * which hides the page held in m_pCurrentPage before placing and showing the new one.
 */
#include "shared/ui/PageTabCtrl.h"

#include "platform/win/Messages.h"

BOOL CPageTabCtrl::AddPage(int index, const char* text, CWnd* pPage)
{
    InsertItem(TCIF_TEXT | TCIF_PARAM, index, text ? text : "", 0, reinterpret_cast<LPARAM>(pPage));
    // A page added at index 0 is shown at once; the others stay hidden until their tab is
    // selected.
    if (index == 0)
        ShowPage(pPage);
    else if (pPage && pPage->GetSafeHwnd())
        pPage->ShowWindow(SW_HIDE);
    return TRUE;
}

CRect CPageTabCtrl::GetPageRect() const
{
    CRect rc;
    GetClientRect(&rc);
    // A client area of 400 by 300 gives a page from (4, 32) to (392, 292).
    rc.left += 4;
    rc.top += 32;
    rc.right -= 8;
    rc.bottom -= 8;
    return rc;
}

BOOL CPageTabCtrl::ShowPage(CWnd* pPage)
{
    if (!pPage)
        return FALSE;
    if (m_pCurrentPage && m_pCurrentPage != pPage && m_pCurrentPage->GetSafeHwnd())
        m_pCurrentPage->ShowWindow(SW_HIDE);
    m_pCurrentPage = pPage;
    if (pPage->GetSafeHwnd()) {
        const CRect rc = GetPageRect();
        pPage->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER);
        pPage->ShowWindow(SW_SHOW);
        pPage->SetFocus();
    }
    return TRUE;
}

CWnd* CPageTabCtrl::PageOf(int tab) const
{
    TCITEM item{};
    item.mask = TCIF_PARAM;
    // GetCurSel gives -1 when no tab is selected, which ends here as null.
    if (tab < 0 || !GetItem(tab, &item))
        return nullptr;
    return reinterpret_cast<CWnd*>(item.lParam);
}

void CPageTabCtrl::OnSize(UINT nType, int cx, int cy)
{
    CTabCtrl::OnSize(nType, cx, cy);
    const CRect rc = GetPageRect();
    for (int i = 0; i < GetItemCount(); ++i) {
        CWnd* page = PageOf(i);
        if (page && page->GetSafeHwnd())
            page->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER);
    }
}

BOOL CPageTabCtrl::OnReflectNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pNMHDR && pNMHDR->code == TCN_SELCHANGE) {
        if (CWnd* page = PageOf(GetCurSel()))
            ShowPage(page);
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CTabCtrl::OnReflectNotify(pNMHDR, pResult);
}
