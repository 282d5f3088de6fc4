#include "updater/PackageInstall.h"

#include "updater/PackageStage.h"
#include "updater/ZipExtractor.h"

PackageInstallResult InstallPackage(const std::string& packagePath, const std::string& programFolder,
                                    const std::function<void(int, int)>& progress, std::string& error)
{
    error.clear();
    CZipExtractor zip;
    if (!zip.Open(packagePath)) {
        error = zip.GetLastError();
        return PackageInstallResult::OpenFailed;
    }
    int count = zip.GetEntryCount();
    if (count <= 0 || !zip.GoToFirstEntry())
        return PackageInstallResult::Empty;
    CPackageStage stage;
    if (!stage.Begin(programFolder)) {
        error = stage.GetLastError();
        return PackageInstallResult::ExtractFailed;
    }
    int index = 0;
    do {
        if (!zip.ExtractEntry(stage.GetFolder(), false)) {
            error = zip.GetLastError();
            return PackageInstallResult::ExtractFailed;
        }
        if (progress)
            progress(index, count);
        ++index;
    } while (zip.GoToNextEntry());
    zip.Close();
    // The walk also stops at a damaged directory record; half a package is not installed.
    if (index != count) {
        error = "升级文件包已损坏";
        return PackageInstallResult::ExtractFailed;
    }
    if (!stage.Commit()) {
        error = stage.GetLastError();
        return PackageInstallResult::ExtractFailed;
    }
    return PackageInstallResult::Installed;
}
