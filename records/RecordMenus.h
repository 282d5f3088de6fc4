#pragma once
// The popup menus the record views share, registered once in the program's resources:
// 137, the customer grid's popup (find, account notice, total, move), and 142, the drop-down
// of the "导出" button (e-mail, mobile and fax address lists).

#include "platform/win/WinTypes.h"

enum : UINT {
    IDM_CUSTOMER_POPUP = 137,
    IDM_EXPORT_MENU = 142,
    ID_CUSTOMER_NOTICE = 32785,
    ID_EXPORT_EMAIL = 32823,
    ID_EXPORT_MOBILE = 32824,
    ID_EXPORT_FAX = 32825,
};

// Safe to call more than once.
void RegisterRecordMenus();
