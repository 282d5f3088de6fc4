#include "updater/FirmFiles.h"

#include <algorithm>
#include <cctype>

namespace {

// Written by the main program for the firm, never shipped as the program's own.
const char* const kFirmSettings[] = {"database.ini", "base.ini", "email.ini", "httpclient.ini", "uiprofile.ini"};
// SQLite keeps a database's unfinished writes beside it; they belong with the file.
const char* const kDatabaseSuffixes[] = {".mdb", ".mdb-journal", ".mdb-wal", ".mdb-shm"};

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool IsFirmFile(const std::string& relative)
{
    if (relative.rfind("data/", 0) == 0)
        return true;
    for (const char* name : kFirmSettings)
        if (relative == name)
            return true;
    std::string lower = relative;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* suffix : kDatabaseSuffixes)
        if (EndsWith(lower, suffix))
            return true;
    return false;
}
