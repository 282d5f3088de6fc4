#include "records/CustomerDetailListView.h"

#include "records/CustomerEditDlg.h"

CCustomerDetailListView::CCustomerDetailListView() = default;

CCustomerDetailListView::~CCustomerDetailListView()
{
    // The tabs are a child of the view's splitter: the windows go while this member
    // still lives, not later in the base class.
    if (m_hWnd)
        DestroyWindow();
}

CWnd* CCustomerDetailListView::CreateDetailPane(CWnd* pParent)
{
    m_wndTabView.m_pConnection = m_pConnection;
    if (!m_wndTabView.Create(
            nullptr, "CustomerTabView", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), pParent, 0))
        return nullptr;
    return &m_wndTabView;
}

void CCustomerDetailListView::OnRecordSelected(int nKeyId)
{
    if (m_wndTabView.GetSafeHwnd())
        m_wndTabView.SetCustomer(nKeyId);
}

void CCustomerDetailListView::OnEditCustomer()
{
    int row = 0;
    const int key = SelectedRowKey("请选择要修改的信息!", &row);
    if (key < 1)
        return;
    CCustomerEditDlg dlg;
    // The card below shows the customer as saved, not as it was before the edit.
    if (EditInDialog(dlg, row, key) && m_wndTabView.m_nCustomerId == key)
        m_wndTabView.GetAbstractPage().SetCustomer(key);
}
