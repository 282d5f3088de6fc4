#pragma once
// Where the running program file lives. Read from /proc/self/exe, so a plug-in library
// asking gets the process's program, not itself.

#include <string>

namespace sys {

// Native (UTF-8) path of the program file; empty when it cannot be read.
std::string ProgramFile();
// Native folder of the program file, ending with '/'; the override when one is set.
std::string ProgramDir();
// Tests point the program folder at a temporary folder; an empty text clears it.
void SetProgramDirForTesting(const std::string& nativeDir);

} // namespace sys
