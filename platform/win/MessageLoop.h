#pragma once
// The program's message loop: running it, letting queued messages through from inside a
// long operation, ending it, and the nested loops that run inside it.
//
// A nested loop (a modal dialog, a message box, a popup menu, a file dialog, a long
// operation pumping messages) runs on the stack of the handler that opened it. Whatever
// would free that handler's window must wait until the loop has returned: a close of the
// program asked for meanwhile ends every open loop with its cancel answer and runs once
// the outermost one has returned.

#include <functional>

namespace win {

// Runs the loop until QuitMessageLoop; returns the exit code.
int RunMessageLoop();
// Lets every queued message through once (painting included); false once the loop has
// been asked to end or the program to close.
bool PumpMessages();
bool QuitRequested();

// Marks a nested loop as open while it lives. `cancel` ends the loop with its cancel
// answer (a closing program calls it); empty for a loop that ends by itself.
class NestedLoop
{
public:
    explicit NestedLoop(std::function<void()> cancel = {});
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

private:
    std::function<void()> m_cancel;
    friend void CancelNestedLoops();
};

// How many nested loops are open.
int NestedLoopDepth();
// Ends every open nested loop with its cancel answer, the innermost first.
void CancelNestedLoops();
// Calls the task from the event loop soon, and again after each nested loop has returned
// (and now and then meanwhile), until it answers true.
void RetryAfterNestedLoops(std::function<bool()> task);

// Closes the program the normal way through `close`, called from the event loop once no
// nested loop is open (at the next turn of the loop when none is). Until then every open
// loop is cancelled and a modal call returns its cancel answer at once. A later request
// replaces the routine of an earlier one still pending.
void CloseWhenLoopsEnd(std::function<void()> close);
bool ClosePending();

} // namespace win

// Ends the loop with the code once queued messages are handled.
void PostQuitMessage(int nExitCode);
