#pragma once
// Opens the customer a record belongs to (its CustomerId) in the modal detail dialog, for
// the lists of records over all customers. A record or customer no longer there shows
// missing; a failed query shows the statement and the error.

#include <string>

class CWnd;
class CDbConnection;

void ShowCustomerOfRecord(CWnd* pOwner, CDbConnection* pConnection, const std::string& table, int nKeyId,
    const char* missing = "资料不存在");
