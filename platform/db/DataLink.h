#pragma once
// Choosing a data source: the user picks a database file or a database server and gets a
// connection string for it. The window layer answers the choice (a dialog) through a
// hook, so the engine layer opens no window and tests answer without one.

#include <string>

namespace db {

struct ConnectionTarget;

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
    std::string sslMode; // empty: the default for the host (see ConnectionTarget)
    std::string sslRootCert;
};

// Fills the choice (shown first with what it holds); false when cancelled.
using ChooseDataSourceHook = bool (*)(DataSourceChoice& choice);

void SetChooseDataSourceHook(ChooseDataSourceHook hook);
ChooseDataSourceHook GetChooseDataSourceHook();

// True with the connection string when a file or a server was chosen; false when
// cancelled, when nothing was named, or when no chooser is installed.
bool PromptDataSource(std::string& connectionString);
// The same with the dialog's fields filled from initial (a server's, to type a password).
bool PromptDataSource(const DataSourceChoice& initial, std::string& connectionString);
// A server's fields as a connection string names them, without its password.
DataSourceChoice ServerChoice(const ConnectionTarget& target);

} // namespace db
