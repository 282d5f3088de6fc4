#pragma once
// The fixed system colour table and the few system metrics the program asks for. Fixed so
// that pictures and tests do not depend on the desktop theme.

#include "platform/win/WinTypes.h"

COLORREF GetSysColor(int index);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
int GetSystemMetrics(int index);

constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT WHEEL_PAGESCROLL = 0xFFFFFFFFu;
// SPI_GETWHEELSCROLLLINES writes a UINT (3 unless set for tests); SPI_GETWORKAREA a RECT,
// the primary screen less the desktop's panels.
BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT winIni);

namespace win {
void SetWheelScrollLinesForTesting(UINT lines);
}
