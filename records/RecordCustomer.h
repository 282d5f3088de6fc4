#pragma once
// Opens the customer detail dialog of the customer a record of an order-like table
// (OrderData, PurchaseData) belongs to, with the lists' messages: "资料不存在" when the
// record or its customer is gone, the statement and the error when the query fails.

#include <string>

class CDbConnection;
class CWnd;

void ShowRecordCustomer(CWnd* pOwner, CDbConnection* pConnection, const std::string& table, int nKeyId);
