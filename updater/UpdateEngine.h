#pragma once
// The steps of one update without a window: check the description for a new version,
// download the signed package, ask the main program to close, install the package, record
// the version and start the main program again. The wizard drives it one step per click
// and shows its texts; each failing step leaves a message for the user (GBK), or none
// where the wizard ends silently.

#include "shared/settings/IniDocument.h"
#include "updater/UpdateInfoReader.h"

#include <functional>
#include <string>

class CUpdateEngine
{
public:
    enum Result
    {
        Failed = -1, // the wizard shows GetMessage() (when not empty) and ends
        Done = 1,
    };

    // The program folder in the system's form, ending with a separator.
    explicit CUpdateEngine(const std::string& folder);
    virtual ~CUpdateEngine();
    CUpdateEngine(const CUpdateEngine&) = delete;
    CUpdateEngine& operator=(const CUpdateEngine&) = delete;

    // Undoes what an interrupted installation left (from its journal), creates "temp"
    // (an existing one is fine) and loads "settings.ini".
    void Load();

    // 1 when the description offers a version other than the installed one; 0 when it
    // offers the same or none (GetMessage says so); Failed when it could not be had.
    int CheckVersion();
    // Automatic mode's check: the same without any message.
    int CheckVersionQuietly();
    // Downloads the package named after "location" and its signature into "temp" and
    // checks the signature, and that the version it binds is the offered one and newer
    // than the installed one. The package may be at most MaxPackageMiB (settings.ini,
    // section Application; default 256) mebibytes.
    int DownloadPackage();
    // Asks the main program to close: 1 asked, 0 when settings name no main program (there
    // is nothing to wait for), Failed when the name is not a plain file name.
    int CloseMainProgram();
    bool IsMainProgramRunning();
    // Checks the signature again and that the main program is not running, then installs
    // the package over the program folder.
    // progress(index, count) follows each entry.
    int InstallPackage(const std::function<void(int, int)>& progress);
    // Records version and publish date in "settings.ini" as the package left it (nothing
    // else is written) and starts the main program.
    int Finish();

    const std::string& GetMessage() const { return m_strMessage; }
    std::string GetSetting(const char* key);
    const std::string& GetNewVersion() const { return m_strNewVersion; }
    const std::string& GetFeature() const { return m_strFeature; }
    const std::string& GetFolder() const { return m_strFolder; }
    CIniDocument& GetSettings() { return m_settings; }

    // A name that stays a plain file name in the folder it is joined to.
    static bool IsPlainFileName(const std::string& name);
    // A plain file name that is none of the updater's own files in "temp".
    static bool IsPackageFileName(const std::string& name);

private:
    int Fail(const std::string& message);
    void ReloadSettings();
    long long MaxPackageBytes();
    // The signature is valid and binds the offered version, which is newer than the
    // installed one; otherwise false with the message set.
    bool CheckSignedPackage(const std::string& package, const std::string& signatureFile);
    int FetchDescription(bool quiet);
    // The main program's file, or empty with the reason when the setting is unusable.
    std::string MainProgramFile();
    std::string PackageFile(const std::string& name) const;

    std::string m_strFolder;
    CIniDocument m_settings;
    CUpdateInfoReader m_reader;
    std::string m_strMessage;
    std::string m_strNewVersion;
    std::string m_strFeature;
    std::string m_strPublishDate;
    std::string m_strPackage; // the package's file name, once downloaded
};
