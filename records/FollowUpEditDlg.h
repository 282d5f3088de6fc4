#pragma once
// The record dialogs of the two follow-up tables, which share one form: a communication
// record (TraceData, "沟通记录") and a planned follow-up (TrackPlan, "沟通计划"). They differ
// in the table and in the columns holding the time and the text.
//
// The caller sets the connection and either m_nCustomerId (a new record of that customer,
// prefilled from CustomerData) or the KeyId in m_Params (an existing record), runs DoModal,
// and on IDOK reads the saved texts (and a new record's key) from m_Params. IDOK means the
// write succeeded. Lives on the stack of the handler that shows it.

#include "platform/win/Dialog.h"
#include "shared/settings/IniDocument.h"
#include "shared/views/EditedRecord.h"

#include <vector>

class CDbConnection;

class CFollowUpEditDlg : public CDialog
{
public:
    ~CFollowUpEditDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CIniDocument m_Params;
    CDbConnection* m_pConnection = nullptr;
    int m_nCustomerId = 0;

    // What sets the two record kinds apart.
    struct Form
    {
        UINT idd;
        const char* caption;
        const char* table;
        const char* timeLabel;
        const char* timeField;
        const char* textField;
    };

protected:
    explicit CFollowUpEditDlg(const Form& form);

private:
    static void RegisterTemplate(const Form& form);
    void LoadCustomer();
    // The boxes and their fields, in load order.
    std::vector<BoxField> Boxes() const;
    template <class Builder> void CollectFields(Builder& builder);
    // Fills the boxes from the stored record; 1, or 0 after saying why it cannot be read.
    int Load(int nKeyId);
    void Insert();
    int Update();

    const Form& m_form;
    CEditedRecord m_record;
};

// A communication record with a customer.
class CTraceEditDlg : public CFollowUpEditDlg
{
public:
    enum { IDD = 220 };
    CTraceEditDlg();
};

// A planned follow-up with a customer.
class CTrackPlanEditDlg : public CFollowUpEditDlg
{
public:
    enum { IDD = 225 };
    CTrackPlanEditDlg();
};
