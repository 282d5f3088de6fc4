#pragma once
// Base64 of the mail client's login texts and subjects, broken into lines of 76.

#include <string>

class CBase64
{
public:
    CBase64() = default;
    virtual ~CBase64() = default;

    // A length of -1 means up to the terminating zero. The text lives until the next call.
    const char* Encode(const char* bytes, int length);
    const std::string& Result() const { return m_strText; }
    int GetLength() const { return static_cast<int>(m_strText.size()); }

private:
    std::string m_strText;
};
