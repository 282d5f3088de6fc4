#pragma once
// The file menu's backup and restore of the whole database, reserved to roded. Both work
// on the open connection through the engine's online backup, so the program keeps running
// and a failed restore leaves the open database as it was.

#include <string>

class CWnd;
class CDbConnection;

namespace backup {

// The filter both file dialogs offer.
inline constexpr const char* kFilter = "数据备份文件 (*.bak)|*.bak|所有文件 (*.*)|*.*||";

// Asks for a new file and copies the database into it. Messages go over pOwner.
void Backup(CWnd* pOwner, CDbConnection& connection, const std::string& userName);
// Asks for a backup file of this system and replaces the database with it. True when the
// data were replaced (reopened or not).
bool Restore(CWnd* pOwner, CDbConnection& connection, const std::string& userName);

// Whether the file (GBK path) is a whole backup of this system: a database file of the
// engine's format holding every table of the program's schema, those tables intact. The
// restore itself checks the same once as it reads, and needs no call of this first.
bool IsSystemDatabase(const std::string& path, std::string& error);

} // namespace backup
