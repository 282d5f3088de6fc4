#pragma once
// Helpers for the updater tests: running small shell and python3 scripts, and a listing
// of a folder tree with contents, modes and link targets to compare before and after.

#include <string>

namespace updatertest {

// Runs a shell command; its exit code.
int Run(const std::string& command);
// Runs a python3 script given as text; its exit code.
int RunPython(const std::string& script);
// One line per entry under the folder, sorted: path, kind, mode, content or link target.
std::string TreeListing(const std::string& folder);
// The python3 interpreter to run.
std::string PythonCommand();
// The repository's scripts/ folder.
std::string ScriptPath(const std::string& name);
// A quoted shell word.
std::string Quote(const std::string& s);

} // namespace updatertest
