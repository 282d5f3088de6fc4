#pragma once
// Installs an update package over the program folder: every entry is extracted into a
// staging folder (names checked, CRCs checked), and only when all of them are there are
// they moved into place. Any failure leaves the installed files as they were.

#include <functional>
#include <string>

enum class PackageInstallResult
{
    Installed,
    OpenFailed,    // not a readable zip archive
    Empty,         // no entries, or the first cannot be read
    ExtractFailed, // an entry was refused or could not be written, or the move failed
};

// Paths in the system's form. progress(index, count) follows each extracted entry.
PackageInstallResult InstallPackage(const std::string& packagePath, const std::string& programFolder,
                                    const std::function<void(int, int)>& progress, std::string& error);
