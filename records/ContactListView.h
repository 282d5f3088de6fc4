#pragma once
// The common body of the two contact lists (a customer's contact page and the contact
// search): a grid of ContactData built on the record list skeleton, with editing through
// the contact record dialog, removal that keeps the other rows without a reload, the
// total of the popup menu, and the links, mail and short message to the selected contact.

#include "shared/views/RecordListView.h"

class CContactListView : public CRecordListView
{
public:
    enum : UINT {
        ID_QQ_CHAT = 32809,
        ID_SEND_SMS = 32810,
        ID_SEND_MAIL = 32811,
        ID_ONLINE_CHAT = 32812,
    };

    CContactListView();
    ~CContactListView() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // The customer a short message to the row's contact is recorded for.
    virtual int CustomerOfRow(int nRow) = 0;
    // Loads page 0; a failure is shown and leaves no rows of an earlier load. 1 on success.
    int Reload();

    void EditContact();
    void SendSms();
    // The text of a field in the first selected row; false without a selection.
    bool SelectedField(const char* field, std::string& value, int* pRow = nullptr);
};
