#pragma once
// A tab control whose tabs each carry one page window and which shows the page of the
// selected tab in its client area. Pages are children of the control, not owned by it.

#include "platform/win/TabCtrl.h"

class CPageTabCtrl : public CTabCtrl
{
public:
    CPageTabCtrl() = default;
    ~CPageTabCtrl() override = default;

    BOOL AddPage(int index, const char* text, CWnd* pPage);
    BOOL ShowPage(CWnd* pPage);
    CWnd* GetCurrentPage() const { return m_pCurrentPage; }
    CRect GetPageRect() const;

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnReflectNotify(NMHDR* pNMHDR, LRESULT* pResult) override;

private:
    CWnd* PageOf(int tab) const;

    CWnd* m_pCurrentPage = nullptr;
};
