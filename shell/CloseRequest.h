#pragma once
// Whether the program has been asked to close (the close box, SIGTERM from the updater)
// while work that pumps messages is running on the user-interface thread. Such work asks
// after every pump and, when it is set, stops and returns, so the frame can then close
// without tearing windows down under the running code.

namespace closereq {

bool IsCloseRequested();
void SetCloseRequested(bool requested);

} // namespace closereq
