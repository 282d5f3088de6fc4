#pragma once
// Where a Chinese mobile number was issued: one form post to the lookup service and a
// scan of its HTML answer. The service's host is the setting "Host" of section
// "MobileLocation" in "httpclient.ini" (empty: no lookup); "Port" defaults to 8080.

#include <string>

class CMobileLocation
{
public:
    CMobileLocation() = default;
    virtual ~CMobileLocation() = default;

    // The location text (province, a blank, city), or null when the service gave no page
    // or the page holds no location. Blocks for the length of the exchange.
    const char* Query(const char* number);

    std::string m_strAnswer;
    std::string m_strProvince;
    std::string m_strCity;
    // When a setting that cannot be read kept the lookup from asking: which one, for the
    // user. Empty otherwise (no service, no page, no location in it).
    std::string m_strError;
};
