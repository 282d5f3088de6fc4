/*
 * Finds elements of the update description by tag name, on top of the tag scanner's forward scan.
 * Both lookups share one scan position, which SetText and GetElementText put back to the start.
 */
#include "updater/UpdateInfoReader.h"

#include "shared/settings/TextHelpers.h"

#include <vector>

CUpdateInfoReader::~CUpdateInfoReader() = default;

void CUpdateInfoReader::SetText(const std::string& text)
{
    m_strText = text;
    Reset(); // forgets what was remembered of the previous text
    m_nPos = 0;
}

const char* CUpdateInfoReader::FindElement(const char* tagName)
{
    if (!tagName)
        return nullptr;
    std::string wanted = tagName;
    ToLowerAscii(wanted);
    while (const char* tag = Next()) {
        const char* name = GetTagName(tag);
        if (name && wanted == name)
            return tag;
    }
    return nullptr;
}

// Rewinding first drops a FindElement scan in progress. For "a/b" it takes the first a, then the
// next b after it, nested or not.
const char* CUpdateInfoReader::GetElementText(const char* path)
{
    if (!path || !*path)
        return nullptr;
    std::vector<std::string> parts;
    SplitString(path, '/', parts);
    Reset();
    const char* tag = nullptr;
    for (const std::string& part : parts) {
        tag = FindElement(part.c_str());
        if (!tag)
            return nullptr;
    }
    return tag ? GetInnerText(tag) : nullptr;
}
