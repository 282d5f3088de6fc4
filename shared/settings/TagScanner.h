#pragma once
// A forward scanner over HTML or XML text in memory: finds tags one after another and
// reads a tag's name, one attribute, an element's inner text and a select's options. It
// builds no tree and is not a parser: every answer comes from searching the text from a
// tag's position, with fixed limits (names 31 bytes, values and inner texts 1023).

#include <string>
#include <vector>

class CTagScanner
{
public:
    CTagScanner() = default;
    virtual ~CTagScanner();
    CTagScanner(const CTagScanner&) = delete;
    CTagScanner& operator=(const CTagScanner&) = delete;

    // Tag references are pointers to a "<" inside m_strText; results live in the scanner
    // until its next name, attribute, inner-text or option call, so callers copy them.
    const char* Reset();
    const char* Next();
    const char* GetTagName(const char* tag);
    const char* GetInnerText(const char* tag);
    const char* GetAttribute(const char* tag, const char* name);
    const char* ParseValue(const char* p);
    int GetOptions(const char* tag, std::vector<std::string>& list);

    std::string m_strText; // assign before scanning
    int m_nPos = 0;

private:
    std::string m_strResult;
};

// The HTML-described form dialog's scanner; it adds nothing.
class CFormTagScanner : public CTagScanner
{
};
