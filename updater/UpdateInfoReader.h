#pragma once
// Reads the update description ("update.xml"): the offered version, its features, the
// package's base address, file name and publish date. Lenient on purpose: elements are
// found by name anywhere after the text's first tag, so the nesting does not matter.

#include "shared/settings/TagScanner.h"

class CUpdateInfoReader : public CTagScanner
{
public:
    CUpdateInfoReader() = default;
    ~CUpdateInfoReader() override;

    // Takes a new description text and starts scanning it from its beginning.
    void SetText(const std::string& text);

    // The next tag from the scan position whose lower-cased name is the given one; the
    // scan position stays after it. Null when the text ends first.
    const char* FindElement(const char* tagName);
    // The inner text of the last element of a "/"-separated path, each part searched
    // after the previous one from the start of the text. Null when a part is missing.
    const char* GetElementText(const char* path);
};
