#pragma once
// The button control ("Button"): push, default push, check box, radio, group box and
// owner-drawn. A click sends BN_CLICKED to the parent. An owner-drawn button paints
// through DrawItem, offered first to the button itself (reflected WM_DRAWITEM) and then to
// the parent's OnDrawItem.

#include "platform/win/Wnd.h"

class CButton : public CWnd
{
public:
    CButton() = default;
    ~CButton() override = default;

    virtual BOOL Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const { return UINT(m_dwStyle & 0xFFFF); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    // Owner-drawn buttons override this; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    const char* GetWindowClassName() const override { return "Button"; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnPaint() override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    void ApplyText(const std::string& text) override;
    void ApplyStyle(DWORD dwOldStyle, DWORD dwNewStyle) override;
    bool IsNativeControl() const override { return true; }

private:
    bool m_bHighlight = false;
};
