#pragma once
// The contact persons of all customers (command "查询联系人"), newest first: narrowed by the
// criteria dialog, edited and removed, and the contact's customer opened in the customer
// detail dialog. Contacts are added on a customer's contact page, not here.

#include "records/ContactListView.h"

class CContactSearchView : public CContactListView
{
public:
    enum : UINT { ID_SHOW_CUSTOMER = 32816 };

    CContactSearchView();
    ~CContactSearchView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The conditions of the criteria (section "."), in the order they are joined.
    static std::vector<std::string> SearchConditions(CIniDocument& criteria);

protected:
    int CustomerOfRow(int nRow) override;

    void Search();
    void ShowCustomer();
};
