#include "shell/DatabaseBackup.h"

#include "platform/db/BackupFile.h"
#include "platform/db/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/win/Cursor.h"
#include "platform/win/FileDialog.h"
#include "platform/win/Wnd.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shell/CommandTable.h"
#include "shell/PopupProgress.h"

#include <memory>
#include <string_view>
#include <sys/stat.h>

namespace backup {
namespace {

constexpr const char* kRodedOnly = "只有用户roded具有此权力";
// From this size on a restore shows how far it is; a smaller one is over at once.
constexpr long long kProgressFromBytes = 4 << 20;

// What the user is told when a backup or a restore fails, by why. A failure the database
// reported (the server cannot be reached, a statement refused) is told in the layer's words
// by both; a restore's own file that cannot be copied keeps its short text. The layer's
// words go to trace.log whenever no reason of the user's own (a name taken, a damaged
// backup) explains the failure.
std::string CopyFailureText(const CDbConnection& connection, bool restore, const std::string& path)
{
    const db::CopyFailure why =
        connection.m_pConnection ? connection.m_pConnection->LastCopyFailure() : db::CopyFailure::Other;
    switch (why) {
    case db::CopyFailure::TargetExists:
        return "备份失败,目标文件可能已经存在!";
    case db::CopyFailure::FolderMissing:
        return "备份失败,目标文件夹不存在!";
    case db::CopyFailure::FolderReadOnly:
        return "备份失败,不能写入目标文件夹!";
    case db::CopyFailure::DiskFull:
        if (!restore)
            return "备份失败,磁盘空间不足!";
        break;
    case db::CopyFailure::NotABackup: {
        // Then what is wrong with the file: a damaged backup is told from one of another
        // program. The first line already says the restore failed.
        std::string reason = connection.m_strError;
        if (constexpr std::string_view kRestoreFailed = "恢复失败: "; reason.starts_with(kRestoreFailed))
            reason.erase(0, kRestoreFailed.size());
        return reason.empty() ? "打开备份文件失败" : "打开备份文件失败\r\n" + reason;
    }
    default:
        break;
    }
    TraceDbFailure(connection.m_strError, (restore ? "restore from " : "backup to ") + path);
    return restore && why != db::CopyFailure::Database ? "复制文件失败!" : connection.m_strError;
}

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
    pOwner->MessageBox(ok ? "备份成功\r\n" + path : CopyFailureText(connection, false, path));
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
    // The engine checks the file once as it reads it (only a whole backup of this system
    // may replace the business data), then replaces the open database in one step; a
    // failure or a cancel leaves it untouched.
    struct stat st {};
    const bool large = ::stat(text::NativePath(path).c_str(), &st) == 0 && st.st_size >= kProgressFromBytes;
    int restored = 0;
    {
        CWaitCursor wait;
        std::unique_ptr<CPopupProgress> popup;
        if (large) {
            popup = std::make_unique<CPopupProgress>(pOwner, "正在恢复数据", TRUE);
            popup->SetRange(0, 1000, 1);
            popup->BeginModal("正在恢复数据", TRUE);
        }
        restored = connection.RestoreFrom(path, [&](long long done, long long total) {
            if (!popup)
                return true;
            popup->SetPos(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
            popup->PumpMessages(TRUE);
            return !popup->m_bCancelled;
        });
    }
    if (!restored) {
        if (!connection.m_pConnection || connection.m_pConnection->LastCopyFailure() != db::CopyFailure::Cancelled)
            pOwner->MessageBox(CopyFailureText(connection, true, path));
        return false;
    }
    // Reopen so nothing cached from the old data outlives it.
    const std::string connect = connection.m_strConnect;
    connection.Close();
    if (connection.Open(connect) != 1) {
        TraceDbFailure(connection.m_strError, "open after restore");
        pOwner->MessageBox("数据恢复失败!!!");
        return true;
    }
    pOwner->MessageBox("数据恢复成功\r\n" + path);
    return true;
}

} // namespace backup
