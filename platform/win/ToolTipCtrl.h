#pragma once
// The tool tip control as the toolkit uses it: made, configured and relayed to, holding
// tools whose text shows over their window. Tools are Qt tool tips of the tool windows.

#include "platform/win/Wnd.h"

class CToolTipCtrl
{
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, std::string_view text);
    void UpdateTipText(std::string_view text, CWnd* pWnd);
    void Activate(BOOL bActivate);
    int SetMaxTipWidth(int iWidth);
    void RelayEvent(MSG*) { }
    BOOL IsCreated() const { return m_bCreated; }

private:
    bool m_bCreated = false;
    bool m_bActive = true;
    int m_nMaxWidth = -1;
};
