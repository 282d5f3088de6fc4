/*
 * Sends a message to a customer and records it as a TraceData row. The customer's fields are
 * copied out first, then CSendSmsDlg does the sending, and only after its IDOK is the insert built
 * and run in a transaction that holds the customer row. The send cannot be taken back, so a
 * failure after it is shown to the user and returns 0 although the message went out.
 */
#include "records/SmsTrace.h"

#include "platform/text/Gbk.h"
#include "platform/win/MessageBox.h"
#include "records/SendSmsDlg.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/ParentRow.h"
#include "shared/db/SqlInsert.h"
#include "shared/db/TextLimits.h"
#include "shared/db/TimeText.h"

namespace smstrace {

int SendToCustomer(
    CWnd* pOwner, CDbConnection* pDb, int nCustomerId, const std::string* mobile, const std::string* contact)
{
    std::string sql = "select * from CustomerData where keyid=" + std::to_string(nCustomerId);
    CDbRecordset rs(pDb);
    if (!rs.Open(sql)) {
        win::ShowMessageBox(pOwner, DbErrorMessage(rs.m_strError, sql), nullptr, 0);
        return 0;
    }
    // A customer that does not exist ends here, before a dialog is shown, so nothing is sent for
    // it.
    if (rs.IsEOF())
        return 0;
    // Turns a null field into an empty string; building a std::string from null is undefined.
    auto field = [&rs](const char* name) {
        const char* value = rs.GetFieldString(name);
        return std::string(value ? value : "");
    };
    const std::string customerName = field("CustomerName");
    const std::string handler = field("Handler");
    const std::string customerContact = field("Contact");
    const std::string customerMobile = field("Mobile");
    // All needed values are copied by now, so the recordset is not kept open while the modal
    // dialog waits for the user.
    rs.Close();

    CSendSmsDlg dlg;
    dlg.m_strMobile = mobile ? *mobile : customerMobile;
    if (dlg.DoModal() != IDOK)
        return 0;

    CSqlInsert insert;
    insert.SetTable("TraceData");
    insert.SetString("Contact", contact ? *contact : customerContact);
    insert.SetString("Handler", handler);
    insert.SetLong("CustomerId", nCustomerId);
    insert.SetString("CustomerName", customerName);
    // The message is sent already: one too long for the title is kept whole in the text,
    // and the title keeps what fits, rather than the record being refused.
    std::string title = "短信:" + dlg.m_strText;
    std::string text;
    const int limit = TextLimit(pDb, "TraceData", "Title");
    // A limit of 0 or less means no cut. Otherwise fits is a length in bytes of title: with a
    // title of 120 bytes and fits at 100, FDText gets the whole message and the title keeps its
    // first 100 bytes. When all fits, FDText stays empty.
    const size_t fits = limit > 0 ? text::CharsPrefix(title, size_t(limit)) : title.size();
    if (fits < title.size()) {
        text = dlg.m_strText;
        title.resize(fits);
    }
    insert.SetString("Title", title);
    insert.SetString("FDTime", timetext::Now());
    insert.SetString("FDText", text);
    const char* built = insert.Build(pDb);
    if (!built) {
        win::ShowMessageBox(pOwner, DbErrorMessage(insert.m_strError, "insert into TraceData"), nullptr, 0);
        return 0;
    }
    std::string statement = built;
    // The message is sent: its trace is kept only while the customer is there.
    CDbTransaction transaction(pDb);
    // HoldParentRow gives 0 for a customer that is gone and a negative value for a failed query; a
    // transaction that did not start is folded into the same -1. The two cases get different
    // messages below.
    int customer = transaction.IsActive() ? HoldParentRow(pDb, "CustomerData", nCustomerId) : -1;
    if (customer == 0) {
        win::ShowMessageBox(pOwner, kParentGone, nullptr, 0);
        return 0;
    }
    // The order of the tests matters: the insert runs only with the customer held, and the commit
    // only after the insert worked. Each return before Commit leaves the row uncommitted.
    if (customer < 0 || !pDb->Execute(statement) || !transaction.Commit()) {
        win::ShowMessageBox(pOwner, DbErrorMessage(pDb->m_strError, statement), nullptr, 0);
        return 0;
    }
    return 1;
}

} // namespace smstrace
