#pragma once
// The record dialog "客户资料": creates or edits one CustomerData row. The caller sets the
// connection and either the KeyId in m_Params (edit) or the category of a new record (and,
// in m_Params, IsReseller / IsProvider = 1 to start with that box ticked), runs
// DoModal, and on IDOK reads the saved values (and the key) back from m_Params to refresh
// its grid row. The dialog writes the record itself; IDOK means the write succeeded.
// Lives on the stack of the handler that shows it.

#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"
#include "shared/views/EditedRecord.h"

#include <string>
#include <string_view>

class CDbConnection;

class CCustomerEditDlg : public CDialog
{
public:
    enum { IDD = 216 };
    CCustomerEditDlg();
    ~CCustomerEditDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A new record added in a list whose condition asks for IsReseller or IsProvider = 1
    // (the sales channel and provider lists) starts with that box ticked, so it stays in
    // the list it was added to; the user may still untick it.
    void StartAsListed(std::string_view listCondition);

    CIniDocument m_Params;
    int m_nClassId = 0;
    std::string m_strClassPath;
    std::string m_strCategory;
    std::string m_strHandler;
    bool m_bProvider = false; // a new record starts with 供应商 ticked
    CDbConnection* m_pConnection = nullptr;

    // The dialog table of resource IDD (registered once, before the first dialog opens).
    static void RegisterTemplate();

protected:
    void OnKillFocusPhone();
    void OnKillFocusMobile();
    void OnLocationLookup();

private:
    // Shows the customer already registered under the number, if any.
    void WarnDuplicate(const char* field, const char* label, UINT nBoxId);
    // Copies the boxes into m_Params and into the statement through set(field, text) and
    // setFlag(field, 0 or 1).
    template <class Builder>
    void CollectFields(Builder& builder);
    // Fills the boxes from the stored record; 1, or 0 after saying why it cannot be read.
    int Load(int nKeyId);
    void Insert();
    int Update();

    CEditedRecord m_record;
};
