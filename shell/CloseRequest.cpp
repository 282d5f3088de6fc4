#include "shell/CloseRequest.h"

namespace closereq {
namespace {
bool g_requested = false;
} // namespace

bool IsCloseRequested() { return g_requested; }

void SetCloseRequested(bool requested) { g_requested = requested; }

} // namespace closereq
