#pragma once
// The moves that put an update into the program folder, written down before the first
// one, so an installation killed half-way never leaves a program that is half old and
// half new: the next start of the updater or of the main program reads the journal and
// undoes what was done. The updater extracts a package into a staging folder under the
// program folder's "temp" ("temp/install.XXXXXX", holding "new/" and "old/"); the journal
// "temp/install.journal" lists, in order, the folders to create and the files to move
// from "new/" (with the number of the backup in "old/" when a file is replaced). While an
// installation runs, the updater holds a lock (flock) on the folder "temp" itself, so a
// program that starts meanwhile leaves the staging folder alone.
//
// Paths are native (UTF-8), folders end with '/'.

#include <string>
#include <vector>

namespace update {

struct InstallMove
{
    std::string relative; // under both the program folder and the staged "new/" folder
    bool folder = false;  // a folder to create (listed only when it does not exist yet)
    int backup = -1;      // "old/<backup>" receives the file replaced; -1 when there is none
};

// Held from staging to the end of an installation; released when destroyed.
class CInstallLock
{
public:
    CInstallLock() = default;
    ~CInstallLock();
    CInstallLock(const CInstallLock&) = delete;
    CInstallLock& operator=(const CInstallLock&) = delete;

    // False when another installation holds it (or "temp" cannot be used).
    bool Acquire(const std::string& programDir);
    void Release();

private:
    int m_fd = -1;
};

// Writes the journal (flushed to disk) and then makes the moves in order. When a move
// fails, the moves made so far are undone. The journal is removed at the end either way;
// true when every move was made, else false with the reason (GBK) in error.
bool RunJournalledMoves(const std::string& programDir, const std::string& stageRoot,
                        const std::vector<InstallMove>& moves, std::string& error);

// Undoes an installation that was interrupted (its journal is still there) and removes
// staging folders left behind, unless an installation holds the lock right now. The
// program folder is in the system's form. True when nothing is left to undo.
bool RecoverInterruptedInstallation(const std::string& programFolder);
// The same for a caller that holds the lock already (native program folder).
bool UndoInterruptedInstallation(const std::string& programDir);

// The journal's file name inside the program folder.
inline constexpr const char* kInstallJournalName = "temp/install.journal";

} // namespace update
