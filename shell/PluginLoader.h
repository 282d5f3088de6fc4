#pragma once
// Loads a view from a plug-in library of the program folder. Libraries are opened by
// absolute path and never closed: views they built may still be alive, and a library's
// code must outlive them.

#include <string>

class CDbConnection;
class CWnd;

struct PluginLoadResult
{
    CWnd* pView = nullptr; // the entry's new view, or null
    std::string message; // what to tell the user when the library or entry is missing
};

// libraryFile is the file name in the program folder ("Appliance.so"); param may be null.
PluginLoadResult LoadPluginLibraryView(const std::string& libraryFile, const char* entry, const char* param,
                                       CDbConnection* pConnection);
// Same, with the full path in the system's text form (tests load a library from elsewhere).
PluginLoadResult LoadPluginFromPath(const std::string& path, const char* entry, const char* param,
                                    CDbConnection* pConnection);
