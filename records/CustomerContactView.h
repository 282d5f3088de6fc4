#pragma once
// The page "联系人" of the customer tabs: the contact persons of one customer, newest
// first, added, edited and removed here and reached by QQ, instant messaging, mail and
// short message. The tabs write m_pConnection and m_nCustomerId before the window exists
// and call SetCustomer to load.

#include "records/ContactListView.h"

class CCustomerContactView : public CContactListView
{
public:
    CCustomerContactView();
    ~CCustomerContactView() override;

    // Shows the contacts of the customer; a key below 1 shows none. Returns 1.
    int SetCustomer(int nCustomerId);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_nCustomerId = -1;

protected:
    // Nothing is loaded until the tabs name a customer.
    void FirstLoad() override { }
    int CustomerOfRow(int) override { return m_nCustomerId; }

    void AddContact();
};
