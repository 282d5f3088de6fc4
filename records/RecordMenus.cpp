/*
 * Registers two popup menus under their ids, each with a callback that fills the menu from a
 * table.
 */
#include "records/RecordMenus.h"

#include "platform/win/Menu.h"
#include "platform/win/ResourceRegistry.h"
#include "shared/views/RecordListView.h"

void RegisterRecordMenus()
{
    // The lambda runs only when the static is first initialised, so repeated calls register
    // nothing twice.
    static const bool registered = [] {
        win::CResourceRegistry::RegisterMenu(nullptr, IDM_GRID_POPUP, [](CMenu& menu) {
            // Find, total and move use the command ids of CRecordListView, so the popup sends the
            // same commands as a list's own buttons.
            menu.LoadMenuTable({
                { 0, MF_POPUP, 0, "记录" },
                { 1, MF_STRING, CRecordListView::ID_LIST_FIND, "查询(&Q)" },
                { 1, MF_STRING, ID_ACCOUNT_NOTICE, "帐户通知" },
                { 1, MF_STRING, CRecordListView::ID_LIST_TOTAL, "统计总额" },
                { 1, MF_STRING, CRecordListView::ID_LIST_MOVE, "变更分类" },
            });
        });
        win::CResourceRegistry::RegisterMenu(nullptr, IDM_EXPORT_MENU, [](CMenu& menu) {
            menu.LoadMenuTable({
                { 0, MF_POPUP, 0, "导出" },
                { 1, MF_STRING, ID_EXPORT_EMAIL, "导出邮件地址" },
                { 1, MF_STRING, ID_EXPORT_MOBILE, "导出手机号码" },
                { 1, MF_STRING, ID_EXPORT_FAX, "导出传真号码" },
            });
        });
        return true;
    }();
    (void)registered;
}
