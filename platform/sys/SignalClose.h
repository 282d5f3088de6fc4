#pragma once
// SIGTERM and SIGHUP as a normal close of the program: the signal handler only writes a
// byte to a pipe, and the event loop then calls the close routine on the user-interface
// thread, so views save their state and the database closes as on a menu exit. This is
// how the update program asks the main program to close.

#include <functional>

namespace sys {

// Installs the handlers once; later calls replace the close routine. Needs a running
// QCoreApplication to deliver the close. False when the pipe or handlers cannot be set.
bool InstallSignalClose(std::function<void(int signal)> onClose);
// Restores the default handling and drops the routine (tests).
void RemoveSignalClose();

} // namespace sys
