#pragma once
// The scroll-bar control ("ScrollBar", SBS_HORZ or SBS_VERT). The user's actions reach
// the parent as WM_HSCROLL / WM_VSCROLL with the control as lParam; the parent moves the
// thumb with SetScrollPos, as the system leaves it to do.

#include "platform/win/Wnd.h"

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

namespace win {
// The SB_ code of a Qt slider action (QAbstractSlider::SliderAction); false for actions
// the system has no code for. Shared by scroll-bar controls and windows' own bars.
bool ScrollCodeFromSliderAction(int action, UINT& code);
} // namespace win

class CScrollBar : public CWnd
{
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos() const { return m_info.nPos; }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;

    const char* GetWindowClassName() const override { return "ScrollBar"; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    bool IsNativeControl() const override { return true; }

private:
    void Apply();
    SCROLLINFO m_info {};
};
