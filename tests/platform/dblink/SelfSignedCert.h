#pragma once
// A certificate made for the test, for the test server or an impostor of it.

#include <cstdlib>
#include <string>

// A self-made certificate for localhost (PEM files); false when openssl failed.
inline bool MakeCertificate(const std::string& cert, const std::string& key)
{
    return std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -addext "
                        "subjectAltName=DNS:localhost -days 2 -keyout '" + key + "' -out '" + cert +
                        "' >/dev/null 2>&1").c_str()) == 0;
}
