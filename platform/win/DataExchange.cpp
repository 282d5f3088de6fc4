/*
 * Moves values between a dialog's controls and variables, in the direction m_bSaveAndValidate
 * gives. A missing exchange or dialog makes each function do nothing; a failed binding or number
 * is reported through Fail.
 */
#include "platform/win/DataExchange.h"

#include "platform/win/Messages.h"
#include "platform/win/Wnd.h"

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A control that already has a window is bound, so repeated exchanges skip it.
    if (!pDX || !pDX->m_pDlgWnd || rControl.GetSafeHwnd())
        return;
    if (!rControl.SubclassDlgItem(UINT(nIDC), pDX->m_pDlgWnd))
        pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value)
{
    if (!pDX || !pDX->m_pDlgWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetDlgItemText(nIDC);
    else
        pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    if (!pDX || !pDX->m_pDlgWnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        int v = int(pDX->m_pDlgWnd->GetDlgItemInt(nIDC, &ok, TRUE));
        // On text that is no number, value keeps its old content and the exchange is marked
        // failed.
        if (ok)
            value = v;
        else
            pDX->Fail();
    } else {
        pDX->m_pDlgWnd->SetDlgItemInt(nIDC, UINT(value), TRUE);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    if (!pDX || !pDX->m_pDlgWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = int(pDX->m_pDlgWnd->IsDlgButtonChecked(nIDC));
    else
        pDX->m_pDlgWnd->CheckDlgButton(nIDC, UINT(value));
}
