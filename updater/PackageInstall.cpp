#include "updater/PackageInstall.h"

#include "platform/text/Gbk.h"
#include "updater/PackageStage.h"
#include "updater/ZipExtractor.h"

#include <sys/stat.h>

namespace {

// An entry without permission bits (a package made where files have none) says nothing
// about execution; the file it replaces keeps its execute bits, so an updated program
// still starts.
void KeepExecuteBits(CZipExtractor& zip, const std::string& stageFolder, const std::string& programFolder)
{
    ZipEntryInfo info;
    if (!zip.GetEntryInfo(info) || info.folder || HasUnixPermissions(info))
        return;
    std::string program = text::NativePath(programFolder);
    if (!program.empty() && program.back() != '/')
        program += '/';
    struct stat installed {};
    struct stat staged {};
    std::string stagedFile = text::NativePath(stageFolder) + info.nativeName;
    if (stat((program + info.nativeName).c_str(), &installed) != 0 || !S_ISREG(installed.st_mode) ||
        stat(stagedFile.c_str(), &staged) != 0)
        return;
    chmod(stagedFile.c_str(), (staged.st_mode & 07777) | (installed.st_mode & 0111));
}

} // namespace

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
        KeepExecuteBits(zip, stage.GetFolder(), programFolder);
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
