#include "shell/CloseRequest.h"

#include "platform/win/MessageLoop.h"

namespace closereq {
namespace {
bool g_requested = false;
} // namespace

// The frame defers a close that arrives inside a nested loop (win::CloseWhenLoopsEnd); a
// long operation sees that request here and stops so the close can run.
bool IsCloseRequested() { return g_requested || win::ClosePending(); }

void SetCloseRequested(bool requested) { g_requested = requested; }

} // namespace closereq
