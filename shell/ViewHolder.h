#pragma once
// The right-hand pane of the main frame: shows one view window at a time and owns that
// view object. Handing it a new view creates the new window first, then destroys and
// deletes the previous view through its own virtual operations, so a view built by a
// plug-in library is freed by that library's code. A view replaced while one of its own
// handlers runs (a dialog or box of it is open) is hidden at once and freed once that
// handler has returned.

#include "platform/win/Wnd.h"

#include <string_view>
#include <vector>

class CViewHolder : public CWnd
{
public:
    CViewHolder();
    ~CViewHolder() override;

    // 1 when the view is now shown (the holder owns it); 0 when refused (the caller still
    // owns it and deletes it).
    DWORD ShowView(CWnd* pView, std::string_view key);
    // Destroys the shown view's window and deletes the view; always 1.
    int DestroyView();
    CWnd* GetView() const { return m_pView; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(CWnd* pOldWnd) override;

private:
    // Destroys and deletes the view now, or once its running handler has returned.
    void Retire(CWnd* pView);
    // Frees the retired views no handler runs in any more; true when none is left.
    bool FreeRetired();

    COLORREF m_clrBack = 0xE0E0E0;
    CWnd* m_pView = nullptr;
    std::vector<CWnd*> m_retired;
};
