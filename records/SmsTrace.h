#pragma once
// A short message to a customer's mobile or to one of its contacts, recorded as a
// communication record (TraceData) of the customer once it was sent. Used by the customer
// card, the contact page and the contact search.

#include <string>

class CDbConnection;
class CWnd;

namespace smstrace {

// Reads the customer (a failure is shown; an unknown customer ends silently), opens the
// send-SMS dialog for `mobile` (null: the customer's own mobile) and, after a send, writes
// the trace "短信:" + text with `contact` (null: the customer's contact) and the
// customer's handler. Returns 1 when a trace was written.
int SendToCustomer(
    CWnd* pOwner, CDbConnection* pDb, int nCustomerId, const std::string* mobile, const std::string* contact);

} // namespace smstrace
