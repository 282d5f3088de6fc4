#pragma once
// What whole-database copies (backup and restore) report besides their error text.

#include <functional>

namespace db {

// Why a backup or a restore did not go through, for the user's message.
enum class CopyFailure
{
    None,
    Other,
    TargetExists, // the backup's name is taken
    FolderMissing, // the backup's folder is not there
    FolderReadOnly, // the backup's folder may not be written
    DiskFull,
    NotABackup, // the restore's file is not a whole backup of this system
    Database, // the database server failed or refused the restore's statements, or cannot be reached
    Cancelled,
};

// Told how far a restore is, in units of its own (done of total); false stops it, and the
// data stay as they were.
using CopyProgress = std::function<bool(long long done, long long total)>;

} // namespace db
