/*
 * Shows one customer's tabs in a sizable modal window. The key and connection that the caller sets
 * before DoModal reach the tab view in OnInitDialog, and from then on OnSize keeps that view as
 * large as the client area.
 */
#include "records/CustomerDetailDlg.h"

#include "platform/win/DialogTemplate.h"
#include "platform/win/Messages.h"

void CCustomerDetailDlg::RegisterTemplate()
{
    win::DialogTemplate t;
    // With a sizing frame: the window layer keeps a dialog without one at its first size,
    // and maximizing must enlarge the tabs.
    t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
        | WS_MAXIMIZEBOX | WS_THICKFRAME;
    t.cx = 500;
    t.cy = 321;
    t.caption = "客户资料";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    CDialog::RegisterTemplate(nullptr, IDD, t);
}

CCustomerDetailDlg::CCustomerDetailDlg(CWnd* pParent)
    : CDialog(IDD, pParent)
{
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CCustomerDetailDlg::~CCustomerDetailDlg()
{
    // The tab view is a member and is destroyed before the base destructor runs, so its window has
    // to go here, while the member still lives.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCustomerDetailDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_wndTabView.m_pConnection = m_pConnection;
    CRect rc;
    GetClientRect(&rc);
    m_wndTabView.Create(nullptr, "CCustomerTabView", WS_CHILD | WS_VISIBLE, rc, this, 0);
    m_wndTabView.SetCustomer(m_nCustomerId);
    return TRUE;
}

void CCustomerDetailDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before OnInitDialog has created the tabs.
    if (m_wndTabView.GetSafeHwnd())
        m_wndTabView.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}
