#pragma once
// A record that names its parent row (the customer of an order, the category of a
// customer) is written only while that parent is there: inside the writing transaction the
// parent's row is held, so another desk's removal of it waits until this transaction ends,
// and then looked for. A removal holds the row first in the same way, so whichever desk
// comes second sees what the first one did.

#include <string_view>

class CDbConnection;

// What a dialog says when the parent went while it was open.
inline constexpr const char* kParentGone = "指定的数据不存在!";

// Inside a transaction: 1 when the row of the table with the key is there (held until the
// transaction ends), 0 when it is gone, -1 when the query failed (pDb->m_strError says why).
int HoldParentRow(CDbConnection* pDb, std::string_view table, int keyId);
