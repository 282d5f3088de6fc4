/*
 * Moves one row from TrackPlan to TraceData inside a single transaction. The plan is read first,
 * then the insert, the delete and the commit run in that order, and each must report 1 before the
 * next step counts. A return before the commit leaves the transaction uncommitted. Errors go back
 * as text through the reference parameter, and no window is shown here.
 */
#include "records/PlanCompletion.h"

#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/DbTransaction.h"
#include "shared/db/SqlInsert.h"
#include "shared/db/TimeText.h"

namespace trackplan {

int Complete(CDbConnection* pConnection, int nPlanId, std::string& error)
{
    // One transaction: a trace without the plan's removal would let the plan be completed
    // a second time.
    CDbTransaction transaction(pConnection);
    if (!transaction.IsActive()) {
        error = DbErrorMessage(pConnection->m_strError, "begin transaction");
        return -1;
    }
    const std::string select = "select * from TrackPlan where keyid=" + std::to_string(nPlanId);
    CDbRecordset rs(pConnection);
    if (!rs.Open(select)) {
        error = DbErrorMessage(rs.m_strError, select);
        return -1;
    }
    if (rs.IsEOF())
        return 0;
    // Turns a null field value into an empty string, because a std::string cannot be built from a
    // null pointer.
    auto field = [&rs](const char* name) {
        const char* value = rs.GetFieldString(name);
        return std::string(value ? value : "");
    };
    CSqlInsert insert;
    insert.SetTable("TraceData");
    insert.SetString("Handler", field("Handler"));
    insert.SetString("CustomerName", field("CustomerName"));
    insert.SetLong("CustomerId", rs.GetFieldLong("CustomerId"));
    insert.SetString("Contact", field("Contact"));
    insert.SetString("Title", field("Title"));
    insert.SetString("FDText", field("Comment"));
    insert.SetString("FDTime", timetext::Now());
    // The lambda above reads from this record set, so the plan's fields have to be in the insert
    // before the close.
    rs.Close();
    const char* built = insert.Build(pConnection);
    std::string sql = built ? built : "";
    if (sql.empty() || pConnection->Execute(sql) != 1) {
        // An empty statement means the builder failed, so the error text comes from the insert;
        // otherwise it comes from the connection that ran it.
        error = DbErrorMessage(sql.empty() ? insert.m_strError : pConnection->m_strError, sql.empty() ? "insert into TraceData" : sql);
        return -1;
    }
    const std::string remove = "delete from TrackPlan where keyid=" + std::to_string(nPlanId);
    if (pConnection->Execute(remove) != 1) {
        error = DbErrorMessage(pConnection->m_strError, remove);
        return -1;
    }
    if (transaction.Commit() != 1) {
        error = DbErrorMessage(pConnection->m_strError, "commit");
        return -1;
    }
    return 1;
}

} // namespace trackplan
