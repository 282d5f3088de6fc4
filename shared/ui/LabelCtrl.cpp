/*
 * Paints a static text from the control's own fields. The setters only store colours, face, height
 * and style bits, and the paint handler builds a font from them at each paint. No setter
 * invalidates the window, so a change to a visible label shows at its next repaint.
 */
#include "shared/ui/LabelCtrl.h"

#include "platform/win/Dc.h"
#include "platform/win/Font.h"
#include "platform/win/GdiConst.h"
#include "platform/win/Styles.h"
#include "platform/win/SysMetrics.h"

CLabelCtrl::CLabelCtrl() : m_strFaceName("宋体") { }

CLabelCtrl::~CLabelCtrl() = default;

void CLabelCtrl::SetStyle(BYTE style)
{
    if (style & 1)
        m_bBold = TRUE;
    if (style & 2)
        m_bItalic = TRUE;
    if (style & 4)
        m_bUnderline = TRUE;
    if (style & 8)
        m_bStrikeOut = TRUE;
    if (style & 16)
        m_bAntialiased = TRUE;
    // The order of the tests settles mixed bits: 160 (128 + 32) is centred because 32 is looked at
    // first, 128 alone is right, and 64 falls through to left.
    m_bCenter = (style & 32) != 0;
    m_bRight = !m_bCenter && style >= 128;
    m_bLeft = !m_bCenter && !m_bRight;
}

void CLabelCtrl::SetBackColor(COLORREF color)
{
    m_crBack = color;
    m_bHasBackColor = TRUE;
}

void CLabelCtrl::SetTextColor(COLORREF color)
{
    m_crText = color;
}

void CLabelCtrl::SetFont(const char* faceName, int height, COLORREF textColor, BYTE style)
{
    m_strFaceName = faceName ? faceName : "";
    m_nHeight = height;
    m_crText = textColor;
    SetStyle(style);
}

void CLabelCtrl::PreSubclassWindow()
{
    // Without SS_NOTIFY a static control sends its parent no click notifications.
    ModifyStyle(0, SS_NOTIFY);
    CStatic::PreSubclassWindow();
}

void CLabelCtrl::OnPaint()
{
    CPaintDC dc(this);
    std::string text;
    GetWindowText(text);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, m_bHasBackColor ? m_crBack : GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(m_crText);
    dc.SetBkMode(TRANSPARENT);
    CFont font;
    if (font.CreateFont(m_nHeight, 0, 0, 0, m_bBold ? 900 : 400, m_bItalic, m_bUnderline, m_bStrikeOut,
                        DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS,
                        m_bAntialiased ? ANTIALIASED_QUALITY : DEFAULT_QUALITY, 0, m_strFaceName)) {
        // The old font goes back before the block ends, because the local font is destroyed before
        // the device context.
        CFont* old = dc.SelectObject(&font);
        UINT align = m_bCenter ? DT_CENTER : (m_bRight ? DT_RIGHT : DT_LEFT);
        // DT_VCENTER works only together with DT_SINGLELINE, so a vertically centred label does
        // not wrap.
        dc.DrawText(text, &rc, DT_NOPREFIX | align | (m_bVCenter ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK));
        dc.SelectObject(old);
    }
}
