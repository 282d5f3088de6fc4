#pragma once
// The static control ("Static"): text (wrapped at words, '&' as a mnemonic unless
// SS_NOPREFIX) or a bitmap (SS_BITMAP); with SS_NOTIFY it reports clicks (STN_CLICKED).

#include "platform/win/Bitmap.h"
#include "platform/win/Wnd.h"

class CStatic : public CWnd
{
public:
    CStatic() = default;
    ~CStatic() override = default;

    virtual BOOL Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID = IDC_STATIC);
    using CWnd::Create;
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const { return m_hBitmap; }
    const char* GetWindowClassName() const override { return "Static"; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parent) override;
    void ApplyText(const std::string& text) override;
    void ApplyStyle(DWORD dwOldStyle, DWORD dwNewStyle) override;
    bool IsNativeControl() const override { return true; }

private:
    HBITMAP m_hBitmap = nullptr;
};
