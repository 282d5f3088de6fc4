#pragma once
// A customer page whose records this version does not show yet: an empty page that keeps
// its tab in the customer tabs. It has what the tabs expect of every page: the connection
// and the customer key, written before the window exists, and SetCustomer.

#include "platform/win/Wnd.h"

class CDbConnection;

class CPendingCustomerPage : public CWnd
{
public:
    CPendingCustomerPage() = default;
    ~CPendingCustomerPage() override = default;

    // Keeps the key; there is nothing to load.
    int SetCustomer(int nCustomerId)
    {
        m_nCustomerId = nCustomerId;
        return 1;
    }

    CDbConnection* m_pConnection = nullptr;
    int m_nCustomerId = -1;
};
