/*
 * Builds the About box from a template in memory, so no dialog resource is needed. The constructor
 * only prepares it; the caller shows it with DoModal.
 */
#include "updater/UpdaterAboutDlg.h"

#include "platform/win/Styles.h"

namespace {

win::DialogTemplate AboutTemplate()
{
    win::DialogTemplate t;
    t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 235;
    t.cy = 55;
    t.caption = "关于 Updater";
    t.fontFace = "宋体";
    t.fontPoints = 9;
    // Both static controls share the id 0xFFFF, as nothing looks them up.
    t.items = {
        {"Static", 0xFFFF, "", 11, 17, 20, 20, WS_VISIBLE, 0},
        {"Static", 0xFFFF, "Updater 1.0 版", 40, 10, 119, 8, WS_VISIBLE, 0},
        {"Button", IDOK, "确定", 178, 7, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0},
    };
    return t;
}

} // namespace

CUpdaterAboutDlg::CUpdaterAboutDlg(CWnd* pParent)
{
    InitModalIndirect(AboutTemplate(), pParent);
}

CUpdaterAboutDlg::~CUpdaterAboutDlg() = default;
