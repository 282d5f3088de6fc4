#pragma once
// One message to a Kannel gateway's sendsms interface over libcurl. The account travels in
// the X-Kannel-Username and X-Kannel-Password headers and the text in the body, so no
// secret or message stands in a URL that gateways and proxies log. Texts here are UTF-8.

#include <string>

namespace smsapi {

struct Transport
{
    std::string proxy; // "http://host:port", empty: none (never the environment's)
    long timeoutMs = 90000;
    std::string error; // an unreadable setting: nothing is sent
};

// The proxy and time-out of "httpclient.ini" in the program folder (HttpSettings.h), with
// its error when a value cannot be read.
Transport ReadTransport();

// Whether the address names an http or https sendsms interface.
bool IsGatewayUrl(const std::string& url);

// Sends; true when the gateway accepted the message. Plain http only to a gateway on this
// machine's loopback; any other gateway must be https, its certificate checked. Otherwise `error` holds the gateway's
// answer (its first line) or why it could not be reached.
bool PostMessage(const Transport& transport, const std::string& url, const std::string& user,
    const std::string& password, const std::string& mobile, const std::string& message, std::string& error);

} // namespace smsapi
