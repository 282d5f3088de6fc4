#pragma once
// The [HttpClient] section of "httpclient.ini" in the program folder: the HTTP proxy and
// the waits of every web request the program and its SMS library make. Blanks around a
// value do not count; a number that is not one whole number in its range (a port typed
// "31 28" or "3128x", a wait of "30s" or 0), or a proxy server that is not a plain host
// ("10.0.0.1:3128"), is an error naming the key, never read by its first digits, so a
// request goes neither to a port nobody meant nor around the proxy.

#include <string>
#include <string_view>

struct HttpSettings
{
    int proxyType = 0; // non-zero: the proxy is on
    std::string proxyServer;
    int proxyPort = 0;
    int timeout = 90000;       // milliseconds of any single network wait
    int firstBodyWait = 30000; // milliseconds for the first block of a body
    int bodyWait = 5000;       // and for each further one
    int deadline = 600000;     // milliseconds a whole request may last
    std::string error;         // empty when every value was readable

    // An HTTP proxy is used when the type is non-zero and server and port are both set.
    bool HasProxy() const { return proxyType != 0 && !proxyServer.empty() && proxyPort != 0; }
};

HttpSettings ReadHttpSettings();

// The message for a value of "httpclient.ini" that cannot be read, naming its key.
std::string UnreadableSetting(const char* section, const char* key, const std::string& value);

// A host name or address and nothing more: letters, digits, ".", "-" and "_". A blank, a
// port, a path or a query in a host setting would send a request somewhere else than the
// setting says, or nowhere without saying why.
bool IsPlainHost(std::string_view host);
