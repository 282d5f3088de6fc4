/*
 * Declares a control whose range and position live in its Qt widget.
 */
#pragma once
// The progress bar ("msctls_progress32"): a range (0 to 100 when created), a position
// and a step.

#include "platform/win/Wnd.h"

class CProgressCtrl : public CWnd
{
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // The short form only widens its bounds.
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    int StepIt();

    const char* GetWindowClassName() const override { return "msctls_progress32"; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    bool IsNativeControl() const override { return true; }

private:
    // Kept here, not in the widget, so SetStep works before Create; StepIt adds it to the
    // position.
    int m_nStep = 10;
};
