/*
 * Translates errno and getaddrinfo failures into Winsock numbers, keeps one such number per
 * thread, and turns a number into readable text. ErrnoToCode and ResolverErrorToCode just return a
 * code; storing it with SetLastError is left to the caller. Two constant tables hold the numbers
 * and texts, and both are searched from the top.
 */
#include "shared/net/NetError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>

namespace {

// Each thread has its own copy, starting at 0, so one thread's failure never overwrites the code
// another is about to read.
thread_local int t_lastError = 0;

struct ErrorText
{
    int code;
    const char* text;
};

// Ended by code -1; the order is the order the texts have always been looked up in.
const ErrorText kErrorTexts[] = {
    {10004, "WSAEINTR - Interrupted"},
    {10009, "WSAEBADF - Bad file number"},
    {10014, "WSAEFAULT - Bad address"},
    {10022, "WSAEINVAL - Invalid argument"},
    {10024, "WSAEMFILE - Too many open files"},
    {10035, "WSAEWOULDBLOCK - Socket marked as non-blocking"},
    {10036, "WSAEINPROGRESS - Blocking call in progress"},
    {10037, "WSAEALREADY - Command already completed"},
    {10038, "WSAENOTSOCK - Descriptor is not a socket"},
    {10039, "WSAEDESTADDRREQ - Destination address required"},
    {10040, "WSAEMSGSIZE - Data size too large"},
    {10041, "WSAEPROTOTYPE - Protocol is of wrong type for this socket"},
    {10042, "WSAENOPROTOOPT - Protocol option not supported for this socket type"},
    {10043, "WSAEPROTONOSUPPORT - Protocol is not supported"},
    {10044, "WSAESOCKTNOSUPPORT - Socket type not supported by this address family"},
    {10045, "WSAEOPNOTSUPP - Option not supported"},
    {10046, "WSAEPFNOSUPPORT - Protocol family not supported"},
    {10047, "WSAEAFNOSUPPORT - Address family not supported by this protocol"},
    {10048, "WSAEADDRINUSE - Address is in use"},
    {10049, "WSAEADDRNOTAVAIL - Address not available from local machine"},
    {10050, "WSAENETDOWN - Network subsystem is down"},
    {10051, "WSAENETUNREACH - Network cannot be reached"},
    {10052, "WSAENETRESET - Connection has been dropped"},
    {10053, "WSAECONNABORTED - Software caused connection abort"},
    {10054, "WSAECONNRESET - Connection reset by peer"},
    {10055, "WSAENOBUFS - No buffer space available"},
    {10056, "WSAEISCONN - Socket is already connected"},
    {10057, "WSAENOTCONN - Socket is not connected"},
    {10058, "WSAESHUTDOWN - Socket has been shut down"},
    {10059, "WSAETOOMANYREFS - Too many references: cannot splice"},
    {10060, "WSAETIMEDOUT - Command timed out"},
    {10061, "WSAECONNREFUSED - Connection refused"},
    {10062, "WSAELOOP - Too many levels of symbolic links"},
    {10063, "WSAENAMETOOLONG - File name too long"},
    {10064, "WSAEHOSTDOWN - Host is down"},
    {10065, "WSAEHOSTUNREACH - No route to host"},
    {10066, "WSAENOTEMPTY - "},
    {10067, "WSAEPROCLIM - Too many processes"},
    {10068, "WSAEUSERS - "},
    {10069, "WSAEDQUOT - "},
    {10070, "WSAESTALE - "},
    {10071, "WSAEREMOTE - "},
    {10091, "WSASYSNOTREADY - Network subsystem not ready"},
    {10092, "WSAVERNOTSUPPORTED - Version not supported"},
    {10093, "WSANOTINITIALISED - WSAStartup() has not been successfully called"},
    {11001, "WSAHOST_NOT_FOUND - Host not found"},
    {11002, "WSATRY_AGAIN - Host not found or SERVERFAIL"},
    {11003, "WSANO_RECOVERY - Non-recoverable error"},
    {11004, "WSANO_DATA - (or WSANO_ADDRESS) - No data record of requested type"},
    {-1, nullptr},
};

struct ErrnoCode
{
    int err;
    int code;
};

// Two errno values may share a code, as ESHUTDOWN and EPIPE both give 10058, so the table cannot
// be read backwards to one errno. The left side uses the system's names because their numbers
// differ between platforms.
const ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004}, {EBADF, 10009}, {EFAULT, 10014}, {EINVAL, 10022}, {EMFILE, 10024},
    {EWOULDBLOCK, 10035}, {EINPROGRESS, 10036}, {EALREADY, 10037}, {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040}, {EPROTOTYPE, 10041}, {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048}, {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050}, {ENETUNREACH, 10051}, {ENETRESET, 10052}, {ECONNABORTED, 10053},
    {ECONNRESET, 10054}, {ENOBUFS, 10055}, {EISCONN, 10056}, {ENOTCONN, 10057},
    {ESHUTDOWN, 10058}, {EPIPE, 10058}, {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061}, {ELOOP, 10062}, {ENAMETOOLONG, 10063}, {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066}, {EDQUOT, 10069}, {ESTALE, 10070},
    {EREMOTE, 10071},
};

