/*
 * Applies one action to a list of record keys in turn, with each result deciding whether to count
 * the key, ask the user or stop; DeleteByKey can serve as the body of such an action.
 */
#include "shared/views/RowCommands.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Styles.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"

namespace rowcmd {

int ForEachKey(CWnd* pOwner, CDbConnection* pDb, const std::vector<int>& keys,
               const std::function<int(int key)>& action)
{
    int done = 0;
    for (int key : keys) {
        const int result = action(key);
        if (result == 1) {
            ++done;
            continue;
        }
        if (result < 0)
            break;
        std::string error = DbErrorMessage(pDb ? pDb->m_strError : std::string(), "row " + std::to_string(key));
        if (win::ShowMessageBox(pOwner, error + "\r\n\r\n是否继续?", nullptr, MB_YESNO) != IDYES)
            break;
    }
    // With keys 9, 7, 4 where only 7 fails with 0, Yes gives 2 and No gives 1, because 4 is then
    // not tried.
    return done;
}

int DeleteByKey(CDbConnection* pDb, const std::string& table, int key)
{
    if (!pDb)
        return 0;
    return pDb->Execute("delete from " + table + " where KeyId =" + std::to_string(key));
}

} // namespace rowcmd
