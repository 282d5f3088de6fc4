#pragma once
// Removing a customer removes everything recorded about it, so no contact, plan, trace,
// order, chance or purchase is left pointing at a customer that no longer exists.

class CDbConnection;

namespace customerdb {

// Deletes the customer's contacts, track plans, traces, orders, stock chances and
// purchases, then the customer, in one transaction. 1 when all are gone; 0 when nothing
// changed (the failure's text in pDb->m_strError).
int DeleteWithRelated(CDbConnection* pDb, int nKeyId);

} // namespace customerdb
