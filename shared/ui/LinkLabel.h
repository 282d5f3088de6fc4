#pragma once
// A hyperlink text: draws its window text in the link colour, turns to the hover colour
// and underlines while the pointer is over it, and opens its URL when clicked, reporting
// a failure in a message box. Only http, https and mailto links open.

#include "platform/win/Font.h"
#include "platform/win/Wnd.h"


#include <string>

class CLinkLabel : public CWnd
{
public:
    CLinkLabel();
    ~CLinkLabel() override;

    void SetURL(const char* url) { m_strURL = url ? url : ""; }
    const std::string& GetURL() const { return m_strURL; }
    void SetVisited(BOOL visited);
    BOOL IsVisited() const { return m_bVisited; }
    BOOL IsHovering() const { return m_bHover; }
    // Greater than 32 when the URL opened (an empty URL counts as opened and opens nothing).
    int GotoURL(const char* url, int showCmd);
    void ReportError(int code);
    BOOL DestroyWindow() override;

    // The text of the failure message for a result code.
    static std::string ErrorText(int code);

    COLORREF m_crLink = 15597568;
    COLORREF m_crVisited = 9116245;
    COLORREF m_crHover = 255;
    COLORREF m_crBack = CLR_INVALID; // the button face colour

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

private:
    std::string m_strURL;
    BOOL m_bHover = FALSE;
    BOOL m_bVisited = FALSE;
    CFont m_fontUnderline;
    CFont m_fontNormal;
    HCURSOR m_hCursor = nullptr;
    static constexpr UINT_PTR kTimerId = 100;
};
