#pragma once
// A staging folder for one installation. The package is extracted into it first; Commit
// then moves every staged file into the program folder by rename, so a running program's
// file is replaced rather than rewritten, and undoes the moves made so far when one
// fails: the installed files are either all new or all as they were. The moves are
// journalled first, so a process killed half-way is undone at the next start. The
// staging folder (under "temp" of the program folder, so renames stay on one file system)
// is removed when the object goes away. The firm's own files that exist are kept
// (FirmFiles.h).

#include "shared/update/InstallJournal.h"

#include <string>

class CPackageStage
{
public:
    CPackageStage() = default;
    virtual ~CPackageStage();
    CPackageStage(const CPackageStage&) = delete;
    CPackageStage& operator=(const CPackageStage&) = delete;

    // Makes an empty staging folder for the program folder (system form, ending with a
    // separator or not).
    bool Begin(const std::string& programFolder);
    // The folder to extract into, in system form, ending with "/".
    std::string GetFolder() const;
    // Moves the staged tree into the program folder; false leaves it untouched.
    bool Commit();
    // Removes the staging folder and what is left in it.
    void Discard();

    const std::string& GetLastError() const { return m_strError; }

private:
    bool Fail(const std::string& text);

    std::string m_strProgramDir; // native, ends with '/'
    std::string m_strRoot;       // native staging root, ends with '/'
    std::string m_strError;
    update::CInstallLock m_lock;
};
