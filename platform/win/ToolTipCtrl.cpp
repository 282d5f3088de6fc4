/*
 * Passes tip texts on to Qt's own tool tips on the tool windows, so there is no window behind this
 * control. Create must come first, or AddTool refuses.
 */
#include "platform/win/ToolTipCtrl.h"

#include "platform/text/Gbk.h"

#include <QWidget>

BOOL CToolTipCtrl::Create(CWnd*, DWORD)
{
    m_bCreated = true;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, std::string_view text)
{
    if (!m_bCreated || !pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    pWnd->GetSafeHwnd()->setToolTip(m_bActive ? text::ToQString(text) : QString());
    // Keeps the text even while tips are inactive and the visible tip is empty.
    pWnd->GetSafeHwnd()->setProperty("brindoTip", text::ToQString(text));
    return TRUE;
}

void CToolTipCtrl::UpdateTipText(std::string_view text, CWnd* pWnd) { AddTool(pWnd, text); }

void CToolTipCtrl::Activate(BOOL bActivate) { m_bActive = bActivate != 0; }

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    int old = m_nMaxWidth;
    m_nMaxWidth = iWidth;
    return old;
}
