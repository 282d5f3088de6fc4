#pragma once
// Finding, closing and starting the main program. A process belongs to the program when
// its executable is exactly the program's file (read from /proc/<pid>/exe), never by a
// part of a name. Closing is a request: SIGTERM makes the main program close its frame
// the normal way (it saves its state and closes the database); one that shows a modal
// dialog or refuses goes on running, and the caller watches and asks the user.

#include <string>
#include <sys/types.h>
#include <vector>

// Processes of this user whose executable is the file (system form, absolute). A file
// replaced while its program runs counts as well.
std::vector<pid_t> FindProcessesByFile(const std::string& file);

bool IsProcessRunning(const std::string& file);

// Asks every process of the file to close (SIGTERM), or kills it when terminate is set.
// True when none was running, false when some were asked.
bool CloseProcessesByName(const std::string& file, bool terminate);

// Starts the program by absolute path with an argument list, detached from this process
// (its own session, not a child of ours), never through a shell. False with the reason
// when the program could not be started.
bool StartProgramDetached(const std::string& file, const std::vector<std::string>& arguments,
                          std::string* error = nullptr);
