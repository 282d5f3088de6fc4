/*
 * Turns the user's pick into a connection string: the installed hook edits a copy of the initial
 * choice, and the caller's string is written only once that copy names a source.
 */
#include "platform/db/DataLink.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionStringText.h"

namespace db {

namespace {
ChooseDataSourceHook g_chooseHook = nullptr;
}

// A null hook uninstalls the chooser, and every prompt then returns false.
void SetChooseDataSourceHook(ChooseDataSourceHook hook) { g_chooseHook = hook; }
ChooseDataSourceHook GetChooseDataSourceHook() { return g_chooseHook; }

bool PromptDataSource(std::string& connectionString)
{
    return PromptDataSource(DataSourceChoice(), connectionString);
}

DataSourceChoice ServerChoice(const ConnectionTarget& target)
{
    DataSourceChoice choice;
    choice.server = true;
    choice.host = target.host;
    choice.port = target.port;
    choice.database = target.database;
    choice.user = target.user;
    choice.sslMode = target.sslMode;
    choice.sslRootCert = target.sslRootCert;
    return choice;
}

bool PromptDataSource(const DataSourceChoice& initial, std::string& connectionString)
{
    DataSourceChoice choice = initial;
    if (!g_chooseHook || !g_chooseHook(choice))
        return false;
    // The flag alone decides: a path still held beside a server's fields is ignored.
    if (choice.server) {
        // An empty user or password passes here; only a missing host or database counts as nothing
        // named.
        if (choice.host.empty() || choice.database.empty())
            return false;
        connectionString = ConnectionStringForServer(choice);
        return true;
    }
    if (choice.path.empty())
        return false;
    connectionString = ConnectionStringForFile(choice.path);
    return true;
}

} // namespace db
