#pragma once
// Error codes of the network clients. Failures are numbered as the system's socket layer
// numbers them (10060 time-out, 10061 refused, 11001 host not found...), whatever the
// platform reports, so texts and callers' checks stay the same everywhere. The "thread's
// last error" is kept per thread here, as the system keeps it.

#include <string>

namespace net {

// The calling thread's last network error code (0 when none was set).
int GetLastError();
void SetLastError(int code);

// A POSIX errno value as the socket layer's code; values without one are returned unchanged.
int ErrnoToCode(int err);
// A getaddrinfo failure (EAI_...) as the socket layer's code; EAI_SYSTEM uses errno.
int ResolverErrorToCode(int eaiError);

} // namespace net

// The fixed text of a socket-layer code: text is emptied first; codes below 10001 and codes
// the table does not hold give 0, a found code its text's length.
int LookupWinsockErrorText(int code, std::string& text);

// A message for any code: the socket-layer table, then the system's text for an errno value,
// then "Error Code 0x%X (%d)". Copied into the buffer, cut to its size (zero included);
// returns the buffer.
char* GetErrorText(int code, char* buffer, int bufferSize);
std::string GetErrorText(int code);
