/*
 * Locks a parent row and then queries for it, turning the row count into 1, 0 or -1.
 */
#include "shared/db/ParentRow.h"

#include "shared/db/DbConnection.h"
#include "shared/db/RowSnapshot.h"
#include "shared/db/DbFunctions.h"

#include <string>

int HoldParentRow(CDbConnection* pDb, std::string_view table, int keyId)
{
    if (!pDb)
        return -1;
    const std::string name(table);
    // Looking before locking would let another desk delete the row between the two steps.
    if (pDb->LockRow(name, RowKey::Number("KeyId", keyId)) != 1)
        return -1;
    std::string found;
    int rows = QueryFirstColumn(pDb, "select KeyId from " + name + " where KeyId=" + std::to_string(keyId), found);
    return rows < 0 ? -1 : rows > 0 ? 1 : 0;
}
