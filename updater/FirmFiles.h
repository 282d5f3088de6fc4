#pragma once
// The files in the program folder that hold the firm's own data and settings rather than
// the program's: its database (with the engine's side files), the connection and network
// settings, the mail account, the window layouts and everything under "data/". An update
// never replaces one that exists, even when a package brings a file of the same name.

#include <string>

// relative: a path under the program folder in the system's form, folders joined by '/'.
bool IsFirmFile(const std::string& relative);
