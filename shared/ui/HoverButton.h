#pragma once
// A check box drawn with an elliptical indicator that highlights under the pointer; the
// HTML-described form dialog makes its check fields with it.

#include "platform/win/Button.h"


class CHoverButton : public CButton
{
public:
    CHoverButton();
    ~CHoverButton() override;

    void SetCheck(int state, BOOL repaint = TRUE);
    int GetCheck() const { return m_bChecked ? 1 : 0; }
    void SetFaceColor(COLORREF color) { m_crFace = color; }
    void SetTextColor(COLORREF color) { m_crText = color; }
    BOOL IsHovering() const { return m_bHover; }

protected:
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnReflectCommand(UINT nCode) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    void EndHover();

    DWORD m_dwStyle = 0;
    BOOL m_bHover = FALSE;
    BOOL m_bChecked = FALSE;
    BOOL m_bDisabled = FALSE;
    BOOL m_bFocused = FALSE;
    BOOL m_bPressed = FALSE;
    int m_nIndicator = 15;
    COLORREF m_crOn = 65280;
    COLORREF m_crOff = 32512;
    COLORREF m_crFace;
    COLORREF m_crText = 0;
};
