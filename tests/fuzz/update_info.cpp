// The update description reader on any downloaded text.
#include "tests/fuzz/FuzzTarget.h"
#include "updater/UpdateInfoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CUpdateInfoReader reader;
    reader.SetText(std::string(reinterpret_cast<const char*>(data), size));
    for (const char* path : { "update/version", "update/feature", "update/location", "update/publishdate",
             "version", "file", "update/file/name" })
        (void)reader.GetElementText(path);
    reader.SetText(std::string(reinterpret_cast<const char*>(data), size));
    // The argument is the same on each call, so the reader has to keep its own place in the text;
    // the loop ends only on null. The text is set again first, to begin this walk from a fresh
    // start.
    while (const char* file = reader.FindElement("file"))
        (void)reader.GetAttribute(file, "name");
    return 0;
}
