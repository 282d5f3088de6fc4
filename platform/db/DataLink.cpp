#include "platform/db/DataLink.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionStringText.h"

namespace db {

namespace {
ChooseDataSourceHook g_chooseHook = nullptr;
}

void SetChooseDataSourceHook(ChooseDataSourceHook hook) { g_chooseHook = hook; }
ChooseDataSourceHook GetChooseDataSourceHook() { return g_chooseHook; }

bool PromptDataSource(std::string& connectionString)
{
    DataSourceChoice choice;
    if (!g_chooseHook || !g_chooseHook(choice))
        return false;
    if (choice.server) {
        if (choice.host.empty() || choice.database.empty())
            return false;
        connectionString =
            ConnectionStringForServer(choice.host, choice.port, choice.database, choice.user, choice.password);
        return true;
    }
    if (choice.path.empty())
        return false;
    connectionString = ConnectionStringForFile(choice.path);
    return true;
}

} // namespace db
