#pragma once
// Percent-encoding for URLs and query strings, and GBK to UTF-8 for mail subjects. The
// returned text lives in the encoder until its next conversion.

#include <string>

class CUrlEncoder
{
public:
    // Every byte but ASCII letters and digits becomes %XX; at most 32767 input bytes.
    // Null in, null out.
    const char* Encode(const char* text);
    // ANSI (GBK) to UTF-8; a negative length means up to the terminating zero. Returns
    // null, leaving the result as it was, for an empty input.
    const char* GbkToUtf8(const char* text, int length);

    const std::string& Result() const { return m_strResult; }

private:
    std::string m_strResult;
};
