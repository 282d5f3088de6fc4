#include "shell/DatabaseBackup.h"

#include "platform/db/BackupFile.h"
#include "platform/db/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/win/Cursor.h"
#include "platform/win/FileDialog.h"
#include "platform/win/Wnd.h"
#include "shared/db/DbConnection.h"
#include "shell/CommandTable.h"

namespace backup {
namespace {

constexpr const char* kRodedOnly = "只有用户roded具有此权力";

// Shared first steps: the right and a database the data layer can copy. False when the command stops here.
bool MayCopy(CWnd* pOwner, const CDbConnection& connection, const std::string& userName, const char* noFileText)
{
    if (!cmd::IsRoded(userName)) {
        pOwner->MessageBox(kRodedOnly);
        return false;
    }
    // A database file, or a server database, which the data layer copies to and from a file.
    db::ConnectionTarget target;
    const bool server = db::ParseConnectionString(connection.m_strConnect, target, nullptr) && target.server;
    if (!server && connection.m_strConnect.find("Source=") == std::string::npos) {
        pOwner->MessageBox(noFileText);
        return false;
    }
    return true;
}

// The chosen path, or empty for Cancel.
std::string AskFile(CWnd* pOwner, BOOL open)
{
    CFileDialog dlg(open, ".bak", "", 0, kFilter, pOwner);
    return dlg.DoModal() == IDOK ? dlg.GetPathName() : std::string();
}

} // namespace

bool IsSystemDatabase(const std::string& path, std::string& error)
{
    return db::CheckBackupFile(text::NativePath(path), error);
}

void Backup(CWnd* pOwner, CDbConnection& connection, const std::string& userName)
{
    if (!MayCopy(pOwner, connection, userName, "此版本暂时仅支持MDB数据备份"))
        return;
    const std::string path = AskFile(pOwner, FALSE);
    if (path.empty())
        return;
    int ok = 0;
    {
        CWaitCursor wait;
        ok = connection.BackupTo(path);
    }
    pOwner->MessageBox(ok ? "备份成功\r\n" + path : std::string("备份失败,目标文件可能已经存在!"));
}

bool Restore(CWnd* pOwner, CDbConnection& connection, const std::string& userName)
{
    if (!MayCopy(pOwner, connection, userName, "此版本暂时仅支持MDB数据的恢复"))
        return false;
    const std::string path = AskFile(pOwner, TRUE);
    if (path.empty())
        return false;
    // The open database itself: restoring from it would only wait on its own lock.
    db::ConnectionTarget target;
    if (db::ParseConnectionString(connection.m_strConnect, target, nullptr) && !target.server &&
        db::IsSameFile(text::NativePath(path), text::NativePath(target.dataSource))) {
        pOwner->MessageBox("不能从正在使用的数据库恢复");
        return false;
    }
    // Any database file would pass a mere open; only a whole backup of this system may
    // replace the business data.
    std::string error;
    if (!IsSystemDatabase(path, error)) {
        pOwner->MessageBox("打开备份文件失败");
        return false;
    }
    CWaitCursor wait;
    // The engine replaces the open database in one step; a failure leaves it untouched.
    if (!connection.RestoreFrom(path)) {
        pOwner->MessageBox("复制文件失败!");
        return false;
    }
    // Reopen so nothing cached from the old data outlives it.
    const std::string connect = connection.m_strConnect;
    connection.Close();
    if (connection.Open(connect) != 1) {
        pOwner->MessageBox("数据恢复失败!!!");
        return true;
    }
    pOwner->MessageBox("数据恢复成功\r\n" + path);
    return true;
}

} // namespace backup
