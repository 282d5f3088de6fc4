#pragma once
// Choosing a data source: the user picks a database file or a database server and gets a
// connection string for it. The window layer answers the choice (a dialog) through a
// hook, so the engine layer opens no window and tests answer without one.

#include <string>

namespace db {

// What the user chose: a file (system form, GBK) or, with server set, a server's fields as
// typed (GBK). The port may be empty (the server's default).
struct DataSourceChoice
{
    bool server = false;
    std::string path;
    std::string host;
    std::string port;
    std::string database;
    std::string user;
    std::string password;
};

// Fills the choice; false when cancelled.
using ChooseDataSourceHook = bool (*)(DataSourceChoice& choice);

void SetChooseDataSourceHook(ChooseDataSourceHook hook);
ChooseDataSourceHook GetChooseDataSourceHook();

// True with the connection string when a file or a server was chosen; false when
// cancelled, when nothing was named, or when no chooser is installed.
bool PromptDataSource(std::string& connectionString);

} // namespace db
