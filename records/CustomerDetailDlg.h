#pragma once
// The modal dialog "客户资料": one customer's detail tabs. The caller writes the customer key
// and the connection and runs DoModal; the result means nothing, since the pages edit the
// database themselves. Lives on the stack of the handler that shows it.

#include "platform/win/Dialog.h"
#include "records/CustomerTabView.h"

class CDbConnection;

class CCustomerDetailDlg : public CDialog
{
public:
    enum { IDD = 221 };
    explicit CCustomerDetailDlg(CWnd* pParent = nullptr);
    ~CCustomerDetailDlg() override;

    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;

    CCustomerTabView& GetTabView() { return m_wndTabView; }

    int m_nCustomerId = 0;
    CDbConnection* m_pConnection = nullptr;

    static void RegisterTemplate();

private:
    CCustomerTabView m_wndTabView;
};
