/*
 * Finds the customer of a record with one query and hands its key to the modal detail dialog.
 */
#include "records/CustomerOfRecord.h"

#include "platform/win/Wnd.h"
#include "records/CustomerDetailDlg.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"

// The table name goes into the statement unquoted, so it must be a plain name fixed by the caller.
void ShowCustomerOfRecord(CWnd* pOwner, CDbConnection* pConnection, const std::string& table, int nKeyId, const char* missing)
{
    // A record whose customer was removed has nothing to show either.
    std::string sql = "select CustomerId from " + table + " where keyid=" + std::to_string(nKeyId)
        + " and CustomerId in (select KeyId from CustomerData)";
    CDbRecordset rs(pConnection);
    if (!rs.Open(sql)) {
        pOwner->MessageBox(DbErrorMessage(rs.m_strError, sql));
        return;
    }
    if (rs.IsEOF()) {
        pOwner->MessageBox(missing);
        return;
    }
    int customerId = rs.GetFieldLong("CustomerId");
    // Closed before DoModal, or the recordset would stay open on the shared connection for as long
    // as the dialog is shown.
    rs.Close();
    CCustomerDetailDlg dlg(pOwner);
    dlg.m_nCustomerId = customerId;
    dlg.m_pConnection = pConnection;
    dlg.DoModal();
}
