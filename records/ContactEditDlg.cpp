/*
 * Shows one contact in a dialog and writes it back as an insert or an update. The key in m_Params
 * decides: 0 means a new contact of m_nCustomerId, anything else an existing one that is loaded
 * first. CollectFields feeds both kinds of statement from the same boxes. The dialog closes with
 * IDOK only after a successful write; otherwise it stays open with the user's input.
 */
#include "records/ContactEditDlg.h"

#include "platform/win/DataExchange.h"
#include "records/ContactFields.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/ParentRow.h"
#include "shared/db/RecordInsert.h"
#include "shared/db/SqlUpdate.h"
#include "shared/views/EditedRecord.h"

namespace {

enum : UINT {
    IDC_CUSTOMERNAME = 1002,
    IDC_KEYID = 1005,
    IDC_NETCODECLASS = 1009,
};

} // namespace

void CContactEditDlg::RegisterTemplate()
{
    CDialog::RegisterTemplate(nullptr, IDD, ContactDialogTemplate("联系人资料", &ContactField::editTop));
}

CContactEditDlg::CContactEditDlg()
    : CDialog(IDD, nullptr)
    , m_record("ContactData", FieldNames(ContactFields()))
{
    m_record.NameFields(ContactFields());
    // The static's initializer runs once, with the first dialog constructed, so the template is
    // registered before any DoModal and not again for later dialogs.
    static const bool registered = (RegisterTemplate(), true);
    (void)registered;
}

CContactEditDlg::~CContactEditDlg() = default;

void CContactEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NETCODECLASS, m_cbNetCodeClass);
}

BOOL CContactEditDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_cbNetCodeClass to its control; adding
    // strings has to wait for that.
    CDialog::OnInitDialog();
    for (const char* kind : { "淘宝旺旺", "MSN", "贸易通" })
        m_cbNetCodeClass.AddString(kind);

    int key = EditedRecordKey(m_Params);
    if (key == 0) {
        LoadCustomer();
        return TRUE;
    }
    // A contact that cannot be read is not offered with empty boxes: OK would overwrite
    // the stored contact with blanks.
    if (!LoadContact(key))
        EndDialog(IDCANCEL);
    return TRUE;
}

// Used for the first display and also passed to Save in OnOK as the way to reload the stored
// contact into the boxes.
int CContactEditDlg::LoadContact(int nKeyId)
{
    CDbRecordset rs(m_pConnection);
    if (!m_record.Open(this, m_pConnection, rs, nKeyId))
        return 0;
    SetDlgItemText(IDC_KEYID, std::to_string(nKeyId));
    ShowFields(*this, rs, ContactFields());
    return 1;
}

void CContactEditDlg::LoadCustomer()
{
    CDbRecordset rs;
    const BoxField boxes[] = { { IDC_CUSTOMERNAME, "CustomerName" } };
    // Only the customer name is prefilled; when the row cannot be opened the box stays as it is.
    if (OpenRowByKey(this, m_pConnection, rs, "CustomerData", m_nCustomerId) == 1)
        ShowFields(*this, rs, boxes);
}

// Builder is RecordsetFields for an insert and CSqlUpdate for an update. m_Params is filled before
// the statement has run, so its values count as saved only once the dialog ends with IDOK.
template <class Builder> void CContactEditDlg::CollectFields(Builder& builder)
{
    for (const ContactField& box : ContactFields()) {
        std::string value = GetDlgItemText(box.id);
        builder.SetString(box.field, value);
        m_Params.SetString(".", box.field, value);
    }
}

void CContactEditDlg::OnOK()
{
    int key = EditedRecordKey(m_Params);
    if (key == 0)
        InsertContact();
    else if (m_record.Save(
                 this, m_pConnection, [this] { return UpdateContact(); }, [this, key] { LoadContact(key); }))
        EndDialog(IDOK);
}

void CContactEditDlg::InsertContact()
{
    CDbRecordset rs(m_pConnection);
    std::string newKey = InsertChildRecord(m_pConnection, rs, "ContactData", "CustomerData", m_nCustomerId, [this](RecordsetFields& fields) {
        fields.SetLong("CustomerId", m_nCustomerId);
        CollectFields(fields);
    });
    if (newKey.empty()) {
        // A missing customer has its own ready text and is shown as it stands; other errors are
        // worded by m_record for the failed insert.
        MessageBox(rs.m_strError == kParentGone ? rs.m_strError : m_record.Failure(rs.m_strError, "insert into ContactData"));
        return;
    }
    // The key is stored only after success. After a failed insert it stays unset, so pressing OK
    // again tries another insert instead of an update.
    m_Params.SetString(".", "KeyId", newKey);
    EndDialog(IDOK);
}

int CContactEditDlg::UpdateContact()
{
    CSqlUpdate update;
    CollectFields(update);
    return m_record.Update(this, m_pConnection, update);
}
