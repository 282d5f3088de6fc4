#pragma once
// The multi-row commands of the list views (delete, move to a category): one statement
// group per selected record, walked bottom-up as the grid gives them. A failure asks
// whether to go on; rows handled before a "No" stay changed.

#include <functional>
#include <string>
#include <vector>

class CDbConnection;
class CWnd;

namespace rowcmd {

// Runs action(key) for each key in order; action returns 1 on success and leaves the
// failure's text in pDb->m_strError. A failure shows that text and "\r\n\r\n是否继续?"
// (Yes/No, owner pOwner); No stops. An action returning -1 stops at once, having said why
// itself. Returns the number of keys handled successfully.
int ForEachKey(CWnd* pOwner, CDbConnection* pDb, const std::vector<int>& keys,
               const std::function<int(int key)>& action);

// "delete from <table> where KeyId =<key>" on the connection.
int DeleteByKey(CDbConnection* pDb, const std::string& table, int key);

} // namespace rowcmd
