#pragma once
// The program's message loop: running it, letting queued messages through from inside a
// long operation, and ending it.

namespace win {

// Runs the loop until QuitMessageLoop; returns the exit code.
int RunMessageLoop();
// Lets every queued message through once (painting included); false once the loop has
// been asked to end.
bool PumpMessages();
bool QuitRequested();

} // namespace win

// Ends the loop with the code once queued messages are handled.
void PostQuitMessage(int nExitCode);
