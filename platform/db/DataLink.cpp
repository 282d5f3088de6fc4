#include "platform/db/DataLink.h"

#include "platform/db/Connection.h"

namespace db {

namespace {
ChooseDatabaseFileHook g_chooseHook = nullptr;
}

void SetChooseDatabaseFileHook(ChooseDatabaseFileHook hook) { g_chooseHook = hook; }
ChooseDatabaseFileHook GetChooseDatabaseFileHook() { return g_chooseHook; }

bool PromptDatabaseFile(std::string& connectionString)
{
    std::string path;
    if (!g_chooseHook || !g_chooseHook(path) || path.empty())
        return false;
    connectionString = ConnectionStringForFile(path);
    return true;
}

} // namespace db