// The guard keeps bufferSize - 1 from going negative before it is cast to size_t. With a size of
// 8, "Host is down" becomes "Host is" and the closing zero.
void CopyCut(char* buffer, int bufferSize, const char* text)
{
    if (!buffer || bufferSize <= 0)
        return;
    size_t len = std::strlen(text);
    if (len > static_cast<size_t>(bufferSize - 1))
        len = static_cast<size_t>(bufferSize - 1);
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
}

} // namespace

namespace net {

int GetLastError()
{
    return t_lastError;
}

void SetLastError(int code)
{
    t_lastError = code;
}

int ErrnoToCode(int err)
{
    for (const ErrnoCode& e : kErrnoCodes) {
        if (e.err == err)
            return e.code;
    }
    // An errno without a row keeps its own number, so GetErrorText can still find the system's
    // text for it.
    return err;
}

int ResolverErrorToCode(int eaiError)
{
    switch (eaiError) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    // Not every C library defines this value or the next, hence the guards. Both mean that the
    // name has no usable address, so the caller sees host not found.
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return 11001;
    case EAI_AGAIN:
        return 11002;
    case EAI_FAIL:
        return 11003;
    case EAI_SYSTEM:
        // errno must still hold the resolver's failure, so nothing that may change it can run
        // between getaddrinfo and this call.
        return ErrnoToCode(errno);
    default:
        return 11003;
    }
}

} // namespace net

int LookupWinsockErrorText(int code, std::string& text)
{
    text.clear();
    if (code < 10001)
        return 0;
    for (const ErrorText* row = kErrorTexts; row->code != -1; ++row) {
        if (row->code == code) {
            text = row->text;
            // No text in the table is empty, not even those that end after the dash, so a found
            // code gives a length above 0 and 0 can mean not found.
            return static_cast<int>(text.size());
        }
    }
    return 0;
}

// 10060 gives the table's text, 2 on Linux gives "No such file or directory", and -1 matches
// neither source and gives "Error Code 0xFFFFFFFF (-1)".
char* GetErrorText(int code, char* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return buffer;
    buffer[0] = '\0';
    std::string text;
    if (LookupWinsockErrorText(code, text) > 0) {
        CopyCut(buffer, bufferSize, text.c_str());
        return buffer;
    }
    // strerrordesc_np names only the values the system knows; strerror would invent
    // "Unknown error N" for the rest.
    const char* desc = code > 0 ? strerrordesc_np(code) : nullptr;
    if (desc) {
        CopyCut(buffer, bufferSize, desc);
        return buffer;
    }
    // The longest fallback, with eight hex digits and an eleven-character negative number, takes
    // 35 characters and the zero, so it fits uncut.
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, "Error Code 0x%X (%d)", static_cast<unsigned>(code), code);
    CopyCut(buffer, bufferSize, fallback);
    return buffer;
}

std::string GetErrorText(int code)
{
    char buffer[512];
    // The returned pointer becomes a std::string here, which copies the text before the local
    // buffer goes away; a text is cut at 511 bytes.
    return GetErrorText(code, buffer, sizeof buffer);
}
