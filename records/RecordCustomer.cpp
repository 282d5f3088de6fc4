/*
 * Looks up the CustomerId of one record by its key and opens the customer detail dialog for it.
 */
#include "records/RecordCustomer.h"

#include "records/CustomerDetailDlg.h"
#include "shared/db/DbRecordset.h"

void ShowRecordCustomer(CWnd* pOwner, CDbConnection* pConnection, const std::string& table, int nKeyId)
{
    std::string sql = "select CustomerId from " + table + " where keyid=" + std::to_string(nKeyId);
    CDbRecordset rs(pConnection);
    if (!rs.Open(sql)) {
        pOwner->MessageBox(sql + "\r\n" + rs.m_strError);
        return;
    }
    if (rs.IsEOF()) {
        pOwner->MessageBox("资料不存在");
        return;
    }
    int customerId = rs.GetFieldLong("CustomerId");
    // Closed before DoModal, so the record set does not stay open for as long as the user keeps
    // the dialog.
    rs.Close();
    CCustomerDetailDlg dlg(pOwner);
    dlg.m_nCustomerId = customerId;
    dlg.m_pConnection = pConnection;
    dlg.DoModal();
}
