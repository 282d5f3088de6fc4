#pragma once
// Choosing a data source: the user picks a database file and gets a connection string for
// it. The window layer answers the choice (a file dialog) through a hook, so the engine
// layer opens no window and tests answer without one.

#include <string>

namespace db {

// Puts the chosen file's path (system form, GBK) into gbkPath; false when cancelled.
using ChooseDatabaseFileHook = bool (*)(std::string& gbkPath);

void SetChooseDatabaseFileHook(ChooseDatabaseFileHook hook);
ChooseDatabaseFileHook GetChooseDatabaseFileHook();

// True with the connection string when a file was chosen; false when cancelled or when no
// chooser is installed.
bool PromptDatabaseFile(std::string& connectionString);

} // namespace db
