#pragma once
// The record dialog "联系人资料": adds or edits one contact person (ContactData). The caller
// sets the connection and either m_nCustomerId (a new contact of that customer) or the
// KeyId in m_Params (an existing contact), runs DoModal, and on IDOK reads the saved
// values (and a new contact's key) from m_Params. IDOK means the write succeeded. Lives on
// the stack of the handler that shows it.

#include "platform/win/ComboBox.h"
#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"
#include "shared/views/EditedRecord.h"

class CDbConnection;

class CContactEditDlg : public CDialog
{
public:
    enum { IDD = 194 };
    CContactEditDlg();
    ~CContactEditDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CComboBox m_cbNetCodeClass;
    CIniDocument m_Params;
    CDbConnection* m_pConnection = nullptr;
    int m_nCustomerId = 0;

    static void RegisterTemplate();

private:
    void LoadCustomer();
    // The texts of the boxes, into m_Params and the statement builder.
    template <class Builder> void CollectFields(Builder& builder);
    // Fills the boxes from the stored contact; 1, or 0 after saying why it cannot be read.
    int LoadContact(int nKeyId);
    void InsertContact();
    int UpdateContact();

    CEditedRecord m_record;
};
