/*
 * Answers the Win32 questions about colours, sizes and settings without asking the desktop for
 * most of them. Colours and control sizes are constants, while the screen size and work area are
 * read from Qt's primary screen at each call. Both screen answers fall back to 1024 by 768 when Qt
 * has no screen.
 */
#include "platform/win/SysMetrics.h"

#include "platform/win/GdiConst.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Shared by the whole process and not reset by itself, so a test that changes it should put 3
// back.
UINT g_wheelLines = 3;

} // namespace

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 0, 0);
    case COLOR_ACTIVECAPTION: return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION: return RGB(191, 205, 219);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_ACTIVEBORDER: return RGB(180, 180, 180);
    case COLOR_INACTIVEBORDER: return RGB(244, 247, 252);
    case COLOR_APPWORKSPACE: return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT: return RGB(51, 153, 255);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(67, 78, 84);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 102, 204);
    // An unknown index gives 0, the same value as black, so a caller cannot tell the two apart.
    default: return 0;
    }
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        // Both indexes share this branch to use one lookup and one fallback; the index then picks
        // width or height.
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return index == SM_CXSCREEN ? 1024 : 768;
        QSize s = screen->size();
        return index == SM_CXSCREEN ? s.width() : s.height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 22;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    // Zero stands for a metric that is not in the table.
    default: return 0;
    }
}

// The action decides the type behind value, so the caller must pass a UINT or a RECT to match. A
// null value or another action returns FALSE and writes nothing.
BOOL SystemParametersInfo(UINT action, UINT, void* value, UINT)
{
    if (action == SPI_GETWHEELSCROLLLINES && value) {
        *static_cast<UINT*>(value) = g_wheelLines;
        return TRUE;
    }
    if (action == SPI_GETWORKAREA && value) {
        QScreen* screen = QGuiApplication::primaryScreen();
        // QRect's right() and bottom() name the last pixel inside, while a RECT ends one past it.
        // For the fallback area right() is 1023, so adding 1 gives 1024.
        QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        *static_cast<RECT*>(value) = RECT { area.left(), area.top(), area.right() + 1, area.bottom() + 1 };
        return TRUE;
    }
    return FALSE;
}

// The number is stored unchecked, so WHEEL_PAGESCROLL can be set as well.
void win::SetWheelScrollLinesForTesting(UINT lines) { g_wheelLines = lines; }
