/*
 * Shows an open-file dialog when the data layer asks for a database file, through a hook set by
 * InstallDatabaseFileChooser; on cancel it returns false and leaves the caller's path unchanged.
 */
#include "platform/win/DatabaseFileChooser.h"

#include "platform/db/DataLink.h"
#include "platform/win/FileDialog.h"
#include "platform/win/Styles.h"

namespace win {

namespace {
bool ChooseDatabaseFile(std::string& gbkPath)
{
    CFileDialog dlg(TRUE, ".mdb", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    "数据库文件 (*.mdb;*.db)|*.mdb;*.db|所有文件 (*.*)|*.*||");
    if (dlg.DoModal() != IDOK || dlg.GetPathName().empty())
        return false;
    gbkPath = dlg.GetPathName();
    return true;
}
} // namespace

void InstallDatabaseFileChooser()
{
    db::SetChooseDatabaseFileHook(&ChooseDatabaseFile);
}

} // namespace win
