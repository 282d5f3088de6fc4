#pragma once
// A forward scanner over HTML or XML text in memory: finds tags one after another and
// reads a tag's name, one attribute, an element's inner text and a select's options. It
// builds no tree and is not a parser: every answer comes from searching the text from a
// tag's position, with fixed limits (names 31 bytes, values and inner texts 1023).
// Outside text (a web answer) is read in linear time: the end tags and the searches that
// many tags repeat are remembered for the text being scanned, so no question reads the
// rest of the text again and again.

#include <memory>
#include <string>
#include <vector>

class CTagScanner
{
public:
    CTagScanner();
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

    // Assign before scanning. A scanner that has scanned another text starts the new one
    // with Reset: what it remembers of a text is known by the text's buffer and size, which
    // assigning a text of the same length keeps.
    std::string m_strText;
    int m_nPos = 0;

private:
    struct Memory;
    // What is remembered of the current text; built anew when the text changes.
    Memory& Remembered();
    // Offset of the first ">" at or after the offset; npos when none.
    size_t FindGt(size_t from);

    std::string m_strResult;
    std::unique_ptr<Memory> m_pMemory;
};

// The HTML-described form dialog's scanner; it adds nothing.
class CFormTagScanner : public CTagScanner
{
};
