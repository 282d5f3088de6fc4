#pragma once
// The menus several record views share, registered once for the whole program: the grid
// popup menu 137 (customer list, contact page, contact search) and the drop-down menu 142
// of the address exports. A view that does not handle one of their commands leaves it
// without effect.

#include "platform/win/WinTypes.h"

enum : UINT {
    IDM_GRID_POPUP = 137,
    IDM_EXPORT_MENU = 142,
    ID_ACCOUNT_NOTICE = 32785,
    ID_EXPORT_EMAIL = 32823,
    ID_EXPORT_MOBILE = 32824,
    ID_EXPORT_FAX = 32825,
};

// Safe to call more than once.
void RegisterRecordMenus();
