#pragma once
// Numbers of the grid kit: cell states, notifications with the cell they concern, grid-line
// and auto-size styles. Notification codes keep the values the list views compare with.

#include "platform/win/Messages.h"

// Cell states (bits; the read-only bit is added by value, 8, by some callers)
constexpr UINT GVIS_FOCUSED = 0x0001;
constexpr UINT GVIS_SELECTED = 0x0002;
constexpr UINT GVIS_DROPHILITED = 0x0004;
constexpr UINT GVIS_READONLY = 0x0008;
constexpr UINT GVIS_FIXED = 0x0010;
constexpr UINT GVIS_FIXEDROW = 0x0020;
constexpr UINT GVIS_FIXEDCOL = 0x0040;
constexpr UINT GVIS_MODIFIED = 0x0080;

// Notifications (WM_NOTIFY codes), each with an NM_GRIDVIEW
constexpr UINT GVN_SELCHANGING = LVN_FIRST - 0;     // -100
constexpr UINT GVN_SELCHANGED = LVN_FIRST - 1;      // -101
constexpr UINT GVN_BEGINLABELEDIT = LVN_FIRST - 5;  // -105
constexpr UINT GVN_ENDLABELEDIT = LVN_FIRST - 6;    // -106
// Ours: the user scrolled or moved to the last row (the owner may add rows below).
constexpr UINT GVN_REACHEDEND = LVN_FIRST - 40;     // -140

// Ours, an answer to GVN_ENDLABELEDIT: the text typed is refused but kept. The cell's editor
// opens again on it, selected, and Escape there puts back the text the cell had before.
constexpr LRESULT GVN_EDITAGAIN = -2;

// Grid lines
constexpr int GVL_NONE = 0;
constexpr int GVL_HORZ = 1;
constexpr int GVL_VERT = 2;
constexpr int GVL_BOTH = 3;

// Auto-size styles: which cells a column's width is measured over
constexpr UINT GVS_DEFAULT = 0;
constexpr UINT GVS_HEADER = 1;
constexpr UINT GVS_DATA = 2;
constexpr UINT GVS_BOTH = 3;

// The cell a grid notification concerns; -1 where there is none.
struct NM_GRIDVIEW
{
    NMHDR hdr;
    int iRow;
    int iColumn;
};
