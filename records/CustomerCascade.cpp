#include "records/CustomerCascade.h"

#include "shared/db/DbConnection.h"
#include "shared/db/RowSnapshot.h"
#include "shared/db/DbTransaction.h"

#include <string>

namespace customerdb {

int DeleteWithRelated(CDbConnection* pDb, int nKeyId)
{
    if (!pDb)
        return 0;
    CDbTransaction trans(pDb);
    if (!trans.IsActive())
        return 0;
    // Held first: a desk adding a record for this customer either finished before (and its
    // record goes with the customer) or finds the customer gone.
    if (pDb->LockRow("CustomerData", RowKey::Number("KeyId", nKeyId)) != 1)
        return 0;
    static const char* const kStatements[] = {
        "delete from ContactData where customerid=", "delete from TrackPlan where customerid=",
        "delete from TraceData where customerid=",   "delete from OrderData where customerid=",
        "delete from StockChance where customerid=", "delete from PurchaseData where customerid=",
        "delete from CustomerData where keyid=",
    };
    const std::string key = std::to_string(nKeyId);
    for (const char* statement : kStatements) {
        if (pDb->Execute(statement + key) != 1)
            return 0;
    }
    return trans.Commit();
}

} // namespace customerdb
